// The whole program from start to close on a small data folder: start-up order and log, the menu level,
// failed loads, the loader at shut-down, options, debug keys and a recorded run replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "framework/app/demo_file.h"
#include "game_fixture.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/window.h"
#include "support/window_inject.h"
#include "framework/graphics/image_font.h"
#include "framework/widgets/button_widget.h"
#include "space/flow/board.h"
#include "space/ui/custom_widget.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/main_menu.h"
#include "space/flow/game_app.h"
#include "space/flow/game_assets.h"
#include "space/foundation/localize.h"
#include "space/flow/precache.h"
#include "space/world/animation_detail.h"

namespace {

using KitTest::GameHarness;

bool MenuOpen(CGameApp& app)
{
    return app.GetDialog(EDI_MainMenu) != nullptr;
}

TEST(GameStartThread, StartsOnTheMenuLevelWithItsVersionLinesAndClosesCleanly)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game, "12 beta\n");
    game.CloseWhen(MenuOpen);
    EXPECT_EQ(game.Run(), 0);

    EXPECT_GE(game.LiveAtUpdate(), 1);
    EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
    const std::string log = game.Log();
    for (const std::string& line : {"Write folder: " + game.WriteFolder() + "\n", std::string("Production build\n"),
                                    std::string("Version: code 4701, data 12, profile beta\n"),
                                    std::string("(INFO) Initializing application\n")})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
    // The write folder keeps the capitals of its path, and the profile path lies in it.
    EXPECT_NE(game.WriteFolder().find("/User Data/KezGames/Zorvandel/v4701-12-beta/"), std::string::npos)
        << game.WriteFolder();
}

// A player who starts the program from a terminal sees nothing there: the start's paths and the loop's
// statistics at the close are the debugger channel's, kept in the log, and on standard error only when asked.
TEST(GameStartThread, ANormalStartAndCloseSayNothingOnStandardError)
{
    for (const char* debugOutput : {"", "1"}) {
        SCOPED_TRACE(debugOutput);
        KitTest::ScopedEnv asked(Platform::kDebugOutputVariable, debugOutput);
        GameHarness game;
        GameTest::WriteMinimalGame(game);
        game.CloseWhen(MenuOpen);
        testing::internal::CaptureStderr();
        const int exitCode = game.Run();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exitCode, 0);
        const std::string log = game.Log();
        for (const char* line : {"CSIDL_COMMON_APPDATA is ", "Resource Loading Time: ", "Update Count  = "}) {
            EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
            EXPECT_EQ(err.find(line) != std::string::npos, *debugOutput != '\0') << line << "\nin:\n" << err;
        }
        if (*debugOutput == '\0') {
            EXPECT_EQ(err, "");
        }
    }
}

TEST(GameStartThread, WithoutARevisionFileTheLogSaysNone)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    std::filesystem::remove(game.DataFolder() / "revision.txt");
    game.CloseWhenLive();
    EXPECT_EQ(game.Run(), 0);
    EXPECT_NE(game.Log().find("Version: code 4701, data -1, profile <none>\n"), std::string::npos) << game.Log();
}

TEST(GameStartThread, AnotherLanguageReadsItsOwnStringsAndFontFolder)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    game.WriteData("tweaks.lua", "Tweaks = { Language = \"polish\" }\n");
    game.WriteData("language/polish.txt", "LOADING Wczytywanie\n");
    GameTest::WriteFonts(game, "polish");
    std::filesystem::remove_all(game.DataFolder() / "fonts" / "europe");
    std::string loading;
    int width = 0;
    game.CloseWhen([&](CGameApp&) {
        loading = LocalizeString("$$LOADING$$LOADING");
        width = gFonts[0] ? gFonts[0]->StringWidth("Hello") : 0;
        return true;
    });
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(loading, "Wczytywanie");
    EXPECT_EQ(width, 6 + 6 + 4 + 4 + 6);
}

