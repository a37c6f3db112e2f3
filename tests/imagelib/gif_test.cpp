// GIF reader: colour tables, transparency, interlace passes, LZW clear codes and code-size cap, early ends,
// refused files.
#include "imagelib/image_test_util.h"

#include <gtest/gtest.h>

using namespace ImageTest;

namespace {

const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// Indices 0..3 in a pattern that LZW compresses into multi-character strings.
Bytes PatternIndices(int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.push_back(uint8_t((i / 3 + i / 17) % 4));
    return out;
}

std::unique_ptr<ImageLib::Image> DecodeGif(const SGifSpec& spec) { return Decode(ImageLib::DecodeGIF, MakeGif(spec)); }

}  // namespace

TEST(Gif, CompressedPictureDecodesExactly)
{
    const int w = 37, h = 29;
    Bytes indices = PatternIndices(w * h);
    for (int minSize : {2, 8}) {
        SGifSpec spec{w, h, kPalette, {}, false, -1, minSize, GifCompress(minSize, indices)};
        auto image = DecodeGif(spec);
        ASSERT_TRUE(image) << minSize;
        ASSERT_EQ(image->mWidth, w);
        ASSERT_EQ(image->mHeight, h);
        auto got = Pixels(image.get());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], Opaque(kPalette[indices[i]])) << "min size " << minSize << ", pixel " << i;
    }
}

TEST(Gif, LongRunsFillTheTableAndClearIt)
{
    // Enough varied data for the encoder to fill the table several times (clear codes mid-stream).
    const int w = 300, h = 200;
    Bytes indices;
    uint32_t seed = 1;
    for (int i = 0; i < w * h; ++i) {
        seed = seed * 1103515245u + 12345u;
        indices.push_back(uint8_t((seed >> 16) % 4));
    }
    SGifSpec spec{w, h, kPalette, {}, false, -1, 2, GifCompress(2, indices)};
    auto image = DecodeGif(spec);
    ASSERT_TRUE(image);
    auto got = Pixels(image.get());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], Opaque(kPalette[indices[i]])) << i;
}

TEST(Gif, TransparentIndexAndTables)
{
    const int w = 8, h = 2;
    Bytes indices = PatternIndices(w * h);
    const std::vector<uint32_t> local = {0x111111, 0x222222, 0x333333, 0x444444};
    struct Case {
        const char* what;
        std::vector<uint32_t> global, local;
        int transparent;
        const std::vector<uint32_t>* used;
    } cases[] = {
        {"global", kPalette, {}, -1, &kPalette},
        {"local replaces global", kPalette, local, -1, &local},
        {"transparency index 3", kPalette, {}, 3, &kPalette},
    };
    for (const Case& c : cases) {
        auto image = DecodeGif({w, h, c.global, c.local, false, c.transparent, 2, GifCompress(2, indices)});
        ASSERT_TRUE(image) << c.what;
        auto got = Pixels(image.get());
        for (size_t i = 0; i < got.size(); ++i) {
            uint32_t expected = int(indices[i]) == c.transparent ? 0 : Opaque((*c.used)[indices[i]]);
            ASSERT_EQ(got[i], expected) << c.what << ", pixel " << i;
        }
    }
}

