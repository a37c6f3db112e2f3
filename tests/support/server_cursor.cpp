// The X server's pointer picture, read through its cursor extension (XFixes).
#include "support/server_cursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstddef>
#include <memory>

namespace KitTest {

bool ServerCursorShown(std::string& why)
{
    why.clear();
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) {
        why = "no X display to ask";
        return false;
    }
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(display.get(), &eventBase, &errorBase)) {
        why = "the X server has no cursor extension (XFixes)";
        return false;
    }
    std::unique_ptr<XFixesCursorImage, int (*)(void*)> image(XFixesGetCursorImage(display.get()), XFree);
    if (!image) {
        why = "the X server gave no cursor picture";
        return false;
    }
    // Each pixel is ARGB in the low 32 bits of an unsigned long.
    const size_t count = static_cast<size_t>(image->width) * image->height;
    for (size_t i = 0; i < count; ++i)
        if (((image->pixels[i] >> 24) & 0xFFu) != 0)
            return true;
    return false;
}

}  // namespace KitTest
