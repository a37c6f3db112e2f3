// TGA reader and writer: round trip, row order, refused variants and sizes, failed writes.
#include "imagelib/image_test_util.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ImageTest;

namespace {

// Lays each 0xAARRGGBB pixel out as B, G, R, A bytes, the byte order of 32-bit TGA pixel data, so
// each stored pixel decodes back to the same value.
Bytes PixelBytes(const std::vector<uint32_t>& px)
{
    Bytes out;
    for (uint32_t p : px)
        out.insert(out.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
    return out;
}

}  // namespace

TEST(Tga, WriteThenReadGivesTheSamePixels)
{
    KitTest::TempDir dir;
    ImageLib::Image image(13, 7);
    auto px = Pattern(13, 7);
    std::copy(px.begin(), px.end(), image.GetBits());
    const std::string path = (dir.Path() / "round.tga").string();
    ASSERT_TRUE(ImageLib::WriteTGAImage(path, image));
    // The file is 18 header bytes plus 4 bytes per pixel: 18 + 13 * 7 * 4 = 382. The exact size
    // means the writer adds no trailing bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 18u + 13 * 7 * 4);
    auto back = ImageLib::GetTGAImage(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mWidth, 13);
    EXPECT_EQ(back->mHeight, 7);
    EXPECT_EQ(Pixels(back.get()), px);
    // The header is the uncompressed true-colour one with 8 alpha bits and the top row first.
    std::string bytes = dir.Read("round.tga");
    // Byte 2 is the image type (2, uncompressed true colour), byte 16 the bits per pixel and byte
    // 17 the descriptor: 0x28 is 0x20 for top row first plus 8 alpha bits.
    EXPECT_EQ(uint8_t(bytes[2]), 2);
    EXPECT_EQ(uint8_t(bytes[16]), 32);
    EXPECT_EQ(uint8_t(bytes[17]), 0x28);
}

TEST(Tga, RowOrderFollowsTheDescriptor)
{
    // Three rows, one pixel each.
    const std::vector<uint32_t> stored = {0xFF000001, 0xFF000002, 0xFF000003};
    struct Case {
        int descriptor;
        std::vector<uint32_t> expected;
    } cases[] = {
        {0x28, {0xFF000001, 0xFF000002, 0xFF000003}},  // top row first
        {0x08, {0xFF000003, 0xFF000002, 0xFF000001}},  // bottom-up: flipped
        {0x00, {0xFF000003, 0xFF000002, 0xFF000001}},
    };
    // Only descriptor bit 0x20 decides the row order, so 0x00 without alpha bits flips the rows
    // just as 0x08 does.
    for (const Case& c : cases) {
        auto image = Decode(ImageLib::DecodeTGA, MakeTga(1, 3, 32, c.descriptor, PixelBytes(stored)));
        ASSERT_TRUE(image) << c.descriptor;
        EXPECT_EQ(Pixels(image.get()), c.expected) << c.descriptor;
    }
    // An even height swaps every row pair, a 4-row picture included.
    auto four = Decode(ImageLib::DecodeTGA, MakeTga(1, 4, 32, 0x08, PixelBytes({1, 2, 3, 4})));
    ASSERT_TRUE(four);
    EXPECT_EQ(Pixels(four.get()), (std::vector<uint32_t>{4, 3, 2, 1}));
}

TEST(Tga, BadFilesAreRefusedWithALogLine)
{
    // A complete 2 x 2 file. Cutting its last byte keeps the header whole but leaves the pixel
    // data one byte short.
    Bytes full = MakeTga(2, 2, 32, 0x28, PixelBytes({1, 2, 3, 4}));
    struct Case {
        const char* what;
        Bytes bytes;
        const char* logged;
    } cases[] = {
        {"empty", {}, "too short for a header"},
        {"half header", Bytes(full.begin(), full.begin() + 10), "too short for a header"},
        {"truncated pixels", Bytes(full.begin(), full.end() - 1), "too short for 2 x 2 pixels"},
        {"24-bit", MakeTga(2, 2, 24, 0x20, Bytes(12, 0)), "24 bits per pixel"},
        {"right to left", MakeTga(2, 2, 32, 0x38, PixelBytes({1, 2, 3, 4})), "right-to-left"},
        {"65535 x 65535 in 100 bytes", MakeTga(65535, 65535, 32, 0x28, Bytes(82, 0)),
         "too short for 65535 x 65535 pixels"},
    };
    // Each case must give no image and log the common "Cannot read" line plus its own reason. The
    // 65535 x 65535 file is 18 header bytes plus 82 pixel bytes, 100 in all, against about 17 GB
    // that its header claims.
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        auto image = Decode(ImageLib::DecodeTGA, c.bytes);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(image) << c.what;
        EXPECT_NE(log.find("(ERROR) Cannot read TGA image 'test'"), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
    }
}

TEST(Tga, WriterRefusesSizesTheHeaderCannotHold)
{
    KitTest::TempDir dir;
    // 65536 is one more than the 16-bit width field of the header can hold, so the writer must
    // refuse before any file is created, as the exists check shows.
    ImageLib::Image wide(65536, 1);
    const std::string path = (dir.Path() / "wide.tga").string();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ImageLib::WriteTGAImage(path, wide));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("does not fit"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
}
