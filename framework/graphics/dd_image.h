// An image that can also keep its pixels in a display surface in the display's own format: the
// screen, the cursor areas and every loaded image. This file holds the surface life cycle (creation
// from the bits with a colour key, locking, read-back, release); the drawing paths on the surface
// build on it.
#pragma once

#include "framework/graphics/memory_image.h"
#include "platform/surface.h"

#include <cstdint>

namespace Kit {

class DDInterface;

class DDImage : public MemoryImage {
public:
    // The display whose format, tables, lock and surfaces are used; not owned.
    DDInterface* mDDInterface = nullptr;
    // The pixels in display format (one owned reference), or null.
    Platform::Surface* mSurface = nullptr;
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
    // Nested locks: only the outermost locks the surface, only the last unlocks it. False in 3D mode
    // on the display's draw surface, or when no surface can be made or locked.
    virtual bool LockSurface();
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

    // Pixel conversions between 0xAARRGGBB and a surface pixel of the display's channel layout.
    static uint32_t ArgbToSurface(uint32_t argb, const PixelFormat& display, const Platform::PixelFormat& surface);
    static uint32_t SurfaceToArgb(uint32_t pixel, const PixelFormat& display);
};

}  // namespace Kit