TEST(Gif, InterlacedRowsFollowTheFourPasses)
{
    struct Case {
        int height;
        std::vector<int> order;  // picture row filled by the n-th decoded row
    } cases[] = {
        {16, {0, 8, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
        {3, {0, 2, 1}},
        {2, {0, 1}},
        {5, {0, 4, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        // Row n of the data holds colour index n, one pixel per row; with a 64-entry table every row gets
        // its own colour.
        std::vector<uint32_t> palette(64);
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = uint32_t(i);
        Bytes rows;
        for (int n = 0; n < c.height; ++n)
            rows.push_back(uint8_t(n));
        auto image = DecodeGif({1, c.height, palette, {}, true, -1, 6, GifCompress(6, rows)});
        ASSERT_TRUE(image) << c.height;
        for (int n = 0; n < c.height; ++n)
            EXPECT_EQ(image->GetBits()[c.order[size_t(n)]], Opaque(uint32_t(n))) << c.height << " rows, row " << n;
    }
}

TEST(Gif, ClearCodeMidStreamRestartsTheCodeSize)
{
    // Literal codes only: after enough of them the code size has grown; a clear must bring it back to
    // min + 1, or the codes after it would be misread.
    const int w = 40, h = 2;
    GifCodeWriter writer(2);
    Bytes expected;
    writer.Clear();
    for (int i = 0; i < w; ++i) {
        writer.Code(i % 4);
        expected.push_back(uint8_t(i % 4));
    }
    EXPECT_GT(writer.CodeSize(), 3);
    writer.Clear();
    EXPECT_EQ(writer.CodeSize(), 3);
    for (int i = 0; i < w; ++i) {
        writer.Code((i + 1) % 4);
        expected.push_back(uint8_t((i + 1) % 4));
    }
    writer.End();
    auto image = DecodeGif({w, h, kPalette, {}, false, -1, 2, writer.Data()});
    ASSERT_TRUE(image);
    auto got = Pixels(image.get());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], Opaque(kPalette[expected[i]])) << i;
}

TEST(Gif, CodesStopGrowingAtTwelveBits)
{
    // Literal codes until the table is full (code 4095 added), then codes stay 12 bits wide: a clear code
    // of 12 bits is understood and the picture goes on.
    GifCodeWriter writer(2);
    Bytes expected;
    writer.Clear();
    while (writer.NextCode() < 4096) {
        writer.Code(int(expected.size() % 4));
        expected.push_back(uint8_t(expected.size() % 4));
    }
    EXPECT_EQ(writer.CodeSize(), 12);
    const size_t beforeClear = expected.size();
    writer.Clear();
    for (int i = 0; i < 20; ++i) {
        writer.Code(3);
        expected.push_back(3);
    }
    writer.End();
    const int w = int(expected.size());
    auto image = DecodeGif({w, 1, kPalette, {}, false, -1, 2, writer.Data()});
    ASSERT_TRUE(image);
    auto got = Pixels(image.get());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], Opaque(kPalette[expected[i]])) << i;

    // Without the clear, the first code after the table is full ends the picture: the pixels up to there
    // are kept and the rest stay 0.
    GifCodeWriter noClear(2);
    noClear.Clear();
    for (size_t i = 0; i < beforeClear; ++i)
        noClear.Code(int(i % 4));
    for (int i = 0; i < 20; ++i)
        noClear.Code(3);
    noClear.End();
    auto ended = DecodeGif({w, 1, kPalette, {}, false, -1, 2, noClear.Data()});
    ASSERT_TRUE(ended);
    auto cut = Pixels(ended.get());
    for (size_t i = 0; i < cut.size(); ++i)
        ASSERT_EQ(cut[i], i < beforeClear ? Opaque(kPalette[expected[i]]) : 0u) << i;
}

TEST(Gif, EarlyEndKeepsThePartialPicture)
{
    const int w = 10, h = 6;
    // An end code after 25 of 60 pixels.
    GifCodeWriter writer(2);
    writer.Clear();
    for (int i = 0; i < 25; ++i)
        writer.Code(2);
    writer.End();
    auto image = DecodeGif({w, h, kPalette, {}, false, -1, 2, writer.Data()});
    ASSERT_TRUE(image);
    auto got = Pixels(image.get());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], i < 25 ? Opaque(kPalette[2]) : 0u) << i;

    // A file that ends inside the image data keeps the sub-blocks decoded before the cut.
    const int bw = 100, bh = 60;
    Bytes indices;
    uint32_t seed = 3;
    for (int i = 0; i < bw * bh; ++i) {
        seed = seed * 1103515245u + 12345u;
        indices.push_back(uint8_t((seed >> 16) % 4));
    }
    Bytes file = MakeGif({bw, bh, kPalette, {}, false, -1, 2, GifCompress(2, indices)});
    ASSERT_GT(file.size(), 600u);
    file.resize(file.size() - 6);
    auto truncated = Decode(ImageLib::DecodeGIF, file);
    ASSERT_TRUE(truncated);
    auto part = Pixels(truncated.get());
    EXPECT_EQ(part[0], Opaque(kPalette[indices[0]]));
    EXPECT_EQ(part[size_t(bw) * 10], Opaque(kPalette[indices[size_t(bw) * 10]]));
    EXPECT_EQ(part.back(), 0u);
}

