// Routing of the display images' drawing operations: the platform surface blit for plain copies of
// surface-backed images, the surface routines on the locked pixels, or the memory image's path on
// the bits for images with alpha or transparency of their own; on the 3D draw surface through the 3D
// back-end.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/rasteriser/rasteriser.h"

namespace Kit {

namespace {

// White is tested after the colour is clamped, so a colour whose channels clamp to full white
// takes the untinted paths in NormalBlt and StretchBlt.
bool IsClampedWhite(const Color& c) { return PixelOps::IsWhite(PixelOps::ClampColor(c)); }

// Line end points the surface path can take: finite and far inside the int range.
bool UsableLine(double x1, double y1, double x2, double y2)
{
    // Every end point is later cast to int32_t and has one added to it. The 1e8 bound stays far
    // below 2^31 (about 2.1e9), so a NaN, an infinity or a huge coordinate is rejected before any
    // cast.
    for (double v : {x1, y1, x2, y2})
        if (!std::isfinite(v) || std::fabs(v) > 1.0e8)
            return false;
    // Example: (0, 0, 2.5e8, 4) is rejected and the line draws nothing, while (0, 0, 640.5, 4)
    // passes.
    return true;
}

// A source's native (premultiplied, display format) values with its run lengths, through the
// colour table when palettised. Values null when the source has no pixels to give.
SurfaceDraw::Source NativeSource(MemoryImage& src, const PixelFormat& format, bool additiveRuns)
{
    // The size is always filled in. A null mValues is the signal every caller reads as "nothing to
    // draw".
    SurfaceDraw::Source s;
    s.mWidth = src.mWidth;
    s.mHeight = src.mHeight;
    // A colour table without indices has no pixels to look up.
    if (src.mColorTable && !src.mColorIndices)
        return s;
    // A source whose pixels cannot be had (a no-lock surface image, a failed lock) is skipped.
    if (!src.mNativeAlphaData && !src.mBits && !src.IsPalettised() && !src.GetBits())
        return s;
    // Only a palettised source gets its indices attached. Its values then hold the native data
    // made through the colour table, and each index picks one of them.
    const bool palettised = src.IsPalettised();
    s.mValues = src.GetNativeAlphaData(format);
    // Additive draws need the run lengths of the additive data in display format. Normal draws
    // take the alpha run lengths.
    s.mRunLengths = additiveRuns ? src.GetRLAdditiveData(format) : src.GetRLAlphaData();
    if (palettised)
        s.mIndices = src.mColorIndices.get();
    return s;
}

// A source's 0xAARRGGBB pixels: the bits, or the colour table with the indices.
SurfaceDraw::Source ArgbSource(MemoryImage& src)
{
    SurfaceDraw::Source s;
    s.mWidth = src.mWidth;
    s.mHeight = src.mHeight;
    // A palettised source without bits hands out its table and indices. Any other source gives
    // GetBits, which for a surface image may read the pixels back.
    if (src.IsPalettised() && !src.mBits) {
        s.mValues = src.mColorTable.get();
        s.mIndices = src.mColorIndices.get();
    } else {
        s.mValues = src.GetBits();
    }
    return s;
}

}  // namespace

// An image with no display is never in 3D mode.
bool DDImage::Is3DMode() const { return mDDInterface && mDDInterface->Is3D(); }

const PixelFormat& DDImage::DisplayFormat() const
{
    // This is built once on first use and serves every image that has no display.
    static const PixelFormat kArgb = PixelFormat::Argb8888();
    return mDDInterface ? mDDInterface->mPixelFormat : kArgb;
}

bool DDImage::UsesMemoryPath()
{
    // CommitBits runs first so that mHasAlpha and mHasTrans describe the current bits before they
    // are tested.
    CommitBits();
    return mHasAlpha || mHasTrans || Is3DMode();
}

void DDImage::KeepSurfaceOnly()
{
    // Without a surface (never made, or its creation failed) the bits are the only picture left.
    if (mSurface)
        DeleteAllNonSurfaceData();
}

bool DDImage::LockTarget(SurfaceDraw::Target& target)
{
    if (!LockSurface())
        return false;
    // The target takes the pitch and pixel pointer of the lock just made, in the display's channel
    // layout.
    target = SurfaceDraw::Target::FromLock(mLockedSurfaceDesc, DisplayFormat(), gDisplayRGBOrdered);
    // The image's own size bounds every write, whatever the lock reports.
    target.mWidth = std::min(target.mWidth, mWidth);
    // Example: a lock reports 1024 by 768 on an 800 by 600 image; writes are then bounded to 800
    // by 600.
    target.mHeight = std::min(target.mHeight, mHeight);
    return true;
}

Platform::HResult DDImage::SurfaceBlt(Platform::Surface* source, const Platform::IntRect& from,
                                      const Platform::IntRect& to, bool keyed)
{
    // Both surfaces must exist; otherwise the platform's invalid-object code comes back and
    // nothing is copied.
    if (!mSurface || !source)
        return Platform::DDERR_INVALIDOBJECT;
    // While a lock is held, the surface is unlocked for the platform blit and locked again
    // afterwards. mLockedSurfaceDesc is then refilled by the new lock, so the held lock's
    // description matches it again.
    if (mLockCount > 0)
        mSurface->Unlock();
    Platform::BltFx fx;
    Platform::HResult result = mSurface->Blt(&to, source, &from,
                                             Platform::DDBLT_WAIT | (keyed ? Platform::DDBLT_KEYSRC : 0u), &fx);
    // With a lock held, the value returned is that of the relock; without one, it is the blit's.
    if (mLockCount > 0)
        return mSurface->Lock(nullptr, mLockedSurfaceDesc, Platform::DDLOCK_WAIT);
    return result;
}

void DDImage::CopyFromSurface(DDImage& source, int32_t x, int32_t y, const Rect& srcRect)
{
    // Platform rectangles are left, top, right, bottom. Example: srcRect (10, 20, 30, 40) gives
    // from (10, 20, 40, 60), and `to` has the same size at (x, y), so the copy is never stretched.
    const Platform::IntRect from{srcRect.mX, srcRect.mY, srcRect.mX + srcRect.mWidth, srcRect.mY + srcRect.mHeight};
    const Platform::IntRect to{x, y, x + srcRect.mWidth, y + srcRect.mHeight};
    // The blit's result is dropped, and a failed copy leaves this surface as it was.
    static_cast<void>(SurfaceBlt(source.mSurface.Get(), from, to, source.mHasTrans));
}

// ---- routing ----

bool DDImage::PolyFill3D(const Point* vertices, int32_t numVertices, const Rect* clipRect, const Color& color,
                         int32_t drawMode, int32_t tx, int32_t ty, bool)
{
    // Only the 3D back-end fills polygons.
    D3DInterface* d3d = Drawing3D();
    // Outside the 3D draw surface this returns false and draws nothing; the convex flag is not
    // used.
    return d3d && d3d->FillPoly(color, vertices, numVertices, clipRect, drawMode, tx, ty);
}

void DDImage::FillRect(const Rect& rect, const Color& color, int32_t drawMode)
{
    // The order is: the 3D back-end on the draw surface, then the memory path on the bits, then
    // the surface routines.
    if (D3DInterface* d3d = Drawing3D()) {
        d3d->FillRect(color, rect, drawMode);
        return;
    }
    if (UsesMemoryPath()) {
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    CommitBits();
    // Draw modes other than normal and additive draw nothing, yet the memory copies are still
    // dropped when a surface exists.
    if (drawMode == DRAWMODE_NORMAL)
        NormalFillRect(rect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveFillRect(rect, color);
    // The surface now holds the only up-to-date picture, so the stale memory copies go.
    KeepSurfaceOnly();
}

void DDImage::RouteLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode, bool smooth)
{
    // Unusable end points draw nothing at all, not even on the 3D back-end.
    if (!UsableLine(x1, y1, x2, y2))
        return;
    if (D3DInterface* d3d = Drawing3D()) {
        d3d->DrawLine(drawMode, x1, y1, x2, y2, color);
        return;
    }
    if (UsesMemoryPath()) {
        // The memory path draws the plain line for both.
        MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // A horizontal line becomes a one-pixel-high fill, routed again through FillRect. Example:
    // (3.7, 5) to (10.2, 5) gives x 3 and width 10 - 3 + 1 = 8.
    if (y1 == y2) {
        const int32_t x = static_cast<int32_t>(std::min(x1, x2));
        FillRect(Rect(x, static_cast<int32_t>(y1), static_cast<int32_t>(std::max(x1, x2)) - x + 1,
                      static_cast<int32_t>(y2 - y1 + 1)),
                 color, drawMode);
    } else if (x1 != x2) {
        // Only a slanted line reaches the line routines; `smooth` picks the anti-aliased or the
        // plain one.
        CommitBits();
        if (drawMode == DRAWMODE_NORMAL)
            smooth ? NormalDrawLineAA(x1, y1, x2, y2, color) : NormalDrawLine(x1, y1, x2, y2, color);
        else if (drawMode == DRAWMODE_ADDITIVE)
            smooth ? AdditiveDrawLineAA(x1, y1, x2, y2, color) : AdditiveDrawLine(x1, y1, x2, y2, color);
        KeepSurfaceOnly();
    } else {
        // A vertical line becomes a one-pixel-wide fill. Example: (4, 9) to (4, 2) gives y 2 and
        // height 9 - 2 + 1 = 8.
        const int32_t y = static_cast<int32_t>(std::min(y1, y2));
        FillRect(Rect(static_cast<int32_t>(x1), y, 1, static_cast<int32_t>(std::max(y1, y2)) - y + 1), color,
                 drawMode);
    }
}

void DDImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color, int32_t drawMode)
{
    RouteLine(startX, startY, endX, endY, color, drawMode, false);
}

void DDImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                         int32_t drawMode)
{
    RouteLine(startX, startY, endX, endY, color, drawMode, true);
}

void DDImage::FillScanLinesWithCoverage(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                                        const uint8_t* coverage, int32_t coverX, int32_t coverY, int32_t coverWidth,
                                        int32_t coverHeight)
{
    // This also guards the read of the first span in FillCoverageThrough3D.
    if (count <= 0)
        return;
    // The coverage fill does not test UsesMemoryPath. Away from the 3D draw surface it always goes
    // to the locked surface.
    if (IsDrawSurface3D()) {
        FillCoverageThrough3D(spans, count, color, drawMode, coverage, coverX, coverY, coverWidth, coverHeight);
        return;
    }
    SurfaceDraw::Target t;
    // A failed lock draws nothing, but KeepSurfaceOnly still runs.
    if (LockTarget(t)) {
        SurfaceDraw::FillCoverage(t, spans, count, color, coverage, coverX, coverY, coverWidth, coverHeight);
        UnlockSurface();
    }
    KeepSurfaceOnly();
}

// The 3D device has no coverage fill: the spans are filled into a memory image of their bounding box,
// which is then drawn as an image at the box's corner.
void DDImage::FillCoverageThrough3D(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                                    const uint8_t* coverage, int32_t coverX, int32_t coverY, int32_t coverWidth,
                                    int32_t coverHeight)
{
    // Each span is one row high with an exclusive right end. Example: spans (5, 10, width 4) and
    // (3, 11, width 2) give left 3, top 10, right 9, bottom 12, so the box is 6 by 2.
    int32_t left = spans[0].mX, top = spans[0].mY, right = left, bottom = top;
    for (int32_t i = 0; i < count; ++i) {
        left = std::min(left, spans[i].mX);
        top = std::min(top, spans[i].mY);
        right = std::max(right, spans[i].mX + spans[i].mWidth);
        bottom = std::max(bottom, spans[i].mY + 1);
    }
    // Spans of zero width leave an empty box and nothing is drawn.
    if (right <= left || bottom <= top)
        return;
    // A copy is shifted to the box's origin so that the caller's spans stay untouched.
    std::vector<Span> local(spans, spans + count);
    for (Span& s : local) {
        s.mX -= left;
        s.mY -= top;
    }
    MemoryImage box;
    box.Create(right - left, bottom - top);
    // The coverage origin is shifted by the same amount, so each coverage value stays over its
    // pixel.
    box.FillScanLinesWithCoverage(local.data(), count, color, drawMode, coverage, coverX - left, coverY - top,
                                  coverWidth, coverHeight);
    // The colour is already in the box's pixels, so the box is drawn in white to keep it from
    // being tinted twice. The draw mode is passed on.
    Blt(&box, left, top, Rect(0, 0, right - left, bottom - top), Color::White, drawMode);
    // The box's textures go with it, also where no application routes an image's end to the device.
    if (D3DInterface* d3d = Drawing3D())
        d3d->RemoveImage(&box);
}

void DDImage::Blt(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color, int32_t drawMode)
{
    if (!image)
        return;
    if (D3DInterface* d3d = Drawing3D()) {
        // The source is marked drawn on every 3D path, before either kind of copy.
        image->mDrawn = true;
        // An opaque picture that already lives in a surface is copied as it is, surface to surface; the
        // scene ends first so that the copy lands over what the device drew and under what it draws next.
        auto* source = DDImageOf(image);
        // Only a normal, untinted blit of a surface-backed source without alpha qualifies;
        // everything else goes to the device blit.
        if (source && source->mSurface && drawMode == DRAWMODE_NORMAL && color == Color::White &&
            !source->mHasAlpha) {
            d3d->InterruptScene();
            CopyFromSurface(*source, x, y, srcRect);
            return;
        }
        d3d->Blt(MemoryImageOf(image), static_cast<float>(x), static_cast<float>(y), srcRect, color,
                 drawMode, false);
        return;
    }
    CommitBits();
    // The display's cursor areas stay on the surface routines even in 3D mode; other images in 3D
    // mode draw on their bits.
    const bool cursorArea =
        mDDInterface && mDDInterface->IsCursorAreaImage(this);
    if (mHasAlpha || mHasTrans || (Is3DMode() && !cursorArea)) {
        MemoryImage::Blt(image, x, y, srcRect, color, drawMode);
        return;
    }
    // Unknown draw modes only mark the source drawn.
    if (drawMode == DRAWMODE_NORMAL)
        NormalBlt(image, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveBlt(image, x, y, srcRect, color);
    else
        image->mDrawn = true;
    KeepSurfaceOnly();
}

void DDImage::BltMirror(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color, int32_t drawMode)
{
    if (!image)
        return;
    // Unlike Blt, a mirrored blit has no memory path. Outside the 3D draw surface it always goes
    // to the surface routines.
    if (D3DInterface* d3d = Drawing3D()) {
        image->mDrawn = true;
        d3d->BltMirror(MemoryImageOf(image), static_cast<float>(x), static_cast<float>(y), srcRect, color,
                       drawMode);
        return;
    }
    CommitBits();
    if (drawMode == DRAWMODE_NORMAL)
        NormalBltMirror(image, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveBltMirror(image, x, y, srcRect, color);
    else
        image->mDrawn = true;
    KeepSurfaceOnly();
}

// ---- surface routines ----

template <typename Draw>
void DDImage::DrawOnTarget(bool honourNoLock, Draw draw)
{
    SurfaceDraw::Target t;
    // When no-lock is honoured and set, nothing is locked and nothing is drawn.
    if ((honourNoLock && mNoLock) || !LockTarget(t))
        return;
    draw(t);
    UnlockSurface();
}

void DDImage::NormalFillRect(const Rect& rect, const Color& color)
{
    DrawOnTarget(true, [&](SurfaceDraw::Target& t) { SurfaceDraw::FillNormal(t, rect, color); });
}

void DDImage::AdditiveFillRect(const Rect& rect, const Color& color)
{
    DrawOnTarget(true, [&](SurfaceDraw::Target& t) { SurfaceDraw::FillAdditive(t, rect, color); });
}

void DDImage::NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color)
{
    DrawOnTarget(true, [&](SurfaceDraw::Target& t) { SurfaceDraw::LineNormal(t, startX, startY, endX, endY, color); });
}

void DDImage::AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color)
{
    DrawOnTarget(true,
                 [&](SurfaceDraw::Target& t) { SurfaceDraw::LineAdditive(t, startX, startY, endX, endY, color); });
}

void DDImage::NormalDrawLineAA(double startX, double startY, double endX, double endY, const Color& color)
{
    DrawOnTarget(false, [&](SurfaceDraw::Target& t) { SurfaceDraw::LineAA(t, startX, startY, endX, endY, color); });
}

// The parameters are unnamed: an additive anti-aliased request is dropped.
void DDImage::AdditiveDrawLineAA(double, double, double, double, const Color&) {}

void DDImage::SurfaceBlit(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                          int32_t drawMode, bool mirrored)
{
    // The source counts as drawn even when no pixels are written.
    image->mDrawn = true;
    MemoryImage* src = MemoryImageOf(image);
    if (!src || mNoLock)
        return;
    // The source's data are fetched before this surface is locked: a source without bits reads
    // them back from its own surface.
    SurfaceDraw::Source s = NativeSource(*src, DisplayFormat(), drawMode == DRAWMODE_ADDITIVE);
    SurfaceDraw::Target t;
    // A source with no pixels to give, or a failed lock, draws nothing.
    if (!s.mValues || !LockTarget(t))
        return;
    const SurfaceDraw::Placement at{x, y, srcRect, mirrored};
    // Additive draws add the source values; everything else blends the premultiplied values with
    // the colour.
    if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceDraw::BltAdditive(t, s, at, color);
    else
        SurfaceDraw::BltPremultiplied(t, s, at, color);
    UnlockSurface();
}

void DDImage::NormalBlt(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color)
{
    image->mDrawn = true;
    MemoryImage* src = MemoryImageOf(image);
    if (!src)
        return;
    DDImage* dd = DDImageOf(image);
    // Tinting is decided on the clamped colour, and the source's flags are committed before any of
    // them is read.
    const bool white = IsClampedWhite(color);
    src->CommitBits();
    // A volatile source takes the raw path only when it has no surface of its own, no-lock is off
    // and the colour is white.
    if (src->mIsVolatile && !(dd && dd->mSurface) && !mNoLock && white) {
        // A volatile source changes every frame: its pixels are read as they are, with no derived data.
        SurfaceDraw::Source s = ArgbSource(*src);
        SurfaceDraw::Target t;
        if (!s.mValues || !LockTarget(t))
            return;
        SurfaceDraw::BltVolatile(t, s, SurfaceDraw::Placement{x, y, srcRect, false});
        UnlockSurface();
        return;
    }
    // Alpha or a tint needs the blending blitter; only opaque, untinted pictures are copied
    // straight.
    if (src->mHasAlpha || !white) {
        SurfaceBlit(image, x, y, srcRect, color, DRAWMODE_NORMAL, false);
        return;
    }
    // A surface-to-surface copy is used unless the source lives in video memory and this image
    // does not. That case falls through to the pixel copy.
    if (dd && dd->mSurface && !(!mVideoMemory && dd->mVideoMemory)) {
        // This creates this image's surface from its bits when there is none; if that fails,
        // nothing is drawn.
        if (!GetSurface())
            return;
        CopyFromSurface(*dd, x, y, srcRect);
        return;
    }
    if (mNoLock)
        return;
    SurfaceDraw::Source s = NativeSource(*src, DisplayFormat(), false);
    SurfaceDraw::Target t;
    if (!s.mValues || !LockTarget(t))
        return;
    // A source with transparency is copied keyed, so its transparent pixels leave the target as it
    // was.
    SurfaceDraw::BltCopy(t, s, SurfaceDraw::Placement{x, y, srcRect, false}, src->mHasTrans);
    UnlockSurface();
}

void DDImage::AdditiveBlt(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color)
{
    SurfaceBlit(image, x, y, srcRect, color, DRAWMODE_ADDITIVE, false);
}

void DDImage::NormalBltMirror(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color)
{
    SurfaceBlit(image, x, y, srcRect, color, DRAWMODE_NORMAL, true);
}

void DDImage::AdditiveBltMirror(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color)
{
    SurfaceBlit(image, x, y, srcRect, color, DRAWMODE_ADDITIVE, true);
}

// ---- transformed blits ----

void DDImage::BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                   int32_t drawMode)
{
    if (!image)
        return;
    // Marked before routing; BltRotated marks the source again, which changes nothing.
    image->mDrawn = true;
    if (D3DInterface* d3d = Drawing3D()) {
        d3d->BltF(MemoryImageOf(image), x, y, srcRect, &clipRect, color, drawMode);
        return;
    }
    // Off the 3D device, a float blit is a rotation by zero about the origin.
    BltRotated(image, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

void DDImage::BltRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                         const Color& color, int32_t drawMode, double rot, float rotCenterX, float rotCenterY)
{
    if (!image)
        return;
    image->mDrawn = true;
    if (D3DInterface* d3d = Drawing3D()) {
        d3d->BltRotated(MemoryImageOf(image), x, y, srcRect, &clipRect, color, drawMode, rotCenterX,
                        rotCenterY, rot);
        return;
    }
    // No-lock stops the rotated blit even before the memory path is tried.
    if (mNoLock)
        return;
    CommitBits();
    if (mHasAlpha || mHasTrans || Is3DMode()) {
        MemoryImage::BltRotated(image, x, y, srcRect, clipRect, color, drawMode, rot, rotCenterX, rotCenterY);
        return;
    }
    // Non-finite position, angle or centre values draw nothing.
    for (double v : {double(x), double(y), rot, double(rotCenterX), double(rotCenterY)})
        if (!std::isfinite(v))
            return;
    // The clip is bounded by the image, so the destination area never leaves it.
    const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
    const DoubleRect area = RotatedArea(x, y, srcRect, clip, rot, rotCenterX, rotCenterY);
    // An empty rotated area, for example one wholly outside the clip, draws nothing.
    if (area.mWidth <= 0 || area.mHeight <= 0)
        return;
    MemoryImage* src = MemoryImageOf(image);
    // With no memory image as the source, nothing is drawn but the memory copies are still
    // dropped.
    if (!src) {
        KeepSurfaceOnly();
        return;
    }
    src->CommitBits();
    SurfaceDraw::Source texels = ArgbSource(*src);
    // The source rectangle must lie wholly inside the source; otherwise nothing is drawn.
    if (!texels.mValues || !srcRect.LiesInside(src->mWidth, src->mHeight))
        return;
    // Texels are addressed from the source rectangle's top-left pixel.
    const size_t offset = static_cast<size_t>(srcRect.mY) * static_cast<size_t>(src->mWidth) + srcRect.mX;
    // For a palettised source the indices move, and the values stay the whole colour table.
    if (texels.mIndices)
        texels.mIndices += offset;
    else
        texels.mValues += offset;
    SurfaceDraw::Target t;
    if (!LockTarget(t))
        return;
    SurfaceDraw::Rotation r{x, y, srcRect, rot, rotCenterX, rotCenterY, area};
    SurfaceDraw::BltRotated(t, texels, r, color, drawMode);
    UnlockSurface();
    KeepSurfaceOnly();
}

void DDImage::StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                         const Color& color, int32_t drawMode, bool fastStretch)
{
    if (!image)
        return;
    image->mDrawn = true;
    if (D3DInterface* d3d = Drawing3D()) {
        d3d->StretchBlt(srcRect, destRect, MemoryImageOf(image), &clipRect, color, drawMode, fastStretch,
                        false);
        return;
    }
    CommitBits();
    // A fast stretch skips the memory path even for images with alpha or transparency.
    if (!fastStretch && (mHasAlpha || mHasTrans || Is3DMode())) {
        MemoryImage::StretchBlt(image, destRect, srcRect, clipRect, color, drawMode, false);
        return;
    }
    Rect d;
    DoubleRect s;
    // ClipStretch returns the clipped destination in whole pixels and the matching source area in
    // fractions.
    if (!ClipStretch(destRect, srcRect, clipRect.Intersection(Rect(0, 0, mWidth, mHeight)), false, d, s))
        return;
    MemoryImage* src = MemoryImageOf(image);
    if (!fastStretch) {
        if (!src)
            return;
        // Smoothed once into a temporary image, then drawn with the ordinary blitter.
        MemoryImage temp(mApp);
        temp.Create(d.mWidth, d.mHeight);
        // The temporary starts fully zeroed, so any pixel the smoothing leaves unwritten stays
        // transparent.
        std::fill_n(temp.GetBits(), static_cast<size_t>(d.mWidth) * static_cast<size_t>(d.mHeight), 0u);
        StretchSmoothInto(temp, *src, Rect(0, 0, d.mWidth, d.mHeight), s);
        temp.BitsChanged();
        // The smoothed result goes through the ordinary Blt routing, and the colour and draw mode
        // are applied there.
        Blt(&temp, d.mX, d.mY, Rect(0, 0, d.mWidth, d.mHeight), color, drawMode);
        return;
    }
    DDImage* dd = DDImageOf(image);
    // The platform stretch is used only for a normal, untinted draw from a surface-backed source
    // without alpha.
    if (dd && IsClampedWhite(color) && drawMode == DRAWMODE_NORMAL) {
        dd->CommitBits();
        if (!dd->mHasAlpha && dd->GetSurface() && GetSurface()) {
            // The fractional source edges are truncated. Example: s.mX 2.6 with width 10.8 gives
            // left 2 and right 13.
            const Platform::IntRect from{static_cast<int>(s.mX), static_cast<int>(s.mY),
                                         static_cast<int>(s.mX + s.mWidth), static_cast<int>(s.mY + s.mHeight)};
            const Platform::IntRect to{d.mX, d.mY, d.mX + d.mWidth, d.mY + d.mHeight};
            // On a failed blit the memory copies are kept, and nothing else is tried.
            if (SurfaceBlt(dd->mSurface, from, to, dd->mHasTrans) == Platform::DD_OK)
                KeepSurfaceOnly();
            return;
        }
    }
    // Any other fast stretch uses the nearest-pixel routine.
    StretchNearestOnSurface(image, destRect, srcRect, clipRect, color, drawMode, false);
}

