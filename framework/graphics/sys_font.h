// The system font: text measured and drawn with an installed operating-system font, onto display
// surfaces directly and onto any other image through a coverage image.
#pragma once

#include "framework/graphics/font.h"

#include <memory>
#include <string>

namespace Platform {
class SystemFont;
}

namespace Kit {

class ImageHost;

class SysFont : public Font {
public:
    // The platform font (the font handle); null when no font could be made, which measures 0 and
    // draws nothing.
    std::unique_ptr<Platform::SystemFont> mFont;
    // The application whose window the font measures for; not owned.
    ImageHost* mApp = nullptr;
    // Set by the font's owner after construction.
    bool mDrawShadow = false;  // a black copy one pixel right and down under every pass
    bool mDoubleDraw = false;  // every pass drawn again one pixel to the right (thicker strokes)

    // Bold, italic and underline off, at the device's pixels per inch.
    SysFont(ImageHost* app, const std::string& faceName, int pointSize, int charSet = 0);
    // The same face description; metrics copied, no padding, no line-spacing offset, no secondary
    // font, and neither shadow nor double draw whatever the source had.
    SysFont(const SysFont& other);
    ~SysFont() override;

    // (Re)creates the font. The character set is accepted for callers; narrow text is always
    // Windows-1252. Without device pixels per inch the size is taken at 96 pixels per inch, which
    // is also this platform's device resolution.
    void Init(ImageHost* app, const std::string& faceName, int pointSize, int charSet, bool bold,
              bool italic, bool underline, bool useDevicePixelsPerInch = true);

    // Width in pixels of the widest line; ampersands are ordinary characters.
    int StringWidth(const std::string& text) override;
    // y is the baseline. On a display image the text goes straight onto the surface with its cell
    // top at y - ascent + 1; on any other image it is drawn as a coverage image at y - ascent
    // through the context (translation, clip, colour and draw mode apply).
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clipRect) override;
    Font* Duplicate() override;

    // Character height in pixels of a point size: -MulDiv(pointSize, pixelsPerInch, 72), the
    // negative sign asking for a character (em) height rather than a cell height.
    static int CharacterHeight(int pointSize, int pixelsPerInch);
    // The pixel of the coverage image from the pixel over white and the pixel over black
    // (0x00RRGGBB each): 0xAARRGGBB, not premultiplied.
    static uint32_t CoveragePixel(uint32_t overWhite, uint32_t overBlack);

private:
    void DrawOnSurface(Graphics* g, int x, int y, const std::string& text, const Color& color,
                       const Rect& clipRect);
    void DrawSoftware(Graphics* g, int x, int y, const std::string& text, const Color& color);
};

}  // namespace Kit
