#!/usr/bin/env bash
# Installs what is needed, builds Velmora and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
dir=$(scripts/build.sh Velmora | tail -n 1)

exec "$dir/app/Velmora_artefacts/Debug/Velmora" "$@"
