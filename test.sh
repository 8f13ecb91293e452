#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test.
#   ./test.sh             Release build, all tests
#   ./test.sh --sanitize  the same under AddressSanitizer + UndefinedBehaviorSanitizer
source "$(dirname "$0")/scripts/lib.sh"
dir=build/release; args=(-DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--sanitize" ]; then
    # -O1 with line tables only: sanitizer reports keep file:line, the build stays short.
  dir=build/asan; args=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DSNORTLOCK_SANITIZE=ON -DSNORTLOCK_BENCH=OFF)
  # A leak fails its test too: the suite frees what it makes.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1"
fi
ensure_packages
build "$dir" "${args[@]}"
step "run tests ($dir)"
log="$ROOT/$dir.test.log"
if ! ctest --test-dir "$ROOT/$dir" -j "$JOBS" --output-on-failure --timeout 600 >"$log" 2>&1; then
  grep -E "^[0-9]+% tests passed|Failed|\*\*\*|Timeout" "$log" | tail -40 >&2
  fail "tests failed, full output in $log"
fi
grep -E "^[0-9]+% tests passed" "$log" | sed "s|\$| ($dir)|"
