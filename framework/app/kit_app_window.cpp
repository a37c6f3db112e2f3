// The application's windows: the window procedure shared by the main and the invisible window, the
// deferred input queue, focus and pointer bookkeeping, the main window's creation and placement, and
// the display modes (windowed or full screen, 3D on or off) with their fallbacks.
#include "framework/widgets/app_widget_port.h"
#include "framework/app/kit_app_base.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/app/demo_file.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/imagelib/image_lib.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "space/foundation/tweak_files.h"

#include <cctype>
#include <memory>
#include <vector>

namespace Kit {

using namespace Platform;

namespace {


intptr_t AppWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* app = static_cast<KitAppBase*>(window->GetUserData());
    if (!app)
        return DefWindowProc(window, message, wParam, lParam);
    return app->WindowProc(window, message, wParam, lParam);
}

bool IsQueuedMessage(uint32_t message)
{
    switch (message) {
    case WM_ACTIVATEAPP:
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_WINDOWPOSCHANGED:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL: return true;
    default: return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
    }
}

// The player's keys, characters, pointer and wheel.
bool IsPlayerInput(uint32_t message)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_MOUSEWHEEL: return true;
    default: return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
    }
}

// What a playback takes from its recording instead of the live run: the player's input, the activation and the
// minimise.
bool IsLiveInput(uint32_t message)
{
    return IsPlayerInput(message) || message == WM_ACTIVATEAPP || message == WM_SIZE;
}

}  // namespace

// ---- window procedure ----

