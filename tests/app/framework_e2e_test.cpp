// The framework end to end: a small application runs the real main loop headless on virtual time, opens
// a dialog with a button, slider, checkbox, list and edit field, and is driven by injected SDL input
// (click, drag, type, Enter, Alt+Enter, the debug keys, F11, close). The listeners' calls, the screenshot
// file and the exit are checked afterwards.
#include "support/window_inject.h"
#include "app/app_fixture.h"
#include "app/loop_fixture.h"
#include "platform/window_test_hooks.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"

#include "framework/graphics/dd_image.h"
#include "framework/graphics/sys_font.h"
#include "framework/imagelib/image_lib.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/checkbox.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/edit_widget.h"
#include "framework/widgets/list_widget.h"
#include "framework/widgets/slider.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/surface.h"
#include "platform/window.h"

namespace {

using Platform::Inject::PushKey;
using Platform::Inject::PushMouseButton;
using Platform::Inject::PushMouseMove;
using Platform::Inject::PushText;

constexpr int kDialogId = 1;
constexpr int kButtonId = 10;
constexpr int kSliderId = 11;
constexpr int kCheckboxId = 12;
constexpr int kListId = 13;
constexpr int kEditId = 14;
constexpr int kStepUpdates = 20;    // updates between two steps of the script (200 ms)
constexpr int kGiveUpUpdates = 6000;  // a stuck script ends the run after a minute of virtual time

Kit::DDImage* MakeSolidImage(int width, int height, uint32_t argb)
{
    auto* image = new Kit::DDImage();
    image->Create(width, height);
    std::fill(image->GetBits(), image->GetBits() + width * height, argb);
    image->BitsChanged();
    return image;
}

// The test's application: the listener of every control, with a script run after each update.
class E2EApp : public Kit::KitAppBase,
               public Kit::SliderListener,
               public Kit::CheckboxListener,
               public Kit::ListListener,
               public Kit::EditListener {
public:
    std::vector<std::string> mCalls;
    std::vector<bool> mWindowedAtStep;
    std::vector<size_t> mSharedImagesAfterRelease;
    std::vector<uint32_t> mScreenAtShot;
    int mShotWidth = 0;
    int mShotHeight = 0;
    bool mGaveUp = false;
    // The update number at every draw.
    std::vector<int> mDrawAtUpdate;
    // Window coordinates are this many times the logical ones (a window scaled from 800 x 600).
    int mScale = 1;
    // Replaying: the script still pushes its input (which must be ignored) but leaves the close to the
    // recording; `mUpdateJitterMs` makes every update cost some virtual time, like a slow machine.
    bool mReplay = false;
    std::vector<int> mUpdateJitterMs;
    Platform::VirtualClock* mClock = nullptr;

    E2EApp()
    {
        Identity().mCompanyName = "Maker";
        Identity().mProdName = "E2E";
        Identity().mRegKey = "Maker\\E2E";
        Screen().mWidth = 800;
        Screen().mHeight = 600;
        Screen().mBitsPerPixel = 32;
        Screen().mIsWindowed = true;
        Run().SetOnlyAllowOneCopy(false);
        if (!GetWidgetManager())
            InstallParts({.mWidgetManager = std::make_shared<Kit::WidgetManager>(this)});
        else if (!GetWidgetPort())
            InstallParts({.mWidgetManager = GetWidgetManager()});
    }
    ~E2EApp() override
    {
        if (Kit::Dialog* dialog = GetDialog(kDialogId))
            for (Kit::Widget* w : Controls())
                dialog->RemoveWidget(w);
        for (Kit::Widget* w : Controls())
            delete w;
        delete mTrack;
        delete mThumb;
        delete mUnchecked;
        delete mChecked;
    }

    bool ChangeDirHook(const std::string&) override { return true; }

    using Kit::KitAppBase::ButtonPress;  // the two-argument form stays as the application has it
    void ButtonPress(int id) override { mCalls.push_back("ButtonPress " + std::to_string(id)); }
    void ButtonDepress(int id) override
    {
        mCalls.push_back("ButtonDepress " + std::to_string(id));
        if (id == kDialogId + 2000)
            KillDialog(kDialogId);
    }
    void SliderVal(int id, double value) override
    {
        // Only the last value of a drag is kept: the count of moves depends on the pointer's path.
        std::string call = "SliderVal " + std::to_string(id);
        if (!mCalls.empty() && mCalls.back().rfind(call, 0) == 0)
            mCalls.pop_back();
        mSliderValue = value;
        mCalls.push_back(call);
    }
    void CheckboxChecked(int id, bool checked) override
    {
        mCalls.push_back("CheckboxChecked " + std::to_string(id) + (checked ? " on" : " off"));
    }
    void ListClicked(int id, int line, int clicks) override
    {
        mCalls.push_back("ListClicked " + std::to_string(id) + " " + std::to_string(line) + " " +
                         std::to_string(clicks));
    }
    void EditWidgetText(int id, const std::string& text) override
    {
        mCalls.push_back("EditWidgetText " + std::to_string(id) + " " + text);
    }

    bool DebugKeyDown(int key) override
    {
        // The screen as it is when the screenshot is taken, to compare with the file.
        if (key == Platform::VK_F11 && GetDisplay() && GetDisplay()->GetScreenImage()) {
            Kit::DDImage* screen = GetDisplay()->GetScreenImage();
            mShotWidth = screen->GetWidth();
            mShotHeight = screen->GetHeight();
            const uint32_t* bits = screen->GetBits();
            mScreenAtShot.assign(bits, bits + mShotWidth * mShotHeight);
        }
        return KitAppBase::DebugKeyDown(key);
    }

    bool DrawDirtyStuff() override
    {
        mDrawAtUpdate.push_back(Clock().UpdateCount());
        return KitAppBase::DrawDirtyStuff();
    }
    void PostDDInterfaceInitHook() override
    {
        if (mScale != 1 && GetWidgetPort())
            GetWidgetPort()->SetMouseMapping(Kit::Rect(0, 0, Screen().mWidth * mScale, Screen().mHeight * mScale),
                                             Kit::Rect(0, 0, Screen().mWidth, Screen().mHeight));
    }

    void UpdateFrames() override
    {
        if (mClock && !mUpdateJitterMs.empty())
            mClock->AdvanceMs(
                static_cast<uint64_t>(mUpdateJitterMs[static_cast<size_t>(Clock().UpdateCount()) % mUpdateJitterMs.size()]));
        KitAppBase::UpdateFrames();
        if (Clock().UpdateCount() > kGiveUpUpdates) {
            mGaveUp = true;
            Shutdown();
            return;
        }
        if (!Loader().mLoadingThreadCompletedHandled || Clock().UpdateCount() % kStepUpdates != 0)
            return;
        RunStep(mStep++);
    }

    double mSliderValue = -1.0;
    Kit::Dialog* mDialog = nullptr;
    Kit::ButtonWidget* mButton = nullptr;
    Kit::Slider* mSlider = nullptr;
    Kit::Checkbox* mCheckbox = nullptr;
    Kit::ListWidget* mList = nullptr;
    Kit::EditWidget* mEdit = nullptr;

private:
    std::vector<Kit::Widget*> Controls() const
    {
        std::vector<Kit::Widget*> out;
        for (Kit::Widget* w : std::initializer_list<Kit::Widget*>{mButton, mSlider, mCheckbox, mList, mEdit})
            if (w)
                out.push_back(w);
        return out;
    }
    // Screen position of a point inside a control of the dialog.
    void Click(Kit::Widget* w, int dx, int dy)
    {
        int x = (mDialogX + w->mX + dx) * mScale;
        int y = (mDialogY + w->mY + dy) * mScale;
        PushMouseMove(GetMainWindow(), x, y);
        PushMouseButton(GetMainWindow(), 1, true, x, y);
        PushMouseButton(GetMainWindow(), 1, false, x, y);
    }
    void Chord(std::initializer_list<int> held, int key)
    {
        for (int k : held)
            PushKey(GetMainWindow(), k, true);
        PushKey(GetMainWindow(), key, true);
        PushKey(GetMainWindow(), key, false);
        for (int k : held)
            PushKey(GetMainWindow(), k, false);
    }

    void OpenDialog()
    {
        mDialog = DoDialog(kDialogId, true, "Settings", "Choose", "", Kit::Dialog::BUTTONS_OK_CANCEL);
        mDialog->Resize(150, 40, 500, 520);
        mDialogX = mDialog->mX;
        mDialogY = mDialog->mY;
        mTrack = MakeSolidImage(60, 20, 0xFF404040u);
        mThumb = MakeSolidImage(20, 20, 0xFFC0C0C0u);
        mUnchecked = MakeSolidImage(20, 20, 0xFF202020u);
        mChecked = MakeSolidImage(20, 20, 0xFFE0E000u);

        mButton = new Kit::ButtonWidget(kButtonId, this);
        mButton->mLabel = "Press";
        mButton->Resize(30, 90, 120, 30);
        mSlider = new Kit::Slider(mTrack, mThumb, kSliderId, this);
        mSlider->Resize(30, 140, 200, 20);
        mCheckbox = new Kit::Checkbox(mUnchecked, mChecked, kCheckboxId, this);
        mCheckbox->Resize(30, 180, 20, 20);
        mListFont = std::make_unique<Kit::SysFont>(this, "Arial", 12);  // the list keeps the pointer
        mList = new Kit::ListWidget(kListId, mListFont.get(), this);
        mList->Resize(260, 90, 200, 150);
        for (const char* line : {"alpha", "beta", "gamma"})
            mList->AddLine(line, false);
        mEdit = new Kit::EditWidget(kEditId, this);
        mEdit->Resize(30, 230, 200, 24);
        for (Kit::Widget* w : Controls())
            mDialog->AddWidget(w);
    }

    void RunStep(int step)
    {
        switch (step) {
        case 0: OpenDialog(); break;
        case 1:
            Click(mButton, 60, 15);
            // A shared image whose only reference goes at once lives until the next update.
            GetSharedImage("!scratch").Release();
            mSharedImagesAfterRelease.push_back(GetSharedImageCount());
            break;
        case 2: {
            mSharedImagesAfterRelease.push_back(GetSharedImageCount());
            // Drag the thumb from the left end to the middle of the track.
            int x = (mDialogX + mSlider->mX + 10) * mScale;
            int y = (mDialogY + mSlider->mY + 10) * mScale;
            PushMouseMove(GetMainWindow(), x, y);
            PushMouseButton(GetMainWindow(), 1, true, x, y);
            for (int i = 1; i <= 9; ++i)
                PushMouseMove(GetMainWindow(), x + i * 10 * mScale, y);
            PushMouseButton(GetMainWindow(), 1, false, x + 90 * mScale, y);
            break;
        }
        case 3: Click(mCheckbox, 10, 10); break;
        case 4: Click(mList, 20, 3); break;  // the first line
        case 5: Click(mEdit, 20, 12); break;
        case 6:
            PushText(GetMainWindow(), "hi");
            PushKey(GetMainWindow(), Platform::VK_RETURN, true);
            PushKey(GetMainWindow(), Platform::VK_RETURN, false);
            break;
        case 7: Chord({Platform::VK_MENU}, Platform::VK_RETURN); break;  // to full screen
        case 8:
            mWindowedAtStep.push_back(Screen().mIsWindowed);
            Chord({Platform::VK_MENU}, Platform::VK_RETURN);  // and back
            break;
        case 9:
            mWindowedAtStep.push_back(Screen().mIsWindowed);
            Chord({Platform::VK_CONTROL, Platform::VK_MENU}, 'D');  // debug keys on
            break;
        case 10: Chord({}, Platform::VK_F11); break;
        case 11: {
            Kit::DialogButton* ok = mDialog->mYesButton.get();
            // The dialog's own buttons sit in the manager beside it, in screen coordinates.
            int x = (ok->mX + ok->mWidth / 2) * mScale;
            int y = (ok->mY + ok->mHeight / 2) * mScale;
            PushMouseMove(GetMainWindow(), x, y);
            PushMouseButton(GetMainWindow(), 1, true, x, y);
            PushMouseButton(GetMainWindow(), 1, false, x, y);
            break;
        }
        case 12:
            if (!mReplay)
                Platform::Inject::PushWindowEvent(GetMainWindow(), Platform::Inject::WindowEvent::Close);
            break;
        default: break;
        }
    }

    int mStep = 0;
    int mDialogX = 0;
    int mDialogY = 0;
    Kit::DDImage* mTrack = nullptr;
    Kit::DDImage* mThumb = nullptr;
    Kit::DDImage* mUnchecked = nullptr;
    Kit::DDImage* mChecked = nullptr;
    std::unique_ptr<Kit::SysFont> mListFont;
};

// Virtual time, a 1920 x 1080 desktop and a fresh display backend, as for the loop's own tests.
class FrameworkEndToEndTest : public KitTest::LoopTest {};

TEST_F(FrameworkEndToEndTest, ADialogDrivenByInjectedInputReachesEveryListenerAndTheProgramEnds)
{
    std::vector<std::string> boxes;
    Platform::ScopedMessageBoxAnswerer answerer([&](const Platform::MessageBoxRequest& r) {
        boxes.push_back(r.caption + ": " + r.text);
        return Platform::IDOK;
    });
    auto app = std::make_unique<E2EApp>();
    app->Init();
    ASSERT_NE(app->GetMainWindow(), nullptr);
    ASSERT_NE(app->GetDisplay(), nullptr);
    app->GetMainWindow()->Show(true);
    app->Start();

    EXPECT_FALSE(app->mGaveUp) << "the script did not reach the close";
    EXPECT_TRUE(app->Run().IsShutdown());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(app->mCalls, (std::vector<std::string>{
                               "ButtonPress 10",
                               "ButtonDepress 10",
                               "SliderVal 11",
                               "CheckboxChecked 12 on",
                               "ListClicked 13 0 1",
                               "EditWidgetText 14 hi",
                               "ButtonPress 2001",
                               "ButtonDepress 2001",
                           }));
    // The thumb was dragged 90 pixels along a 200-pixel track with a 20-pixel thumb.
    EXPECT_NEAR(app->mSliderValue, 0.5, 0.01);
    EXPECT_EQ(app->mEdit->mString, "hi");
    EXPECT_TRUE(app->mCheckbox->mChecked);
    EXPECT_EQ(app->mWindowedAtStep, (std::vector<bool>{false, true}));
    EXPECT_EQ(app->GetDialogCount(), 0);
    EXPECT_EQ(app->mSharedImagesAfterRelease, (std::vector<size_t>{1, 0}));

    auto shot = ImageLib::GetPNGImage(WritePath("_screenshots/image1.png").string());
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->GetWidth(), 800);
    ASSERT_EQ(shot->GetHeight(), 600);
    ASSERT_EQ(app->mScreenAtShot.size(), 800u * 600u);
    int differing = 0;
    for (size_t i = 0; i < app->mScreenAtShot.size(); ++i)
        differing += (shot->GetBits()[i] & 0xFFFFFF) != (app->mScreenAtShot[i] & 0xFFFFFF) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // The dialog was on the screen: its area differs from the empty screen's corner.
    EXPECT_NE(shot->GetBits()[300 * 800 + 400] & 0xFFFFFF, shot->GetBits()[5] & 0xFFFFFF);
}

