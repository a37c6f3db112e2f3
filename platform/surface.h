// The display layer that stands where DirectDraw stood: a display object with cooperative level and
// display mode, memory surfaces with a pitch and a pixel format, locks, blits with colour key and
// stretch, flips, a clipper, scan line and vertical blank. Presenting copies the primary surface into
// the window through SDL, scaled with the aspect kept. A test backend sets the desktop format and
// refusals, counts calls and keeps the last presented frame.
#pragma once

#include "platform/dx_results.h"
#include "platform/ref_ptr.h"
#include "platform/window.h"

#include <cstdint>
#include <vector>

namespace Platform {

struct PixelFormat {
    int32_t mBitsPerPixel = 32;
    uint32_t mRedMask = 0x00FF0000u;
    uint32_t mGreenMask = 0x0000FF00u;
    uint32_t mBlueMask = 0x000000FFu;

    static constexpr PixelFormat Rgb32() { return {32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu}; }
    static constexpr PixelFormat Bgr32() { return {32, 0x000000FFu, 0x0000FF00u, 0x00FF0000u}; }
    static constexpr PixelFormat Rgb565() { return {16, 0xF800u, 0x07E0u, 0x001Fu}; }
    static constexpr PixelFormat Rgb555() { return {16, 0x7C00u, 0x03E0u, 0x001Fu}; }
    static constexpr PixelFormat Rgb24() { return {24, 0x00FF0000u, 0x0000FF00u, 0x000000FFu}; }
    static constexpr PixelFormat Indexed8() { return {8, 0, 0, 0}; }
    bool operator==(const PixelFormat&) const = default;
};

// Surface capabilities.
enum : uint32_t {
    DDSCAPS_BACKBUFFER = 0x00000004u,
    DDSCAPS_COMPLEX = 0x00000008u,
    DDSCAPS_FLIP = 0x00000010u,
    DDSCAPS_OFFSCREENPLAIN = 0x00000040u,
    DDSCAPS_PRIMARYSURFACE = 0x00000200u,
    DDSCAPS_SYSTEMMEMORY = 0x00000800u,
    DDSCAPS_TEXTURE = 0x00001000u,
    DDSCAPS_3DDEVICE = 0x00002000u,
    DDSCAPS_VIDEOMEMORY = 0x00004000u,
};

// Cooperative levels.
enum : uint32_t { DDSCL_FULLSCREEN = 0x1u, DDSCL_NORMAL = 0x8u, DDSCL_EXCLUSIVE = 0x10u };

// Lock flags.
enum : uint32_t { DDLOCK_WAIT = 0x1u, DDLOCK_READONLY = 0x10u, DDLOCK_WRITEONLY = 0x20u };

// Blit flags and effects.
enum : uint32_t {
    DDBLT_COLORFILL = 0x00000400u,
    DDBLT_DDFX = 0x00000800u,
    DDBLT_KEYSRC = 0x00008000u,
    DDBLT_KEYSRCOVERRIDE = 0x00010000u,
    DDBLT_WAIT = 0x01000000u,
};
enum : uint32_t { DDBLTFX_ARITHSTRETCHY = 0x1u, DDBLTFX_MIRRORLEFTRIGHT = 0x2u, DDBLTFX_MIRRORUPDOWN = 0x4u };
enum : uint32_t { DDFLIP_WAIT = 0x1u };
enum : uint32_t { DDWAITVB_BLOCKBEGIN = 0x1u };

struct BltFx {
    uint32_t fxFlags = 0;
    uint32_t fillColor = 0;
    uint32_t keySrcLow = 0;
    uint32_t keySrcHigh = 0;
};

struct SurfaceDesc {
    uint32_t caps = 0;
    int width = 0;
    int height = 0;
    int backBufferCount = 0;
    bool hasPixelFormat = false;  // otherwise the primary's format
    PixelFormat format;
    int32_t pitch = 0;  // filled by GetSurfaceDesc
};

struct SurfaceLock {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    int width = 0;
    int height = 0;
    PixelFormat format;
};

class Clipper;
class DirectDraw;

// A block of pixels in one format. Reference counted: AddRef and Release as the display code expects.
class Surface {
public:
    void AddRef() { ++mRefs; }
    void Release();

