#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
#   scripts/test.sh                      the normal build's tests
#   scripts/test.sh --sanitize address   the same under ASan + UBSan
#   scripts/test.sh --sanitize thread    the same under TSan
#   scripts/test.sh --all                every test once under ASan + UBSan, then the
#                                        threaded ones under TSan (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# The layers depend only downward (model/ on platform/ alone, and so on).
scripts/check-layers.sh

# The targets the suite runs: the test executables (they bring the program
# the start-up tests launch), never the benchmarks or the catalogue writer.
suite_targets=(velmora_tests velmora_startup_test)

# A file named in a sanitizer's options: quoted, since the options end at a
# space or a colon, which the checkout's path may hold.
sanitizer_file() {
    if [[ "$1" == *"'"* ]]; then printf '"%s"' "$1"; else printf "'%s'" "$1"; fi
}

run_suite() {
    local dir
    dir=$(scripts/build.sh "$@" "${suite_targets[@]}" | tail -n 1)

    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
    LSAN_OPTIONS="suppressions=$(sanitizer_file "$PWD/tests/support/lsan.supp")"
    export LSAN_OPTIONS

    # Tests labelled "display" open real windows: each starts a virtual X
    # server of its own (Xvfb), so they run in parallel too.
    (cd "$dir" && ctest --output-on-failure -j "$(nproc)" -LE thread)
}

# The tests whose code shares data between threads make an executable of
# their own (tests/CMakeLists.txt): it runs under ThreadSanitizer, the whole
# program driven end to end included, with a real audio thread (JACK's dummy
# back end).
run_thread_suite() {
    local dir
    dir=$(scripts/build.sh --sanitize thread velmora_thread_tests | tail -n 1)

    # The longest history, so that the stacks of earlier accesses are kept for
    # the suppressions to match (a lost stack matches none).
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=7:suppressions=$(sanitizer_file "$PWD/tests/support/tsan.supp")"
    export TSAN_OPTIONS
    (cd "$dir" && ctest --output-on-failure -j "$(nproc)" -L thread)
}

case "${1:-}" in
    --all)
        # A plain debug run finds nothing the sanitized run of the same tests
        # misses, so CI runs each test once, sanitized.
        run_suite --sanitize address
        run_thread_suite
        ;;
    *)
        run_suite "$@"
        ;;
esac
