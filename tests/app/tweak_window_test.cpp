// The tweak window beside a running application: opened by "-tweak", edited through injected input that the
// application's own loop delivers, its layout kept across runs; once more on a real X server when Xvfb
// is installed.
#include "loop_fixture.h"
#include "platform/window_test_hooks.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"
#include "support/window_inject.h"
#include "support/xvfb_run.h"

#include "framework/app/tweak_color_chooser.h"
#include "framework/app/tweak_window.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/slider.h"
#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "framework/widgets/edit_widget.h"
#include "platform/message_box.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using KitTest::LoopTest;

// The application of the end-to-end tests with the game's "-tweak" option.
class TweakApp : public KitTest::LoopApp {
public:
    bool mTweak = false;
    void HandleCmdLineParam(const std::string& key, const std::string& value) override
    {
        if (key == "-tweak")
            mTweak = true;
        else
            LoopApp::HandleCmdLineParam(key, value);
    }
};

class TweakWindowTest : public LoopTest {
protected:
    TweakWindowTest()
    {
        auto* speed = Tweak::CreateTweakValue(&mSpeed);
        speed->Group = "Ship";
        speed->Min = 0.0f;
        speed->HasMin = true;
        speed->Max = 10.0f;
        speed->HasMax = true;
        mOwned.emplace_back(speed);
        mRegistry["ShipSpeed"] = speed;
        mOwned.emplace_back(Tweak::CreateTweakValue(&mLives));
        mRegistry["Lives"] = mOwned.back().get();
        auto* tint = Tweak::CreateTweakValue(&mTint);
        tint->Flags = Value::EVF_Color;
        mOwned.emplace_back(tint);
        mRegistry["Tint"] = tint;
        auto* fixed = Tweak::CreateTweakValue(&mFixedTint);
        fixed->Flags = Value::EVF_Color | Value::EVF_ReadOnly;
        mOwned.emplace_back(fixed);
        mRegistry["TintFixed"] = fixed;
    }

    // Starts the application with "-tweak" and opens the window as the entry point does after Init.
    void Start()
    {
        Platform::SetCommandLineArgs({"game", "-tweak"});
        mApp = std::make_unique<TweakApp>();
        mApp->InstallParts({.mWidgetPort = std::unique_ptr<Kit::AppWidgetPort>(new KitTest::RecordingPort)});
        InitAndShow();
        ASSERT_TRUE(static_cast<TweakApp&>(*mApp).mTweak);
        mTweakWindow = std::make_unique<Kit::CTweakWindow>(mRegistry);
    }
    // Types into the first row's field of the shown group through the window's own input.
    void TypeIntoFirstRow(const std::string& text)
    {
        Platform::Window* w = mTweakWindow->GetWindow();
        Kit::EditWidget* edit = mTweakWindow->GetEditor(0);
        ASSERT_NE(edit, nullptr);
        int x = edit->mX + 10;
        int y = edit->mY + 8;
        Platform::Inject::PushMouseMove(w, x, y);
        Platform::Inject::PushMouseButton(w, 1, true, x, y);
        Platform::Inject::PushMouseButton(w, 1, false, x, y);
        Platform::Inject::PushKey(w, Platform::VK_END, true);
        Platform::Inject::PushKey(w, Platform::VK_END, false);
        for (int i = 0; i < 12; ++i) {
            Platform::Inject::PushKey(w, Platform::VK_BACK, true);
            Platform::Inject::PushKey(w, Platform::VK_BACK, false);
        }
        Platform::Inject::PushText(w, text);
        Platform::Inject::PushKey(w, Platform::VK_RETURN, true);
        Platform::Inject::PushKey(w, Platform::VK_RETURN, false);
    }
    // A left click at a point of the tweak window, delivered by the application's loop.
    void Click(int x, int y)
    {
        Platform::Window* w = mTweakWindow->GetWindow();
        Platform::Inject::PushMouseMove(w, x, y);
        Platform::Inject::PushMouseButton(w, 1, true, x, y);
        Platform::Inject::PushMouseButton(w, 1, false, x, y);
        Pump(5);
    }
    // The middle of a widget of the tweak window (children of the colour chooser included).
    static std::pair<int, int> Centre(const Kit::Widget& w)
    {
        int x = w.mX + w.mWidth / 2;
        int y = w.mY + w.mHeight / 2;
        for (const Kit::WidgetContainer* p = w.mParent; p && p->mParent; p = p->mParent) {
            x += p->mX;
            y += p->mY;
        }
        return {x, y};
    }
    void ClickCentre(const Kit::Widget& w)
    {
        auto [x, y] = Centre(w);
        Click(x, y);
    }
    // Writes the tweak window's picture as a PNG when the environment names a file.
    void SaveShot(const char* variable)
    {
        const Kit::MemoryImage* picture = mTweakWindow->GetPicture();
        ASSERT_NE(picture, nullptr);
        if (const char* shot = std::getenv(variable)) {
            ImageLib::Image copy(picture->mWidth, picture->mHeight);
            std::copy(picture->mBits.get(), picture->mBits.get() + picture->mWidth * picture->mHeight, copy.GetBits());
            EXPECT_TRUE(ImageLib::WritePNGImage(shot, copy));
        }
    }
    void Pump(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            mClock.AdvanceMs(10);
            Steps(4);
        }
    }

    float mSpeed = 1.0f;
    int mLives = 3;
    unsigned mTint = 0x80FF0000;  // the top byte is not part of the colour
    unsigned mFixedTint = 0x000000FF;
    TweakMap mRegistry;
    std::vector<std::unique_ptr<Value::IValue>> mOwned;
    std::unique_ptr<Kit::CTweakWindow> mTweakWindow;
};

