// The tweak window's model: rows by group, editor texts and refused edits, colour input, the slider
// scale, the layout arithmetic and the layout kept in the settings store.
#include "platform/settings_store.h"
#include "space/foundation/tweak_window_model.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include <memory>

namespace {

// A small registry: a float with limits in a group, an int with wide limits, a bool, a colour and a
// read-only value.
class TweakWindowModelTest : public ::testing::Test {
protected:
    // Each value made by CreateTweakValue is bound to one of the fixture's fields, so the tests
    // below can set a field and read the editor text, or apply an edit and read the field. Setting
    // Min or Max counts only together with its HasMin or HasMax flag.
    TweakWindowModelTest()
    {
        // The range 0 to 1 gives this float the slider scale of 1000 that
        // SliderScaleFollowsTheRange checks. Its group makes it the only row of the second group.
        auto* blur = Tweak::CreateTweakValue(&mBlur);
        blur->Group = "DmgBlur";
        blur->Min = 0.0f;
        blur->HasMin = true;
        blur->Max = 1.0f;
        blur->HasMax = true;
        Add("BlurMin", blur);
        // The range of -5000 to 5000 gives a slider scale of 0.1, so the slider runs from -500 to
        // 500.
        auto* wide = Tweak::CreateTweakValue(&mWide);
        wide->Min = -5000;
        wide->HasMin = true;
        wide->Max = 5000;
        wide->HasMax = true;
        Add("Wide", wide);
        // Neither limit is set, so SliderFor refuses this bool.
        Add("Switch", Tweak::CreateTweakValue(&mSwitch));
        auto* color = Tweak::CreateTweakValue(&mColor);
        // The colour flag makes EditorText show eight hex digits and lets ColorOf and
        // ApplyChosenColor work on the value.
        color->Flags = Value::EVF_Color;
        Add("RageColor", color);
        auto* fixed = Tweak::CreateTweakValue(&mFixed);
        // Read-only: ApplyText refuses "4" and mFixed stays 3.
        fixed->Flags = Value::EVF_ReadOnly;
        Add("Fixed", fixed);
    }
    // mOwned holds the value for the fixture's lifetime, while the registry holds only the raw
    // pointer the model reads.
    void Add(const std::string& key, Value::IValue* value)
    {
        mOwned.emplace_back(value);
        mRegistry[key] = value;
    }
    // at() throws on a key not added above, so a misspelt key fails the test instead of inserting
    // an empty entry.
    Value::IValue& Row(const std::string& key) { return *mRegistry.at(key); }

