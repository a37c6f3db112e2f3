// A second start of the built program while the running game's window is minimised, on a virtual X server: the
// hand-over brings the game back as the player's restore does, running (its picture moves) and taking the
// player's clicks at once, and input that reached it while minimised does not act later. With openbox, which
// minimises on request, in a window and in full screen; without a window manager, where that request reaches
// nobody (the game runs on) and a window taken off the screen stands for a minimised one.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"
#include "space/flow/game_app.h"
#include "support/game/game_harness.h"
#include "support/game/window_steps.h"
#include "support/window_inject.h"
#include "support/xvfb_run.h"
#include "tests/gamedata/installation.h"
#include "tests/gamedata/running_game_data.h"

namespace {

namespace fs = std::filesystem;

using GameDataTest::Installation;
using KitTest::ClickControl;
using KitTest::MenuUp;
using KitTest::Options;
using KitTest::OptionsOpen;
using KitTest::RealWait;
using KitTest::Step;
using KitTest::Until;

const std::string kTitle = "Zorvandel";

// Whether the server shows the game's window (mapped, not minimised).
bool OnScreen()
{
    return std::system(("xdotool search --onlyvisible --name '^" + kTitle + "$' > /dev/null").c_str()) == 0;
}

// The part of the server's screen that shows the game's picture: the whole screen in full screen, else the
// window's client area; false when the screen cannot be read.
bool ReadPicture(CGameApp& app, std::vector<uint32_t>& picture)
{
    int width = 0, height = 0;
    std::vector<uint32_t> screen;
    if (!KitTest::ReadXvfbScreen(fs::path(std::getenv("KIT_XVFB_FBDIR")) / "Xvfb_screen0", width, height, screen))
        return false;
    Platform::IntRect area = {0, 0, width, height};
    if (!app.GetMainWindow()->IsFullScreen()) {
        const Platform::IntPoint origin = KitTest::ServerClientOrigin(kTitle);
        area = {origin.x, origin.y, origin.x + 800, origin.y + 600};
    }
    picture.clear();
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, height); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, width); ++x)
            picture.push_back(screen[static_cast<size_t>(y) * width + x]);
    return true;
}

// One round: the game in a window or in full screen, minimised by this xdotool command (which may reach nobody),
// then started a second time.
struct SRound {
    const char* mName;
    bool mFullScreen;
    const char* mMinimise;
    bool mMinimises;  // the window leaves the screen and the game takes itself for minimised
};

// What changes in the picture within a second of the game running: the menu's stars alone move some thousands of
// pixels. A game that stood still changed at most a hundred (the pointer's).
constexpr size_t kMovingPixels = 2000;

}  // namespace

