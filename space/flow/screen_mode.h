// The game's logical 800 x 600 screen: its size and a point in it (the main window's client area, in a window
// and in full screen alike, where the window layer scales the picture onto the display).
#pragma once

namespace ScreenMode {

// Logical screen of the game in pixels.
constexpr int kLogicalWidth = 800;
constexpr int kLogicalHeight = 600;

struct SPoint {
    int mX = 0;
    int mY = 0;
};

}  // namespace ScreenMode
