// Panel placement: anchors, sizes, stacks, collapse, size targets and under-determined axes.
#include "tests/game/layout_test_util.h"

using LayoutTest::InParent;
using LayoutTest::LoadedLayout;

namespace {

struct PlacementCase {
    const char* name;
    std::string xml;   // children of the panel "parent" at (100, 50), 400 by 300
    const char* expected;  // rectangle of the panel "a"
};

class Placement : public testing::TestWithParam<PlacementCase> {};

// Each case is loaded inside InParent, so '$' anchors resolve against (100, 50, 400, 300). A case
// passes only if "a" lands on its rectangle and the load raised no report.
TEST_P(Placement, PanelLandsWhereItsAnchorsSay)
{
    const PlacementCase& c = GetParam();
    LoadedLayout loaded(InParent(c.xml));
    EXPECT_EQ(loaded.RectOf("a"), c.expected);
    // The streamed front() runs only when the expectation fails, which is when a message exists,
    // so it never reads an empty vector.
    EXPECT_TRUE(loaded.Messages().empty()) << loaded.Messages().front();
}

// Worked numbers: CentredOddSize centres 101 by 11 on (300, 200) and lands at 250 and 195.
// BottomRightCorner moves the corner (500, 350) by -10 to (490, 340), then takes off the size.
// MiddleAndHighEdge mirrors the right edge 500 about the middle 300, giving width 400.
// PreviousSibling hangs "a" off the sibling's corner (110, 60), plus 4 down.
INSTANTIATE_TEST_SUITE_P(
    Layout, Placement,
    testing::Values(
        PlacementCase{"TopLeftHalfWidth", "<panel id='a' p7='$:7' width='50%' height='20'/>", "(100,50,200,20)"},
        PlacementCase{"CentredOddSize", "<panel id='a' p5='$:5' width='101' height='11'/>", "(250,195,101,11)"},
        PlacementCase{"LeftRightTopRow", "<panel id='a' left='$:7 10;0' right='$:9 -10;0' top='$:7 0;5' height='30'/>",
                      "(110,55,380,30)"},
        PlacementCase{"BottomRightCorner", "<panel id='a' p3='$:3 -10;-10' width='20' height='20'/>",
                      "(470,320,20,20)"},
        PlacementCase{"MiddleAndHighEdge", "<panel id='a' p5='$:5' p9='$:9' />", "(100,50,400,300)"},
        PlacementCase{"LowAndMiddle", "<panel id='a' p7='$:7' p5='$:5 -100;-75' />", "(100,50,200,150)"},
        PlacementCase{"SecondAnchorOnSlotWins", "<panel id='a' p7='$:7' left='$:7 30;0' width='10' height='10'/>",
                      "(130,50,10,10)"},
        PlacementCase{"PreviousSibling", "<panel p7='$:7' width='10' height='10'/><panel id='a' p7='@:3 0;4' "
                                         "width='10' height='10'/>",
                      "(110,64,10,10)"}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

struct SizeCase {
    const char* width;
    int expected;
};

class SizeRounding : public testing::TestWithParam<SizeCase> {};

// The root is 100 by 100, so a percentage and a plain number give the same pixels and only the
// rounding is tested.
TEST_P(SizeRounding, SizesRoundWithAHalfGoingDown)
{
    LoadedLayout loaded("<panel width='100' height='100'><panel id='a' p7='$:7' height='1' width='" +
                        std::string(GetParam().width) + "'/></panel>");
    EXPECT_EQ(loaded.layout->FindPanel("a")->GetSize().width, GetParam().expected);
}

// 12.5 and 12.5% give 12 while 12.5001 gives 13: an exact half rounds down and anything above it
// rounds up.
INSTANTIATE_TEST_SUITE_P(Layout, SizeRounding,
                         testing::Values(SizeCase{"33%", 33}, SizeCase{"12.5", 12}, SizeCase{"12.5001", 13},
                                         SizeCase{"12.5%", 12}, SizeCase{"0", 0}));

// Both 100% and 50% give the full 800 by 600, so a root panel's percentage does not scale it.
TEST(LayoutRoot, PercentagesStandForTheLogicalScreen)
{
    for (const char* size : {"width='100%' height='100%'", "width='50%' height='50%'"}) {
        LoadedLayout loaded(std::string("<panel id='root' ") + size + "/>");
        EXPECT_EQ(loaded.RectOf("root"), "(0,0,800,600)") << size;
    }
}

// Each row hangs from its previous sibling's bottom-left ('@:1'), so r2 starts at 50 + 10 = 60 and
// r3 at 60 + 20 = 80.
TEST(LayoutStack, RowsCloseUpOverACollapsedRow)
{
    LoadedLayout loaded(InParent("<panel id='r1' p7='$:7' width='100%' height='10'/>"
                                 "<panel id='r2' p7='@:1' width='100%' height='20'/>"
                                 "<panel id='r3' p7='@:1' width='100%' height='30'/>"));
    EXPECT_EQ(loaded.RectOf("r2"), "(100,60,400,20)");
    EXPECT_EQ(loaded.RectOf("r3"), "(100,80,400,30)");

    loaded.Panel("r2")->SetCollapsed(true);
    // The collapse shows only after an arrangement. Then r2 has height 0 and r3 moves up to 60.
    loaded.ArrangeWithoutFactory();
    EXPECT_EQ(loaded.RectOf("r2"), "(100,60,400,0)");
    EXPECT_EQ(loaded.RectOf("r3"), "(100,60,400,30)");
}

TEST(LayoutSizeTarget, ModifiersAddUpAndTheTopMovesByHalf)
{
    LoadedLayout loaded(InParent("<panel id='frame' p7='$:7 0;100' width='100' height='50'/>"
                                 "<panel id='grow' size_target='frame' size_mod='20' p7='$:7' width='1' height='1'/>"
                                 "<panel id='shrink' size_target='frame' size_mod='-6' p7='$:7' width='1' height='1'/>"));
    // The modifiers sum to 20 - 6 = 14. Half of it, 7, lifts the top from 150 to 143 while the
    // bottom stays at 200, giving height 57.
    EXPECT_EQ(loaded.RectOf("frame"), "(100,143,100,57)");

    // A collapsed feeder, and everything below it, stops feeding.
    loaded.Panel("grow")->SetCollapsed(true);
    loaded.ArrangeWithoutFactory();
    // Only -6 is left, and half of it is -3, so the top drops to 153 and the height to 47.
    EXPECT_EQ(loaded.RectOf("frame"), "(100,153,100,47)");
    EXPECT_TRUE(loaded.Messages().empty());
}

TEST(LayoutSizeTarget, UnknownTargetIsReportedOnceForTheLayoutsLife)
{
    LoadedLayout loaded(InParent("<panel id='a' size_target='nowhere' size_mod='4' p7='$:7' width='1' height='1'/>"));
    // The hundred further arrangements show that the report is not repeated.
    for (int i = 0; i < 100; ++i)
        loaded.ArrangeWithoutFactory();
    EXPECT_EQ(loaded.Messages(), std::vector<std::string>{"Invalid size target nowhere"});
}

TEST(LayoutAxes, AnAxisWithTooFewSlotsIsReportedOnceAndFallsBackToTheParentEdge)
{
    // No width: the x axis has only its low edge; no anchor on y: only the size.
    LoadedLayout loaded(InParent("<panel id='a' p7='$:7 20;0' height='30'/>"
                                 "<panel id='b' left='$:7 5;0' width='10' height='30'/>"));
    for (int i = 0; i < 100; ++i)
        loaded.ArrangeWithoutFactory();
    // "a" gets x 120 with width 0. "b" has no y anchor, so it takes the parent's top, 50.
    EXPECT_EQ(loaded.RectOf("a"), "(120,50,0,30)");
    EXPECT_EQ(loaded.RectOf("b"), "(105,50,10,30)");
    EXPECT_EQ(loaded.Messages(), (std::vector<std::string>{"n == 2", "n == 2"}));
}

TEST(LayoutAxes, OverDeterminedAxisIsReportedAndTheMiddleWins)
{
    LoadedLayout loaded(InParent("<panel id='a' p5='$:5' p6='$:6' width='40' height='40'/>"));
    // x centres on the parent's middle, 300 - 20 = 280, and p6's right edge at 500 is ignored.
    EXPECT_EQ(loaded.RectOf("a"), "(280,180,40,40)");
    EXPECT_EQ(loaded.Messages(), std::vector<std::string>{"n == 2"});
}

TEST(LayoutAxes, WsizeImageTakesItsImageSizeCentred)
{
    LoadedLayout loaded(InParent("<image id='a' image='logo' wsize='true' p5='$:5'/>"));
    // The image size lives in the fake helper and is picked up only by the arrangement that
    // follows, which centres 64 by 32 on (300, 200).
    loaded.helper.mImages["logo"] = {64, 32};
    loaded.ArrangeWithoutFactory();
    EXPECT_EQ(loaded.RectOf("a"), "(268,184,64,32)");
}

TEST(LayoutAxes, HiddenPanelKeepsItsPlaceForItsSiblings)
{
    LoadedLayout loaded(InParent("<panel id='a' p7='$:7' width='100' height='40' visible='false'/>"
                                 "<panel id='b' p7='@:1' width='100' height='10'/>"));
    // The invisible "a" still takes its 40 pixels, so "b" starts at 50 + 40 = 90.
    EXPECT_EQ(loaded.RectOf("b"), "(100,90,100,10)");
}

}  // namespace
