// Colour-coded text and word wrapping of the drawing context.
#include "framework/graphics/color_text.h"

#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Kit {

namespace {

// Maps one hexadecimal digit in either case to 0 through 15; any other character yields 0, so a
// malformed code still gives a colour instead of failing.
int32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Clamps the part [start, start + length) to the text; 0 or less means nothing is left.
int32_t CutLength(int32_t start, int64_t end, int32_t textLength)
{
    // The end is clamped to the text before subtracting, e.g. start 10, end 15 and a 12-character
    // text give 2; an end at or before start gives 0 or less, which callers treat as an empty
    // line.
    return static_cast<int32_t>(std::min<int64_t>(end, textLength) - start);
}

// Saturates a 64-bit sum into the int32 range, so a large justification shift cannot wrap the x
// position.
int32_t ClampInt(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t ColorCodeValue(const std::string& text, size_t pos, int32_t oldColor)
{
    // Only an 'o' right after the caret selects the word form; the comparison covers the six
    // characters after the caret.
    if (text[pos + 1] == 'o')
        return text.compare(pos + 1, 6, "oldclr") == 0 ? oldColor : 0;
    int32_t value = 0;
    // Reads the six characters after the caret, most significant first, e.g. "^FF8000^" gives
    // 0xFF8000.
    for (size_t i = pos + 1; i < pos + 7; ++i)
        value = value * 16 + HexDigit(text[i]);
    return value;
}

int32_t Graphics::WriteString(const std::string& text, int32_t x, int32_t y, int32_t width,
                              int32_t justification, bool draw, int32_t offset, int32_t length,
                              int32_t oldColor)
{
    if (!mFont)
        return 0;
    if (offset < 0)
        offset = 0;
    // -1 stands for the context's current colour, taken from mColor before any code changes it.
    if (oldColor == -1)
        oldColor = static_cast<int32_t>(mColor.ToInt());

    // Centred (0) and right (1) justification first measure the same span without drawing; e.g.
    // width 200 and a measured 120 shift x by 40 when centred, 80 when right-aligned.
    if (draw && (justification == 0 || justification == 1)) {
        const int64_t w = WriteString(text, x, y, width, -1, false, offset, length, oldColor);
        const int64_t shift = justification == 0 ? (width - w) / 2 : width - w;
        x = ClampInt(x + shift);
    }

    const int64_t textLength = static_cast<int64_t>(text.size());
    // Computed in 64 bits so offset plus length cannot overflow; a negative length or an end past
    // the text means the rest of the text.
    int64_t end = int64_t{offset} + length;
    if (length < 0 || end > textLength)
        end = textLength;

    std::string segment;
    int32_t runningWidth = 0;
    int64_t p = offset;
    while (p < end) {
        const char c = text[static_cast<size_t>(p)];
        // With coloured text switched off every caret is an ordinary character.
        if (c != '^' || !mWriteColoredString) {
            segment += c;
            ++p;
            continue;
        }
        // A caret escaped to the secondary font is a plain character.
        if (p > 0 && text[static_cast<size_t>(p - 1)] == '\x01') {
            segment += c;
            ++p;
            continue;
        }
        // "^^" yields one caret and consumes both characters.
        if (p + 1 < end && text[static_cast<size_t>(p + 1)] == '^') {
            segment += '^';
            p += 2;
            continue;
        }
        // A code cut off by the end stops the text here.
        if (p > end - kColorCodeLength)
            break;
        const int32_t value = ColorCodeValue(text, static_cast<size_t>(p), oldColor);
        // When only measuring, the colour stays untouched but segment widths still add up, so
        // measured and drawn widths match.
        if (draw) {
            if (!segment.empty())
                DrawString(segment, x + runningWidth, y);
            // Only the low 24 bits become red, green and blue; the alpha channel keeps its
            // previous value.
            mColor.mRed = (value >> 16) & 0xFF;
            mColor.mGreen = (value >> 8) & 0xFF;
            mColor.mBlue = value & 0xFF;
        }
        // Each segment is measured on its own, so no kerning is applied across a colour code.
        runningWidth += mFont->StringWidth(segment);
        segment.clear();
        p += kColorCodeLength;
    }
    if (draw && !segment.empty())
        DrawString(segment, x + runningWidth, y);
    // The total width of all segments, whether or not anything was drawn.
    return runningWidth + mFont->StringWidth(segment);
}

int32_t Graphics::WriteWordWrapped(const Rect& rect, const std::string& text, int32_t lineSpacing,
                                   int32_t justification)
{
    if (!mFont)
        return 0;
    // WriteString changes mColor on each colour code; the colour is restored at the end.
    const Color savedColor = mColor;
    // "^oldclr^" restores red, green and blue only: an opaque colour is passed without its alpha
    // byte (which would also make opaque white the "current colour" value -1).
    uint32_t packed = mColor.ToInt();
    if ((packed >> 24) == 0xFF)
        packed &= 0xFFFFFF;
    const int32_t oldColor = static_cast<int32_t>(packed);

    // The first baseline lies one ascent, less its padding, below the rectangle's top.
    int32_t yOffset = mFont->GetAscent() - mFont->GetAscentPadding();
    if (lineSpacing == -1)
        lineSpacing = mFont->GetLineSpacing();
    const int32_t textLength = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));