TEST(SecondStartWindowRun, ASecondStartBringsTheMinimisedGameBackRunning)
{
    if (!std::getenv("KIT_XVFB_FBDIR")) {
        KitTest::RunSelfWithAndWithoutWindowManager(
            "SecondStartWindowRun.ASecondStartBringsTheMinimisedGameBackRunning");
        return;
    }
    const std::vector<SRound> rounds =
        KitTest::UnderWindowManager()
            ? std::vector<SRound>{{"in a window", false, "windowminimize", true},
                                  {"in full screen", true, "windowminimize", true}}
            : std::vector<SRound>{{"in a window asked to minimise", false, "windowminimize", false},
                                  {"in full screen taken off the screen", true, "windowunmap", true}};

    // The first copy is this process's harness on the built program's installed data, the second the built program
    // of that installation, on the same runtime, saves and settings folders.
    Installation install;
    fs::create_directory_symlink(GameDataTest::kRunData / "music", install.Dir() / "data" / "music");
    // The menu's own screen saver stays off: it would hide the buttons the player clicks.
    GameDataTest::WriteFile(install.Dir() / "data" / "user_tweaks.lua",
                            "Tweaks = { Language = \"english\", MainMenuScreenSaverTime = 100000000 }\n");
    KitTest::GameHarness game;
    game.KeepVideoDriver(true);
    game.UseDataFolder(install.Dir() / "data");
    std::ofstream(game.SettingsFile()) << "[SOFTWARE\\KezGames\\Zorvandel]\n\"ScreenMode\"=dword:00000000\n";

    std::vector<Step> steps = {
        [](CGameApp& app) { return MenuUp(app); },
        RealWait(std::chrono::milliseconds(1000)),
    };
    auto add = [&](std::vector<Step> more) {
        for (Step& step : more)
            steps.push_back(std::move(step));
    };
    int starts = 0;
    for (const SRound& round : rounds) {
        const std::string name = round.mName;
        auto second = std::make_shared<std::unique_ptr<Installation::Run>>();
        auto before = std::make_shared<std::vector<uint32_t>>();
        ++starts;
        add({
            [&round](CGameApp& app) {
                if (app.GetMainWindow()->IsFullScreen() != round.mFullScreen)
                    app.SwitchScreenMode(!round.mFullScreen);
                return true;
            },
            RealWait(std::chrono::milliseconds(1500)),
            Until([](CGameApp&) { return OnScreen(); }, name + ": the window on the screen"),
            [&round, name](CGameApp& app) {
                EXPECT_EQ(app.GetMainWindow()->IsFullScreen(), round.mFullScreen) << name;
                const std::string command = "xdotool search --name '^" + kTitle + "$' " + round.mMinimise;
                EXPECT_EQ(std::system(command.c_str()), 0) << command;
                return true;
            },
        });
        if (round.mMinimises) {
            add({
                Until([](CGameApp& app) { return app.GetWindowInput().IsMinimized(); }, name + ": minimised"),
                // A click on Options that reaches the minimised window (as the player's did, on a window back on the
                // screen while the game still took itself for minimised): it must not act once the game is back.
                [name](CGameApp& app) {
                    EXPECT_FALSE(OnScreen()) << name;
                    Kit::Widget* options = app.mMainMenu ? app.mMainMenu->GetButton("options") : nullptr;
                    EXPECT_NE(options, nullptr);
                    if (options) {
                        const Platform::IntPoint real =
                            Platform::Inject::ClientToReal(app.GetMainWindow(), KitTest::CentreOf(*options));
                        Platform::Inject::PushMouseButton(app.GetMainWindow(), 1, true, real.x, real.y);
                        Platform::Inject::PushMouseButton(app.GetMainWindow(), 1, false, real.x, real.y);
                    }
                    return true;
                },
                RealWait(std::chrono::milliseconds(500)),
            });
        } else {
            add({
                RealWait(std::chrono::milliseconds(1000)),
                [name](CGameApp& app) {
                    EXPECT_FALSE(app.GetWindowInput().IsMinimized()) << name;
                    EXPECT_TRUE(OnScreen()) << name;
                    return true;
                },
            });
        }
        add({
            // The second start, as the player starts the program again.
            [second, &install, starts](CGameApp&) {
                const std::map<std::string, std::string> same = {
                    {"SDL_VIDEODRIVER", "x11"},
                    {"XDG_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR")},
                    {"XDG_DATA_HOME", std::getenv("XDG_DATA_HOME")},
                    {"XDG_CONFIG_HOME", std::getenv("XDG_CONFIG_HOME")},
                    {"KIT_SETTINGS_FILE", std::getenv("KIT_SETTINGS_FILE")},
                    {"KIT_DEBUG_OUTPUT", ""},
                };
                *second = std::make_unique<Installation::Run>(install, "run", "second" + std::to_string(starts),
                                                              RLIM_INFINITY, std::vector<std::string>{},
                                                              std::function<void()>{}, same);
                return true;
            },
            Until([second](CGameApp&) { return (*second)->WaitExit(std::chrono::seconds(0)) >= 0; },
                  name + ": the second start ended", std::chrono::seconds(120)),
            [second, name](CGameApp&) {
                const int status = (*second)->WaitExit(std::chrono::seconds(0));
                EXPECT_EQ(status, 0) << name;
                EXPECT_EQ((*second)->Errors(), kTitle + " is running already: its window was brought to the front.\n")
                    << name;
                return true;
            },
            Until([](CGameApp& app) { return !app.GetWindowInput().IsMinimized() && OnScreen(); },
                  name + ": the game back on the screen"),
            RealWait(std::chrono::milliseconds(500)),
            [before, name](CGameApp& app) {
                EXPECT_FALSE(OptionsOpen(app)) << name << ": a click while minimised acted";
                EXPECT_TRUE(app.GetWindowInput().IsActive()) << name;
                EXPECT_TRUE(ReadPicture(app, *before));
                return true;
            },
            RealWait(std::chrono::milliseconds(1000)),
            [before, name](CGameApp& app) {
                std::vector<uint32_t> after;
                EXPECT_TRUE(ReadPicture(app, after));
                size_t changed = 0;
                for (size_t i = 0; i < std::min(before->size(), after.size()); ++i)
                    changed += (*before)[i] != after[i] ? 1 : 0;
                EXPECT_EQ(before->size(), after.size());
                EXPECT_GE(changed, kMovingPixels) << name << ": the picture stood still";
                return true;
            },
            // The player's click on Options opens them, and on their OK closes them (each click once: a failed one
            // is told, and the run goes on).
            [](CGameApp& app) {
                EXPECT_TRUE(ClickControl(app, app.mMainMenu ? app.mMainMenu->GetButton("options") : nullptr));
                return true;
            },
            Until([](CGameApp& app) { return OptionsOpen(app); }, name + ": a click on Options opened them"),
            RealWait(std::chrono::milliseconds(300)),
            [](CGameApp& app) {
                if (Options(app))
                    EXPECT_TRUE(ClickControl(app, Options(app)->GetButton("ok")));
                return true;
            },
            Until([](CGameApp& app) { return !OptionsOpen(app); }, name + ": a click on OK closed the options"),
        });
    }
    KitTest::RunSteps(game, std::move(steps));
    EXPECT_EQ(game.Run(), 0);
    EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
    EXPECT_FALSE(HasFailure()) << game.Log();
}
