#!/usr/bin/env bash
# Times our sound extraction and video export beside the ffmpeg tool doing the
# same work on the same generated files, and prints the medians and ratios.
#   bench/media-vs-ffmpeg.sh [seconds of media, default 600] [repetitions, default 5]
# Builds the release benchmarks first. The inputs (a 1080p H.264 MP4 and a
# WAV, about 400 MB for 10 minutes) are kept in $VELMORA_BENCH_MEDIA_DIR
# (default $TMPDIR/velmora-media-bench) for later runs.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
repetitions="${2:-5}"

dir=$(scripts/build.sh --release velmora_bench | tail -n 1)

export VELMORA_BENCH_MEDIA=1
export VELMORA_BENCH_MEDIA_SECONDS="$seconds"

# Repetitions run interleaved so that a busy machine weighs on both sides alike.
"$dir/bench/velmora_bench" \
    --benchmark_filter='^Media/' \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=json > "$dir/media-bench.json"

python3 - "$dir/media-bench.json" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"].split("/")[1]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
for ours, tool, what in (("ExtractAudioToWav", "FfmpegToolExtract", "extraction"),
                         ("MergeVideoAndAudio", "FfmpegToolExport", "export")):
    print(f"{what:10s}  ours {median[ours]:9.0f} ms   ffmpeg tool {median[tool]:9.0f} ms   "
          f"ours/tool {median[ours] / median[tool]:.2f}")
EOF
