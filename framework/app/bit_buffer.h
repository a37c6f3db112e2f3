// A growable byte array written and read bit by bit (least significant bit first); carries demo streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class Buffer {
public:
    Buffer() = default;
    virtual ~Buffer() = default;

    // Empties the bytes (keeping their capacity) and sets every position back to bit 0.
    void Clear();

    void WriteByte(uint8_t value);
    // Appends the low `count` bits of `value`, least significant first; returns the new write position.
    int WriteBits(uint32_t value, int count);
    void WriteInt32(int32_t value);
    // A 16-bit length (the text's length modulo 65536), then the characters.
    void WriteText(const std::string& text);
    void WriteByteBlock(int count, const uint8_t* bytes);

    // 0 without moving when the byte array does not hold the 8 bits (an unaligned read needs two bytes).
    uint8_t ReadByte();
    // Up to `count` bits; stops at the end of the byte array. With signExtend, a last bit of 1 sets bits
    // count..31 of the result.
    int32_t ReadBits(int count, bool signExtend);
    int32_t ReadInt32();
    // A signed 16-bit length followed by that many characters; a length of 0 or less gives "".
    std::string ReadText();
    void ReadByteBlock(int count, uint8_t* bytes);

    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    // Replaces the contents with the given bytes, all valid, read and write positions at 0.
    void SetBytes(const uint8_t* bytes, size_t count);
    // The same, taking the bytes over without a copy (a demo's stream may be tens of megabytes).
    void TakeBytes(std::vector<uint8_t> bytes);
    int BitSize() const { return mBitSize; }
    int ReadPosition() const { return mReadPos; }
    void SetReadPosition(int bit) { mReadPos = bit; }
    // Whether a read since the last ClearReadPastEnd wanted bits beyond the end of the byte array (and so got
    // zeros for them).
    bool ReadPastEnd() const { return mReadPastEnd; }
    void ClearReadPastEnd() { mReadPastEnd = false; }
    int WritePosition() const { return mWritePos; }
    // Bytes needed to hold every valid bit: (bit size + 7) / 8.
    int DataSize() const { return (mBitSize + 7) / 8; }

private:
    std::vector<uint8_t> mBytes;
    int mBitSize = 0;
    int mReadPos = 0;
    int mWritePos = 0;
    bool mReadPastEnd = false;
};

}  // namespace Kit
