// The memory image: bits with the guard word, transparency flags, derived data, palettising, native
// alpha data, copies, and the drawing operations' bookkeeping.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "framework/graphics/image_host.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/pixel_ops.h"

namespace {

using Kit::Color;
using Kit::MemoryImage;
using Kit::PixelFormat;
using Kit::Rect;

// A host that keeps the image set, a display format and a 3D flag the test chooses.
class TestHost : public Kit::ImageHost {
public:
    // Mirrors the host's image set: a MemoryImage adds itself when constructed and removes itself
    // when destroyed.
    std::set<MemoryImage*> mImages;
    const PixelFormat* mFormat = nullptr;
    bool m3D = false;
    // Counts read-back requests. ReadBackImageBits here always returns false, so no pixels ever
    // come back from the display.
    int mReadBacks = 0;
    int mRemovedTextures = 0;

    void AddMemoryImage(MemoryImage* image) override { mImages.insert(image); }
    void RemoveMemoryImage(MemoryImage* image) override { mImages.erase(image); }
    // A null mFormat means no display format. Tests point it at a local PixelFormat that must
    // outlive the images using it.
    const PixelFormat* GetDisplayFormat() const override { return mFormat; }
    bool IsDisplay3D() const override { return m3D; }
    bool ReadBackImageBits(MemoryImage*, uint32_t*) override
    {
        ++mReadBacks;
        return false;
    }
    void RemoveImageTextures(MemoryImage*) override { ++mRemovedTextures; }
};

// Copies width * height pixels and leaves out the guard word after them. GetBits may first rebuild
// the pixels from palettised or native data.
std::vector<uint32_t> BitsOf(MemoryImage& image)
{
    uint32_t* b = image.GetBits();
    return std::vector<uint32_t>(b, b + size_t(image.mWidth) * image.mHeight);
}

TEST(MemoryImage, NewImageHasZeroBitsAndGuardAndJoinsTheSet)
{
    TestHost host;
    {
        MemoryImage image(&host);
        EXPECT_EQ(host.mImages.count(&image), 1u);
        EXPECT_EQ(image.mWidth, 0);
        EXPECT_EQ(image.mNumRows, 1);
        EXPECT_EQ(image.mBitsChangedCount, 0);
        EXPECT_FALSE(image.mHasTrans);

        // Create only records the size and sets both transparency flags. GetBits then allocates w
        // * h zero pixels plus a guard word, here at index 6.
        image.Create(3, 2);
        EXPECT_EQ(image.mBits, nullptr);
        EXPECT_TRUE(image.mHasTrans);
        EXPECT_TRUE(image.mHasAlpha);
        uint32_t* bits = image.GetBits();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(bits[i], 0u) << i;
        EXPECT_EQ(bits[6], 0x4BEEFADEu);
    }
    // Destroying the image at the end of the scope takes it out of the host's set.
    EXPECT_TRUE(host.mImages.empty());
}

TEST(MemoryImage, CommitBitsSetsTheFlags)
{
    // Alpha 0 sets mHasTrans, and any alpha strictly between 0 and 255 sets mHasAlpha. Alpha 0x01
    // is therefore translucent, which gives the last case both flags.
    struct Case {
        std::vector<uint32_t> pixels;
        bool hasTrans, hasAlpha;
    } cases[] = {
        {{0x00000000, 0xFF000000}, true, false},
        {{0x80000000, 0x80FFFFFF}, false, true},
        {{0xFF000000, 0xFF123456}, false, false},
        {{0x00000000, 0x01000000}, true, true},
    };
    TestHost host;
    for (const Case& c : cases) {
        MemoryImage image(&host);
        // Passing true commits at once: the flags are computed and mBitsChanged is cleared.
        image.SetBits(c.pixels.data(), int32_t(c.pixels.size()), 1, true);
        EXPECT_EQ(image.mHasTrans, c.hasTrans);
        EXPECT_EQ(image.mHasAlpha, c.hasAlpha);
        EXPECT_FALSE(image.mBitsChanged);
    }

    // A forced mode is never recomputed.
    MemoryImage forced(&host);
    // SetImageMode fixes both flags. A later commit of transparent pixels neither recomputes them
    // nor clears mBitsChanged.
    forced.SetImageMode(false, false);
    const uint32_t translucent[2] = {0x00000000, 0x80000000};
    forced.SetBits(translucent, 2, 1, true);
    EXPECT_FALSE(forced.mHasTrans);
    EXPECT_FALSE(forced.mHasAlpha);
    EXPECT_TRUE(forced.mBitsChanged);

    // A palettised image is examined over its 256 table entries (the spare ones are 0: transparent).
    MemoryImage pal(&host);
    const uint32_t opaque[2] = {0xFF000000, 0xFF00FF00};
    pal.SetBits(opaque, 2, 1, true);
    ASSERT_TRUE(pal.Palletize());
    // Setting mBitsChanged by hand makes CommitBits examine the colour table instead of the
    // pixels.
    pal.mBitsChanged = true;
    pal.CommitBits();
    EXPECT_TRUE(pal.mHasTrans);
    EXPECT_FALSE(pal.mHasAlpha);
}

TEST(MemoryImage, RunLengthAlphaData)
{
    // Builds an image of width w from px and returns one run-length byte per pixel.
    auto rl = [](std::vector<uint32_t> px, int32_t w) {
        TestHost host;
        MemoryImage image(&host);
        image.SetBits(px.data(), w, int32_t(px.size()) / w, true);
        uint8_t* m = image.GetRLAlphaData();
        return std::vector<uint8_t>(m, m + px.size());
    };
    const uint32_t T = 0x00000000, O = 0xFF000000, H = 0x80000000;
    // Each byte is the number of same-class pixels from that pixel to the end of its run. In
    // {T,T,O}, the transparent pair reads 2,1 and the opaque pixel reads 1.
    EXPECT_EQ(rl({T, T, O}, 3), (std::vector<uint8_t>{2, 1, 1}));
    EXPECT_EQ(rl({T, O, O}, 3), (std::vector<uint8_t>{1, 2, 1}));
    // Runs end at the end of each row; translucent is a class of its own.
    EXPECT_EQ(rl({H, H, O, O, O, H}, 3), (std::vector<uint8_t>{2, 1, 1, 2, 1, 1}));
    // With width 1, every row is a single pixel, so every run is 1.
    EXPECT_EQ(rl({T, O, H}, 1), (std::vector<uint8_t>{1, 1, 1}));

    // Runs are capped at 255. In a 300-pixel opaque row, pixels 0 to 45 each have at least 255 to
    // go and read 255. The remaining 254 pixels count down from 254 to 1.
    std::vector<uint32_t> row(300, O);
    std::vector<uint8_t> want(46, 255);
    for (int v = 254; v >= 1; --v)
        want.push_back(uint8_t(v));
    EXPECT_EQ(rl(row, 300), want);
}

TEST(MemoryImage, RunLengthDataOfPalettisedAndNativeForms)
{
    TestHost host;
    MemoryImage image(&host);
    const uint32_t px[4] = {0x00FFFFFF, 0xFF000000, 0xFF102030, 0x80000000};
    image.SetBits(px, 4, 1, true);
    ASSERT_TRUE(image.Palletize());
    EXPECT_EQ(image.mBits, nullptr);
    uint8_t* alpha = image.GetRLAlphaData();
    // The transparent pixel is 1, the two opaque pixels form a run of 2, and the translucent pixel
    // is 1. These are computed through the indices, because mBits is null.
    EXPECT_EQ((std::vector<uint8_t>(alpha, alpha + 4)), (std::vector<uint8_t>{1, 2, 1, 1}));
    // Additive classes: black (nothing to add) or not, from the native data through the indices.
    uint8_t* add = image.GetRLAdditiveData(PixelFormat::Argb8888());
    // Pixels 0 and 1 share a class and pixel 2 is in the other, so the black pixel at index 3
    // starts a fresh run: 2,1,1,1.
    EXPECT_EQ((std::vector<uint8_t>(add, add + 4)), (std::vector<uint8_t>{2, 1, 1, 1}));
    EXPECT_TRUE(image.IsPalettised()) << "derived data must not un-palettise the image";

    // BitsChanged drops every derived form and counts the change.
    int32_t count = image.mBitsChangedCount;
    image.BitsChanged();
    EXPECT_EQ(image.mBitsChangedCount, count + 1);
    EXPECT_EQ(image.mRLAlphaData, nullptr);
    EXPECT_EQ(image.mRLAdditiveData, nullptr);
    EXPECT_EQ(image.mNativeAlphaData, nullptr);
}

TEST(MemoryImage, PalettiseLimitAndUnpalettise)
{
    TestHost host;
    // 256 grey levels give exactly 256 distinct colours, which fills the table.
    std::vector<uint32_t> px(256);
    for (uint32_t i = 0; i < 256; ++i)
        px[i] = 0xFF000000u | (i * 0x010101u);
    MemoryImage image(&host);
    image.SetBits(px.data(), 16, 16, true);
    ASSERT_TRUE(image.Palletize());
    EXPECT_TRUE(image.mWantPal);
    EXPECT_EQ(image.mBits, nullptr);
    // Calling Palletize on an image that is already palettised still returns true.
    EXPECT_TRUE(image.Palletize()) << "already palettised";
    // GetBits brings the pixels back and stops the image being palettised.
    EXPECT_EQ(BitsOf(image), px);
    EXPECT_EQ(image.mColorTable, nullptr);
    EXPECT_EQ(image.mColorIndices, nullptr);
    // The rebuilt array ends with the guard word at index 256.
    EXPECT_EQ(image.GetBits()[256], 0x4BEEFADEu);

    // A 257th distinct colour: failure, with the bits untouched.
    px.push_back(0x12345678);
    MemoryImage many(&host);
    many.SetBits(px.data(), 257, 1, true);
    // The failed Palletize leaves the same array in place and clears mWantPal.
    uint32_t* before = many.GetBits();
    EXPECT_FALSE(many.Palletize());
    EXPECT_FALSE(many.mWantPal);
    EXPECT_EQ(many.GetBits(), before);
    EXPECT_EQ(BitsOf(many), px);
    EXPECT_EQ(many.mColorTable, nullptr);
}

TEST(MemoryImage, NativeAlphaDataRoundTripsThroughGetBits)
{
    struct Case {
        const char* name;
        PixelFormat format;
        int step;  // one unit of the channel's precision
    } cases[] = {{"32-bit", PixelFormat::Argb8888(), 1}, {"565", PixelFormat::Rgb565(), 8}};
    std::vector<uint32_t> px;
    for (uint32_t a : {0u, 1u, 127u, 128u, 254u, 255u})
        for (uint32_t c : {0u, 9u, 100u, 200u, 255u})
            px.push_back(Kit::PixelOps::Pack(a, c, 255 - c, c / 3));
    for (const Case& c : cases) {
        TestHost host;
        host.mFormat = &c.format;
        MemoryImage image(&host);
        image.SetBits(px.data(), int32_t(px.size()), 1, true);
        const uint32_t* native = image.GetNativeAlphaData(c.format);
        // The last pixel of the native data must equal PixelOps::ToNative of the source pixel for
        // that format.
        EXPECT_EQ(native[px.size() - 1], Kit::PixelOps::ToNative(px.back(), c.format)) << c.name;
        // Purging keeps only the native data; GetBits rebuilds the pixels from it.
        image.PurgeBits();
        EXPECT_TRUE(image.mPurgeBits);
        ASSERT_EQ(image.mBits, nullptr) << c.name;
        std::vector<uint32_t> back = BitsOf(image);
        EXPECT_NE(image.mNativeAlphaData, nullptr) << "the native data stays";
        for (size_t i = 0; i < px.size(); ++i) {
            uint32_t a = px[i] >> 24;
            ASSERT_EQ(back[i] >> 24, a) << c.name;
            for (int shift : {16, 8, 0}) {
                int want = int((px[i] >> shift) & 0xFF);
                int got = int((back[i] >> shift) & 0xFF);
                // A rebuilt channel may only lose value, by at most 256 * step / (alpha + 1) +
                // step. For 565 at alpha 127 that is 2048 / 128 + 8 = 24. At alpha 0 the bound is
                // so large that any channel value passes.
                int tolerance = 256 * c.step / int(a + 1) + c.step;
                EXPECT_LE(got, want) << c.name << " pixel " << i;
                EXPECT_LE(want - got, tolerance) << c.name << " pixel " << i;
                // Only opaque pixels in the 32-bit format must come back unchanged; 565 loses low
                // bits even when opaque.
                if (a == 255 && c.step == 1) {
                    EXPECT_EQ(got, want) << c.name << " opaque pixels come back exactly";
                }
            }
        }
    }
}

// With no display format, PurgeBits has no native form to keep, so mBits stays.
TEST(MemoryImage, PurgeWithoutDisplayKeepsTheBits)
{
    TestHost host;
    MemoryImage image(&host);
    const uint32_t px[2] = {0xFF102030, 0x80405060};
    image.SetBits(px, 2, 1, true);
    image.PurgeBits();
    EXPECT_NE(image.mBits, nullptr);
    EXPECT_EQ(BitsOf(image), (std::vector<uint32_t>{0xFF102030, 0x80405060}));

    // In 3D mode without textures the bits stay as well; ReInit repeats the purge.
    host.m3D = true;
    image.ReInit();
    EXPECT_NE(image.mBits, nullptr);
    // DeleteExtraBuffers asks the host to remove this image's textures, exactly once.
    image.DeleteExtraBuffers();
    EXPECT_EQ(host.mRemovedTextures, 1);
}

TEST(MemoryImage, SetBitsAndCopies)
{
    TestHost host;
    MemoryImage image(&host);
    const uint32_t px[6] = {1, 2, 3, 4, 5, 6};
    // Passing false leaves mBitsChanged set. The pixels are copied into an array whose guard word
    // sits at index 3 * 2 = 6.
    image.SetBits(px, 3, 2, false);
    EXPECT_TRUE(image.mBitsChanged);
    EXPECT_EQ(image.mBits[6], 0x4BEEFADEu);
    int32_t count = image.mBitsChangedCount;
    image.SetBits(image.GetBits(), 3, 2, true);  // its own array: nothing at all
    EXPECT_EQ(image.mBitsChangedCount, count);
    EXPECT_TRUE(image.mBitsChanged);

    // A copy of a palettised image gets table and indices, and neither image gains bits.
    const uint32_t two[4] = {0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF};
    MemoryImage pal(&host);
    pal.mFilePath = "ships/a.png";
    pal.mDrawn = true;
    pal.SetBits(two, 2, 2, true);
    ASSERT_TRUE(pal.Palletize());
    // The copy registers with the same host and gets its own colour table, not a shared one.
    MemoryImage copy(pal);
    EXPECT_EQ(host.mImages.count(&copy), 1u);
    EXPECT_EQ(copy.mBits, nullptr);
    EXPECT_EQ(pal.mBits, nullptr);
    ASSERT_NE(copy.mColorTable, nullptr);
    EXPECT_NE(copy.mColorTable.get(), pal.mColorTable.get());
    EXPECT_TRUE(copy.mFilePath.empty());
    EXPECT_FALSE(copy.mDrawn);
    // Reading the copy's bits rebuilds them from its table and indices.
    EXPECT_EQ(BitsOf(copy), (std::vector<uint32_t>(two, two + 4)));

    // A source held only as native data lends the copy its bits and drops them again.
    PixelFormat format = PixelFormat::Argb8888();
    host.mFormat = &format;
    MemoryImage native(&host);
    const uint32_t opaque[2] = {0xFF112233, 0xFF445566};
    native.SetBits(opaque, 2, 1, true);
    // With a format set, PurgeBits keeps only the native data and drops mBits.
    native.PurgeBits();
    ASSERT_EQ(native.mBits, nullptr);
    // The copy rebuilds the source's pixels, copies them and drops them from the source again.
    // Only copy2 holds bits, with its guard word at index 2.
    MemoryImage copy2(native);
    EXPECT_EQ(native.mBits, nullptr);
    ASSERT_NE(copy2.mBits, nullptr);
    EXPECT_EQ(copy2.mBits[0], 0xFF112233u);
    EXPECT_EQ(copy2.mBits[2], 0x4BEEFADEu);
}

TEST(MemoryImage, ClearAndDeleteData)
{
    TestHost host;
    MemoryImage image(&host);
    const uint32_t px[2] = {0xFF102030, 0x80405060};
    image.SetBits(px, 2, 1, true);
    // Both derived forms are built so that the two deletes below can be told apart.
    image.GetRLAlphaData();
    image.GetNativeAlphaData(PixelFormat::Argb8888());
    image.DeleteNativeData();
    EXPECT_EQ(image.mNativeAlphaData, nullptr);
    EXPECT_NE(image.mRLAlphaData, nullptr) << "the run-length alpha data stays";
    image.DeleteSWBuffers();
    EXPECT_EQ(image.mRLAlphaData, nullptr);
    // Clear zeroes the pixels and marks them changed without committing them.
    image.Clear();
    EXPECT_EQ(BitsOf(image), (std::vector<uint32_t>{0, 0}));
    EXPECT_TRUE(image.mBitsChanged);
}

// ---- Drawing through the image ----

struct Canvas {
    TestHost host;
    // host is declared first, so it is constructed before the image that registers with it and
    // destroyed after it.
    MemoryImage image{&host};
    Canvas(int32_t w, int32_t h, uint32_t fill)
    {
        std::vector<uint32_t> px(size_t(w) * h, fill);
        // Committing computes the flags from the fill, so an opaque fill gives an image without
        // alpha or transparency.
        image.SetBits(px.data(), w, h, true);
    }
};

TEST(MemoryImageDraw, FillRectIgnoresTheDrawMode)
{
    Canvas a(3, 3, 0x40102030), b(3, 3, 0x40102030);
    a.image.FillRect(Rect(0, 0, 2, 2), Color(200, 100, 50, 128), Kit::DRAWMODE_NORMAL);
    b.image.FillRect(Rect(0, 0, 2, 2), Color(200, 100, 50, 128), Kit::DRAWMODE_ADDITIVE);
    EXPECT_EQ(BitsOf(a.image), BitsOf(b.image));
    // The count rises once for the committed SetBits and once for FillRect.
    EXPECT_EQ(a.image.mBitsChangedCount, 2);  // SetBits, FillRect
}

TEST(MemoryImageDraw, AntiAliasedAdditiveLineCountsAChangeOnly)
{
    Canvas c(5, 5, 0xFF000000);
    int32_t count = c.image.mBitsChangedCount;
    c.image.DrawLineAA(0, 0, 4, 3, Color::White, Kit::DRAWMODE_ADDITIVE);
    EXPECT_EQ(BitsOf(c.image), std::vector<uint32_t>(25, 0xFF000000));
    EXPECT_EQ(c.image.mBitsChangedCount, count + 1);
    c.image.DrawLine(0, 0, 4, 2, Color::White, Kit::DRAWMODE_NORMAL);
    // DrawLine from (0,0) to (4,2) ends at row 2, column 4, which is index 5 * 2 + 4 = 14.
    EXPECT_EQ(c.image.GetBits()[5 * 2 + 4], 0xFFFEFEFEu);
}

TEST(MemoryImageDraw, SpriteBordersLeaveAnOpaqueDestinationUntouched)
{
    // An opaque destination takes the blit without alpha or transparency of its own.
    Canvas dst(4, 3, 0xFF336699);
    ASSERT_FALSE(dst.image.mHasAlpha);
    ASSERT_FALSE(dst.image.mHasTrans);
    TestHost host;
    MemoryImage sprite(&host);
    const uint32_t px[9] = {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF,  //
                            0x00FFFFFF, 0xFFAABBCC, 0x80FF0000,  //
                            0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};
    sprite.SetBits(px, 3, 3, true);
    dst.image.Blt(&sprite, 1, 0, Rect(0, 0, 3, 3), Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_TRUE(sprite.mDrawn);
    std::vector<uint32_t> want(12, 0xFF336699);
    // The sprite sits at x 1, so its centre row lands in row 1 at indices 4 + 2 = 6 and 4 + 3 = 7.
    // The transparent border leaves every other pixel as filled.
    want[4 + 2] = 0xFFAABBCC;
    want[4 + 3] = Kit::PixelOps::BlendF3(0xFF336699, 0x80FF0000);
    EXPECT_EQ(BitsOf(dst.image), want);
}

TEST(MemoryImageDraw, PalettisedSourceStaysPalettised)
{
    Canvas dst(2, 1, 0x80000000);  // has alpha: F2 path
    TestHost host;
    MemoryImage src(&host);
    const uint32_t px[2] = {0xFF0000FF, 0x80FF0000};
    src.SetBits(px, 2, 1, true);
    ASSERT_TRUE(src.Palletize());
    dst.image.Blt(&src, 0, 0, Rect(0, 0, 2, 1), Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_TRUE(src.IsPalettised());
    // Each pixel is blended from the colour looked up through the palette, without un-palettising
    // the source.
    EXPECT_EQ(dst.image.GetBits()[0], Kit::PixelOps::BlendF2(0x80000000, 0xFF0000FF));
    EXPECT_EQ(dst.image.GetBits()[1], Kit::PixelOps::BlendF2(0x80000000, 0x80FF0000));
    // Additive with a source without alpha of its own adds even transparent pixels (A1).
    Canvas add(1, 1, 0xFF010101);
    MemoryImage black(&host);
    const uint32_t clear[1] = {0x00101010};
    black.SetBits(clear, 1, 1, true);
    ASSERT_FALSE(black.mHasAlpha);
    add.image.Blt(&black, 0, 0, Rect(0, 0, 1, 1), Color::White, Kit::DRAWMODE_ADDITIVE);
    // Each channel becomes 0x01 + 0x10 = 0x11, while the destination alpha stays 0xFF.
    EXPECT_EQ(add.image.GetBits()[0], 0xFF111111u);
}

TEST(MemoryImageDraw, BlitFromAnotherImageClassOrModeDrawsNothing)
{
    Canvas dst(2, 2, 0xFF000000);
    int32_t count = dst.image.mBitsChangedCount;
    Kit::Image plain;
    plain.mWidth = plain.mHeight = 2;
    // A source of the plain Image class is marked drawn, but no pixel and no change count moves.
    dst.image.Blt(&plain, 0, 0, Rect(0, 0, 2, 2), Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_TRUE(plain.mDrawn);
    EXPECT_EQ(dst.image.mBitsChangedCount, count);

    TestHost host;
    MemoryImage src(&host);
    const uint32_t px[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    src.SetBits(px, 2, 2, true);
    // Draw mode 3 is neither normal nor additive, and the blit leaves every pixel black.
    dst.image.Blt(&src, 0, 0, Rect(0, 0, 2, 2), Color::White, 3);
    EXPECT_EQ(BitsOf(dst.image), std::vector<uint32_t>(4, 0xFF000000));
}

TEST(MemoryImageDraw, PalettisedImageOntoItself)
{
    TestHost host;
    MemoryImage image(&host);
    const uint32_t px[4] = {0xFF0000FF, 0xFF00FF00, 0xFF00FF00, 0xFF0000FF};
    image.SetBits(px, 4, 1, true);
    ASSERT_TRUE(image.Palletize());
    // Copying its first two pixels over its last two requires the pixels, so the image stops being
    // palettised. The result is blue, green, blue, green.
    image.Blt(&image, 2, 0, Rect(0, 0, 2, 1), Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_FALSE(image.IsPalettised());
    EXPECT_EQ(BitsOf(image), (std::vector<uint32_t>{0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00}));
}

}  // namespace
