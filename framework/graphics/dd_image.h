// An image that can also keep its pixels in a display surface in the display's own format: the
// screen, the cursor areas and every loaded image. It holds the surface life cycle (creation from
// the bits with a colour key, locking, read-back, release) and routes every drawing operation to a
// surface blit, the surface routines on the locked pixels or the memory image's path on the bits.
#pragma once

#include "framework/graphics/memory_image.h"
#include "framework/graphics/stretch_clip.h"
#include "framework/graphics/surface_draw.h"
#include "platform/surface.h"

#include <cstdint>
#include <functional>

namespace Kit {

class DDInterface;
class D3DInterface;

class DDImage : public MemoryImage {
public:
    // The display whose format, tables, lock and surfaces are used; not owned.
    DDInterface* mDDInterface = nullptr;
    // The pixels in display format, or null.
    Platform::RefPtr<Platform::Surface> mSurface;
    // The surface belongs to the display (the screen, the cursor areas): never purged or dropped.
    bool mAdopted = false;
    // Fills, plain lines, blits, rotated blits and GetBits leave the surface alone.
    bool mNoLock = false;
    bool mVideoMemory = false;
    // The image is meant to live in a surface; ReInit and PurgeBits recreate it.
    bool mSurfaceWanted = false;
    int32_t mLockCount = 0;
    // Filled by the outermost LockSurface: pitch, pixel pointer, bit count and masks.
    Platform::SurfaceLock mLockedSurfaceDesc;

    // An image of the given display (the application's display when null).
    explicit DDImage(DDInterface* display = nullptr);
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;
    ~DDImage() override;
    DDImage* AsDDImage() override { return this; }

    // Drawing. An image with alpha or transparency of its own (or any image while the display runs
    // in 3D mode) draws on its bits; the others draw on the locked surface and then keep only it.
    bool PolyFill3D(const Point* vertices, int32_t numVertices, const Rect* clipRect, const Color& color,
                    int32_t drawMode, int32_t tx, int32_t ty, bool convex) override;
    void FillRect(const Rect& rect, const Color& color, int32_t drawMode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int32_t drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    int32_t drawMode) override;
    void FillScanLinesWithCoverage(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                                   const uint8_t* coverage, int32_t coverX, int32_t coverY, int32_t coverWidth,
                                   int32_t coverHeight) override;
    void Blt(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color, int32_t drawMode) override;
    void BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
              int32_t drawMode) override;
    void BltRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                    int32_t drawMode, double rot, float rotCenterX, float rotCenterY) override;
    void StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect, const Color& color,
                    int32_t drawMode, bool fastStretch) override;
    void BltMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect, const Color& color,
                   int32_t drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriangleVertex (*vertices)[3], int32_t numTriangles,
                         const Rect& clipRect, const Color& color, int32_t drawMode, float tx, float ty,
                         bool blend) override;
    void BltMirror(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                   int32_t drawMode) override;
    void StretchBltMirror(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int32_t drawMode, bool fastStretch) override;

    // Derived data and storage.
    void PurgeBits() override;
    void DeleteExtraBuffers() override;
    void ReInit() override;
    void BitsChanged() override;
    void CommitBits() override;
    void DeleteNativeData() override;
    void Create(int32_t width, int32_t height) override;
    uint32_t* GetBits() override;
    bool Palletize() override;

    virtual void SetVideoMemory(bool videoMemory);
    virtual bool SetupColorKeyedSurface();

    // The surface routines: each locks the surface (creating it when needed) and draws nothing when
    // that fails. Fills, plain lines and blits also do nothing while no-lock is set.
    virtual void NormalFillRect(const Rect& rect, const Color& color);
    virtual void AdditiveFillRect(const Rect& rect, const Color& color);
    virtual void NormalBlt(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color);
    virtual void AdditiveBlt(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color);
    virtual void NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    virtual void AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    virtual void NormalDrawLineAA(double startX, double startY, double endX, double endY, const Color& color);
    // Draws nothing: there is no additive anti-aliased line on a surface.
    virtual void AdditiveDrawLineAA(double startX, double startY, double endX, double endY, const Color& color);
    virtual void NormalBltMirror(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color);
    virtual void AdditiveBltMirror(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color);
    // Nested locks: only the outermost locks the surface, only the last unlocks it. False in 3D mode
    // on the display's draw surface, or when no surface can be made or locked.
    [[nodiscard]] virtual bool LockSurface();
    virtual bool UnlockSurface();
    // Adopts a surface of the display: size from the surface, one more reference, no-lock cleared.
    virtual void SetSurface(Platform::Surface* surface);

    // The surface, created from the bits when there is none (null when that fails).
    Platform::Surface* GetSurface();
    // Creates the surface from the bits; images with alpha get none.
    bool GenerateDDSurface();
    // Releases the surface, keeping the picture in the bits.
    void DeleteDDSurface();
    // Frees every memory copy: from now on the surface alone holds the picture.
    void DeleteAllNonSurfaceData();

    // True in 3D mode when this image's surface is the display's draw surface.
    bool IsDrawSurface3D() const;
    // The 3D back-end when this image is the 3D draw surface, else null.
    D3DInterface* Drawing3D() const;
    // Copies a rectangle of another surface into this one (stretching when the sizes differ) with
    // the platform blit, keeping a lock held around it: unlocks, blits and locks again.
    Platform::HResult SurfaceBlt(Platform::Surface* source, const Platform::IntRect& from, const Platform::IntRect& to,
                                 bool keyed);
    // The plain copy of a rectangle of another image's surface to (x, y), keyed when that image has
    // transparency.
    void CopyFromSurface(DDImage& source, int32_t x, int32_t y, const Rect& srcRect);

    // Pixel conversions between 0xAARRGGBB and a surface pixel of the display's channel layout.
    static uint32_t ArgbToSurface(uint32_t argb, const PixelFormat& display, const Platform::PixelFormat& surface);
    static uint32_t SurfaceToArgb(uint32_t pixel, const PixelFormat& display);

private:
    // After a surface drawing routine: frees the memory copies when a surface holds the picture.
    void KeepSurfaceOnly();
    // Locks the surface and describes it for the surface routines; false when that fails.
    bool LockTarget(SurfaceDraw::Target& target);
    // Runs one surface routine on the locked target; the plain fills and lines leave a no-lock image
    // alone (honourNoLock), the anti-aliased line does not test it.
    template <typename Draw>
    void DrawOnTarget(bool honourNoLock, Draw draw);
    // True when the operation draws on the bits: this image has alpha or transparency (after
    // CommitBits), or the display runs in 3D mode.
    bool UsesMemoryPath();
    bool Is3DMode() const;
    // The display's pixel format (the memory layout of 32-bit ARGB without a display).
    const PixelFormat& DisplayFormat() const;
    // The shared body of the plain and the mirrored blitters.
    void SurfaceBlit(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color, int32_t drawMode,
                     bool mirrored);
    void FillCoverageThrough3D(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                               const uint8_t* coverage, int32_t coverX, int32_t coverY, int32_t coverWidth,
                               int32_t coverHeight);
    // The anti-aliased or plain line on the surface path: axis lines as fills.
    void RouteLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode, bool smooth);
    // The nearest-pixel stretch into the locked surface, plain or mirrored.
    void StretchNearestOnSurface(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                 const Color& color, int32_t drawMode, bool mirrored);
    // Locks the surface and hands the rasteriser its pixels, pitch, format code and clip.
    void RasterOnSurface(const Rect& clipRect, const std::function<void(const RasterTarget&)>& draw);
};

}  // namespace Kit
