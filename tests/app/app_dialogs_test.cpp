// Dialogs, message boxes and popups of the application: one dialog per id with deferred deletion, the
// default placement, the dialog buttons as application buttons; screensaver mode writes "ScrError.txt"
// instead of showing anything, the popup's caption comes from the string table, and full screen marks
// the popup as shown.
#include "app/app_fixture.h"
#include "app/loop_fixture.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"

#include "framework/widgets/dialog.h"

#include "platform/message_box.h"

#include <fstream>
#include <regex>

namespace {

// Fixture that moves the working folder into the test's temporary folder, so that files written
// relative to it, such as ScrError.txt, land there; the destructor moves back. mDir comes from the
// base, which is built before this body runs.
class AppDialogsTest : public KitTest::AppTest {
protected:
    AppDialogsTest()
    {
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mDir.Path());
    }
    ~AppDialogsTest() override { std::filesystem::current_path(mOldCwd); }
    // Reads a file from the temporary folder line by line; a missing file gives an empty list,
    // since the stream fails and getline never succeeds.
    std::vector<std::string> Lines(const std::string& name)
    {
        std::ifstream in(mDir.Path() / name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::filesystem::path mOldCwd;
};

TEST_F(AppDialogsTest, ScreensaverModeWritesMessagesToAFileAndAnswersOk)
{
    // Leftover text from an earlier run: after the log restart exactly three lines are expected,
    // so this line must be gone.
    mDir.Write("ScrError.txt", "older run\n");
    std::vector<Platform::MessageBoxRequest> shown;
    // Records any box actually shown and answers IDNO, so a result of 1 below cannot come from
    // this answerer.
    Platform::ScopedMessageBoxAnswerer answerer([&](const Platform::MessageBoxRequest& r) {
        shown.push_back(r);
        return Platform::IDNO;
    });
    Kit::DialogRegistry::RestartScreenSaverErrorLog();
    KitTest::TestApp app;
    // Screensaver mode is switched on after construction and is read when each message is given.
    app.Desktop().mSaver.mScreenSaver = true;
    // The narrow and the wide message box both give 1 in this mode, even for a yes/no box.
    EXPECT_EQ(app.MsgBox("first problem", "Caption", Platform::MB_YESNO), 1);
    EXPECT_EQ(app.MsgBox(L"second", L"Caption", Platform::MB_OK), 1);
    app.Popup("third");
    EXPECT_TRUE(shown.empty());
    std::vector<std::string> lines = Lines("ScrError.txt");
    ASSERT_EQ(lines.size(), 3u);
    const char* texts[] = {"first problem", "second", "third"};
    // Each line must be the message, a space, a time as hh:mm:ss, a space and a number, in call
    // order.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::regex_match(lines[static_cast<size_t>(i)],
                                     std::regex(std::string(texts[i]) + " [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]+")))
            << lines[static_cast<size_t>(i)];
}

TEST_F(AppDialogsTest, MessageBoxesAndPopupsOutsideScreensaverMode)
{
    std::vector<Platform::MessageBoxRequest> shown;
    bool popupShownDuringBox = false;
    KitTest::TestApp app;
    // Notes the popup flag while the box is up, so the test can see that full screen sets it
    // during the box and clears it afterwards.
    Platform::ScopedMessageBoxAnswerer answerer([&](const Platform::MessageBoxRequest& r) {
        shown.push_back(r);
        popupShownDuringBox = app.GetDisplaySettings().mPopupShown;
        return Platform::IDNO;
    });
    app.Screen().mIsWindowed = false;
    EXPECT_EQ(app.MsgBox("Sure?", "Question", Platform::MB_YESNO), Platform::IDNO);
    EXPECT_TRUE(popupShownDuringBox);
    EXPECT_FALSE(app.GetDisplaySettings().mPopupShown);

    app.Screen().mIsWindowed = true;
    app.SetString("FATAL_ERROR", L"Fehler");
    // The call goes through the base class reference to reach its wide-text Popup. Windowed mode
    // leaves the popup flag unset while the box is up.
    static_cast<Kit::KitAppBase&>(app).Popup(L"broken");
    EXPECT_FALSE(popupShownDuringBox);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "Fehler");
    EXPECT_EQ(shown[1].text, "broken");
    // The popup's box carries only the error icon flag, with the caption from the FATAL_ERROR
    // string.
    EXPECT_EQ(shown[1].flags, Platform::MB_ICONERROR);
    // After shut-down a popup shows nothing.
    app.Shutdown();
    // Once shut down, a popup reaches no box, so the count stays at two.
    app.Popup("late");
    EXPECT_EQ(shown.size(), 2u);
}

}  // namespace

