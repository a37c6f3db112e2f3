// The score screen and the level-failed screen: what each value shows, when each appears with its tick, the
// buttons of the last level, the quit question, and the failed screen's fade, texts and ending.
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/widgets/button_widget.h"
#include "space/foundation/game_random.h"
#include "space/ui/level_end_dialog.h"
#include "tests/game/level_end_chain_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using LevelEndTest::LevelEndFixture;

// Every value present: nine panels.
Game::SLevelResult FullResult()
{
    // Time counts hundredths of a second, 6000 to a minute: 612000 + 300 + 45 = 612345, shown as
    // "102:03.45".
    Game::SLevelResult r;
    r.Score = 1234567;
    r.TimeBonus = 2500;
    r.Time = 102 * 6000 + 3 * 100 + 45;
    r.TargetTime = 0;
    r.HiscorePlace = 4;
    r.StarsCollected = 3;
    r.StarsTotal = 7;
    r.CreepersKilled = 5;
    r.CreepersTotal = 9;
    r.BestStarCombo = 2;
    r.BestKillCombo = 3;
    return r;
}

using LevelEnd = LevelEndFixture;

TEST_F(LevelEnd, RevealsOneValueEveryTwentyUpdatesWithATick)
{
    Game::SLevelResult minimal;
    minimal.Score = 500;
    minimal.Time = 1000;
    minimal.TargetTime = 2000;
    // Each case lists the updates at which "score_tick" sounds and the first update with mDone
    // set. Done always comes 20 updates after the last tick.
    const struct {
        const char* what;
        Game::SLevelResult result;
        std::vector<int> ticks;
        int doneAt;
    } cases[] = {
        {"score, time and target time only", minimal, {20, 40, 60}, 80},
        {"all nine", FullResult(), {20, 40, 60, 80, 100, 120, 140, 160, 180}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLevelEndDialog* dialog = Open(CLevelEndDialog::Create(&c.result));
        // Drops the sounds made while opening, so every collected tick belongs to a counted
        // update.
        TakeSounds();
        std::vector<int> ticks;
        int doneAt = 0;
        for (int update = 1; update <= 260; ++update) {
            Update();
            for (const std::string& sound : TakeSounds())
                if (sound == "score_tick")
                    ticks.push_back(update);
            if (dialog->mDone && !doneAt)
                doneAt = update;
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(doneAt, c.doneAt);
        // The kill is followed by an Update before the next case opens its own dialog.
        mApp.KillDialog(dialog);
        Update();
    }
    EXPECT_TRUE(mReports.Messages().empty());
}

TEST_F(LevelEnd, ShowsEachValueAsThePlayerReadsIt)
{
    Game::gContext.LevelTitle = "Hello";
    const Game::SLevelResult full = FullResult();
    CLevelEndDialog* dialog = Open(CLevelEndDialog::Create(&full));
    EXPECT_EQ(PanelText(dialog, "name_lbl"), "Hello completed");
    // Numbers group thousands with a blank, and a zero TargetTime still shows as 00:00.00.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"score", "1 234 567"}, {"time", "102:03.45"}, {"target_time", "00:00.00"}, {"time_bonus", "2 500"},
        {"stars", "3/7"},       {"enemies", "5/9"},    {"top_score", "4"},          {"star_combo", "2"},
        {"enemy_combo", "3"}};
    for (const auto& [panel, text] : values)
        EXPECT_EQ(PanelText(dialog, panel), text) << panel;
    // Everything starts hidden.
    EXPECT_FALSE(Panel(dialog, "score_panel")->IsVisible());
    // The first reveal comes at the 20th update. The top score, later in the order, is still
    // hidden then.
    for (int i = 0; i < 20; ++i)
        Update();
    EXPECT_TRUE(Panel(dialog, "score_panel")->IsVisible());
    EXPECT_FALSE(Panel(dialog, "top_score_panel")->IsVisible());
    // gContext is global, so the title is cleared for the tests that follow.
    Game::gContext.LevelTitle.clear();
}

TEST_F(LevelEnd, TheLevelIsNamedByItsTextWhateverNameItWasLoadedUnder)
{
    const Game::SLevelResult full = FullResult();
    // LevelName stays fixed while LevelTitle takes both forms, and the label reads the same both
    // times.
    for (const char* loadedAs : {"c01_first_light", "First Light"}) {
        Game::gContext.LevelName = "c01_first_light";
        Game::gContext.LevelTitle = loadedAs;
        CLevelEndDialog* dialog = Open(CLevelEndDialog::Create(&full));
        EXPECT_EQ(PanelText(dialog, "name_lbl"), "First Light completed") << loadedAs;
        mApp.KillDialog(dialog);
        Update();
    }
    Game::gContext.LevelName.clear();
    Game::gContext.LevelTitle.clear();
}

TEST_F(LevelEnd, AComboOfOneAndMissingCountsGetNoPanel)
{
    Game::SLevelResult r = FullResult();
    r.BestStarCombo = 1;
    r.BestKillCombo = 0;
    r.StarsTotal = 0;
    r.TimeBonus = 0;
    r.HiscorePlace = 0;
    CLevelEndDialog* dialog = Open(CLevelEndDialog::Create(&r));
    // 300 updates are past every reveal. A combo of 1, or a zero total, bonus or place, hides its
    // panel, while enemies with a total of 9 still shows.
    for (int i = 0; i < 300; ++i)
        Update();
    for (const char* hidden : {"star_combo_panel", "enemy_combo_panel", "stars_panel", "time_bonus_panel",
                               "top_score_panel"})
        EXPECT_FALSE(Panel(dialog, hidden)->IsVisible()) << hidden;
    for (const char* shown : {"score_panel", "time_panel", "target_time_panel", "enemies_panel"})
        EXPECT_TRUE(Panel(dialog, shown)->IsVisible()) << shown;
}

TEST_F(LevelEnd, TheLastLevelHidesNextLevelAndCentresTheOtherTwo)
{
    // With two levels in the list, gCurrentLevel 2 is the last level and 1 is not.
    gLevelList.resize(2);
    int restartX[2] = {};
    int menuX[2] = {};
    int nextWidth = 0;
    for (const int last : {0, 1}) {
        gCurrentLevel = last ? 2 : 1;
        const Game::SLevelResult result;
        CLevelEndDialog* dialog = Open(CLevelEndDialog::Create(&result));
        EXPECT_EQ(Panel(dialog, "next_level")->IsVisible(), !last);
        EXPECT_EQ(dialog->GetButton("next_level")->mVisible, !last);
        restartX[last] = dialog->GetButton("restart_level")->mX;
        menuX[last] = dialog->GetButton("main_menu")->mX;
        nextWidth = Panel(dialog, "next_level")->GetSize().width;
        mApp.KillDialog(dialog);
        Update();
    }
    // Hiding next_level moves each remaining button right by half its width. A 100-wide next_level
    // would move both buttons by 50.
    EXPECT_EQ(restartX[1] - restartX[0], nextWidth / 2);
    EXPECT_EQ(menuX[1] - menuX[0], nextWidth / 2);
}

TEST_F(LevelEnd, MainMenuAsksFirstAndOnlyOkLeaves)
{
    const Game::SLevelResult full = FullResult();
    CLevelEndDialog* dialog = Open(CLevelEndDialog::Create(&full));
    for (int i = 0; i < 30; ++i)
        Update();
    const int next = dialog->mNextPanel;

    dialog->OnButton("main_menu", false);
    // main_menu opens a confirmation as dialog 13 instead of ending the level dialog at once.
    auto* box = dynamic_cast<CCustomDialog*>(mApp.GetDialog(13));
    ASSERT_NE(box, nullptr);
    box->OnButton("cancel", true);
    Update();
    EXPECT_EQ(mApp.GetDialog(10), dialog);
    EXPECT_EQ(dialog->mNextPanel, next);
    // 30 updates with a reveal at the 20th leave the counter at 10, and the single Update after
    // cancel takes it to 11.
    EXPECT_EQ(dialog->mUpdateCounter, 11) << "the reveal goes on where it was";
    EXPECT_TRUE(mEnded.empty());

    dialog->OnButton("main_menu", false);
    box = dynamic_cast<CCustomDialog*>(mApp.GetDialog(13));
    ASSERT_NE(box, nullptr);
    // ok ends at once: the callback has run and dialog 10 is gone before any Update.
    box->OnButton("ok", true);
    EXPECT_EQ(mEnded, std::vector<std::string>{"main_menu"});
    EXPECT_EQ(mApp.GetDialog(10), nullptr);
    Update();

    // The end-modal buttons report their own names.
    CLevelEndDialog* again = Open(CLevelEndDialog::Create(&full));
    // Passing true makes the button end the dialog under its own name, with no question.
    again->OnButton("next_level", true);
    EXPECT_EQ(mEnded, (std::vector<std::string>{"main_menu", "next_level"}));
}

TEST_F(LevelEnd, ANullResultIsReported)
{
    EXPECT_EQ(CLevelEndDialog::Create(nullptr), nullptr);
    ASSERT_EQ(mReports.Messages().size(), 1u);
    // Create refuses a null result and reports it exactly once.
    EXPECT_EQ(mReports.Messages().front(), "l");
}

TEST(LevelTime, MinutesAreNotLimited)
{
    EXPECT_EQ(FormatLevelTime(0), "00:00.00");
    // 612345 hundredths are 102 minutes, 3 seconds and 45 hundredths. Minutes take as many digits
    // as they need, and 5999 stays under a minute.
    EXPECT_EQ(FormatLevelTime(612345), "102:03.45");
    EXPECT_EQ(FormatLevelTime(5999), "00:59.99");
}

using LevelFailed = LevelEndFixture;

TEST_F(LevelFailed, FadesInHoldsAndRestartsByItself)
{
    const struct {
        int endValue;
        int fade;
        int endsAt;
    } cases[] = {{1, 50, 120}, {2, 300, 370}};
    Kit::MemoryImage screen;
    screen.Create(800, 600);
    Kit::Graphics g(&screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endValue);
        GameEndValue = c.endValue;
        CLevelFailedDialog* dialog = Open(CLevelFailedDialog::Create());
        EXPECT_EQ(dialog->mFadeLength, c.fade);
        std::vector<int> alphas;
        int endedAt = 0;
        // Update 0 only draws, so alphas[0] is the alpha before any update. The loop stops at the
        // update that records an ending.
        for (int update = 0; update <= c.endsAt && !endedAt; ++update) {
            if (update > 0) {
                Update();
                if (!mEnded.empty())
                    endedAt = update;
            }
            if (!endedAt) {
                dialog->Draw(&g);
                alphas.push_back(Alpha(Panel(dialog, "text")->GetColor()));
            }
        }
        EXPECT_EQ(endedAt, c.endsAt);
        EXPECT_EQ(mEnded, std::vector<std::string>{"restart_level"});
        EXPECT_EQ(alphas[0], 1);
        // The first step adds 254 / fade + 1: 254 / 50 + 1 = 6 for the short fade, and 254 / 300 +
        // 1 = 1 for the long one.
        EXPECT_EQ(alphas[1], 254 / c.fade + 1);
        // Full alpha is reached exactly fade updates in and is held until the end.
        EXPECT_EQ(alphas[static_cast<size_t>(c.fade)], 255);
        EXPECT_EQ(alphas.back(), 255);
        // Clears the recorded ending and runs one Update before the next case opens its dialog.
        mEnded.clear();
        Update();
    }
    EXPECT_TRUE(mReports.Messages().empty());
}

