#!/usr/bin/env bash
# Flies every campaign level with the scripted pilot in the release tree of the campaign runs, each from a fresh
# start through the front end, replays each fresh recording and each kept demo to its end, every kept demo again
# under a jittery clock, and, with --keep, writes the new demos and their tick hashes into
# tests/gamedata/data/demos. Beside the harness's replays the program itself plays every kept demo from the
# command line (scripts/play_kept_demos.sh). Run it after a change that alters how a level plays or what the way
# into a level clicks, and commit the result.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs="${JOBS:-3}"
# shellcheck source=campaign_build.sh
source "$here/scripts/campaign_build.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KIT_LONG_RUNS=all
if [ "${1:-}" = "--keep" ]; then
  export KIT_KEEP_DEMOS=1
fi
cd "$campaign_build"
tests/test_gamedata --gtest_filter='CampaignPilotRun.*'
campaign_build="$campaign_build" "$here/scripts/play_kept_demos.sh" &
played=$!
replays=0
tests/test_gamedata --gtest_filter='CampaignReplayRun.*' || replays=$?
play_status=0
wait "$played" || play_status=$?
[ "$replays" -ne 0 ] && exit "$replays"
exit "$play_status"
