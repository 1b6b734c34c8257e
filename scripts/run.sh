#!/usr/bin/env bash
# Installs what is needed, builds Velmora, starts the local web service with
# the demo catalogue in the background, then starts Velmora; the service is
# stopped when Velmora exits.
#
# With VELMORA_SERVICE_URL set, no local service is started and Velmora talks
# to that address instead.
#
# A service already on the port is used only when it proves that it belongs
# to this user: it must answer a challenge with the key kept in this user's
# private folder (see the service's --owner-key). Anyone else's service on
# the port stops this script rather than receive the user's sign-in.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# The optimized build, the one the benchmarks measure (build-release/); the
# tests keep their sanitized builds of their own.
dir=$(scripts/build.sh --release Velmora velmora_make_catalogue | tail -n 1)
app="$dir/app/Velmora_artefacts/Release/Velmora"

if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: built $app, but there is no display to show it on (DISPLAY is not set); start it from a desktop session" >&2
    exit 1
fi

if [ -n "${VELMORA_SERVICE_URL:-}" ]; then
    exec "$app" "$@"
fi

port=47815
demo="${XDG_DATA_HOME:-$HOME/.local/share}/Velmora-demo-service"
service=tools/service/velmora_service.py
key="$demo/service.key"

mkdir -p "$demo"
chmod 700 "$demo"
if [ ! -s "$key" ]; then
    (umask 077 && python3 -c 'import secrets; print(secrets.token_hex(32))' >"$key.part" && mv "$key.part" "$key")
fi
chmod 600 "$key"

ours() {
    python3 "$service" --check-owner --port "$port" --owner-key "$key"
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

if ours; then
    echo "run.sh: your local service already answers on port $port; using it"
else
    # The demo catalogue is generated afresh each time (deterministic, < 1 s).
    rm -rf "$demo/catalogue"
    "$dir/tools/velmora_make_catalogue" "$demo/catalogue" >&2

    python3 "$service" --port "$port" --owner-key "$key" \
        --users tools/service/demo-users.json --catalogue "$demo/catalogue" \
        --parent-pid $$ >"$demo/service.log" 2>&1 &
    service_pid=$!

    started=""
    for _ in $(seq 1 100); do
        if ours; then
            started=yes
            break
        fi
        if ! kill -0 "$service_pid" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    if [ -z "$started" ]; then
        echo "run.sh: the local service did not start on port $port (is another program using it?); see $demo/service.log" >&2
        exit 1
    fi
    echo "run.sh: local service on http://127.0.0.1:$port/ (sign in as demo@velmora.local / velmora-demo)"
fi

"$app" "$@"
