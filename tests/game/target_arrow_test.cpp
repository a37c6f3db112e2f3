// The target arrow's shape and drawing between two updates, and the select-and-fire hint's fade in, hold,
// fade out, its early fade-out on the first input and the user's seen flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "space/flow/game_assets.h"
#include "space/flow/player_profile.h"
#include "space/flow/target_arrow.h"
#include "space/ui/ui_layout.h"
#include "space/world/image_lookup.h"
#include "space/world/world_clock.h"
#include "support/data_folder.h"
#include "support/recording_image.h"
#include "support/report_recorder.h"
#include "tests/game/mini_fonts.h"

namespace {

KitTest::RecordingImage gPointer{16, 16, "pointer"};

Kit::Image* PointerOnly(const std::string& name)
{
    return name == "pointer" ? &gPointer : nullptr;
}

class TargetArrow : public testing::Test {
protected:
    void SetUp() override
    {
        mPrevious = SetImageLookup(&PointerOnly);
        gInterpolation = 1.0f;
    }
    void TearDown() override
    {
        SetImageLookup(mPrevious);
        gInterpolation = 1.0f;
    }

    SWorldView View() { return SWorldView{0, 0, 400, 300, &mGraphics}; }

    ImageLookup mPrevious = nullptr;
    KitTest::RecordingImage mScreen{800, 600, "screen"};
    Kit::Graphics mGraphics{&mScreen};
};

TEST_F(TargetArrow, ShapeBetweenTwoUpdates)
{
    struct SCase {
        const char* what;
        Vector2 prevPos, pos, prevTarget, target;
        float size, f;
        Vector2 tip, left, right, pointer;  // world points; the pointer's top-left corner on the screen
    };
    const SCase cases[] = {
        // Halfway from (0, 0) to (10, 0): P = (5, 0), aimed at (10, 100); every component floored.
        {"interpolated", {0, 0}, {10, 0}, {10, 100}, {10, 100}, 20, 0.5f, {6, 29}, {2, 20}, {9, 19}, {398, 269}},
        // The minimap's arrow: size -4 puts the pointer on P and the tip 6 units ahead.
        {"minimap size", {0, 0}, {0, 0}, {0, -10}, {0, -10}, -4, 1.0f, {0, -6}, {4, 4}, {-4, 4}, {392, 292}},
        // A difference of squared length 0.01 or less is used as it is, not made a unit.
        {"short difference", {0, 0}, {0, 0}, {0.05f, 0.05f}, {0.05f, 0.05f}, 20, 1.0f, {1, 1}, {0, 1}, {1, 0}, {393, 291}},
        // A target on the position: d is the zero vector, everything sits on P.
        {"target on position", {50, 50}, {50, 50}, {50, 50}, {50, 50}, 20, 0.3f, {50, 50}, {50, 50}, {50, 50},
         {442, 242}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTargetArrow arrow;
        arrow.Place(c.prevPos, c.prevTarget, 0);
        arrow.Update(c.pos, c.target, c.size);
        gInterpolation = c.f;
        const CTargetArrow::SShape shape = arrow.Shape(View());
        EXPECT_EQ(shape.Tip, c.tip);
        EXPECT_EQ(shape.Left, c.left);
        EXPECT_EQ(shape.Right, c.right);
        EXPECT_EQ(shape.PointerTopLeft, c.pointer);
    }
}

TEST_F(TargetArrow, DrawsThePointerTheTriangleAndTheTip)
{
    CTargetArrow arrow;
    arrow.Place({0, 0}, {10, 100}, 0);
    arrow.Update({10, 0}, {10, 100}, 20);
    gInterpolation = 0.5f;
    arrow.Draw(View());
    // Left (2, 20), right (9, 19) and tip (6, 29) on the screen around (400, 300), y down; each line is
    // handed on from its upper end.
    const std::vector<std::string> expected = {
        "Blt pointer 398,269 src=(0,0,16,16) rgba(255,255,255,255) m=0",
        "DrawLineAA 402,280 409,281 rgba(192,106,213,160) m=0",
        "DrawLineAA 406,271 409,281 rgba(192,106,213,160) m=0",
        "DrawLineAA 406,271 402,280 rgba(192,106,213,160) m=0",
        "FillRect (406,271,1,1) rgba(255,255,255,255) m=0",
    };
    EXPECT_EQ(mScreen.mCalls, expected);
    EXPECT_FALSE(mGraphics.mColorizeImages);
}

TEST_F(TargetArrow, APositionGoneWrongIsReportedAndNotDrawn)
{
    KitTest::ReportRecorder reports;
    CTargetArrow arrow;
    arrow.Update({0, 0}, {0, 1}, 2000000.0f);
    arrow.Draw(View());
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{
                  "ip.x > -999999 && ip.x < 999999 && ip.y > -999999 && ip.y < 999999 && \"catching bug\""});
    EXPECT_TRUE(mScreen.mCalls.empty()) << mScreen.mCalls.front();
    // A position beyond 99999 units is reported when it comes in.
    arrow.Update({200000, 0}, {0, 0}, 0);
    EXPECT_EQ(reports.Messages().size(), 2u);
}

const char* const kHintLayout = R"(<panel width="800" height="600">
  <text id="text" p2="$:2 0;-120" width="640" height="40" font="hud" align="5" color="ffffffff">Fire</text>
</panel>)";

class SelAndFireHint : public testing::Test {
protected:
    void SetUp() override
    {
        LayoutTest::LoadMiniFonts(mFolder);
        mFolder.Write("sel_and_fire.xml", kHintLayout);
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
    }
    void TearDown() override
    {
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        FreeFonts();
    }

