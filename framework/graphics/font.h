// The abstract font that measures and draws text for the drawing context and the widgets.
#pragma once

#include "framework/graphics/value_types.h"

#include <string>

namespace Kit {

class Graphics;

class Font {
public:
    int mAscent = 0;              // pixels above the baseline
    int mAscentPadding = 0;       // pixels
    int mHeight = 0;              // pixels of a line
    int mLineSpacingOffset = 0;   // pixels added to the height to get the line spacing
    // Font used for characters escaped with the byte 0x01; owned, assigned directly by the owner.
    Font* mSecondaryFont = nullptr;

    Font() = default;
    virtual ~Font();

    virtual int GetAscent();
    virtual int GetAscentPadding();
    virtual int GetDescent();  // height - ascent
    virtual int GetHeight();
    virtual int GetLineSpacingOffset();
    virtual int GetLineSpacing();  // height + line-spacing offset
    virtual int StringWidth(const std::string& text);
    virtual int CharWidth(char c);
    // Width of c drawn after prev (0 for none), kerning included.
    virtual int CharWidthKern(char c, char prev);
    // Draws text with its baseline at y; the font applies the context's translation itself.
    virtual void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                            const Rect& clipRect);
    // A new font of the same kind, owned by the caller.
    virtual Font* Duplicate() = 0;

protected:
    // Copies the metrics; the copy has no secondary font of its own.
    Font(const Font& other);
    Font& operator=(const Font&) = delete;
};

}  // namespace Kit
