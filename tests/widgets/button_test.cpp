// Push buttons: the listener calls of a click in every variant, the hover and press fades, the
// framed and image looks, and the dialog button's nine-part box.
#include "control_test_util.h"

#include "framework/widgets/button_widget.h"

namespace KitTest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// Records each listener call as a short string, such as "Press 7 n1" or "Move 7 10,10", in call
// order, so a test can compare the whole sequence at once.
class ButtonLog : public Kit::ButtonListener {
public:
    using Kit::ButtonListener::ButtonPress;

    EventLog mLog;
    // Counts one-argument presses, which arrive only through the base class's two-argument press.
    int mSingleArgPresses = 0;
    // Switched off by tests that call Update while the button is held and want the fade values
    // without a tick per frame.
    bool mLogTicks = true;

    void ButtonPress(int id, int clickCount) override
    {
        mLog.push_back("Press " + std::to_string(id) + " n" + std::to_string(clickCount));
        // Calling the base keeps its default behaviour, so mSingleArgPresses shows whether the
        // base forwards each press.
        Kit::ButtonListener::ButtonPress(id, clickCount);
    }
    void ButtonPress(int /*id*/) override { ++mSingleArgPresses; }
    void ButtonDepress(int id) override { mLog.push_back("Depress " + std::to_string(id)); }
    void ButtonDownTick(int id) override
    {
        if (mLogTicks)
            mLog.push_back("Tick " + std::to_string(id));
    }
    void ButtonMouseEnter(int id) override { mLog.push_back("Enter " + std::to_string(id)); }
    void ButtonMouseLeave(int id) override { mLog.push_back("Leave " + std::to_string(id)); }
    void ButtonMouseMove(int id, int x, int y) override
    {
        mLog.push_back("Move " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

// The button has id 7 and sits at 100,100 with size 80x24. Listener coordinates are relative to
// it, so the page point 110,110 is reported as 10,10.
class ButtonTest : public ControlTest {
protected:
    ButtonTest() : mButton(7, &mListener)
    {
        mButton.Resize(100, 100, 80, 24);
        mMgr.AddWidget(&mButton);
    }
    // The button is removed before the members are destroyed, so the manager is not left with the
    // address of a dead widget.
    ~ButtonTest() override { mMgr.RemoveWidget(&mButton); }

    ButtonLog mListener;
    Kit::ButtonWidget mButton;
};

// One scripted mouse sequence and the exact listener calls it must produce, in order.
struct ClickCase {
    const char* mName;
    std::function<void(Kit::WidgetManager&)> mScript;
    std::vector<std::string> mCalls;
};

TEST_F(ButtonTest, ClickVariantsGiveExactlyTheListenerCalls)
{
    const std::vector<ClickCase> cases = {
        {"release inside",
         [](Kit::WidgetManager& m) {
             m.MouseMove(110, 110);
             m.MouseDown(110, 110, 1);
             m.MouseUp(110, 110, 1);
         },
         {"Enter 7", "Move 7 10,10", "Press 7 n1", "Depress 7"}},
        {"release outside",
         [](Kit::WidgetManager& m) {
             // A release away from the button gives Leave and no Depress.
             m.MouseMove(110, 110);
             m.MouseDown(110, 110, 1);
             m.MouseMove(300, 300);
             m.MouseUp(300, 300, 1);
         },
         {"Enter 7", "Move 7 10,10", "Press 7 n1", "Leave 7"}},
        {"out and back before the release",
         [](Kit::WidgetManager& m) {
             // Coming back before the release gives Enter again, and the release then counts as a
             // Depress.
             m.MouseMove(110, 110);
             m.MouseDown(110, 110, 1);
             m.MouseMove(300, 300);
             m.MouseMove(120, 105);
             m.MouseUp(120, 105, 1);
         },
         {"Enter 7", "Move 7 10,10", "Press 7 n1", "Leave 7", "Enter 7", "Depress 7"}},
        {"after focus loss",
         [](Kit::WidgetManager& m) {
             m.MouseMove(110, 110);
             m.MouseDown(110, 110, 1);
             // ReleaseAllKeys drops the held press, so the later release produces no Depress.
             m.ReleaseAllKeys();
             m.MouseUp(110, 110, 1);
         },
         {"Enter 7", "Move 7 10,10", "Press 7 n1"}},
        {"right button",
         [](Kit::WidgetManager& m) {
             m.MouseMove(110, 110);
             // Button -1 (the right button) still clicks, with a click count of 1.
             m.MouseDown(110, 110, -1);
             m.MouseUp(110, 110, -1);
         },
         {"Enter 7", "Move 7 10,10", "Press 7 n1", "Depress 7"}},
        {"double click",
         [](Kit::WidgetManager& m) {
             m.MouseMove(110, 110);
             m.MouseDown(110, 110, 1);
             m.MouseUp(110, 110, 1);
             // The second press passes 2 clicks, which the listener sees as n2.
             m.MouseDown(110, 110, 2);
             m.MouseUp(110, 110, 2);
         },
         {"Enter 7", "Move 7 10,10", "Press 7 n1", "Depress 7", "Press 7 n2", "Depress 7"}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Each case starts with focus and the pointer at 0,0, outside the button, so its first
        // move gives Enter. The log and the counter are then cleared so earlier cases leave
        // nothing behind.
        mMgr.GotFocus();
        mMgr.MouseMove(0, 0);
        mListener.mLog.clear();
        mListener.mSingleArgPresses = 0;
        c.mScript(mMgr);
        EXPECT_THAT(mListener.mLog, ElementsAreArray(c.mCalls));
        // The two-argument press forwards to the one-argument one by default.
        EXPECT_EQ(mListener.mSingleArgPresses, std::count_if(c.mCalls.begin(), c.mCalls.end(),
                                                             [](const std::string& s) { return s.rfind("Press", 0) == 0; }));
    }
}

// Tick 7 comes once per Update while the button is held with the pointer over it. It stops after
// Leave and comes again only when the button is forced down.
TEST_F(ButtonTest, DownTickOnlyWhileHeldOverOrForced)
{
    mMgr.MouseMove(110, 110);
    mMgr.MouseDown(110, 110, 1);
    mListener.mLog.clear();
    EXPECT_TRUE(mButton.IsButtonDown());
    mButton.Update();
    mButton.Update();
    mMgr.MouseMove(300, 300);  // held, pointer outside
    EXPECT_FALSE(mButton.IsButtonDown());
    mButton.Update();
    mMgr.MouseUp(300, 300, 1);
    mButton.SetForcedDown(true);
    mButton.Update();
    EXPECT_THAT(mListener.mLog, ElementsAre("Tick 7", "Tick 7", "Leave 7", "Tick 7"));

    mButton.SetForcedDown(false);
    // The state is set directly to show that a disabled button is not down, even when held with
    // the pointer over it.
    mButton.mIsDown = true;
    mButton.mIsOver = true;
    mButton.SetDisabled(true);
    EXPECT_FALSE(mButton.IsButtonDown());
}

TEST_F(ButtonTest, HoverFadesInByOneTenthAndOutByOneTwentieth)
{
    mButton.mOverAlphaFadeInSpeed = 0.1;
    mButton.mOverAlphaSpeed = 0.05;
    mMgr.MouseMove(110, 110);
    std::vector<double> fadeIn;
    // The fade-in adds 0.1 per Update and stops at 1.0, which the eleventh update reaches exactly.
    for (int i = 0; i < 11; ++i) {
        mButton.Update();
        fadeIn.push_back(mButton.mOverAlpha);
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(fadeIn[static_cast<size_t>(i)], 0.1 * (i + 1), 1e-9) << i;
    EXPECT_EQ(fadeIn[10], 1.0);

    mMgr.MouseMove(300, 300);
    std::vector<double> fadeOut;
    // The fade-out takes 0.05 per Update. Only the first 19 values are compared with a tolerance;
    // the 21st must be exactly 0.
    for (int i = 0; i < 21; ++i) {
        mButton.Update();
        fadeOut.push_back(mButton.mOverAlpha);
    }
    for (int i = 0; i < 19; ++i)
        EXPECT_NEAR(fadeOut[static_cast<size_t>(i)], 1.0 - 0.05 * (i + 1), 1e-9) << i;
    EXPECT_EQ(fadeOut[20], 0.0);

    // An instant hover (no fade-in) fades out from full.
    mButton.mOverAlphaFadeInSpeed = 0;
    // With a fade-in speed of 0, the alpha stays 0 on entering and jumps to 1.0 on leaving, and
    // the next Update takes it down by 0.05 to 0.95.
    mMgr.MouseMove(110, 110);
    EXPECT_EQ(mButton.mOverAlpha, 0.0);
    mMgr.MouseMove(300, 300);
    EXPECT_EQ(mButton.mOverAlpha, 1.0);
    mButton.Update();
    EXPECT_NEAR(mButton.mOverAlpha, 0.95, 1e-12);

    // Without a fade-out speed the hover goes at once.
    mButton.mOverAlphaSpeed = 0;
    mMgr.MouseMove(110, 110);
    // Set to 0.5 by hand to show that leaving zeroes the alpha, whatever its value.
    mButton.mOverAlpha = 0.5;
    mMgr.MouseMove(300, 300);
    EXPECT_EQ(mButton.mOverAlpha, 0.0);
}

TEST_F(ButtonTest, PressFadeRisesWhileHeldAndFallsAfter)
{
    mButton.mDownAlphaFadeInSpeed = 0.25;
    mButton.mDownAlphaSpeed = 0.5;
    mListener.mLogTicks = false;
    mMgr.MouseMove(110, 110);
    mMgr.MouseDown(110, 110, 1);
    std::vector<double> alphas;
    for (int i = 0; i < 5; ++i) {
        mButton.Update();
        alphas.push_back(mButton.mDownAlpha);
    }
    mMgr.MouseUp(110, 110, 1);
    for (int i = 0; i < 3; ++i) {
        mButton.Update();
        alphas.push_back(mButton.mDownAlpha);
    }
    // Rising by 0.25 while held, the alpha is 0.25, 0.5, 0.75 and then stays at 1.0. After the
    // release it falls by 0.5, to 0.5 and then 0. These are exact binary fractions, so they are
    // compared without a tolerance.
    EXPECT_THAT(alphas, ElementsAre(0.25, 0.5, 0.75, 1.0, 1.0, 0.5, 0.0, 0.0));
}

// Expected pixels are written as letters: white, black, dark grey 0x84 and light grey 0xD4. Row
// turns each pixel into its letter.
const std::vector<std::pair<char, uint32_t>> kFramePalette = {
    {'W', 0xFFFFFFFF}, {'K', 0xFF000000}, {'S', 0xFF848484}, {'F', 0xFFD4D4D4}};

TEST_F(ButtonTest, FramedLookUpAndDown)
{
    mMgr.RemoveWidget(&mButton);
    // At 0,0 the button's pixels land on the canvas at their own coordinates. It is added back at
    // the end for the fixture's RemoveWidget.
    mButton.Resize(0, 0, 80, 24);
    const auto draw = [this](bool isDown, bool isOver) {
        PixelCanvas canvas(80, 24);
        mButton.mIsDown = isDown;
        mButton.mIsOver = isOver;
        Kit::Graphics g(&canvas.mImage);
        mButton.Draw(&g);
        std::vector<std::string> rows;
        for (int y : {0, 1, 2})
            rows.push_back(canvas.Row(y, 0, 2, kFramePalette) + " " + canvas.Row(y, 77, 79, kFramePalette));
        for (int y : {21, 22, 23})
            rows.push_back(canvas.Row(y, 0, 2, kFramePalette) + " " + canvas.Row(y, 77, 79, kFramePalette));
        rows.push_back(canvas.Row(12, 40, 40, kFramePalette));
        return rows;
    };
    // Up has a white top and left edge, a black outer and grey inner bottom and right edge, and a
    // light face. Down swaps the edge colours, so black is outside at the top and left and white
    // is at the bottom and right.
    const std::vector<std::string> up = {"WWW WWK", "WFF FSK", "WFF FSK", "WFF FSK", "WSS SSK", "KKK KKK", "F"};
    const std::vector<std::string> down = {"KKK KKW", "KSS SFW", "KSF FFW", "KSF FFW", "KFF FFW", "WWW WWW", "F"};
    EXPECT_THAT(draw(false, false), ElementsAreArray(up));
    EXPECT_THAT(draw(true, true), ElementsAreArray(down));
    // Held with the pointer outside is drawn up.
    EXPECT_THAT(draw(true, false), ElementsAreArray(up));
    // Inverted swaps the looks.
    mButton.mInverted = true;
    EXPECT_THAT(draw(true, true), ElementsAreArray(up));
    EXPECT_THAT(draw(false, false), ElementsAreArray(down));
    mMgr.AddWidget(&mButton);
}

TEST_F(ButtonTest, LabelPlacementAndDefaultFont)
{
    RecordingImage image(200, 100);
    Kit::Graphics g(&image);
    mButton.mLabel = "OK";
    mButton.Draw(&g);
    // The first draw made the 10-point font; a 20-pixel label in an 80x24 box, ascent 8, height 24.
    EXPECT_THAT(mFontRequests, ElementsAre("Arial Unicode MS 10 cs0"));
    // 8/6 is 1 in integer division, so the baseline is (8 + 24 - 1 - 1) / 2 = 15. The x of 30 is
    // (80 - 20) / 2, which centres the label.
    const int baseline = (8 + 24 - 8 / 6 - 1) / 2;
    EXPECT_EQ(image.mCalls.back(), "Text 'OK' 30," + std::to_string(baseline) + " rgba(0,0,0,255) clip=(0,0,200,100)");

    // Justify 1 puts the label at 80 - 20 = 60; -1 and 5 both put it at 0.
    for (const auto& [justify, x] : std::vector<std::pair<int, int>>{{1, 60}, {-1, 0}, {5, 0}}) {
        image.mCalls.clear();
        mButton.mLabelJustify = justify;
        mButton.Draw(&g);
        EXPECT_THAT(image.mCalls.back(), StartsWith("Text 'OK' " + std::to_string(x) + ",")) << justify;
    }
    EXPECT_EQ(mFontRequests.size(), 1u);

    // SetFont keeps a duplicate: the caller's font may go.
    auto font = std::make_unique<FixedFont>(4);
    mButton.SetFont(font.get());
    font.reset();
    mButton.mLabelJustify = 0;
    image.mCalls.clear();
    mButton.Draw(&g);
    EXPECT_THAT(image.mCalls.back(), StartsWith("Text 'OK' 36,"));
}

TEST_F(ButtonTest, ImageLookByState)
{
    mMgr.RemoveWidget(&mButton);
    RecordingImage normal(80, 24, "normal"), over(80, 24, "over"), down(80, 24, "down");
    RecordingImage screen(200, 100);
    Kit::Graphics g(&screen);
    mButton.Resize(0, 0, 80, 24);
    mButton.mButtonImage = &normal;
    mButton.mOverImage = &over;
    mButton.mAlpha = 200;
    const auto draws = [&]() {
        screen.mCalls.clear();
        Kit::Graphics copy(g);
        mButton.Draw(&copy);
        std::vector<std::string> blits;
        for (const std::string& call : screen.mCalls)
            blits.push_back(call.substr(0, call.find(" src=")) + call.substr(call.rfind(" rgba")));
        return blits;
    };

    // Only a normal image: pressed draws it one pixel right and down, with the over image too.
    mButton.mIsDown = true;
    EXPECT_THAT(draws(), ElementsAre("Blt normal 1,1 rgba(255,255,255,200) m=0", "Blt over 1,1 rgba(255,255,255,200) m=0"));
    mButton.mIsDown = false;
    EXPECT_THAT(draws(), ElementsAre("Blt normal 0,0 rgba(255,255,255,200) m=0"));
    mButton.mIsOver = true;
    EXPECT_THAT(draws(), ElementsAre("Blt over 0,0 rgba(255,255,255,200) m=0"));
    mButton.mIsOver = false;
    mButton.mOverAlpha = 0.5;
    // A hover fade of 0.5 halves the button alpha of 200 for the over image, giving 100.
    EXPECT_THAT(draws(), ElementsAre("Blt normal 0,0 rgba(255,255,255,200) m=0", "Blt over 0,0 rgba(255,255,255,100) m=0"));

    // With a down image the fades decide how much of each shows.
    mButton.mDownImage = &down;
    mButton.mIsDown = true;
    mButton.mDownAlpha = 0.25;
    // With a down image there is no one-pixel shift. The normal image goes at full alpha, the over
    // image at 0.5 × 200 = 100, and the down image at 0.25 × 200 = 50.
    EXPECT_THAT(draws(), ElementsAre("Blt normal 0,0 rgba(255,255,255,255) m=0", "Blt over 0,0 rgba(255,255,255,100) m=0",
                                     "Blt down 0,0 rgba(255,255,255,50) m=0"));

    // Source rectangles of the normal image stand for the state images.
    mButton.mDownImage = nullptr;
    mButton.mOverImage = nullptr;
    mButton.mIsDown = false;
    mButton.mOverAlpha = 0;
    mButton.mNormalRect = Kit::Rect(0, 0, 80, 8);
    mButton.mDisabledRect = Kit::Rect(0, 16, 80, 8);
    normal.mHeight = 24;
    mButton.SetDisabled(true);
    screen.mCalls.clear();
    mButton.Draw(&g);
    ASSERT_FALSE(screen.mCalls.empty());
    // The first 35 characters cover the image name, the position and the source rectangle.
    // Disabled picks the rectangle at y 16.
    EXPECT_EQ(screen.mCalls[0].substr(0, 35), "Blt normal 0,0 src=(0,16,80,8) rgba");
    mMgr.AddWidget(&mButton);
}

TEST_F(ButtonTest, DialogButtonDrawsANinePartBoxShiftedWhilePressed)
{
    mMgr.RemoveWidget(&mButton);
    ButtonLog listener;
    Kit::DialogButton button(1000, &listener);
    EXPECT_TRUE(button.mDoFinger);
    EXPECT_EQ(button.GetColor(0), Kit::Color(255, 255, 255));
    button.Resize(0, 0, 100, 30);
    button.mLabel = "YES";
    RecordingImage box(30, 30, "box");
    RecordingImage screen(200, 100);
    button.mComponentImage = &box;
    Kit::Graphics g(&screen);
    button.Draw(&g);
    EXPECT_THAT(mFontRequests, ElementsAre("Arial Unicode MS 12 cs1"));
    ASSERT_FALSE(screen.mCalls.empty());
    EXPECT_THAT(screen.mCalls.front(), StartsWith("Blt box 0,0 "));
    // The dialog button takes one more pixel off the baseline than the plain one: (8 + 30 - 1 - 1
    // - 1) / 2 = 17. The x of 35 is (100 - 30) / 2.
    const int baseline = (8 + 30 - 8 / 6 - 1 - 1) / 2;
    ASSERT_FALSE(screen.mCalls.empty());
    EXPECT_EQ(screen.mCalls.back(), "Text 'YES' 35," + std::to_string(baseline) + " rgba(255,255,255,255) clip=(0,0,200,100)");

    button.mIsDown = true;
    button.mIsOver = true;
    Kit::Graphics pressed(&screen);
    screen.mCalls.clear();
    button.Draw(&pressed);
    ASSERT_FALSE(screen.mCalls.empty());
    EXPECT_THAT(screen.mCalls.front(), StartsWith("Blt box 1,1 "));
    // While the button is pressed only the box moves by one pixel. The label keeps its place, and
    // Draw returns the graphics' translation to 0.
    EXPECT_EQ(pressed.mTransX, 0.0f);  // translated back
    EXPECT_EQ(screen.mCalls.back(), "Text 'YES' 35," + std::to_string(baseline) + " rgba(255,255,255,255) clip=(0,0,200,100)");
    mMgr.AddWidget(&mButton);
}

}  // namespace
}  // namespace KitTest
