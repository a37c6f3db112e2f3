// Font base: derived metrics, the base measuring chain and ownership of the secondary font.
#include "framework/graphics/font.h"

#include <gtest/gtest.h>

namespace {

int gDestroyed = 0;

// Measures only through StringWidth, 7 pixels per character, and counts its destructions.
class CountingFont : public Kit::Font {
public:
    ~CountingFont() override { ++gDestroyed; }
    int StringWidth(const std::string& text) override { return 7 * static_cast<int>(text.size()); }
    Kit::Font* Duplicate() override { return new CountingFont(*this); }
};

TEST(Font, MetricsAndBaseMeasuring)
{
    CountingFont font;
    EXPECT_EQ(font.GetHeight(), 0);  // constructed with all metrics 0
    font.mAscent = 9;
    font.mAscentPadding = 2;
    font.mHeight = 13;
    font.mLineSpacingOffset = -3;
    EXPECT_EQ(font.GetAscent(), 9);
    EXPECT_EQ(font.GetAscentPadding(), 2);
    EXPECT_EQ(font.GetDescent(), 4);
    EXPECT_EQ(font.GetLineSpacing(), 10);
    EXPECT_EQ(font.CharWidth('x'), 7);
    EXPECT_EQ(font.CharWidthKern('x', 'A'), 7);

    std::unique_ptr<Kit::Font> copy(font.Duplicate());
    EXPECT_EQ(copy->GetLineSpacing(), 10);
    EXPECT_EQ(copy->mSecondaryFont, nullptr);
}

TEST(Font, DeletesItsSecondaryFont)
{
    gDestroyed = 0;
    {
        CountingFont font;
        font.mSecondaryFont = new CountingFont;
        // A duplicate does not share the secondary font, so it is deleted once.
        std::unique_ptr<Kit::Font> copy(font.Duplicate());
    }
    EXPECT_EQ(gDestroyed, 3);
}

}  // namespace
