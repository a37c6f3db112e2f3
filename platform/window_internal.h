// Access to window internals for the event translation and the display layer (internal to platform/).
#pragma once

#include "platform/window.h"

namespace Platform {

struct WindowAccess {
    static void SetMinimized(Window* w, bool v);
    static void SetMaximized(Window* w, bool v);
    static void SetPosition(Window* w, int x, int y);
    // The window moved to (x, y) (its client area, in screen pixels). The first move after a window
    // manager framed it puts the client area where it was asked to be; the position it then has is stored.
    static void Moved(Window* w, int x, int y);
    // Called with every window just before it is destroyed (the display drops its presenter).
    static void AddDestroyHook(void (*hook)(Window*));
    static void RunDestroyHooks(Window* w);
};

}  // namespace Platform

namespace Platform {
struct WindowSizeAccess {
    // The display mode of a full-screen window becomes its logical client size.
    static void SetClientSize(Window* w, int width, int height);
};
}  // namespace Platform
