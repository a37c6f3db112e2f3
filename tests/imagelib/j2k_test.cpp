// JPEG-2000 reader: code streams and JP2 files, component mapping, precision and component limits.
#include "imagelib/image_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace ImageTest;

namespace {

// The picture size shared by every test here, giving 63 samples per plane.
constexpr int kW = 9;
constexpr int kH = 7;

// Each plane gets a different linear ramp modulo 2^precision. At 8 bits, index 5 gives 65 in plane
// 0 and (150 + 50) % 256 = 200 in plane 1.
std::vector<std::vector<int>> Planes(int count, int precision = 8)
{
    std::vector<std::vector<int>> planes(static_cast<size_t>(count));
    const int max = (1 << precision) - 1;
    for (int c = 0; c < count; ++c)
        for (int i = 0; i < kW * kH; ++i)
            planes[size_t(c)].push_back((i * (13 + 17 * c) + c * 50) % (max + 1));
    return planes;
}

}  // namespace

// Checks both a raw code stream and a JP2 file. One or two components give grey copied into R, G
// and B; three or more give R, G and B from the first three.
TEST(Jpeg2000, ComponentsMapToChannels)
{
    for (bool jp2 : {false, true}) {
        for (int count : {1, 2, 3, 4}) {
            auto planes = Planes(count);
            auto image = Decode(ImageLib::DecodeJPEG2000, MakeJpeg2000(kW, kH, 8, planes, jp2));
            ASSERT_TRUE(image) << count << " components, jp2 " << jp2;
            ASSERT_EQ(image->mWidth, kW);
            ASSERT_EQ(image->mHeight, kH);
            auto got = Pixels(image.get());
            for (size_t i = 0; i < got.size(); ++i) {
                uint32_t expected = 0;
                if (count >= 3)
                    expected = (uint32_t(planes[0][i]) << 16) | (uint32_t(planes[1][i]) << 8) | uint32_t(planes[2][i]);
                else
                    expected = uint32_t(planes[0][i]) * 0x010101u;
                // Without an alpha component alpha is 255; otherwise the 4th (or the 2nd of two) gives it.
                const uint32_t alpha = count == 4 ? uint32_t(planes[3][i]) : count == 2 ? uint32_t(planes[1][i]) : 255;
                ASSERT_EQ(got[i], (alpha << 24) | expected) << count << " components, jp2 " << jp2 << ", pixel " << i;
            }
        }
    }
}

// Samples of 4 bits are expected to move into the top of each byte. At index 5 the planes hold 1,
// 8 and 15, which gives 0xFF1080F0.
TEST(Jpeg2000, LowPrecisionIsScaledUp)
{
    auto planes = Planes(3, 4);
    auto image = Decode(ImageLib::DecodeJPEG2000, MakeJpeg2000(kW, kH, 4, planes, false));
    ASSERT_TRUE(image);
    auto got = Pixels(image.get());
    EXPECT_EQ(got[5], 0xFF000000u | (uint32_t(planes[0][5]) << 20) | (uint32_t(planes[1][5]) << 12) |
                          (uint32_t(planes[2][5]) << 4));
}

// The picture and tile sizes of the SIZ segment rewritten in place (fields from its start, big-endian).
Bytes WithTiling(Bytes bytes, uint32_t width, uint32_t height, uint32_t tileWidth, uint32_t tileHeight)
{
    // The SOC marker immediately followed by the SIZ marker, which opens the main header in both a
    // raw code stream and the code stream inside a JP2 file.
    const uint8_t start[4] = {0xFF, 0x4F, 0xFF, 0x51};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(start), std::end(start));
    EXPECT_NE(at, bytes.end());
    // Skips the two markers, Lsiz and Rsiz (8 bytes) to reach Xsiz. The six 32-bit fields are
    // Xsiz, Ysiz, the picture offsets (set to 0), XTsiz and YTsiz; the tile offsets are left as
    // encoded.
    const size_t siz = size_t(at - bytes.begin()) + 8;
    const uint32_t fields[] = {width, height, 0, 0, tileWidth, tileHeight};
    for (size_t f = 0; f < 6; ++f)
        for (size_t b = 0; b < 4; ++b)
            bytes[siz + 4 * f + b] = uint8_t(fields[f] >> (24 - 8 * b));
    return bytes;
}

TEST(Jpeg2000, BadFilesAreRefusedWithALogLine)
{
    const Bytes good = MakeJpeg2000(kW, kH, 8, Planes(3), false);
    const Bytes goodJp2 = MakeJpeg2000(kW, kH, 8, Planes(3), true);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* logged;
    } cases[] = {
        {"16-bit component", MakeJpeg2000(kW, kH, 16, Planes(1, 16), false), "has 16 bits"},
        {"5 components", MakeJpeg2000(kW, kH, 8, Planes(5), false), "5 components"},
        {"empty", {}, "neither a JP2 file nor"},
        {"not JPEG-2000", Bytes(64, 'x'), "neither a JP2 file nor"},
        {"truncated header", Bytes(good.begin(), good.begin() + 20), "Cannot read JPEG-2000 image 'test'"},
        // A header of a few bytes naming millions of tiles is refused before the decoder allocates them.
        {"4,000,000 tiles", WithTiling(good, 2000, 2000, 1, 1), "4000000 tiles (at most 4096 are read)"},
        {"4,000,000 tiles in a JP2 file", WithTiling(goodJp2, 2000, 2000, 1, 1), "4000000 tiles"},
        {"tile of width 0", WithTiling(good, kW, kH, 0, 4), "invalid picture or tile size"},
        // A few hundred bytes naming a picture of 8000 x 8000 in one tile: refused before 256 MB are asked for.
        {"8000 x 8000 in one tile", WithTiling(good, 8000, 8000, 8000, 8000), "larger than the data describe"},
        {"8000 x 8000 in a JP2 file", WithTiling(goodJp2, 8000, 8000, 8000, 8000), "larger than the data describe"},
    };
    for (const Case& c : cases) {
        // The reader logs to stdout. Every case must return null, log the shared line naming
        // 'test', and log its own text.
        testing::internal::CaptureStdout();
        auto image = Decode(ImageLib::DecodeJPEG2000, c.bytes);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(image) << c.what;
        EXPECT_NE(log.find("(ERROR) Cannot read JPEG-2000 image 'test'"), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
    }
}