// Records the scripted run into a demo, then replays it: the widgets must see the same calls, the draws
// must come at the same update numbers, the replayed run must ignore the input pushed at it and end with
// the recorded close, whatever the replaying machine's speed and window scale.
TEST_F(FrameworkEndToEndTest, AReplayedDemoGivesTheSameWidgetTraceAndDraws)
{
    struct Case {
        const char* name;
        int recordScale;
        int replayScale;
        std::vector<int> replayJitterMs;
    };
    const Case cases[] = {
        {"steady clock, same window", 1, 1, {}},
        {"slower jittery clock on a window scaled to 1600 x 1200", 1, 2, {0, 23, 4, 41, 9, 0, 17}},
        {"recorded on a scaled window, replayed on a plain one", 2, 1, {13, 0, 2}},
    };
    Platform::ScopedMessageBoxAnswerer answerer([](const Platform::MessageBoxRequest&) { return Platform::IDOK; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(WritePath("e2e.dmo"));
        Platform::SetCommandLineArgs({"game", "-record", "-demofile=e2e.dmo"});
        std::vector<std::string> recordedCalls;
        std::vector<int> recordedDraws;
        {
            auto recorder = std::make_unique<E2EApp>();
            recorder->mScale = c.recordScale;
            recorder->Init();
            ASSERT_TRUE(recorder->Demo().IsRecording());
            recorder->GetMainWindow()->Show(true);
            recorder->Start();
            ASSERT_FALSE(recorder->mGaveUp);
            recordedCalls = recorder->mCalls;
            recordedDraws = recorder->mDrawAtUpdate;
        }
        ASSERT_TRUE(std::filesystem::exists(WritePath("e2e.dmo")));
        ASSERT_EQ(recordedCalls.size(), 8u);

        Platform::SetCommandLineArgs({"game", "-play", "-demofile=e2e.dmo"});
        auto player = std::make_unique<E2EApp>();
        player->mReplay = true;
        player->mScale = c.replayScale;
        player->mUpdateJitterMs = c.replayJitterMs;
        player->mClock = &mClock;
        player->Init();
        ASSERT_TRUE(player->Demo().IsPlaying());
        player->GetMainWindow()->Show(true);
        player->Start();
        EXPECT_FALSE(player->mGaveUp) << "the recorded close did not end the replay";
        EXPECT_FALSE(player->Demo().IsClosing()) << "a live close ended the replay";
        EXPECT_EQ(player->mCalls, recordedCalls);
        EXPECT_EQ(player->mDrawAtUpdate, recordedDraws);
        EXPECT_NEAR(player->mSliderValue, 0.5, 0.01);
        player.reset();
        // Playing writes nothing.
        EXPECT_FALSE(std::filesystem::exists(WritePath("kitapp.dmo")));
    }
}

}  // namespace
