#!/usr/bin/env bash
# Sets up, builds every target with AddressSanitizer and UndefinedBehaviorSanitizer (clang, libFuzzer
# targets included; the libraries in unity batches) and runs every test through ctest. The tests that run
# code on several threads also run in a second build under ThreadSanitizer, and the whole campaign runs in a
# third, optimised one, which also compiles the benchmarks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# ThreadSanitizer: the libraries whose tests use threads, and those tests.
tsan="${KIT_TSAN_BUILD_DIR:-$here/build-tsan}"
cmake -S "$here" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKIT_TSAN=ON -DKIT_WERROR=ON -DKIT_BUILD_BENCH=OFF -DKIT_UNITY=ON
# kit_selected_tests: the test programs that hold thread checks, built from those checks' files only.
cmake --build "$tsan" -j "$jobs" --target kit_selected_tests
# Programs that run their cases in shares get the thread filter through GoogleTest's environment;
# programs with a ctest entry per case are picked by name.
(cd "$tsan" && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 GTEST_FILTER='*Thread*:*Concurren*' \
  ctest --output-on-failure -j "$jobs" --timeout 600 -R '^test_[a-z]+\.[0-9]+$|Thread|Concurren')

# AddressSanitizer and UndefinedBehaviorSanitizer: everything but the benchmarks, which no sanitizer run uses
# (the campaign tree below builds them optimised).
build="${KIT_TEST_BUILD_DIR:-$here/build-asan}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKIT_SANITIZE=ON -DKIT_WERROR=ON -DKIT_BUILD_BENCH=OFF -DKIT_UNITY=ON
# The library graph, printed; a cycle between libraries fails the run.
"$here/scripts/check_library_graph.sh" "$build"
# The application object, its parts and the board keep their state private: a public or protected data member
# fails the run.
"$here/scripts/check_private_state.sh" "$here/framework/app/kit_app_base.h" KitAppBase \
  "$here/framework/app/demo_session.h" DemoSession "$here/framework/app/loop_clock.h" LoopClock \
  "$here/space/flow/board.h" CBoard
# So do the application's dialog registry and window input state, and the display.
"$here/scripts/check_private_state.sh" "$here/framework/app/dialog_registry.h" DialogRegistry \
  "$here/framework/app/window_input.h" WindowInput "$here/framework/graphics/dd_interface.h" DDInterface
# The include graph between the game's folders flow, objects and ui, printed; units of different folders that
# include each other in a cycle fail the run, and so does a use of the application global or header in objects,
# ui or the level script (they go through the game shell).
python3 "$here/scripts/include_graph.py" "$here"
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
# The pixel tests that hold the SIMD kernels to the scalar formulas, once more with the kernels
# switched off: the scalar paths must give the same results.
# Programs that run in shares take GoogleTest's filter; those with an entry per case are picked by name.
# Only the programs of the libraries that hold the kernels run again: a share of another program would
# start a sanitizer process (most of a CPU-second) to find no case.
pixel_cases='SimdSwitch.*:SoftDraw*.*:Surface*.*:RasterSpan*.*'
pixel_entries='^test_(platform|graphics|rasteriser)\.[0-9]+$|^(SimdSwitch|SoftDraw[A-Za-z]*|Surface[A-Za-z]*|RasterSpan[A-Za-z]*)\.'
KIT_NO_SIMD=1 GTEST_FILTER=$pixel_cases ctest --output-on-failure -j "$jobs" --timeout 600 -R "$pixel_entries"
# And with the AVX2 kernels off on a processor that has them, so that the SSE2 kernels meet it too.
KIT_NO_AVX2=1 GTEST_FILTER=$pixel_cases ctest --output-on-failure -j "$jobs" --timeout 600 -R "$pixel_entries"

# The whole campaign, where a sanitizer build would take many minutes over it (that build above replays the
# first seconds of each kept demo): in an optimised tree without sanitizers that builds only the program, its
# data and the campaign cases, the pilot flies every level to its end, and every kept demo replays to its
# level end with the world hash checked at every tick, two of them again under a jittery clock. The two cases
# take about as long as each other and run side by side. Beside them the program itself plays the first kept
# demo from the command line with nothing else given, in real time (about a minute), to its recorded close, and
# SIGTERM ends another playback of it with status 0, and a third plays to its close where the progress cannot
# be saved (scripts/play_kept_demos.sh; a developer plays every kept demo so). After the pilot's flights the same
# program reads and refuses large settings and demo files under an address-space limit, which no sanitizer runs
# under (MemoryLimit*, seconds).
# shellcheck source=campaign_build.sh
source "$here/scripts/campaign_build.sh"
# The benchmark programs, compiled (not run) in that optimised tree, so that they keep building.
CMAKE_BUILD_PARALLEL_LEVEL="$jobs" cmake --build "$campaign_build" -j "$jobs" --target kit_benchmarks
campaign_build="$campaign_build" "$here/scripts/play_kept_demos.sh" c01_first_light &
played=$!
cd "$campaign_build"
export KIT_LONG_RUNS=1
tests/test_gamedata --gtest_brief=1 --gtest_filter='CampaignPilotRun.*:GameTour.*:MemoryLimit*.*' &
pilot=$!
replays=0
tests/test_gamedata --gtest_brief=1 --gtest_filter='CampaignReplayRun.*' || replays=$?
pilot_status=0
wait "$pilot" || pilot_status=$?
play_status=0
wait "$played" || play_status=$?
[ "$replays" -ne 0 ] && exit "$replays"
[ "$pilot_status" -ne 0 ] && exit "$pilot_status"
exit "$play_status"