    // Starts at 0.5 so the editor shows "0.5" and the slider sits at 500 of 1000.
    float mBlur = 0.5f;
    int mWide = 0;
    bool mSwitch = false;
    // The top byte starts at zero, so the editor text keeps both leading zeros: "00FF0000".
    unsigned mColor = 0x00FF0000;
    int mFixed = 3;
    TweakMap mRegistry;
    std::vector<std::unique_ptr<Value::IValue>> mOwned;
};

TEST_F(TweakWindowModelTest, RowsAreFiledByGroupWithTwoBlanksBeforeTheKey)
{
    CTweakWindowModel model(mRegistry);
    // The two groups are the unnamed one, which holds the four ungrouped values, and "DmgBlur".
    ASSERT_EQ(model.Groups().size(), 2u);
    // The unnamed group is selected first, and its title uses "<No Group>" in place of the empty
    // name.
    EXPECT_EQ(model.CurrentGroup(), "");
    EXPECT_EQ(model.Title(), "Game: <No Group>");
    std::vector<std::string> names;
    for (const auto& [name, value] : model.CurrentRows())
        names.push_back(name);
    // Each name carries two leading spaces, and the rows come out in key order.
    EXPECT_EQ(names, (std::vector<std::string>{"  Fixed", "  RageColor", "  Switch", "  Wide"}));
    model.SelectGroup("DmgBlur");
    EXPECT_EQ(model.Title(), "Game: DmgBlur");
    EXPECT_EQ(model.CurrentRows().begin()->first, "  BlurMin");
    // An empty registry leaves the model with no groups at all.
    EXPECT_TRUE(CTweakWindowModel(TweakMap{}).Empty());
}

TEST_F(TweakWindowModelTest, EditorsShowValuesAndRefusedEditsShowTheOldValue)
{
    EXPECT_EQ(CTweakWindowModel::EditorText(Row("RageColor")), "00FF0000");
    EXPECT_EQ(CTweakWindowModel::EditorText(Row("Switch")), "false");
    // The float is shown in its shortest form, without trailing zeros.
    EXPECT_EQ(CTweakWindowModel::EditorText(Row("BlurMin")), "0.5");

    // The cases run in order against the same fields, so a refused edit shows whatever the last
    // accepted edit left. For example, "1.5" lies above the limit of 1 and leaves "0.25", the
    // value set one case before.
    struct Case {
        const char* key;
        const char* text;
        bool accepted;
        const char* shown;  // the editor's text afterwards
    } cases[] = {
        {"RageColor", "ff00", true, "0000FF00"},
        {"RageColor", "fg", false, "0000FF00"},
        {"RageColor", "", false, "0000FF00"},
        {"BlurMin", "0.25", true, "0.25"},
        {"BlurMin", "1.5", false, "0.25"},
        {"BlurMin", "abc", false, "0.25"},
        {"Wide", "-4000", true, "-4000"},
        {"Fixed", "4", false, "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTweakWindowModel::ApplyText(Row(c.key), c.text), c.accepted) << c.key << " " << c.text;
        EXPECT_EQ(CTweakWindowModel::EditorText(Row(c.key)), c.shown) << c.key << " " << c.text;
    }
    // The accepted "ff00" reached the bound field, zero-padded to 0x0000FF00.
    EXPECT_EQ(mColor, 0x0000FF00u);
    // Bools are set through ApplyChecked rather than text, and the editor then reads "true".
    EXPECT_TRUE(CTweakWindowModel::ApplyChecked(Row("Switch"), true));
    EXPECT_TRUE(mSwitch);
    EXPECT_EQ(CTweakWindowModel::EditorText(Row("Switch")), "true");
}

TEST_F(TweakWindowModelTest, ChosenColourReplacesTheLowBitsAndKeepsTheTopByte)
{
    mColor = 0x80FF0000;
    uint32_t rgb = 0;
    // ColorOf hands back only the low 24 bits: 0x80FF0000 gives 0xFF0000.
    ASSERT_TRUE(CTweakWindowModel::ColorOf(Row("RageColor"), rgb));
    EXPECT_EQ(rgb, 0xFF0000u);
    // The chosen 0xFF123456 gives its low 24 bits 0x123456. Its own top byte is dropped and the
    // stored 0x80 is kept, giving 0x80123456.
    EXPECT_TRUE(CTweakWindowModel::ApplyChosenColor(Row("RageColor"), 0xFF123456));
    EXPECT_EQ(mColor, 0x80123456u);
    // The row without the colour flag is refused and its field is not written.
    EXPECT_FALSE(CTweakWindowModel::ApplyChosenColor(Row("Fixed"), 0x123456));
    EXPECT_EQ(mFixed, 3);
}

TEST_F(TweakWindowModelTest, SliderScaleFollowsTheRange)
{
    STweakSlider slider;
    // Scale 1000 over 0..1 gives Min 0*1000 = 0, Max 1*1000 = 1000 and Pos 0.5*1000 = 500.
    ASSERT_TRUE(CTweakWindowModel::SliderFor(Row("BlurMin"), slider));
    EXPECT_EQ(slider.Scale, 1000.0);
    EXPECT_EQ(slider.Min, 0);
    EXPECT_EQ(slider.Max, 1000);
    EXPECT_EQ(slider.Pos, 500);
    // The position is divided by the scale: 250 / 1000 = 0.25.
    EXPECT_TRUE(CTweakWindowModel::ApplySlider(Row("BlurMin"), slider, 250));
    EXPECT_FLOAT_EQ(mBlur, 0.25f);

    ASSERT_TRUE(CTweakWindowModel::SliderFor(Row("Wide"), slider));
    EXPECT_DOUBLE_EQ(slider.Scale, 0.1);
    EXPECT_EQ(slider.Min, -500);
    EXPECT_EQ(slider.Max, 500);
    // The position is divided by the scale: 120 / 0.1 = 1200.
    EXPECT_TRUE(CTweakWindowModel::ApplySlider(Row("Wide"), slider, 120));
    EXPECT_EQ(mWide, 1200);

    // A tweak file's value beyond the limits sits at the nearer end of the slider and is kept as it is.
    const std::pair<float, int> beyond[] = {{1e10f, 1000}, {-1e10f, 0}, {1.5f, 1000}, {std::nanf(""), 0}};
    // Traced: 1e10 and 1.5 lie above 1 and sit at 1000, -1e10 sits at 0, and NaN also lands at 0.
    for (const auto& [value, position] : beyond) {
        mBlur = value;
        ASSERT_TRUE(CTweakWindowModel::SliderFor(Row("BlurMin"), slider));
        EXPECT_EQ(slider.Pos, position) << value;
        // NaN never equals itself, so a NaN field is checked with isnan instead.
        EXPECT_TRUE(value == mBlur || (std::isnan(value) && std::isnan(mBlur))) << value;
    }

    // No range, or a colour: no slider.
    EXPECT_FALSE(CTweakWindowModel::SliderFor(Row("Switch"), slider));
    EXPECT_FALSE(CTweakWindowModel::SliderFor(Row("RageColor"), slider));
}

TEST_F(TweakWindowModelTest, LayoutArithmetic)
{
    CTweakWindowModel model(mRegistry);  // 4 rows: content height 88
    // The arguments are width 200, height 300 and a scroll value of 0. The content height of 88
    // fits, so there is no scroll bar.
    STweakPlacement p = model.Layout(200, 300, 0);
    EXPECT_EQ(p.ButtonText, "Show");
    EXPECT_FALSE(p.ScrollShown);
    EXPECT_EQ(model.mLayout.ColNameWidth, 100);
    // Rows start 16 pixels apart but are 17 high, and the label is ColNameWidth wide.
    EXPECT_EQ(p.Rows[1].Label, (STweakRect{0, 16, 100, 17}));
    // The editor starts one pixel inside the label, at 99, and its width of 101 ends it at the
    // window's right edge, 200.
    EXPECT_EQ(p.Rows[1].Editor, (STweakRect{99, 16, 101, 17}));
    // The button sits 5 from the left and 22 above the bottom: 300 - 22 = 278.
    EXPECT_EQ(p.Button, (STweakRect{5, 278, 50, 20}));
    EXPECT_EQ(p.GroupList, STweakRect{});

    // Narrow windows and drags never take a column below 70 pixels.
    struct Case {
        int width;
        int dragName;
        int nameWidth;
    } cases[] = {{200, -60, 70}, {130, 0, 70}, {150, 0, 80}, {400, 0, 100}, {400, 500, 330}};
    // Each case starts from 100 and drags. The name column comes out as 100 + drag, clamped to at
    // least 70 and at most width - 70, and the lower bound wins. Traced: 130 allows only 60 and
    // gets 70, 150 gives 80, and 100 + 500 is capped at 400 - 70 = 330.
    for (const Case& c : cases) {
        model.mLayout.ColNameWidth = 100;
        model.DragBorder(1, c.dragName);
        model.Layout(c.width, 300, 0);
        EXPECT_EQ(model.mLayout.ColNameWidth, c.nameWidth) << c.width << " " << c.dragName;
    }

    // The group list shown: rows move right of it and the window moves left to keep them in place.
    model.mLayout.ColNameWidth = 100;
    // The return is the window's horizontal move, the negated 99 pixels the rows shift right past
    // the 100-wide list that overlaps them by one.
    EXPECT_EQ(model.ToggleGroupList(), -99);
    // Height 60 is below the content's 88, so the scroll bar shows. A scroll value of 1000 gives
    // the whole 28-pixel overflow as the offset.
    p = model.Layout(300, 60, 1000);
    EXPECT_EQ(p.ButtonText, "Hide");
    EXPECT_EQ(p.GroupList, (STweakRect{0, 0, 100, 60}));
    EXPECT_EQ(p.RowsLeft, 99);
    EXPECT_TRUE(p.ScrollShown);
    EXPECT_EQ(p.ScrollOffset, 28);
    // Row 0 at y 0 lies wholly above the view once offset by 28, and row 2 at y 32 lands at 4.
    EXPECT_FALSE(p.Rows[0].Visible);
    EXPECT_TRUE(p.Rows[2].Visible);
    // A point 3 pixels right of the name/editor border still hits border 1, and 3 right of the
    // list's edge at 99 hits border 2.
    EXPECT_EQ(model.BorderAt(99 + model.mLayout.ColNameWidth + 3), 1);
    EXPECT_EQ(model.BorderAt(102), 2);
    // One 16-pixel row spread over the 28-pixel overflow, in steps of a 1000 range: 16000 / 28.
    EXPECT_EQ(model.LineStep(60), 16000 / 28);
    // A wheel delta of +120 moves one line back, the same step negated.
    EXPECT_EQ(model.WheelStep(60, 120), -(16000 / 28));
}

TEST_F(TweakWindowModelTest, LayoutPersistsInTheSettingsStore)
{
    KitTest::TempDir dir;
    Platform::SettingsStore store(dir.Path() / "settings.ini");
    // With nothing stored, every field takes its default.
    STweakLayout first = CTweakWindowModel::ReadLayout(store);
    EXPECT_EQ(first.X, 0);
    EXPECT_EQ(first.Y, 0);
    EXPECT_EQ(first.Width, 200);
    EXPECT_EQ(first.Height, 300);
    EXPECT_EQ(first.ColNameWidth, 100);
    EXPECT_EQ(first.ListBoxWidth, 100);
    EXPECT_EQ(first.ShowGroup, 0);
    EXPECT_FALSE(store.KeyExists(kTweakWindowKey));  // reading writes nothing

    // The fields in order are X, Y, Width, Height, ColNameWidth, ListBoxWidth and ShowGroup. The
    // negative X checks that positions left of zero survive.
    STweakLayout saved{-20, 40, 320, 480, 90, 110, 1};
    ASSERT_TRUE(CTweakWindowModel::SaveLayout(store, saved));
    // A second store opened on the same file reads back what the first wrote.
    Platform::SettingsStore again(dir.Path() / "settings.ini");
    STweakLayout read = CTweakWindowModel::ReadLayout(again);
    EXPECT_EQ(read.X, -20);
    EXPECT_EQ(read.Y, 40);
    EXPECT_EQ(read.Width, 320);
    EXPECT_EQ(read.Height, 480);
    EXPECT_EQ(read.ColNameWidth, 90);
    EXPECT_EQ(read.ListBoxWidth, 110);
    EXPECT_EQ(read.ShowGroup, 1);

    // A size half missing, a text value and a ShowGroup other than 0 or 1 take the defaults.
    ASSERT_TRUE(again.DeleteValue(kTweakWindowKey, "Height"));
    // A text value, even one that reads as a number, is not taken as a width.
    ASSERT_TRUE(again.SetValue(kTweakWindowKey, "ColNameWidth", Platform::ERVT_String, "90", 3));
    uint32_t two = 2;
    ASSERT_TRUE(again.SetValue(kTweakWindowKey, "ShowGroup", Platform::ERVT_Dword, &two, 4));
    read = CTweakWindowModel::ReadLayout(again);
    EXPECT_EQ(read.Width, 200);
    EXPECT_EQ(read.Height, 300);
    EXPECT_EQ(read.ColNameWidth, 100);
    EXPECT_EQ(read.ShowGroup, 0);
}

}  // namespace
