// The level select over a level list and profile store of the test's own: which levels are open, medals,
// the unlock code and marker file, the score table and personal best, scrolling and selection, the speed
// slider, and what starting a level or leaving stores.
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/widgets/button_widget.h"
#include "platform/message_box.h"
#include "space/flow/game_context.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_slider.h"
#include "space/ui/simple_layout.h"
#include "space/world/animation.h"
#include "tests/game/front_end_fixture.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FrontEndTest::FrontEndFixture;

class LevelSelect : public FrontEndFixture {
protected:
    // Ten levels "l1".."l10"; the profile "Hello" has records for levels 1 and 6.
    LevelSelect()
    {
        for (int i = 1; i <= 10; ++i)
            gLevelList.push_back({"l" + std::to_string(i), "Level " + std::to_string(i), false, false});
        AddProfiles({"Hello"});
        PlayerProfile::LastActive = 0;
        Profile().Levels["l1"] = {1234567, 0, 0, 0, 6543, 1};
        Profile().Levels["l6"] = {200, 0, 0, 0, -1, 0};
    }
    static PlayerProfile::SUser& Profile() { return PlayerProfile::gUsers[0]; }
    static std::vector<int> Unlocked(const CLevelSelectDialog* dialog)
    {
        std::vector<int> rows;
        for (size_t i = 0; i < dialog->mLevelRows.size(); ++i)
            if (dialog->mLevelRows[i].Unlocked)
                rows.push_back(static_cast<int>(i) + 1);
        return rows;
    }
    void Select(CLevelSelectDialog* dialog, int row)
    {
        dialog->OnListClicked("levels_list", row, 1);
    }
    std::string Text(CLevelSelectDialog* dialog, const std::string& id)
    {
        return PanelText(dialog->mLayout->FindPanel(id));
    }
};

TEST_F(LevelSelect, RecordsOpenTheirLevelAndTheNextOne)
{
    CLevelSelectDialog* dialog = OpenLevelSelect();
    EXPECT_EQ(Unlocked(dialog), (std::vector<int>{1, 2, 6, 7}));
    Kit::ListWidget* list = dialog->LevelList();
    EXPECT_EQ(list->mLines[0], "1. Level 1");
    EXPECT_EQ(list->mLineColors[2], Kit::Color(0, 0, 0, 255));
    EXPECT_EQ(list->mLineColors[1], Kit::Color(255, 255, 255, 255));
    EXPECT_TRUE(PanelVisible(dialog, "start"));
    Select(dialog, 2);
    EXPECT_FALSE(PanelVisible(dialog, "start"));
    // Enter and a double click do nothing on a locked level.
    Manager().KeyDown(13);
    dialog->OnListClicked("levels_list", 2, 2);
    Update();
    EXPECT_EQ(mApp.GetDialog(EDI_LevelSelect), dialog);
}

TEST_F(LevelSelect, MedalPicturesFollowTheRecordAndTheRow)
{
    Profile().Levels["l2"] = {10, 0, 0, 0, 100, 2};
    Profile().Levels["l3"] = {10, 0, 0, 0, 100, 3};
    Profile().Levels["l4"] = {10, 0, 0, 0, 100, 1};
    CLevelSelectDialog* dialog = OpenLevelSelect();
    const int frames = dialog->mMedalAnimation->GetNumFrames();
    struct Case {
        int row;
        int frame;
    } cases[] = {
        {0, 3 + 0},       // gold
        {1, 6 + 1},       // silver
        {2, 2},           // bronze
        {3, 3 + 0},       // gold, the next picture of three
        {4, -1},          // open, no record: no picture
        {5, frames - 2},  // a record without a medal
        {7, frames - 1},  // locked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(dialog->MedalFrame(c.row), c.frame);
    }
}

