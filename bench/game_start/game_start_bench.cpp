// Start-up and level loads of the whole game on the built data set (data.pak beside the data folder), in
// real milliseconds: from the start of the program to its first drawn frame of the main menu (on four cores and
// on one, with the two medians compared), and the load of the menu level and of a large level from the moment
// it is asked for until it is live.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "space/flow/board.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/game_app.h"
#include "space/flow/logo_sequence.h"
#include "support/game/game_harness.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kRunDir = KIT_GAME_RUN_DIR;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Keeps the calling thread, and the threads it starts, on the first `cores` processors it may use, and puts
// the set it had back at the end. False when it could not.
class CoreLimit {
public:
    explicit CoreLimit(int cores)
    {
        if (sched_getaffinity(0, sizeof(mBefore), &mBefore) != 0)
            return;
        cpu_set_t limited;
        CPU_ZERO(&limited);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &mBefore)) {
                CPU_SET(cpu, &limited);
                ++taken;
            }
        mApplied = CPU_COUNT(&limited) == cores && sched_setaffinity(0, sizeof(limited), &limited) == 0;
    }
    ~CoreLimit()
    {
        if (mApplied)
            sched_setaffinity(0, sizeof(mBefore), &mBefore);
    }
    CoreLimit(const CoreLimit&) = delete;
    CoreLimit& operator=(const CoreLimit&) = delete;
    bool Applied() const { return mApplied; }

private:
    cpu_set_t mBefore;
    bool mApplied = false;
};

// The median start of each number of cores measured so far, for the comparison line.
std::map<int, double> gStartMedians;

// The first frame drawn with the main menu open; the logos are passed over. On one core and on four: a main
// thread with nothing to do leaves the core to the loader, so one core should take at most half as long again.
void BM_StartToFirstMenuFrame(benchmark::State& state)
{
    const int cores = static_cast<int>(state.range(0));
    CoreLimit limit(cores);
    if (!limit.Applied()) {
        state.SkipWithError("cannot keep the run on that many processors");
        return;
    }
    std::vector<double> starts;
    for (auto _ : state) {
        KitTest::GameHarness game;
        game.UseDataFolder(kRunDir / "data");
        game.At(1, [](CGameApp&) { LogoSequence::Skip(); });
        double elapsed = 0.0;
        const Clock::time_point start = Clock::now();
        game.CloseWhen([&](CGameApp& app) {
            if (app.GetDialog(EDI_MainMenu) == nullptr)
                return false;
            elapsed = MillisecondsSince(start);
            return true;
        });
        game.Run();
        state.SetIterationTime(elapsed / 1000.0);
        starts.push_back(elapsed);
    }
    std::sort(starts.begin(), starts.end());
    gStartMedians[cores] = starts[starts.size() / 2];
    state.counters["median_ms"] = gStartMedians[cores];
    if (gStartMedians.count(1) && gStartMedians.count(4))
        std::printf("start to menu: 1 core %.0f ms, 4 cores %.0f ms (medians), 1 core / 4 cores %.2f\n",
                    gStartMedians[1], gStartMedians[4], gStartMedians[1] / gStartMedians[4]);
}
BENCHMARK(BM_StartToFirstMenuFrame)->ArgName("cores")->Arg(4)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A level's data file of many objects, written loose beside the built archive.
std::string LargeLevel(int objects)
{
    std::string text = "Spheres = {\n";
    for (int i = 0; i < objects; ++i)
        text += "  { Name = \"decor_" + std::to_string(i) + "\", Type = \"Decor\", Animation = \"decor_rock\", "
                "Transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, " + std::to_string(i % 400 * 10) + ", " +
                std::to_string(i / 400 * 10) + ", 0} },\n";
    return text + "},\nSplines = { { Name = 'coll_wall', Lines = { { {-100,-100,0}, {4100,-100,0}, {4100,600,0}, "
                  "{-100,600,0}, Ids = {1,1,1,1} } } } }\n";
}

// From the load's request until the board is live again, once the menu level is up.
void LoadLevel(benchmark::State& state, const std::string& level)
{
    for (auto _ : state) {
        KitTest::GameHarness game;
        const fs::path root = game.DataFolder().parent_path();
        fs::copy_file(kRunDir / "data.pak", root / "data.pak", fs::copy_options::overwrite_existing);
        game.WriteData("levels/large.ld", LargeLevel(20000));
        game.At(1, [](CGameApp&) { LogoSequence::Skip(); });
        Clock::time_point asked;
        bool loading = false;
        double elapsed = 0.0;
        game.CloseWhen([&](CGameApp& app) {
            CBoard* board = app.GetBoard();
            if (board->GetLoadState() != ELS_Live || app.GetDialog(EDI_MainMenu) == nullptr)
                return false;
            if (loading) {
                elapsed = MillisecondsSince(asked);
                return true;
            }
            board->SetPendingLevel(level);
            asked = Clock::now();
            loading = true;
            board->DoNextLevel(true);
            return false;
        });
        game.Run();
        state.SetIterationTime(elapsed / 1000.0);
    }
}

void BM_LoadMenuLevel(benchmark::State& state) { LoadLevel(state, "main_menu"); }
void BM_LoadLargeLevel(benchmark::State& state) { LoadLevel(state, "large"); }
BENCHMARK(BM_LoadMenuLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadLargeLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
