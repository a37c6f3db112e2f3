// The memory image's resampling blits: nearest and smooth stretch, the rotated blit with bilinear
// filtering (also the blit at float coordinates), and the matrix and triangle blits through the
// software triangle rasteriser.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/graphics/memory_image.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/stretch_clip.h"
#include "framework/graphics/rasterize_memory_image.h"
#include "framework/rasteriser/rasteriser.h"

namespace Kit {

namespace {

using namespace PixelOps;

// Reads a source image's pixels without changing its form: straight from the bits, or through
// the colour table of a palettised image.
class SourcePixels {
public:
    // Palettised images that have no bits array are read through their index array and colour
    // table, so reading never calls GetBits on them; any other image is read from GetBits. mWidth
    // is the row stride for both forms.
    explicit SourcePixels(MemoryImage& image) : mWidth(image.mWidth)
    {
        if (image.IsPalettised() && !image.mBits) {
            mIndices = image.mColorIndices.get();
            mTable = image.mColorTable.get();
        } else {
            mBits = image.GetBits();
        }
    }
    // False when the image's pixels cannot be had (a display image whose surface may not be locked).
    bool Readable() const { return mBits != nullptr || (mIndices != nullptr && mTable != nullptr); }
    // Callers must check Readable first: with neither form available, mTable is null and is
    // dereferenced. No bounds check is made; every caller clamps or range-checks x and y before
    // calling.
    uint32_t Get(int32_t x, int32_t y) const
    {
        // The product is formed in size_t, so a large image does not overflow int32. For example,
        // y = 40000 and width = 60000 give 2.4e9, which is past INT32_MAX.
        size_t i = static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x);
        return mBits ? mBits[i] : mTable[mIndices[i]];
    }

private:
    const uint32_t* mBits = nullptr;
    const uint8_t* mIndices = nullptr;
    const uint32_t* mTable = nullptr;
    int32_t mWidth;
};

// The destination rectangle of the rasteriser calls: the clip, kept inside the image.
Rect ClipInside(const Rect& clip, const Image& image)
{
    // For example, a clip of (-10, -10, 50, 50) on a 32×32 image gives (0, 0, 32, 32). The stretch
    // and rotated loops rely on this to write only inside the bits.
    return clip.Intersection(Rect(0, 0, image.mWidth, image.mHeight));
}

// One cell of the smooth stretch's buffers: sums of blue, green, red, alpha.
struct Cell {
    // The channel order blue, green, red, alpha matches AddPixel. The output stage reads c[3] as
    // alpha and c[2..0] as red, green and blue.
    uint32_t c[4] = {0, 0, 0, 0};
};

// Used by the vertical pass. There the weights are scaled by 256, while the horizontal pass scales
// by 257. The combined scale 257 × 256 lets a fully covered 255 come back as exactly 255 after the
// final shift by 16.
void AddScaled(Cell& to, const Cell& from, uint32_t weight)
{
    for (int i = 0; i < 4; ++i)
        to.c[i] += from.c[i] * weight;
}

void AddPixel(Cell& to, uint32_t pixel, uint32_t weight)
{
    to.c[0] += Blue(pixel) * weight;
    to.c[1] += Green(pixel) * weight;
    to.c[2] += Red(pixel) * weight;
    to.c[3] += Alpha(pixel) * weight;
}

}  // namespace

// Maps the part of dest that survives the clip back to a fractional source rectangle. Example:
// dest (0,0,100,50), src (0,0,50,25), clip (20,0,100,50) gives clippedDest (20,0,80,50) and scaleX
// 0.5. Unmirrored, the source x is 10 and the width is 50 + 0.5 × (80 − 100) = 40. Mirrored, the
// source x is 0 instead, because the surviving right part of dest is drawn from the left of the
// source.
bool ClipStretch(const Rect& dest, const Rect& src, const Rect& clip, bool mirrored, Rect& clippedDest,
                 DoubleRect& clippedSrc)
{
    clippedDest = dest.Intersection(clip);
    // An empty destination would divide by zero below, and an empty intersection has nothing to
    // draw.
    if (dest.mWidth <= 0 || dest.mHeight <= 0 || clippedDest.mWidth <= 0 || clippedDest.mHeight <= 0)
        return false;
    const double scaleX = static_cast<double>(src.mWidth) / dest.mWidth;
    const double scaleY = static_cast<double>(src.mHeight) / dest.mHeight;
    if (mirrored)
        clippedSrc.mX = scaleX * (dest.mX + dest.mWidth - clippedDest.mX - clippedDest.mWidth) + src.mX;
    else
        clippedSrc.mX = scaleX * (clippedDest.mX - dest.mX) + src.mX;
    clippedSrc.mY = scaleY * (clippedDest.mY - dest.mY) + src.mY;
    clippedSrc.mWidth = src.mWidth + scaleX * (clippedDest.mWidth - dest.mWidth);
    clippedSrc.mHeight = src.mHeight + scaleY * (clippedDest.mHeight - dest.mHeight);
    // False when the scaled source width or height has shrunk to nothing.
    return clippedSrc.mWidth > 0 && clippedSrc.mHeight > 0;
}

