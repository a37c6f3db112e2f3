// Text widgets: splitting into words, line breaking, alignment, justification and colour codes.
#include "tests/game/layout_test_util.h"

#include <algorithm>

using LayoutTest::LoadedLayout;

namespace {

// Words of a text widget as "word@x,y" after splitting (positions are those of the last measure).
std::vector<std::string> Words(const UI::CTextWidget& widget)
{
    // Each word is kept as a start and length into the widget's shared mWordText, so its text is
    // cut out with substr.
    std::vector<std::string> words;
    for (const UI::STextWord& w : widget.mWords)
        words.push_back(widget.mWordText.substr(w.Start, w.Length));
    return words;
}

struct SplitCase {
    std::string text;
    std::vector<std::string> words;
};

class TextSplit : public testing::TestWithParam<SplitCase> {};

// Splitting happens in SetText alone, with no layout or arrangement involved.
TEST_P(TextSplit, SpacesAndDoubledMarksSeparateWords)
{
    UI::CTextWidget widget;
    widget.SetText(GetParam().text);
    EXPECT_EQ(Words(widget), GetParam().words);
}

// Runs of blanks at either end or between words make no empty words. By the rule below, three
// marks give two one-mark words.
INSTANTIATE_TEST_SUITE_P(
    Layout, TextSplit,
    testing::Values(SplitCase{"", {}}, SplitCase{"   ", {}}, SplitCase{"  one  two ", {"one", "two"}},
                    // 0x01 0x01: the first ends the word, the second separates.
                    SplitCase{"a\x01\x01" "b", {"a\x01", "b"}}, SplitCase{"a\x01" "b", {"a\x01" "b"}},
                    SplitCase{"\x01\x01\x01", {"\x01", "\x01"}}));

TEST(LayoutText, TextsBeyondSixteenBitOffsetsAreCutThere)
{
    UI::CTextWidget widget;
    widget.SetText(std::string(70000, 'x') + " tail");
    ASSERT_EQ(widget.mWords.size(), 1u);
    // 65535 is the largest 16-bit length. The 70000 x's are cut to it, and " tail", which starts
    // beyond that offset, is dropped.
    EXPECT_EQ(widget.mWords[0].Length, 65535);
}

// The drawn words of a layout whose panel "t" is a text widget.
std::vector<std::string> DrawnWords(LoadedLayout& loaded)
{
    // Keeps only the calls that begin with "DrawString"; rfind at position 0 works as a prefix
    // test.
    std::vector<std::string> calls = loaded.Draw();
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& c) { return c.rfind("DrawString", 0) != 0; }),
                calls.end());
    return calls;
}

// The text panel "t" sits at (100, 100) in an 800 by 600 root, and the attributes give its size
// and alignment.
std::string TextPanel(const std::string& attributes, const std::string& text)
{
    return "<panel width='800' height='600'><text id='t' p7='$:7 100;100' " + attributes + ">" + text +
           "</text></panel>";
}

struct WrapCase {
    int width;
    std::vector<std::string> drawn;
};

class TextWrap : public testing::TestWithParam<WrapCase> {};

// Two words of 40 pixels and a gap of 10 need exactly 90.
TEST_P(TextWrap, WordsShareALineOnlyWhenTheyFit)
{
    LoadedLayout loaded(TextPanel("height='100' width='" + std::to_string(GetParam().width) + "'", "aaaa bbbb"));
    EXPECT_EQ(DrawnWords(loaded), GetParam().drawn);
}

// At 90, "bbbb" follows at 100 + 40 + 10 = 150. At 89 it drops to the next baseline, 23 pixels
// lower at 143.
INSTANTIATE_TEST_SUITE_P(Layout, TextWrap,
                         testing::Values(WrapCase{90, {"DrawString 100,120 aaaa", "DrawString 150,120 bbbb"}},
                                         WrapCase{89, {"DrawString 100,120 aaaa", "DrawString 100,143 bbbb"}},
                                         // Wider than the panel: each word alone on its line.
                                         WrapCase{30, {"DrawString 100,120 aaaa", "DrawString 100,143 bbbb"}}));

TEST(LayoutText, CentredTwoLinesSitInTheMiddleOfTheirPanel)
{
    LoadedLayout loaded(TextPanel("width='60' height='100' align='5'", "aaaa bbbb"));
    const auto* widget = static_cast<UI::CTextWidget*>(loaded.Panel("t")->GetWidget());
    // Two lines are 43 high, and (100 - 43) / 2 = 28.5 is cut to 28.
    EXPECT_EQ(widget->mHeight, 43);
    EXPECT_EQ(widget->mContentY, 28);
    // Baselines 48 and 71 below the panel's top (100); each 40-pixel word centred in 60.
    EXPECT_EQ(DrawnWords(loaded), (std::vector<std::string>{"DrawString 110,148 aaaa", "DrawString 110,171 bbbb"}));
}

TEST(LayoutText, WordWiderThanACentredPanelStartsLeftOfIt)
{
    LoadedLayout loaded(TextPanel("width='20' height='20' align='8'", "aaaa"));
    // Centring the 40-pixel word in 20 gives (20 - 40) / 2 = -10. So the word starts at 90 and is
    // not held at the panel's left edge.
    EXPECT_EQ(DrawnWords(loaded), std::vector<std::string>{"DrawString 90,120 aaaa"});
}

