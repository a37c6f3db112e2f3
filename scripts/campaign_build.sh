# Sourced by scripts/test.sh and scripts/keep_campaign_demos.sh: configures and builds the release tree of the
# whole campaign runs ($KIT_CAMPAIGN_BUILD_DIR, by default build-campaign) with $jobs jobs. It compiles little:
# the game library, the program and the campaign cases of test_gamedata (at -O2, no sanitizers, each source on its
# own), with the cases that need an address-space limit, which no sanitizer runs under; the libraries below the
# game come from the shared tools build, which builds them (without sanitizers) for the data tools. The tree also
# holds the benchmark programs (target kit_benchmarks), which scripts/test.sh builds.
# Expects $here, the source folder; leaves the tree's path in $campaign_build.
campaign_build="${KIT_CAMPAIGN_BUILD_DIR:-$here/build-campaign}"
cmake -S "$here" -B "$campaign_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DKIT_WERROR=ON -DKIT_BUILD_BENCH=ON -DKIT_REUSE_TOOLS_LIBRARIES=ON \
  -DKIT_TEST_CASES='CampaignPilotRun|CampaignReplayRun|GameTour|MemoryLimit'
CMAKE_BUILD_PARALLEL_LEVEL="$jobs" cmake --build "$campaign_build" -j "$jobs" --target kit_selected_tests
