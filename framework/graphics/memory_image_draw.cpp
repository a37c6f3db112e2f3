// The memory image's fills, lines and unscaled blits: thin wrappers that hand the image's bits to
// the software drawing routines and end with BitsChanged.
#include "framework/graphics/memory_image.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/software_draw.h"

namespace Kit {

namespace {

SoftDraw::Target TargetOf(MemoryImage& image) { return {image.GetBits(), image.mWidth, image.mHeight}; }

// Draws on the image's bits and marks them changed. An image whose pixels cannot be had (a display image
// whose surface may not be locked) is left alone.
template <typename Draw>
void DrawOnBits(MemoryImage& image, Draw draw)
{
    const SoftDraw::Target target = TargetOf(image);
    if (target.mBits == nullptr)
        return;
    draw(target);
    image.BitsChanged();
}

}  // namespace

void MemoryImage::FillRect(const Rect& rect, const Color& color, int32_t /*drawMode*/)
{
    // An additive fill of a memory image is a normal fill.
    DrawOnBits(*this, [&](const SoftDraw::Target& target) { SoftDraw::FillRect(target, rect, color); });
}

void MemoryImage::ClearRect(const Rect& rect)
{
    DrawOnBits(*this, [&](const SoftDraw::Target& target) { SoftDraw::ClearRect(target, rect); });
}

void MemoryImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                           int32_t drawMode)
{
    DrawOnBits(*this, [&](const SoftDraw::Target& target) {
        SoftDraw::DrawLine(target, startX, startY, endX, endY, color, drawMode, AddTable());
    });
}

void MemoryImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                             int32_t drawMode)
{
    DrawOnBits(*this, [&](const SoftDraw::Target& target) {
        SoftDraw::DrawLineAA(target, startX, startY, endX, endY, color, drawMode);
    });
}

void MemoryImage::FillScanLinesWithCoverage(const Span* spans, int32_t count, const Color& color, int32_t /*drawMode*/,
                                            const uint8_t* coverage, int32_t coverX, int32_t coverY,
                                            int32_t coverWidth, int32_t /*coverHeight*/)
{
    DrawOnBits(*this, [&](const SoftDraw::Target& target) {
        SoftDraw::FillScanLinesWithCoverage(target, spans, count, color, coverage, coverX, coverY, coverWidth);
    });
}

void MemoryImage::Blt(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color, int32_t drawMode)
{
    image->mDrawn = true;
    MemoryImage* src = MemoryImageOf(image);
    if (!src)
        return;
    if (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE)
        return;
    // The destination's bits first: a palettised image blitted onto itself stops being palettised
    // here, before the source's pointers are taken.
    SoftDraw::Target target = TargetOf(*this);
    if (target.mBits == nullptr)
        return;
    SoftDraw::Source source;
    source.mWidth = src->mWidth;
    source.mHeight = src->mHeight;
    bool white = PixelOps::IsWhite(PixelOps::ClampColor(color));
    bool destOpaque = !mHasAlpha && !mHasTrans;
    if (drawMode == DRAWMODE_NORMAL && destOpaque && white)
        source.mRunLengths = src->GetRLAlphaData();
    src->CommitBits();
    source.mHasAlpha = src->mHasAlpha;
    // A palettised source is read through its table; GetBits would un-palettise it.
    if (src->IsPalettised() && !src->mBits) {
        source.mIndices = src->mColorIndices.get();
        source.mTable = src->mColorTable.get();
    } else {
        source.mBits = src->GetBits();
        if (source.mBits == nullptr)
            return;
    }
    if (drawMode == DRAWMODE_NORMAL)
        SoftDraw::BltNormal(target, destOpaque, source, x, y, srcRect, color);
    else
        SoftDraw::BltAdditive(target, source, x, y, srcRect, color, AddTable());
    BitsChanged();
}

}  // namespace Kit