TEST(Gif, IndexBeyondThePaletteIsTransparentBlack)
{
    // A 4-entry table, indices up to 7; and a picture without any colour table.
    Bytes indices = {0, 1, 2, 3, 4, 5, 6, 7};
    auto image = DecodeGif({8, 1, kPalette, {}, false, -1, 3, GifCompress(3, indices)});
    ASSERT_TRUE(image);
    auto got = Pixels(image.get());
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(got[i], i < 4 ? Opaque(kPalette[i]) : 0u) << i;
    auto noTable = DecodeGif({8, 1, {}, {}, false, -1, 3, GifCompress(3, indices)});
    ASSERT_TRUE(noTable);
    EXPECT_EQ(Pixels(noTable.get()), std::vector<uint32_t>(8, 0));
}

TEST(Gif, ExtensionsAndOtherBytesBeforeTheImageAreSkipped)
{
    Bytes indices = PatternIndices(12);
    Bytes file = MakeGif({4, 3, kPalette, {}, false, -1, 2, GifCompress(2, indices)});
    // After the header and the 4-entry global table: a comment, an application block, a stray byte.
    const size_t at = 13 + 12;
    Bytes extra = {0x21, 0xFE, 3, 'a', 'b', 'c', 0, 0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                   '2', '.', '0', 3, 1, 0, 0, 0, 0x21, 0x01, 2, 9, 9, 0, 0x00};
    file.insert(file.begin() + long(at), extra.begin(), extra.end());
    auto image = Decode(ImageLib::DecodeGIF, file);
    ASSERT_TRUE(image);
    auto got = Pixels(image.get());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], Opaque(kPalette[indices[i]])) << i;
}

TEST(Gif, BadFilesAreRefusedWithALogLine)
{
    Bytes good = MakeGif({4, 4, kPalette, {}, false, -1, 2, GifCompress(2, PatternIndices(16))});
    Bytes minTwelve = good;
    minTwelve[13 + 12 + 10] = 12;  // the LZW minimum code size after the image descriptor
    Bytes trailerFirst(good.begin(), good.begin() + 25);
    trailerFirst.push_back(0x3B);
    Bytes huge = MakeGif({65535, 65535, kPalette, {}, false, -1, 2, GifCompress(2, PatternIndices(16))});
    struct Case {
        const char* what;
        Bytes bytes;
        const char* logged;
    } cases[] = {
        {"empty", {}, "not a GIF file"},
        {"wrong signature", Bytes{'G', 'I', 'F', '9', '0', 'a', 0, 0, 0, 0, 0, 0, 0}, "not a GIF file"},
        {"minimum code size 12", minTwelve, "minimum code size 12"},
        {"trailer before the image", trailerFirst, "no image"},
        {"ends before the image", Bytes(good.begin(), good.begin() + 25), "no image"},
        {"zero width", MakeGif({0, 4, kPalette, {}, false, -1, 2, {}}), "picture size 0 x 4"},
        {"65535 x 65535 in a few bytes", huge, "larger than the data describe"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        auto image = Decode(ImageLib::DecodeGIF, c.bytes);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(image) << c.what;
        EXPECT_NE(log.find("(ERROR) Cannot read GIF image 'test'"), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
    }
}
