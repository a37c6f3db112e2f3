// The application's dialog registry on its own: one dialog per id with its order of addition kept, a
// still-open dialog's result settled as it leaves, the default placement, the string table, and the
// message boxes' bookkeeping (the full-screen mark and the screensaver-mode file).
#include "app/app_fixture.h"

#include "framework/app/dialog_registry.h"
#include "framework/widgets/dialog.h"

#include <fstream>
#include <memory>
#include <vector>

namespace {

using Kit::Dialog;
using Kit::DialogRegistry;

class DialogRegistryTest : public KitTest::AppTest {
protected:
    Dialog* Make(int id)
    {
        mOwned.push_back(std::make_unique<Dialog>(id, false, "", "", "", Dialog::BUTTONS_NONE));
        return mOwned.back().get();
    }
    // The dialogs are the test's: the registry owns none of them.
    std::vector<std::unique_ptr<Dialog>> mOwned;
    DialogRegistry mRegistry;
};

TEST_F(DialogRegistryTest, DialogsComeAndGoById)
{
    Dialog* first = Make(3);
    Dialog* second = Make(9);
    mRegistry.Add(9, second);
    mRegistry.Add(3, first);
    EXPECT_EQ(mRegistry.Count(), 2);
    EXPECT_EQ(mRegistry.Find(3), first);
    EXPECT_EQ(mRegistry.Find(9), second);
    EXPECT_EQ(mRegistry.Find(4), nullptr);

    // An id that is not open: nothing changes.
    EXPECT_EQ(mRegistry.Remove(4), nullptr);
    EXPECT_EQ(mRegistry.Count(), 2);

    EXPECT_EQ(mRegistry.Remove(9), second);
    EXPECT_EQ(mRegistry.Find(9), nullptr);
    EXPECT_EQ(mRegistry.Remove(9), nullptr);
    EXPECT_EQ(mRegistry.Count(), 1);

    // The id can be taken again; TakeAll hands every dialog back in id order and leaves nothing.
    Dialog* again = Make(1);
    mRegistry.Add(1, again);
    EXPECT_EQ(mRegistry.TakeAll(), (std::vector<Dialog*>{again, first}));
    EXPECT_EQ(mRegistry.Count(), 0);
    EXPECT_EQ(mRegistry.Find(1), nullptr);
    EXPECT_TRUE(mRegistry.TakeAll().empty());
}

TEST_F(DialogRegistryTest, ALeavingDialogWithoutAResultGetsZero)
{
    struct Case {
        int result;    // before it leaves
        int expected;  // after
    } cases[] = {
        {-1, 0},
        {Dialog::kNoResult, Dialog::kNoResult},
        {Dialog::ID_YES, Dialog::ID_YES},
        {0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Dialog* dialog = Make(5);
        dialog->mResult = c.result;
        mRegistry.Add(5, dialog);
        ASSERT_EQ(mRegistry.Remove(5), dialog);
        EXPECT_EQ(dialog->mResult, c.expected);
    }
}

TEST_F(DialogRegistryTest, AnUnsizedDialogTakesHalfTheScreenAFifthDown)
{
    struct Case {
        int screenWidth, screenHeight;
        int x, y, width;
    } cases[] = {
        {800, 600, 200, 120, 400},
        {640, 480, 160, 96, 320},
        {801, 603, 200, 120, 400},  // odd sizes round down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        Dialog* dialog = Make(2);
        DialogRegistry::PlaceUnsized(*dialog, c.screenWidth, c.screenHeight);
        EXPECT_EQ(dialog->mX, c.x);
        EXPECT_EQ(dialog->mY, c.y);
        EXPECT_EQ(dialog->mWidth, c.width);
        EXPECT_EQ(dialog->mHeight, dialog->GetPreferredHeight(c.width));
    }
}

TEST_F(DialogRegistryTest, StringTableGivesTheDefaultForAMissingIdentifier)
{
    EXPECT_EQ(mRegistry.GetString("FATAL_ERROR", "FATAL ERROR"), "FATAL ERROR");
    mRegistry.SetString("FATAL_ERROR", L"Fehler");
    EXPECT_EQ(mRegistry.GetString("FATAL_ERROR", "FATAL ERROR"), "Fehler");
    mRegistry.SetString("FATAL_ERROR", L"Erreur");
    EXPECT_EQ(mRegistry.GetString("FATAL_ERROR", "FATAL ERROR"), "Erreur");
    EXPECT_EQ(mRegistry.GetString("fatal_error", "x"), "x");  // identifiers keep their case
    mRegistry.SetString("EMPTY", L"");
    EXPECT_EQ(mRegistry.GetString("EMPTY", "default"), "");
}

TEST_F(DialogRegistryTest, AMessageBoxIsMarkedOnlyOverTheFullScreen)
{
    mRegistry.BeginMessageBox(true);
    EXPECT_FALSE(mRegistry.IsPopupShown());
    mRegistry.EndMessageBox(true);
    mRegistry.BeginMessageBox(false);
    EXPECT_TRUE(mRegistry.IsPopupShown());
    // A switch to a window meanwhile leaves the mark to the full-screen end.
    mRegistry.EndMessageBox(true);
    EXPECT_TRUE(mRegistry.IsPopupShown());
    mRegistry.EndMessageBox(false);
    EXPECT_FALSE(mRegistry.IsPopupShown());
}

TEST_F(DialogRegistryTest, TheScreensaverFileStartsAfreshOncePerRun)
{
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(mDir.Path());
    auto lines = [&] {
        std::ifstream in(mDir.Path() / "ScrError.txt");
        std::vector<std::string> got;
        for (std::string line; std::getline(in, line);)
            got.push_back(line.substr(0, line.find(' ')));
        return got;
    };
    mDir.Write("ScrError.txt", "older run\n");
    DialogRegistry::RestartScreenSaverErrorLog();
    DialogRegistry::LogScreenSaverError("one");
    DialogRegistry::LogScreenSaverError("two");
    EXPECT_EQ(lines(), (std::vector<std::string>{"one", "two"}));

    // A file that cannot be opened loses the text, and the run's first write is still spent.
    std::filesystem::remove(mDir.Path() / "ScrError.txt");
    std::filesystem::create_directory(mDir.Path() / "ScrError.txt");
    DialogRegistry::RestartScreenSaverErrorLog();
    DialogRegistry::LogScreenSaverError("lost");
    std::filesystem::remove(mDir.Path() / "ScrError.txt");
    mDir.Write("ScrError.txt", "kept\n");
    DialogRegistry::LogScreenSaverError("three");
    EXPECT_EQ(lines(), (std::vector<std::string>{"kept", "three"}));
    std::filesystem::current_path(old);
}

}  // namespace
