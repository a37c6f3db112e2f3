// Drawing layouts: what a panel tree asks of its render, in order.
#include "space/foundation/math_helpers.h"
#include "space/foundation/tweak_value.h"
#include "tests/game/layout_test_util.h"

#include <algorithm>

using LayoutTest::InParent;
using LayoutTest::LoadedLayout;

namespace {

using Calls = std::vector<std::string>;

// Turns the debug outlines on for a test.
struct DebugOutlines {
    // Sets the global flag for the object's lifetime; the destructor writes false rather than
    // whatever the flag held before, so after scope exit it always reads false.
    DebugOutlines() { UI::gDebugLayouts = true; }
    ~DebugOutlines() { UI::gDebugLayouts = false; }
};

TEST(LayoutDraw, StartsWhiteAndDrawsParentsBeforeChildrenInTheirColours)
{
    LoadedLayout loaded("<panel width='800' height='600' color='ff0000'>"
                        "<text p7='$:7 5;5' width='100' height='30' fill='true' fillcolor='80102030'>hi</text>"
                        "<image p7='$:7' image='logo' width='1' height='1' color='12345678'/></panel>");
    // One white SetColor comes before any panel. Each panel then sets its own colour before
    // drawing. The text has no color of its own and is expected to use the root's FFFF0000, so a
    // six-digit colour comes out with FF alpha. It switches to its fill colour for FillRect, then
    // back again for its text. The baseline 25 is the top 5 plus the helper's 20-pixel line
    // height.
    EXPECT_EQ(loaded.Draw(), (Calls{"SetColor FFFFFFFF", "SetColor FFFF0000", "SetColor FFFF0000",
                                    "SetColor 80102030", "FillRect (5,5,100,30)", "SetColor FFFF0000", "SetFont 0", "DrawString 5,25 hi",
                                    "SetColor 12345678", "DrawImage logo 0,0"}));
}

TEST(LayoutDraw, ImageBoxReplacesTheFillUntilTheColourHasNoAlpha)
{
    LoadedLayout loaded("<panel width='800' height='600'>"
                        "<panel id='a' p7='$:7' width='50' height='40' image='dialog' fill='true' fillcolor='ff00ff00'/>"
                        "</panel>");
    EXPECT_EQ(loaded.Draw(), (Calls{"SetColor FFFFFFFF", "SetColor FFFFFFFF", "SetColor FFFFFFFF",
                                    "DrawImageBox dialog (0,0,50,40)"}));
    // With the panel colour's alpha at zero, the image box is expected to drop out. The fill then
    // shows in its own full-alpha green.
    loaded.Panel("a")->SetColor(0x00FFFFFF);
    EXPECT_EQ(loaded.Draw(), (Calls{"SetColor FFFFFFFF", "SetColor FFFFFFFF", "SetColor 00FFFFFF",
                                    "SetColor FF00FF00", "FillRect (0,0,50,40)"}));
    // A fill colour whose alpha is also zero leaves only the three SetColor calls. The panel draws
    // nothing at all.
    loaded.Panel("a")->SetFillColor(0x00FF00FF);
    EXPECT_EQ(loaded.Draw(), (Calls{"SetColor FFFFFFFF", "SetColor FFFFFFFF", "SetColor 00FFFFFF"}));
}

TEST(LayoutDraw, HiddenPanelSkipsItsSubtreeAndDebugOutlinesStopThere)
{
    LoadedLayout loaded(InParent("<panel id='a' p7='$:7' width='50' height='40' fill='true'>"
                                 "<panel p7='$:7' width='5' height='5' fill='true'/></panel>"));
    loaded.Panel("a")->SetVisible(false);
    // Only the initial white and the two wrapping panels' colours remain. Neither the hidden panel
    // nor its child issues any call.
    EXPECT_EQ(loaded.Draw(), (Calls{"SetColor FFFFFFFF", "SetColor FFFFFFFF", "SetColor FFFFFFFF"}));

    DebugOutlines outlines;
    const Calls drawn = loaded.Draw();
    // Root, parent and the hidden panel outline themselves; the hidden panel's child does not.
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [](const std::string& c) { return c.rfind("DrawRect", 0) == 0; }),
              3);
    // The hidden panel's outline is the last call, at its arranged place. Its own content and its
    // child are still skipped.
    EXPECT_EQ(drawn.back(), "DrawRect (100,50,50,40)");
}

