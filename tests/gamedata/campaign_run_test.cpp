// The campaign in the running program: from a fresh start the pilot takes the player's way into each level
// (logos, a new pilot, the level select) and flies it to its goal while the program records a demo, and the demo,
// played as the command line plays it, replays to the same world at every tick and the same level end and ends
// the program at its recorded close; the kept demos of the test data replay so too, two of them again on a
// machine of uneven speed.
//
// Whole levels take minutes under the sanitizers: there the pilot flies the first level's opening and the
// kept demos replay their first seconds. KIT_LONG_RUNS=1 (the release build scripts/test.sh makes) flies
// every level to its end and replays each kept demo whole once, two of them again under the jittery clock;
// KIT_LONG_RUNS=all adds what only a developer waits for: the pilot's fresh recording replayed, and every
// kept demo under the jittery clock. KIT_KEEP_DEMOS=1 with a whole run writes the new recordings into the
// test data (scripts/keep_campaign_demos.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "campaign_run.h"
#include "front_end_path.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/game_app.h"
#include "space/foundation/file_io.h"
#include "space/objects/puzzle.h"
#include "space/world/scene.h"
#include "support/game/scripted_pilot.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using GameDataTest::CampaignGame;
using GameDataTest::SCampaignRun;

// Game ticks of a short segment: the launch, the first links and the first stars.
constexpr int kSegmentTicks = 300;
// Game ticks of a kept demo's segment under the sanitizers, where an update costs some twenty times as much:
// the level's load, the launch and the first links (about 400 updates); the whole runs check the rest.
constexpr int kReplaySegmentTicks = 150;
// Updates the level-end dialogs are given after the level end.
constexpr int kAfterEndUpdates = 120;
// The most updates a whole level may take (about two and a half minutes of game time and the start).
constexpr int kLevelUpdateLimit = 16000;

bool EnvironmentSays(const char* name)
{
    const char* value = std::getenv(name);
    return value && std::string(value) == "1";
}

// How much of the campaign a run covers (KIT_LONG_RUNS, above).
enum ERunLength { ERL_Segments, ERL_WholeOnce, ERL_WholeEveryCheck };

ERunLength RunLength()
{
    const char* value = std::getenv("KIT_LONG_RUNS");
    const std::string length = value ? value : "";
    return length == "all" ? ERL_WholeEveryCheck : length == "1" ? ERL_WholeOnce : ERL_Segments;
}

using KitTest::ReadFile;

// Replays a demo of the level, to the end or for the first ticks only, with the clock's jitter. A demo recorded
// from a fresh start is played as the command line plays it (`-play -demofile=`, nothing else given): whole, it
// ends the program itself at its recorded close.
SCampaignRun Replay(const std::string& level, const fs::path& demo, const SCampaignRun& recording, int ticks,
                    uint64_t jitterNs, GameDataTest::EStart start = GameDataTest::EStart::Fresh)
{
    CampaignGame replay(level, start);
    replay.Game().SetJitter(jitterNs);
    replay.Game().SetUpdateLimit(recording.Updates + 200);
    const bool whole = ticks <= 0 || ticks >= static_cast<int>(recording.Ticks.size());
    const int lastUpdate = whole ? recording.Updates : recording.Ticks[static_cast<size_t>(ticks)].mUpdate;
    const bool closedByDemo = whole && start == GameDataTest::EStart::Fresh;
    SCampaignRun run = replay.Run({"-play", "-demofile=" + demo.string()},
                                  [&](CGameApp& app) { return !closedByDemo && app.Clock().UpdateCount() >= lastUpdate; });
    for (const std::string& report : replay.Game().Reports())
        ADD_FAILURE() << report;
    // Everything a level can use is loaded with it: its ticks and draws never wait for a file.
    EXPECT_EQ(IO::OpensDuringPlay(), 0) << GameDataTest::OpenedDuringPlay(replay.Game().Log());
    if (closedByDemo) {
        EXPECT_EQ(run.Updates, recording.Updates) << "the program did not end at the demo's close";
    }
    return run;
}

