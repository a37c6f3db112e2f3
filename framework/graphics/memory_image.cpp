// Pixel storage, derived data and life cycle of the memory image.
#include "framework/graphics/memory_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/graphics/palette.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/run_length.h"

namespace Kit {

namespace {

// A null source gives null. Otherwise the result is a new array of count elements copied from the
// source, which must hold at least that many.
template <typename T>
std::unique_ptr<T[]> CopyArray(const std::unique_ptr<T[]>& from, size_t count)
{
    if (!from)
        return nullptr;
    std::unique_ptr<T[]> to(new T[count]);
    std::copy(from.get(), from.get() + count, to.get());
    return to;
}

}  // namespace

MemoryImage::MemoryImage() : MemoryImage(GetImageHost()) {}

// A null host falls back to the global one. The image registers with the host here and leaves it
// in the destructor.
MemoryImage::MemoryImage(ImageHost* app) : mApp(app ? app : GetImageHost())
{
    mApp->AddMemoryImage(this);
}

// The texture pointer is not copied, so the copy starts with no textures.
MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other),
      mBitsChangedCount(other.mBitsChangedCount),
      mTextureFlags(other.mTextureFlags),
      mForcedMode(other.mForcedMode),
      mHasTrans(other.mHasTrans),
      mHasAlpha(other.mHasAlpha),
      mIsVolatile(other.mIsVolatile),
      mPurgeBits(other.mPurgeBits),
      mWantPal(other.mWantPal),
      mBitsChanged(other.mBitsChanged),
      mApp(other.mApp),
      mNativeFormat(other.mNativeFormat),
      mNativeIsTable(other.mNativeIsTable)
{
    // A source that holds its picture only as native data or textures produces bits for the copy
    // and drops them again afterwards.
    MemoryImage& source = const_cast<MemoryImage&>(other);
    bool producedBits = false;
    if (!source.mBits && !source.mColorTable) {
        source.GetBits();
        producedBits = source.mBits != nullptr;
    }
    size_t count = other.PixelCount();
    // Copying count + 1 words carries the guard word along.
    mBits = CopyArray(other.mBits, count + 1);
    mColorTable = CopyArray(other.mColorTable, 256);
    mColorIndices = CopyArray(other.mColorIndices, count);
    // Table-form native data has 256 entries; per-pixel native data has one entry per pixel.
    mNativeAlphaData = CopyArray(other.mNativeAlphaData, other.mNativeIsTable ? 256 : count);
    mRLAlphaData = CopyArray(other.mRLAlphaData, count);
    mRLAdditiveData = CopyArray(other.mRLAdditiveData, count);
    // The source goes back to holding no bits, as it did before the copy.
    if (producedBits)
        source.mBits.reset();
    mApp->AddMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    // Textures made for this image go with it.
    if (mTextureData)
        mApp->RemoveImageTextures(this);
    mApp->RemoveMemoryImage(this);
}

// Returns zero for any non-positive dimension, so an empty image's bits are the guard word alone.
size_t MemoryImage::PixelCount() const
{
    if (mWidth <= 0 || mHeight <= 0)
        return 0;
    return static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
}

uint32_t* MemoryImage::AllocateBits()
{
    size_t count = PixelCount();
    mBits.reset(new uint32_t[count + 1]);
    mBits[count] = kMemoryImageGuard;
    return mBits.get();
}

const uint8_t* MemoryImage::AddTable() const { return mApp->GetSaturatingAddTable(); }

// Tries the sources in order: palette and indices, then per-pixel native data (converted back with
// the format it was built for), then the host's read-back from the textures. If none of these
// gives the picture, the pixels are zero.
uint32_t* MemoryImage::GetBits()
{
    if (mBits)
        return mBits.get();
    size_t count = PixelCount();
    uint32_t* bits = AllocateBits();
    if (IsPalettised()) {
        for (size_t i = 0; i < count; ++i)
            bits[i] = mColorTable[mColorIndices[i]];
        // Expanding ends the palettised form. Table-form native data is indexed through the
        // dropped indices, so it goes too.
        mColorIndices.reset();
        mColorTable.reset();
        mNativeAlphaData.reset();
        mNativeIsTable = false;
    } else if (mNativeAlphaData && !mNativeIsTable) {
        for (size_t i = 0; i < count; ++i)
            bits[i] = PixelOps::FromNative(mNativeAlphaData[i], mNativeFormat);
    } else if (!mTextureData || !mApp->ReadBackImageBits(this, bits)) {
        std::fill(bits, bits + count, 0u);
    }
    return bits;
}

