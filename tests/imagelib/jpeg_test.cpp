// JPEG reader and writer: quality-80 round trip, grey files, CMYK refused, truncated files, bad input.
#include "imagelib/image_test_util.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ImageTest;

namespace {

// Largest and mean per-channel difference of the colour channels.
void ColourError(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int& maxErr, double& meanErr)
{
    maxErr = 0;
    long total = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16}) {
            int d = std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
            maxErr = std::max(maxErr, d);
            total += d;
        }
    meanErr = double(total) / double(a.size() * 3);
}

}  // namespace

TEST(Jpeg, QualityEightyRoundTripIsClose)
{
    KitTest::TempDir dir;
    const int w = 48, h = 40;
    ImageLib::Image image(w, h);
    auto px = Pattern(w, h);
    std::copy(px.begin(), px.end(), image.GetBits());
    const std::string path = (dir.Path() / "round.jpg").string();
    ASSERT_TRUE(ImageLib::WriteJPEGImage(path, image));
    auto back = ImageLib::GetJPEGImage(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->mWidth, w);
    ASSERT_EQ(back->mHeight, h);
    auto got = Pixels(back.get());
    for (uint32_t p : got)
        ASSERT_EQ(p >> 24, 0xFFu);  // alpha is dropped on writing and opaque on reading
    int maxErr = 0;
    double meanErr = 0;
    ColourError(px, got, maxErr, meanErr);
    EXPECT_LT(meanErr, 2.0);
    EXPECT_LT(maxErr, 24);
}

TEST(Jpeg, GreyFileGivesGreyTimes010101)
{
    const int w = 16, h = 16;
    Bytes samples;
    for (int i = 0; i < w * h; ++i)
        samples.push_back(uint8_t(i));
    auto image = Decode(ImageLib::DecodeJPEG, MakeJpeg(w, h, 1, samples, 100));
    ASSERT_TRUE(image);
    auto got = Pixels(image.get());
    for (size_t i = 0; i < got.size(); ++i) {
        const uint32_t g = got[i] & 0xFF;
        ASSERT_EQ(got[i], 0xFF000000u | g * 0x010101u) << i;
        EXPECT_NEAR(int(g), int(samples[i]), 3) << i;
    }
}

TEST(Jpeg, TruncatedFileDecodesWithTheMissingPartFilled)
{
    // Noise keeps the scan data much larger than the tables, so the cut falls inside the scan.
    const int w = 64, h = 128;
    Bytes samples;
    uint32_t seed = 7;
    for (int i = 0; i < w * h; ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint8_t noise = uint8_t((seed >> 16) % 5);
        samples.insert(samples.end(), {uint8_t(200 + noise), uint8_t(40 + noise), uint8_t(90 + noise)});
    }
    Bytes file = MakeJpeg(w, h, 3, samples, 90);
    file.resize(file.size() * 2 / 3);
    testing::internal::CaptureStdout();
    auto image = Decode(ImageLib::DecodeJPEG, file);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mWidth, w);
    EXPECT_EQ(image->mHeight, h);
    // The first row came from the data.
    const uint32_t first = image->GetBits()[0];
    EXPECT_NEAR(int((first >> 16) & 0xFF), 202, 8);
    EXPECT_NEAR(int((first >> 8) & 0xFF), 42, 8);
    EXPECT_NEAR(int(first & 0xFF), 92, 8);
}

TEST(Jpeg, BadFilesAreRefusedWithALogLine)
{
    const Bytes cmyk = MakeJpeg(8, 8, 4, Bytes(8 * 8 * 4, 100));
    const Bytes good = MakeJpeg(8, 8, 3, Bytes(8 * 8 * 3, 100));
    // The same few hundred bytes naming an 8000 x 8000 picture in their frame header (FF C0, length,
    // precision, height, width): refused before 256 MB are asked for.
    Bytes huge = good;
    for (size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 8000 >> 8;
            huge[i + 6] = huge[i + 8] = 8000 & 0xFF;
            break;
        }
    struct Case {
        const char* what;
        Bytes bytes;
        const char* logged;
    } cases[] = {
        {"empty", {}, "Cannot read JPEG image 'test'"},
        {"not a JPEG", Bytes(64, 'x'), "Cannot read JPEG image 'test'"},
        {"CMYK", cmyk, "CMYK and YCCK are not read"},
        {"header only", Bytes(good.begin(), good.begin() + 2), "Cannot read JPEG image 'test'"},
        {"huge picture in a small file", huge, "picture size 8000 x 8000 larger than the data describe"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        auto image = Decode(ImageLib::DecodeJPEG, c.bytes);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(image) << c.what;
        EXPECT_NE(log.find("(ERROR) "), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
    }
}