namespace {

using KitTest::DeletingPort;

// Application that records dialog-driven button events as text and counts modal opens and closes.
class ButtonApp : public KitTest::TestApp {
public:
    using KitTest::TestApp::ButtonPress;  // the two-argument form stays as the application has it
    std::vector<std::string> mButtons;
    int mModalOpens = 0;
    int mModalCloses = 0;
    void ButtonPress(int id) override { mButtons.push_back("press " + std::to_string(id)); }
    void ButtonDepress(int id) override { mButtons.push_back("depress " + std::to_string(id)); }
    void ModalOpen() override { ++mModalOpens; }
    void ModalClose() override { ++mModalCloses; }
};

// Fixture with an 800x600 screen and a real widget manager. The app owns the port through the
// unique_ptr, and mPort is only a view for reading what was deleted.
class AppDialogTest : public KitTest::AppTest {
protected:
    AppDialogTest()
    {
        mApp.Screen().mWidth = 800;
        mApp.Screen().mHeight = 600;
        mPort = new DeletingPort;
        mApp.InstallParts({.mWidgetManager = std::make_shared<Kit::WidgetManager>(&mApp),
                           .mWidgetPort = std::unique_ptr<Kit::AppWidgetPort>(mPort)});
    }
    // Tells whether a widget is still in the manager's list.
    bool InManager(Kit::Widget* w)
    {
        const auto& list = mApp.GetWidgetManager()->mWidgets;
        return std::find(list.begin(), list.end(), w) != list.end();
    }
    // Built after the AppTest base, so the temporary settings and folders are in place before the
    // app exists.
    ButtonApp mApp;
    DeletingPort* mPort = nullptr;
};

TEST_F(AppDialogTest, ASecondDialogWithTheIdReplacesTheFirstWhichIsDeletedOnceTheUpdateUnwinds)
{
    Kit::Dialog* first = mApp.DoDialog(5, true, "Header", "Some lines", "Footer", Kit::Dialog::BUTTONS_YES_NO);
    ASSERT_NE(first, nullptr);
    // An x of 200 centres the 400-wide dialog on the 800-wide screen: (800 - 400) / 2.
    EXPECT_EQ(first->mX, 200);
    EXPECT_EQ(first->mY, 120);
    EXPECT_EQ(first->mWidth, 400);
    EXPECT_EQ(first->mHeight, first->GetPreferredHeight(400));
    EXPECT_GT(first->mHeight, 0);
    EXPECT_TRUE(InManager(first));
    EXPECT_EQ(mApp.GetWidgetManager()->mBaseModalWidget, first);
    EXPECT_EQ(mApp.mModalOpens, 1);

    // Replaced from inside an update that runs a nested loop step (a modal wait).
    mApp.Loop().mUpdateDepth = 1;
    Kit::Dialog* second = mApp.DoDialog(5, false, "Other", "", "", Kit::Dialog::BUTTONS_NONE);
    EXPECT_EQ(mApp.GetDialog(5), second);
    EXPECT_EQ(mApp.GetDialogCount(), 1);
    EXPECT_FALSE(InManager(first));
    EXPECT_TRUE(InManager(second));
    EXPECT_EQ(mApp.mModalCloses, 1);
    EXPECT_NE(mApp.GetWidgetManager()->mBaseModalWidget, first);
    // At depth 2 the first dialog stays on the safe-delete list; only at depth 1 is it deleted
    // through the port.
    mApp.Loop().mUpdateDepth = 2;
    mApp.ProcessSafeDeleteList();
    EXPECT_TRUE(mPort->mDeleted.empty());
    mApp.Loop().mUpdateDepth = 1;
    mApp.ProcessSafeDeleteList();
    EXPECT_EQ(mPort->mDeleted, std::vector<Kit::Widget*>{first});
    mApp.Loop().mUpdateDepth = 0;

    // Unknown ids change nothing.
    EXPECT_FALSE(mApp.KillDialog(99));
    EXPECT_EQ(mApp.GetDialogCount(), 1);
    EXPECT_EQ(mApp.GetDialog(99), nullptr);
    // A dialog with a size of its own keeps it; the id comes from the dialog.
    auto* sized = new Kit::Dialog(7, false, "S", "", "", Kit::Dialog::BUTTONS_OK_CANCEL);
    sized->Resize(10, 20, 300, 100);
    mApp.AddDialog(sized);
    EXPECT_EQ(mApp.GetDialog(7), sized);
    EXPECT_EQ(sized->mX, 10);
    EXPECT_EQ(sized->mHeight, 100);
    // Killing without deleting leaves the dialog to the caller.
    EXPECT_TRUE(mApp.KillDialog(7, true, false));
    EXPECT_FALSE(InManager(sized));
    delete sized;
    // The second dialog is deleted by the application's destructor.
}

TEST_F(AppDialogTest, DialogButtonsBecomeApplicationButtons)
{
    // For dialog 4, YES becomes button 2004 and NO becomes 3004. The unknown button id 17 at the
    // end adds no entry.
    mApp.DialogButtonPress(4, Kit::Dialog::ID_YES);
    mApp.DialogButtonDepress(4, Kit::Dialog::ID_YES);
    mApp.DialogButtonPress(4, Kit::Dialog::ID_NO);
    mApp.DialogButtonDepress(4, Kit::Dialog::ID_NO);
    mApp.DialogButtonDepress(4, 17);
    EXPECT_EQ(mApp.mButtons,
              (std::vector<std::string>{"press 2004", "depress 2004", "press 3004", "depress 3004"}));
}

}  // namespace
