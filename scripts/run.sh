#!/usr/bin/env bash
# Installs what is needed, builds Velmora, starts the local web service with
# the demo catalogue in the background, then starts Velmora; the service is
# stopped when Velmora exits.
#
# With VELMORA_SERVICE_URL set, no local service is started and Velmora talks
# to that address instead.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
dir=$(scripts/build.sh Velmora velmora_make_catalogue | tail -n 1)
app="$dir/app/Velmora_artefacts/Debug/Velmora"

if [ -n "${VELMORA_SERVICE_URL:-}" ]; then
    exec "$app" "$@"
fi

port=47815
demo="${XDG_DATA_HOME:-$HOME/.local/share}/Velmora-demo-service"

answers() {
    python3 - "$port" <<'PY'
import sys, urllib.request
try:
    urllib.request.urlopen("http://127.0.0.1:%s/__test/ping" % sys.argv[1], timeout=1).read()
except Exception:
    sys.exit(1)
PY
}

service_pid=""
stop_service() {
    if [ -n "$service_pid" ]; then
        kill "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
    fi
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if answers; then
    echo "run.sh: a local service already answers on port $port; using it"
else
    # The demo catalogue is generated afresh each time (deterministic, < 1 s).
    rm -rf "$demo/catalogue"
    mkdir -p "$demo"
    "$dir/tools/velmora_make_catalogue" "$demo/catalogue" >&2

    python3 tools/service/velmora_service.py --port "$port" \
        --users tools/service/demo-users.json --catalogue "$demo/catalogue" \
        --parent-pid $$ >"$demo/service.log" 2>&1 &
    service_pid=$!

    for _ in $(seq 1 100); do
        answers && break
        if ! kill -0 "$service_pid" 2>/dev/null; then
            echo "run.sh: the local service did not start; see $demo/service.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    echo "run.sh: local service on http://127.0.0.1:$port/ (sign in as demo@velmora.local / velmora-demo)"
fi

"$app" "$@"
