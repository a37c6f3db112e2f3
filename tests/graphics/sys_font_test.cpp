// System font: face fallback, metrics, measuring by lines, the coverage rules of the software path
// and the placement and lock handling of the surface path.
#include "platform/surface_test_hooks.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/sys_font.h"
#include "platform/surface.h"
#include "platform/system_font.h"
#include "platform/window.h"

#include "graphics/display_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

size_t CountOccurrences(const std::string& text, const std::string& pattern)
{
    size_t count = 0;
    for (size_t pos = text.find(pattern); pos != std::string::npos; pos = text.find(pattern, pos + 1))
        ++count;
    return count;
}

// A transparent memory image of the given size.
std::unique_ptr<Kit::MemoryImage> Blank(int w, int h, uint32_t fill = 0)
{
    auto image = std::make_unique<Kit::MemoryImage>();
    std::vector<uint32_t> bits(static_cast<size_t>(w) * h, fill);
    image->SetBits(bits.data(), w, h);
    return image;
}

// First row (from the top) holding a pixel for which the predicate holds; -1 when none does.
template <typename Pred>
int FirstRow(const uint32_t* bits, int w, int h, Pred pred)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pred(bits[y * w + x]))
                return y;
    return -1;
}

// Keeps a copy of the pixels of the (one) image blitted onto it.
class CaptureImage : public Kit::Image {
public:
    CaptureImage(int w, int h)
    {
        mWidth = w;
        mHeight = h;
    }
    void Blt(Kit::Image* image, int32_t x, int32_t y, const Kit::Rect& srcRect, const Kit::Color&,
             int32_t) override
    {
        auto* memory = dynamic_cast<Kit::MemoryImage*>(image);
        ASSERT_NE(memory, nullptr);
        ++mBlits;
        mX = x;
        mY = y;
        mSourceWidth = memory->mWidth;
        const uint32_t* bits = memory->GetBits();
        mPixels.assign(bits, bits + static_cast<size_t>(memory->mWidth) * memory->mHeight);
        EXPECT_EQ(srcRect, Kit::Rect(0, 0, memory->mWidth, memory->mHeight));
    }
    int mBlits = 0;
    int mX = 0;
    int mY = 0;
    int mSourceWidth = 0;
    std::vector<uint32_t> mPixels;
};

}  // namespace

TEST(SysFont, MissingFaceFallsBackOnceWithStableMetrics)
{
    testing::internal::CaptureStdout();
    Kit::SysFont a(nullptr, "Arial Unicode MS", 12);
    Kit::SysFont b(nullptr, "Arial Unicode MS", 12);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountOccurrences(log, "\"Arial Unicode MS\""), 1u) << log;

    EXPECT_GT(a.GetHeight(), 0);
    EXPECT_GT(a.GetAscent(), 0);
    EXPECT_LT(a.GetAscent(), a.GetHeight());
    EXPECT_EQ(a.GetHeight(), b.GetHeight());
    EXPECT_EQ(a.GetAscent(), b.GetAscent());
    EXPECT_EQ(a.StringWidth("Hello"), b.StringWidth("Hello"));
    // 12 points at 96 pixels per inch are a 16-pixel character height.
    EXPECT_EQ(Kit::SysFont::CharacterHeight(12, 96), -16);
    EXPECT_EQ(Kit::SysFont::CharacterHeight(9, 96), -12);
}

TEST(SysFont, MeasuresTheWidestLineWithAmpersandsShown)
{
    Kit::SysFont font(nullptr, "Tahoma", 10);
    EXPECT_EQ(font.StringWidth(""), 0);
    EXPECT_GT(font.StringWidth("a&b"), font.StringWidth("ab"));
    const int longer = font.StringWidth("a longer line");
    EXPECT_EQ(font.StringWidth("short\na longer line"), longer);
    EXPECT_EQ(font.StringWidth("a longer line\r\nshort"), longer);
    // Measuring goes through the base chain for single characters.
    EXPECT_EQ(font.CharWidth('W'), font.StringWidth("W"));
}