namespace {

// Nearest-pixel stretch: only a white colour draws; source pixels with alpha 0 are skipped, the
// others blended with F2.
void StretchNearest(MemoryImage& dest, MemoryImage& src, const Rect& d, const DoubleRect& s)
{
    SourcePixels pixels(src);
    uint32_t* bits = dest.GetBits();
    // Source pixels advanced per destination pixel. For example, a 10-wide source drawn 20 wide
    // steps 0.5, so each source column is used twice.
    const double stepX = s.mWidth / d.mWidth;
    const double stepY = s.mHeight / d.mHeight;
    const int32_t maxX = src.mWidth - 1;
    const int32_t maxY = src.mHeight - 1;
    double sy = s.mY;
    for (int32_t i = 0; i < d.mHeight; ++i, sy += stepY) {
        // The cast truncates toward zero, and the clamp keeps a coordinate that has drifted past
        // the edge inside the image.
        const int32_t row = std::clamp(static_cast<int32_t>(sy), 0, maxY);
        // d lies inside dest because the clip was intersected with the image bounds, so
        // dest.mWidth is a valid row pitch here.
        uint32_t* out = bits + static_cast<size_t>(d.mY + i) * static_cast<size_t>(dest.mWidth) + d.mX;
        double sx = s.mX;
        for (int32_t j = 0; j < d.mWidth; ++j, sx += stepX) {
            uint32_t p = pixels.Get(std::clamp(static_cast<int32_t>(sx), 0, maxX), row);
            if (Alpha(p) != 0)
                out[j] = BlendF2(out[j], p);
        }
    }
}

// Smooth stretch: two separable passes of box (reduction) or linear (enlargement) filtering into
// integer buffers, then an "over" with the summed alpha. Colour and draw mode are not used.
}  // namespace