TEST_F(LevelFailed, KeepsTheLayoutsTextUnlessTheDroneLeftTheWorld)
{
    GameEndValue = 1;
    CLevelFailedDialog* dialog = Open(CLevelFailedDialog::Create());
    EXPECT_EQ(PanelText(dialog, "text"), "Level failed");
}

TEST_F(LevelFailed, LostInSpaceTextsComeFromTheGamesGeneratorWithThePilotsName)
{
    GameEndValue = 2;
    PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Ann"));
    const std::set<std::string> allowed = {"ERROR: Universe collapsed",
                                           "ACCESS DENIED",
                                           "Ann met God",
                                           "Congratulations! You`ve been lost in space",
                                           "Ann won ticket to the moon",
                                           "Ann come home!",
                                           "Aaarrrrrghhhhhhhh"};
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::string texts[2];
        for (std::string& text : texts) {
            // Each text is produced twice from the same seed, and each dialog is killed before the
            // next one opens.
            GameRandom::Seed(seed);
            CLevelFailedDialog* dialog = Open(CLevelFailedDialog::Create());
            text = PanelText(dialog, "text");
            mApp.KillDialog(dialog);
            Update();
        }
        EXPECT_EQ(texts[0], texts[1]) << "the same seed, the same text";
        EXPECT_TRUE(allowed.count(texts[0])) << texts[0];
        seen.insert(texts[0]);
    }
    // Sixty seeds reach each of the seven allowed texts.
    EXPECT_EQ(seen, allowed);
}

