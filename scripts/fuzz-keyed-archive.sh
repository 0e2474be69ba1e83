#!/usr/bin/env bash
# scripts/fuzz-keyed-archive.sh [seconds]
# Fuzzes core::KeyedUnarchiver with libFuzzer for a bounded time (default 600 s), under AddressSanitizer and
# UndefinedBehaviorSanitizer, seeded from archives the program's archiver writes (binary and XML) and the
# project file kept as a fixture. The test command never runs this.
#
# Needs clang 14 with libFuzzer, which Debian 12 ships in two packages that scripts/debian-packages.txt
# leaves out on purpose (nothing else needs them):
#     apt-get install clang-14 libclang-rt-14-dev
# Builds into build/fuzz (or $FUZZ_DIR): the archive sources of platform/core compiled here, not through
# CMake, so the fuzz build needs nothing else of the project. The corpus grows in build/fuzz/corpus and is
# reused by the next run; a finding is written to build/fuzz/artifacts/ and ends the run with a non-zero
# status. Reproduce one with: build/fuzz/keyed_unarchiver_fuzzer build/fuzz/artifacts/<file>
# Other libFuzzer options may follow in FUZZ_OPTIONS (e.g. FUZZ_OPTIONS=-fork=4).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
out=${FUZZ_DIR:-$top/build/fuzz}
cxx=${FUZZ_CXX:-clang++-14}

if ! command -v "$cxx" >/dev/null; then
  echo "fuzz-keyed-archive: $cxx not found; install it with: apt-get install clang-14 libclang-rt-14-dev" >&2
  exit 2
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    "$cxx" -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  echo "fuzz-keyed-archive: libFuzzer is missing; install it with: apt-get install libclang-rt-14-dev" >&2
  exit 2
fi

mkdir -p "$out/obj" "$out/seeds" "$out/corpus" "$out/artifacts"
common=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fPIC -Wall -Wextra
        -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -I"$top" -I"$top/tests/core_archive" $(pkg-config --cflags Qt6Core libplist-2.0))
libs=($(pkg-config --libs Qt6Core libplist-2.0))
sources=("$top"/platform/core/Archive*.cpp "$top"/platform/core/Keyed*.cpp "$top/platform/core/Error.cpp"
         "$top/tests/core_archive/ArchiveTestSupport.cpp")

objects=()
for src in "${sources[@]}"; do
  obj="$out/obj/$(basename "${src%.cpp}").o"
  "$cxx" "${common[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj"
  objects+=("$obj")
done
"$cxx" "${common[@]}" -fsanitize=fuzzer "$top/tests/core_archive/fuzz/KeyedUnarchiverFuzzer.cpp" \
  "${objects[@]}" "${libs[@]}" -o "$out/keyed_unarchiver_fuzzer"
"$cxx" "${common[@]}" "$top/tests/core_archive/fuzz/WriteFuzzSeeds.cpp" "${objects[@]}" "${libs[@]}" \
  -o "$out/write_fuzz_seeds"

"$out/write_fuzz_seeds" "$out/seeds"
cp "$top"/tests/core_archive/fixtures/*.ve "$out/seeds/"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# shellcheck disable=SC2086
exec "$out/keyed_unarchiver_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -dict="$top/tests/core_archive/fuzz/keyed-archive.dict" -artifact_prefix="$out/artifacts/" \
  -print_final_stats=1 ${FUZZ_OPTIONS:-} "$out/corpus" "$out/seeds"
