// Windows, the message queue and the pointer: SDL windows and events behind a window procedure that
// receives the messages of messages.h, so the framework's input handling works as designed.
#pragma once

#include "platform/messages.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Platform {

class Window;

// The window procedure: every message of a window goes through it.
using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Window styles the framework chooses between (values as the platform defines them).
enum : uint32_t {
    WS_POPUP = 0x80000000u,
    WS_VISIBLE = 0x10000000u,
    WS_CLIPCHILDREN = 0x02000000u,
    WS_CAPTION = 0x00C00000u,
    WS_SYSMENU = 0x00080000u,
    WS_MINIMIZEBOX = 0x00020000u,
    WS_MAXIMIZEBOX = 0x00010000u,
};
enum : uint32_t { WS_EX_TOPMOST = 0x00000008u };

struct IntPoint {
    int x = 0;
    int y = 0;
};

struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(IntPoint p) const { return p.x >= left && p.y >= top && p.x < right && p.y < bottom; }
};

struct WindowCreateInfo {
    std::string className;
    std::string title;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0;
    int y = 0;
    int width = 0;   // outer size; the client area has the same size (the window manager adds any frame)
    int height = 0;
    bool messageOnly = false;  // no window on screen: only a target for messages
    WindowProc proc = nullptr;
};

