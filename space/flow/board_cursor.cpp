// The board's pointer: its look chosen from what the board and the application know at the draw, the aiming
// pointer turned and coloured, a replay's pointer and its captured frames.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/app/kit_app_base.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/stereo_output.h"
#include "framework/imagelib/image_lib.h"
#include "platform/window.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/joystick.h"
#include "space/flow/logo_sequence.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"
#include "space/objects/player_interface.h"
#include "space/ui/ui_layout.h"
#include "space/world/animation.h"
#include "space/world/scene.h"

namespace {

// The pointer's colours: linked to a stick point, ramping, and free.
constexpr Kit::Color kCursorLinked(255, 220, 68);
constexpr Kit::Color kCursorFree(0, 251, 251);
// The plain arrow's frame and where its tip lies in it (pixels).
constexpr int kMenuCursorFrame = 14;
constexpr int kMenuCursorTipX = 4;
constexpr int kMenuCursorTipY = 8;
// Length of the joystick pointer's offset from the drone (pixels).
constexpr float kJoystickCursorReach = 100.0f;
// Shortest direction the aiming pointer turns to (sum of the absolute components).
constexpr float kMinCursorDirection = 1.0f / 512.0f;

}  // namespace

namespace BoardCursor {

ECursorForm ChooseForm(const SCursorState& state)
{
    if (state.ScreenSaver)
        return ECF_None;
    const bool shown = state.CinematicMode == 2 ? (!state.Logos || state.Joystick)
                                                : ((state.PointerInside && state.AppActive) || state.Joystick);
    if (!shown)
        return ECF_None;
    const bool menu = state.Loading || state.Logos || state.Finishing || state.Paused || !state.Player || !state.Ticked;
    // The menu arrow and the mouse's aiming pointer stand where the system arrow does: one of them is enough.
    if (!state.GameCursor && (menu || (!state.Joystick && state.CinematicMode != 2)))
        return ECF_None;
    return menu ? ECF_Menu : ECF_Play;
}

int FrameForDirection(const Vector2& screenDirection, int frameCount, int previousFrame)
{
    if (frameCount < 1 || std::fabs(screenDirection.x) + std::fabs(screenDirection.y) < kMinCursorDirection)
        return previousFrame;
    // The angle clockwise on the screen from pointing right, as a fraction of a turn.
    double turn = std::atan2(static_cast<double>(screenDirection.y), static_cast<double>(screenDirection.x)) /
                  (2.0 * 3.14159265358979323846);
    if (turn < 0.0)
        turn += 1.0;
    const int frame = static_cast<int>(std::lround(turn * frameCount));
    return ((frame % frameCount) + frameCount) % frameCount;
}

Kit::Color ColorForLinkRamp(int linkRamp)
{
    if (linkRamp == 10)
        return kCursorLinked;
    if (linkRamp >= 1 && linkRamp <= 9)
        return Kit::Color::White;
    return kCursorFree;
}

}  // namespace BoardCursor