void StretchSmoothInto(MemoryImage& dest, MemoryImage& src, const Rect& d, const DoubleRect& s)
{
    // D and E are the destination width and height, W and H the source image size.
    const int32_t D = d.mWidth;
    const int32_t E = d.mHeight;
    const int32_t W = src.mWidth;
    const int32_t H = src.mHeight;
    if (W <= 0 || H <= 0)
        return;

    // Source window: columns e .. e + n - 1 and rows f .. f + k - 1.
    int32_t e = static_cast<int32_t>(std::floor(s.mX));
    // Example: s.mX = 2.5 and s.mWidth = 4 give e = 2 and n = ceil(0.5 + 4) = 5, which is columns
    // 2 to 6. The lines that follow clamp the window to the image.
    int32_t f = static_cast<int32_t>(std::floor(s.mY));
    int32_t n = static_cast<int32_t>(std::ceil(s.mX - e + s.mWidth));
    int32_t k = static_cast<int32_t>(std::ceil(s.mY - f + s.mHeight));
    e = std::max(e, 0);
    f = std::max(f, 0);
    n = std::min(n, W - e);
    k = std::min(k, H - f);
    if (n < 1 || k <= 0)
        return;

    SourcePixels pixels(src);
    // Cell 0 and the cells past D act as margins. cellIndex clamps any index that falls outside,
    // and the output reads only cells 1 to D.
    const int32_t cells = D + 4;
    auto cellIndex = [cells](int32_t c) { return std::clamp(c, 0, cells - 1); };

    // Horizontal pass: k rows of D + 4 cells, row r holding source row f + r.
    std::vector<Cell> across(static_cast<size_t>(k) * static_cast<size_t>(cells));
    // Reduction: each source pixel covers m ≤ 1 of a destination cell. o is the pixel's left edge
    // in cell units, offset by 1 so that the first destination column is cell 1. Example: s.mWidth
    // = 4 and D = 2 give m = 0.5. Pixel 0 has o = 1 and falls wholly in cell 1 with weight 128.
    // Pixel 1 has o = 1.5 and b = 2, so it splits 128 into cell 1 and 0 into cell 2.
    if (D <= s.mWidth) {
        const double m = D / s.mWidth;
        for (int32_t i = 0; i < n; ++i) {
            const double o = m * (e - s.mX) + 1 + m * i;
            const int32_t a = static_cast<int32_t>(o);
            const int32_t b = static_cast<int32_t>(o + m);
            // A whole cell gathers 1/m pixels of weight m × 257 each, so it totals about 257.
            const uint32_t whole = static_cast<uint32_t>(m * 257);
            // The split weights exist only for a pixel that straddles two cells (b > o then);
            // for a == b, b - o is negative and has no unsigned weight.
            const uint32_t first = a == b ? 0 : static_cast<uint32_t>((b - o) * 257);
            const uint32_t second = a == b ? 0 : static_cast<uint32_t>((o + m - b) * 257);
            for (int32_t r = 0; r < k; ++r) {
                uint32_t p = pixels.Get(e + i, f + r);
                Cell* row = &across[static_cast<size_t>(r) * static_cast<size_t>(cells)];
                if (a == b) {
                    AddPixel(row[cellIndex(a)], p, whole);
                } else {
                    AddPixel(row[cellIndex(a)], p, first);
                    AddPixel(row[cellIndex(a + 1)], p, second);
                }
            }
        }
    } else {
        // Enlargement: the step h maps the first and last destination columns to s.mX and s.mX +
        // s.mWidth − 1. Example: s.mWidth = 3 and D = 5 give h = 0.5. A sample at v = 1.5 gives t
        // = 1, with 128 on column 1 and 129 on column 2.
        const double h = D == 1 ? s.mWidth / D : (s.mWidth - 1) / (D - 1);
        for (int32_t i = 1; i <= D; ++i) {
            const double v = h * (i - 1) + s.mX;
            const int32_t t = static_cast<int32_t>(v);
            const uint32_t w = static_cast<uint32_t>((1 - (v - t)) * 257);
            // The right neighbour of the last column is the last column itself.
            const int32_t c0 = std::clamp(t, 0, W - 1);
            const int32_t c1 = std::clamp(t + 1, 0, W - 1);
            for (int32_t r = 0; r < k; ++r) {
                Cell& cell = across[static_cast<size_t>(r) * static_cast<size_t>(cells) + static_cast<size_t>(i)];
                // Each enlarged cell is written exactly once, so it is reset rather than added
                // into.
                cell = Cell();
                AddPixel(cell, pixels.Get(c0, f + r), w);
                AddPixel(cell, pixels.Get(c1, f + r), 257 - w);
            }
        }
    }

    // Vertical pass: E + 4 rows of D + 4 cells.
    std::vector<Cell> down(static_cast<size_t>(E + 4) * static_cast<size_t>(cells));
    auto acrossRow = [&](int32_t r) { return &across[static_cast<size_t>(r) * static_cast<size_t>(cells)]; };
    // Rows outside 0 to E + 3 are clamped to the margin rows, just as cellIndex does for columns.
    auto downRow = [&](int32_t r) {
        return &down[static_cast<size_t>(std::clamp(r, 0, E + 3)) * static_cast<size_t>(cells)];
    };
    // The same area weighting as the horizontal reduction, applied to whole rows of cells, with
    // weights scaled by 256 instead of 257.
    if (E <= s.mHeight) {
        const double m = E / s.mHeight;
        for (int32_t r = 0; r < k; ++r) {
            const double o = m * (f - s.mY) + 1 + m * r;
            const int32_t a = static_cast<int32_t>(std::floor(o));
            const int32_t b = static_cast<int32_t>(std::floor(o + m));
            const Cell* from = acrossRow(r);
            if (a == b) {
                const uint32_t whole = static_cast<uint32_t>(m * 256);
                Cell* to = downRow(a);
                for (int32_t c = 0; c < cells; ++c)
                    AddScaled(to[c], from[c], whole);
            } else {
                const uint32_t first = static_cast<uint32_t>((b - o) * 256);
                const uint32_t second = static_cast<uint32_t>((o + m - b) * 256);
                Cell* toA = downRow(a);
                Cell* toB = downRow(b);
                for (int32_t c = 0; c < cells; ++c) {
                    AddScaled(toA[c], from[c], first);
                    AddScaled(toB[c], from[c], second);
                }
            }
        }
    } else {
        // Here w is relative to the window's first row f; for a non-negative s.mY, s.mY −
        // trunc(s.mY) equals s.mY − f. t0 and t1 are the across rows around the sample. At the
        // window's last row, t1 falls back to t0.
        const double g = E == 1 ? s.mHeight / E : (s.mHeight - 1) / (E - 1);
        for (int32_t i = 1; i <= E; ++i) {
            const double w = (s.mY - std::trunc(s.mY)) + g * (i - 1);
            const int32_t t = static_cast<int32_t>(w);
            // N is the upper row's weight out of 256. For example, w = 2.25 gives t = 2 and N =
            // 192, leaving 64 for the lower row.
            const uint32_t N = static_cast<uint32_t>((1 - (w - t)) * 256);
            const int32_t t0 = std::clamp(t, 0, k - 1);
            const int32_t t1 = t + 1 < k ? std::max(t + 1, 0) : t0;
            const Cell* upper = acrossRow(t0);
            const Cell* lower = acrossRow(t1);
            Cell* to = downRow(i);
            for (int32_t c = 1; c <= D; ++c) {
                to[c] = Cell();
                AddScaled(to[c], upper[c], N);
                AddScaled(to[c], lower[c], 256 - N);
            }
        }
    }

    // Output: the summed alpha u over the destination.
    uint32_t* bits = dest.GetBits();
    // Destination row i comes from down row i + 1, and pixel j from cell j + 1, skipping the
    // margins.
    for (int32_t i = 0; i < E; ++i) {
        const Cell* from = downRow(i + 1);
        uint32_t* out = bits + static_cast<size_t>(d.mY + i) * static_cast<size_t>(dest.mWidth) + d.mX;
        for (int32_t j = 0; j < D; ++j) {
            const Cell& cell = from[j + 1];
            // The weights total about 257 × 256, so shifting right by 16 brings the summed alpha
            // back to 0 to 255. A zero alpha leaves the destination pixel untouched.
            const uint32_t u = std::min(cell.c[3] >> 16, 255u);
            if (u == 0)
                continue;
            const uint32_t dp = out[j];
            const uint32_t dA = Alpha(dp);
            // A linear mix by u out of 256. For example, u = 128, a source colour of 200 and a
            // destination colour of 100 give 100 + 50 = 150.
            auto mix = [u](uint32_t sum, uint32_t dc) {
                return ((u * std::min(sum >> 16, 255u)) >> 8) + ((dc * (256 - u)) >> 8);
            };
            out[j] = Pack(OverAlpha(dA, u), mix(cell.c[2], Red(dp)), mix(cell.c[1], Green(dp)), mix(cell.c[0], Blue(dp)));
        }
    }
}

