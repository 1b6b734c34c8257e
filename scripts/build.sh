#!/usr/bin/env bash
# Configures and builds Velmora with CMake, Ninja and ccache.
#   scripts/build.sh [--sanitize address|thread] [--release] [target ...]
# Build folders: build/ (debug), build-release/, build-asan/, build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."

build_type=Debug
sanitize=""
targets=()

while [ $# -gt 0 ]; do
    case "$1" in
        --sanitize) sanitize="$2"; shift 2 ;;
        --release) build_type=Release; shift ;;
        *) targets+=("$1"); shift ;;
    esac
done

case "$sanitize" in
    "") dir=build ;;
    address) dir=build-asan ;;
    thread) dir=build-tsan ;;
    *) echo "build.sh: --sanitize takes 'address' or 'thread'" >&2; exit 2 ;;
esac
[ "$build_type" = Release ] && [ -z "$sanitize" ] && dir=build-release

# A folder already configured so is only built: the build itself configures
# again when a CMake file changes, and configuring anew regenerates the
# embedded resources each time.
configured() {
    local cache="$dir/CMakeCache.txt"
    [ -f "$cache" ] \
        && grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$PWD" "$cache" \
        && grep -qxF "CMAKE_GENERATOR:INTERNAL=Ninja" "$cache" \
        && grep -qxF "CMAKE_BUILD_TYPE:STRING=$build_type" "$cache" \
        && grep -qxF "VELMORA_SANITIZE:STRING=$sanitize" "$cache"
}

# Progress goes to stderr: the last line on stdout is the build folder.
if ! configured; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DVELMORA_SANITIZE="$sanitize" >&2
fi
cmake --build "$dir" ${targets[@]+--target "${targets[@]}"} >&2
echo "$dir"
