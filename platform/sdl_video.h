// Start-up of SDL's video subsystem for the window and display layers (internal to platform/ and the
// test-support library's input injection).
#pragma once

namespace Platform {

// The hints every start of SDL's video in this program's processes gives first (the 3D probe's child too): the
// program, not SDL, handles termination signals, decides on closing the last window and on minimising at a
// loss of focus, holds off the desktop's screensaver (SDL would hold it from its start, on the session bus too)
// and keeps windows' surfaces in memory.
void SetSdlVideoHints();

// Initialises SDL video once (later calls only report the result). Without a display and without an
// explicit SDL_VIDEODRIVER, falls back to SDL's dummy driver so that headless runs still work.
[[nodiscard]] bool EnsureSdlVideo();

// Why the video start failed: a display library loads but no display answered (the reason is on standard
// error already), or no library for the video driver could be loaded (no such driver, or its client library
// is missing). None while video has not failed.
enum class EVideoFailure { None, NoDisplay, NoDisplayLibrary };
EVideoFailure VideoFailure();

}  // namespace Platform
