// Loading layouts: templates, ids, the control factory's calls, and broken files.
#include "space/foundation/localize.h"
#include "space/ui/simple_layout.h"
#include "support/data_folder.h"
#include "tests/game/layout_test_util.h"

using LayoutTest::InParent;
using LayoutTest::LoadedLayout;

namespace {

// Collects only the direct children's ids, in child order; deeper panels are not included.
std::vector<std::string> ChildIds(UI::CPanel* panel)
{
    std::vector<std::string> ids;
    for (auto& child : panel->GetChildren())
        ids.push_back(child->GetId());
    return ids;
}

TEST(LayoutTemplate, TemplateChildrenMergeWithTheElementsOwn)
{
    LoadedLayout loaded(InParent(
        "<panel id='tpl' p7='$:7' width='200' height='100'>"
        "  <panel id='t1' p7='$:7 5;5' width='10' height='10'/>"
        "  <panel id='t2' p7='@:1' width='10' height='10'/>"
        "</panel>"
        "<panel id='use' template='tpl' p7='$:7 0;150'>"
        "  <panel id='c1' width='30'/>"
        "  <panel id='c2'/>"
        "  <panel id='c3' p7='@:1' width='20' height='20'/>"
        "</panel>"));
    // Only the element's own three children appear. The template's t1 and t2 are not added as
    // extra children; they lend their attributes to c1 and c2 by position.
    EXPECT_EQ(ChildIds(loaded.Panel("use")), (std::vector<std::string>{"c1", "c2", "c3"}));
    // The template's anchors first, the element's own override them.
    EXPECT_EQ(loaded.RectOf("use"), "(100,200,200,100)");
    // c1 keeps t1's anchor (5;5 from the corner at 100,200) and t1's height of 10, but uses its
    // own width of 30.
    EXPECT_EQ(loaded.RectOf("c1"), "(105,205,30,10)");
    // c2 takes t2's @:1, so it stacks under c1: 205 + 10 = 215. Its 10x10 size also comes from t2.
    EXPECT_EQ(loaded.RectOf("c2"), "(105,215,10,10)");
    // c3 has no template counterpart. Its own @:1 stacks it under c2: 215 + 10 = 225.
    EXPECT_EQ(loaded.RectOf("c3"), "(105,225,20,20)");
    // The template's own children keep their ids.
    EXPECT_EQ(loaded.RectOf("t1"), "(105,55,10,10)");
    EXPECT_TRUE(loaded.Messages().empty());
}

TEST(LayoutTemplate, InheritedVisibilityHoldsUnlessTheElementSaysOtherwise)
{
    LoadedLayout loaded(InParent("<panel id='tpl' visible='false' p7='$:7' width='5' height='5'/>"
                                 "<panel id='hidden' template='tpl' fill='true'/>"
                                 "<panel id='shown' template='tpl' visible='true' fill='true'/>"));
    const std::vector<std::string> drawn = loaded.Draw();
    // tpl itself has no fill, and "hidden" inherits visible='false'. So the single FillRect at
    // (100,50,5,5) belongs to "shown".
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "FillRect (100,50,5,5)"), 1);
}

struct BadTemplateCase {
    const char* name;
    std::string xml;
    // The number of times the invalid-template assertion text is expected.
    size_t reports;
};

class BadTemplate : public testing::TestWithParam<BadTemplateCase> {};

TEST_P(BadTemplate, IsReportedAndTheElementIsBuiltWithoutIt)
{
    LoadedLayout loaded(InParent(GetParam().xml));
    EXPECT_EQ(loaded.Messages(),
              std::vector<std::string>(GetParam().reports, "false && \"invalid template name\""));
    // Every case gives "a" a 7x7 size at the parent's corner (100,50). In ThroughATemplate that
    // anchor comes from t, since "a" has none of its own.
    EXPECT_EQ(loaded.RectOf("a"), "(100,50,7,7)");
}

