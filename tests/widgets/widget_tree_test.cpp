// The widget tree: z-order insertion and reordering, removal during an update pass, joining and
// leaving the manager, dirty propagation, colours and the number helpers.
#include "widget_test_util.h"

#include <map>
#include <sstream>

namespace KitTest {
namespace {

using ::testing::ElementsAre;

std::string Order(const Kit::WidgetContainer& container)
{
    std::string order;
    for (Kit::Widget* w : container.mWidgets)
        order += static_cast<RecordingWidget*>(w)->mName;
    return order;
}

// Ops: "+a" AddWidget, "front a", "back a", "behind a b", "infront a b" (b may be "x", never added).
struct ZCase {
    const char* zOrders;  // "a0 b1 ..." one letter name, then the z-order
    std::vector<const char*> ops;
    const char* expected;
};

class ZOrderTest : public ::testing::TestWithParam<ZCase> {};

TEST_P(ZOrderTest, GivesTheExpectedChildOrder)
{
    const ZCase& c = GetParam();
    EventLog log;
    Kit::WidgetContainer parent;
    std::map<std::string, std::unique_ptr<RecordingWidget>> widgets;
    std::istringstream zs(c.zOrders);
    for (std::string entry; zs >> entry;) {
        auto w = std::make_unique<RecordingWidget>(&log, entry.substr(0, 1));
        w->mZOrder = std::stoi(entry.substr(1));
        widgets[w->mName] = std::move(w);
    }
    widgets["x"] = std::make_unique<RecordingWidget>(&log, "x");
    for (const char* op : c.ops) {
        std::istringstream in(op);
        std::string verb, a, b;
        in >> verb >> a >> b;
        if (verb[0] == '+')
            parent.AddWidget(widgets[verb.substr(1)].get());
        else if (verb == "front")
            parent.BringToFront(widgets[a].get());
        else if (verb == "back")
            parent.BringToBack(widgets[a].get());
        else if (verb == "behind")
            parent.PutBehind(widgets[a].get(), widgets[b].get());
        else if (verb == "infront")
            parent.PutInFront(widgets[a].get(), widgets[b].get());
    }
    EXPECT_EQ(Order(parent), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZOrderTest,
    ::testing::Values(
        // Equal z-orders: each new child goes on top.
        ZCase{"a0 b0 c0", {"+a", "+b", "+c"}, "abc"}, ZCase{"a0 b0 c0", {"+a", "+b", "+a"}, "ab"},
        // Different z-orders sort; equal ones keep their order of arrival.
        ZCase{"a1 b0 c2 d0", {"+a", "+b", "+c", "+d"}, "bdac"},
        ZCase{"a-1 b5 c0", {"+b", "+c", "+a"}, "acb"},
        // BringToFront / BringToBack stay inside the z-order group.
        ZCase{"a0 b0 c0", {"+a", "+b", "+c", "front a"}, "bca"},
        ZCase{"a0 b0 c1", {"+a", "+b", "+c", "front a"}, "bac"},
        ZCase{"a0 b0 c0", {"+a", "+b", "+c", "back c"}, "cab"},
        ZCase{"a0 b1 c1", {"+a", "+b", "+c", "back c"}, "acb"},
        ZCase{"a1 b1 c0", {"+a", "+b", "+c", "back b"}, "cba"},
        // PutBehind / PutInFront: next to the reference when equal, else at the z-order place.
        ZCase{"a0 b0 c0", {"+a", "+b", "+c", "behind c a"}, "cab"},
        ZCase{"a0 b0 c0", {"+a", "+b", "+c", "behind a c"}, "bac"},
        ZCase{"a0 b1 c0", {"+a", "+b", "+c", "behind c b"}, "acb"},
        ZCase{"a0 b0 c2", {"+a", "+b", "+c", "behind a c"}, "bac"},
        ZCase{"a0 b0 c0", {"+a", "+b", "+c", "infront a b"}, "bac"},
        ZCase{"a0 b0 c0", {"+a", "+b", "+c", "infront c a"}, "acb"},
        ZCase{"a0 b1 c1", {"+a", "+b", "+c", "infront a c"}, "abc"},
        ZCase{"a2 b1 c1", {"+a", "+b", "+c", "infront a b"}, "bca"},
        // A reference that is no child reinserts from the end; a widget that is no child stays out.
        ZCase{"a0 b0 c0", {"+a", "+b", "+c", "infront a x", "behind b x"}, "cab"},
        ZCase{"a0 b0", {"+a", "+b", "front x", "back x", "behind x a"}, "ab"}));

TEST(WidgetTreeTest, ReorderingTellsTheWidget)
{
    EventLog log;
    Kit::WidgetContainer parent;
    RecordingWidget a(&log, "a"), b(&log, "b"), stranger(&log, "s");
    parent.AddWidget(&a);
    parent.AddWidget(&b);
    parent.BringToBack(&b);
    parent.PutInFront(&b, &a);
    parent.BringToFront(&stranger);
    EXPECT_THAT(log, ElementsAre("b Reordered", "b Reordered"));
    EXPECT_EQ(a.mParent, &parent);
    EXPECT_EQ(a.mWidgetManager, nullptr);
    EXPECT_TRUE(parent.IsBelow(&a, &b));
    EXPECT_FALSE(parent.IsBelow(&b, &a));
}

class TreeTest : public WidgetTest {};

TEST_F(TreeTest, RemovingSiblingsDuringUpdateNeitherSkipsNorRepeats)
{
    RecordingWidget* parent = Make("p", 0, 0, 100, 100);
    RecordingWidget* a = Make("a", 0, 0, 10, 10, parent);
    RecordingWidget* b = Make("b", 0, 0, 10, 10, parent);
    RecordingWidget* c = Make("c", 0, 0, 10, 10, parent);
    RecordingWidget* d = Make("d", 0, 0, 10, 10, parent);
    for (RecordingWidget* w : {a, b, c, d})
        w->mLogUpdates = true;
    TakeLog();

    a->mOnUpdate = [&] { parent->RemoveWidget(b); };  // the next child
    c->mOnUpdate = [&] { parent->RemoveWidget(c); };  // the current child
    mMgr.UpdateFrame();
    EXPECT_THAT(TakeLog(), ElementsAre("a Update", "b Removed", "c Update", "c Removed", "d Update"));

    // A child moved to the front during its update is walked again but updated once per pass.
    a->mOnUpdate = [&] { parent->BringToFront(a); };
    c->mOnUpdate = nullptr;
    mMgr.UpdateFrame();
    EXPECT_THAT(TakeLog(), ElementsAre("a Update", "a Reordered", "d Update"));
    EXPECT_EQ(Order(*parent), "da");
}

TEST_F(TreeTest, ChildClosingItsParentDuringUpdateEndsCleanly)
{
    RecordingWidget* dialog = Make("dlg", 0, 0, 100, 100);
    RecordingWidget* button = Make("btn", 0, 0, 10, 10, dialog);
    RecordingWidget* label = Make("lbl", 0, 0, 10, 10, dialog);
    RecordingWidget* after = Make("after", 0, 0, 10, 10);
    for (RecordingWidget* w : {dialog, button, label, after})
        w->mLogUpdates = true;
    button->mOnUpdate = [&] { mMgr.RemoveWidget(dialog); };
    TakeLog();
    mMgr.UpdateFrame();
    EXPECT_THAT(TakeLog(), ElementsAre("dlg Update", "btn Update", "btn Removed", "lbl Removed", "dlg Removed",
                                       "after Update"));
}

TEST_F(TreeTest, JoiningAndLeavingTheManagerNotifiesEachWidgetOnce)
{
    RecordingWidget dialog(&mLog, "dlg", 100, 100, 200, 200);
    RecordingWidget button(&mLog, "btn", 10, 10, 50, 20);
    RecordingWidget label(&mLog, "lbl", 5, 5, 10, 10);
    dialog.AddWidget(&button);
    button.AddWidget(&label);
    EXPECT_TRUE(mLog.empty());

    mMgr.AddWidget(&dialog);
    EXPECT_THAT(TakeLog(), ElementsAre("lbl Added", "btn Added", "dlg Added"));
    EXPECT_EQ(label.mWidgetManager, &mMgr);
    mMgr.SetFocus(&label);
    mMgr.MouseMove(150, 150);
    TakeLog();

    mMgr.RemoveWidget(&dialog);
    EXPECT_THAT(TakeLog(), ElementsAre("lbl LostFocus", "lbl Removed", "btn Removed", "dlg Leave", "dlg Removed"));
    EXPECT_EQ(label.mWidgetManager, nullptr);
    EXPECT_EQ(dialog.mParent, nullptr);
    EXPECT_EQ(button.mParent, &dialog);  // the subtree stays together
    EXPECT_EQ(mMgr.mFocusWidget, nullptr);
    EXPECT_EQ(mMgr.mOverWidget, nullptr);

    // Removing a child of an unmanaged container forgets nothing.
    dialog.RemoveWidget(&button);
    EXPECT_TRUE(mLog.empty());
    EXPECT_FALSE(dialog.HasWidget(&button));
}

TEST_F(TreeTest, RemoveAllWidgetsEmptiesAndDeletes)
{
    auto* parent = new RecordingWidget(&mLog, "p", 0, 0, 100, 100);
    auto* child = new RecordingWidget(&mLog, "c");
    parent->AddWidget(child);
    mMgr.AddWidget(parent);
    TakeLog();
    mMgr.RemoveAllWidgets(true, true);  // deletes both
    EXPECT_TRUE(mMgr.mWidgets.empty());
    EXPECT_THAT(TakeLog(), ElementsAre("c Removed", "p Removed"));
}

std::string DirtyNames(const Kit::WidgetContainer& container)
{
    std::string names;
    for (Kit::Widget* w : container.mWidgets)
        if (w->mDirty)
            names += static_cast<RecordingWidget*>(w)->mName;
    return names;
}

class DirtyTest : public WidgetTest {
protected:
    DirtyTest()
    {
        // Bottom to top: a big opaque back, a partly covered b, c overlapping b, d far away.
        mA = Make("a", 0, 0, 800, 600);
        mB = Make("b", 100, 100, 200, 200);
        mC = Make("c", 250, 250, 100, 100);
        mD = Make("d", 600, 0, 100, 100);
        Clean();
    }
    void Clean()
    {
        for (Kit::Widget* w : mMgr.mWidgets)
            w->mDirty = false;
    }

    RecordingWidget *mA, *mB, *mC, *mD;
};

TEST_F(DirtyTest, MarkingSpreadsUpwardsAndFullMarkingDownToAnOpaqueCover)
{
    mB->MarkDirty();
    EXPECT_EQ(DirtyNames(mMgr), "bc");  // the widgets above that overlap
    Clean();
    mB->MarkDirty();  // already clean again: spreads again
    mB->MarkDirty();  // already dirty: nothing
    EXPECT_EQ(DirtyNames(mMgr), "bc");
    Clean();

    mC->SetVisible(false);  // hiding marks what shows through, and a marks all above it
    EXPECT_EQ(DirtyNames(mMgr), "abcd");
    Clean();
    mC->SetVisible(true);  // showing marks only itself and what lies above
    EXPECT_EQ(DirtyNames(mMgr), "c");
    Clean();

    // b covers the area of a small widget above it: the full mark stops at b.
    RecordingWidget* e = Make("e", 120, 120, 20, 20);
    Clean();
    e->MarkDirtyFull();
    EXPECT_EQ(DirtyNames(mMgr), "bce");
    Clean();
    mB->mHasTransparencies = true;  // a see-through cover does not stop it
    e->MarkDirtyFull();
    EXPECT_EQ(DirtyNames(mMgr), "abcde");
    Clean();
    mB->mHasTransparencies = false;
    e->MarkDirty();  // nothing above e overlaps it
    EXPECT_EQ(DirtyNames(mMgr), "e");
    Clean();
    e->mHasAlpha = true;  // a widget with alpha is always marked in full
    e->MarkDirty();
    EXPECT_EQ(DirtyNames(mMgr), "bce");
}

TEST_F(DirtyTest, NestedMarksReachTheTopLevelWidgetAndTheRootStaysDirty)
{
    RecordingWidget* inner = Make("inner", 5, 5, 10, 10, mD);
    mMgr.mDirty = false;
    Clean();
    EXPECT_FALSE(mMgr.UpdateFrame());
    // A child still dirty from its joining (only a draw pass clears it) takes no new mark.
    inner->MarkDirty();
    EXPECT_EQ(DirtyNames(mMgr), "");
    inner->mDirty = false;
    inner->MarkDirty();
    EXPECT_TRUE(inner->mDirty);
    EXPECT_EQ(DirtyNames(mMgr), "d");
    EXPECT_TRUE(mMgr.UpdateFrame());
    Clean();
    EXPECT_TRUE(mMgr.UpdateFrame());  // nothing clears the root's flag

    mD->mDirty = false;
    mD->MarkAllDirty();
    EXPECT_TRUE(inner->mDirty);
    EXPECT_EQ(DirtyNames(mMgr), "d");

    // A pass with the mark-dirty bit marks every container it visits.
    Clean();
    mMgr.mWidgetFlags |= Kit::WF_MarkDirty;
    mMgr.UpdateFrame();
    EXPECT_EQ(DirtyNames(mMgr), "abcd");
}

TEST_F(DirtyTest, AddingAChildAgainChangesNothing)
{
    mMgr.AddWidget(mB);
    EXPECT_EQ(DirtyNames(mMgr), "");
    EXPECT_EQ(Order(mMgr), "abcd");
}

TEST_F(DirtyTest, ResizeMarksOldAndNewArea)
{
    mC->Resize(600, 400, 50, 50);
    EXPECT_EQ(DirtyNames(mMgr), "abcd");
    Clean();
    mC->Resize(Kit::Rect(600, 400, 50, 50));  // unchanged: nothing
    EXPECT_EQ(DirtyNames(mMgr), "");
}

TEST(WidgetColorTest, TableGrowsWithBlackAndReadsBeyondGiveDefaults)
{
    RecordingWidget w(nullptr, "w");
    w.SetColor(5, Kit::Color(1, 2, 3, 4));
    ASSERT_EQ(w.mColors.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.mColors[i], Kit::Color::Black);
    EXPECT_EQ(w.GetColor(5), Kit::Color(1, 2, 3, 4));
    EXPECT_EQ(w.GetColor(6), Kit::Color::Black);
    EXPECT_EQ(w.GetColor(-1), Kit::Color::Black);
    EXPECT_EQ(w.GetColor(9, Kit::Color::White), Kit::Color::White);
    EXPECT_EQ(w.GetColor(-9, Kit::Color::White), Kit::Color::White);
    w.SetColor(-1, Kit::Color::White);  // ignored
    EXPECT_EQ(w.mColors.size(), 6u);

    const int rgb[][3] = {{10, 20, 30}, {40, 50, 60}};
    w.SetColors(rgb, 2);
    ASSERT_EQ(w.mColors.size(), 2u);
    EXPECT_EQ(w.mColors[1], Kit::Color(40, 50, 60, 255));
    const int rgba[][4] = {{1, 2, 3, 4}};
    w.SetColors(rgba, 1);
    ASSERT_EQ(w.mColors.size(), 1u);
    EXPECT_EQ(w.mColors[0], Kit::Color(1, 2, 3, 4));
}

TEST(WidgetNumberTest, DigitsCountUpToTheFullIntRange)
{
    RecordingWidget w(nullptr, "w");
    struct {
        int n, digits;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {-7, 1}, {999999999, 9}, {1000000000, 10}, {INT_MAX, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(w.GetNumDigits(c.n), c.digits) << c.n;
}

TEST(WidgetNumberTest, StripDrawsEachDigitThroughItsCell)
{
    RecordingWidget w(nullptr, "w");
    RecordingImage screen(800, 600, "screen");
    RecordingImage strip(100, 12, "strip");  // ten 10-pixel digits
    Kit::Graphics g(&screen);
    g.mTransX = 3;
    g.mTransY = 4;
    w.WriteNumberFromStrip(&g, 407, 20, 30, &strip, 2);
    EXPECT_THAT(screen.mCalls,
                ElementsAre("Blt strip 23,34 src=(40,0,10,12) rgba(255,255,255,255) m=0",
                            "Blt strip 35,34 src=(0,0,10,12) rgba(255,255,255,255) m=0",
                            "Blt strip 47,34 src=(70,0,10,12) rgba(255,255,255,255) m=0"));
    screen.mCalls.clear();
    w.WriteNumberFromStrip(&g, 0, 0, 0, &strip, 0);
    EXPECT_THAT(screen.mCalls, ElementsAre("Blt strip 3,4 src=(0,0,10,12) rgba(255,255,255,255) m=0"));
    screen.mCalls.clear();
    w.WriteNumberFromStrip(&g, -5, 0, 0, &strip, 0);
    w.WriteNumberFromStrip(&g, 5, 0, 0, nullptr, 0);
    EXPECT_TRUE(screen.mCalls.empty());
}

TEST(WidgetTextTest, CenteredLineWithShadow)
{
    RecordingWidget w(nullptr, "w", 0, 0, 101, 50);
    RecordingImage screen(800, 600, "screen");
    FixedFont font(10, 8, 1, 12);
    Kit::Graphics g(&screen);
    g.mFont = &font;
    const Kit::Rect plain = w.WriteCenteredLine(&g, 20, "abc");
    EXPECT_EQ(plain, Kit::Rect(35, 12, 30, 12));
    const Kit::Rect shadowed =
        w.WriteCenteredLine(&g, 20, "abc", Kit::Color(255, 0, 0), Kit::Color(0, 0, 255), Kit::Point{-2, 3});
    EXPECT_EQ(shadowed, Kit::Rect(33, 12, 32, 15));
    EXPECT_EQ(g.mColor, Kit::Color(255, 0, 0));
    ASSERT_EQ(screen.mCalls.size(), 3u);
    EXPECT_EQ(screen.mCalls[1], "Text 'abc' 33,23 rgba(0,0,255,255) clip=(0,0,800,600)");
    EXPECT_EQ(screen.mCalls[2], "Text 'abc' 35,20 rgba(255,0,0,255) clip=(0,0,800,600)");

    // Colour codes are on for the call only.
    g.mWriteColoredString = false;
    EXPECT_EQ(w.WriteString(&g, "ab^FF0000^cd", 0, 0, -1, -1, false), 40);
    EXPECT_FALSE(g.mWriteColoredString);
}

}  // namespace
}  // namespace KitTest