TEST(GameStartThread, AMissingLevelFailsAndTheMenuLevelComesBackWithItsMenu)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    std::vector<ELoadState> states;
    bool askedForMissing = false;
    game.CloseWhen([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        if (!askedForMissing && MenuOpen(app)) {
            askedForMissing = true;
            // Held until the board has been seen loading, so that every state shows.
            game.HoldLoads(true);
            board->SetPendingLevel("no_such_level");
            board->DoNextLevel(true);
            return false;
        }
        if (askedForMissing && (states.empty() || states.back() != board->GetLoadState()))
            states.push_back(board->GetLoadState());
        game.HoldLoads(false);
        return askedForMissing && board->GetLoadState() == ELS_Live && MenuOpen(app) && board->GetPendingLevel() == "main_menu";
    });
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(states, (std::vector<ELoadState>{ELS_Loading, ELS_Failed, ELS_Loading, ELS_Live}));
    // The player is told in a box which file is missing; nothing is reported (in play a report is a crash report).
    EXPECT_TRUE(game.Reports().empty());
    const std::vector<std::string>& boxes = game.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The level no_such_level cannot be loaded:\nlevels/no_such_level.ld not found in "),
              std::string::npos)
        << boxes[0];
}

TEST(GameStartThread, WithoutTheMenuLevelTheBoardReportsOnceAndEndsTheRun)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    std::filesystem::remove(game.DataFolder() / "levels" / "main_menu.ld");
    game.SetUpdateLimit(2000);
    EXPECT_EQ(game.Run(), 1);
    const std::vector<std::string> reports = game.Reports();
    // The board's one report that ends the run, naming the missing file.
    ASSERT_EQ(reports.size(), 1u) << reports[0];
    EXPECT_EQ(reports[0].rfind("The level main_menu cannot be loaded:\nlevels/main_menu.ld not found in ", 0), 0u)
        << reports[0];
    EXPECT_LT(game.Updates(), 2000);
}

TEST(GameStartThread, SwitchingTheScreenModeKeepsThePointerInTheLogicalScreenAndLeavesTheMenuAlone)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    Platform::IntPoint inWindow{-1, -1};
    Platform::IntPoint backInFullScreen{-1, -1};
    int pausesAfterSwitch = -1;
    bool wasWindowed = true;
    game.CloseWhen([&](CGameApp& app) {
        if (!MenuOpen(app))
            return false;
        // A wide display, whose full-screen picture is scaled and centred: the window layer keeps the pointer in
        // the picture's own (logical) coordinates all the same.
        Platform::Inject::SetScreen(1920, 1080, {0, 0, 1920, 1040});
        wasWindowed = app.Screen().mIsWindowed;
        Platform::Inject::SetCursorScreenPos({422, 300}, app.GetMainWindow());
        app.SwitchScreenMode(true, false, false);
        const Platform::IntPoint origin = app.GetMainWindow()->ClientToScreen({0, 0});
        const Platform::IntPoint cursor = Platform::GetCursorPos();
        inWindow = {cursor.x - origin.x, cursor.y - origin.y};
        pausesAfterSwitch = app.GetBoard()->GetPauseCount();
        app.SwitchScreenMode(false, false, false);
        backInFullScreen = Platform::GetCursorPos();
        return true;
    });
    EXPECT_EQ(game.Run(), 0);
    Platform::Inject::SetScreen(0, 0, {});
    ASSERT_FALSE(wasWindowed);
    EXPECT_EQ(inWindow.x, 422);
    EXPECT_EQ(inWindow.y, 300);
    EXPECT_EQ(backInFullScreen.x, 422);
    EXPECT_EQ(backInFullScreen.y, 300);
    // The main menu's pause only: in the front end a switch opens no pause dialog.
    EXPECT_EQ(pausesAfterSwitch, 1);
}