void DDImage::StretchBltMirror(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                               const Color& color, int32_t drawMode, bool fastStretch)
{
    // Always the nearest-pixel stretch, whatever the fast flag.
    (void)fastStretch;
    if (!image)
        return;
    image->mDrawn = true;
    if (D3DInterface* d3d = Drawing3D()) {
        // The two trailing trues ask the device for a fast, mirrored stretch.
        d3d->StretchBlt(srcRect, destRect, MemoryImageOf(image), &clipRect, color, drawMode, true, true);
        return;
    }
    CommitBits();
    StretchNearestOnSurface(image, destRect, srcRect, clipRect, color, drawMode, true);
}

void DDImage::StretchNearestOnSurface(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                      const Color& color, int32_t drawMode, bool mirrored)
{
    Rect d;
    DoubleRect s;
    // The mirrored flag is passed to the clipping, so the source area is worked out for the
    // flipped placement.
    if (!ClipStretch(destRect, srcRect, clipRect.Intersection(Rect(0, 0, mWidth, mHeight)), mirrored, d, s))
        return;
    MemoryImage* src = MemoryImageOf(image);
    if (src) {
        src->CommitBits();
        SurfaceDraw::Source native = NativeSource(*src, DisplayFormat(), false);
        SurfaceDraw::Target t;
        // A source with no pixels, or a failed lock, leaves the surface untouched.
        if (native.mValues && LockTarget(t)) {
            SurfaceDraw::StretchNearest(t, native, d, s, color, drawMode, mirrored);
            UnlockSurface();
        }
    }
    // This runs even when nothing was drawn.
    KeepSurfaceOnly();
}

