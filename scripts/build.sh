#!/usr/bin/env bash
# scripts/build.sh [Release|Asan|Tsan|Debug] [extra cmake -D options...] [--target <target>...]
# Configures and builds one configuration in build/<config, lower case>: everything, or only the
# targets named after --target (the sanitizer stages build just their test suites and what they link).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-Release}
shift || true
options=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--target" ]; then
    shift
    targets=("$@")
    break
  fi
  options+=("$1")
  shift
done
dir="$top/build/${config,,}"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" "${options[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" --target "${targets[@]}"
else
  cmake --build "$dir"
fi