TEST_F(TweakWindowTest, OpensBesideTheGameAndEditsAValueLive)
{
    Start();
    ASSERT_TRUE(mTweakWindow->IsOpen());
    Platform::IntRect r = mTweakWindow->GetWindow()->GetNormalRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.Width(), 200);
    EXPECT_EQ(r.Height(), 300);
    EXPECT_EQ(mTweakWindow->Model().CurrentGroup(), "");
    EXPECT_EQ(mTweakWindow->GetEditor(0)->mString, "3");

    TypeIntoFirstRow("7");
    int updatesBefore = mApp->Clock().UpdateCount();
    Pump(30);
    EXPECT_EQ(mLives, 7);
    EXPECT_GT(mApp->Clock().UpdateCount(), updatesBefore);  // the game's loop kept running
    EXPECT_FALSE(mApp->Run().IsShutdown());

    // A refused edit leaves the value and shows it again.
    TypeIntoFirstRow("x");
    Pump(30);
    EXPECT_EQ(mLives, 7);
    EXPECT_EQ(mTweakWindow->GetEditor(0)->mString, "7");

    mTweakWindow->SelectGroup("Ship");
    EXPECT_EQ(mTweakWindow->GetEditor(0)->mString, "1");
    TypeIntoFirstRow("2.5");
    Pump(30);
    EXPECT_FLOAT_EQ(mSpeed, 2.5f);
    SaveShot("KIT_TWEAK_SHOT");
}

// Focus moving between the game's window and the tweak window stays inside the program: the game keeps
// its focus, sound and updates; only leaving both windows, or coming back, changes that.
TEST_F(TweakWindowTest, ClickingIntoTheTweakWindowKeepsTheGameActive)
{
    using Platform::Inject::PushWindowEvent;
    using Platform::Inject::WindowEvent;
    Start();
    Platform::Window* game = mApp->GetMainWindow();
    Platform::Window* tweak = mTweakWindow->GetWindow();
    Pump(5);
    ASSERT_TRUE(mApp->GetWindowInput().HasFocus());
    const struct {
        const char* what;
        std::vector<std::pair<Platform::Window*, WindowEvent>> events;
        bool gameHasFocus;
    } steps[] = {
        {"into the tweak window", {{game, WindowEvent::FocusLost}, {tweak, WindowEvent::FocusGained}}, true},
        {"back into the game", {{tweak, WindowEvent::FocusLost}, {game, WindowEvent::FocusGained}}, true},
        {"to the tweak window, gain reported first", {{tweak, WindowEvent::FocusGained}, {game, WindowEvent::FocusLost}}, true},
        {"out of the program", {{tweak, WindowEvent::FocusLost}}, false},
        {"back into the tweak window", {{tweak, WindowEvent::FocusGained}}, true},
    };
    for (const auto& step : steps) {
        for (const auto& [window, event] : step.events)
            PushWindowEvent(window, event);
        const int updates = mApp->Clock().UpdateCount();
        Pump(5);
        EXPECT_EQ(mApp->GetWindowInput().HasFocus(), step.gameHasFocus) << step.what;
        EXPECT_EQ(mApp->IsMuted(), !step.gameHasFocus) << step.what;
        EXPECT_GT(mApp->Clock().UpdateCount(), updates) << step.what;
    }
}