namespace {

// Narrows the row's pixel range [first, last] so that the 16.16 coordinate q (stepping by step per
// pixel) and its next neighbour stay inside 0 .. size - 1. Falling toward 0, the horizontal
// coordinate stops half a texel above it, the vertical one (vertical true) at 0 itself; the
// vertical axis only narrows what the horizontal one left. False when no pixel of the row is left.
bool NarrowAxis(int64_t q, int64_t step, int64_t size, bool vertical, int64_t& first, int64_t& last)
{
    // limit is the axis size in 16.16 units. Integer division truncates toward zero. Example for
    // stepping right: size 4, q = 0x8000 (0.5) and step 0x10000 give last = (0x40000 − 0x8000 −
    // 0x17FFF) / 0x10000 = 2. At pixel 2 the coordinate is 2.5, whose texel 2 and right neighbour
    // 3 both lie inside.
    const int64_t limit = size * 65536;
    if (step >= 1) {
        // The shift floors q. A row already on or past the last texel while moving right can never
        // come back.
        if ((q >> 16) >= size - 1)
            return false;
        // The number of pixels until q first reaches 1.0. For example, q = −0x8000 with step
        // 0x10000 gives 1, where q is 0.5.
        const int64_t f = (0x10000 - q) / step;
        if (f >= 1)
            first = vertical ? std::max(first, f) : f;
        last = std::min(last, (limit - q - 0x17FFF) / step);
    } else if (step <= -1) {
        if ((q >> 16) < 0)
            return false;
        const int64_t f = (limit - q - 0x27FFF) / step;
        if (f >= 0)
            first = vertical ? std::max(first, f) : f;
        last = std::min(last, vertical ? -(q / step) : (0x7FFF - q) / step);
    } else if (q < 0 || q >= limit - 0x10000) {
        return false;
    }
    return true;
}

}  // namespace