    // Locks the surface (or a rectangle of it) and describes its pixels; a surface is locked once at a
    // time (a second Lock gives DDERR_SURFACEBUSY).
    HResult Lock(const IntRect* rect, SurfaceLock& out, uint32_t flags);
    HResult Unlock();
    // Copies src (or fills, with DDBLT_COLORFILL) into dst, stretching when the sizes differ and
    // skipping source pixels equal to the colour key with DDBLT_KEYSRC. Null rectangles mean the whole
    // surface. Blits to a windowed primary surface are in screen coordinates and land in the clipper's
    // window, which is then presented.
    HResult Blt(const IntRect* dst, Surface* src, const IntRect* srcRect, uint32_t flags, const BltFx* fx);
    // Swaps a full-screen primary surface with its back buffer and presents it.
    HResult Flip(uint32_t flags);
    HResult GetAttachedSurface(Surface** out);
    HResult SetColorKey(uint32_t low, uint32_t high);
    HResult GetSurfaceDesc(SurfaceDesc& out) const;
    HResult SetClipper(Clipper* clipper);
    const PixelFormat& GetPixelFormat() const { return mFormat; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    bool IsLocked() const { return mLocked; }

private:
    friend class DirectDraw;
    Surface() = default;
    ~Surface();
    void Present();

    int mRefs = 1;
    RefPtr<DirectDraw> mOwner;  // kept while the surface lives
    uint32_t mCaps = 0;
    int mWidth = 0;
    int mHeight = 0;
    int32_t mPitch = 0;
    PixelFormat mFormat;
    std::vector<uint8_t> mPixels;
    bool mLocked = false;
    bool mHasColorKey = false;
    uint32_t mColorKeyLow = 0;
    uint32_t mColorKeyHigh = 0;
    RefPtr<Surface> mBackBuffer;  // of a flipping primary
    Surface* mFrontOf = nullptr;     // the back buffer's primary (not owned)
    RefPtr<Clipper> mClipper;
};

class Clipper {
public:
    void AddRef() { ++mRefs; }
    void Release();
    HResult SetHWnd(Window* window);
    Window* GetWindow() const { return mWindow; }

private:
    friend class DirectDraw;
    Clipper() = default;
    int mRefs = 1;
    Window* mWindow = nullptr;
};

class DirectDraw {
public:
    // The display object; fails only when the video system cannot start.
    static HResult Create(DirectDraw** out);
    void AddRef() { ++mRefs; }
    void Release();

    HResult SetCooperativeLevel(Window* window, uint32_t flags);
    // Full screen only: the mode is the size of the primary surface, which the window shows scaled.
    HResult SetDisplayMode(int width, int height, int mBitsPerPixel);
    HResult RestoreDisplayMode();
    HResult CreateSurface(const SurfaceDesc& desc, Surface** out);
    HResult CreateClipper(Clipper** out);
    HResult GetMonitorFrequency(uint32_t* hertz);
    // The line being scanned out of the simulated refresh; DDERR_VERTICALBLANKINPROGRESS in the blank.
    HResult GetScanLine(uint32_t* line);
    HResult WaitForVerticalBlank(uint32_t flags);
    HResult FlipToGDISurface();
    // The current mode: the desktop's in a window, the set mode in full screen.
    HResult GetDisplayMode(SurfaceDesc& out);

private:
    friend class Surface;
    DirectDraw() = default;
    ~DirectDraw();
    int mRefs = 1;
    Window* mWindow = nullptr;
    bool mExclusive = false;
    int mModeWidth = 0;
    int mModeHeight = 0;
    int mModeBits = 0;
    Surface* mPrimary = nullptr;  // not owned; cleared when it is destroyed
};

// Shows width x height pixels (0xAARRGGBB) in a window that is not the display's, scaled with the aspect
// kept; not counted and not captured as a presented frame of the display.
void PresentToWindow(Window* window, const uint32_t* argb, int width, int height);

}  // namespace Platform
