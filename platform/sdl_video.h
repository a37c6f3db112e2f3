// Start-up of SDL's video subsystem for the window and display layers (internal to platform/ and the
// test-support library's input injection).
#pragma once

namespace Platform {

// Initialises SDL video once (later calls only report the result). Without a display and without an
// explicit SDL_VIDEODRIVER, falls back to SDL's dummy driver so that headless runs still work.
[[nodiscard]] bool EnsureSdlVideo();

}  // namespace Platform
