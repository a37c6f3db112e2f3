// List widget: sorted insertion, key sorting, the chain of linked lists, highlight and clicks,
// scrolling, drawing, and a list built without a font.
#include "control_test_util.h"

#include "framework/widgets/list_widget.h"

namespace KitTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records every listener callback as a line of text, so tests can compare whole call sequences
// with ElementsAre.
class ListLog : public Kit::ListListener {
public:
    EventLog mLog;
    void ListClicked(int id, int line, int clickCount) override
    {
        mLog.push_back("Clicked " + std::to_string(id) + " " + std::to_string(line) + " n" + std::to_string(clickCount));
    }
    void ListClosed(int id) override { mLog.push_back("Closed " + std::to_string(id)); }
    void ListHiliteChanged(int id, int oldIdx, int newIdx) override
    {
        mLog.push_back("Hilite " + std::to_string(id) + " " + std::to_string(oldIdx) + "->" + std::to_string(newIdx));
    }
};

// Two linked lists as the columns of one table: names (top) and scores (below).
class ListTest : public ControlTest {
protected:
    // The names list (id 1) gets scores (id 2) as its child, and scores points back at names
    // through mParent2; the chain walks follow these links.
    ListTest() : mNames(1, &mFont, &mListener), mScores(2, &mFont, &mListener)
    {
        mNames.mChild = &mScores;
        mScores.mParent2 = &mNames;
        mNames.Resize(100, 100, 200, 108);  // (108 - 8) / 12 lines per page
        // Scores sits right beside names at the same height, so rows of the two columns line up.
        mScores.Resize(300, 100, 100, 108);
    }

    FixedFont mFont;  // 10 px per character, height 12, ascent 8
    ListLog mListener;
    Kit::ListWidget mNames;
    Kit::ListWidget mScores;
};

TEST_F(ListTest, SortedAddInsertsAcrossTheChain)
{
    EXPECT_EQ(mNames.AddLine("a", true), 0);
    EXPECT_EQ(mNames.AddLine("c", true), 1);
    // A sorted add of "b" lands between "a" and "c", and the returned value is the index where the
    // line went.
    EXPECT_EQ(mNames.AddLine("b", true), 1);
    EXPECT_EQ(mNames.AddLine("d", true), 3);
    EXPECT_EQ(mNames.AddLine("B", false), 4);  // unsorted appends
    EXPECT_THAT(mNames.mLines, ElementsAre("a", "b", "c", "d", "B"));
    // Each add on names also puts a "-" line and a colour entry into scores at the same index, so
    // every list in the chain keeps the same length.
    EXPECT_THAT(mScores.mLines, ElementsAre("-", "-", "-", "-", "-"));
    EXPECT_EQ(mScores.mLineColors.size(), 5u);

    // Adding on a lower list gives the upper ones "-" and this list's text colour.
    mScores.SetColor(Kit::ListWidget::COLOR_TEXT, Kit::Color(9, 9, 9));
    EXPECT_EQ(mScores.AddLine("10", false), 5);
    EXPECT_EQ(mNames.mLines.back(), "-");
    EXPECT_EQ(mNames.mLineColors.back(), Kit::Color(9, 9, 9));

    EXPECT_EQ(mNames.GetLineIdx("c"), 2);
    EXPECT_EQ(mNames.GetLineIdx("zz"), -1);
    mNames.SetLineColor("c", Kit::Color(1, 2, 3));
    // Colouring a row by its text colours that row in every list of the chain.
    EXPECT_EQ(mScores.mLineColors[2], Kit::Color(1, 2, 3));
    mNames.SetLineColor(17, Kit::Color(1, 2, 3));  // ignored

    // Indices -1 and 40 are out of range and change nothing. Only row 1 ("b") goes, and it goes
    // from both columns, so scores drops from 6 lines to 5.
    mNames.RemoveLine(-1);
    mNames.RemoveLine(1);
    mNames.RemoveLine(40);
    EXPECT_THAT(mNames.mLines, ElementsAre("a", "c", "d", "B", "-"));
    EXPECT_EQ(mScores.mLines.size(), 5u);

    // Indices outside the lines are ignored or give an empty text.
    mNames.SetLine(5, "x");
    mNames.SetLine(-1, "x");
    EXPECT_EQ(mNames.GetStringAt(5), "");
    EXPECT_EQ(mNames.GetStringAt(-3), "");
    mNames.SetLine(0, "A");
    EXPECT_EQ(mNames.GetStringAt(0), "A");
    EXPECT_EQ(mScores.GetStringAt(0), "-");
}