bool NarrowRotatedRow(double u, double v, int64_t stepU, int64_t stepV, int64_t width, int64_t height,
                      int64_t lastPixel, RotatedRow& row)
{
    // 4e15 (about 6e10 pixels) keeps every sum below far from overflowing, and a row that starts
    // further out can never step back into a source of at most 2^31 pixels.
    const double fu = u * 65536.0;
    const double fv = v * 65536.0;
    // The negated comparisons also reject NaN, since every comparison with NaN is false.
    if (!(std::fabs(fu) < 4.0e15) || !(std::fabs(fv) < 4.0e15))
        return false;
    const int64_t qu = static_cast<int64_t>(fu);
    const int64_t qv = static_cast<int64_t>(fv);
    int64_t first = 0;
    int64_t last = lastPixel;
    // The horizontal axis runs first and may overwrite first; the vertical axis only raises first
    // and lowers last.
    if (!NarrowAxis(qu, stepU, width, false, first, last) || !NarrowAxis(qv, stepV, height, true, first, last) ||
        first > last)
        return false;
    row.mFirst = first;
    row.mLast = last;
    // mU and mV are the 16.16 source coordinates at the first kept pixel, ready for the caller to
    // step by stepU and stepV.
    row.mU = qu + first * stepU;
    row.mV = qv + first * stepV;
    return true;
}

// The source rectangle's corners are taken relative to the rotation centre, rotated, and moved by
// x and y. Their bounding box is then cut to the clip. With rot = 0 the result is (x, y, W, H)
// intersected with the clip.
DoubleRect RotatedArea(float x, float y, const Rect& srcRect, const Rect& clip, double rot, float cX, float cY)
{
    const int64_t W = srcRect.mWidth;
    const int64_t H = srcRect.mHeight;
    // Bounds of the rotated source rectangle, in single precision.
    const float angle = static_cast<float>(rot);
    const float cosF = std::cos(angle);
    const float sinF = std::sin(angle);
    const float corners[4][2] = {{-cX, -cY},
                                 {static_cast<float>(W) - cX, -cY},
                                 {static_cast<float>(W) - cX, static_cast<float>(H) - cY},
                                 {-cX, static_cast<float>(H) - cY}};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const float dx = corners[i][0];
        const float dy = corners[i][1];
        const float px = cX + cosF * dx + sinF * dy + x;
        const float py = cY + cosF * dy - sinF * dx + y;
        if (i == 0 || px < minX)
            minX = px;
        if (i == 0 || px > maxX)
            maxX = px;
        if (i == 0 || py < minY)
            minY = py;
        if (i == 0 || py > maxY)
            maxY = py;
    }
    return DoubleRect(minX, minY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY)
                               .Intersection(DoubleRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
}

// mDrawn is set even when nothing is drawn, and drawMode is not used. With fastStretch and a
// non-white colour nothing is drawn, but BitsChanged is still called.
void MemoryImage::StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int32_t drawMode, bool fastStretch)
{
    image->mDrawn = true;
    MemoryImage* src = MemoryImageOf(image);
    if (!src || GetBits() == nullptr || !SourcePixels(*src).Readable())
        return;
    Rect d;
    DoubleRect s;
    if (ClipStretch(destRect, srcRect, ClipInside(clipRect, *this), false, d, s)) {
        if (fastStretch) {
            if (IsWhite(ClampColor(color)))
                StretchNearest(*this, *src, d, s);
        } else {
            StretchSmoothInto(*this, *src, d, s);
        }
    }
    BitsChanged();
}

