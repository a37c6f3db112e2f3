// Where the pointer stands in the game's logical 800 x 600 screen when the full-screen picture is a 4:3
// area as high as the display and centred in its width; used to keep the pointer in place across a
// screen-mode switch.
#pragma once

namespace ScreenMode {

// Logical screen of the game in pixels.
constexpr int kLogicalWidth = 800;
constexpr int kLogicalHeight = 600;

struct SPoint {
    int mX = 0;
    int mY = 0;
};

// Width in display pixels of the 4:3 picture on a display of this height.
inline int PictureWidth(int displayHeight) { return displayHeight * 4 / 3; }

// Display pixel to logical pixel, and back; a display of zero width or height maps everything to 0.
SPoint DisplayToLogical(SPoint display, int displayWidth, int displayHeight);
SPoint LogicalToDisplay(SPoint logical, int displayWidth, int displayHeight);

}  // namespace ScreenMode
