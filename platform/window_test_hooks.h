// The window layer's seam for tests: the state a test sets without SDL. Only the window layer and the
// test-support library include this header; tests push input through tests/support/window_inject.h.
#pragma once

#include "platform/window.h"

namespace Platform {

struct WindowTestSeam {
    // A desktop of this size and work area (screen pixels) in place of the real one; 0 sizes put the real one
    // back.
    static void SetScreen(int width, int height, IntRect workArea);
    // The pointer stands at p (screen pixels) over `over` (null: none of ours), with no event, as when it
    // leaves through another window.
    static void SetCursorScreenPos(IntPoint p, Window* over);
    // What SIGTERM, SIGINT or SIGHUP does once InstallEndSessionSignals ran: the next message pump ends the
    // session.
    static void RaiseEndSession();
};

}  // namespace Platform