// Seeds the game's generator so that the next lost-in-space text is the given number.
void SeedForText(int number)
{
    // Tries seeds from 1 upward with a separate generator. The game's generator gets the first
    // seed whose first draw, taken as Next() % 7 + 1, equals number. The function returns only
    // once such a seed turns up.
    for (uint32_t seed = 1;; ++seed) {
        GameRandom::SGenerator probe;
        probe.Seed(seed);
        if (probe.Next() % 7 + 1 == number) {
            GameRandom::Seed(seed);
            return;
        }
    }
}

TEST_F(LevelFailed, ABrokenTranslationOrNoPilotCannotBreakTheText)
{
    GameEndValue = 2;
    // OUT_WORLD_3 gets a format with no name slot, and OUT_WORLD_5 a plain "%s" one. EnglishWith
    // keeps every other English line.
    LoadStringsFromText(EnglishWith("OUT_WORLD_3 %d%n\nOUT_WORLD_5 %s flew to the moon\n").c_str());
    SeedForText(3);
    CLevelFailedDialog* dialog = Open(CLevelFailedDialog::Create());
    // LastActive is -1 here, so there is no pilot.
    EXPECT_EQ(PanelText(dialog, "text"), "met God") << "no pilot: an empty name, and the fallback";
    mApp.KillDialog(dialog);
    Update();

    PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Bo"));
    SeedForText(5);
    dialog = Open(CLevelFailedDialog::Create());
    EXPECT_EQ(PanelText(dialog, "text"), "Bo flew to the moon");
    // front() is streamed only on failure, which is when a message exists.
    EXPECT_TRUE(mReports.Messages().empty()) << mReports.Messages().front();
}

}  // namespace