void MemoryImage::BitsChanged()
{
    // Every cached form derived from the old pixels is dropped and is rebuilt on its next use.
    ++mBitsChangedCount;
    mBitsChanged = true;
    mNativeAlphaData.reset();
    mNativeIsTable = false;
    mRLAlphaData.reset();
    mRLAdditiveData.reset();
}

void MemoryImage::CommitBits()
{
    // A forced mode keeps the values SetImageMode gave.
    if (!mBitsChanged || mForcedMode)
        return;
    mHasAlpha = false;
    // Stops once both flags are set. For pixels with alpha 255, 0 and 128, transparency is set at
    // the second and alpha at the third.
    auto examine = [this](const uint32_t* px, size_t count) {
        mHasTrans = false;
        for (size_t i = 0; i < count; ++i) {
            uint32_t a = px[i] >> 24;
            if (a == 0)
                mHasTrans = true;
            else if (a != 255)
                mHasAlpha = true;
            if (mHasTrans && mHasAlpha)
                break;
        }
    };
    // Examines the bits when present, else all 256 colour table entries, used or not. With
    // neither, the image counts as transparent.
    if (mBits)
        examine(mBits.get(), PixelCount());
    else if (mColorTable)
        examine(mColorTable.get(), 256);
    else
        mHasTrans = true;
    mBitsChanged = false;
}

