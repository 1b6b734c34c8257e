#!/usr/bin/env bash
# Checks that the layers depend only downward:
#   platform/  includes none of model/, services/, ui/, app/
#   model/     includes only model/ and platform/
#   services/  includes no ui/ or app/
#   ui/        includes no app/
# Prints every offending include line and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
check() {
    local folder=$1 forbidden=$2
    local hits
    hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($forbidden)/" "$folder" \
               --include='*.h' --include='*.cpp' || true)
    if [ -n "$hits" ]; then
        echo "check-layers: $folder/ must not include $forbidden/:" >&2
        echo "$hits" >&2
        status=1
    fi
}

check platform 'model|services|ui|app'
check model 'services|ui|app'
check services 'ui|app'
check ui 'app'

[ $status -eq 0 ] && echo "check-layers: the layers hold"
exit $status