TEST_F(LevelSelect, TheTypedCodeTogglesEveryLevelOpenAndTheMarkerFileSetsIt)
{
    CLevelSelectDialog* dialog = OpenLevelSelect();
    Select(dialog, 2);
    TakeSounds();
    for (char key : std::string("KTWZU"))
        Manager().KeyDown(key);
    EXPECT_FALSE(gAllLevelsUnlocked);
    Manager().KeyDown('D');
    EXPECT_TRUE(gAllLevelsUnlocked);
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"creeper_coll1"});
    EXPECT_TRUE(PanelVisible(dialog, "start"));
    for (char key : std::string("KTWZUD"))
        Manager().KeyDown(key);
    EXPECT_FALSE(gAllLevelsUnlocked);
    EXPECT_FALSE(PanelVisible(dialog, "start"));
    mApp.KillDialog(dialog);
    Update();

    mFolder.Write("ktwzud", "");
    OpenLevelSelect();
    EXPECT_TRUE(gAllLevelsUnlocked);
}

TEST_F(LevelSelect, ScoreTableAndPersonalBest)
{
    std::string longName;
    for (int i = 0; i < 12; ++i)
        longName += "Hello";
    PlayerProfile::gHiscores["l1"] = {{"Hello", 1234567, 0}, {longName, 5000, 1}, {"Hel", 20, 2}};
    CLevelSelectDialog* dialog = OpenLevelSelect();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(PanelVisible(dialog, "hs-line" + std::to_string(i)), i < 3) << i;
    EXPECT_EQ(Text(dialog, "score_0"), "1 234 567");
    EXPECT_EQ(Text(dialog, "name_0"), "Hello");
    auto* own = static_cast<UI::CPanel*>(dialog->mLayout->FindPanel("name_0"));
    auto* other = static_cast<UI::CPanel*>(dialog->mLayout->FindPanel("score_2"));
    EXPECT_EQ(own->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(other->GetColor(), 0xD0A0A0A0u);
    // The long name is cut to fit the name column.
    const std::string cut = Text(dialog, "name_1");
    ASSERT_GE(cut.size(), 5u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    const int font = UI::gKitLayoutHelper.GetFontIndex("header");
    EXPECT_LE(UI::gKitLayoutHelper.GetTextWidth(font, cut), own->GetSize().width);
    EXPECT_EQ(Text(dialog, "best_score"), "1 234 567");
    EXPECT_EQ(Text(dialog, "best_time"), "01:05.43");
    // A record without a time, and a level without a record.
    Select(dialog, 5);
    EXPECT_EQ(Text(dialog, "best_score"), "200");
    EXPECT_EQ(Text(dialog, "best_time"), "-");
    Select(dialog, 1);
    EXPECT_EQ(Text(dialog, "best_score"), "-");
    EXPECT_FALSE(PanelVisible(dialog, "hs-line0"));
}

TEST_F(LevelSelect, NamesAreCutBeforeTheDotsWhereTheyFit)
{
    const int font = UI::gKitLayoutHelper.GetFontIndex("header");
    const int width = UI::gKitLayoutHelper.GetTextWidth(font, "Hello...");
    EXPECT_EQ(CLevelSelectDialog::FitName("Hell", font, 1), "Hell");  // four letters stay whole
    EXPECT_EQ(CLevelSelectDialog::FitName("HelloHello", font, width), "Hello...");
    // A cut that would end on a blank is passed over.
    EXPECT_EQ(CLevelSelectDialog::FitName("Hell oHello", font, UI::gKitLayoutHelper.GetTextWidth(font, "Hell ...")),
              "Hell...");
    EXPECT_EQ(CLevelSelectDialog::FitName("HelloHello", font, 1), "He...");
    // A name of hundreds of bytes is cut within its first few hundred, however narrow its letters.
    const std::string cut = CLevelSelectDialog::FitName(std::string(300, 'l'), font, 1 << 30);
    EXPECT_EQ(cut, std::string(253, 'l') + "...");
}

// A profile edited by hand may hold a best-score name of megabytes: the level select still opens and draws at
// once (each cut of the name was measured whole, from the end down: hours), showing the name cut to fit.
TEST_F(LevelSelect, AScoreTableNameOfTenMegabytesOpensAndDrawsAtOnce)
{
    std::string name;
    while (name.size() < size_t{10} << 20)
        name += "Hello";
    PlayerProfile::gHiscores["l1"] = {{name, 5000, 0}};
    Kit::MemoryImage screen;
    screen.Create(800, 600);
    Kit::Graphics g(&screen);
    CLevelSelectDialog* dialog = nullptr;
    {
        KitTest::Watchdog watchdog(60, "the level select with a name of 10 MB");
        dialog = OpenLevelSelect();
        dialog->Draw(&g);
    }
    const std::string shown = Text(dialog, "name_0");
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    const int font = UI::gKitLayoutHelper.GetFontIndex("header");
    EXPECT_LE(UI::gKitLayoutHelper.GetTextWidth(font, shown), dialog->mLayout->FindPanel("name_0")->GetSize().width);
}

TEST_F(LevelSelect, RowsGrowByTheExtraHeightOnce)
{
    CLevelSelectDialog* dialog = OpenLevelSelect();
    EXPECT_EQ(dialog->LevelList()->mItemHeight, gFonts[0]->GetHeight() + gLevelSelectAdditiveHeight);
}

TEST_F(LevelSelect, StartingStoresTheChoiceAndReleasesTheBoard)
{
    Profile().Difficulty = 4;
    CLevelSelectDialog* dialog = OpenLevelSelect();
    auto* slider = dialog->SpeedSlider();
    EXPECT_EQ(slider->GetStep(), 5);
    Select(dialog, 5);
    slider->SetStep(10);
    dialog->OnSlider("diff", slider->mVal);
    const int scroll = static_cast<int>(dialog->mScrollTarget * 100.0f);
    Manager().KeyDown(13);
    Update();
    EXPECT_EQ(Game::gContext.Difficulty, 9);
    EXPECT_EQ(gCurrentLevel, 5);
    EXPECT_EQ(Profile().LastSelected, "l6");
    EXPECT_EQ(Profile().ScrollPos, scroll);
    EXPECT_EQ(Profile().Difficulty, 9);
    EXPECT_EQ(Game::Shell().MenuHolds(), 0);
    EXPECT_EQ(mApp.GetDialog(EDI_LevelSelect), nullptr);
}

TEST_F(LevelSelect, ReopeningRestoresSelectionAndScrollCorrectedToShowTheRow)
{
    for (int i = 11; i <= 100; ++i)
        gLevelList.push_back({"l" + std::to_string(i), "Level " + std::to_string(i), false, false});
    struct Case {
        int stored;      // hundredths of a row
        float expected;  // -1: row 50 at the bottom of the view
    } cases[] = {
        {4550, 45.5f},  // shows row 50 already
        {0, -1.0f},     // would hide it: the row comes into view at the bottom
        {6000, 50.0f},  // would hide it: the row comes to the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Profile().LastSelected = "l51";
        Profile().ScrollPos = c.stored;
        CLevelSelectDialog* dialog = OpenLevelSelect();
        Kit::ListWidget* list = dialog->LevelList();
        EXPECT_EQ(list->mSelectIdx, 50);
        const float inView = static_cast<float>(list->mHeight - 8) / static_cast<float>(FrontEnd::RowHeight(list));
        ASSERT_GT(inView, 5.0f);
        const float expected = c.expected < 0 ? 50.0f - inView + 1.0f : c.expected;
        EXPECT_FLOAT_EQ(dialog->mScrollTarget, expected);
        EXPECT_FLOAT_EQ(static_cast<float>(list->mPosition), expected);
        mApp.KillDialog(dialog);
        Update();
    }
}

TEST_F(LevelSelect, KeysMoveTheSelectionTheWheelOnlyScrolls)
{
    for (int i = 11; i <= 40; ++i)
        gLevelList.push_back({"l" + std::to_string(i), "Level " + std::to_string(i), false, false});
    CLevelSelectDialog* dialog = OpenLevelSelect();
    Kit::ListWidget* list = dialog->LevelList();
    const int rowHeight = FrontEnd::RowHeight(list);
    // Twelve rows in view (each arrangement puts the list back to the layout's size).
    auto twelveRows = [&] { list->Resize(list->mX, list->mY, list->mWidth, 12 * rowHeight + 8); };
    twelveRows();
    Manager().KeyDown(34);
    EXPECT_EQ(list->mSelectIdx, 11);
    twelveRows();
    Manager().KeyDown(35);
    EXPECT_EQ(list->mSelectIdx, 39);
    EXPECT_FLOAT_EQ(dialog->mScrollTarget, 28.0f);
    Updates(60);  // the glide ends, well before the idle fade would swallow the next key
    Manager().KeyDown(36);
    EXPECT_EQ(list->mSelectIdx, 0);
    Updates(60);
    EXPECT_FLOAT_EQ(static_cast<float>(list->mPosition), 0.0f);
    dialog->MouseWheel(-3);
    EXPECT_FLOAT_EQ(dialog->mScrollTarget, 3.0f);
    EXPECT_EQ(list->mSelectIdx, 0);
    // The glide: at most half a row per update.
    Update();
    EXPECT_FLOAT_EQ(static_cast<float>(list->mPosition), 0.5f);
}

TEST_F(LevelSelect, TheSpeedNeverRestsOnTheFirstStep)
{
    Profile().Difficulty = 4;
    CLevelSelectDialog* dialog = OpenLevelSelect();
    CSlider* slider = dialog->SpeedSlider();
    TakeSounds();
    slider->mVal = 0.0;
    dialog->OnSlider("diff", 0.0);
    EXPECT_EQ(slider->GetStep(), 1);
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"slider_moving"});
}