// The player changes the screen mode in the options and confirms with OK, once each way: the pointer, which
// stood on OK, stays on OK's point of the picture (it was scaled a second time in full screen and landed
// elsewhere, the same point whatever the click).
TEST(GameStartThread, ScreenModeChangedInTheOptionsLeavesThePointerOnOk)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    // The menu's screen saver stays off: the virtual clock would hide the buttons between two clicks.
    game.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", MainMenuScreenSaverTime = 1000000 }\n");
    for (const char* layout : {"options.xml", "messagebox.xml"})
        game.WriteData(layout, GameTest::RepositoryData(layout));
    struct SSwitch {
        bool mWindowed = false;
        Kit::Point mOk;
        Platform::IntPoint mLogical{-1, -1};
    };
    std::vector<SSwitch> switches;
    int step = 0;
    int waitUntil = 0;
    Kit::Point ok{-1, -1};
    game.CloseWhen([&](CGameApp& app) {
        const int update = app.Clock().UpdateCount();
        if (update < waitUntil && step % 3 != 2)
            return false;
        auto* options = dynamic_cast<CCustomDialog*>(app.GetDialog(EDI_Options));
        switch (step % 3) {
        case 0:  // the options, from the main menu
            if (Kit::ButtonWidget* button = app.mMainMenu ? app.mMainMenu->GetButton("options") : nullptr) {
                GameHarness::ClickMiddleOf(app, *button);
                ++step;
            }
            break;
        case 1:  // the other mode ticked, then OK
            if (options) {
                Kit::Widget* box = options->FindControl(Dialogs::kOptions.Name("fullscreen"));
                Kit::ButtonWidget* okButton = options->GetButton(Dialogs::kOptions.Name("ok"));
                if (!box || !okButton) {
                    ADD_FAILURE() << "the options have no full-screen box or OK";
                    return true;
                }
                GameHarness::ClickMiddleOf(app, *box);
                ok = GameHarness::ClickMiddleOf(app, *okButton);
                switches.push_back({!app.Screen().mIsWindowed, ok, {-1, -1}});
                ++step;
            }
            break;
        default:  // switched: where the pointer is at once, then the box that says so is closed
            if (app.Screen().mIsWindowed != switches.back().mWindowed)
                break;
            if (switches.back().mLogical.x < 0) {
                const Platform::IntPoint origin = app.GetMainWindow()->ClientToScreen({0, 0});
                const Platform::IntPoint cursor = Platform::GetCursorPos();
                switches.back().mLogical = {cursor.x - origin.x, cursor.y - origin.y};
            }
            if (auto* box = dynamic_cast<CCustomDialog*>(app.GetDialog(EDI_MessageBox))) {
                if (Kit::ButtonWidget* boxOk = box->GetButton("ok"))
                    GameHarness::ClickMiddleOf(app, *boxOk);
            } else if (!options) {
                ++step;
            }
            break;
        }
        waitUntil = update + 5;
        return step == 6;
    });
    game.SetUpdateLimit(3000);
    EXPECT_EQ(game.Run(), 0);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_TRUE(switches[0].mWindowed);
    EXPECT_FALSE(switches[1].mWindowed);
    for (const SSwitch& s : switches) {
        SCOPED_TRACE(s.mWindowed ? "to a window" : "to full screen");
        EXPECT_EQ(s.mLogical.x, s.mOk.mX);
        EXPECT_EQ(s.mLogical.y, s.mOk.mY);
    }
    EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
}

TEST(GameStartThread, QuittingDuringASlowLoadWaitsForTheLoader)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    // The load is held until the close, then begins while the program shuts down.
    game.HoldLoads(true);
    game.SlowLoads(200);
    game.CloseAfterUpdates(3);
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(game.LiveAtUpdate(), -1);
    EXPECT_TRUE(game.Reports().empty());
}

TEST(GameStartThread, PreparingDataRunsNoLoop)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    EXPECT_EQ(game.Run({"-prepare_data"}), 0);
    EXPECT_EQ(game.Updates(), 0);
}

TEST(GameStartDeathTest, AnUnknownOptionIsRefusedAndTheValidOnesAreListed)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    EXPECT_EXIT(game.Run({"-foo"}), ::testing::ExitedWithCode(1),
                "Invalid command line parameter: -foo\nValid options.*-demofile=<file>.*-shots\\[=level\\]");
}