TEST_F(ListTest, SortByPaddedKeysMovesEveryColumn)
{
    mScores.mChild = nullptr;
    for (const char* score : {"10", "9", "100"})
        mNames.AddLine(score, false);
    mScores.mLines = {"ten", "nine", "hundred"};
    mNames.SetLineColor(1, Kit::Color(9, 9, 9));
    // With a key width of 3, numbers get leading zeros so string order matches numeric order.
    // Because mChild is null, only the names column is sorted here.
    mNames.mSortKeyWidth = 3;
    mNames.mChild = nullptr;
    mNames.Sort(true);
    EXPECT_THAT(mNames.mLines, ElementsAre("9", "10", "100"));  // keys 010, 009, 100
    mNames.mLines = {"10", "9"};
    mNames.mLineColors = {Kit::Color(1, 1, 1), Kit::Color(9, 9, 9)};
    mNames.mChild = &mScores;
    mScores.mLines = {"ten", "nine"};
    mScores.mLineColors = {Kit::Color(1, 1, 1), Kit::Color(9, 9, 9)};
    mNames.mSortKeyWidth = 2;
    // Row 1's own text "9" is padded to "09", and the child's line "nine" is appended after it.
    EXPECT_EQ(mNames.GetSortKey(1), "09nine");
    mNames.Sort(true);
    EXPECT_THAT(mNames.mLines, ElementsAre("9", "10"));
    EXPECT_THAT(mScores.mLines, ElementsAre("nine", "ten"));
    // Colours travel with their rows in both columns: (9,9,9) belonged to the "9"/"nine" row,
    // which is now first.
    EXPECT_EQ(mNames.mLineColors[0], Kit::Color(9, 9, 9));
    EXPECT_EQ(mScores.mLineColors[0], Kit::Color(9, 9, 9));
    mNames.Sort(false);
    EXPECT_THAT(mNames.mLines, ElementsAre("10", "9"));

    // The child's key first: sorting by the second column.
    mNames.mChildFirst = true;
    // After the descending sort, row 0 is "10"/"ten"; row 1's key is "nine09", so an ascending
    // sort puts "nine" first.
    EXPECT_EQ(mNames.GetSortKey(0), "ten10");
    mNames.Sort(true);
    EXPECT_THAT(mScores.mLines, ElementsAre("nine", "ten"));

    // Equal keys keep their order; a key is compared byte-wise, then by length.
    mNames.mChild = nullptr;
    mNames.mChildFirst = false;
    mNames.mSortKeyWidth = 0;
    mNames.mLines = {"b", "ab", "a", "b"};
    mNames.mLineColors = {Kit::Color(1, 0, 0), Kit::Color(2, 0, 0), Kit::Color(3, 0, 0), Kit::Color(4, 0, 0)};
    // "a" comes before "ab" because it is a shorter prefix. The two "b" rows tie, and the first
    // one, with colour (1,0,0), stays ahead at index 2.
    mNames.Sort(true);
    EXPECT_THAT(mNames.mLines, ElementsAre("a", "ab", "b", "b"));
    EXPECT_EQ(mNames.mLineColors[2], Kit::Color(1, 0, 0));
}

TEST_F(ListTest, HighlightClickAndLeaveActOnTheChain)
{
    for (const char* name : {"ann", "bob", "cid"})
        mNames.AddLine(name, false);
    mMgr.AddWidget(&mNames);
    mMgr.AddWidget(&mScores);
    // The lines start 4 pixels below the list's top at y 100, so a row index is (y - 104) / 12.
    mMgr.MouseMove(150, 102);  // top 4 pixels: line 0
    EXPECT_EQ(mNames.mHiliteIdx, 0);
    // The cursor is 1 while over a line and goes back to 0 past the last one.
    EXPECT_EQ(mApp.mCursorNum, 1);
    // y 121 gives (121 - 104) / 12 = 1, so the highlight moves to row 1 in names and, through the
    // chain, in scores.
    mMgr.MouseMove(150, 104 + 12 + 5);
    mMgr.MouseMove(150, 104 + 12 + 6);  // same line: nothing
    mMgr.MouseDown(150, 104 + 12 + 6, 2);
    mMgr.MouseUp(150, 104 + 12 + 6, 2);
    // (141 - 104) / 12 = 3, but only rows 0 to 2 exist, so the highlight clears to -1.
    mMgr.MouseMove(150, 104 + 36 + 1);  // beyond the lines
    EXPECT_EQ(mApp.mCursorNum, 0);
    mMgr.MouseMove(150, 104);
    mMgr.MouseMove(700, 500);  // leaves
    EXPECT_THAT(mListener.mLog,
                ElementsAre("Hilite 1 -1->0", "Hilite 2 -1->0", "Hilite 1 0->1", "Hilite 2 0->1", "Clicked 1 1 n2",
                            "Hilite 1 1->-1", "Hilite 2 1->-1", "Hilite 1 -1->0", "Hilite 2 -1->0", "Hilite 1 0->-1",
                            "Hilite 2 0->-1"));
    EXPECT_EQ(mNames.mSelectIdx, -1);  // clicking does not select

    mNames.SetSelect(2);
    EXPECT_EQ(mScores.mSelectIdx, 2);
    mNames.mHiliteIdx = 1;
    // RemoveAll empties the child too and resets the highlight and selection along the chain.
    mNames.RemoveAll();
    EXPECT_TRUE(mScores.mLines.empty());
    EXPECT_EQ(mNames.mHiliteIdx, -1);
    EXPECT_EQ(mScores.mSelectIdx, -1);

    // Scrolling the top list scrolls the ones below; the list tells of its closing.
    mListener.mLog.clear();
    mNames.ScrollPosition(0, 2.5);
    EXPECT_EQ(mScores.mPosition, 2.5);
    // Removal from the manager logs Closed in removal order, so scores reports first.
    mMgr.RemoveWidget(&mScores);
    mMgr.RemoveWidget(&mNames);
    EXPECT_THAT(mListener.mLog, ElementsAre("Closed 2", "Closed 1"));
}