TEST_F(TweakWindowTest, ColourChooserSetsTheRowsColourAndKeepsCustomColoursForTheRun)
{
    Start();
    Kit::EditWidget* tint = mTweakWindow->GetEditor(1);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->mString, "80FF0000");
    // A click on the text opens nothing; a click on the swatch opens the chooser with the colour.
    Click(tint->mX + 20, tint->mY + 8);
    EXPECT_EQ(mTweakWindow->GetColorChooser(), nullptr);
    Click(tint->mX + 75, tint->mY + 8);
    Kit::TweakColorChooser* chooser = mTweakWindow->GetColorChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->GetRgb(), 0xFF0000u);

    // Green dragged to the end of its slider, then OK: the colour changes, its top byte stays.
    Kit::Slider* green = chooser->GetSlider(1);
    auto [gx, gy] = Centre(*green);
    const int left = gx - green->mWidth / 2 + 2;
    Platform::Window* w = mTweakWindow->GetWindow();
    Platform::Inject::PushMouseMove(w, left, gy);
    Platform::Inject::PushMouseButton(w, 1, true, left, gy);
    Platform::Inject::PushMouseMove(w, left + 300, gy);
    Platform::Inject::PushMouseButton(w, 1, false, left + 300, gy);
    Pump(5);
    EXPECT_EQ(chooser->GetRgb(), 0xFFFF00u);
    SaveShot("KIT_TWEAK_CHOOSER_SHOT");
    ClickCentre(*chooser->GetButton(Kit::TweakColorChooser::ID_Add));
    ClickCentre(*chooser->GetButton(Kit::TweakColorChooser::ID_Ok));
    EXPECT_EQ(mTweakWindow->GetColorChooser(), nullptr);
    EXPECT_EQ(mTint, 0x80FFFF00u);
    EXPECT_EQ(tint->mString, "80FFFF00");

    // The custom colour is there in the next chooser; Cancel and Esc change nothing.
    mTint = 0x80000000;
    mTweakWindow->SelectGroup("");
    tint = mTweakWindow->GetEditor(1);
    Click(tint->mX + 75, tint->mY + 8);
    chooser = mTweakWindow->GetColorChooser();
    ASSERT_NE(chooser, nullptr);
    Click(chooser->mX + Kit::TweakColorChooser::kCellsX + 5, chooser->mY + Kit::TweakColorChooser::kCellsY + 5);
    EXPECT_EQ(chooser->GetRgb(), 0xFFFF00u);
    ClickCentre(*chooser->GetButton(Kit::TweakColorChooser::ID_Cancel));
    EXPECT_EQ(mTweakWindow->GetColorChooser(), nullptr);
    Click(tint->mX + 75, tint->mY + 8);
    ASSERT_NE(mTweakWindow->GetColorChooser(), nullptr);
    Platform::Inject::PushKey(w, Platform::VK_ESCAPE, true);
    Platform::Inject::PushKey(w, Platform::VK_ESCAPE, false);
    Pump(5);
    EXPECT_EQ(mTweakWindow->GetColorChooser(), nullptr);
    EXPECT_EQ(mTint, 0x80000000u);
    EXPECT_EQ(tint->mString, "80000000");

    // A read-only colour opens no chooser.
    Kit::EditWidget* fixed = mTweakWindow->GetEditor(2);
    ASSERT_NE(fixed, nullptr);
    Click(fixed->mX + 75, fixed->mY + 8);
    EXPECT_EQ(mTweakWindow->GetColorChooser(), nullptr);
}

