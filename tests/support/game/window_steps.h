// Steps of a harness run of the game in a real window on a virtual X server (GameHarness::KeepVideoDriver): run
// after every update one by one, waiting for the game or for real time, and the player's pointer and clicks on the
// picture through the server (xdotool), wherever the window or full screen shows it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/widgets/button_widget.h"
#include "framework/widgets/widget.h"
#include "platform/window.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/main_menu.h"
#include "space/ui/options_dialog.h"
#include "support/game/game_harness.h"
#include "support/window_inject.h"
#include "support/xvfb_run.h"

namespace KitTest {

using StepClock = std::chrono::steady_clock;

// One step of a run: called after every update until it returns true, then the next step's turn. The
// virtual clock runs the updates as fast as they go; what the X server and its window manager do takes
// real time, so steps that wait for them wait in real time.
using Step = std::function<bool(CGameApp&)>;

// How long a step that waits for the X server, its window manager or the program's end waits at most (real
// time). Each such step finishes as soon as what it waits for has come, so only a failing run waits this long;
// a slow, busy machine takes a few seconds at most.
constexpr std::chrono::seconds kPatience{30};

// Runs the steps in order and closes the run after the last (or fails it when a step has not finished within
// four times the patience of real time).
inline void RunSteps(GameHarness& game, std::vector<Step> steps)
{
    auto state = std::make_shared<size_t>(0);
    auto stepStart = std::make_shared<StepClock::time_point>(StepClock::now());
    game.CloseWhen([state, stepStart, steps](CGameApp& app) {
        if (StepClock::now() > *stepStart + 4 * kPatience) {
            ADD_FAILURE() << "step " << *state << " never finished";
            return true;
        }
        while (*state < steps.size() && steps[*state](app)) {
            ++*state;
            *stepStart = StepClock::now();
        }
        return *state == steps.size();
    });
    game.SetUpdateLimit(50'000'000);
}

// A step that lets the updates run on for this much real time (events of the server come in meanwhile).
inline Step RealWait(std::chrono::milliseconds length)
{
    auto until = std::make_shared<StepClock::time_point>();
    return [until, length](CGameApp&) {
        if (*until == StepClock::time_point())
            *until = StepClock::now() + length;
        return StepClock::now() >= *until;
    };
}

// A step that waits until the condition holds; after `limit` of real time it fails, naming `what`, and the run
// goes on with the next step.
inline Step Until(std::function<bool(CGameApp&)> condition, const std::string& what,
                  std::chrono::seconds limit = 2 * kPatience)
{
    auto deadline = std::make_shared<StepClock::time_point>();
    return [=](CGameApp& app) {
        if (*deadline == StepClock::time_point())
            *deadline = StepClock::now() + limit;
        if (condition(app))
            return true;
        if (StepClock::now() < *deadline)
            return false;
        ADD_FAILURE() << what << " within " << limit.count() << " s";
        return true;
    };
}

// A step that waits until the condition holds, looked at every 50 ms of real time (it may ask the server), or
// for the patience at most: the checks of the next step then say what did not come.
inline Step WaitFor(std::function<bool(CGameApp&)> condition)
{
    auto start = std::make_shared<StepClock::time_point>();
    auto next = std::make_shared<StepClock::time_point>();
    return [start, next, condition](CGameApp& app) {
        const StepClock::time_point now = StepClock::now();
        if (*start == StepClock::time_point())
            *start = now;
        if (now < *next)
            return false;
        *next = now + std::chrono::milliseconds(50);
        return condition(app) || now > *start + kPatience;
    };
}

// The steps of a run that something outside the program ends, its last step causing that end: only that end
// closes the run from there, and after the patience the run fails, naming `cause`.
inline std::vector<Step> EndedFromOutside(std::vector<Step> steps, const std::string& cause)
{
    steps.push_back(RealWait(kPatience));
    steps.push_back([cause](CGameApp&) {
        ADD_FAILURE() << cause << " did not end the program";
        return true;
    });
    return steps;
}

// A step that waits this many updates.
inline Step Updates(int count)
{
    auto left = std::make_shared<int>(count);
    return [left](CGameApp&) { return --*left <= 0; };
}

// The main menu is open over the live menu level.
inline bool MenuUp(CGameApp& app)
{
    return app.mMainMenu && app.GetBoard()->GetLoadState() == ELS_Live && !app.GetBoard()->LoadRequested();
}

inline bool OptionsOpen(CGameApp& app) { return app.GetDialog(EDI_Options) != nullptr; }

inline COptionsDialog* Options(CGameApp& app) { return dynamic_cast<COptionsDialog*>(app.GetDialog(EDI_Options)); }

inline Platform::IntPoint CentreOf(Kit::Widget& control)
{
    const Kit::Point corner = control.GetAbsPos();
    return {corner.mX + control.mWidth / 2, corner.mY + control.mHeight / 2};
}

// Where the server shows a point of the picture, in pixels of its screen: a full-screen window covers the screen,
// a window's client area is where the server has it (a manager's frame left out).
inline Platform::IntPoint DesktopPoint(CGameApp& app, Platform::IntPoint client)
{
    const Platform::IntPoint real = Platform::Inject::ClientToReal(app.GetMainWindow(), client);
    const Platform::IntPoint origin = app.GetMainWindow()->IsFullScreen() ? Platform::IntPoint{0, 0}
                                                                          : ServerClientOrigin("Zorvandel");
    return {origin.x + real.x, origin.y + real.y};
}

// The server's pointer goes to a point of the picture, as the player's hand takes it there, and with `click`
// the left button is pressed and released on it.
inline bool ServerPointerTo(CGameApp& app, Platform::IntPoint client, bool click = false)
{
    const Platform::IntPoint p = DesktopPoint(app, client);
    const std::string command =
        "xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + (click ? " click 1" : "");
    return std::system(command.c_str()) == 0;
}

// The player's click on a control of the picture.
inline bool ClickControl(CGameApp& app, Kit::Widget* control)
{
    EXPECT_NE(control, nullptr);
    return control && ServerPointerTo(app, CentreOf(*control), true);
}

}  // namespace KitTest
