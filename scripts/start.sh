#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and starts Morvella.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" Release -DVT_BUILD_TESTS=OFF
program="$top/build/release/bin/Morvella"
if [ ! -x "$program" ]; then
  echo "The build did not make $program." >&2
  exit 1
fi
exec "$program" "$@"
