// The font base: metrics, the base measuring rules and ownership of the secondary font.
#include "framework/graphics/font.h"

namespace Kit {

// Only the four metrics are copied; mSecondaryFont keeps its null default, so the copy's
// destructor never deletes the source's secondary font.
Font::Font(const Font& other)
    : mAscent(other.mAscent),
      mAscentPadding(other.mAscentPadding),
      mHeight(other.mHeight),
      mLineSpacingOffset(other.mLineSpacingOffset)
{
}

Font::~Font()
{
    // The secondary font is owned, and delete on a null pointer does nothing.
    delete mSecondaryFont;
}

int Font::GetAscent() { return mAscent; }
int Font::GetAscentPadding() { return mAscentPadding; }
// Example: height 20 with ascent 15 gives a descent of 5.
int Font::GetDescent() { return mHeight - mAscent; }
int Font::GetHeight() { return mHeight; }
int Font::GetLineSpacingOffset() { return mLineSpacingOffset; }
// Example: height 20 with offset 2 gives 22 pixels from line to line.
int Font::GetLineSpacing() { return mHeight + mLineSpacingOffset; }
int Font::StringWidth(const std::string&) { return 0; }
// Goes through the virtual StringWidth, so a subclass's measuring also sets single-character
// widths.
int Font::CharWidth(char c) { return StringWidth(std::string(1, c)); }
int Font::CharWidthKern(char c, char) { return CharWidth(c); }
void Font::DrawString(Graphics*, int, int, const std::string&, const Color&, const Rect&) {}

}  // namespace Kit