TEST(LayoutText, JustifiedLinesEndFlushAndTheLastFollowsTheAlignment)
{
    // A fifth word would need 240 of the 200 pixels, so the first line holds four.
    LoadedLayout loaded(TextPanel("width='200' height='100' align='8' justify='true'", "aaaa bbbb cccc dddd eeee"));
    // 190 of 200 pixels: the 10 spare pixels spread over three gaps (3, 6, 10); "eeee" centred.
    EXPECT_EQ(DrawnWords(loaded),
              (std::vector<std::string>{"DrawString 100,120 aaaa", "DrawString 153,120 bbbb",
                                        "DrawString 206,120 cccc", "DrawString 260,120 dddd",
                                        "DrawString 180,143 eeee"}));
}

TEST(LayoutText, ShortJustifiedLineIsAlignedInstead)
{
    LoadedLayout loaded(TextPanel("width='200' height='100' align='9' justify='true'", "aa bb"));
    // The single line is not stretched. Right-aligned, its 20 + 10 + 20 = 50 pixels end at 300, so
    // "aa" starts at 250.
    EXPECT_EQ(DrawnWords(loaded), (std::vector<std::string>{"DrawString 250,120 aa", "DrawString 280,120 bb"}));
}

struct MeasureCase {
    const char* name;
    std::string text;
    int width;
};

class TextMeasure : public testing::TestWithParam<MeasureCase> {};

// Each counted character is 10 pixels wide here: "abc" gives 30, and five counted characters give
// 50.
TEST_P(TextMeasure, WsizePanelTakesTheMeasuredWidth)
{
    LoadedLayout loaded(TextPanel("wsize='true'", GetParam().text));
    loaded.ArrangeWithoutFactory();
    EXPECT_EQ(loaded.layout->FindPanel("t")->GetSize().width, GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, TextMeasure,
    testing::Values(MeasureCase{"ColourCodeTakesNoRoom", "^ff0000xabc", 30},
                    MeasureCase{"CaretAfterMarkIsACharacter", "\x01^abc", 50},
                    MeasureCase{"ShortCodeAtTheEnd", "ab^ff", 20}, MeasureCase{"Empty", "", 0}),
    [](const testing::TestParamInfo<MeasureCase>& info) { return info.param.name; });

TEST(LayoutText, FirstWsizeMeasurePutsOneWordPerLine)
{
    LoadedLayout loaded(TextPanel("wsize='true'", "aaaa b c"));
    // The load's arrangement breaks at width 0: three lines.
    EXPECT_EQ(loaded.RectOf("t"), "(100,100,40,66)");
    // The next one breaks at the widest word's 40 pixels.
    loaded.ArrangeWithoutFactory();
    // 66 and 43 are three and two lines: 20 pixels for the first line and 23 for each further one.
    EXPECT_EQ(loaded.RectOf("t"), "(100,100,40,43)");
}

TEST(LayoutText, TextsSetLaterAreNotTranslatedAndMeasuredAtTheNextArrangement)
{
    LoadedLayout loaded(TextPanel("width='200' height='40'", "old"));
    loaded.layout->FindPanel("t")->SetText("$$ID$$new text");
    loaded.ArrangeWithoutFactory();
    // The words are drawn exactly as given, "$$ID$$" included. The 90-pixel first word plus a
    // 10-pixel gap puts "text" at 200.
    EXPECT_EQ(DrawnWords(loaded), (std::vector<std::string>{"DrawString 100,120 $$ID$$new", "DrawString 200,120 text"}));

    loaded.layout->FindPanel("t")->SetTextF("%d%s", 42, std::string(300, 'x').c_str());
    // The formatted text is 2 + 300 = 302 characters, of which only 255 are kept.
    EXPECT_EQ(static_cast<UI::CTextWidget*>(loaded.Panel("t")->GetWidget())->mWordText.size(), 255u);
}

TEST(LayoutText, WordsBeyondTheLineTableAreReportedOnceAndGoOnTheNextLine)
{
    std::string text;
    for (int i = 0; i < 129; ++i)
        text += "w ";
    LoadedLayout loaded(TextPanel("width='100000' height='100'", text));
    loaded.ArrangeWithoutFactory();
    const std::vector<std::string> drawn = DrawnWords(loaded);
    ASSERT_EQ(drawn.size(), 129u);
    // 128 words fit the line table. The last of them sits at 100 + 127 × 20 = 2640, since each
    // word is a 10-pixel "w" plus a 10-pixel gap. The 129th word opens the next line at 143.
    EXPECT_EQ(drawn[127], "DrawString 2640,120 w");
    EXPECT_EQ(drawn[128], "DrawString 100,143 w");
    EXPECT_EQ(loaded.Messages(), std::vector<std::string>{"NumWords < MAX_LINE_WORDS"});
}

TEST(LayoutText, TextElementStartingWithAnElementIsReportedAndKeepsNoText)
{
    LoadedLayout loaded(TextPanel("width='100' height='40'", "<panel p7='$:7' width='1' height='1'/>words"));
    // The child element before the words makes the load report once and leave the widget without
    // words, so nothing is drawn.
    EXPECT_EQ(loaded.Messages(), std::vector<std::string>{"txt"});
    EXPECT_TRUE(DrawnWords(loaded).empty());
}

}  // namespace
