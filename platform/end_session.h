// Whether the program was asked to end (SIGTERM, SIGINT, SIGHUP) and no message pump has taken the request yet.
#pragma once

namespace Platform {

// True from the signal until the next PeekMessage turns it into WM_ENDSESSION (platform/window.h). Work that
// runs before the loop (a data file's load) asks, so that it ends early and the first pump ends the session.
bool EndSessionRequested();
// True from the first of those signals on, also once a pump has taken the request: the run is ending, so no
// box waits for an answer any more (platform/message_box.h). Async-signal-safe.
bool SessionEndAsked();

}  // namespace Platform