    // The text panel's alpha.
    static int TextAlpha(CSelAndFireHint& hint)
    {
        auto* text = static_cast<UI::CPanel*>(hint.GetLayout()->FindPanel("text"));
        return static_cast<int>(text->GetColor() >> 24);
    }
    static void Updates(CSelAndFireHint& hint, int n)
    {
        for (int i = 0; i < n; ++i)
            hint.Update();
    }

    KitTest::ScopedDataFolder mFolder;
};

TEST_F(SelAndFireHint, FadesInHoldsFadesOutAndHides)
{
    CSelAndFireHint hint;
    EXPECT_EQ(hint.GetState(), CSelAndFireHint::EHS_Hidden);
    EXPECT_EQ(TextAlpha(hint), 1);
    Updates(hint, 10);
    EXPECT_EQ(hint.GetState(), CSelAndFireHint::EHS_Hidden) << "a hidden hint waits to be started";
    hint.Restart();
    struct SCase {
        int updates;  // counted from the start
        CSelAndFireHint::EState state;
        int alpha;
        int tolerance;  // the changes fall on one update or the next as the hundredths add up
    };
    // 1.5 s in, 3 s shown, 0.5 s out (each change resets the time).
    const SCase cases[] = {{1, CSelAndFireHint::EHS_FadingIn, 2, 0},      {100, CSelAndFireHint::EHS_FadingIn, 170, 0},
                           {200, CSelAndFireHint::EHS_Shown, 255, 0},     {440, CSelAndFireHint::EHS_Shown, 255, 0},
                           {454, CSelAndFireHint::EHS_FadingOut, 240, 6}, {520, CSelAndFireHint::EHS_Hidden, 1, 0}};
    int done = 0;
    for (const SCase& c : cases) {
        Updates(hint, c.updates - done);
        done = c.updates;
        EXPECT_EQ(hint.GetState(), c.state) << c.updates;
        EXPECT_NEAR(TextAlpha(hint), c.alpha, c.tolerance) << c.updates;
    }
}

TEST_F(SelAndFireHint, TheFirstInputFadesOutFromTheAlphaReached)
{
    CSelAndFireHint hint;
    hint.Restart();
    Updates(hint, 100);  // 1 s into the fade-in: alpha 1 + 254 x 2/3
    EXPECT_EQ(TextAlpha(hint), 170);
    hint.FadeOut();
    EXPECT_EQ(hint.GetState(), CSelAndFireHint::EHS_FadingOut);
    EXPECT_NEAR(hint.GetHintTime(), 1.0 / 6.0, 1e-4);
    hint.Update();
    EXPECT_NEAR(TextAlpha(hint), 166, 2);
    Updates(hint, 30);
    EXPECT_EQ(hint.GetState(), CSelAndFireHint::EHS_FadingOut);
    Updates(hint, 5);  // a third of a second after the input
    EXPECT_EQ(hint.GetState(), CSelAndFireHint::EHS_Hidden);

    // Shown: the fade-out starts from full; hidden: nothing to fade.
    hint.Restart();
    Updates(hint, 200);
    ASSERT_EQ(hint.GetState(), CSelAndFireHint::EHS_Shown);
    hint.FadeOut();
    EXPECT_EQ(hint.GetState(), CSelAndFireHint::EHS_FadingOut);
    EXPECT_EQ(hint.GetHintTime(), 0.0f);
    Updates(hint, 60);
    hint.FadeOut();
    EXPECT_EQ(hint.GetState(), CSelAndFireHint::EHS_Hidden);
}

TEST_F(SelAndFireHint, DrawingMarksTheActiveUserAsHavingSeenIt)
{
    PlayerProfile::AddUser("Ann");
    PlayerProfile::LastActive = 0;
    KitTest::RecordingImage screen(800, 600);
    Kit::Graphics g(&screen);
    CSelAndFireHint hint;
    hint.Draw(&g);
    EXPECT_TRUE(screen.mCalls.empty()) << "nothing while hidden";
    EXPECT_EQ(PlayerProfile::GetUser(0).User->SelAndFireShowed, 0);
    hint.Restart();
    hint.Update();
    hint.Draw(&g);
    EXPECT_FALSE(screen.mCalls.empty());
    EXPECT_EQ(PlayerProfile::GetUser(0).User->SelAndFireShowed, 1);
    EXPECT_NE(PlayerProfile::FormatProfile().find("SelAndFireShowed = 1;"), std::string::npos);
    // Without an active user (a first start) the hint still draws, and nothing is reported.
    KitTest::ReportRecorder reports;
    PlayerProfile::LastActive = -1;
    hint.Draw(&g);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(SelAndFireHint, ALayoutWithoutTheTextPanelDrawsWithoutFade)
{
    mFolder.Write("sel_and_fire.xml", R"(<panel width="800" height="600">
  <text id="other" p5="$:5 0;0" width="200" height="40" font="hud" color="ffffffff">Fire</text>
</panel>)");
    KitTest::ReportRecorder reports;
    CSelAndFireHint hint;
    hint.Restart();
    hint.Update();
    KitTest::RecordingImage screen(800, 600);
    Kit::Graphics g(&screen);
    hint.Draw(&g);
    ASSERT_FALSE(screen.mCalls.empty());
    for (const std::string& call : screen.mCalls)
        EXPECT_NE(call.find(",255) m="), std::string::npos) << call;
    EXPECT_TRUE(reports.Messages().empty());
}

}  // namespace
