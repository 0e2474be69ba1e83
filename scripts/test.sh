#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the whole suite, Release, under a virtual X display (OpenGL and window tests need one);
#   2. the concurrency suites under ThreadSanitizer;
#   3. the fast unit suites under AddressSanitizer + UndefinedBehaviorSanitizer.
# The sanitizer trees build only their suites and what those link. Each stage's wall time is printed
# as it ends, and all of them on one line at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
jobs=$(nproc)
export TSAN_OPTIONS="suppressions=$top/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=0"
# Every run here has a virtual display with Mesa: a test that cannot start OpenGL fails instead of skipping.
export VT_REQUIRE_OPENGL=1
started=$SECONDS
stage_name=""
stage_start=$SECONDS
summary=()
stage() {
  end_stage
  stage_name=$1
  stage_start=$SECONDS
  echo; echo "== $1 ($((SECONDS - started)) s)"
}
end_stage() {
  if [ -n "$stage_name" ]; then
    local took=$((SECONDS - stage_start))
    echo "== $stage_name took ${took} s"
    summary+=("$stage_name $((took / 60))m$((took % 60))s")
  fi
  stage_name=""
}

# -noreset: by default Xvfb resets whenever its last client leaves, and a client connecting during that reset
# is dropped before its setup is answered (XOpenDisplay fails at random under parallel test processes).
xvfb_args="-screen 0 1280x1024x24 -noreset"
# A tree that has never run its tests has no timings, and CTest then starts the cases in the order it lists
# them: a case of half a minute listed last holds the end of the run on one core while the others idle. The
# seeds (measured costs of each tree's slow cases) let such a tree start its slowest cases first; CTest keeps
# its own timings from then on.
seed_case_costs() {
  local dir=$1
  local costs=$dir/Testing/Temporary/CTestCostData.txt
  if [ ! -f "$costs" ]; then
    mkdir -p "$(dirname "$costs")"
    cp "$top/tests/slow-cases/$(basename "$dir").txt" "$costs"
  fi
}
# run_ctest <tree> [command the run goes through...]
run_ctest() {
  local dir=$1; shift
  seed_case_costs "$dir"
  "$@" xvfb-run -a -s "$xvfb_args" ctest --test-dir "$dir" -j"$jobs" --output-on-failure --no-tests=error
}

# The three trees share one set of media fixtures, made by the first build.
fixtures=(-DVT_FIXTURES_DIR="$top/build/fixtures")

stage "Release: build"
"$top/scripts/build.sh" Release "${fixtures[@]}"
stage "Release: tests"
run_ctest "$top/build/release"

stage "ThreadSanitizer: build"
"$top/scripts/build.sh" Tsan -DVT_TEST_SET=concurrency "${fixtures[@]}" --target vt_all_tests
stage "ThreadSanitizer: tests"
# TSan needs the old address-space layout on recent kernels.
setarch "$(uname -m)" -R true 2>/dev/null && tsan_prefix=(setarch "$(uname -m)" -R) || tsan_prefix=()
# (these build trees register only their own suites, so no label filter is needed)
run_ctest "$top/build/tsan" "${tsan_prefix[@]}"

stage "ASan+UBSan: build"
"$top/scripts/build.sh" Asan -DVT_TEST_SET=fast "${fixtures[@]}" --target vt_all_tests
stage "ASan+UBSan: tests"
run_ctest "$top/build/asan"
end_stage

total=$((SECONDS - started))
echo
echo "== all test runs passed in $((total / 60))m$((total % 60))s: $(IFS=';'; echo "${summary[*]}" | sed 's/;/, /g')"
