// The X side of the program's windows (internal to platform/): a black background, so that the server never
// shows an uncleared window (when it maps one, or grows one to full screen before the next picture), and
// windows the desktop destroys behind the program's back (a window manager or `xdotool windowclose`): under
// X the errors about such a window are expected and must not end the process, and the program hears of the
// loss as a close. So too when the X server itself goes away: Xlib would end the process, status 1, before
// anything is saved; every window is lost then. And the pointer's place as the server has it, whatever
// events are still on their way.
#pragma once

#include <cstdint>
#include <vector>

namespace Platform {

// Gives an SDL window (its X window, when SDL's X11 driver runs it; nothing otherwise) its black background
// and starts watching it. The first call installs the error handler on the X client library that SDL loaded.
void SetUpNativeWindow(void* sdlWindow);
// Stops watching a window the program itself is about to destroy; errors about it stay quiet if the desktop
// destroyed it first.
void UnwatchNativeWindow(void* sdlWindow);
// Before SDL hides a window: a window the desktop destroyed gets the unmap SDL waits for (none would come).
void PrepareNativeWindowHide(void* sdlWindow);
// Withdraws a watched window at once, from any thread, in a crash handler too: through a connection of its
// own that nothing else uses, opened with the first watched window, without allocating and without waiting for
// the server or for another thread (SDL's own hide waits for the unmap, which the main thread's message pump can
// take first, and for the display lock of SDL's connection, which a fault may interrupt its holder in).
void HideNativeWindowNow(void* sdlWindow);
// Notes an X event SDL passed on (SDL_SYSWMEVENT's message): a watched window's DestroyNotify marks it lost.
void NoteNativeWindowEvent(const void* sysWmMessage);
// The SDL windows found lost since the last call (each once).
std::vector<void*> TakeLostNativeWindows();
// Where the X server has the pointer now, in pixels of the screen (its root window), asked over the
// connection of an SDL window; false where that window is no X window or the pointer is on another screen.
bool QueryNativePointer(void* sdlWindow, int& x, int& y);
// A connection to the X server the program opened itself (an Xlib Display): when the server goes away, it
// must not end the process either (Xlib's default exit handler would, with status 1).
void WatchXConnection(void* display);
// Whether a connection to the X server broke (the server went away) since the last call (true once): every
// window of the program is lost then.
bool TakeLostXConnection();
// Whether a connection to the X server broke during the run.
bool XConnectionLost();

}  // namespace Platform