TEST(LayoutDraw, DebugOutlinesAreTheTweakDebugLayouts)
{
    // Registration is expected to add "DebugLayouts" as an ungrouped bool tweak. Its FromString
    // writes straight through to UI::gDebugLayouts, and the test ends with it set back to 0.
    UI::RegisterTweaks();
    auto it = TweakRegistry().find("DebugLayouts");
    ASSERT_NE(it, TweakRegistry().end());
    EXPECT_EQ(it->second->GetGroup(), "");
    EXPECT_EQ(it->second->GetTypeId(), Value::EVT_Bool);
    ASSERT_TRUE(it->second->FromString("1"));
    EXPECT_TRUE(UI::gDebugLayouts);
    ASSERT_TRUE(it->second->FromString("0"));
    EXPECT_FALSE(UI::gDebugLayouts);
}

TEST(LayoutDraw, DebugOutlineColoursFollowCreationOrderNotAddresses)
{
    DebugOutlines outlines;
    const std::string xml = InParent("<panel p7='$:7' width='5' height='5'/>");
    LoadedLayout first(xml);
    LoadedLayout second(xml);
    // Identical output from two separately built layouts shows the outline colours don't depend on
    // where panels sit in memory.
    EXPECT_EQ(first.Draw(), second.Draw());
    EXPECT_EQ(first.Draw().at(0), "SetColor FFFFFFFF");
    // Index 0 is still the initial white, and index 1 is the first debug colour. Because the
    // second layout matches, each layout numbers its panels from 1 again.
    EXPECT_EQ(first.Draw().at(1), "SetColor " + LayoutTest::Hex(MakeDebugColor(1).Uint));
}

TEST(LayoutDraw, OffsetMovesThePanelsOwnDrawingAndControlNotItsChildren)
{
    LoadedLayout loaded(InParent("<button id='a' p7='$:7' width='50' height='40' fill='true'>"
                                 "<text p7='$:7' width='100' height='20'>t</text></button>"),
                        true);
    // The offset (10,0) moves only the button: its control and fill go to x 110. The child text
    // stays at x 100, with baseline 70 (top 50 plus 20).
    loaded.Panel("a")->SetOffset({10, 0});
    // The load's own factory calls are cleared, so only the calls from this UpdateControls are
    // compared.
    loaded.factory.mCalls.clear();
    loaded.layout->UpdateControls(&loaded.factory);
    // Only the button is a control, so exactly one Rect call is made, for id 1. The text child
    // adds none.
    EXPECT_EQ(loaded.factory.mCalls, Calls{"Rect 1 (110,50,50,40)"});
    const Calls drawn = loaded.Draw();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "FillRect (110,50,50,40)"), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "DrawString 100,70 t"), drawn.end());
}

TEST(LayoutDraw, CollapsedPanelStillDrawsWithHeightZero)
{
    LoadedLayout loaded(InParent("<text id='a' p7='$:7' width='100' height='40' fill='true' align='1'>t</text>"));
    loaded.Panel("a")->SetCollapsed(true);
    // The layout is arranged again after the change so that the drawn rect carries the zero
    // height.
    loaded.ArrangeWithoutFactory();
    const Calls drawn = loaded.Draw();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "FillRect (100,50,100,0)"), drawn.end());
    // Bottom-aligned in a height of 0: the baseline sits on the panel's top.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "DrawString 100,50 t"), drawn.end());
}

TEST(LayoutDraw, ImageWidgetDrawsAtNaturalSizeWhateverItsPanel)
{
    LoadedLayout loaded(InParent("<image id='a' p7='$:7 3;4' image='big' width='5' height='5' fill='true'/>"));
    // The image size is given to the fake helper after loading, before the re-arrange. The panel
    // still keeps its declared 5x5 at (100+3, 50+4).
    loaded.helper.mImages["big"] = {300, 200};
    loaded.ArrangeWithoutFactory();
    EXPECT_EQ(loaded.RectOf("a"), "(103,54,5,5)");
    const Calls drawn = loaded.Draw();
    EXPECT_EQ(drawn.back(), "DrawImage big 103,54");
    // The widget records the image's width of 300 although its panel is 5 wide. DrawImage takes
    // only a position, so nothing limits the drawing to the panel.
    EXPECT_EQ(static_cast<UI::CImageWidget*>(loaded.Panel("a")->GetWidget())->mWidth, 300);
}

}  // namespace
