# Sourced by the developer scripts that fly the campaign (gallery.sh, medal_scores.sh): builds test_gamedata in
# the release build ($KIT_RELEASE_BUILD_DIR, by default build-rel; $JOBS jobs, 3 by default), sets the dummy
# drivers and whole-level runs, and enters the build folder. Expects $here, the source folder.
build="${KIT_RELEASE_BUILD_DIR:-$here/build-rel}"
jobs="${JOBS:-3}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KIT_LONG_RUNS=1
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs" --target test_gamedata
cd "$build"

# Flies every campaign level of level_list.lua with the pilot, one level a run so that a level the pilot
# cannot finish does not stop the others (its pictures are still taken); the runs' output goes to file $1.
fly_each_level() {
  local level
  for level in $(sed -n 's/^[^-]*"\(c[0-9][^"]*\)".*/\1/p' "$here/data/level_list.lua"); do
    KIT_CAMPAIGN_LEVEL="$level" tests/test_gamedata --gtest_filter='CampaignPilotRun.*' >>"$1" 2>&1 ||
      echo "$level: the pilot's run failed (see KIT_CAMPAIGN_LEVEL=$level tests/test_gamedata --gtest_filter='CampaignPilotRun.*')"
  done
}
