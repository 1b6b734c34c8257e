#!/usr/bin/env bash
# Plays 60 s of 1080p30 through the player's component into 1280 x 720
# (BM_VideoPlayRealTime/1080p_into_720p) several times on an idle machine,
# beside `stress-ng --cpu 8` and beside `stress-ng --cpu 40`, and prints per
# run the frames dropped of 1800, those the decoder skipped as late, the
# longest paint, the longest round of the message thread's loop (and of it
# the ms the thread ran and waited in the run queue), the CPU the player used,
# the ms the hypervisor took from this guest's processors during the run, and
# the load average before the run.
#   bench/playback-under-load.sh [runs per case, default 5] [cases, default "0 8 40"]
# A case is the number of stress-ng CPU workers, 0 for none. Builds the
# release benchmarks first; the clip is kept in the bench's cache folder.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
cases="${2:-0 8 40}"
filter="${VELMORA_PLAYBACK_BENCH:-^BM_VideoPlayRealTime/1080p_into_720p/}"

command -v stress-ng > /dev/null || { echo "playback-under-load: stress-ng is missing (scripts/install-deps.sh)" >&2; exit 2; }

dir=$(scripts/build.sh --release velmora_bench | tail -n 1)
results=$(mktemp -d)
stress=""

stop_stress() {
    if [ -n "$stress" ]; then
        kill "$stress" 2> /dev/null || true
        wait "$stress" 2> /dev/null || true
        stress=""
    fi
}
trap 'stop_stress; rm -rf "$results"' EXIT

"$dir/bench/velmora_bench" --benchmark_filter="$filter" --benchmark_list_tests | grep -q . \
    || { echo "playback-under-load: no benchmark matches $filter" >&2; exit 2; }

printf '%-10s %4s %8s %8s %6s %10s %10s %10s %8s %8s %9s %8s %s\n' load run dropped late frames paint_ms paint_max round_max ran waited cpu/wall stolen "loadavg before"
for workers in $cases; do
    for run in $(seq 1 "$runs"); do
        before=$(cut -d' ' -f1-3 /proc/loadavg)
        if [ "$workers" -gt 0 ]; then
            stress-ng --cpu "$workers" --timeout 600s --quiet &
            stress=$!
            sleep 2 # the workers are running before playback starts
        fi

        "$dir/bench/velmora_bench" --benchmark_filter="$filter" --benchmark_format=json \
            > "$results/run.json" 2> "$results/run.err" || { cat "$results/run.err" >&2; exit 1; }
        stop_stress

        python3 - "$results/run.json" "$workers" "$run" "$before" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
workers, run, before = sys.argv[2], sys.argv[3], sys.argv[4]
name = "idle" if workers == "0" else "cpu " + workers
for r in runs:
    if "error_message" in r:
        print(name, run, "error:", r["error_message"])
        continue
    print("%-10s %4s %8d %8d %6d %10.2f %10.1f %10.1f %8.1f %8.1f %9.2f %8.0f %s" % (name, run, r["dropped"], r["dropped_decoding_late"],
          r["frames"], r["paint_ms"], r["paint_max_ms"], r["loop_round_max_ms"], r["loop_round_max_running_ms"],
          r["loop_round_max_waiting_ms"], r["cpu_per_wall"], r["stolen_ms"], before))
EOF
    done
done
