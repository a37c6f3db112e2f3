// Bit buffer: bit order, sign extension, reads past the end and text lengths.
#include "framework/app/bit_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> BytesOf(const Kit::Buffer& b)
{
    return b.Bytes();
}

}  // namespace

TEST(BitBuffer, MixedBitAndByteWritesPackLeastSignificantFirst)
{
    Kit::Buffer b;
    EXPECT_EQ(b.WriteBits(5, 3), 3);
    b.WriteByte(0xFF);
    EXPECT_EQ(BytesOf(b), (std::vector<uint8_t>{0xFD, 0x07}));
    EXPECT_EQ(b.BitSize(), 11);
    EXPECT_EQ(b.ReadBits(3, false), 5);
    EXPECT_EQ(b.ReadByte(), 0xFF);

    Kit::Buffer c;
    c.WriteInt32(0x12345678);
    c.WriteText("ab");
    const uint8_t block[3] = {1, 2, 3};
    c.WriteByteBlock(3, block);
    EXPECT_EQ(BytesOf(c), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12, 2, 0, 'a', 'b', 1, 2, 3}));
    EXPECT_EQ(c.ReadInt32(), 0x12345678);
    EXPECT_EQ(c.ReadText(), "ab");
    uint8_t out[3] = {};
    c.ReadByteBlock(3, out);
    EXPECT_EQ(out[2], 3);
}

TEST(BitBuffer, FieldsRoundTripAtEveryBitOffset)
{
    struct Case {
        uint32_t value;
        int bits;
        bool signExtend;
        int32_t expected;
    };
    const Case cases[] = {
        {0x7u, 3, true, -1},        // -1 in 3 bits
        {0x7u, 3, false, 7},
        {0x3u, 3, true, 3},         // top bit 0: no extension
        {0x20u, 6, true, -32},      // the demo's signed 6-bit delta
        {0x6u, 3, true, -2},        // right double click, 3-bit two's complement
        {0xFFFFFFFFu, 32, true, -1},
        {0xABCu, 12, false, 0xABC},
    };
    for (const Case& c : cases) {
        for (int offset = 0; offset < 8; ++offset) {
            Kit::Buffer b;
            b.WriteBits(0, offset);
            b.WriteBits(c.value, c.bits);
            b.ReadBits(offset, false);
            EXPECT_EQ(b.ReadBits(c.bits, c.signExtend), c.expected) << c.value << " offset " << offset;
        }
    }
}

TEST(BitBuffer, ReadsPastTheEndOfTheBytes)
{
    // ReadBits stops at the end of the byte array, not at the bit size.
    Kit::Buffer b;
    b.WriteBits(0x3F, 6);
    b.ReadBits(6, false);
    EXPECT_EQ(b.ReadBits(4, false), 0);  // the 2 bits left are zero padding
    EXPECT_EQ(b.ReadPosition(), 8);
    EXPECT_EQ(b.ReadBits(4, false), 0);
    EXPECT_EQ(b.ReadPosition(), 8);

    Kit::Buffer c;
    c.WriteBits(0xC0, 8);
    c.ReadBits(6, false);
    EXPECT_EQ(c.ReadBits(4, false), 3);  // only 2 bits exist

    // ReadByte at bit 3 of a 1-byte buffer: 0 and no movement.
    Kit::Buffer d;
    d.WriteByte(0xFF);
    d.ReadBits(3, false);
    EXPECT_EQ(d.ReadByte(), 0);
    EXPECT_EQ(d.ReadPosition(), 3);
    d.WriteByte(0x01);
    EXPECT_EQ(d.ReadByte(), 0x3F);  // 5 ones from byte 0, bit 0 of byte 1 set
    EXPECT_EQ(d.ReadPosition(), 11);
    EXPECT_EQ(d.ReadInt32(), 0);
}

TEST(BitBuffer, TextLengthsAreSignedSixteenBit)
{
    Kit::Buffer b;
    b.WriteByte(0x00);
    b.WriteByte(0x80);  // length 0x8000: negative
    b.WriteByte('x');
    EXPECT_EQ(b.ReadText(), "");
    EXPECT_EQ(b.ReadPosition(), 16);

    Kit::Buffer c;
    c.WriteByte(5);
    c.WriteByte(0);
    c.WriteByte('h');
    EXPECT_EQ(c.ReadText(), std::string("h\0\0\0\0", 5));  // a truncated stream reads zeros

    Kit::Buffer d;
    d.WriteText(std::string(65537, 'q'));  // the length is stored modulo 65536
    EXPECT_EQ(d.Bytes()[0], 1);
    EXPECT_EQ(d.Bytes()[1], 0);
}

TEST(BitBuffer, ClearKeepsCapacityAndRestartsAtBitZero)
{
    Kit::Buffer b;
    for (int i = 0; i < 100; ++i)
        b.WriteByte(static_cast<uint8_t>(i));
    size_t capacity = b.Bytes().capacity();
    b.ReadBits(13, false);
    b.Clear();
    EXPECT_EQ(b.Bytes().capacity(), capacity);
    EXPECT_TRUE(b.Bytes().empty());
    EXPECT_EQ(b.BitSize(), 0);
    EXPECT_EQ(b.ReadPosition(), 0);
    b.WriteBits(1, 1);
    EXPECT_EQ(b.Bytes(), (std::vector<uint8_t>{1}));
    EXPECT_EQ(b.BitSize(), 1);
}
