// The program on the data set the build made: a headless start reaches the menu level with no failed check,
// and its loading screen and menu scene are kept as pictures for a look; a run under the harness is the same
// on a busy machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "space/flow/board.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/logo_sequence.h"
#include "space/flow/music_selection.h"
#include "space/flow/game_app.h"
#include "space/objects/star.h"
#include "campaign_run.h"
#include "level_switch.h"
#include "support/game/game_harness.h"

namespace {

namespace fs = std::filesystem;

TEST(GameRunThread, TheBuiltSetStartsOnTheMenuLevelWithoutAFailedCheck)
{
    KitTest::GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    // The pictures land in the build tree, where a developer can look at them.
    const fs::path shots = fs::path(KIT_BINARY_DIR) / "screenshots" / "game_run";
    fs::remove_all(shots);
    // After the logos and the menu shot, the menu level is loaded again with a loader that waits a little,
    // so that the loading screen has faded to black with its bar showing.
    int menuAt = -1;
    int reloadAt = -1;
    game.CloseWhen([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        const bool menu = board->GetLoadState() == ELS_Live && LogoSequence::IsDone() &&
                          app.GetDialog(EDI_MainMenu) != nullptr;
        if (menuAt < 0 && menu) {
            menuAt = app.Clock().UpdateCount();
            game.ShotAt(menuAt + 30, shots / "menu.png");
        }
        if (menuAt >= 0 && reloadAt < 0 && app.Clock().UpdateCount() >= menuAt + 40) {
            reloadAt = app.Clock().UpdateCount();
            game.SlowLoads(500);
            board->LoadMainMenu(false);
            game.ShotAt(reloadAt + 25, shots / "loading.png");
        }
        return reloadAt >= 0 && app.Clock().UpdateCount() >= reloadAt + 30;
    });
    EXPECT_EQ(game.Run(), 0);
    EXPECT_GE(game.LiveAtUpdate(), 1);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    EXPECT_TRUE(game.MessageBoxes().empty()) << game.MessageBoxes().front();
    // The first load precached every file of sound/, particles/ and particles2/ (without a report, above);
    // the reload found it done.
    const std::string log = game.Log();
    const fs::path stage = fs::path(KIT_BINARY_DIR) / "gamedata";
    auto files = [&](const char* folder, const char* extension) {
        int count = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(stage / folder))
            count += entry.is_regular_file() && (!*extension || entry.path().extension() == extension) ? 1 : 0;
        return std::to_string(count);
    };
    for (const std::string& line : {"(INFO) Precached " + files("sound", "") + " sounds\n",
                                    "(INFO) Precached " + files("particles", ".lua") + " particles\n",
                                    "(INFO) Precached " + files("particles2", ".lua") + " particles2\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    int precaching = 0;
    for (size_t at = log.find("(INFO) Precaching...\n"); at != std::string::npos;
         at = log.find("(INFO) Precaching...\n", at + 1))
        ++precaching;
    EXPECT_EQ(precaching, 2) << log;
    EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
}

// Open files of this process whose path contains the text.
int OpenFilesNaming(const std::string& text)
{
    int count = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(entry.path(), linkError);
        count += !linkError && target.string().find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// The menu music plays from memory on the music player's thread: the application, and with it the player,
// goes before the archive closes, and nothing of either is left open.
TEST(GameRunThread, ClosingWhileTheMenuMusicPlaysLeavesNoArchiveOrMusicFileOpen)
{
    KitTest::GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    int archivesWhilePlaying = -1;
    bool musicPlaying = false;
    game.CloseWhen([&](CGameApp& app) {
        if (app.Clock().UpdateCount() < 20)
            return false;
        archivesWhilePlaying = OpenFilesNaming("data.pak");
        musicPlaying = app.GetMusicInterface() != nullptr && gCurrentMusic != 0;
        return true;
    });
    EXPECT_EQ(game.Run(), 0);
    EXPECT_TRUE(musicPlaying);
    EXPECT_EQ(archivesWhilePlaying, 1);
    EXPECT_EQ(OpenFilesNaming("/music/"), 0);
    EXPECT_EQ(OpenFilesNaming("data.pak"), 0);
    EXPECT_TRUE(game.Reports().empty());
}

// On the harness's virtual clock a run is repeatable whatever the machine's speed: the menu level's load (with
// the precache) and a level's load end at the same updates, and the level then ticks to the same world, when
// every update of the main thread also takes 20 ms of real time while the board loads, as on a busy machine.
// Before, a load ended at the first update after the loader was done in real time, and the level's first step
// ran as many ticks as updates had passed since, so a flight recorded on a busy machine took another course.
TEST(GameRun, LoadsEndAtTheSameUpdatesAndTheLevelTicksAlikeOnABusyMachine)
{
    struct SOutcome {
        std::vector<int> LiveAt;  // the updates at which the menu level and the level went live
        std::vector<KitTest::GameHarness::STick> Ticks;
    };
    const auto run = [](bool busy) {
        // The star colours follow one sequence for the whole life of the program; each run here is a new one.
        Stars::ResetRunStateForTesting();
        KitTest::GameHarness game;
        game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
        // After the logos, so that the level's first step comes when its load has ended.
        GameDataTest::CLevelSwitch level("c02_full_circle", 300);
        game.CloseWhen([&](CGameApp& app) {
            if (busy && app.GetBoard()->GetLoadState() == ELS_Loading)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return level.Step(app) && app.Clock().UpdateCount() >= level.LiveAt() + 100;
        });
        EXPECT_EQ(game.Run(), 0);
        EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
        return SOutcome{{game.LiveAtUpdate(), level.LiveAt()}, game.Ticks()};
    };
    const SOutcome quiet = run(false);
    const SOutcome busy = run(true);
    EXPECT_EQ(busy.LiveAt, quiet.LiveAt);
    ASSERT_GE(quiet.Ticks.size(), 100u);
    EXPECT_EQ(busy.Ticks.size(), quiet.Ticks.size());
    GameDataTest::ExpectSameTicks(busy.Ticks, quiet.Ticks, std::min(busy.Ticks.size(), quiet.Ticks.size()));
}

}  // namespace