TEST(GameStartThread, ABrokenMainMenuLayoutIsNamedWithItsPositionAndEndsTheRunWithAFailure)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    game.WriteData("main_menu2.xml", "<dialog>\n  <panel id=\"list\">\n</dialog>\n");
    game.SetUpdateLimit(3000);
    EXPECT_EQ(game.Run(), 1);
    const std::vector<std::string>& boxes = game.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The layout main_menu2.xml cannot be loaded:\nmain_menu2.xml, row 3, column "),
              std::string::npos)
        << boxes[0];
    // A message, not a failed check; and the run ended by itself rather than at the limit.
    EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
    EXPECT_LT(game.Updates(), 3000);
}

TEST(GameStartThread, DebugKeysNeedControlAndWaitForTheLoad)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    game.HoldLoads(true);
    struct Case {
        int key;
        bool ctrl;
        bool whileLoading;
        bool used;
    };
    const Case cases[] = {
        {'R', true, true, false},  {107, true, true, false}, {'R', true, false, true},
        {107, true, false, true},  {'R', false, false, false}, {107, false, false, false},
        {'G', true, false, false},
    };
    std::vector<bool> loadingAnswers;
    std::vector<bool> liveAnswers;
    bool askedLoading = false;
    game.CloseWhen([&](CGameApp& app) {
        const bool loading = app.GetBoard()->GetLoadState() == ELS_Loading;
        if (loading && !askedLoading) {
            askedLoading = true;
            for (const Case& c : cases)
                if (c.whileLoading)
                    loadingAnswers.push_back(app.DebugKeyDownImmediate(c.key, c.ctrl, false));
            game.HoldLoads(false);
        }
        if (loading)
            return false;
        for (const Case& c : cases)
            if (!c.whileLoading)
                liveAnswers.push_back(app.DebugKeyDownImmediate(c.key, c.ctrl, false));
        return true;
    });
    EXPECT_EQ(game.Run(), 0);
    std::vector<bool> expectLoading;
    std::vector<bool> expectLive;
    for (const Case& c : cases)
        (c.whileLoading ? expectLoading : expectLive).push_back(c.used);
    EXPECT_EQ(loadingAnswers, expectLoading);
    EXPECT_EQ(liveAnswers, expectLive);
}

TEST(GameStartThread, ARecordedRunReplaysTickForTickOnAnUnevenMachine)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    const std::string demo = (game.UserDataFolder() / "run.dmo").string();
    // The main menu holds the board paused: both runs take it away as soon as it shows, so the level ticks.
    auto noMenu = [](CGameApp& app) {
        if (MenuOpen(app))
            app.KillDialog(EDI_MainMenu);
        return false;
    };
    game.CloseWhen(noMenu);
    game.KeyAt(30, ' ');
    game.CloseWhenLive(60);
    ASSERT_EQ(game.Run({"-record", "-demofile=" + demo}), 0);
    const int live = game.LiveAtUpdate();
    const std::vector<int> ticksPerDraw = game.TicksPerDraw();
    const std::vector<GameHarness::STick> ticks = game.Ticks();
    ASSERT_GT(ticks.size(), 50u);

    // The same data and write folder, a machine of uneven speed and a slower loader.
    GameHarness& replay = game;
    replay.ClearScript();
    replay.CloseWhen(noMenu);
    replay.SetJitter(3'000'000);
    replay.SlowLoads(150);
    ASSERT_EQ(replay.Run({"-play", "-demofile=" + demo}), 0);
    EXPECT_EQ(replay.LiveAtUpdate(), live);
    EXPECT_EQ(replay.TicksPerDraw(), ticksPerDraw);
    ASSERT_EQ(replay.Ticks().size(), ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(replay.Ticks()[i].mUpdate, ticks[i].mUpdate) << "tick " << i;
        EXPECT_EQ(replay.Ticks()[i].mHash, ticks[i].mHash) << "tick " << i;
    }
}