// A template must name a panel already complete earlier in the document. A later panel, the
// element itself, or an enclosing panel still being built are each rejected.
INSTANTIATE_TEST_SUITE_P(
    Layout, BadTemplate,
    testing::Values(
        BadTemplateCase{"DefinedLater", "<panel id='a' template='later' p7='$:7' width='7' height='7'/>"
                                        "<panel id='later' p7='$:7' width='1' height='1'/>", 1},
        BadTemplateCase{"Itself", "<panel id='a' template='a' p7='$:7' width='7' height='7'/>", 1},
        BadTemplateCase{"Ancestor", "<panel id='a' p7='$:7' width='7' height='7'>"
                                    "<panel template='a' p7='$:7' width='1' height='1'/></panel>", 1},
        // The template's child names the template: reported where it stands and again inside "a".
        BadTemplateCase{"ThroughATemplate", "<panel id='t' p7='$:7' width='1' height='1'>"
                                            "<panel template='t' p7='$:7' width='1' height='1'/></panel>"
                                            "<panel id='a' template='t' width='7' height='7'/>", 2}),
    [](const testing::TestParamInfo<BadTemplateCase>& info) { return info.param.name; });

TEST(LayoutIds, DuplicateIdStaysWithTheFirstPanelAndTheSecondControlIsUnnamed)
{
    LoadedLayout loaded(InParent("<panel id='dup' p7='$:7' width='1' height='1'/>"
                                 "<button id='dup' p7='$:7' width='2' height='2'/>"),
                        true);
    EXPECT_EQ(loaded.RectOf("dup"), "(100,50,1,1)");
    // The first panel is not a control, so the button is id 1. Its name is '' because 'dup'
    // already belongs to the first panel, and FindPanel keeps returning that one.
    EXPECT_EQ(loaded.factory.mCalls.at(0), "Create button '' -> 1");
}

TEST(LayoutFactory, ControlsAreMadeInDocumentOrderWithTheirAttributes)
{
    LoadedLayout loaded(InParent("<button id='ok' p7='$:7' width='20' height='10' label='OK'/>"
                                 "<slider id='vol' p7='@:1' width='20' height='10'/>"
                                 "<panel visible='false' p7='$:7' width='1' height='1'>"
                                 "  <checkbox id='box' p7='$:7' width='5' height='5'/></panel>"),
                        true);
    // Every attribute is forwarded as a string property in its written order, id and p7 included.
    // The hidden wrapper is not a control. The checkbox has no visible attribute, yet it is
    // expected to be hidden along with its parent.
    EXPECT_EQ(loaded.factory.mCalls,
              (std::vector<std::string>{
                  "Create button 'ok' -> 1", "Property 1 id=ok", "Property 1 p7=$:7", "Property 1 width=20",
                  "Property 1 height=10", "Property 1 label=OK", "Create slider 'vol' -> 2", "Property 2 id=vol",
                  "Property 2 p7=@:1", "Property 2 width=20", "Property 2 height=10", "Create checkbox 'box' -> 3",
                  "Property 3 id=box", "Property 3 p7=$:7", "Property 3 width=5", "Property 3 height=5",
                  // The load's arrangement: controls placed as they stood (all zero), then shown or hidden.
                  "Rect 1 (0,0,0,0)", "Rect 2 (0,0,0,0)", "Rect 3 (0,0,0,0)", "Visible 1 true", "Visible 2 true",
                  "Visible 3 false"}));

    // Until the next placement they stay there; then they follow their panels and offsets.
    loaded.factory.mCalls.clear();
    // Only the button moves, to (103,54). The slider stacks under the button's rect without the
    // offset: 50 + 10 = 60. The checkbox gets its rect even though it is hidden.
    loaded.Panel("ok")->SetOffset({3, 4});
    loaded.layout->UpdateControls(&loaded.factory);
    EXPECT_EQ(loaded.factory.mCalls,
              (std::vector<std::string>{"Rect 1 (103,54,20,10)", "Rect 2 (100,60,20,10)", "Rect 3 (100,50,5,5)"}));
}

TEST(LayoutFactory, RefusedControlIsAnnouncedAndGetsNoProperties)
{
    testing::internal::CaptureStdout();
    // The third argument is the set of control types the factory refuses.
    LoadedLayout loaded("<panel width='10' height='10'><slider id='s' p7='$:7' width='1' height='1'/></panel>", true,
                        {"slider"});
    // The warning goes to stdout with a space before the newline; the comparison is exact.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(WARN) Cannot create control 'slider' \n");
    // After a refusal, neither the load nor its arrangement sends the control any Property, Rect
    // or Visible call.
    EXPECT_EQ(loaded.factory.mCalls, std::vector<std::string>{"Create slider 's' -> -1"});
    EXPECT_EQ(loaded.Panel("s")->GetControlId(), -1);
}

