// Software fills and lines on 32-bit pixel buffers; the per-pixel divisions of the "over" blend are
// replaced by look-up tables that hold exactly the results of the reference formulas.
#include "framework/graphics/software_draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "framework/graphics/blend_kernels.h"
#include "framework/graphics/line_walk.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/row_fill.h"

namespace Kit::SoftDraw {

using namespace Kit::PixelOps;
using LineWalk::WalkLine;
using LineWalk::WalkLineAA;

namespace {

// Pixels of a fill processed at a time by the row kernel.
constexpr int32_t kFillChunk = 64;

inline uint32_t* RowOf(const Target& t, int32_t y) { return t.mBits + static_cast<size_t>(y) * t.mWidth; }

inline bool Inside(const Target& t, int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < t.mWidth && y < t.mHeight;
}

// F1 of one pixel through the tables (weight a, 1..255).
inline uint32_t BlendF1Fast(const BlendTables& bt, uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    size_t k = ((d >> 24) << 8) | a;
    uint32_t w = bt.mWeight[k];
    uint32_t iw = 256 - w;
    return Pack(bt.mAlpha[k], (r * w + Red(d) * iw) >> 8, (g * w + Green(d) * iw) >> 8, (b * w + Blue(d) * iw) >> 8);
}

// The "over" blend of one colour over h rows of n pixels, pitch pixels apart, in vector lanes where
// SIMD is on, the set-up once for all rows; returns the pixels done in each row.
int32_t OverFillRows(uint32_t* d, size_t pitch, int32_t n, int32_t h, uint32_t colour)
{
#if KIT_SIMD_SSE2
    return Lanes::RunLanes(
        n,
        [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
            return OverAvx2::OverFillVectors(d + first, pitch, count, h, colour);
#else
            return 0;
#endif
        },
        [&](int32_t first, int32_t count) { return OverSse2::OverFillVectors(d + first, pitch, count, h, colour); });
#else
    (void)d, (void)pitch, (void)n, (void)h, (void)colour;
    return 0;
#endif
}

bool IsFinite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Horizontal and vertical lines are one-pixel rectangles; returns false for any other line.
bool DrawAxisLine(const Target& target, double x1, double y1, double x2, double y2, const Color& color)
{
    if (y1 == y2) {
        int32_t a = static_cast<int32_t>(std::min(x1, x2));
        int32_t b = static_cast<int32_t>(std::max(x1, x2));
        FillRect(target, Rect(a, static_cast<int32_t>(y1), b - a + 1, 1), color);
        return true;
    }
    if (x1 == x2) {
        int32_t a = static_cast<int32_t>(std::min(y1, y2));
        int32_t b = static_cast<int32_t>(std::max(y1, y2));
        FillRect(target, Rect(static_cast<int32_t>(x1), a, 1, b - a + 1), color);
        return true;
    }
    return false;
}

}  // namespace

void FillRect(const Target& target, const Rect& rect, const Color& color)
{
    if (rect.mWidth <= 0 || rect.mHeight <= 0)
        return;
    Channels c = ClampColor(color);
    if (c.a == 0)
        return;
    if (c.a == 255) {
        uint32_t packed = Pack(255, c.r, c.g, c.b);
        PixelOps::FillRows(RowOf(target, rect.mY) + rect.mX, static_cast<size_t>(target.mWidth), rect.mWidth,
                           rect.mHeight, packed);
        return;
    }
    const BlendTables& bt = GetBlendTables();
    const uint32_t packed = Pack(c.a, c.r, c.g, c.b);
    uint32_t colour[kFillChunk];
    std::fill(colour, colour + kFillChunk, packed);
    // The vectors of every row first, then what is left of each row.
    const int32_t done = OverFillRows(RowOf(target, rect.mY) + rect.mX, static_cast<size_t>(target.mWidth),
                                      rect.mWidth, rect.mHeight, packed);
    for (int32_t y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
        uint32_t* row = RowOf(target, y) + rect.mX;
        for (int32_t i = done; i < rect.mWidth; i += kFillChunk)
            OverRow<false>(bt, row + i, colour, std::min(kFillChunk, rect.mWidth - i));
    }
}

void ClearRect(const Target& target, const Rect& rect)
{
    for (int32_t y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
        uint32_t* row = RowOf(target, y) + rect.mX;
        std::fill(row, row + std::max(rect.mWidth, 0), 0u);
    }
}

void DrawLine(const Target& target, double x1, double y1, double x2, double y2, const Color& color,
              int32_t drawMode, const uint8_t* addTable)
{
    if (!IsFinite(x1, y1, x2, y2) || DrawAxisLine(target, x1, y1, x2, y2, color))
        return;
    Channels c = ClampColor(color);
    if (drawMode == DRAWMODE_NORMAL) {
        WalkLine(x1, y1, x2, y2, true, [&](int64_t x, int64_t y) {
            if (Inside(target, static_cast<int32_t>(x), static_cast<int32_t>(y))) {
                uint32_t& p = RowOf(target, static_cast<int32_t>(y))[x];
                p = LinePixelNormal(p, c);
            }
        });
    } else if (drawMode == DRAWMODE_ADDITIVE) {
        WalkLine(x1, y1, x2, y2, false, [&](int64_t x, int64_t y) {
            if (Inside(target, static_cast<int32_t>(x), static_cast<int32_t>(y))) {
                uint32_t& p = RowOf(target, static_cast<int32_t>(y))[x];
                p = LinePixelAdditive(p, c, addTable);
            }
        });
    }
}

void DrawLineAA(const Target& target, double x1, double y1, double x2, double y2, const Color& color,
                int32_t drawMode)
{
    if (!IsFinite(x1, y1, x2, y2) || DrawAxisLine(target, x1, y1, x2, y2, color))
        return;
    if (drawMode != DRAWMODE_NORMAL)
        return;
    Channels c = ClampColor(color);
    const BlendTables& bt = GetBlendTables();
    WalkLineAA(target.mWidth, target.mHeight, x1, y1, x2, y2, [&](int64_t x, int64_t y, uint32_t coverage) {
        uint32_t w = LineCoverageWeight(c.a, coverage);
        if (w == 0 || !Inside(target, static_cast<int32_t>(x), static_cast<int32_t>(y)))
            return;
        uint32_t& p = RowOf(target, static_cast<int32_t>(y))[x];
        p = BlendF1Fast(bt, p, c.r, c.g, c.b, w);
    });
}

void FillScanLinesWithCoverage(const Target& target, const Span* spans, int32_t count, const Color& color,
                               const uint8_t* coverage, int32_t coverageX, int32_t coverageY,
                               int32_t coverageWidth)
{
    Channels c = ClampColor(color);
    const BlendTables& bt = GetBlendTables();
    // Each pixel's weight becomes the alpha of a source pixel of the fill colour.
    uint32_t source[kFillChunk];
    for (int32_t i = 0; i < count; ++i) {
        const Span& s = spans[i];
        uint32_t* row = RowOf(target, s.mY);
        ptrdiff_t rowStart = static_cast<ptrdiff_t>(s.mY - coverageY) * coverageWidth - coverageX;
        for (int32_t x = s.mX; x < s.mX + s.mWidth; x += kFillChunk) {
            int32_t n = std::min(kFillChunk, s.mX + s.mWidth - x);
            for (int32_t j = 0; j < n; ++j)
                source[j] = Pack(FillCoverageWeight(c.a, coverage[rowStart + x + j]), c.r, c.g, c.b);
            OverRow<false>(bt, row + x, source, n);
        }
    }
}

}  // namespace Kit::SoftDraw
