// Pointer mapping between the display and the game's logical screen in full-screen mode.
#include "space/flow/screen_mode.h"

namespace ScreenMode {

SPoint DisplayToLogical(SPoint display, int displayWidth, int displayHeight)
{
    const int w = PictureWidth(displayHeight);
    if (w <= 0 || displayHeight <= 0)
        return SPoint{};
    return SPoint{(display.mX - (displayWidth - w) / 2) * kLogicalWidth / w,
                  display.mY * kLogicalHeight / displayHeight};
}

SPoint LogicalToDisplay(SPoint logical, int displayWidth, int displayHeight)
{
    const int w = PictureWidth(displayHeight);
    if (w <= 0 || displayHeight <= 0)
        return SPoint{};
    return SPoint{logical.mX * w / kLogicalWidth + (displayWidth - w) / 2,
                  logical.mY * displayHeight / kLogicalHeight};
}

}  // namespace ScreenMode
