#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes one of them.
#   scripts/fuzz.sh [target] [seconds] [libFuzzer option ...]
# target: project-file (the default), catalogue-documents or service-answer;
# seconds: default 60. Further options go to libFuzzer as they are, e.g.
#   scripts/fuzz.sh catalogue-documents 0 -runs=1000000
# (0 seconds: no time limit). Needs Debian's clang and libclang-rt-14-dev
# (apt-get install clang libclang-rt-14-dev). Each target starts from its
# seed files in fuzz/corpus/<target>/ and keeps what it learns in
# build-fuzz/corpus/<target>/; findings are written to
# build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

targets="project-file catalogue-documents service-answer"
target=project-file

if [ $# -gt 0 ] && [[ " $targets " == *" $1 "* ]]; then
    target="$1"
    shift
elif [ $# -gt 0 ] && ! [[ "$1" =~ ^[0-9]+$ ]]; then
    echo "fuzz.sh: unknown target '$1'; one of: $targets" >&2
    exit 2
fi

seconds=60
if [ $# -gt 0 ]; then
    seconds="$1"
    shift
fi

dir=build-fuzz
binary="velmora_fuzz_${target//-/_}"

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_BUILD_FUZZERS=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF >&2
cmake --build "$dir" --target "$binary" >&2

corpus="$dir/corpus/$target"
findings="$dir/findings/$target"
mkdir -p "$corpus" "$findings"
cp -n "fuzz/corpus/$target"/* "$corpus/" 2>/dev/null || true

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$dir/fuzz/$binary" -max_total_time="$seconds" -max_len=65536 \
    -artifact_prefix="$findings/" "$@" "$corpus"
