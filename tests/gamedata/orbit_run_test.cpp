// The orbit test level in the running program on the built data set: its objects' state, summed into the
// world-state hash after every tick, is the same from one run to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "space/flow/board.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/world/scene.h"
#include "space/objects/star.h"
#include "level_switch.h"
#include "support/game/game_harness.h"
#include "support/game/run_state_resets.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

struct SOrbitRun {
    std::vector<GameHarness::STick> Ticks; // the ticks of the orbit level only
    size_t Entities = 0;
};

// Starts on the menu level, loads the orbit level once the menu is live and runs it for 300 updates.
SOrbitRun RunOrbit(GameHarness& game, const std::vector<std::string>& args = {})
{
    game.ClearScript();
    // The star colours follow one sequence for the whole life of the program; each run here is a new one.
    Stars::ResetRunStateForTesting();
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    GameDataTest::CLevelSwitch level("t_orbit");
    SOrbitRun run;
    game.CloseWhen([&](CGameApp& app) {
        if (!level.Step(app))
            return false;
        if (app.Clock().UpdateCount() == level.LiveAt())
            run.Entities = Scene::Ents.size();
        return app.Clock().UpdateCount() >= level.LiveAt() + 300;
    });
    EXPECT_EQ(game.Run(args), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    const int liveAt = level.LiveAt();
    for (const GameHarness::STick& tick : game.Ticks())
        if (liveAt >= 0 && tick.mUpdate >= liveAt)
            run.Ticks.push_back(tick);
    return run;
}

// The level's ticks in order: each tick leaves the same world. A recorded run draws after every update, a plain
// one catches up on updates after each rest of the loading screen, so the first draw after the logos (which
// catches up on up to a quarter second of ticks) falls at another update: the runs are compared over the ticks
// both ran.
void ExpectSameTicks(const SOrbitRun& run, const SOrbitRun& reference)
{
    const size_t common = std::min(run.Ticks.size(), reference.Ticks.size());
    ASSERT_GT(common, 50u);
    for (size_t i = 0; i < common; ++i) {
        ASSERT_EQ(run.Ticks[i].mTick, reference.Ticks[i].mTick) << "tick " << i;
        ASSERT_EQ(run.Ticks[i].mHash, reference.Ticks[i].mHash) << "tick " << i;
    }
}

TEST(OrbitRun, ASecondRunAndAReplayOfTheOrbitLevelHashTheSameEveryTick)
{
    GameHarness recorded;
    const std::string demo = (recorded.UserDataFolder() / "orbit.dmo").string();
    const SOrbitRun first = RunOrbit(recorded, {"-record", "-demofile=" + demo});
    // The launcher, six stick points, twelve stars and the two crystals at least.
    EXPECT_GE(first.Entities, 21u);
    ASSERT_GT(first.Ticks.size(), 50u);
    {
        SCOPED_TRACE("second run");
        GameHarness other;
        ExpectSameTicks(RunOrbit(other), first);
    }
    {
        SCOPED_TRACE("replay");
        ExpectSameTicks(RunOrbit(recorded, {"-play", "-demofile=" + demo}), first);
    }
}

} // namespace