struct Message {
    Window* window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class Window {
public:
    // Creates a window; null when the system refuses. A visible style shows it at once.
    static Window* Create(const WindowCreateInfo& info);
    // Sends WM_DESTROY to the procedure, drops its queued messages and deletes it.
    static void Destroy(Window* window);

    void SetUserData(void* data) { mUserData = data; }
    void* GetUserData() const { return mUserData; }

    const std::string& GetClassName() const { return mClassName; }
    uint32_t GetStyle() const { return mStyle; }
    uint32_t GetExStyle() const { return mExStyle; }
    bool IsMessageOnly() const { return mNative == nullptr; }

    // Shows the window; activate also gives it the keyboard focus (WM_ACTIVATEAPP follows).
    void Show(bool activate);
    void Hide();
    // Hides the window for a crash handler, on any thread: nothing SDL knows of is touched and nothing waits
    // (under X the window is withdrawn through a connection of its own; elsewhere it stays on screen).
    void HideNow();
    // Brings a minimised window back to its normal size; its procedure then hears WM_SIZE SIZE_RESTORED, as
    // after a restore by the desktop.
    void Restore();
    bool IsMinimized() const;
    bool IsMaximized() const;

    // Client area in client coordinates: (0, 0, width, height) of the logical size the window was
    // made with, whatever size it really has on screen (full screen scales the picture).
    IntRect GetClientRect() const;
    IntPoint ClientToScreen(IntPoint p) const;
    // The position and size of the window when it is neither minimised nor maximised.
    IntRect GetNormalRect() const;
    // Moves and sizes the window (outer rectangle = client rectangle here).
    void Move(int x, int y, int width, int height);
    void SetTitle(const std::string& title);
    // The window's icon: width x height pixels 0xAARRGGBB, rows top to bottom. The desktop gets the one
    // picture (it scales it for its smaller uses). False when the window or the system refuses it.
    bool SetIcon(const uint32_t* argb, int width, int height);

    // Desktop full screen on or off (the exclusive full-screen level of the display). The window covers
    // the whole display with or without a window manager; off, it gets its windowed size back.
    void SetFullScreen(bool on);
    bool IsFullScreen() const { return mFullScreen; }

    // A timer posts WM_TIMER (word parameter = id) every period; ticks that fall due while one is
    // still waiting are merged into it.
    void SetTimer(uint32_t id, uint32_t periodMs);
    void KillTimer(uint32_t id);

    // Where the logical client area lands in the real window (letterboxed, aspect kept), in real pixels.
    IntRect GetPresentationRect() const;
    // The real window pixel that shows a client point: rounded up, so that the way back (real pixels to
    // client coordinates, rounded down) lands on the same client point when the picture is scaled up.
    IntPoint ClientToReal(IntPoint client) const;

    // For the display layer only.
    void* GetNativeHandle() const { return mNative; }
    uint32_t GetNativeId() const { return mNativeId; }
    WindowProc GetProc() const { return mProc; }

private:
    Window() = default;
    ~Window() = default;
    friend struct WindowAccess;
    friend struct WindowSizeAccess;

    void* mUserData = nullptr;
    std::string mClassName;
    // Atomic: the crash handler's HideNow clears WS_VISIBLE on whichever thread faulted, while the window's own
    // thread may be showing it or asking for it.
    std::atomic<uint32_t> mStyle{0};
    uint32_t mExStyle = 0;
    WindowProc mProc = nullptr;
    void* mNative = nullptr;  // SDL_Window
    uint32_t mNativeId = 0;
    int mClientWidth = 0;
    int mClientHeight = 0;
    int mX = 0;
    int mY = 0;
    bool mFullScreen = false;
    // The client position asked for, until the window manager has placed the window: a manager that
    // puts its frame there moves the client area by the frame's size, and the first move puts it back.
    bool mPlacePending = false;
    int mPlaceX = 0;
    int mPlaceY = 0;
    int mWindowedWidth = 0;  // the native size before full screen, in real pixels
    int mWindowedHeight = 0;
    bool mMinimized = false;
    bool mMaximized = false;
};

// Removes the oldest message: posted and input messages first, then due timers. False when none.
// Input from SDL is translated here (keys into virtual keys plus WM_CHAR, mouse into client
// coordinates of the window's logical size).
bool PeekMessage(Message& out);
// Character messages are produced while translating input, so this does nothing; it stays so the
// loop reads like the message loop it stands for.
inline void TranslateMessage(const Message&) {}
// Hands a message to its window's procedure.
intptr_t DispatchMessage(const Message& message);
// Calls the window procedure at once.
intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Appends a message to the queue.
void PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Default processing: WM_CLOSE destroys the window, Alt+F4 becomes WM_CLOSE, the rest returns 0.
intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// A message id unique to a name within the process (0xC000 and up).
uint32_t RegisterWindowMessage(const std::string& name);

// The window with the keyboard focus, or null.
Window* GetActiveWindow();
// Pointer position in screen coordinates, and the window whose client area holds a point.
IntPoint GetCursorPos();
// Where the pointer is on the desktop now, in the display's own pixels, as the window system has it: no event
// still on its way is needed, and neither the program's idea of where its windows are nor the scaling of a
// full-screen picture plays a part. Where the system cannot be asked (no window, SDL's dummy driver), the
// position GetCursorPos gives.
IntPoint GetDesktopCursorPos();
// Moves the pointer to a point in screen coordinates (SetCursorPos's role). A full-screen window's client
// coordinates are its screen coordinates: the pointer goes to the real pixel that shows that point. A pointer
// placed in a window keeps its spot of the window while the window moves in the next 2 s (a window manager
// placing a window just made), until it is moved.
void SetCursorPos(IntPoint p);
Window* WindowFromPoint(IntPoint p);
// Mouse capture keeps pointer messages going to the window while a button is held.
void SetCapture(Window* window);
void ReleaseCapture();
Window* GetCapture();
// Confines the pointer to the window (null frees it).
void ClipCursor(Window* window);
Window* GetClipCursorWindow();
// Shows or hides the system pointer over the program's windows.
void ShowSystemCursor(bool show);

// Keys held as the layer saw them (virtual-key codes 0..255).
bool IsKeyDown(int virtualKey);

// Desktop geometry: size of the screen and the work area (screen minus panels).
IntPoint GetScreenSize();
IntRect GetWorkArea();

// SIGTERM, SIGINT and SIGHUP (unless it was set ignored, by nohup) become WM_ENDSESSION (word parameter 1) to
// every window at the next PeekMessage.
void InstallEndSessionSignals();

// Whether the connection to the display broke (the X server went away): every window then heard WM_CLOSE once,
// as a window destroyed from outside does, and nothing the program draws shows any more.
bool DisplayLost();

}  // namespace Platform
