#!/usr/bin/env bash
# scripts/build.sh [Release|Asan|Tsan|Debug] [extra cmake -D options...]
# Configures and builds one configuration in build/<config, lower case>.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-Release}
shift || true
dir="$top/build/${config,,}"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" "$@" >/dev/null
cmake --build "$dir"
