// The small value types every drawing operation passes around: colours, rectangles, spans,
// textured vertices and the draw modes.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Kit {

// Draw modes of the drawing context and the images.
enum : int32_t {
    DRAWMODE_NORMAL = 0,    // alpha blending
    DRAWMODE_ADDITIVE = 1,  // saturating addition
};

// Four channels red, green, blue, alpha, each meant to lie in 0..255.
class Color {
public:
    int32_t mRed = 0;
    int32_t mGreen = 0;
    int32_t mBlue = 0;
    int32_t mAlpha = 255;

    static const Color White;             // (255, 255, 255, 255)
    static const Color Black;             // (0, 0, 0, 255)
    static const Color TransparentBlack;  // (0, 0, 0, 0)

    constexpr Color() = default;
    constexpr Color(int32_t red, int32_t green, int32_t blue, int32_t alpha = 255)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha)
    {
    }
    // From a packed 0xAARRGGBB value; an alpha byte of 0 means opaque, so 0x00RRGGBB is opaque.
    constexpr explicit Color(uint32_t packed)
        : mRed(static_cast<int32_t>((packed >> 16) & 0xFF)),
          mGreen(static_cast<int32_t>((packed >> 8) & 0xFF)),
          mBlue(static_cast<int32_t>(packed & 0xFF)),
          mAlpha(packed < 0x1000000u ? 255 : static_cast<int32_t>(packed >> 24))
    {
    }

    constexpr int32_t GetRed() const { return mRed; }
    constexpr int32_t GetGreen() const { return mGreen; }
    constexpr int32_t GetBlue() const { return mBlue; }
    constexpr int32_t GetAlpha() const { return mAlpha; }

    // Packed back as (alpha << 24) | (red << 16) | (green << 8) | blue.
    constexpr uint32_t ToInt() const
    {
        return (static_cast<uint32_t>(mAlpha) << 24) | (static_cast<uint32_t>(mRed) << 16) |
               (static_cast<uint32_t>(mGreen) << 8) | static_cast<uint32_t>(mBlue);
    }

    constexpr bool operator==(const Color& o) const = default;
};

inline constexpr Color Color::White{255, 255, 255, 255};
inline constexpr Color Color::Black{0, 0, 0, 255};
inline constexpr Color Color::TransparentBlack{0, 0, 0, 0};

// Integer rectangle: position and size.
class Rect {
public:
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    constexpr Rect() = default;
    constexpr Rect(int32_t x, int32_t y, int32_t width, int32_t height)
        : mX(x), mY(y), mWidth(width), mHeight(height)
    {
    }

    // The overlap of two rectangles; an empty overlap of zero width or height keeps its position,
    // a negative one gives (0, 0, 0, 0). The far edges are summed in 64 bits, so rectangles reaching
    // past the int range still overlap correctly; the overlap itself always fits.
    constexpr Rect Intersection(const Rect& o) const
    {
        const int64_t x = std::max<int64_t>(mX, o.mX);
        const int64_t y = std::max<int64_t>(mY, o.mY);
        const int64_t w = std::min<int64_t>(int64_t{mX} + mWidth, int64_t{o.mX} + o.mWidth) - x;
        const int64_t h = std::min<int64_t>(int64_t{mY} + mHeight, int64_t{o.mY} + o.mHeight) - y;
        if (w < 0 || h < 0)
            return Rect();
        return Rect(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h));
    }

    // True when the rectangle is not empty and lies wholly inside (0, 0, width, height): a source that the
    // blitters may read unchecked.
    constexpr bool LiesInside(int32_t width, int32_t height) const
    {
        return mX >= 0 && mY >= 0 && mWidth > 0 && mHeight > 0 && int64_t{mX} + mWidth <= width &&
               int64_t{mY} + mHeight <= height;
    }

    constexpr bool Contains(int32_t x, int32_t y) const
    {
        return x >= mX && y >= mY && x < mX + mWidth && y < mY + mHeight;
    }

    constexpr bool operator==(const Rect& o) const = default;
};

// The same rectangle in doubles, for the rotated blits.
class DoubleRect {
public:
    double mX = 0;
    double mY = 0;
    double mWidth = 0;
    double mHeight = 0;

    constexpr DoubleRect() = default;
    constexpr DoubleRect(double x, double y, double width, double height)
        : mX(x), mY(y), mWidth(width), mHeight(height)
    {
    }

    constexpr DoubleRect Intersection(const DoubleRect& o) const
    {
        double x = std::max(mX, o.mX);
        double y = std::max(mY, o.mY);
        double w = std::min(mX + mWidth, o.mX + o.mWidth) - x;
        double h = std::min(mY + mHeight, o.mY + o.mHeight) - y;
        if (w < 0 || h < 0)
            return DoubleRect();
        return DoubleRect(x, y, w, h);
    }

    constexpr bool operator==(const DoubleRect& o) const = default;
};

// One horizontal run of pixels for the scan-line fills.
struct Span {
    int32_t mY = 0;
    int32_t mX = 0;
    int32_t mWidth = 0;
};

// A textured vertex; u and v run 0..1 across the whole texture, colour 0 means no vertex colour.
struct TriangleVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    uint32_t color = 0;
};

}  // namespace Kit
