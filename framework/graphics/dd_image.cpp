// Surface life cycle of display images: creation from the bits with a colour key, nested locks,
// read-back into bits, and release.
#include "framework/graphics/dd_image.h"

#include "framework/graphics/dd_interface.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Kit {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// Gives the right shift that brings a channel's top bits down to bit 0. For example, red with top
// 24 and 5 bits is shifted right by 19, so 0x00FF0000 becomes 0x1F in its low bits. It is then
// moved left by the red shift of 11 and masked with 0xF800. The mask removes the other channels'
// bits.
int ChannelTop(int channelTopBit, int bits) { return channelTopBit - bits; }

}  // namespace

uint32_t DDImage::ArgbToSurface(uint32_t argb, const PixelFormat& d, const Platform::PixelFormat& s)
{
    // The top b bits of each 8-bit channel, moved to the channel's place; alpha is dropped.
    auto channel = [argb](int top, int bits, int shift, uint32_t mask) {
        int right = ChannelTop(top, bits);
        uint32_t v = right >= 0 ? argb >> right : argb << -right;
        return (v << shift) & mask;
    };
    return channel(24, d.mRedBits, d.mRedShift, s.mRedMask) | channel(16, d.mGreenBits, d.mGreenShift, s.mGreenMask) |
           channel(8, d.mBlueBits, d.mBlueShift, s.mBlueMask);
}

uint32_t DDImage::SurfaceToArgb(uint32_t pixel, const PixelFormat& d)
{
    // Each channel widened by zero low bits (5-6-5 white reads back as 0xFFF8FCF8); alpha is opaque.
    auto channel = [pixel](int bits, int shift) {
        uint32_t v = pixel >> shift;
        return bits <= 8 ? (v << (8 - bits)) & 0xFF : (v >> (bits - 8)) & 0xFF;
    };
    return kOpaque | (channel(d.mRedBits, d.mRedShift) << 16) | (channel(d.mGreenBits, d.mGreenShift) << 8) |
           channel(d.mBlueBits, d.mBlueShift);
}

// Without a display passed in, the image joins the application's display. Once registered, it is
// in that display's image set.
DDImage::DDImage(DDInterface* display) : MemoryImage(GetImageHost())
{
    mDDInterface = display ? display : DDInterface::GetAppDisplay();
    if (mDDInterface)
        mDDInterface->AddDDImage(this);
}

DDImage::~DDImage()
{
    if (mDDInterface) {
        // The surface is released and the image leaves the display's set under the display's lock,
        // so the set never holds a half-destroyed image.
        AutoCrit lock(mDDInterface->GetCritSect());
        mSurface.Reset();
        mDDInterface->RemoveDDImage(this);
    }
}

D3DInterface* DDImage::Drawing3D() const
{
    // Non-null only when this image's surface is the 3D draw surface. Drawing then goes through
    // the 3D back-end.
    return IsDrawSurface3D() ? mDDInterface->GetD3DInterface() : nullptr;
}

bool DDImage::IsDrawSurface3D() const
{
    return mDDInterface && mDDInterface->Is3D() && mSurface && mSurface == mDDInterface->GetDrawSurface();
}

