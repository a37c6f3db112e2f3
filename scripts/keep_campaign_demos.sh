#!/usr/bin/env bash
# Flies every campaign level with the scripted pilot in a release build, replays each recording (two of them
# also under a jittery clock) and, with --keep, writes the new demos and their tick hashes into
# tests/gamedata/data/demos. Run it after a change that alters how a level plays, and commit the result.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${KIT_RELEASE_BUILD_DIR:-$here/build-release}"
jobs="${JOBS:-3}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KIT_LONG_RUNS=1
if [ "${1:-}" = "--keep" ]; then
  export KIT_KEEP_DEMOS=1
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIT_BUILD_BENCH=OFF
CMAKE_BUILD_PARALLEL_LEVEL="$jobs" cmake --build "$build" -j "$jobs" --target test_gamedata
cd "$build"
tests/test_gamedata --gtest_filter='CampaignPilotRun.*'
tests/test_gamedata --gtest_filter='CampaignReplayRun.*'