void DDImage::RasterOnSurface(const Rect& clipRect, const std::function<void(const RasterTarget&)>& draw)
{
    // The 3D draw surface is never rasterised here; a failed lock also draws nothing.
    if (IsDrawSurface3D() || !LockSurface())
        return;
    const Platform::SurfaceLock& l = mLockedSurfaceDesc;
    const Platform::PixelFormat& f = l.format;
    int32_t format = 0;
    // Every 32-bit surface is handed over as RGB888, whatever its masks. 16-bit surfaces must
    // match 565 or 555 exactly.
    if (f.mBitsPerPixel == 32)
        format = RASTER_FORMAT_RGB888;
    else if (f == Platform::PixelFormat::Rgb565())
        format = RASTER_FORMAT_RGB565;
    else if (f == Platform::PixelFormat::Rgb555())
        format = RASTER_FORMAT_RGB555;
    // Other 16-bit layouts have no rasteriser format: nothing is drawn into them.
    if (format != 0) {
        // The clip is bounded by both the image and the locked surface, whichever is smaller in
        // each direction.
        const Rect inside(0, 0, std::min(mWidth, l.width), std::min(mHeight, l.height));
        draw(RasterTarget{l.bits, l.pitch, format, clipRect.Intersection(inside)});
    }
    UnlockSurface();
    // The memory copies are dropped even when the format had no rasteriser code and nothing was
    // drawn.
    KeepSurfaceOnly();
}