// A demo whose header is right and whose body is garbage stops during the start (its first settings read runs
// past the end of the file): the run ends with the playback's message and status 1, and no level load outlives
// it. Before, the board's first load went on on the loader thread while the run cleared the animations,
// sounds and particles it reads: at full speed it failed a check there (a crash outside the harness), and with
// a slow load it filled the caches again after the run had cleared them.
TEST(GameStartThread, ADemoWithAGarbageBodyEndsWithItsMessageAndItsLoadStopsBeforeTheCachesGo)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    const std::filesystem::path recorded = game.UserDataFolder() / "recorded.dmo";
    game.CloseAfterUpdates(5);
    ASSERT_EQ(game.Run({"-record", "-demofile=" + recorded.string()}), 0);
    game.ClearScript();
    Kit::SDemoFile parts;
    std::string error;
    ASSERT_TRUE(Kit::ReadDemoFileParts(recorded.string(), nullptr, parts, error)) << error;
    const size_t headerBytes = std::filesystem::file_size(recorded) - parts.mStream.size();
    std::string header(headerBytes, '\0');
    std::ifstream(recorded, std::ios::binary).read(header.data(), static_cast<std::streamsize>(headerBytes));

    // Random bytes as a damaged file has them, and bytes of set bits, whose first settings read claims a reply
    // longer than the file.
    std::string noise(6674, '\0');
    std::mt19937 generator(7);
    for (char& c : noise)
        c = static_cast<char>(generator() & 0xFFu);
    struct Case {
        const char* name;
        std::string body;
        int slowLoadMs;
    };
    const Case cases[] = {
        {"noise", noise, 0},
        {"noise, slow load", noise, 150},
        {"set bits", std::string(64, '\xFF'), 0},
        {"set bits, slow load", std::string(64, '\xFF'), 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path demo = game.UserDataFolder() / "garbage.dmo";
        std::ofstream(demo, std::ios::binary | std::ios::trunc) << header << c.body;
        game.SlowLoads(c.slowLoadMs);
        EXPECT_EQ(game.Run({"-play", "-demofile=" + demo.string()}), 1);
        ASSERT_FALSE(game.MessageBoxes().empty());
        EXPECT_NE(game.MessageBoxes().front().find("The demo stopped at update "), std::string::npos)
            << game.MessageBoxes().front();
        EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
        // The run ends with the caches empty and nothing precached: no load went on behind it.
        EXPECT_TRUE(Animation::AniDefs.empty()) << Animation::AniDefs.begin()->first;
        EXPECT_FALSE(Precache::gDone.load());
    }
}

// While the loading screen shows (here a menu level whose load is held back), a recorded run and its replay
// keep the loop's 100 updates a second: the loading screen's draw, which a demo makes after every update, held
// each update to its 70 ms and the run to about 14 a second.
TEST(GameStartThread, RecordingAndPlayingKeepTheirUpdateRateWhileTheLoadingScreenShows)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    const std::string demo = (game.UserDataFolder() / "loading.dmo").string();
    auto firstMs = std::make_shared<std::optional<uint32_t>>();
    game.HoldLoads(true);
    game.CloseWhen([firstMs](CGameApp& app) {
        if (app.GetBoard()) {
            EXPECT_EQ(app.GetBoard()->GetLoadState(), ELS_Loading);
        }
        const uint32_t now = Platform::TimeMs();
        if (!*firstMs)
            *firstMs = now;
        // Ten seconds of the virtual clock.
        return now - **firstMs >= 10'000u;
    });
    ASSERT_EQ(game.Run({"-record", "-demofile=" + demo}), 0);
    const int recorded = game.Updates();
    EXPECT_GE(recorded, 600);

    // The replay ends at the recorded close, which does not let the held load go: the script does, just before.
    game.ClearScript();
    game.HoldLoads(true);
    game.At(recorded - 5, [&game](CGameApp&) { game.HoldLoads(false); });
    ASSERT_EQ(game.Run({"-play", "-demofile=" + demo}), 0);
    EXPECT_GE(game.Updates(), 600);
}

}  // namespace