TEST_F(ListTest, DrawsVisibleLinesWithBarAndColours)
{
    for (const char* name : {"ann", "bob", "cid", "dan", "eve", "fay", "gus", "hal", "ida", "jo", "kim", "lu"})
        mNames.AddLine(name, false);
    mNames.mPosition = 1.5;
    mNames.SetSelect(3);
    mNames.mHiliteIdx = 2;
    mNames.mJustify = Kit::ListWidget::JUSTIFY_RIGHT;
    mNames.Resize(0, 0, 200, 108);
    RecordingImage screen(400, 300);
    Kit::Graphics g(&screen);
    mNames.Draw(&g);
    std::vector<std::string> texts;
    for (const std::string& call : screen.mCalls)
        if (call.rfind("Text", 0) == 0 || call.rfind("FillRect", 0) == 0)
            texts.push_back(call);
    // Page 8.33 lines: lines 1 to 10, the first half scrolled out.
    ASSERT_EQ(texts.size(), 1u + 1u + 10u);
    EXPECT_EQ(texts[0], "FillRect (0,0,200,108) rgba(255,255,255,255) m=0");
    EXPECT_EQ(texts[1], "Text 'bob' 166,6 rgba(0,0,0,255) clip=(-4,4,200,100)");
    EXPECT_EQ(texts[2], "Text 'cid' 166,18 rgba(0,192,0,255) clip=(-4,4,200,100)");
    EXPECT_EQ(texts[3], "FillRect (0,22,200,12) rgba(0,0,128,255) m=0");
    EXPECT_EQ(texts[4], "Text 'dan' 166,30 rgba(255,255,255,255) clip=(-4,4,200,100)");
    EXPECT_EQ(texts.back(), "Text 'kim' 166,114 rgba(0,0,0,255) clip=(-4,4,200,100)");
    EXPECT_EQ(screen.mCalls.back(), "DrawRect (0,0,199,107) rgba(255,255,255,255) m=0");

    // The widest line is 3 characters * 10 = 30 pixels, and 16 is added; the height is 12 lines of
    // 12 plus 8.
    EXPECT_EQ(mNames.GetOptimalWidth(), 30 + 16);
    EXPECT_EQ(mNames.GetOptimalHeight(), 12 * 12 + 8);
}

TEST_F(ListTest, ListWithoutFontSurvivesAndTakesAFontLater)
{
    Kit::ListWidget list(5, nullptr, &mListener);
    // Without a font the item height is -1, and the rest of the test checks that nothing divides
    // by it or highlights a row.
    EXPECT_EQ(list.mItemHeight, -1);
    list.AddLine("one", false);
    list.AddLine("two", false);
    mMgr.AddWidget(&list);
    list.Resize(0, 0, 100, 60);
    // With no item height the page size falls back to 1 line.
    EXPECT_EQ(list.mPageSize, 1.0);
    mMgr.MouseMove(10, 20);
    EXPECT_EQ(list.mHiliteIdx, -1);
    mMgr.MouseDown(10, 20, 1);
    mMgr.MouseUp(10, 20, 1);
    // With no font the optimal height is only the 8 pixels of padding.
    EXPECT_EQ(list.GetOptimalHeight(), 8);
    RecordingImage screen(200, 200);
    Kit::Graphics g(&screen);
    list.Draw(&g);
    EXPECT_THAT(screen.mCalls, ElementsAre(testing::StartsWith("FillRect"), testing::StartsWith("DrawRect")));

    // A font given later is measured at each use.
    list.mFont = &mFont;
    list.Resize(0, 0, 100, 68);
    // Once the font is set, a resize measures it: (68 - 8) / 12 = 5 lines.
    EXPECT_EQ(list.mPageSize, 5.0);
    mMgr.MouseMove(10, 4 + 12 + 1);
    EXPECT_EQ(list.mHiliteIdx, 1);
    EXPECT_EQ(list.GetOptimalHeight(), 2 * 12 + 8);
    mMgr.RemoveWidget(&list);
}

}  // namespace
}  // namespace KitTest