intptr_t KitAppBase::WindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (mDesktop.mSaver.mScreenSaver) {
        intptr_t result = 0;
        if (ScreenSaverWindowProc(lParam, result, window, message, wParam))
            return result;
    }
    switch (message) {
    case WM_DESTROY:
        DebugOutput("DESTROYED HWND: %d\r\n", static_cast<int>(window->GetNativeId()));
        return DefWindowProc(window, message, wParam, lParam);
    case WM_ENABLE:
        mInput.SetWindowDisabled(wParam == 0);
        return DefWindowProc(window, message, wParam, lParam);
    case WM_PAINT:
        if (mRun.mInitialized && !mRun.mCrashed) {
            if (mRun.mRunning)
                Redraw(nullptr);
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    case WM_QUERYOPEN: return CanRestoreWindow() ? DefWindowProc(window, message, wParam, lParam) : 0;
    case WM_ENDSESSION:
        // The session's end (SIGTERM, SIGINT, SIGHUP) ends the run as a close does. A recording keeps it as its
        // close, where its playback ends too; a playback reads no more of its stream, whose next event belongs
        // to later input, not to the shut-down's settings writes. Every window hears it: the first does this.
        if (!mRun.mShutdown) {
            mDemo.RecordEvent(EDLE_Close);
            mDemo.Close();
        }
        Shutdown();
        return DefWindowProc(window, message, wParam, lParam);
    case WM_SETCURSOR:
        if (!mRun.mCrashed)
            EnforceCursor();
        return 1;
    case WM_ERASEBKGND: return 1;
    case WM_NCLBUTTONDOWN: {
        // Dragging the frame may block for a while: drop the time banked meanwhile.
        intptr_t result = DefWindowProc(window, message, wParam, lParam);
        ClearUpdateBacklog();
        return result;
    }
    case WM_SYSCHAR:
        if (IsAltKeyHandled(static_cast<int>(wParam)))
            return 0;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_SYSCOMMAND: {
        uint32_t command = static_cast<uint32_t>(wParam) & 0xFFF0u;
        if (command == SC_MONITORPOWER) {
            mInput.SetMonitorPowerTick(TickCount());
            if (!mLoader.mLoadingThreadCompletedHandled)
                return 0;
        } else if (command == SC_SCREENSAVE) {
            if (!DesktopScreenSaverAllowed())
                return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    }
    default: break;
    }
    if (mInput.GetNotifyMessage() != 0 && message == mInput.GetNotifyMessage() && window == mHWnd) {
        HandleNotifyGameMessage(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    if (!IsQueuedMessage(message))
        return DefWindowProc(window, message, wParam, lParam);

    if (message == WM_ACTIVATEAPP && window == mHWnd && !mDemo.IsPlaying()) {
        mInput.SetActive(wParam != 0);
        if (!mInput.IsActive())
            ClipCursor(nullptr);
    }
    if (mDialogs.IsPopupShown())
        return DefWindowProc(window, message, wParam, lParam);

    bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    bool keyUp = message == WM_KEYUP || message == WM_SYSKEYUP;
    if (keyDown || keyUp) {
        mInput.NoteKey(wParam, keyDown);
        if (keyDown && DebugKeyDownImmediate(static_cast<int>(wParam), mInput.CtrlDown(), mInput.AltDown()))
            return 0;
    }
    if (mDemo.IsPlaying() && message == WM_KEYDOWN)
        DebugKeyDown(static_cast<int>(wParam));
    if (mDemo.IsPlaying() && message == WM_CHAR && !DemoControlDialogOpen()) {
        // A playback key is used up here: it is not input for the run, nor for a dialog it opens.
        DemoPlaybackKey(static_cast<int>(wParam & 0xFF));
        return 0;
    }

    switch (mInput.Enqueue({window, message, wParam, lParam})) {
    case WindowInput::Queueing::RepeatedTimer: return DefWindowProc(window, message, wParam, lParam);
    case WindowInput::Queueing::Dropped: return 0;
    case WindowInput::Queueing::Queued: break;
    }

    switch (message) {
    case WM_MOUSEMOVE:
        if (mInput.ConfinesPointer())
            ClipCursorToWindow(window);
        else
            ClipCursor(nullptr);
        break;
    case WM_SIZE:
        mInput.NoteMinimizedByProc(wParam == SIZE_MINIMIZED);
        break;
    case WM_SYSKEYDOWN:
        // Alt+F4 still reaches the default processing, which closes the window.
        if (wParam == static_cast<uintptr_t>(VK_F4))
            return DefWindowProc(window, message, wParam, lParam);
        return 0;
    case WM_CLOSE: CloseRequestImmediate(); return 0;
    default: break;
    }
    return 0;
}

// ---- input queue ----

bool KitAppBase::ProcessDeferredMessages()
{
    Message m;
    if (!mInput.TakeNext(m))
        return false;

    // A demo being played ignores live input; the recorded events stand in for it. The playback
    // dialogs (jump, marker list) are the exception: they are worked live while the run waits.
    if (mDemo.IsPlaying() && IsLiveInput(m.message) && !DemoControlDialogOpen())
        return mInput.HasQueued();
    // Nothing updates the widgets of a minimised application: what they took now would act only when it came
    // back, all at once and unseen by the player (a click on a window that was back on the screen while the
    // application still took itself for minimised). Such input is neither handed on nor recorded; it still counts
    // as the user's (the idle time). A playback's minimise is its recording's, and what gets here of its live
    // input is for its own dialogs, in a window that is on the screen.
    if (mInput.IsMinimized() && !mDemo.IsPlaying() && IsPlayerInput(m.message)) {
        mInput.NoteInput();
        return mInput.HasQueued();
    }

    AppWidgetPort* port = mWidgetPort.get();
    int key = static_cast<int>(m.wParam);
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        mInput.NoteInput();
        if (m.message == WM_SYSKEYDOWN && key == VK_RETURN && !mScreen.mWindowedModeFailed &&
            !mScreen.mFullScreenFailed) {
            SwitchScreenMode(!mScreen.mIsWindowed);
            ClearKeyStates();
            break;
        }
        bool ctrlAlt =
            port ? port->IsKeyDown(VK_CONTROL) && port->IsKeyDown(VK_MENU) : mInput.CtrlDown() && mInput.AltDown();
        if (key == 'D' && ctrlAlt) {
            // The confirmation sound of the original system does not exist here: nothing is played.
            mOverlays.mDebugKeysEnabled = !mOverlays.mDebugKeysEnabled;
        }
        // Only what reaches the widgets is recorded: a key the shell or the debug keys used up is
        // not given to them on playback either.
        if (!(mOverlays.mDebugKeysEnabled && DebugKeyDown(key))) {
            mDemo.RecordByte(EDLE_KeyDown, key);
            if (port)
                port->KeyDown(key);
        }
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        mInput.NoteInput();
        mDemo.RecordByte(EDLE_KeyUp, key);
        if (port)
            port->KeyUp(key);
        break;
    case WM_CHAR:
        mInput.NoteInput();
        mDemo.RecordChar(static_cast<int>(m.wParam & 0xFF));
        if (port)
            port->KeyChar(static_cast<char>(m.wParam & 0xFF));
        break;
    case WM_MOVE:
        if (m.window == mHWnd && mHWnd && mScreen.mIsWindowed && !mHWnd->IsMinimized() && !mHWnd->IsMaximized()) {
            IntRect normal = mHWnd->GetNormalRect();
            mScreen.mPreferredX = normal.left;
            mScreen.mPreferredY = normal.top;
        }
        break;
    case WM_SIZE:
        if (m.window == mHWnd && !mRun.mShutdown) {
            bool minimized = m.wParam == SIZE_MINIMIZED;
            mDemo.RecordByte(EDLE_Minimize, minimized ? 1 : 0);
            ApplyMinimized(minimized);
            if (m.wParam == SIZE_MAXIMIZED)
                SwitchScreenMode(false);
        }
        break;
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        if (port) {
            port->SysColorChangedAll();
            port->MarkAllDirty();
        }
        break;
    case WM_ACTIVATEAPP:
        if (m.window == mHWnd && !mRun.mCrashed && !mRun.mShutdown) {
            mDemo.RecordBit(EDLE_Activate, mInput.IsActive());
            ApplyActivation();
        }
        break;
    case WM_TIMER:
        if (!mRun.mCrashed && mRun.mRunning) {
            URLCheckTimer(TickCount());
            // While playing, the recorded enter and leave events stand in for the live pointer.
            if (!mDemo.IsPlaying())
                CheckPointerInWindow();
        }
        break;
    case WM_MOUSEWHEEL:
        {
            int delta = static_cast<int8_t>(SignedHighWord(static_cast<intptr_t>(m.wParam)) / WHEEL_DELTA);
            mDemo.RecordByte(EDLE_MouseWheel, delta);
            if (port) {
                port->NoteInput();
                port->MouseWheel(delta);
            }
        }
        break;
    case WM_CLOSE:
        if (m.window == mHWnd || m.window == mInvisHWnd) {
            // A lost display closes every window, and the run ends as after a close, saving what it saves at
            // any end; but it did not end as the player chose.
            if (Platform::DisplayLost() && !mRun.mShutdown) {
                LogError("The connection to the display was lost: the program ends\n");
                mRun.SetFailed();
            }
            mDemo.RecordEvent(EDLE_Close);
            mDemo.Close();
            Shutdown();
        }
        break;
    default:
        if (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONUP && !mRun.mCrashed)
            HandleMouseMessage(m);
        break;
    }
    return mInput.HasQueued();
}

void KitAppBase::HandleMouseMessage(const Message& m)
{
    AppWidgetPort* port = mWidgetPort.get();
    int x = SignedLowWord(m.lParam);
    int y = SignedHighWord(m.lParam);
    if (port)
        port->RemapMouse(x, y);
    // Held to the range a demo keeps (a drag far outside the window), so that a replay sees what play saw.
    x = ClampDemoPosition(x);
    y = ClampDemoPosition(y);
    mInput.NoteInput();
    // The logical position is recorded, so that playback needs no mapping of its own.
    mDemo.RecordPointer(x, y);
    if (mInput.IsActive() && port)
        port->MouseMove(x, y);
    if (!mInput.IsMouseIn()) {
        mDemo.RecordEvent(EDLE_MouseEnter);
        mInput.SetMouseIn(true);
        EnforceCursor();
    }
    auto down = [&](int clicks) {
        mDemo.RecordButton(true, clicks);
        SetCapture(mHWnd);
        if (port)
            port->MouseDown(x, y, clicks);
    };
    auto up = [&](int bit, int clicks) {
        mDemo.RecordButton(false, clicks);
        // The capture goes only when no other button is still held.
        if (!port || (port->ActualDownButtons() & ~bit) == 0)
            ReleaseCapture();
        if (port)
            port->MouseUp(x, y, clicks);
    };
    switch (m.message) {
    case WM_LBUTTONDOWN: down(1); break;
    case WM_LBUTTONDBLCLK: down(2); break;
    case WM_RBUTTONDOWN: down(-1); break;
    case WM_RBUTTONDBLCLK: down(-2); break;
    case WM_MBUTTONDOWN: down(3); break;
    case WM_LBUTTONUP: up(1, 1); break;
    case WM_RBUTTONUP: up(2, -1); break;
    case WM_MBUTTONUP: up(4, 3); break;
    default: break;
    }
}

void KitAppBase::CheckPointerInWindow()
{
    IntPoint p = GetCursorPos();
    bool inside = false;
    IntPoint origin;
    if (mHWnd && WindowFromPoint(p) == mHWnd) {
        int w = mDDInterface ? mDDInterface->GetDisplayWidth() : mScreen.mWidth;
        int h = mDDInterface ? mDDInterface->GetDisplayHeight() : mScreen.mHeight;
        origin = mHWnd->ClientToScreen({0, 0});
        IntPoint corner = mHWnd->ClientToScreen({w, h});
        inside = p.x >= origin.x && p.y >= origin.y && p.x < corner.x && p.y < corner.y;
    }
    if (inside == mInput.IsMouseIn())
        return;
    if (!mRun.mShutdown)
        mDemo.RecordEvent(inside ? EDLE_MouseEnter : EDLE_MouseLeave);
    if (!inside && mWidgetPort) {
        origin = mHWnd ? mHWnd->ClientToScreen({0, 0}) : IntPoint{};
        int x = p.x - origin.x;
        int y = p.y - origin.y;
        mWidgetPort->RemapMouse(x, y);
        PointerLeft(x, y);
    }
    mInput.SetMouseIn(inside);
    EnforceCursor();
}

void KitAppBase::PointerLeft(int x, int y)
{
    if (!mWidgetPort)
        return;
    mWidgetPort->NoteInput();
    mWidgetPort->ClearMouseIn();
    if (mWidgetPort->HasWidgetAt(x, y))
        mWidgetPort->MouseExit();
}

void KitAppBase::ApplyMinimized(bool minimized)
{
    if (mInput.SetMinimized(minimized)) {
        if (minimized) {
            Mute(true);
        } else {
            Unmute(true);
            if (mWidgetPort)
                mWidgetPort->MarkAllDirty();
        }
    }
    UpdateFocusState();
    UpdateDesktopScreenSaver();
}

void KitAppBase::ApplyActivation()
{
    // The system cursor follows the activation at once, not at the pointer's next entry into the window: the
    // game's own pointer is drawn only while the application is active.
    EnforceCursor();
    UpdateFocusState();
    UpdateDesktopScreenSaver();
    if (mInput.IsActive() && !mScreen.mIsWindowed && mWidgetPort)
        mWidgetPort->MarkAllDirty();
    URLCheckActivateApp(mInput.IsActive());
}

void KitAppBase::UpdateFocusState()
{
    if (!mInput.UpdateFocus())
        return;
    if (mInput.HasFocus()) {
        Unmute(true);
        if (mWidgetPort)
            mWidgetPort->GotFocus();
        GotFocus();
    } else {
        Mute(true);
        if (mWidgetPort)
            mWidgetPort->ReleaseAllKeys();
        LostFocus();
        ReleaseCapture();
        if (mWidgetPort)
            mWidgetPort->ReleaseAllButtons();
    }
}

void KitAppBase::ClearKeyStates()
{
    if (mWidgetPort)
        mWidgetPort->ClearKeyTable();
    mInput.ClearModifiers();
}

void KitAppBase::SetCursorNum(int cursorNum)
{
    mInput.SetCursorNum(cursorNum);
    EnforceCursor();
}

void KitAppBase::EnforceCursor()
{
    // The game draws its own pointer: no system cursor over the active window.
    ShowSystemCursor(!(mScreen.mCustomCursorsEnabled && mInput.IsActive()));
}

void KitAppBase::SetCustomCursors(bool on)
{
    mScreen.mCustomCursorsEnabled = on;
    EnforceCursor();
}

void KitAppBase::ClipCursorToWindow(Window* window)
{
    ClipCursor(window);
}

bool KitAppBase::IsAltKeyHandled(int ch)
{
    return ch == '\r' || std::tolower(ch & 0xFF) == 'r';
}

// ---- main window and display modes ----

IntPoint KitAppBase::WindowPlacement(const IntRect& work, int outerWidth, int outerHeight, int preferredX,
                                     int preferredY)
{
    if (preferredX == -1 || preferredY == -1) {
        // Centred horizontally, at 38.2 % of the free height from the top.
        return {work.left + (work.Width() - outerWidth) / 2,
                work.top + static_cast<int>(0.382 * (work.Height() - outerHeight))};
    }
    int x = std::max(preferredX, work.left + 4);
    int y = std::max(preferredY, work.top + 4);
    if (x + outerWidth >= work.right - 4)
        x = work.right - 4 - outerWidth;
    if (y + outerHeight >= work.bottom - 4)
        y = work.bottom - 4 - outerHeight;
    return {x, y};
}

void KitAppBase::CreateMainWindow()
{
    WindowCreateInfo info;
    info.className = "MainWindow";
    info.title = mIdentity.mTitle;
    info.proc = AppWindowProc;
    info.width = mScreen.mWidth;
    info.height = mScreen.mHeight;
    if (!mDemo.IsPlaying() && !mScreen.mIsWindowed) {
        // Made hidden: MakeWindow shows it once the display has made it full screen.
        info.style = WS_POPUP;
        info.exStyle = WS_EX_TOPMOST;
        mScreen.mIsPhysWindowed = false;
    } else {
        info.style = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        // The window manager adds the frame: the outer size is the client size.
        IntPoint at =
            WindowPlacement(GetWorkArea(), mScreen.mWidth, mScreen.mHeight, mScreen.mPreferredX, mScreen.mPreferredY);
        info.x = at.x;
        info.y = at.y;
        mScreen.mIsPhysWindowed = true;
    }
    mHWnd = Window::Create(info);
    if (mHWnd) {
        mHWnd->SetUserData(this);
        SetMainWindowIcon();
    }
}

void KitAppBase::SetMainWindowIcon()
{
    AppIdentity& id = mIdentity;
    // Read at the first window, before any play: a later window (a mode switch) reuses the pixels.
    if (!id.mIconRead && !id.mIconFile.empty()) {
        id.mIconRead = true;
        if (std::unique_ptr<ImageLib::Image> picture = ImageLib::GetImage(id.mIconFile, true)) {
            id.mIconWidth = picture->GetWidth();
            id.mIconHeight = picture->GetHeight();
            id.mIconPixels.assign(picture->GetBits(), picture->GetBits() + static_cast<size_t>(id.mIconWidth) *
                                                                          static_cast<size_t>(id.mIconHeight));
        } else {
            DebugOutput("Cannot read the window icon '%s'\n", id.mIconFile.c_str());
        }
    }
    if (!id.mIconPixels.empty())
        mHWnd->SetIcon(id.mIconPixels.data(), id.mIconWidth, id.mIconHeight);
}

void KitAppBase::CreateInvisibleWindow()
{
    // A target for close requests that exists whatever happens to the main window.
    WindowCreateInfo info;
    info.className = "InvisWindow";
    info.title = mIdentity.mTitle;
    info.messageOnly = true;
    info.proc = AppWindowProc;
    mInvisHWnd = Window::Create(info);
    if (mInvisHWnd)
        mInvisHWnd->SetUserData(this);
}

void KitAppBase::DestroyInvisibleWindow()
{
    if (!mInvisHWnd)
        return;
    mInvisHWnd->SetUserData(nullptr);
    Window::Destroy(mInvisHWnd);
    mInvisHWnd = nullptr;
}

void KitAppBase::DestroyMainWindow()
{
    // Nothing is shown any more (this is also the way out at exit): the session's screensaver is let go, and
    // a new window holds it again.
    HoldSessionScreenSaver(false);
    if (!mHWnd)
        return;
    mHWnd->KillTimer(kFrameTimerId);
    mHWnd->SetUserData(nullptr);
    if (GetClipCursorWindow() == mHWnd)
        ClipCursor(nullptr);
    Window::Destroy(mHWnd);
    mHWnd = nullptr;
}

void KitAppBase::MakeWindow()
{
    if (mHWnd) {
        if (mWidgetPort)
            mWidgetPort->SetScreenImage(nullptr);
        // The display lets go of the window before it goes.
        if (mDDInterface)
            mDDInterface->Cleanup();
        DestroyMainWindow();
    }
    CreateMainWindow();
    // The mode is decided: the desktop's screensaver follows it.
    UpdateDesktopScreenSaver();
    // Idle blanking belongs to a physical window, and only its poll ends a blank: leaving the window (Alt+Enter
    // while blanked) ends it as the user's input would, or full screen would stay black for good. The new
    // window is drawn in full below.
    if (!mScreen.mIsPhysWindowed)
        mDesktop.mIdle.mIdleBlanked = false;
    if (!mHWnd) {
        Popup(GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") + "no window");
        ExitProgram(1);
    }

    if (!mDDInterface) {
        mDDInterface = std::make_unique<DDInterface>(GetDisplaySettings());
        DDInterface::SetAppDisplay(mDDInterface.get());
        // A failed device call is kept for the next start as "Test3D\RuntimeError".
        mDDInterface->GetD3DInterface()->mRuntimeErrorWriter = [this](const std::string& text) {
            static_cast<void>(RegistryWrite("Test3D\\RuntimeError", Platform::ERVT_String, text.c_str(),
                                            static_cast<uint32_t>(text.size() + 1)));
        };
        mDDInterface->GetD3DInterface()->mIsMinimized = [this] { return mInput.IsMinimized(); };
        D3DTestHooks& hooks = mDDInterface->Get3DTestHooks();
        if (!mIdentity.mRegKey.empty()) {
            Platform::SettingsStore& store = Platform::UserSettings();
            store.SetFile(Platform::DefaultSettingsFile(mIdentity.mRegKey));
            hooks.mStore = &store;
            hooks.mKeyPath = RegistryPath("Test3D\\x").first;
        }
        hooks.mIsPlayingDemo = [this] { return mDemo.IsPlaying(); };
        hooks.mSyncString = [this](std::string& text) { DemoSyncString(text); };
        hooks.mSyncBool = [](bool& flag) { DemoSyncBool(flag); };
        mDDInterface->SetTestResultsChanged([this] { ThreeDTestHook(); });
        Tweak::gDisplayIs3D = [] {
            DDInterface* display = DDInterface::GetAppDisplay();
            return display != nullptr && display->Is3D();
        };
        uint32_t type = 0;
        uint32_t value = 0;
        uint32_t size = sizeof(value);
        if (RegistryRead("Is3D", type, &value, size) && type == ERVT_Dword) {
            if (mScreen.mAutoEnable3D) {
                mScreen.mAutoEnable3D = false;
                mScreen.mTest3D = true;
            }
            if (value != 0)
                mScreen.mTest3D = true;
            mDDInterface->Set3D(value != 0);
        }
    }

    int result = InitDisplay();
    // The full-screen window appears only now, as large as the screen. Shown at its creation it stood at 800x600
    // in a corner while the display started (seconds on a busy machine) and then grew to the screen, and a
    // window manager grows its frame first: the frame's white showed around the window until it caught up.
    if (mHWnd && !mScreen.mIsPhysWindowed)
        mHWnd->Show(true);
    if (mDDInterface->Failed3DTest())
        RegistryEraseValue("Is3D");

    if (mScreen.mIsWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        if (mScreen.mFullScreenFailed) {
            Popup(GetString("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            ExitProgram(1);
        }
        mScreen.mWindowedModeFailed = true;
        SwitchScreenMode(false);
        return;
    }
    if (!mScreen.mIsWindowed &&
        (result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
        mScreen.mFullScreenFailed = true;
        // A window failed before (the desktop's depth, or a window too large for it): no mode is left to
        // switch to, and a switch to a window would stay in this failed full screen.
        if (mScreen.mWindowedModeFailed) {
            Popup(GetString("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            ExitProgram(1);
        }
        SwitchScreenMode(true);
    } else if (result == DDInterface::RESULT_3D_FAIL || (result != 0 && mDDInterface->Is3D())) {
        Set3DMode(false, true);
        return;
    } else if (result != 0) {
        Popup(GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
              DDInterface::ResultToString(result) + " " + mDDInterface->GetErrorString());
        ExitProgram(1);
    }

    bool wasActive = mInput.IsActive();
    mInput.SetActive(mHWnd != nullptr && GetActiveWindow() == mHWnd);
    mInput.NoteMinimizedByProc(false);
    if (mInput.IsMinimized()) {
        Unmute(true);
        mInput.SetMinimized(false);
        UpdateFocusState();
    }
    if (mInput.IsActive() != wasActive)
        UpdateFocusState();
    EnforceCursor();
    ReInitImages();
    if (mWidgetPort && mDDInterface) {
        mWidgetPort->SetScreenImage(mDDInterface->GetScreenImage());
        mWidgetPort->MarkAllDirty();
    }
    if (mHWnd)
        mHWnd->SetTimer(kFrameTimerId, static_cast<uint32_t>(mClock.FrameTime()));
}

DisplaySettings KitAppBase::GetDisplaySettings() const { return mSettings.ForDisplay(); }

int KitAppBase::InitDisplay()
{
    PreDDInterfaceInitHook();
    DeleteNativeImageData();
    mDDInterface->SetSettings(GetDisplaySettings());
    int result = mDDInterface->Init(mHWnd, mScreen.mIsPhysWindowed);
    const Rect& presentation = mDDInterface->GetPresentationRect();
    mScreen.mPresentationRect[0] = presentation.mX;
    mScreen.mPresentationRect[1] = presentation.mY;
    mScreen.mPresentationRect[2] = presentation.mWidth;
    mScreen.mPresentationRect[3] = presentation.mHeight;
    if (mDDInterface->IsVSyncBroken())
        mScreen.mVSyncBroken = true;
    RecordScreenMode();
    if (result != 0)
        return result;
    int dw = mDDInterface->GetDisplayWidth();
    int dh = mDDInterface->GetDisplayHeight();
    mScreen.mScreenRect[0] = (mScreen.mWidth - dw) / 2;
    mScreen.mScreenRect[1] = (mScreen.mHeight - dh) / 2;
    mScreen.mScreenRect[2] = dw;
    mScreen.mScreenRect[3] = dh;
    if (mWidgetPort)
        mWidgetPort->SetMouseMapping(
            mDDInterface->GetPresentationRect(),
            Rect(mScreen.mScreenRect[0], mScreen.mScreenRect[1], mScreen.mScreenRect[2], mScreen.mScreenRect[3]));
    PostDDInterfaceInitHook();
    return 0;
}

void KitAppBase::RecordScreenMode()
{
    mScreen.mRefreshRate = mDDInterface->GetRefreshRate();
    mDemo.RecordScreenMode(mScreen.mIsWindowed, mScreen.mRefreshRate);
}

void KitAppBase::SwitchScreenMode(bool wantWindowed, bool want3D, bool force)
{
    if (mScreen.mWindowedModeFailed)
        wantWindowed = false;
    if (wantWindowed == mScreen.mIsWindowed && !force) {
        Set3DMode(want3D, true);
        return;
    }
    if (mDDInterface && want3D != mDDInterface->Is3D()) {
        mScreen.mSwitched3D = true;
        mDDInterface->Set3D(want3D);
    }
    mScreen.mIsWindowed = wantWindowed;
    MakeWindow();
    if (mHWnd)
        mHWnd->Show(!mDesktop.mWeb.mURLOpening);
    ClearUpdateBacklog();
}

void KitAppBase::SwitchScreenMode(bool wantWindowed)
{
    SwitchScreenMode(wantWindowed, mDDInterface && mDDInterface->Is3D(), false);
}

void KitAppBase::SwitchScreenMode()
{
    SwitchScreenMode(mScreen.mIsWindowed, mDDInterface && mDDInterface->Is3D(), true);
}

void KitAppBase::Set3DMode(bool want3D, bool reinit)
{
    if (!mDDInterface || mDDInterface->Is3D() == want3D)
        return;
    mScreen.mSwitched3D = true;
    mDDInterface->Set3D(want3D);
    if (!reinit)
        return;
    int result = InitDisplay();
    if (result != 0) {
        if (want3D) {
            Set3DMode(false, reinit);
            return;
        }
        Popup(GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
              DDInterface::ResultToString(result) + " " + mDDInterface->GetErrorString());
        ExitProgram(1);
    }
    ReInitImages();
    if (mWidgetPort) {
        mWidgetPort->SetScreenImage(mDDInterface->GetScreenImage());
        mWidgetPort->MarkAllDirty();
    }
}

void KitAppBase::SetVideoOnlyDraw(bool videoOnly)
{
    if (videoOnly == mScreen.mVideoOnlyDraw)
        return;
    mScreen.mVideoOnlyDraw = videoOnly;
    if (!mDDInterface)
        return;
    if (mWidgetPort)
        mWidgetPort->SetScreenImage(nullptr);
    mDDInterface->SetVideoOnlyDraw(videoOnly);
    if (mWidgetPort) {
        mWidgetPort->SetScreenImage(mDDInterface->GetScreenImage());
        mWidgetPort->MarkAllDirty();
    }
}

}  // namespace Kit