TEST(SysFont, NarrowTextIsWindows1252)
{
    EXPECT_EQ(Platform::Windows1252ToUnicode(0x80), 0x20ACu);  // euro sign
    EXPECT_EQ(Platform::Windows1252ToUnicode(0x9F), 0x0178u);
    EXPECT_EQ(Platform::Windows1252ToUnicode(0x81), 0x81u);  // undefined: unchanged
    EXPECT_EQ(Platform::Windows1252ToUnicode(0xE9), 0xE9u);  // Latin-1 above 0x9F
    Kit::SysFont font(nullptr, "DejaVu Sans", 12);
    EXPECT_GT(font.StringWidth("\x80"), 0);
    EXPECT_GT(font.StringWidth("caf\xE9"), font.StringWidth("caf"));
    // Control characters take no room.
    EXPECT_EQ(font.StringWidth("a\tb"), font.StringWidth("ab"));
}

TEST(SysFont, CoveragePixelRules)
{
    struct Case {
        const char* name;
        uint32_t overWhite;
        uint32_t overBlack;
        uint32_t expected;
    };
    const Case cases[] = {
        {"fully covered keeps the exact colour", 0x3366CC, 0x3366CC, 0xFF3366CC},
        {"uncovered is transparent black", 0xFFFFFF, 0x000000, 0x00000000},
        {"white text edge: alpha is the grey level", 0xFFFFFF, 0x404040, 0x40FFFFFF},
        {"half-covered red", 0xFF8080, 0x800000, 0x7FFF0000},
        {"a channel with no coverage to divide by is transparent", 0xFF0000, 0x000000, 0x00000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kit::SysFont::CoveragePixel(c.overWhite, c.overBlack), c.expected) << c.name;
}

TEST(SysFont, SoftwarePathDrawsExactColourAndGreyLevelAlpha)
{
    Kit::SysFont font(nullptr, "DejaVu Sans", 24, 0);
    font.Init(nullptr, "DejaVu Sans", 24, 0, true, false, false, true);
    const int w = 160, h = 48, baseline = 36;

    // Coloured text: the coverage image holds exactly the colour, opaque, where fully covered,
    // and it is drawn at (x, baseline - ascent).
    CaptureImage capture(w, h);
    {
        Kit::Graphics g(&capture);
        g.mFont = &font;
        g.mColor = Kit::Color(0x33, 0x66, 0xCC);
        g.DrawString("HIH", 4, baseline);
    }
    ASSERT_EQ(capture.mBlits, 1);
    EXPECT_EQ(capture.mX, 4);
    EXPECT_EQ(capture.mY, baseline - font.GetAscent());
    EXPECT_EQ(capture.mSourceWidth, font.StringWidth("HIH"));
    int opaque = 0;
    for (uint32_t p : capture.mPixels) {
        if ((p >> 24) == 255) {
            ++opaque;
            EXPECT_EQ(p, 0xFF3366CCu);
        }
    }
    EXPECT_GT(opaque, 50);

    // Drawn on a transparent memory image those pixels stay opaque (the blit's own rounding
    // applies to the colour).
    auto coloured = Blank(w, h);
    {
        Kit::Graphics g(coloured.get());
        g.mFont = &font;
        g.mColor = Kit::Color(0x33, 0x66, 0xCC);
        g.DrawString("HIH", 4, baseline);
    }
    int covered = 0;
    for (int i = 0; i < w * h; ++i)
        if ((coloured->GetBits()[i] >> 24) == 255) {
            ++covered;
            EXPECT_NEAR(static_cast<int>(coloured->GetBits()[i] & 0xFF), 0xCC, 1);
        }
    EXPECT_EQ(covered, opaque);

    // White text: its alpha on a transparent image equals its grey level over black.
    auto overTransparent = Blank(w, h);
    auto overBlack = Blank(w, h, 0xFF000000u);
    for (Kit::MemoryImage* image : {overTransparent.get(), overBlack.get()}) {
        Kit::Graphics g(image);
        g.mFont = &font;
        g.mColor = Kit::Color::White;
        g.DrawString("Hello", 4, baseline);
    }
    const uint32_t* t = overTransparent->GetBits();
    const uint32_t* b = overBlack->GetBits();
    int edges = 0;
    for (int i = 0; i < w * h; ++i) {
        const int alpha = static_cast<int>(t[i] >> 24);
        const int grey = static_cast<int>((b[i] >> 16) & 0xFF);
        EXPECT_NEAR(alpha, grey, 1) << i;
        if (alpha > 0 && alpha < 255)
            ++edges;
    }
    EXPECT_GT(edges, 0);
    // The cell top is at baseline - ascent.
    const int top = FirstRow(t, w, h, [](uint32_t p) { return (p >> 24) != 0; });
    EXPECT_GE(top, baseline - font.GetAscent());

    // Empty and zero-width texts draw nothing.
    auto untouched = Blank(8, 8);
    Kit::Graphics g(untouched.get());
    g.mFont = &font;
    g.DrawString("", 0, 6);
    g.DrawString("\n", 0, 6);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(untouched->GetBits()[i], 0u);
}

TEST(SysFont, DuplicateDrawsWithoutShadow)
{
    Kit::SysFont font(nullptr, "DejaVu Sans", 14);
    font.mDrawShadow = true;
    font.mDoubleDraw = true;
    std::unique_ptr<Kit::Font> copy(font.Duplicate());
    auto* sys = dynamic_cast<Kit::SysFont*>(copy.get());
    ASSERT_NE(sys, nullptr);
    EXPECT_FALSE(sys->mDrawShadow);
    EXPECT_FALSE(sys->mDoubleDraw);
    EXPECT_EQ(sys->GetHeight(), font.GetHeight());

    // The shadow darkens pixels that the plain text leaves untouched.
    auto shadowed = Blank(80, 30, 0xFFC0C0C0u);
    auto plain = Blank(80, 30, 0xFFC0C0C0u);
    for (auto [image, f] : {std::pair{shadowed.get(), static_cast<Kit::Font*>(&font)}, std::pair{plain.get(), copy.get()}}) {
        Kit::Graphics g(image);
        g.mFont = f;
        g.mColor = Kit::Color::White;
        g.DrawString("Ho", 2, 20);
    }
    int darker = 0;
    for (int i = 0; i < 80 * 30; ++i) {
        if ((plain->GetBits()[i] & 0xFF) == 0xC0 && (shadowed->GetBits()[i] & 0xFF) < 0xC0)
            ++darker;
    }
    EXPECT_GT(darker, 0);
}

namespace {

class SysFontSurfaceTest : public KitTest::DisplayFixture {
protected:
    void SetUp() override
    {
        MakeDisplay(320, 200);
    }
};

}  // namespace

TEST_F(SysFontSurfaceTest, LockedSurfaceStaysLockedAndTextSitsOnePixelLower)
{
    for (int bpp : {32, 16}) {
        SCOPED_TRACE(bpp);
        Platform::GetDisplayBackend().desktopBitsPerPixel = bpp;
        ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
        Kit::SysFont font(nullptr, "DejaVu Sans", 18);
        const int w = 120, h = 40, x = 3, baseline = 28;

        Kit::DDImage surfaceImage(mDisplay.get());
        std::vector<uint32_t> black(static_cast<size_t>(w) * h, 0xFF000000u);
        surfaceImage.SetBits(black.data(), w, h);
        ASSERT_TRUE(surfaceImage.LockSurface());
        {
            Kit::Graphics g(&surfaceImage);
            g.mFont = &font;
            g.mColor = Kit::Color::White;
            g.DrawString("Tg", x, baseline);
        }
        EXPECT_EQ(surfaceImage.mLockCount, 1);
        EXPECT_TRUE(surfaceImage.mSurface->IsLocked());
        surfaceImage.UnlockSurface();
        const uint32_t* onSurface = surfaceImage.GetBits();

        auto memory = Blank(w, h, 0xFF000000u);
        {
            Kit::Graphics g(memory.get());
            g.mFont = &font;
            g.mColor = Kit::Color::White;
            g.DrawString("Tg", x, baseline);
        }
        const uint32_t* software = memory->GetBits();
        auto lit = [](uint32_t p) { return ((p >> 16) & 0xFF) >= 0x80; };
        const int surfaceTop = FirstRow(onSurface, w, h, lit);
        const int softwareTop = FirstRow(software, w, h, lit);
        ASSERT_GE(softwareTop, 0);
        EXPECT_EQ(surfaceTop, softwareTop + 1);
        // Fully lit pixels match one row apart.
        for (int yy = 0; yy + 1 < h; ++yy)
            for (int xx = 0; xx < w; ++xx)
                if ((software[yy * w + xx] & 0xFFFFFF) == 0xFFFFFF) {
                    EXPECT_GE((onSurface[(yy + 1) * w + xx] >> 16) & 0xFF, 0xF8u) << xx << "," << yy;
                }
    }
}

TEST_F(SysFontSurfaceTest, ClipRectangleLimitsSurfaceText)
{
    ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
    Kit::SysFont font(nullptr, "DejaVu Sans", 18);
    Kit::DDImage image(mDisplay.get());
    std::vector<uint32_t> black(100 * 30, 0xFF000000u);
    image.SetBits(black.data(), 100, 30);
    {
        Kit::Graphics g(&image);
        g.mFont = &font;
        g.mColor = Kit::Color::White;
        g.ClipRect(0, 0, 20, 30);
        g.DrawString("WWWWWW", 0, 22);
    }
    EXPECT_FALSE(image.mSurface->IsLocked());
    const uint32_t* bits = image.GetBits();
    int inside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint32_t v = bits[y * 100 + x] & 0xFFFFFF;
            if (x >= 20)
                EXPECT_EQ(v, 0u) << x << "," << y;
            else if (v != 0)
                ++inside;
        }
    EXPECT_GT(inside, 0);
}