void DDImage::BltMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                        const Color& color, int32_t drawMode, const Rect& srcRect, bool blend)
{
    if (!image)
        return;
    image->mDrawn = true;
    if (D3DInterface* d3d = Drawing3D()) {
        d3d->BltTransformed(matrix, MemoryImageOf(image), &clipRect, color, drawMode, srcRect, blend, x, y,
                            true);
        return;
    }
    RasterOnSurface(clipRect, [&](const RasterTarget& target) {
        // The matrix, position, colour, source rectangle and blend flag go to the rasteriser; the
        // draw mode is not used on this path.
        RasterMatrixBlt(target, MemoryImageOf(image), x, y, matrix, color, srcRect, blend);
    });
}

void DDImage::BltTrianglesTex(Image* texture, const TriangleVertex (*vertices)[3], int32_t numTriangles,
                              const Rect& clipRect, const Color& color, int32_t drawMode, float tx, float ty,
                              bool blend)
{
    // A null texture is allowed here and is passed on as it is.
    if (texture)
        texture->mDrawn = true;
    if (D3DInterface* d3d = Drawing3D()) {
        d3d->BltTrianglesTex(vertices, numTriangles, color, drawMode, MemoryImageOf(texture), tx, ty,
                             blend);
        return;
    }
    // As with BltMatrix, the draw mode reaches only the 3D back-end, not the rasteriser.
    RasterOnSurface(clipRect, [&](const RasterTarget& target) {
        RasterTrianglesBlt(target, MemoryImageOf(texture), vertices, numTriangles, color, tx, ty, blend);
    });
}

}  // namespace Kit
