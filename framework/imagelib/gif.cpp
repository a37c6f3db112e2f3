// GIF files (87a, 89a): the first frame decoded with our own LZW decoder into 0xAARRGGBB pixels.
#include "framework/imagelib/image_codecs.h"

#include "space/foundation/base/byte_order.h"

#include <cstring>
#include <vector>

namespace ImageLib {

namespace {

constexpr int kMaxCodes = 4096;  // 12-bit codes
constexpr int kMaxMinCodeSize = 11;

// Reads the image data sub-blocks as a stream of variable-length LZW codes, least significant bit first.
class GifCodeReader {
public:
    explicit GifCodeReader(Stream::IStream& src) : mSrc(src) {}

    // The next code of `bits` bits; false when the sub-blocks end or the file does.
    bool ReadCode(int bits, int& code)
    {
        while (mBitCount < bits) {
            if (mBlockPos == mBlockSize) {
                uint8_t size = 0;
                if (mEnded || mSrc.Read(&size, 1) != 1 || size == 0 ||
                    mSrc.Read(mBlock, size) != size) {
                    mEnded = true;
                    return false;
                }
                mBlockSize = size;
                mBlockPos = 0;
            }
            mBits |= uint32_t(mBlock[mBlockPos++]) << mBitCount;
            mBitCount += 8;
        }
        code = int(mBits & ((1u << bits) - 1));
        mBits >>= bits;
        mBitCount -= bits;
        return true;
    }

private:
    Stream::IStream& mSrc;
    uint8_t mBlock[256];
    int mBlockSize = 0;
    int mBlockPos = 0;
    uint32_t mBits = 0;
    int mBitCount = 0;
    bool mEnded = false;
};

// The LZW decoder: hands out one colour index at a time until the data end.
class GifLzwDecoder {
public:
    GifLzwDecoder(Stream::IStream& src, int minCodeSize)
        : mReader(src), mMinSize(minCodeSize), mClear(1 << minCodeSize), mEnd(mClear + 1)
    {
        for (int i = 0; i < mClear; ++i)
            mSuffix[i] = uint8_t(i);
        ResetTable();
    }

    // The next colour index; false once the image has ended (end code, corrupt data, full table,
    // missing data).
    bool NextIndex(uint8_t& index)
    {
        if (mStackSize == 0 && !DecodeCode())
            return false;
        index = mStack[--mStackSize];
        return true;
    }

private:
    void ResetTable()
    {
        mCodeSize = mMinSize + 1;
        mMask = (1 << mCodeSize) - 1;
        mNext = mClear + 2;
        mOld = -1;
    }

    bool Push(uint8_t value)
    {
        if (mStackSize >= int(sizeof(mStack)))
            return false;  // a corrupt prefix chain (a loop) would never end
        mStack[mStackSize++] = value;
        return true;
    }

    bool DecodeCode()
    {
        if (mEnded)
            return false;
        int code = 0;
        for (;;) {
            if (!mReader.ReadCode(mCodeSize, code) || code > mNext || code == mEnd)
                return End();
            if (code != mClear)
                break;
            ResetTable();
        }
        if (mOld < 0) {
            Push(mSuffix[code]);
            mOld = code;
            mFirst = uint8_t(code);
            return true;
        }
        const int incoming = code;
        if (code >= mNext) {
            // The code being defined by this very step: the previous string plus its own first character.
            Push(mFirst);
            code = mOld;
        }
        while (code >= mClear) {
            if (!Push(mSuffix[code]))
                return End();
            code = mPrefix[code];
        }
        mFirst = mSuffix[code];
        if (mNext >= kMaxCodes)
            return End();  // a full table is not reused without a clear code
        if (!Push(mFirst))
            return End();
        mPrefix[mNext] = uint16_t(mOld);
        mSuffix[mNext] = mFirst;
        ++mNext;
        if ((mNext & mMask) == 0 && mNext < kMaxCodes) {
            ++mCodeSize;
            mMask += mNext;
        }
        mOld = incoming;
        return true;
    }

    bool End()
    {
        mEnded = true;
        mStackSize = 0;
        return false;
    }