bool DDImage::LockSurface()
{
    // The 3D draw surface is never locked here. Both lock and unlock refuse it.
    if (IsDrawSurface3D())
        return false;
    // Locks nest: only the first lock locks the surface, and the matching last unlock releases it.
    // A failed lock leaves mLockCount unchanged.
    if (mLockCount == 0) {
        mLockedSurfaceDesc = Platform::SurfaceLock();
        if (!mSurface)
            GenerateDDSurface();
        if (!mSurface)
            return false;
        if (mSurface->Lock(nullptr, mLockedSurfaceDesc, Platform::DDLOCK_WAIT) != Platform::DD_OK)
            return false;
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    if (IsDrawSurface3D())
        return false;
    --mLockCount;
    if (mLockCount == 0 && mSurface)
        mSurface->Unlock();
    return true;
}

void DDImage::SetSurface(Platform::Surface* surface)
{
    // An adopted surface is shared, which adds a reference. PurgeBits, DeleteExtraBuffers and
    // DeleteNativeData then do nothing, and BitsChanged keeps the surface. The image size is taken
    // from the surface.
    mAdopted = true;
    mSurface = Platform::RefPtr<Platform::Surface>::Share(surface);
    if (surface) {
        Platform::SurfaceDesc desc;
        surface->GetSurfaceDesc(desc);
        mWidth = desc.width;
        mHeight = desc.height;
    }
    mNoLock = false;
}

Platform::Surface* DDImage::GetSurface()
{
    if (!mSurface)
        GenerateDDSurface();
    return mSurface;
}

bool DDImage::GenerateDDSurface()
{
    if (mSurface)
        return true;
    if (!mDDInterface)
        return false;
    // Images with alpha get no surface. mSurfaceWanted is set before the surface is made, so
    // ReInit and PurgeBits can make it again later.
    CommitBits();
    if (mHasAlpha)
        return false;
    mSurfaceWanted = true;
    if (mColorTable)
        GetBits();

    Platform::SurfaceDesc desc;
    // Video or system memory, as chosen through SetVideoMemory.
    desc.caps = Platform::DDSCAPS_OFFSCREENPLAIN |
                (mVideoMemory ? Platform::DDSCAPS_VIDEOMEMORY : Platform::DDSCAPS_SYSTEMMEMORY);
    desc.width = mWidth;
    desc.height = mHeight;

    // The surface is created under the display's lock.
    AutoCrit lock(mDDInterface->GetCritSect());
    if (mDDInterface->CreateSurface(desc, mSurface.Put()) != Platform::DD_OK || !mSurface) {
        mSurface.Reset();
        return false;
    }
    if (!LockSurface())
        return false;
    const Platform::SurfaceLock& l = mLockedSurfaceDesc;
    const PixelFormat& display = mDDInterface->mPixelFormat;
    int bpp = l.format.mBitsPerPixel;
    // Only 16- and 32-bit surfaces are filled. Any other depth is unlocked and reported as a
    // failure.
    if (bpp != 16 && bpp != 32) {
        UnlockSurface();
        return false;
    }
    const uint32_t* bits = mBits.get();
    uint32_t key = 0;
    if (bits) {
        size_t count = static_cast<size_t>(mWidth) * static_cast<size_t>(std::max(mHeight, 0));
        // Both depths in the surface's own channel order, alpha dropped (a 32-bit pixel reads 0x00RRGGBB
        // on an RGB-ordered display); only the 32-bit key keeps the transparent pixel's value as it is.
        auto convert = [&](uint32_t argb) { return ArgbToSurface(argb, display, l.format); };
        if (mHasTrans) {
            // The key: the first non-opaque pixel's value, unless an opaque pixel shares it; then the
            // lowest value no visible pixel uses.
            uint32_t valueMask = bpp == 16 ? 0xFFFFu : 0xFFFFFFu;
            for (size_t i = 0; i < count; ++i)
                if ((bits[i] >> 24) < 255) {
                    key = bpp == 16 ? convert(bits[i]) : bits[i];
                    break;
                }
            bool collides = false;
            for (size_t i = 0; i < count && !collides; ++i)
                if ((bits[i] >> 24) == 255 && (convert(bits[i]) & valueMask) == (key & valueMask))
                    collides = true;
            if (collides) {
                // The table has one entry per possible value: 65,536 for 16-bit and 16,777,216 for
                // 32-bit. Only pixels with some alpha mark a value as used.
                std::vector<bool> used(static_cast<size_t>(valueMask) + 1, false);
                for (size_t i = 0; i < count; ++i)
                    if ((bits[i] >> 24) > 0)
                        used[convert(bits[i]) & valueMask] = true;
                for (uint32_t v = 0; v <= valueMask; ++v)
                    if (!used[v]) {
                        key = v;
                        break;
                    }
            }
        }
        for (int y = 0; y < mHeight; ++y) {
            const uint32_t* src = bits + static_cast<size_t>(y) * static_cast<size_t>(mWidth);
            uint8_t* row = l.bits + static_cast<ptrdiff_t>(y) * l.pitch;
            for (int x = 0; x < mWidth; ++x) {
                // Every pixel that is not fully opaque is written as the key, so the colour key
                // hides partial alpha along with full transparency.
                uint32_t v = (mHasTrans && (src[x] >> 24) < 255) ? key : convert(src[x]);
                if (bpp == 16)
                    reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(v);
                else
                    reinterpret_cast<uint32_t*>(row)[x] = v;
            }
        }
    }
    // The key is set as a range from the key to itself, so exactly one value is transparent.
    if (mHasTrans)
        mSurface->SetColorKey(key, key);
    UnlockSurface();
    return true;
}

void DDImage::DeleteDDSurface()
{
    if (!mSurface)
        return;
    // Reads the surface back into bits first when no other copy of the pixels exists, so dropping
    // the surface loses no content.
    if (!mColorTable && !mBits && !mTextureData)
        GetBits();
    mSurface.Reset();
}

void DDImage::DeleteAllNonSurfaceData()
{
    mBits.reset();
    mNativeAlphaData.reset();
    mRLAdditiveData.reset();
    mRLAlphaData.reset();
    mColorTable.reset();
    mColorIndices.reset();
}

void DDImage::SetVideoMemory(bool videoMemory)
{
    if (mVideoMemory == videoMemory)
        return;
    mVideoMemory = videoMemory;
    // Pulls the pixels into bits before the surface is dropped. The surface is made again in the
    // new memory kind when it is next asked for.
    GetBits();
    if (mSurface) {
        mSurface.Reset();
    }
}

bool DDImage::SetupColorKeyedSurface() { return GenerateDDSurface(); }

void DDImage::PurgeBits()
{
    if (mAdopted)
        return;
    mPurgeBits = true;
    CommitBits();
    // In 3D, a surface is read back and dropped. Then the base class purge handles the bits.
    if (mDDInterface && mDDInterface->Is3D()) {
        if (mSurface) {
            GetBits();
            DeleteDDSurface();
        }
        MemoryImage::PurgeBits();
        return;
    }
    // In 2D, once the wanted surface exists, it alone holds the pixels: the bits and the palette
    // data are dropped.
    if (mSurfaceWanted && GenerateDDSurface()) {
        mBits.reset();
        mColorIndices.reset();
        mColorTable.reset();
        return;
    }
    MemoryImage::PurgeBits();
}

void DDImage::DeleteExtraBuffers()
{
    if (mAdopted)
        return;
    DeleteSWBuffers();
    Delete3DBuffers();
    DeleteDDSurface();
}

void DDImage::ReInit()
{
    // The steps run in this order: palettize, then purge, then make the surface again.
    if (mWantPal)
        Palletize();
    if (mPurgeBits)
        PurgeBits();
    if (mSurfaceWanted)
        GenerateDDSurface();
}

void DDImage::BitsChanged()
{
    MemoryImage::BitsChanged();
    // New bits make the surface stale, except an adopted one, which is kept.
    if (mSurface && !mAdopted) {
        mSurface.Reset();
    }
}

void DDImage::CommitBits()
{
    // While a surface exists, the commit is skipped.
    if (mSurface)
        return;
    MemoryImage::CommitBits();
}

void DDImage::DeleteNativeData()
{
    if (mAdopted)
        return;
    if (!mBits && !mColorIndices)
        GetBits();
    mNativeAlphaData.reset();
    mRLAdditiveData.reset();
    DeleteDDSurface();
}

void DDImage::Create(int32_t width, int32_t height)
{
    mBits.reset();
    mWidth = width;
    mHeight = height;
    // BitsChanged drops any surface of the old size.
    BitsChanged();
}

uint32_t* DDImage::GetBits()
{
    if (mBits)
        return mBits.get();
    if (!mSurface)
        return MemoryImage::GetBits();
    // Reads the surface into new bits, widening each pixel with SurfaceToArgb. mNoLock or a failed
    // lock returns null. Without a display, a default PixelFormat is used.
    if (mNoLock || !LockSurface())
        return nullptr;
    uint32_t* bits = AllocateBits();
    const Platform::SurfaceLock& l = mLockedSurfaceDesc;
    const PixelFormat& display = mDDInterface ? mDDInterface->mPixelFormat : PixelFormat();
    int bpp = l.format.mBitsPerPixel;
    for (int y = 0; y < mHeight; ++y) {
        const uint8_t* row = l.bits + static_cast<ptrdiff_t>(y) * l.pitch;
        uint32_t* dst = bits + static_cast<size_t>(y) * static_cast<size_t>(mWidth);
        for (int x = 0; x < mWidth; ++x) {
            uint32_t v = bpp == 16 ? reinterpret_cast<const uint16_t*>(row)[x] : reinterpret_cast<const uint32_t*>(row)[x];
            dst[x] = SurfaceToArgb(v, display);
        }
    }
    UnlockSurface();
    return bits;
}

bool DDImage::Palletize()
{
    if (!MemoryImage::Palletize())
        return false;
    // Drops the surface after palettizing, so it is made again from the palette data.
    DeleteDDSurface();
    return true;
}

}  // namespace Kit