void CBoard::DrawCursor(Kit::Graphics* g, int x, int y)
{
    Kit::KitAppBase* app = mApp;
    BoardCursor::SCursorState state;
    state.Loading = mLoadState == ELS_Loading;
    // The loader resets the tweaks and the level's context while it runs: the pointer keeps what it read
    // before the load.
    if (!state.Loading) {
        mCursorMemory.Joystick = Game::gContext.Joystick;
        mCursorMemory.CinematicMode = gCinematicMode;
    }
    const bool joystick = mCursorMemory.Joystick;
    state.PointerInside = app ? app->GetWindowInput().IsMouseIn() : true;
    state.AppActive = app ? app->GetWindowInput().IsActive() : true;
    state.Joystick = joystick;
    state.CinematicMode = mCursorMemory.CinematicMode;
    state.Logos = !LogoSequence::IsDone();
    state.ScreenSaver = app && app->Desktop().mSaver.mScreenSaver;
    state.GameCursor = !app || app->Screen().mCustomCursorsEnabled;
    // While the loader runs nothing of the level is read.
    if (!state.Loading) {
        state.Finishing = GameState == EGS_Finishing;
        state.Paused = mPauseCount != 0;
        state.Player = gPlayer != nullptr;
        state.Ticked = mTicked;
    }
    const BoardCursor::ECursorForm form = BoardCursor::ChooseForm(state);
    mCursorMemory.Form = form;
    if (form == BoardCursor::ECF_None || !mCursor)
        return;

    const int eyeShift = gStereoActive != 0 ? (gStereoEye == 0 ? 2 : -2) : 0;
    if (form == BoardCursor::ECF_Menu) {
        if (mCursorMemory.DrawnForJoystick) {
            // The pointer is parked out of the way: the stick no longer moves it over menus.
            mCursorMemory.DrawnForJoystick = false;
            mMousePos[0] = mPrevMousePos[0] = ScreenMode::kLogicalWidth;
            mMousePos[1] = mPrevMousePos[1] = ScreenMode::kLogicalHeight;
            // At the picture's bottom-right pixel, in a window and in full screen alike (where the window layer
            // puts it on the display's pixel that shows it).
            if (app && app->GetMainWindow()) {
                const Platform::IntPoint origin = app->GetMainWindow()->ClientToScreen({0, 0});
                Platform::SetCursorPos({origin.x + app->Screen().mWidth - 1, origin.y + app->Screen().mHeight - 1});
            }
        }
        g->mColor = kCursorFree;
        g->mColorizeImages = true;
        Animation::DrawFrame(*g, mCursor, x - kMenuCursorTipX + eyeShift, y - kMenuCursorTipY, kMenuCursorFrame);
        g->mColorizeImages = false;
        CaptureFrame(g);
        return;
    }

    const bool stickAims = joystick && Game::gContext.LevelName != "main_menu";
    Vector2 position(static_cast<float>(x), static_cast<float>(y));
    if (stickAims) {
        const Vector2 stick(static_cast<float>(Joystick::gX), static_cast<float>(Joystick::gY));
        const float length = std::sqrt(stick.x * stick.x + stick.y * stick.y);
        const Vector2 reach = length > 0.0f ? stick * (kJoystickCursorReach / length) : Vector2(0.0f, -kJoystickCursorReach);
        position = WorldToScreen(DrawnPlayerPos()) + reach;
    }
    if (gCinematicMode == 2) {
        // A replay's pointer: the mean of the last five aim targets it played, on the screen.
        const int slot = (mCursorMemory.ReplayAimStart + mCursorMemory.ReplayAimCount) % 5;
        mCursorMemory.ReplayAims[slot] = mAimTarget;
        if (mCursorMemory.ReplayAimCount < 5)
            ++mCursorMemory.ReplayAimCount;
        else
            mCursorMemory.ReplayAimStart = (mCursorMemory.ReplayAimStart + 1) % 5;
        Vector2 sum;
        for (int i = 0; i < mCursorMemory.ReplayAimCount; ++i)
            sum += WorldToScreen(mCursorMemory.ReplayAims[(mCursorMemory.ReplayAimStart + i) % 5]);
        position = sum * (1.0f / static_cast<float>(mCursorMemory.ReplayAimCount));
    }

    Vector2 direction;
    if (joystick) {
        direction = Vector2(static_cast<float>(Joystick::gX), static_cast<float>(Joystick::gY));
    } else {
        Scene::CEntity* stickPoint = GameState == EGS_Playing ? gPlayer->GetTargetStickPoint() : nullptr;
        const Vector2 world = stickPoint ? stickPoint->GetPos() - mAimTarget : mAimTarget - DrawnPlayerPos();
        // World y points up, the screen's down.
        direction = Vector2(world.x, -world.y);
    }
    mCursorMemory.Frame = BoardCursor::FrameForDirection(direction, mCursor->GetNumFrames(), mCursorMemory.Frame);
    mCursorMemory.DrawnForJoystick = joystick;

    const Animation::SSize size = mCursor->GetSize();
    g->mColor = BoardCursor::ColorForLinkRamp(mLinkRamp);
    g->mColorizeImages = true;
    Animation::DrawFrame(*g, mCursor, static_cast<int>(position.x) - size.Width / 2 + eyeShift,
                         static_cast<int>(position.y) - size.Height / 2, mCursorMemory.Frame);
    g->mColorizeImages = false;
    CaptureFrame(g);
}

void CBoard::CaptureFrame(Kit::Graphics* g)
{
    // Every drawn frame of a captured replay is saved, whichever form the pointer has: paused and finishing too.
    if (gCinematicMode != 2 || !gCaptureCinematic)
        return;
    if (g->mIs3D) {
        REPORT_FAILED_CHECK("!g->mIs3D");
        return;
    }
    auto* screen = dynamic_cast<Kit::MemoryImage*>(g->mDestImage);
    if (!screen || !screen->GetBits())
        return;
    const std::string folder = Kit::GetAppDataFolder();
    ImageLib::Image picture(screen->GetWidth(), screen->GetHeight());
    std::copy(screen->GetBits(), screen->GetBits() + static_cast<size_t>(screen->GetWidth()) * screen->GetHeight(),
              picture.GetBits());
    char name[32];
    std::snprintf(name, sizeof name, "captured%06d.tga", mCursorMemory.CaptureCounter);
    if (!ImageLib::WriteOwnTGAImage(folder, name, picture))
        LogWarn("Cannot write the replay frame '%s%s'\n", folder.c_str(), name);
    ++mCursorMemory.CaptureCounter;
}
