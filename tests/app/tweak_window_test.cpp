// The tweak window beside a running application: opened by "-tweak", edited through injected input that the
// application's own loop delivers, its layout kept across runs; once more on a real X server when Xvfb
// is installed.
#include "platform/window_test_hooks.h"
#include "loop_fixture.h"
#include "xvfb_run.h"

#include "framework/app/tweak_window.h"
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
    }

    // Starts the application with "-tweak" and opens the window as the entry point does after Init.
    void Start()
    {
        Platform::SetCommandLineArgs({"game", "-tweak"});
        mApp = std::make_unique<TweakApp>();
        mApp->mWidgetPort.reset(new KitTest::RecordingPort);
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
    void Pump(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            mClock.AdvanceMs(10);
            Steps(4);
        }
    }

    float mSpeed = 1.0f;
    int mLives = 3;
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
    int updatesBefore = mApp->mUpdateCount;
    Pump(30);
    EXPECT_EQ(mLives, 7);
    EXPECT_GT(mApp->mUpdateCount, updatesBefore);  // the game's loop kept running
    EXPECT_FALSE(mApp->mShutdown);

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
    const Kit::MemoryImage* picture = mTweakWindow->GetPicture();
    ASSERT_NE(picture, nullptr);
    if (const char* shot = std::getenv("KIT_TWEAK_SHOT")) {
        ImageLib::Image copy(picture->mWidth, picture->mHeight);
        std::copy(picture->mBits.get(), picture->mBits.get() + picture->mWidth * picture->mHeight, copy.GetBits());
        EXPECT_TRUE(ImageLib::WritePNGImage(shot, copy));
    }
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
