// The software drawing routines of the display images on memory laid out like a locked surface
// (pixel pointer, pitch in bytes, 16- or 32-bit pixels with channel masks): fills, aliased and
// anti-aliased lines, the coverage fill, the blitters, the nearest-pixel stretch and the rotated
// blit. They read nothing but the target description and the source arrays they are given, so
// every case runs over plain buffers. Rectangles arrive clipped to the target.
#pragma once

#include <cstdint>

#include "framework/graphics/pixel_format.h"
#include "framework/graphics/value_types.h"
#include "platform/surface.h"

namespace Kit::SurfaceDraw {

// A locked surface: its pixels and masks, and the display's channel bit counts and shifts.
struct Target : PixelFormat {
    uint8_t* mBits = nullptr;
    int32_t mPitch = 0;  // bytes from one row to the next (may exceed the row's pixels)
    int32_t mWidth = 0;  // pixels of a row that belong to the image
    int32_t mHeight = 0;
    // Blue below green below red: chooses the fixed 5-6-5, 5-5-5 and 8-8-8 paths.
    bool mRGBOrdered = true;

    // From a lock (pixels, pitch, size, masks) and the display's format (bit counts, shifts).
    static Target FromLock(const Platform::SurfaceLock& lock, const PixelFormat& display, bool rgbOrdered);
    // A plain buffer in the given format (masks, bit counts and shifts all from it).
    static Target FromBuffer(void* bits, int32_t pitch, int32_t width, int32_t height, const PixelFormat& format);

    bool Is16() const { return mBitsPerPixel == 16; }
    bool Is32() const { return mBitsPerPixel == 32; }
    bool Is565() const { return Is16() && mGreenMask == 0x7E0u; }
    bool Is555() const { return Is16() && mGreenMask == 0x3E0u; }
    // The colour as a surface pixel: the top bits of each channel, (c * m) >> 8 & m, no rounding.
    uint32_t ConvertColor(uint32_t r, uint32_t g, uint32_t b) const;
};

// A source pixel array: one value per pixel, or an index per pixel into a 256-entry table; values
// are 0xAARRGGBB bits or native premultiplied values, whichever the routine reads.
struct Source {
    const uint32_t* mValues = nullptr;
    const uint8_t* mIndices = nullptr;
    // Run-length data, one byte per pixel (the alpha or the additive classes).
    const uint8_t* mRunLengths = nullptr;
    int32_t mWidth = 0;  // pixels per row of the arrays
    int32_t mHeight = 0;

    uint32_t At(size_t i) const { return mIndices ? mValues[mIndices[i]] : mValues[i]; }
};

// Where a blit puts the source rectangle r: top-left corner (x, y), and whether it is mirrored left
// to right (source column i of r goes to x + r.width - 1 - i).
struct Placement {
    int32_t mX = 0;
    int32_t mY = 0;
    Rect mSource;
    bool mMirrored = false;
};

// Fills (draw modes normal and additive).
void FillNormal(const Target& t, const Rect& rect, const Color& color);
void FillAdditive(const Target& t, const Rect& rect, const Color& color);

// Bresenham lines (plotted pixels get the normal or the additive value) and the anti-aliased line.
// Non-finite end points draw nothing; no pixel outside the image is written.
void LineNormal(const Target& t, double x1, double y1, double x2, double y2, const Color& color);
void LineAdditive(const Target& t, double x1, double y1, double x2, double y2, const Color& color);
void LineAA(const Target& t, double x1, double y1, double x2, double y2, const Color& color);

// Spans blended with the colour, weighted by a coverage map of coverWidth x coverHeight bytes
// whose first byte lies at (coverX, coverY).
void FillCoverage(const Target& t, const Span* spans, int32_t count, const Color& color, const uint8_t* coverage,
                  int32_t coverX, int32_t coverY, int32_t coverWidth, int32_t coverHeight);

// Blits. BltVolatile reads 0xAARRGGBB values one at a time (no run lengths); the others read native
// values with run lengths: BltPremultiplied (alpha run lengths; alpha 0 runs skipped), BltCopy
// (plain copy; with skipKeyed the pixels below 0x01000000 are skipped) and BltAdditive (additive
// run lengths; black runs skipped).
void BltVolatile(const Target& t, const Source& s, const Placement& at);
void BltPremultiplied(const Target& t, const Source& s, const Placement& at, const Color& color);
void BltCopy(const Target& t, const Source& s, const Placement& at, bool skipKeyed);
void BltAdditive(const Target& t, const Source& s, const Placement& at, const Color& color);

// Nearest-pixel stretch of native values (whole source image; positions in 16.16) into the
// destination rectangle d, mirrored when asked; drawMode normal or additive.
void StretchNearest(const Target& t, const Source& s, const Rect& d, const DoubleRect& src, const Color& color,
                    int32_t drawMode, bool mirrored);

// The rotated blit of 0xAARRGGBB texels (values addressed from the source rectangle's top-left
// pixel, rows s.mWidth apart) into the area (ax, ay, aw, ah), bilinear filtered.
struct Rotation {
    float mX = 0;
    float mY = 0;
    Rect mSource;
    double mAngle = 0;
    float mCenterX = 0;
    float mCenterY = 0;
    DoubleRect mArea;
};
void BltRotated(const Target& t, const Source& texels, const Rotation& r, const Color& color, int32_t drawMode);

}  // namespace Kit::SurfaceDraw