TEST(CampaignPilotRun, ThePilotFliesEachLevelToItsGoalAndTheRecordingReplaysTickForTick)
{
    const ERunLength length = RunLength();
    const bool whole = length != ERL_Segments;
    const bool keep = EnvironmentSays("KIT_KEEP_DEMOS");
    const fs::path out = fs::path(KIT_BINARY_DIR) / "campaign_demos";
    fs::create_directories(out);
    // KIT_CAMPAIGN_LEVEL=<name> flies that level alone.
    const char* only = std::getenv("KIT_CAMPAIGN_LEVEL");
    for (const std::string& level : GameDataTest::kCampaign) {
        if (only && *only && level != only)
            continue;
        SCOPED_TRACE(level);
        CampaignGame recording(level, GameDataTest::EStart::Fresh);
        GameDataTest::FrontEndPath path(level);
        KitTest::ScriptedPilot pilot;
        const fs::path demo = out / (level + ".dmo");
        int starsTotal = -1;
        Game::ELevelGoal goal = Game::EGoal_Stars;
        int endedAt = -1;
        int litStars = 0;
        bool endDialog = false;
        // Pictures of the level at its start and in play, for a look.
        const fs::path shots = fs::path(KIT_BINARY_DIR) / "screenshots" / "campaign";
        fs::create_directories(shots);
        bool startShot = false;
        bool playShot = false;
        recording.Game().SetUpdateLimit(kLevelUpdateLimit);
        const SCampaignRun run = recording.Run({"-record", "-demofile=" + demo.string()}, [&](CGameApp& app) {
            // From a fresh start through the front end, as a player starts the level.
            if (!path.Step(app))
                return path.Failed();
            pilot.Step(app);
            // The start as the player sees it when the launcher turns (the logos are over by then).
            if (!startShot && Game::gContext.LevelName == level && GameState == EGS_WaitingForInput &&
                pilot.LaunchTicks() == 50) {
                startShot = true;
                recording.Game().ShotAt(app.Clock().UpdateCount() + 1, shots / (level + "_start.png"));
            }
            if (!playShot && pilot.TicksFlown() >= kSegmentTicks - 50) {
                playShot = true;
                recording.Game().ShotAt(app.Clock().UpdateCount() + 1, shots / (level + "_play.png"));
            }
            if (Game::gContext.LevelName == level && GameState == EGS_Playing && gPlayer) {
                starsTotal = Game::gContext.StarsTotal;
                goal = Game::gContext.Goal;
                litStars = gPlayer->GetScore()->Stars;
            }
            if (!whole)
                return pilot.TicksFlown() >= kSegmentTicks;
            if (endedAt < 0 && GameDataTest::LevelEnded())
                endedAt = app.Clock().UpdateCount();
            endDialog = endDialog || app.GetDialog(EDI_LevelEnd) != nullptr;
            return endedAt >= 0 && app.Clock().UpdateCount() >= endedAt + kAfterEndUpdates;
        });
        for (const std::string& report : recording.Game().Reports())
            ADD_FAILURE() << report;
        ASSERT_FALSE(path.Failed()) << path.Failure();
        ASSERT_EQ(path.Stage(), GameDataTest::FrontEndPath::ES_InLevel) << "stages:" << path.Stages();
        EXPECT_EQ(Game::gContext.Difficulty, 9) << "not at full speed";
        const std::string log = recording.Game().Log();
        EXPECT_NE(log.find("Loading level '" + level + "'"), std::string::npos);
        // No warning or error while the level loads and runs, up to its end's evaluation (a machine without a
        // joystick says so at start-up, one without the widgets' font face at the first window that asks for
        // it; the level-end dialogs have tests of their own).
        const std::string played = log.substr(0, log.find("Time bonus:"));
        for (const char* kind : {"(WARN)", "(ERROR)"})
            for (size_t at = played.find(kind); at != std::string::npos; at = played.find(kind, at + 1)) {
                const std::string line = played.substr(at, played.find('\n', at) - at);
                if (line != "(WARN) Joystick not found" && line.rfind("(WARN) System font \"", 0) != 0)
                    ADD_FAILURE() << line;
            }
        if (whole) {
            ASSERT_GE(run.EndedAt, 0) << "the pilot did not finish the level in " << run.Updates << " updates";
            EXPECT_EQ(run.End.Reason, static_cast<int>(EGER_Complete)) << run.End;
            if (starsTotal > 0 && goal == Game::EGoal_Stars) {
                EXPECT_EQ(run.End.Stars, starsTotal);
            }
            EXPECT_TRUE(endDialog) << "no level-end dialog";
            // The level end is the pilot's: the profile written at exit holds the level's result.
            const std::string profile = ReadFile(recording.ProfileFile());
            EXPECT_NE(profile.find("Level = \"" + level + "\""), std::string::npos) << profile;
            EXPECT_NE(profile.find("Score = " + std::to_string(run.End.Score)), std::string::npos) << profile;
        } else {
            // The opening: launched, linked and some stars lit.
            EXPECT_GE(pilot.TicksFlown(), kSegmentTicks);
            EXPECT_GE(litStars, 2);
        }

        if (whole)
            GameDataTest::WriteTicks(out / (level + ".ticks"), run);
        // A whole flight once in CI is enough there: the kept demos check the replays. A recording about to
        // be kept must replay first.
        if (length != ERL_WholeOnce || keep) {
            const SCampaignRun replay = Replay(level, demo, run, 0, 0);
            EXPECT_EQ(replay.EndedAt, run.EndedAt);
            EXPECT_EQ(replay.End, run.End);
            GameDataTest::ExpectSameTicks(replay.Ticks, run.Ticks, run.Ticks.size());
        }

        if (!whole)
            break; // the sanitizer build flies the first level's opening only
        std::printf("%s: %s in %d updates\n", level.c_str(), ::testing::PrintToString(run.End).c_str(), run.Updates);
        if (keep) {
            const fs::path kept = fs::path(KIT_TEST_DATA_DIR) / "demos";
            fs::create_directories(kept);
            fs::copy_file(demo, kept / demo.filename(), fs::copy_options::overwrite_existing);
            fs::copy_file(out / (level + ".ticks"), kept / (level + ".ticks"), fs::copy_options::overwrite_existing);
        }
    }
}

