#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the whole suite, Release, under a virtual X display (OpenGL and window tests need one);
#   2. the concurrency suites under ThreadSanitizer;
#   3. the fast unit suites under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
jobs=$(nproc)
export TSAN_OPTIONS="suppressions=$top/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=0"
started=$SECONDS
stage() { echo; echo "== $1 ($((SECONDS - started)) s)"; }

run_ctest() {
  local dir=$1; shift
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" -j"$jobs" --output-on-failure --no-tests=error "$@"
}

stage "Release: build"
"$top/scripts/build.sh" Release
stage "Release: tests"
run_ctest "$top/build/release"

stage "ThreadSanitizer: build"
"$top/scripts/build.sh" Tsan -DVT_TEST_SET=concurrency
stage "ThreadSanitizer: tests"
# TSan needs the old address-space layout on recent kernels.
setarch "$(uname -m)" -R true 2>/dev/null && tsan_prefix=(setarch "$(uname -m)" -R) || tsan_prefix=()
# (these build trees register only their own suites, so no label filter is needed)
"${tsan_prefix[@]}" xvfb-run -a ctest --test-dir "$top/build/tsan" -j"$jobs" --output-on-failure --no-tests=error

stage "ASan+UBSan: build"
"$top/scripts/build.sh" Asan -DVT_TEST_SET=fast
stage "ASan+UBSan: tests"
run_ctest "$top/build/asan"

stage "all test runs passed"
