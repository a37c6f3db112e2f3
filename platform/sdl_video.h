// Start-up of SDL's video subsystem for the window and display layers (internal to platform/ and the
// test-support library's input injection).
#pragma once

namespace Platform {

// Initialises SDL video once (later calls only report the result). Without a display and without an
// explicit SDL_VIDEODRIVER, falls back to SDL's dummy driver so that headless runs still work.
[[nodiscard]] bool EnsureSdlVideo();

// Why the video start failed: a display library loads but no display answered (the reason is on standard
// error already), or no library for the video driver could be loaded (no such driver, or its client library
// is missing). None while video has not failed.
enum class EVideoFailure { None, NoDisplay, NoDisplayLibrary };
EVideoFailure VideoFailure();

}  // namespace Platform
