// PNG reader and writer: round trip and every colour type, depth and interlacing against an RGBA reference.
#include "imagelib/image_test_util.h"
#include "support/test_support.h"

#include <png.h>

#include <gtest/gtest.h>

using namespace ImageTest;

TEST(Png, WriteThenReadGivesTheSamePixels)
{
    KitTest::TempDir dir;
    ImageLib::Image image(17, 9);
    auto px = Pattern(17, 9);
    std::copy(px.begin(), px.end(), image.GetBits());
    const std::string path = (dir.Path() / "round.png").string();
    ASSERT_TRUE(ImageLib::WritePNGImage(path, image));
    auto back = ImageLib::GetPNGImage(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mWidth, 17);
    EXPECT_EQ(back->mHeight, 9);
    EXPECT_EQ(Pixels(back.get()), px);
}

namespace {

// The reference picture of the variant tests, as 8-bit RGBA samples and as 0xAARRGGBB pixels.
constexpr int kW = 11;
constexpr int kH = 10;  // more rows than one interlace pass block, so all seven passes carry pixels

Bytes RgbaSamples(const std::vector<uint32_t>& px)
{
    Bytes out;
    for (uint32_t p : px)
        out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    return out;
}

}  // namespace

TEST(Png, VariantsDecodeToTheRgbaReference)
{
    const std::vector<uint32_t> px = Pattern(kW, kH);
    std::vector<uint32_t> greyPx(px.size());
    std::vector<uint32_t> greyAlphaPx(px.size());
    Bytes grey, greyAlpha, rgb, rgba16, greyAlpha16;
    for (size_t i = 0; i < px.size(); ++i) {
        uint8_t g = uint8_t(px[i] >> 8);
        uint8_t a = uint8_t(px[i] >> 24);
        greyPx[i] = 0xFF000000u | g * 0x010101u;
        greyAlphaPx[i] = (uint32_t(a) << 24) | g * 0x010101u;
        grey.push_back(g);
        greyAlpha.insert(greyAlpha.end(), {g, a});
        greyAlpha16.insert(greyAlpha16.end(), {g, g, a, a});  // v * 257 big-endian: both bytes v
        rgb.insert(rgb.end(), {uint8_t(px[i] >> 16), uint8_t(px[i] >> 8), uint8_t(px[i])});
        for (uint8_t v : {uint8_t(px[i] >> 16), uint8_t(px[i] >> 8), uint8_t(px[i]), a})
            rgba16.insert(rgba16.end(), {v, v});
    }
    std::vector<uint32_t> opaquePx(px.size());
    for (size_t i = 0; i < px.size(); ++i)
        opaquePx[i] = px[i] | 0xFF000000u;

    // A palette picture with tRNS alpha for the first three of four entries.
    const std::vector<uint32_t> palette = {0x102030, 0xFF0000, 0x00FF80, 0xABCDEF};
    const Bytes trns = {0, 128, 200};
    Bytes indices;
    std::vector<uint32_t> palettePx;
    for (int i = 0; i < kW * kH; ++i) {
        uint8_t index = uint8_t((i * 7 / 3) % 4);
        indices.push_back(index);
        uint32_t alpha = index < trns.size() ? trns[index] : 255;
        palettePx.push_back((alpha << 24) | palette[index]);
    }

    struct Case {
        const char* what;
        SPngSpec spec;
        const std::vector<uint32_t>* expected;
    } cases[] = {
        {"rgba 8", {kW, kH, PNG_COLOR_TYPE_RGBA, 8, false, RgbaSamples(px), {}, {}}, &px},
        {"rgb 8", {kW, kH, PNG_COLOR_TYPE_RGB, 8, false, rgb, {}, {}}, &opaquePx},
        {"palette + tRNS", {kW, kH, PNG_COLOR_TYPE_PALETTE, 8, false, indices, palette, trns}, &palettePx},
        {"grey", {kW, kH, PNG_COLOR_TYPE_GRAY, 8, false, grey, {}, {}}, &greyPx},
        {"grey + alpha", {kW, kH, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, greyAlpha, {}, {}}, &greyAlphaPx},
        {"rgba 16", {kW, kH, PNG_COLOR_TYPE_RGBA, 16, false, rgba16, {}, {}}, &px},
        {"grey + alpha 16", {kW, kH, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, greyAlpha16, {}, {}}, &greyAlphaPx},
        {"rgba interlaced", {kW, kH, PNG_COLOR_TYPE_RGBA, 8, true, RgbaSamples(px), {}, {}}, &px},
        {"palette interlaced", {kW, kH, PNG_COLOR_TYPE_PALETTE, 8, true, indices, palette, trns}, &palettePx},
        {"rgba 16 interlaced", {kW, kH, PNG_COLOR_TYPE_RGBA, 16, true, rgba16, {}, {}}, &px},
    };
    for (const Case& c : cases) {
        auto image = Decode(ImageLib::DecodePNG, MakePng(c.spec));
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->mWidth, kW) << c.what;
        EXPECT_EQ(image->mHeight, kH) << c.what;
        EXPECT_EQ(Pixels(image.get()), *c.expected) << c.what;
    }
}

TEST(Png, BadFilesAreRefusedWithALogLine)
{
    const Bytes good = MakePng({4, 4, PNG_COLOR_TYPE_RGBA, 8, false, Bytes(64, 7), {}, {}});
    Bytes corrupt = good;
    corrupt[good.size() / 2] ^= 0x55;  // inside the image data: a CRC or zlib error
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not a PNG", Bytes(40, 'x')},
        {"truncated", Bytes(good.begin(), good.begin() + long(good.size()) - 20)},
        {"corrupt", corrupt},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        auto image = Decode(ImageLib::DecodePNG, c.bytes);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(image) << c.what;
        EXPECT_NE(log.find("(ERROR) Cannot read PNG image 'test'"), std::string::npos) << c.what << ": " << log;
    }
    // A size above the limit is refused from the header, before the rows are allocated.
    ImageLib::MemoryStream src(good.data(), good.size());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ImageLib::DecodePNG(src, "test", ImageLib::SDecodeLimits{15}));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("picture size 4 x 4 refused"), std::string::npos);
}

// A chunk header names the chunk's length before its bytes come: a 43-byte file naming a 1.8 GB sPLT chunk is
// refused from that header, before anything of that size is allocated.
TEST(Png, AHugeChunkIsRefusedFromItsHeader)
{
    // The signature, an 8 x 6 IHDR, then a chunk header: length 0x70000000, type sPLT, and two bytes of it.
    // (The same file is in the fuzz corpus.)
    const Bytes file = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
        0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x06,
        0x08, 0x03, 0x00, 0x00, 0x01, 0xBE, 0xDC, 0x1F, 0x5F, 0x70, 0x00, 0x00,
        0x00, 0x73, 0x50, 0x4C, 0x54, 0x3F, 0xF7,
    };
    ASSERT_EQ(file.size(), 43u);
    testing::internal::CaptureStdout();
    auto image = Decode(ImageLib::DecodePNG, file);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(image);
    EXPECT_NE(log.find("(ERROR) Cannot read PNG image 'test'"), std::string::npos) << log;
    EXPECT_NE(log.find("chunk data is too large"), std::string::npos) << log;
}
