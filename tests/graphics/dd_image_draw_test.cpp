// Display images drawing through the display's surfaces: which path each operation takes (seen
// through the surface layer's counters), what lands in the surface, and the transformed blits
// against the memory images.
#include "platform/surface_test_hooks.h"
#include "graphics/display_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/matrix3.h"
#include "platform/surface.h"
#include "platform/window.h"

namespace {

using Kit::Color;
using Kit::DDImage;
using Kit::Rect;

// Each test starts from the 64 by 48 display that SetUp makes but does not initialise, so every
// test here calls InitDisplay before it makes images whose surfaces it inspects; the backend
// fields must be written before that call because Init is where the display takes them in.
class DDImageDrawTest : public KitTest::DisplayFixture {
protected:
    void SetUp() override
    {
        // Only creates the display; the pixel depth, channel order and row padding are chosen per
        // test through InitDisplay.
        MakeDisplay(64, 48);
    }
    // Sets the display up with a desktop of the given depth (16 = 5-6-5 unless use555).
    void InitDisplay(int bits, bool use555 = false, int pitchPadding = 0)
    {
        // These backend fields are written before Init so that the display is set up with them.
        // The padding is extra bytes added to each surface row: with 16 bits, width 10 and padding
        // 12, the test further down expects a pitch of 10 * 2 + 12 = 32.
        Platform::GetDisplayBackend().desktopBitsPerPixel = bits;
        Platform::GetDisplayBackend().use555 = use555;
        Platform::GetDisplayBackend().pitchPadding = pitchPadding;
        // An ASSERT inside a void helper returns only from the helper, so a failed Init marks the
        // test failed but does not stop the calling test.
        ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
    }
    std::unique_ptr<DDImage> MakeImage(int w, int h, uint32_t fill)
    {
        auto image = std::make_unique<DDImage>(mDisplay.get());
        // The count is taken in size_t before multiplying, so a large w * h is not computed in
        // int.
        std::vector<uint32_t> px(size_t(w) * h, fill);
        image->SetBits(px.data(), w, h);
        return image;
    }
    // The raw surface pixel (x, y) of an image with a surface.
    static uint32_t SurfacePixel(DDImage& image, int x, int y)
    {
        // Rows are addressed by the lock's pitch rather than the width because surfaces can have
        // padded rows. For example, with pitch 32 and 16 bits, pixel (3, 2) is the uint16 at byte
        // 2 * 32 + 3 * 2 = 70.
        EXPECT_TRUE(image.LockSurface());
        const Platform::SurfaceLock& l = image.mLockedSurfaceDesc;
        const uint8_t* row = l.bits + ptrdiff_t(y) * l.pitch;
        // 16-bit surfaces return the raw 5-6-5 or 5-5-5 word, such as 0xF800 for red. Any other
        // depth is read as 32 bits with whatever the surface keeps in the top byte.
        uint32_t v = l.format.mBitsPerPixel == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                                 : reinterpret_cast<const uint32_t*>(row)[x];
        // The lock is released before returning, so these reads can be mixed with draws that lock
        // the surface themselves.
        image.UnlockSurface();
        return v;
    }
    // Returns the shared counters by reference; tests copy them into a local before a draw and
    // compare differences afterwards.
    static Platform::DisplayCounters& Counters() { return Platform::GetDisplayCounters(); }

};

// Both images already have surfaces and the source is opaque, so the blit must be exactly one
// platform blt and no lock.
TEST_F(DDImageDrawTest, OpaqueSurfaceSourceIsOnePlatformBlt)
{
    InitDisplay(32);
    auto src = MakeImage(4, 4, 0xFFFF0000);
    auto dst = MakeImage(8, 8, 0xFF000000);
    ASSERT_TRUE(src->GenerateDDSurface());
    ASSERT_TRUE(dst->GenerateDDSurface());
    // The copy is taken here so that the surfaces created earlier by GenerateDDSurface do not
    // count.
    const Platform::DisplayCounters before = Counters();
    dst->Blt(src.get(), 2, 2, Rect(0, 0, 4, 4), Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_EQ(Counters().blts - before.blts, 1);
    EXPECT_EQ(Counters().locks, before.locks);
    EXPECT_TRUE(src->mDrawn);
    EXPECT_EQ(dst->mBits, nullptr);  // the surface alone holds the picture now
    // GetBits reads back from the surface. Index 2 * 8 + 2 is (2, 2), the first pixel the 4 by 4
    // source covers; (1, 1) lies outside it and stays black.
    EXPECT_EQ(dst->GetBits()[2 * 8 + 2], 0xFFFF0000u);
    EXPECT_EQ(dst->GetBits()[1 * 8 + 1], 0xFF000000u);
}

// A picture enters its surface in the surface's own channel order with the alpha byte dropped (a 32-bit BGR
// surface got the ARGB value as it was: red read back blue), and reads back as it went in.
TEST_F(DDImageDrawTest, SurfacePixelsFollowTheSurfacesChannelOrder)
{
    // One row per surface layout. In 5-6-5, red keeps its top five bits (0xF800) and reads back as
    // 0xF8 in the red byte, hence 0xFFF80000 rather than 0xFFFF0000.
    struct Case {
        const char* name;
        int bits;
        bool bgr;
        uint32_t redPixel;   // opaque red in the surface
        uint32_t blackPixel; // opaque black in the surface
        uint32_t redBack;    // red read back
    } cases[] = {
        {"32-bit RGB", 32, false, 0x00FF0000u, 0x00000000u, 0xFFFF0000u},
        {"32-bit BGR", 32, true, 0x000000FFu, 0x00000000u, 0xFFFF0000u},
        {"16-bit 5-6-5", 16, false, 0xF800u, 0x0000u, 0xFFF80000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The channel order is set before InitDisplay so that the 32-bit surfaces of this case are
        // made BGR; the 16-bit case leaves it false.
        Platform::GetDisplayBackend().bgrOrder32 = c.bgr;
        InitDisplay(c.bits);
        auto red = MakeImage(2, 2, 0xFFFF0000u);
        ASSERT_TRUE(red->GenerateDDSurface());
        EXPECT_EQ(SurfacePixel(*red, 1, 1), c.redPixel);
        // Dropping the bits makes the next GetBits read the surface back; index 3 is pixel (1, 1)
        // of the 2 by 2 image.
        red->DeleteAllNonSurfaceData();
        EXPECT_EQ(red->GetBits()[3], c.redBack);
        // A see-through pixel whose value an opaque one shares: the key becomes the lowest unused value.
        auto keyed = MakeImage(2, 1, 0xFF000000u);
        // Pixel 0 becomes see-through while pixel 1 stays opaque black, which takes surface value
        // 0, so 1 is the lowest value left for the key.
        keyed->GetBits()[0] = 0x00000000u;
        keyed->BitsChanged();
        ASSERT_TRUE(keyed->GenerateDDSurface());
        EXPECT_EQ(SurfacePixel(*keyed, 0, 0), 1u);
        EXPECT_EQ(SurfacePixel(*keyed, 1, 0), c.blackPixel);
    }
}

// The source surface is in video memory and the destination has no surface yet: no platform blt
// may be used. The destination still ends up with a surface, and pixel (3, 3) must be the green
// source.
TEST_F(DDImageDrawTest, VideoSourceOntoSystemMemoryGoesThroughSoftware)
{
    InitDisplay(32);
    auto src = MakeImage(4, 4, 0xFF00FF00);
    src->SetVideoMemory(true);
    ASSERT_TRUE(src->GenerateDDSurface());
    auto dst = MakeImage(8, 8, 0xFF000000);
    const Platform::DisplayCounters before = Counters();
    dst->Blt(src.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_EQ(Counters().blts, before.blts);
    EXPECT_NE(dst->mSurface, nullptr);
    EXPECT_EQ(dst->GetBits()[3 * 8 + 3], 0xFF00FF00u);
}

// At 16 bits, white converts to 0xFFFF and the destination's opaque blue 0xFF0000FF to 0x001F. The
// see-through source pixel must leave that 0x001F in place, and the copy must still be a single
// platform blt.
TEST_F(DDImageDrawTest, KeyedSurfaceSourceKeepsTheDestinationUnderItsHoles)
{
    InitDisplay(16);
    auto src = MakeImage(2, 1, 0xFFFFFFFF);
    src->GetBits()[1] = 0x00000000;
    src->BitsChanged();
    ASSERT_TRUE(src->GenerateDDSurface());
    auto dst = MakeImage(2, 1, 0xFF0000FF);
    const Platform::DisplayCounters before = Counters();
    dst->Blt(src.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_EQ(Counters().blts - before.blts, 1);
    EXPECT_EQ(SurfacePixel(*dst, 0, 0), 0xFFFFu);
    EXPECT_EQ(SurfacePixel(*dst, 1, 0), 0x001Fu);
}

// Two corner values: half-alpha white and fully transparent. Either one keeps every draw on mBits,
// with no surface created for the destination.
TEST_F(DDImageDrawTest, DestinationsWithAlphaOrTransparencyDrawOnTheirBits)
{
    InitDisplay(32);
    for (uint32_t corner : {0x80FFFFFFu, 0x00000000u}) {
        auto dst = MakeImage(4, 4, 0xFF000000);
        dst->GetBits()[0] = corner;
        dst->BitsChanged();
        auto src = MakeImage(2, 2, 0xFFFF0000);
        const int created = Counters().createSurface;
        dst->Blt(src.get(), 1, 1, Rect(0, 0, 2, 2), Color::White, Kit::DRAWMODE_NORMAL);
        dst->FillRect(Rect(3, 3, 1, 1), Color(0, 0, 255), Kit::DRAWMODE_NORMAL);
        dst->DrawLine(0, 3.5, 2.5, 3.5, Color(0, 255, 0), Kit::DRAWMODE_NORMAL);
        EXPECT_EQ(dst->mSurface, nullptr);
        EXPECT_EQ(Counters().createSurface, created);
        // Only the red channel at (1, 1) is checked, and 0xFE is accepted as well as 0xFF.
        EXPECT_GE((dst->mBits[1 * 4 + 1] >> 16) & 0xFF, 0xFEu);
        EXPECT_EQ(dst->mBits[3 * 4 + 3], 0xFF0000FFu);
        // By the line rule given further down, y 3.5 truncates to row 3 and x 0 to 2.5 covers
        // columns 0 to 2, so (0, 3) must be green.
        EXPECT_EQ(dst->mBits[3 * 4 + 0], 0xFF00FF00u);
    }
}

// The image holds only its surface when BitsChanged is called. The surface is dropped, the bits
// stay null and the lock count is unchanged, so nothing was read back.
TEST_F(DDImageDrawTest, BitsChangedDropsTheSurfaceWithoutReadingItBack)
{
    InitDisplay(32);
    auto image = MakeImage(4, 4, 0xFF102030);
    ASSERT_TRUE(image->GenerateDDSurface());
    image->DeleteAllNonSurfaceData();
    const int locks = Counters().locks;
    image->BitsChanged();
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(Counters().locks, locks);
}

TEST_F(DDImageDrawTest, FillsAndLinesLandInTheSurface)
{
    InitDisplay(16);
    auto image = MakeImage(20, 20, 0xFF000000);
    // The fill makes the image move to a surface: mBits is null afterwards. 16-bit white is
    // 0xFFFF, which reads back as 0xFFF8FCF8 because the 5, 6 and 5 channel bits come back with
    // their low bits zero.
    image->FillRect(Rect(0, 0, 2, 2), Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_EQ(SurfacePixel(*image, 1, 1), 0xFFFFu);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0xFFF8FCF8u);

    // A horizontal line is the fill (trunc(min x), trunc(y), trunc(max x) - x + 1, 1).
    auto line = MakeImage(20, 20, 0xFF000000);
    // Traced: min x 1.2 gives 1, y 10.7 gives row 10 and max x 3.9 gives 3, so the width is 3 - 1
    // + 1 = 3 and exactly columns 1 to 3 of row 10 change.
    line->DrawLine(3.9, 10.7, 1.2, 10.7, Color::White, Kit::DRAWMODE_NORMAL);
    const uint32_t* bits = line->GetBits();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(bits[y * 20 + x] != 0xFF000000u, y == 10 && x >= 1 && x <= 3) << x << "," << y;

    // The additive anti-aliased line draws nothing on a surface, and loses no pixels where the
    // surface was never made.
    auto aa = MakeImage(8, 8, 0xFF000000);
    aa->DrawLineAA(0.5, 0.5, 6.5, 5.5, Color::White, Kit::DRAWMODE_ADDITIVE);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(aa->GetBits()[i], 0xFF000000u);
    // The same line in normal mode must change pixel (0, 0), so the additive check above is not
    // passing merely because the line misses the image.
    aa->DrawLineAA(0.5, 0.5, 6.5, 5.5, Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_NE(aa->GetBits()[0], 0xFF000000u);

    // No-lock leaves the surface alone for fills and plain lines.
    auto locked = MakeImage(4, 4, 0xFF000000);
    ASSERT_TRUE(locked->GenerateDDSurface());
    // No-lock is set after the surface exists; the surface's black stays 0 because the alpha byte
    // is not stored.
    locked->mNoLock = true;
    locked->FillRect(Rect(0, 0, 4, 4), Color::White, Kit::DRAWMODE_NORMAL);
    locked->DrawLine(0.5, 0.5, 3.5, 2.5, Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_EQ(SurfacePixel(*locked, 0, 0), 0u);
}

TEST_F(DDImageDrawTest, AntiAliasedLineAtTheEdgesOfAPaddedSurfaceStaysInside)
{
    // 16 bits with 12 padding bytes per row: bytes 20 to 31 of each row lie outside the ten pixels
    // and must stay zero after lines that reach column 0 and column 9.
    InitDisplay(16, false, 12);
    auto image = MakeImage(10, 10, 0xFF000000);
    image->DrawLineAA(3.6, 0.2, 0.3, 9.7, Color::White, Kit::DRAWMODE_NORMAL);  // leftwards to column 0
    image->DrawLineAA(6.2, 0.4, 9.8, 9.6, Color::White, Kit::DRAWMODE_NORMAL);  // rightwards to the last column
    ASSERT_TRUE(image->LockSurface());
    const Platform::SurfaceLock& l = image->mLockedSurfaceDesc;
    ASSERT_EQ(l.pitch, 10 * 2 + 12);
    for (int y = 0; y < 10; ++y)
        for (int b = 20; b < l.pitch; ++b)
            EXPECT_EQ(l.bits[y * l.pitch + b], 0) << "padding of row " << y;
    image->UnlockSurface();
}

TEST_F(DDImageDrawTest, CoverageFillOnTheSurface)
{
    InitDisplay(32);
    auto image = MakeImage(4, 2, 0xFF000000);
    // The four coverage values give full, about half, none and full. Only pixels 0 and 2 are
    // checked.
    const uint8_t coverage[4] = {255, 127, 0, 255};
    const Kit::Span span{0, 0, 4};
    image->FillScanLinesWithCoverage(&span, 1, Color::White, Kit::DRAWMODE_NORMAL, coverage, 0, 0, 4, 1);
    // Full white coverage on black is expected to land as 0xFD in each channel rather than 0xFF;
    // the zero-coverage pixel must stay 0.
    EXPECT_EQ(SurfacePixel(*image, 0, 0), 0x00FDFDFDu);
    EXPECT_EQ(SurfacePixel(*image, 2, 0), 0u);
    EXPECT_EQ(image->mBits, nullptr);
}

TEST_F(DDImageDrawTest, MirroredBlitOnTheSurface)
{
    InitDisplay(32);
    auto src = MakeImage(3, 1, 0xFF000000);
    // Only the leftmost source pixel is blue (0xFF0000FF). Mirrored across three pixels, it must
    // land at x = 2, with x = 0 left black.
    src->GetBits()[0] = 0xFF0000FF;
    src->BitsChanged();
    auto dst = MakeImage(3, 1, 0xFF000000);
    dst->BltMirror(src.get(), 0, 0, Rect(0, 0, 3, 1), Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_EQ(SurfacePixel(*dst, 2, 0) & 0xFFFFFF, 0xFFu);
    EXPECT_EQ(SurfacePixel(*dst, 0, 0) & 0xFFFFFF, 0u);
}

TEST_F(DDImageDrawTest, PalettisedSourcesDrawLikeTheirBits)
{
    InitDisplay(16);
    std::vector<uint32_t> px(6 * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = i % 3 == 0 ? 0x00000000u : i % 3 == 1 ? 0x80FF8040u : 0xFF20C0E0u;
    struct Draw {
        Color color;
        int32_t mode;
        bool isVolatile;
        bool mirrored;
    };
    // The draws are plain, tinted and mirrored, additive, and volatile; each is run once from the
    // plain image and once from the palettised one.
    const Draw draws[] = {{Color::White, Kit::DRAWMODE_NORMAL, false, false},
                          {Color(200, 100, 50, 180), Kit::DRAWMODE_NORMAL, false, true},
                          {Color(90, 90, 90), Kit::DRAWMODE_ADDITIVE, false, false},
                          {Color::White, Kit::DRAWMODE_NORMAL, true, false}};
    for (const Draw& d : draws) {
        Kit::MemoryImage plain, palette;
        plain.SetBits(px.data(), 6, 4);
        palette.SetBits(px.data(), 6, 4);
        ASSERT_TRUE(palette.Palletize());
        ASSERT_TRUE(palette.IsPalettised());
        plain.SetVolatile(d.isVolatile);
        palette.SetVolatile(d.isVolatile);
        auto a = MakeImage(8, 6, 0xFF406080);
        auto b = MakeImage(8, 6, 0xFF406080);
        // Destination a takes the plain source and b the palettised one, with identical arguments.
        for (auto [dst, src] : {std::pair{a.get(), &plain}, std::pair{b.get(), &palette}}) {
            if (d.mirrored)
                dst->BltMirror(src, 1, 1, Rect(0, 0, 6, 4), d.color, d.mode);
            else
                dst->Blt(src, 1, 1, Rect(0, 0, 6, 4), d.color, d.mode);
        }
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(SurfacePixel(*a, x, y), SurfacePixel(*b, x, y)) << x << "," << y;
        // Destination (2, 1) is source (1, 0), the half-alpha pixel, so it must differ from the
        // untouched background at (0, 0); this shows the draw did something.
        EXPECT_NE(SurfacePixel(*a, 2, 1), SurfacePixel(*a, 0, 0));
    }
}

// The same scene drawn onto an opaque memory image and onto a 32-bit surface image. (With a
// negative sine the surface's rotated rows end one pixel later than the memory image's: the scene
// keeps to angles whose rows end alike.)
struct Scene {
    std::vector<uint32_t> source;
    // Each pixel is distinct and opaque: red is x * 15, green is y * 20 and blue is 0x40. For
    // example, (15, 11) is 0xFFE1DC40.
    Scene() : source(16 * 12)
    {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                source[y * 16 + x] = 0xFF000000u | uint32_t(x * 15) << 16 | uint32_t(y * 20) << 8 | 0x40;
    }
};

// Gives the largest absolute difference over the blue, green and red bytes of n pixel pairs; alpha
// is not compared.
int MaxChannelDifference(const uint32_t* a, const uint32_t* b, size_t n)
{
    int worst = 0;
    for (size_t i = 0; i < n; ++i)
        for (int s : {0, 8, 16})
            worst = std::max(worst, std::abs(int((a[i] >> s) & 0xFF) - int((b[i] >> s) & 0xFF)));
    return worst;
}

TEST_F(DDImageDrawTest, TransformedBlitsAgreeWithTheMemoryImage)
{
    InitDisplay(32);
    Scene scene;
    // Filled with 0 and then replaced by the scene, so the source is a display image holding the
    // gradient.
    auto src = MakeImage(16, 12, 0);
    src->SetBits(scene.source.data(), 16, 12);
    struct Op {
        const char* name;
        // A plain function pointer holds each captureless lambda, so a single table can drive
        // every transformed-blit entry point.
        void (*draw)(Kit::Image& dst, Kit::Image* src);
    };
    const Op ops[] = {
        {"rotated", [](Kit::Image& d, Kit::Image* s) {
             d.BltRotated(s, 6.3f, 4.7f, Rect(0, 0, 16, 12), Rect(0, 0, 32, 24), Color::White, Kit::DRAWMODE_NORMAL,
                          0.4, 8.0f, 6.0f);
         }},
        {"rotated coloured", [](Kit::Image& d, Kit::Image* s) {
             d.BltRotated(s, 6.3f, 4.7f, Rect(0, 0, 16, 12), Rect(0, 0, 32, 24), Color(200, 100, 250, 180),
                          Kit::DRAWMODE_NORMAL, 0.8, 8.0f, 6.0f);
         }},
        {"rotated additive", [](Kit::Image& d, Kit::Image* s) {
             d.BltRotated(s, 6.3f, 4.7f, Rect(0, 0, 16, 12), Rect(0, 0, 32, 24), Color::White, Kit::DRAWMODE_ADDITIVE,
                          1.1, 8.0f, 6.0f);
         }},
        {"float position", [](Kit::Image& d, Kit::Image* s) {
             d.BltF(s, 3.5f, 2.25f, Rect(0, 0, 16, 12), Rect(0, 0, 32, 24), Color::White, Kit::DRAWMODE_NORMAL);
         }},
        {"smooth stretch", [](Kit::Image& d, Kit::Image* s) {
             d.StretchBlt(s, Rect(2, 3, 27, 19), Rect(0, 0, 16, 12), Rect(0, 0, 32, 24), Color::White,
                          Kit::DRAWMODE_NORMAL, false);
         }},
        {"matrix", [](Kit::Image& d, Kit::Image* s) {
             Kit::Matrix3 m;
             m.Rotate(0.3f);
             m.Scale(1.4f, 1.2f);
             d.BltMatrix(s, 16.0f, 12.0f, m, Rect(0, 0, 32, 24), Color::White, Kit::DRAWMODE_NORMAL,
                         Rect(0, 0, 16, 12), true);
         }},
        {"triangles", [](Kit::Image& d, Kit::Image* s) {
             const Kit::TriangleVertex tri[1][3] = {
                 {{1.0f, 1.0f, 0.0f, 0.0f, 0}, {30.0f, 3.0f, 1.0f, 0.0f, 0}, {5.0f, 22.0f, 0.0f, 1.0f, 0}}};
             d.BltTrianglesTex(s, tri, 1, Rect(0, 0, 32, 24), Color::White, Kit::DRAWMODE_NORMAL, 0.5f, 0.0f, true);
         }},
    };
    for (const Op& op : ops) {
        Kit::MemoryImage memory;
        std::vector<uint32_t> grey(32 * 24, 0xFF404040);
        memory.SetBits(grey.data(), 32, 24);
        memory.SetImageMode(false, false);
        auto surface = MakeImage(32, 24, 0xFF404040);
        op.draw(memory, src.get());
        op.draw(*surface, src.get());
        // The surface image must have moved to a surface during the draw, so the comparison below
        // covers the surface path.
        ASSERT_NE(surface->mSurface, nullptr) << op.name;
        // At most 2 per channel from the memory image's result, and more than 40 somewhere from
        // the grey fill, so an empty draw cannot pass.
        EXPECT_LE(MaxChannelDifference(memory.GetBits(), surface->GetBits(), 32 * 24), 2) << op.name;
        EXPECT_GT(MaxChannelDifference(grey.data(), surface->GetBits(), 32 * 24), 40) << op.name << " drew nothing";
    }
}

TEST_F(DDImageDrawTest, RasteriserGetsTheSurfaceFormat)
{
    struct Case {
        int bits;
        bool use555;
        uint32_t white;
    };
    const Case cases[] = {{16, false, 0xFFFF}, {16, true, 0x7FFF}, {32, false, 0xFFFFFF}};
    for (const Case& c : cases) {
        // A fresh display with the same settings is made for each case. The previous case's images
        // are local to the loop and have already been destroyed before it is replaced.
        mDisplay = std::make_unique<Kit::DDInterface>(mDisplay->GetSettings());
        InitDisplay(c.bits, c.use555);
        auto texture = MakeImage(4, 4, 0xFFFFFFFF);
        auto image = MakeImage(8, 8, 0xFF000000);
        Kit::Matrix3 identity;
        // The identity matrix centred at (4, 4) puts the white texture over pixel (4, 4). Its raw
        // value must be full white for that format: 0xFFFF in 5-6-5, 0x7FFF in 5-5-5, 0xFFFFFF at
        // 32 bits.
        image->BltMatrix(texture.get(), 4.0f, 4.0f, identity, Rect(0, 0, 8, 8), Color::White, Kit::DRAWMODE_NORMAL,
                         Rect(0, 0, 4, 4), false);
        EXPECT_EQ(SurfacePixel(*image, 4, 4) & 0xFFFFFF, c.white) << c.bits << (c.use555 ? " 555" : "");
        const Kit::TriangleVertex tri[1][3] = {
            {{0.0f, 0.0f, 0.0f, 0.0f, 0}, {8.0f, 0.0f, 1.0f, 0.0f, 0}, {0.0f, 8.0f, 0.0f, 1.0f, 0}}};
        auto tris = MakeImage(8, 8, 0xFF000000);
        tris->BltTrianglesTex(texture.get(), tri, 1, Rect(0, 0, 8, 8), Color::White, Kit::DRAWMODE_NORMAL, 0, 0,
                              false);
        EXPECT_EQ(SurfacePixel(*tris, 1, 1) & 0xFFFFFF, c.white);
    }
}

TEST_F(DDImageDrawTest, UnsupportedMasksAndMissingTexelsDrawNothing)
{
    InitDisplay(16);
    // A 16-bit surface with blue on top has no rasteriser format.
    Platform::SurfaceDesc desc;
    desc.caps = Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_SYSTEMMEMORY;
    desc.width = 8;
    desc.height = 8;
    desc.hasPixelFormat = true;
    desc.format = {16, 0x001F, 0x07E0, 0xF800};
    Platform::Surface* surface = nullptr;
    ASSERT_EQ(mDisplay->CreateSurface(desc, &surface), Platform::DD_OK);
    DDImage odd(mDisplay.get());
    odd.SetSurface(surface);
    surface->Release();
    auto texture = MakeImage(4, 4, 0xFFFFFFFF);
    Kit::Matrix3 identity;
    odd.BltMatrix(texture.get(), 4.0f, 4.0f, identity, Rect(0, 0, 8, 8), Color::White, Kit::DRAWMODE_NORMAL,
                  Rect(0, 0, 4, 4), false);
    // Every pixel of the odd-format surface must still be 0 after the matrix blit.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(SurfacePixel(odd, x, y), 0u);

    // A texture whose bits come back null (no-lock, surface only) is not drawn.
    auto noLock = MakeImage(4, 4, 0xFFFFFFFF);
    // The order matters: the surface is made first, then the bits are dropped, then no-lock is
    // set, so the texture has pixels only in a surface it may not lock.
    ASSERT_TRUE(noLock->GenerateDDSurface());
    noLock->DeleteAllNonSurfaceData();
    noLock->mNoLock = true;
    auto image = MakeImage(8, 8, 0xFF000000);
    const Kit::TriangleVertex tri[1][3] = {
        {{0.0f, 0.0f, 0.0f, 0.0f, 0}, {8.0f, 0.0f, 1.0f, 0.0f, 0}, {0.0f, 8.0f, 0.0f, 1.0f, 0}}};
    image->BltTrianglesTex(noLock.get(), tri, 1, Rect(0, 0, 8, 8), Color::White, Kit::DRAWMODE_NORMAL, 0, 0, false);
    EXPECT_EQ(SurfacePixel(*image, 1, 1), 0u);

    // So is a blit or a stretch source without pixels.
    image->Blt(noLock.get(), 0, 0, Rect(0, 0, 4, 4), Color(255, 255, 255, 128), Kit::DRAWMODE_NORMAL);
    // The additive, stretched-and-mirrored and rotated draws from the same pixel-less source must
    // also leave (1, 1) black.
    image->Blt(noLock.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, Kit::DRAWMODE_ADDITIVE);
    image->StretchBltMirror(noLock.get(), Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White,
                            Kit::DRAWMODE_NORMAL, true);
    image->BltRotated(noLock.get(), 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, Kit::DRAWMODE_NORMAL,
                      0.5, 0, 0);
    EXPECT_EQ(SurfacePixel(*image, 1, 1), 0u);

    // Non-finite positions draw nothing.
    image->BltRotated(texture.get(), NAN, 0, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, Kit::DRAWMODE_NORMAL,
                      0.5, 0, 0);
    // An infinite end point and a NaN start point, in the plain and the anti-aliased line.
    image->DrawLine(0, 0, INFINITY, 3, Color::White, Kit::DRAWMODE_NORMAL);
    image->DrawLineAA(NAN, 0, 3, 3, Color::White, Kit::DRAWMODE_NORMAL);
    EXPECT_EQ(SurfacePixel(*image, 1, 1), 0u);
}

// Both images have surfaces and the source is opaque. The fast stretch of 4 by 4 onto 8 by 8 must
// be one platform blt, filling up to (7, 7) and leaving (8, 8) black.
TEST_F(DDImageDrawTest, FastStretchOfAnOpaqueSurfaceImageIsOnePlatformBlt)
{
    InitDisplay(32);
    auto src = MakeImage(4, 4, 0xFF00FF00);
    ASSERT_TRUE(src->GenerateDDSurface());
    auto dst = MakeImage(16, 16, 0xFF000000);
    ASSERT_TRUE(dst->GenerateDDSurface());
    const Platform::DisplayCounters before = Counters();
    dst->StretchBlt(src.get(), Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 16, 16), Color::White,
                    Kit::DRAWMODE_NORMAL, true);
    EXPECT_EQ(Counters().blts - before.blts, 1);
    EXPECT_EQ(SurfacePixel(*dst, 7, 7) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(SurfacePixel(*dst, 8, 8) & 0xFFFFFF, 0u);

    // Mirrored stretch: always the nearest-pixel software stretch.
    auto left = MakeImage(2, 1, 0xFF000000);
    left->GetBits()[0] = 0xFFFF0000;
    left->BitsChanged();
    auto mirrored = MakeImage(4, 1, 0xFF000000);
    const int blts = Counters().blts;
    mirrored->StretchBltMirror(left.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White,
                               Kit::DRAWMODE_NORMAL, false);
    EXPECT_EQ(Counters().blts, blts);
    EXPECT_EQ(SurfacePixel(*mirrored, 3, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(SurfacePixel(*mirrored, 0, 0) & 0xFFFFFF, 0u);
}

}  // namespace

namespace {

// The blit dispatch asks an image what it is through virtual calls instead of dynamic_cast: each kind answers
// as the cast would, a kind derived from a memory or display image included.
TEST(ImageKinds, EachKindAnswersAsDynamicCastWould)
{
    // Types declared locally that derive from each kind, so the answers must hold for subclasses
    // too.
    struct DerivedMemory : Kit::MemoryImage {};
    struct DerivedDisplay : Kit::DDImage {};
    Kit::Image plain;
    Kit::MemoryImage memory;
    DerivedMemory derivedMemory;
    DDImage display;
    DerivedDisplay derivedDisplay;
    // A null pointer is included: both queries must return null for it, as dynamic_cast does.
    for (Kit::Image* image : std::initializer_list<Kit::Image*>{nullptr, &plain, &memory, &derivedMemory, &display,
                                                                 &derivedDisplay}) {
        EXPECT_EQ(Kit::MemoryImageOf(image), dynamic_cast<Kit::MemoryImage*>(image));
        EXPECT_EQ(Kit::DDImageOf(image), dynamic_cast<Kit::DDImage*>(image));
    }
    // A display image also counts as a memory image.
    EXPECT_EQ(Kit::MemoryImageOf(&derivedDisplay), &derivedDisplay);
}

}  // namespace