// Each pass position is the base point plus the pass offset, truncated as a whole. With the base
// point at -0.5 the pass at base + 1 lands on trunc(0.5) = 0, the same pixel as the pass at the base
// point itself.
TEST_F(SysFontSurfaceTest, PassPositionsAreTruncatedAfterAddingTheirOffset)
{
    ASSERT_EQ(mDisplay->Init(mWindow, true), Kit::DDInterface::RESULT_OK);
    const int w = 100, h = 30;
    struct Pass {
        int column;
        int row;
        bool shadow;
    };
    struct Case {
        const char* name;
        bool shadow;
        float transY;
        std::vector<Pass> passes;  // where each pass of the translated draw belongs
    };
    // Base point (-0.5, 20.5 - ascent) or (-0.5, -0.5): text, double draw and shadow passes.
    const std::vector<Case> cases = {
        {"double draw", false, 0.0f, {{0, 0, false}, {0, 0, false}}},
        {"shadow", true, -0.5f, {{0, 0, true}, {1, 0, true}, {0, 0, false}, {0, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit::SysFont font(nullptr, "DejaVu Sans", 16);
        Kit::SysFont plain(nullptr, "DejaVu Sans", 16);
        font.mDrawShadow = c.shadow;
        font.mDoubleDraw = true;
        const int ascent = font.GetAscent();
        // The shadow case puts the text top at -0.5; the other keeps it well inside.
        const int y = c.shadow ? ascent - 1 : 20;
        const int top = c.shadow ? 0 : y - ascent + 1;
        std::vector<uint32_t> grey(static_cast<size_t>(w) * h, 0xFF808080u);

        Kit::DDImage actual(mDisplay.get());
        actual.SetBits(grey.data(), w, h);
        {
            Kit::Graphics g(&actual);
            g.mTransX = -0.5f;
            g.mTransY = c.transY;
            g.mFont = &font;
            g.mColor = Kit::Color::White;
            g.DrawString("Hi", 0, y);
        }
        // The same passes drawn one by one with the plain font at whole pixels.
        Kit::DDImage expected(mDisplay.get());
        expected.SetBits(grey.data(), w, h);
        {
            Kit::Graphics g(&expected);
            g.mFont = &plain;
            for (const Pass& pass : c.passes) {
                g.mColor = pass.shadow ? Kit::Color(0, 0, 0, 255) : Kit::Color::White;
                g.DrawString("Hi", pass.column, top + pass.row + ascent - 1);
            }
        }
        const uint32_t* a = actual.GetBits();
        const uint32_t* e = expected.GetBits();
        int differing = 0;
        for (int i = 0; i < w * h; ++i)
            differing += (a[i] & 0xFFFFFF) != (e[i] & 0xFFFFFF);
        EXPECT_EQ(differing, 0);
    }
}
