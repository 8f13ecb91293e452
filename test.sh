#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test.
#   ./test.sh             the release preset, all tests
#   ./test.sh --sanitize  the sanitize preset: the same under AddressSanitizer + UndefinedBehaviorSanitizer
source "$(dirname "$0")/scripts/lib.sh"
preset=release
if [ "${1:-}" = "--sanitize" ]; then
  preset=sanitize
  # A leak fails its test too: the suite frees what it makes (not the system libraries listed).
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1" \
    LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-suppressions.txt"
fi
ensure_packages
build "$preset"
dir="$(build_dir "$preset")"
step "run tests ($preset)"
log="$dir.test.log"
# Most entries wait on clocks and other processes (the game plays at 8x, servers answer), using a
# third of a core or so: one entry per core would leave the cores idle most of the time.
test_jobs="${TEST_JOBS:-$((JOBS * 2))}"
if ! ctest --test-dir "$dir" -j "$test_jobs" --output-on-failure --timeout 600 >"$log" 2>&1; then
  grep -E "^[0-9]+% tests passed|Failed|\*\*\*|Timeout" "$log" | tail -40 >&2
  fail "tests failed, full output in $log"
fi
grep -E "^[0-9]+% tests passed" "$log" | sed "s|\$| ($preset)|"