// Delivering a puzzle's last piece turns the camera to its frame and makes it follow faster; the next level
// must start with the camera of a fresh start. The pilot records the emblem's first ticks, a run of the puzzle
// level then delivers every piece (touched on the drone's behalf: that run is not replayed), and the recording
// still replays tick for tick after it.
TEST(CampaignPilotRun, ARecordingReplaysTickForTickAfterADeliveredPuzzle)
{
    const std::string level = "c09_emblem";
    const fs::path demo = fs::path(KIT_BINARY_DIR) / "campaign_demos" / (level + "_opening.dmo");
    fs::create_directories(demo.parent_path());
    SCampaignRun run;
    {
        CampaignGame recording(level);
        KitTest::ScriptedPilot pilot;
        recording.Game().SetUpdateLimit(kLevelUpdateLimit);
        run = recording.Run({"-record", "-demofile=" + demo.string()}, [&](CGameApp& app) {
            pilot.Step(app);
            // A camera left fast parts the runs at the second tick; the launcher's first half second shows it.
            return pilot.LaunchTicks() >= 50;
        });
        for (const std::string& report : recording.Game().Reports())
            ADD_FAILURE() << report;
    }
    {
        CampaignGame puzzle("t_puzzle");
        puzzle.Game().SetUpdateLimit(kLevelUpdateLimit);
        bool delivered = false;
        puzzle.Run({}, [&](CGameApp& app) {
            if (!app.GetBoard() || app.GetBoard()->GetLoadState() != ELS_Live || !gPlayerEntity ||
                Game::gContext.LevelName != "t_puzzle")
                return false;
            Physics::SContacts contacts;
            contacts.Count = 1;
            contacts.Contacts[0].Other = gPlayerEntity;
            for (Scene::CEntity* entity : std::vector<Scene::CEntity*>(Scene::Ents))
                if (auto* piece = dynamic_cast<CPuzzle*>(entity))
                    piece->OnContact(contacts);
            for (Scene::CEntity* entity : std::vector<Scene::CEntity*>(Scene::Ents))
                if (auto* host = dynamic_cast<CPuzzleHost*>(entity))
                    host->OnContact(contacts);
            delivered = GameState == EGS_Finishing && GameEndReason == EGER_Complete;
            return true;
        });
        ASSERT_TRUE(delivered);
    }
    const SCampaignRun replay = Replay(level, demo, run, 0, 0, GameDataTest::EStart::Straight);
    GameDataTest::ExpectSameTicks(replay.Ticks, run.Ticks, run.Ticks.size());
}

// The kept demos were recorded by the pilot (above); the game must still play them the same way. Two of
// them (every one with KIT_LONG_RUNS=all) replay once more with every sleep up to 3 ms longer, as on a
// slower, uneven machine; the sanitizer build's short segments leave that to the whole runs.
TEST(CampaignReplayRun, EveryKeptDemoReplaysToTheSameWorldAndLevelEnd)
{
    const ERunLength length = RunLength();
    const bool whole = length != ERL_Segments;
    const std::vector<std::string> jittered = {"c01_first_light", "c04_currents"};
    // KIT_CAMPAIGN_LEVEL=<name> replays that level's demo alone.
    const char* only = std::getenv("KIT_CAMPAIGN_LEVEL");
    for (const std::string& level : GameDataTest::kCampaign) {
        if (only && *only && level != only)
            continue;
        SCOPED_TRACE(level);
        const fs::path kept = fs::path(KIT_TEST_DATA_DIR) / "demos";
        if (!fs::exists(kept / (level + ".dmo"))) {
            std::printf("%s: no kept demo yet\n", level.c_str());
            continue;
        }
        SCampaignRun recording;
        ASSERT_TRUE(GameDataTest::ReadTicks(kept / (level + ".ticks"), recording)) << "no kept recording";
        ASSERT_EQ(recording.End.Reason, static_cast<int>(EGER_Complete));
        const int ticks = whole ? 0 : kReplaySegmentTicks;
        const size_t compared =
            whole ? recording.Ticks.size() : std::min<size_t>(kReplaySegmentTicks, recording.Ticks.size());
        const SCampaignRun replay = Replay(level, kept / (level + ".dmo"), recording, ticks, 0);
        GameDataTest::ExpectSameTicks(replay.Ticks, recording.Ticks, compared);
        if (whole) {
            EXPECT_EQ(replay.EndedAt, recording.EndedAt);
            EXPECT_EQ(replay.End, recording.End);
        }
        if (length == ERL_WholeEveryCheck ||
            (whole && std::find(jittered.begin(), jittered.end(), level) != jittered.end())) {
            SCOPED_TRACE("jittery clock");
            GameDataTest::ExpectSameTicks(Replay(level, kept / (level + ".dmo"), recording, ticks, 3'000'000).Ticks,
                                          recording.Ticks, compared);
        }
    }
}

} // namespace