TEST(LayoutFactory, ControlElementWithoutAFactoryIsAPlainPanel)
{
    LoadedLayout loaded(InParent("<button id='b' p7='$:7' width='20' height='10'/>"
                                 "<panel id='after' p7='@:1' width='1' height='1'/>"));
    // Without a factory the button gets no control id. It still takes part in layout, so "after"
    // stacks under it at 50 + 10 = 60.
    EXPECT_EQ(loaded.Panel("b")->GetControlId(), -1);
    EXPECT_EQ(loaded.RectOf("after"), "(100,60,1,1)");
}

TEST(LayoutLoad, TranslatableTextIsTranslatedOnceAtLoad)
{
    LoadStringsFromText("GREETING Well met\n");
    LoadedLayout loaded("<panel width='800' height='600'>"
                        "<text id='t' p7='$:7' width='300' height='20'>$$GREETING$$Hello</text>"
                        "<text id='u' p7='$:7' width='300' height='20'>$$UNKNOWN$$Hello</text></panel>");
    // The strings are freed before checking, which shows the translation was already stored during
    // load.
    FreeStrings();
    EXPECT_EQ(static_cast<UI::CTextWidget*>(loaded.Panel("t")->GetWidget())->mWordText, "Wellmet");
    // An unknown key leaves the whole text unchanged, markers included.
    EXPECT_EQ(static_cast<UI::CTextWidget*>(loaded.Panel("u")->GetWidget())->mWordText, "$$UNKNOWN$$Hello");
}

TEST(LayoutLoad, UnknownFontIsWarnedOncePerLayoutAndStillAnswersMinusOne)
{
    testing::internal::CaptureStdout();
    {
        // The inner block destroys the layout before the captured output is read.
        LoadedLayout loaded(InParent("<text id='a' font='Standard' p7='$:7' width='1' height='1'>x</text>"
                                     "<text id='b' font='fancy' p7='$:7' width='1' height='1'>y</text>"));
        EXPECT_EQ(loaded.Panel("a")->GetFont(), -1);
        EXPECT_EQ(loaded.Panel("b")->GetFont(), -1);
    }
    // The lookup is case-sensitive, so 'Standard' is unknown too. Only the first unknown font is
    // printed; 'fancy' gets no line, yet both panels answer -1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(WARN) Unknown font 'Standard' in a layout: its texts use font 0\n");
}

struct BadInputCase {
    const char* name;
    std::string xml;
    // The assertion texts expected, in order.
    std::vector<std::string> messages;
    // Whether the root is expected to be null.
    bool empty;  // the layout has nothing in it
};

class BadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, IsReportedAndTheLayoutStaysUsable)
{
    testing::internal::CaptureStdout();
    LoadedLayout loaded(GetParam().xml, true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(loaded.Messages(), GetParam().messages);
    EXPECT_EQ(loaded.layout->GetRoot() == nullptr, GetParam().empty);
    // Everything a host does goes on without a crash.
    loaded.Arrange();
    loaded.layout->UpdateControls(&loaded.factory);
    loaded.Draw();
    EXPECT_EQ(loaded.layout->FindPanel("a") == nullptr, GetParam().empty);
    // Only parse failures are checked for the parser's "XML error (" line on stdout.
    if (GetParam().messages.size() && GetParam().messages[0].find("parsing") != std::string::npos) {
        EXPECT_EQ(out.rfind("XML error (", 0), 0u) << out;
    }
}

// Parse failures and a document with no element leave an empty layout. Bad colours, anchors and
// sizes are reported but keep panel "a". Anchor points must lie in 1..8, and '#' or a first-child
// '@' has nothing to refer to. Only a '%' suffix is accepted on sizes, and the root needs absolute
// sizes. Huge or nan values are expected to pass without any report.
INSTANTIATE_TEST_SUITE_P(
    Layout, BadInput,
    testing::Values(
        BadInputCase{"UnclosedTag", "<panel id='a' width='1' height='1'><panel>",
                     {"false && \"error parsing xml document\""}, true},
        BadInputCase{"EmptyText", "", {"false && \"error parsing xml document\""}, true},
        BadInputCase{"NoElement", "<!-- nothing here -->", {"rootElement"}, true},
        BadInputCase{"BadColour", "<panel id='a' width='1' height='1' color='zz'/>",
                     {"sscanf(att, \"%x\", &Clr.Uint) == 1"}, false},
        BadInputCase{"BadFillColour", "<panel id='a' width='1' height='1' fillcolor='-'/>",
                     {"sscanf(att, \"%x\", &FillColor.Uint) == 1"}, false},
        BadInputCase{"PointZero", InParent("<panel id='a' p7='$:0' width='1' height='1'/>"),
                     {"anc->RelPoint >=0 && anc->RelPoint <= 8"}, false},
        BadInputCase{"NoReference", InParent("<panel id='a' p7='#:7' width='1' height='1'/>"),
                     {"anc->RelTo", "n == 2"}, false},
        BadInputCase{"FirstChildStacked", InParent("<panel id='a' p7='@:1' width='1' height='1'/>"),
                     {"anc->RelTo", "n == 2"}, false},
        BadInputCase{"SizeNotANumber", "<panel id='a' width='abc' height='1'/>", {"r > 0"}, false},
        BadInputCase{"SizeWithUnit", InParent("<panel id='a' p7='$:7' width='10px' height='1'/>"),
                     {"c == '%'"}, false},
        BadInputCase{"RootWithoutSize", "<panel id='a'/>",
                     {"WidthState == vsAbsolute && HeightState == vsAbsolute", "n == 2"}, false},
        BadInputCase{"HugeNumbers", InParent("<panel id='a' p7='$:7 99999999999;-99999999999' width='1e30' "
                                             "height='nan' size_mod='99999999999' size_target='a'/>"),
                     {}, false}),
    [](const testing::TestParamInfo<BadInputCase>& info) { return info.param.name; });

TEST(LayoutLoad, SyntaxErrorNamesItsRowAndColumnCountedFromOne)
{
    testing::internal::CaptureStdout();
    LoadedLayout loaded("<panel width='1' height='1'>\n  <panel x='1' y></panel>\n</panel>");
    // Row 2 is the inner panel line. Counting from 1 on "  <panel x='1' y>", the bare y sits at
    // column 16, and the reported column 17 is the '>' after it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "XML error (2, 17): Error reading Attributes.\n");
    EXPECT_EQ(loaded.Messages(), std::vector<std::string>{"false && \"error parsing xml document\""});
}

TEST(LayoutLoad, MissingSimpleLayoutIsReportedAndEmpty)
{
    KitTest::ScopedDataFolder folder;
    KitTest::ReportRecorder reports;
    std::unique_ptr<UI::ILayout> layout = UI::LoadSimpleLayout("score.xml");
    // A missing file is reported, but a layout object is still returned, with no root.
    EXPECT_EQ(KitTest::ReportRecorder::Messages(), std::vector<std::string>{"The layout score.xml cannot be loaded:"});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->GetRoot(), nullptr);
    EXPECT_EQ(layout->FindPanel("score"), nullptr);
    LayoutTest::RecordingRender render;
    // With a null root, arranging with no factory and then drawing issue no render calls at all.
    layout->Arrange(&UI::gKitLayoutHelper, nullptr);
    layout->Draw(&render);
    EXPECT_TRUE(render.mCalls.empty());
}

TEST(LayoutLoad, SimpleLayoutLoadsFromTheDataFolder)
{
    KitTest::ScopedDataFolder folder;
    folder.Write("hint.xml", "<panel width='100%' height='100%'><panel id='box' p5='$:5' width='10' height='10'/></panel>");
    KitTest::ReportRecorder reports;
    std::unique_ptr<UI::ILayout> layout = UI::LoadSimpleLayout("hint.xml");
    ASSERT_NE(layout->FindPanel("box"), nullptr);
    // No separate Arrange is made, so loading already placed the box. The x of 395 puts the
    // 10-wide box's centre at 400.
    EXPECT_EQ(layout->FindPanel("box")->GetPos().x, 395);
    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());
}

}  // namespace
