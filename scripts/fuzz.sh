#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes the project-file reader.
#   scripts/fuzz.sh [seconds]      default 60
# Needs Debian's clang and libclang-rt-14-dev (apt-get install clang
# libclang-rt-14-dev). Findings are written to build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
dir=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_BUILD_FUZZERS=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF >&2
cmake --build "$dir" --target velmora_fuzz_project_file >&2

mkdir -p "$dir/corpus" "$dir/findings"
cp -n fuzz/corpus/project-file/* "$dir/corpus/" 2>/dev/null || true

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$dir/fuzz/velmora_fuzz_project_file" -max_total_time="$seconds" -max_len=65536 \
    -artifact_prefix="$dir/findings/" "$dir/corpus"