void MemoryImage::SetImageMode(bool hasTrans, bool hasAlpha)
{
    // From now on CommitBits returns early and keeps these values.
    mForcedMode = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetVolatile(bool isVolatile) { mIsVolatile = isVolatile; }

uint32_t* MemoryImage::GetNativeAlphaData(const PixelFormat& format)
{
    // Once built, the array is returned on later calls without being rebuilt.
    if (mNativeAlphaData)
        return mNativeAlphaData.get();
    // Commits first, so the transparency flags match the pixels being converted.
    CommitBits();
    // With a colour table, only its 256 entries are converted, and GetRLAdditiveData reaches them
    // through the indices.
    if (mColorTable) {
        mNativeAlphaData.reset(new uint32_t[256]);
        for (size_t i = 0; i < 256; ++i)
            mNativeAlphaData[i] = PixelOps::ToNative(mColorTable[i], format);
        mNativeIsTable = true;
    } else {
        const uint32_t* bits = GetBits();
        size_t count = PixelCount();
        // At least one word, so an empty image still gets a non-null array that marks the data as
        // built.
        mNativeAlphaData.reset(new uint32_t[std::max<size_t>(count, 1)]);
        for (size_t i = 0; i < count; ++i)
            mNativeAlphaData[i] = PixelOps::ToNative(bits[i], format);
        mNativeIsTable = false;
    }
    mNativeFormat = format;
    return mNativeAlphaData.get();
}

uint8_t* MemoryImage::GetRLAlphaData()
{
    if (mRLAlphaData)
        return mRLAlphaData.get();
    CommitBits();
    size_t count = PixelCount();
    std::unique_ptr<uint8_t[]> map(new uint8_t[std::max<size_t>(count, 1)]);
    // Reads whichever form holds the picture, so a palettised image, or one holding only per-pixel
    // native data, gets its map without expanding to bits.
    if (IsPalettised()) {
        for (size_t i = 0; i < count; ++i)
            map[i] = AlphaClass(mColorTable[mColorIndices[i]]);
    } else if (mNativeAlphaData && !mNativeIsTable) {
        for (size_t i = 0; i < count; ++i)
            map[i] = AlphaClass(mNativeAlphaData[i]);
    } else {
        const uint32_t* bits = GetBits();
        for (size_t i = 0; i < count; ++i)
            map[i] = AlphaClass(bits[i]);
    }
    // Input and output share the buffer, so the per-pixel bytes are turned into run lengths in
    // place.
    BuildRunLengths(map.get(), mWidth, mHeight, map.get());
    mRLAlphaData = std::move(map);
    return mRLAlphaData.get();
}

uint8_t* MemoryImage::GetRLAdditiveData(const PixelFormat& format)
{
    if (mRLAdditiveData)
        return mRLAdditiveData.get();
    const uint32_t* native = GetNativeAlphaData(format);
    size_t count = PixelCount();
    std::unique_ptr<uint8_t[]> map(new uint8_t[std::max<size_t>(count, 1)]);
    // Table-form native data is looked up through each pixel's index.
    bool throughTable = mNativeIsTable && mColorIndices;
    for (size_t i = 0; i < count; ++i) {
        uint32_t t = throughTable ? native[mColorIndices[i]] : native[i];
        // A pixel is marked 1 when any of the low 24 bits of its native word is set.
        map[i] = (t & 0xFFFFFF) == 0 ? 0 : 1;
    }
    BuildRunLengths(map.get(), mWidth, mHeight, map.get());
    mRLAdditiveData = std::move(map);
    return mRLAdditiveData.get();
}

void MemoryImage::PurgeBits()
{
    // Remembered so that ReInit purges again.
    mPurgeBits = true;
    // Without 3D, the bits give way to native data in the display format. With 3D, the bits are
    // dropped only once textures exist.
    if (!mApp->IsDisplay3D()) {
        if (!mBits && !mColorIndices)
            return;
        // The native data replaces the bits; without a display there is nothing to build it for,
        // and the bits stay.
        const PixelFormat* format = mApp->GetDisplayFormat();
        if (format) {
            GetNativeAlphaData(*format);
            mBits.reset();
        }
    } else if (mTextureData) {
        mBits.reset();
    }
    // The palettised form goes only when textures exist, since GetBits can then read the picture
    // back from them.
    if (mTextureData) {
        mColorIndices.reset();
        mColorTable.reset();
    }
}

void MemoryImage::DeleteSWBuffers()
{
    // When neither bits nor indices exist, bits are produced first, since the native data about to
    // be dropped may be the only copy of the picture.
    if (!mBits && !mColorIndices)
        GetBits();
    mNativeAlphaData.reset();
    mNativeIsTable = false;
    mRLAlphaData.reset();
    mRLAdditiveData.reset();
}

void MemoryImage::Delete3DBuffers() { mApp->RemoveImageTextures(this); }

void MemoryImage::DeleteExtraBuffers()
{
    DeleteSWBuffers();
    Delete3DBuffers();
}

void MemoryImage::ReInit()
{
    // Palettising runs before purging, so the purge sees the palettised form.
    if (mWantPal)
        Palletize();
    if (mPurgeBits)
        PurgeBits();
}

void MemoryImage::DeleteNativeData()
{
    if (!mBits && !mColorIndices)
        GetBits();
    mNativeAlphaData.reset();
    mNativeIsTable = false;
    // The run-length alpha map stays; only the native data and the additive map built from it go.
    mRLAdditiveData.reset();
}

void MemoryImage::Clear()
{
    // Calls GetBits first, so a palettised or purged picture has a buffer to clear.
    uint32_t* bits = GetBits();
    std::fill(bits, bits + PixelCount(), 0u);
    BitsChanged();
}

void MemoryImage::SetBits(const uint32_t* bits, int32_t width, int32_t height, bool commitBits)
{
    // Passing the image's own buffer changes nothing.
    if (bits == mBits.get() && bits != nullptr)
        return;
    mColorIndices.reset();
    mColorTable.reset();
    // The buffer is reused when the size is unchanged. A null source fills it with zeros.
    if (!mBits || width != mWidth || height != mHeight) {
        mWidth = width;
        mHeight = height;
        AllocateBits();
    }
    size_t count = PixelCount();
    if (bits)
        std::copy(bits, bits + count, mBits.get());
    else
        std::fill(mBits.get(), mBits.get() + count, 0u);
    mBits[count] = kMemoryImageGuard;
    BitsChanged();
    if (commitBits)
        CommitBits();
}

// No pixels are allocated here; the next GetBits makes them. Both flags start set.
void MemoryImage::Create(int32_t width, int32_t height)
{
    mBits.reset();
    // A palettised picture of the old size would be expanded into bits of the new size.
    mColorIndices.reset();
    mColorTable.reset();
    mHasTrans = true;
    mHasAlpha = true;
    mWidth = width;
    mHeight = height;
    BitsChanged();
}

bool MemoryImage::Palletize()
{
    // Commits before the bits are dropped, so the flags describe the picture the palette is built
    // from.
    CommitBits();
    // An existing colour table counts as success.
    if (mColorTable)
        return true;
    const uint32_t* bits = GetBits();
    size_t count = PixelCount();
    std::unique_ptr<uint8_t[]> indices(new uint8_t[std::max<size_t>(count, 1)]);
    std::unique_ptr<uint32_t[]> table(new uint32_t[256]);
    if (!BuildPalette(bits, indices.get(), mWidth, mHeight, table.get())) {
        // A failed build clears the wish, so ReInit does not try again.
        mWantPal = false;
        return false;
    }
    mColorIndices = std::move(indices);
    mColorTable = std::move(table);
    mBits.reset();
    mNativeAlphaData.reset();
    mNativeIsTable = false;
    // Set so that ReInit palettises again.
    mWantPal = true;
    return true;
}

}  // namespace Kit