    GifCodeReader mReader;
    const int mMinSize;
    const int mClear;
    const int mEnd;
    int mCodeSize = 0;
    int mMask = 0;
    int mNext = 0;
    int mOld = -1;
    uint8_t mFirst = 0;
    bool mEnded = false;
    uint16_t mPrefix[kMaxCodes] = {};
    uint8_t mSuffix[kMaxCodes] = {};
    uint8_t mStack[kMaxCodes + 1] = {};
    int mStackSize = 0;
};

bool ReadBytes(Stream::IStream& src, void* dest, uint32_t count) { return src.Read(dest, count) == count; }

bool ReadColorTable(Stream::IStream& src, uint8_t packed, std::vector<uint32_t>& table)
{
    const int entries = 2 << (packed & 7);
    uint8_t rgb[256 * 3];
    if (!ReadBytes(src, rgb, uint32_t(entries) * 3))
        return false;
    table.resize(size_t(entries));
    for (int i = 0; i < entries; ++i)
        table[size_t(i)] = 0xFF000000u | (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) |
                           rgb[i * 3 + 2];
    return true;
}

// Reads an extension's sub-blocks; the first `keep` data bytes go to `first`. False at the end of the file.
bool ReadSubBlocks(Stream::IStream& src, uint8_t* first, size_t keep)
{
    size_t kept = 0;
    for (;;) {
        uint8_t size = 0;
        uint8_t block[255];
        if (!ReadBytes(src, &size, 1))
            return false;
        if (size == 0)
            return true;
        if (!ReadBytes(src, block, size))
            return false;
        for (size_t i = 0; i < size && kept < keep; ++i)
            first[kept++] = block[i];
    }
}

}  // namespace

std::unique_ptr<Image> DecodeGIF(Stream::IStream& src, const std::string& name, const SDecodeLimits& limits)
{
    // Signature and version (6 bytes), then the logical screen descriptor (7 bytes).
    uint8_t header[13];
    if (!ReadBytes(src, header, 6) || (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0)) {
        LogReadError("GIF", name, "not a GIF file");
        return nullptr;
    }
    if (!ReadBytes(src, header + 6, 7)) {
        LogReadError("GIF", name, "file ends in the screen descriptor");
        return nullptr;
    }
    std::vector<uint32_t> palette;
    if ((header[10] & 0x80) && !ReadColorTable(src, header[10], palette)) {
        LogReadError("GIF", name, "file ends in the colour table");
        return nullptr;
    }

    int transparent = -1;
    for (bool found = false; !found;) {
        uint8_t introducer = 0;
        if (!ReadBytes(src, &introducer, 1) || introducer == 0x3B) {
            LogReadError("GIF", name, "no image in the file");
            return nullptr;
        }
        if (introducer == 0x2C) {
            found = true;
        } else if (introducer == 0x21) {
            uint8_t label = 0;
            uint8_t data[4] = {};
            if (!ReadBytes(src, &label, 1) || !ReadSubBlocks(src, data, label == 0xF9 ? 4 : 0)) {
                LogReadError("GIF", name, "file ends in an extension");
                return nullptr;
            }
            if (label == 0xF9 && (data[0] & 1))
                transparent = data[3];
        }
        // Any other byte between blocks is passed over.
    }

    uint8_t desc[9];
    if (!ReadBytes(src, desc, 9)) {
        LogReadError("GIF", name, "file ends in the image descriptor");
        return nullptr;
    }
    const int width = ReadLittleU16(desc + 4);
    const int height = ReadLittleU16(desc + 6);
    const bool interlaced = (desc[8] & 0x40) != 0;
    if ((desc[8] & 0x80) && !ReadColorTable(src, desc[8], palette)) {
        LogReadError("GIF", name, "file ends in the colour table");
        return nullptr;
    }
    uint8_t minCodeSize = 0;
    if (!ReadBytes(src, &minCodeSize, 1)) {
        LogReadError("GIF", name, "file ends before the image data");
        return nullptr;
    }
    if (minCodeSize > kMaxMinCodeSize) {
        LogReadError("GIF", name, "LZW minimum code size " + std::to_string(minCodeSize) + " above 11");
        return nullptr;
    }
    // One bit of data yields at most one code and a code at most kMaxCodes pixels: a frame larger than the
    // rest of the file could describe is refused before anything is allocated.
    const uint64_t dataBytes = uint64_t(src.Size()) - std::min<uint64_t>(src.Size(), src.Tell());
    if (uint64_t(width) * uint64_t(height) > dataBytes * 8 * kMaxCodes) {
        LogReadError("GIF", name,
                     "picture size " + std::to_string(width) + " x " + std::to_string(height) +
                         " larger than the data describe");
        return nullptr;
    }
    if (!CheckPictureSize("GIF", name, width, height, limits))
        return nullptr;

    auto image = std::make_unique<Image>(width, height);
    auto decoder = std::make_unique<GifLzwDecoder>(src, minCodeSize);
    // Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every 4th from 2, every
    // 2nd from 1. A pass whose start row is not inside the picture is passed over.
    static constexpr int kPassStart[4] = {0, 4, 2, 1};
    static constexpr int kPassStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int y = 0;
    for (int rowsDone = 0; rowsDone < height; ++rowsDone) {
        uint32_t* dst = image->GetBits() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            uint8_t index = 0;
            if (!decoder->NextIndex(index))
                return image;  // an early end keeps the rows decoded so far; the rest stay 0
            // An index outside the colour table in use (or with no table at all) is transparent black.
            dst[x] = (index == transparent || index >= palette.size()) ? 0 : palette[index];
        }
        if (!interlaced) {
            ++y;
            continue;
        }
        y += kPassStep[pass];
        while (y >= height && pass < 3) {
            ++pass;
            y = kPassStart[pass];
        }
    }
    return image;
}

}  // namespace ImageLib