TEST_F(LevelSelect, LeavingStoresTheSpeedAndOpensANewMainMenu)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        Profile().Difficulty = 0;
        CLevelSelectDialog* dialog = OpenLevelSelect();
        dialog->SpeedSlider()->SetStep(7);
        if (escape)
            Manager().KeyDown(27);
        else
            dialog->OnButton("main_menu", false);
        Update();
        EXPECT_EQ(Profile().Difficulty, 6);
        EXPECT_NE(mApp.GetDialog(EDI_MainMenu), nullptr);
        EXPECT_EQ(Game::Shell().MenuHolds(), 1);  // the new menu's
        mApp.KillDialog(EDI_MainMenu);
        Update();
    }
}

// The main menu closed for the level select: without its layout the level select closes at once (after the box
// that names the file) and the main menu comes back, as when the player leaves it.
TEST_F(LevelSelect, WithoutItsLayoutItClosesAndANewMainMenuOpens)
{
    mFolder.Write("level_select.xml", "<panel width='40' height='30'>\n  <button id='b'>\n</panel>\n");
    std::vector<std::string> boxes;
    Platform::ScopedMessageBoxAnswerer answerer([&boxes](const Platform::MessageBoxRequest& box) {
        boxes.push_back(box.text);
        return Platform::IDOK;
    });
    OpenLevelSelect();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("The layout level_select.xml cannot be loaded:\nlevel_select.xml, row 3, column ", 0), 0u)
        << boxes[0];
    Update();
    EXPECT_EQ(mApp.GetDialog(EDI_LevelSelect), nullptr);
    EXPECT_NE(mApp.GetDialog(EDI_MainMenu), nullptr);
    EXPECT_EQ(Game::Shell().MenuHolds(), 1);  // the new menu's
    mApp.KillDialog(EDI_MainMenu);
    Update();
}

TEST_F(LevelSelect, WithoutAnActiveProfileOnlyTheFirstLevelIsOpenAndNothingIsStored)
{
    PlayerProfile::LastActive = -1;
    CLevelSelectDialog* dialog = OpenLevelSelect();
    // Reported once (the medal pictures, not loaded here, report on their own).
    ASSERT_FALSE(mReports.Messages().empty());
    EXPECT_NE(mReports.Messages()[0].find("valid_prof->IsValid"), std::string::npos);
    for (size_t i = 1; i < mReports.Messages().size(); ++i)
        EXPECT_EQ(mReports.Messages()[i].find("valid_prof"), std::string::npos);
    EXPECT_EQ(Unlocked(dialog), std::vector<int>{1});
    EXPECT_EQ(dialog->MedalFrame(3), -1);
    dialog->OnButton("start", false);
    Update();
    EXPECT_EQ(Profile().LastSelected, "");
    EXPECT_EQ(gCurrentLevel, 0);
}

}  // namespace
