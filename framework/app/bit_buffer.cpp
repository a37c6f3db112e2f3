// Bit-granular writing and reading of the framework's byte buffer.
#include "framework/app/bit_buffer.h"

#include <algorithm>
#include <utility>

namespace Kit {

void Buffer::Clear()
{
    // mReadPastEnd is left as it is; only ClearReadPastEnd resets it.
    mBytes.clear();
    mBitSize = 0;
    mReadPos = 0;
    mWritePos = 0;
}

void Buffer::WriteByte(uint8_t value)
{
    unsigned b = value;
    int offset = mWritePos % 8;
    // Writing 0xAB at bit 3: the value's low five bits fill bits 3..7 of the last byte, and b
    // keeps the top three bits, which start a new byte. An aligned write makes the whole value the
    // new byte.
    if (offset != 0) {
        mBytes[static_cast<size_t>(mWritePos / 8)] |= static_cast<uint8_t>(b << offset);
        b >>= 8 - offset;
    }
    mBytes.push_back(static_cast<uint8_t>(b));
    mWritePos += 8;
    // mBitSize only ever grows, so writing never shrinks the valid size.
    mBitSize = std::max(mBitSize, mWritePos);
}

int Buffer::WriteBits(uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        // A new zero byte is added whenever a bit starts a byte. Bits beyond the first 32 of a
        // larger count stay zero.
        if (mWritePos % 8 == 0)
            mBytes.push_back(0);
        if (i < 32 && ((value >> i) & 1u) != 0)
            mBytes[static_cast<size_t>(mWritePos / 8)] |= static_cast<uint8_t>(1u << (mWritePos % 8));
        ++mWritePos;
    }
    mBitSize = std::max(mBitSize, mWritePos);
    return mWritePos;
}

void Buffer::WriteInt32(int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    // Four bytes, low byte first; ReadInt32 reads them back in the same order.
    for (int shift = 0; shift < 32; shift += 8)
        WriteByte(static_cast<uint8_t>(v >> shift));
}

void Buffer::WriteText(const std::string& text)
{
    size_t length = text.size() % 65536;
    WriteByte(static_cast<uint8_t>(length & 0xFF));
    WriteByte(static_cast<uint8_t>(length >> 8));
    for (char c : text)
        WriteByte(static_cast<uint8_t>(c));
}

void Buffer::WriteByteBlock(int count, const uint8_t* bytes)
{
    for (int i = 0; i < count; ++i)
        WriteByte(bytes[i]);
}

uint8_t Buffer::ReadByte()
{
    // A negative read position gives 0 without setting mReadPastEnd.
    if (mReadPos < 0)
        return 0;
    size_t index = static_cast<size_t>(mReadPos / 8);
    int offset = mReadPos % 8;
    // An unaligned read needs the following byte too, so 8 bits are there only while both exist.
    if (static_cast<size_t>((mReadPos + 7) / 8) >= mBytes.size()) {
        mReadPastEnd = true;
        return 0;
    }
    unsigned result = mBytes[index];
    // For an unaligned read, the low bits come from the current byte shifted down and the rest
    // from the next byte. At offset 3 the result is bits 3..7 of one byte followed by bits 0..2 of
    // the next.
    if (offset != 0)
        result = (result >> offset) | (static_cast<unsigned>(mBytes[index + 1]) << (8 - offset));
    mReadPos += 8;
    return static_cast<uint8_t>(result);
}

int32_t Buffer::ReadBits(int count, bool signExtend)
{
    uint32_t result = 0;
    unsigned last = 0;
    for (int i = 0; i < count; ++i) {
        // Stopping at the end leaves mReadPos on the first missing bit, and the result holds only
        // the bits already read.
        if (mReadPos < 0 || static_cast<size_t>(mReadPos / 8) >= mBytes.size()) {
            mReadPastEnd = true;
            break;
        }
        last = (mBytes[static_cast<size_t>(mReadPos / 8)] >> (mReadPos % 8)) & 1u;
        if (last != 0 && i < 32)
            result |= 1u << i;
        ++mReadPos;
    }
    // The sign comes from the last bit read. Reading 4 bits that arrive as 1, 0, 1, 1 gives 13,
    // and the set last bit turns this into -3. A count of 32 or more adds nothing.
    if (signExtend && last != 0 && count < 32)
        result |= ~0u << count;
    return static_cast<int32_t>(result);
}

int32_t Buffer::ReadInt32()
{
    uint32_t v = 0;
    for (int shift = 0; shift < 32; shift += 8)
        v |= static_cast<uint32_t>(ReadByte()) << shift;
    return static_cast<int32_t>(v);
}

std::string Buffer::ReadText()
{
    unsigned low = ReadByte();
    unsigned high = ReadByte();
    // The two bytes are read as a signed 16-bit number, low byte first.
    int length = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
    std::string text;
    if (length > 0) {
        text.reserve(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            text.push_back(static_cast<char>(ReadByte()));
    }
    return text;
}

void Buffer::ReadByteBlock(int count, uint8_t* bytes)
{
    for (int i = 0; i < count; ++i)
        bytes[i] = ReadByte();
}

void Buffer::SetBytes(const uint8_t* bytes, size_t count)
{
    mBytes.assign(bytes, bytes + count);
    mBitSize = static_cast<int>(count * 8);
    mReadPos = 0;
    // The write position goes to the end, so a later write appends after the given bytes.
    // mReadPastEnd is not reset.
    mWritePos = mBitSize;
}

void Buffer::TakeBytes(std::vector<uint8_t> bytes)
{
    mBytes = std::move(bytes);
    mBitSize = static_cast<int>(mBytes.size() * 8);
    mReadPos = 0;
    mWritePos = mBitSize;
}

}  // namespace Kit