    int32_t i = 0;
    int32_t lineStart = 0;
    int64_t curWidth = 0;  // 64 bits: a newline sets it one past the box width
    // -1 means no space or newline has been seen on the current line yet, so there is no soft
    // break point.
    int32_t spacePos = -1;
    char prevChar = 0;
    char curChar = 0;
    while (i < textLength) {
        curChar = text[static_cast<size_t>(i)];
        if (curChar == '^' && mWriteColoredString && i + 1 < textLength) {
            if (text[static_cast<size_t>(i + 1)] == '^') {
                ++i;  // the escaped caret is measured as one character
            } else {
                i += kColorCodeLength;  // a colour code takes no room
                continue;
            }
        }
        if (curChar == ' ') {
            spacePos = i;
        } else if (curChar == '\n') {
            curWidth = int64_t{rect.mWidth} + 1;  // forces the break
            spacePos = i;
            ++i;
        }
        curWidth += mFont->CharWidthKern(curChar, prevChar);
        prevChar = curChar;

        // While the measured width fits, the character joins the current line.
        if (curWidth <= rect.mWidth) {
            ++i;
            continue;
        }

        // Breaks at the last space or newline: the line is [lineStart, spacePos), the break
        // character excluded.
        if (spacePos != -1) {
            const int32_t lineLength = CutLength(lineStart, spacePos, textLength);
            // Lines outside the clip rectangle are skipped (they still count in the height).
            const long double physY =
                std::trunc(static_cast<long double>(mTransY) + (int64_t{rect.mY} + yOffset));
            const long double clipTop = mClipRect.mY;
            // The window reaches one line spacing below the clip bottom, so a line whose baseline
            // is just under it, with glyphs reaching up into it, is still drawn.
            const long double clipEnd = clipTop + mClipRect.mHeight + lineSpacing;
            if (lineLength > 0 && physY >= clipTop && physY < clipEnd)
                WriteString(text, rect.mX, rect.mY + yOffset, rect.mWidth, justification, true,
                            lineStart, lineLength, oldColor);
            if (curWidth < 0)
                break;
            i = spacePos + 1;
            // After a soft break, leading spaces of the next line are dropped; after a newline
            // they are kept.
            if (curChar != '\n') {
                while (i < textLength && text[static_cast<size_t>(i)] == ' ')
                    ++i;
            }
        } else {
            // One word wider than the rectangle: every line keeps at least one character.
            if (i < lineStart + 1)
                ++i;
            const int32_t lineLength = CutLength(lineStart, i, textLength);
            // A non-positive length would make no progress, so wrapping stops.
            if (lineLength <= 0)
                break;
            const int32_t lineWidth =
                WriteString(text, rect.mX, rect.mY + yOffset, rect.mWidth, justification, true,
                            lineStart, lineLength, oldColor);
            if (lineWidth < 0)
                break;
        }
        // Moves to the next baseline and resets per-line state; lineStart is the index where the
        // next line begins.
        yOffset += lineSpacing;
        lineStart = i;
        curWidth = 0;
        spacePos = -1;
        prevChar = 0;
    }

    // Text left after the loop is the last line, drawn whatever its width.
    if (lineStart < textLength) {
        const int32_t lineWidth =
            WriteString(text, rect.mX, rect.mY + yOffset, rect.mWidth, justification, true,
                        lineStart, textLength - lineStart, oldColor);
        if (lineWidth >= 0)
            yOffset += lineSpacing;
    } else if (curChar == '\n') {
        yOffset += lineSpacing;
    }

    mColor = savedColor;
    // Height from the box top to the last line's descent; e.g. ascent 10, spacing 14, descent 3
    // and one line give 10 + 14 + 3 - 14 = 13.
    return yOffset + mFont->GetDescent() - lineSpacing;
}

int32_t Graphics::GetWordWrappedHeight(int32_t width, const std::string& text,
                                       int32_t lineSpacing)
{
    // A default-constructed context sharing only the font runs the full wrapping pass, so this
    // context's colour and state stay unchanged; the rectangle's height is never read by the
    // wrapper.
    Graphics scratch;
    scratch.mFont = mFont;
    return scratch.WriteWordWrapped(Rect(0, 0, width, 0), text, lineSpacing, -1);
}

}  // namespace Kit
