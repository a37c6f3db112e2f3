// Message boxes and popups of the application: screensaver mode writes "ScrError.txt" instead of showing
// anything, the popup's caption comes from the string table, and full screen marks the popup as shown.
#include "app/app_fixture.h"

#include "platform/message_box.h"

#include <fstream>
#include <regex>

namespace {

class AppDialogsTest : public KitTest::AppTest {
protected:
    AppDialogsTest()
    {
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mDir.Path());
    }
    ~AppDialogsTest() override { std::filesystem::current_path(mOldCwd); }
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
    mDir.Write("ScrError.txt", "older run\n");
    std::vector<Platform::MessageBoxRequest> shown;
    Platform::ScopedMessageBoxAnswerer answerer([&](const Platform::MessageBoxRequest& r) {
        shown.push_back(r);
        return Platform::IDNO;
    });
    Kit::KitAppBase::RestartScreenSaverErrorLog();
    KitTest::TestApp app;
    app.mScreenSaver = true;
    EXPECT_EQ(app.MsgBox("first problem", "Caption", Platform::MB_YESNO), 1);
    EXPECT_EQ(app.MsgBox(L"second", L"Caption", Platform::MB_OK), 1);
    app.Popup("third");
    EXPECT_TRUE(shown.empty());
    std::vector<std::string> lines = Lines("ScrError.txt");
    ASSERT_EQ(lines.size(), 3u);
    const char* texts[] = {"first problem", "second", "third"};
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
    Platform::ScopedMessageBoxAnswerer answerer([&](const Platform::MessageBoxRequest& r) {
        shown.push_back(r);
        popupShownDuringBox = app.mPopupShown;
        return Platform::IDNO;
    });
    app.mIsWindowed = false;
    EXPECT_EQ(app.MsgBox("Sure?", "Question", Platform::MB_YESNO), Platform::IDNO);
    EXPECT_TRUE(popupShownDuringBox);
    EXPECT_FALSE(app.mPopupShown);

    app.mIsWindowed = true;
    app.SetString("FATAL_ERROR", L"Fehler");
    static_cast<Kit::KitAppBase&>(app).Popup(L"broken");
    EXPECT_FALSE(popupShownDuringBox);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "Fehler");
    EXPECT_EQ(shown[1].text, "broken");
    EXPECT_EQ(shown[1].flags, Platform::MB_ICONERROR);
    // After shut-down a popup shows nothing.
    app.Shutdown();
    app.Popup("late");
    EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