// A float-position blit is a rotation by 0 about (0, 0), so it shares the rotated path's bilinear
// filtering.
void MemoryImage::BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                       int32_t drawMode)
{
    image->mDrawn = true;
    BltRotated(image, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BltRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int32_t drawMode, double rot, float rotCenterX, float rotCenterY)
{
    image->mDrawn = true;
    MemoryImage* src = MemoryImageOf(image);
    if (!src || (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE))
        return;
    // A NaN or infinite value would make the bounding box and the 16.16 conversions meaningless.
    if (!std::isfinite(rot) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(rotCenterX) ||
        !std::isfinite(rotCenterY))
        return;
    // The texels are read unchecked: a source rectangle reaching past the image draws nothing, as on a surface.
    if (!srcRect.LiesInside(src->mWidth, src->mHeight))
        return;
    const int64_t W = srcRect.mWidth;
    const int64_t H = srcRect.mHeight;
    const float cX = rotCenterX;
    const float cY = rotCenterY;

    const Rect clip = ClipInside(clipRect, *this);
    const DoubleRect box = RotatedArea(x, y, srcRect, clip, rot, cX, cY);
    // An empty box still reports the bits as changed, as the drawing path does.
    if (box.mWidth <= 0 || box.mHeight <= 0) {
        BitsChanged();
        return;
    }

    const double cosD = std::cos(rot);
    const double sinD = std::sin(rot);
    // Per destination column, the source coordinate advances by cos in u and sin in v, held in
    // 16.16. For example, rot = 0 gives stepU = 65536 and stepV = 0.
    const int64_t stepU = static_cast<int64_t>(cosD * 65536);
    const int64_t stepV = static_cast<int64_t>(sinD * 65536);
    const Channels k = ClampColor(color);
    const bool white = IsWhite(k);
    const Channels premul = Premultiply(k);
    const uint8_t* addTable = AddTable();
    SourcePixels pixels(*src);
    uint32_t* bits = GetBits();
    if (bits == nullptr || !pixels.Readable())
        return;

    const int64_t boxX = static_cast<int64_t>(box.mX);
    const int64_t boxY = static_cast<int64_t>(box.mY);
    const int64_t lastPixel = static_cast<int64_t>(box.mWidth - 1);
    for (int64_t count = 0; count < box.mHeight; ++count) {
        const int64_t row = boxY + count;
        // dx0 and dy are the row's first pixel relative to the rotated centre. The next call
        // applies the inverse rotation (cos, −sin; sin, cos) to map them back into
        // source-rectangle coordinates, the inverse of RotatedArea's forward mapping.
        const float dx0 = static_cast<float>(boxX) - cX - x;
        const float dy = static_cast<float>(row) - cY - y;
        RotatedRow span;
        if (!NarrowRotatedRow(cosD * dx0 - sinD * dy + cX, cY + sinD * dx0 + cosD * dy, stepU, stepV, W, H, lastPixel,
                              span))
            continue;
        // Rows and columns outside the destination never arise for a box inside the clip; they
        // are skipped all the same rather than written.
        if (row < clip.mY || row >= int64_t{clip.mY} + clip.mHeight)
            continue;
        int64_t u = span.mU;
        int64_t v = span.mV;
        uint32_t* out = bits + row * mWidth;
        for (int64_t col = boxX + span.mFirst; col <= boxX + span.mLast; ++col, u += stepU, v += stepV) {
            const int64_t tu = u >> 16;
            const int64_t tv = v >> 16;
            // Bilinear filtering also reads texel tu + 1 and row tv + 1, so the upper limits are W
            // − 2 and H − 2.
            if (tu < 0 || tv < 0 || tu > W - 2 || tv > H - 2 || col < clip.mX || col >= int64_t{clip.mX} + clip.mWidth)
                continue;
            const int32_t sx = srcRect.mX + static_cast<int32_t>(tu);
            const int32_t sy = srcRect.mY + static_cast<int32_t>(tv);
            const uint32_t p0 = pixels.Get(sx, sy);
            const uint32_t p1 = pixels.Get(sx + 1, sy);
            const uint32_t p2 = pixels.Get(sx, sy + 1);
            const uint32_t p3 = pixels.Get(sx + 1, sy + 1);
            // Clearing the low bit and adding 1 keeps fx odd, between 1 and 65535. This makes
            // 65536 − fx nonzero and keeps the product of two weights below 2^32. For example, a
            // fraction of 0x8000 gives fx = 0x8001.
            const uint32_t fx = (static_cast<uint32_t>(u) & 0xFFFEu) + 1;
            const uint32_t fy = (static_cast<uint32_t>(v) & 0xFFFEu) + 1;
            // The four area weights sum to about 65536, so after the shifts a0 to a3 are
            // alpha-weighted shares whose total is close to the filtered alpha, 0 to 255.
            uint32_t a0 = ((((65536 - fx) * (65536 - fy)) >> 16) * Alpha(p0)) >> 16;
            uint32_t a1 = (((fx * (65536 - fy)) >> 16) * Alpha(p1)) >> 16;
            uint32_t a2 = ((((65536 - fx) * fy) >> 16) * Alpha(p2)) >> 16;
            uint32_t a3 = (((fx * fy) >> 16) * Alpha(p3)) >> 16;
            // A tinted normal draw also scales every share by the colour's alpha.
            if (drawMode == DRAWMODE_NORMAL && !white) {
                a0 = (a0 * k.a) >> 8;
                a1 = (a1 * k.a) >> 8;
                a2 = (a2 * k.a) >> 8;
                a3 = (a3 * k.a) >> 8;
            }
            const uint32_t total = a0 + a1 + a2 + a3;
            if (total == 0)
                continue;
            // These are premultiplied sums; shifting right by 8 gives a colour already scaled by
            // coverage.
            const uint32_t sumR = Red(p0) * a0 + Red(p1) * a1 + Red(p2) * a2 + Red(p3) * a3;
            const uint32_t sumG = Green(p0) * a0 + Green(p1) * a1 + Green(p2) * a2 + Green(p3) * a3;
            const uint32_t sumB = Blue(p0) * a0 + Blue(p1) * a1 + Blue(p2) * a2 + Blue(p3) * a3;
            uint32_t& dst = out[col];
            const uint32_t d = dst;
            if (drawMode == DRAWMODE_NORMAL) {
                uint32_t vr, vg, vb;
                if (white) {
                    vr = sumR >> 8;
                    vg = sumG >> 8;
                    vb = sumB >> 8;
                } else {
                    vr = (sumR * (k.r + 1)) >> 16;
                    vg = ((sumG >> 8) * (k.g + 1)) >> 8;
                    vb = ((sumB >> 8) * (k.b + 1)) >> 8;
                }
                // Near-full coverage is written opaque without reading the destination, because
                // the truncated weights rarely reach a full 255.
                if (total >= 251) {
                    dst = Pack(255, vr, vg, vb);
                } else {
                    const uint32_t dA = Alpha(d);
                    // na is the combined coverage on a 1 to 256 scale, and mix divides by it to
                    // leave premultiplied form. Example: total = 128, dA = 255, vr = 100 and a
                    // destination red of 50 give na = 256, stored alpha 255, and red (25600 + 128
                    // × 49) / 256 = 124.
                    const uint32_t na = 256 - (((256 - total) * (256 - dA)) >> 8);
                    auto mix = [&](uint32_t vc, uint32_t dc) {
                        return ((vc * 256 + (256 - total) * ((dA * dc) >> 8)) / na) & 255;
                    };
                    dst = Pack(na - 1, mix(vr, Red(d)), mix(vg, Green(d)), mix(vb, Blue(d)));
                }
            } else if (white) {
                // The additive mode keeps the destination's alpha. Each channel sum indexes
                // AddTable, whose index can reach 255 + 255.
                dst = Pack(Alpha(d), addTable[Red(d) + (sumR >> 8)], addTable[Green(d) + (sumG >> 8)],
                           addTable[Blue(d) + (sumB >> 8)]);
            } else {
                dst = Pack(Alpha(d), addTable[Red(d) + ((premul.r * (sumR >> 8)) >> 8)],
                           addTable[Green(d) + ((premul.g * sumG) >> 16)], addTable[Blue(d) + ((premul.b * sumB) >> 16)]);
            }
        }
    }
    BitsChanged();
}

namespace {

// The pixel format the rasteriser writes into a memory image: 32-bit RGB for an image whose mode
// is forced to neither alpha nor transparency, otherwise ARGB with the destination's alpha.
int32_t RasterFormatOf(const MemoryImage& image)
{
    return image.mForcedMode && !image.mHasAlpha && !image.mHasTrans ? RASTER_FORMAT_RGB888 : RASTER_FORMAT_ARGB8888;
}

}  // namespace

// The source rectangle is centred on the origin, each corner is transformed by the matrix, and the
// result is moved to (x − 0.5, y − 0.5). The UVs are fractions of the whole source image. The
// corner order top-left, top-right, bottom-left, bottom-right forms a strip of two triangles
// covering the rectangle.
void RasterMatrixBlt(const RasterTarget& target, MemoryImage* src, float x, float y, const Matrix3& matrix,
                     const Color& color, const Rect& srcRect, bool blend)
{
    if (!src || !matrix.IsFinite() || !std::isfinite(x) || !std::isfinite(y) || src->mWidth <= 0 || src->mHeight <= 0)
        return;
    const float hw = static_cast<float>(srcRect.mWidth) * 0.5f;
    const float hh = static_cast<float>(srcRect.mHeight) * 0.5f;
    const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    const float sw = static_cast<float>(src->mWidth);
    const float sh = static_cast<float>(src->mHeight);
    const float u0 = static_cast<float>(srcRect.mX) / sw;
    const float u1 = static_cast<float>(srcRect.mX + srcRect.mWidth) / sw;
    const float v0 = static_cast<float>(srcRect.mY) / sh;
    const float v1 = static_cast<float>(srcRect.mY + srcRect.mHeight) / sh;
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    TriangleVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        float px = 0, py = 0;
        matrix.TransformPoint(corners[i][0], corners[i][1], px, py);
        vertices[i].x = px + (x - 0.5f);
        vertices[i].y = py + (y - 0.5f);
        vertices[i].u = uv[i][0];
        vertices[i].v = uv[i][1];
        vertices[i].color = 0xFFFFFFFFu;
    }
    RasterizeTriangleStrip(target.mClip, color, vertices, 4, src, target.mBits, target.mPitch, target.mFormat, blend,
                           false);
}

