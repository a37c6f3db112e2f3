#!/usr/bin/env bash
# Sets up, builds (release) and starts the program; extra arguments go to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target zorvandel gamedata
exec "$build/space/zorvandel" "$@"