TEST_F(TweakWindowTest, ScrollBarShowsWhileTheRowsOverflowAndScrollsThem)
{
    // 30 rows: 504 pixels of rows in a window 300 high.
    std::vector<int> many(30);
    for (size_t i = 0; i < many.size(); ++i) {
        auto* value = Tweak::CreateTweakValue(&many[i]);
        value->Group = "Many";
        mOwned.emplace_back(value);
        mRegistry["Row" + std::to_string(10 + i)] = value;
    }
    Start();
    EXPECT_FALSE(mTweakWindow->IsScrollBarShown());
    EXPECT_FALSE(mTweakWindow->GetScrollPart(1)->mVisible);
    mTweakWindow->SelectGroup("Many");
    ASSERT_TRUE(mTweakWindow->IsScrollBarShown());
    EXPECT_TRUE(mTweakWindow->GetScrollPart(1)->mVisible);
    Kit::EditWidget* first = mTweakWindow->GetEditor(0);
    EXPECT_EQ(first->mX + first->mWidth, 200 - Kit::CTweakWindow::kScrollBarWidth);

    const int line = 16000 / (504 - 300);
    const struct {
        const char* what;
        int part;     // 0 up arrow, 1 track, 2 down arrow
        int trackY;   // for the track: pixels from its bottom (a page down) or its top (a page up)
        int position;  // afterwards
    } clicks[] = {
        {"line down", 2, 0, line},
        {"line down again", 2, 0, 2 * line},
        {"page down, held at the end", 1, -3, 1000},
        {"line up", 0, 0, 1000 - line},
        {"page up, held at the start", 1, 3, 0},
    };
    for (const auto& c : clicks) {
        Kit::Widget* part = mTweakWindow->GetScrollPart(c.part);
        auto [x, y] = Centre(*part);
        if (c.part == 1)
            y = c.trackY < 0 ? part->mY + part->mHeight + c.trackY : part->mY + c.trackY;
        Click(x, y);
        EXPECT_EQ(mTweakWindow->GetScrollPos(), c.position) << c.what;
    }
    // At the end the last row stands just above the Show button.
    mTweakWindow->ScrollTo(1000);
    EXPECT_EQ(mTweakWindow->GetEditor(0)->mY, -204);
    Pump(5);
    SaveShot("KIT_TWEAK_SCROLL_SHOT");

    mTweakWindow->SelectGroup("");
    EXPECT_FALSE(mTweakWindow->IsScrollBarShown());
    EXPECT_FALSE(mTweakWindow->GetScrollPart(1)->mVisible);
    EXPECT_EQ(mTweakWindow->GetEditor(0)->mX + mTweakWindow->GetEditor(0)->mWidth, 200);
    mTweakWindow.reset();  // before the values it shows
}

TEST_F(TweakWindowTest, LayoutIsKeptAcrossRunsAndAnEmptyRegistryOpensNothing)
{
    Start();
    mTweakWindow->GetWindow()->Move(30, 40, 260, 320);
    mTweakWindow->Model().mLayout.ColNameWidth = 90;
    mTweakWindow.reset();
    uint32_t value = 0;
    ASSERT_TRUE(StoredDword("Software\\TweakWindow", "X", value));
    EXPECT_EQ(value, 30u);
    ASSERT_TRUE(StoredDword("Software\\TweakWindow", "ColNameWidth", value));
    EXPECT_EQ(value, 90u);

    mTweakWindow = std::make_unique<Kit::CTweakWindow>(mRegistry);
    Platform::IntRect r = mTweakWindow->GetWindow()->GetNormalRect();
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.Width(), 260);
    mTweakWindow.reset();

    Kit::CTweakWindow none{TweakMap{}};
    EXPECT_FALSE(none.IsOpen());
}

TEST_F(TweakWindowTest, EditsLiveOnARealXServer)
{
    if (!std::getenv("KIT_XVFB_FBDIR")) {
        if (!KitTest::XvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        std::string text;
        // Leaks of the same code are checked by the headless run of that test.
        int rc = KitTest::RunSelfUnderXvfb(mDir.Path(), "TweakWindowTest.OpensBesideTheGameAndEditsAValueLive", text,
                                           false);
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
    }
}

}  // namespace
