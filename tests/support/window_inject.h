// For tests: a replaced desktop geometry and input pushed as SDL would deliver it, through the window layer's
// real event translation.
#pragma once

#include <string>

#include "platform/window.h"
#include "platform/window_test_hooks.h"

namespace Platform {

// Replace the desktop geometry (0 sizes put the real one back), move the pointer
// without an event (as when it leaves through another window), and push input as SDL would.
namespace Inject {
inline void SetScreen(int width, int height, IntRect workArea) { WindowTestSeam::SetScreen(width, height, workArea); }
inline void SetCursorScreenPos(IntPoint p, Window* over) { WindowTestSeam::SetCursorScreenPos(p, over); }
// SDL key event for a virtual key (letters, digits, function keys, arrows, Enter, Ctrl, Alt, Shift,
// numpad +, ...); the modifier keys are pressed and released by their own calls.
void PushKey(Window* window, int virtualKey, bool down, bool repeat = false);
void PushText(Window* window, const std::string& utf8);
// The window pixel that a letterboxed full-screen picture shows at this client point (the point itself
// in a window whose picture fills it): mouse events take window pixels.
IntPoint ClientToReal(const Window* window, IntPoint client);
void PushMouseMove(Window* window, int x, int y);
// button: 1 left, 2 middle, 3 right; clicks: 2 for a double click.
void PushMouseButton(Window* window, int button, bool down, int x, int y, int clicks = 1);
void PushWheel(Window* window, int notches);
enum class WindowEvent { FocusGained, FocusLost, Minimized, Maximized, Restored, Moved, Close, Exposed, Enter, Leave };
void PushWindowEvent(Window* window, WindowEvent event, int x = 0, int y = 0);
void PushDisplayChange();
inline void RaiseEndSession() { WindowTestSeam::RaiseEndSession(); }
}  // namespace Inject

}  // namespace Platform