void RasterTrianglesBlt(const RasterTarget& target, MemoryImage* texture, const TriangleVertex (*vertices)[3],
                        int32_t numTriangles, const Color& color, float tx, float ty, bool blend)
{
    if (vertices == nullptr)
        return;
    // Each triangle is copied and moved by (tx, ty) so that the caller's array is not changed. A
    // numTriangles of 0 or less draws nothing.
    for (int32_t i = 0; i < numTriangles; ++i) {
        TriangleVertex triangle[3];
        bool vertexColors = false;
        for (int j = 0; j < 3; ++j) {
            triangle[j] = vertices[i][j];
            triangle[j].x += tx;
            triangle[j].y += ty;
            // Vertex colours are used only when some vertex has a non-zero colour; all-zero
            // colours mean an untinted triangle.
            vertexColors = vertexColors || triangle[j].color != 0;
        }
        RasterizeTriangleStrip(target.mClip, color, triangle, 3, texture, target.mBits, target.mPitch, target.mFormat,
                               blend, vertexColors);
    }
}

void MemoryImage::BltMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                            const Color& color, int32_t drawMode, const Rect& srcRect, bool blend)
{
    (void)drawMode;
    image->mDrawn = true;
    // The pitch is in bytes, four per 32-bit pixel. A null source is rejected inside
    // RasterMatrixBlt, after mDrawn has already been set here.
    RasterTarget target{GetBits(), mWidth * 4, RasterFormatOf(*this), ClipInside(clipRect, *this)};
    if (target.mBits == nullptr)
        return;
    RasterMatrixBlt(target, MemoryImageOf(image), x, y, matrix, color, srcRect, blend);
    BitsChanged();
}

void MemoryImage::BltTrianglesTex(Image* texture, const TriangleVertex (*vertices)[3], int32_t numTriangles,
                                  const Rect& clipRect, const Color& color, int32_t drawMode, float tx, float ty,
                                  bool blend)
{
    (void)drawMode;
    // Only the texture pointer is checked for null here; vertices are checked in
    // RasterTrianglesBlt.
    if (texture)
        texture->mDrawn = true;
    RasterTarget target{GetBits(), mWidth * 4, RasterFormatOf(*this), ClipInside(clipRect, *this)};
    if (target.mBits == nullptr)
        return;
    RasterTrianglesBlt(target, MemoryImageOf(texture), vertices, numTriangles, color, tx, ty, blend);
    BitsChanged();
}

}  // namespace Kit
