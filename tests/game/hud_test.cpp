// The HUD: message shine and fade, score and timer texts, combo messages and sounds, progress hints, the
// floating numbers' ring, the shield and rage bars and the full-screen fade, drawn into a memory screen.
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_context.h"
#include "space/flow/hud.h"
#include "space/flow/player_profile.h"
#include "space/flow/target_arrow.h"
#include "space/foundation/localize.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/player_interface.h"
#include "space/ui/simple_layout.h"
#include "space/ui/ui_layout.h"
#include "space/world/scene.h"
#include "space/world/sound.h"
#include "support/data_folder.h"
#include "support/report_recorder.h"
#include "tests/game/player_double.h"
#include "tests/game/mini_fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A panel that keeps what the message gives it.
class CPanelDouble : public UI::IPanel {
public:
    UI::SPoint GetPos() const override { return {}; }
    UI::SSize GetSize() const override { return {}; }
    void SetText(const std::string& text) override { mText = text; }
    void SetTextF(const char*, ...) override {}
    void SetColor(uint32_t argb) override { mColor = argb; }
    void SetFillColor(uint32_t) override {}
    void SetVisible(bool visible) override { mVisible = visible; }
    void SetCollapsed(bool) override {}
    void SetOffset(UI::SPoint) override {}

    std::string mText;
    uint32_t mColor = 0;
    bool mVisible = false;
};

TEST(HudMessage, HoldsFullOpacityThenFadesAndHidesAtTheLastUpdate)
{
    CPanelDouble panel;
    SHudMessage message;
    message.Panel = &panel;
    message.Start("Hi", SColor(0x00102030u), 50, 100);
    ASSERT_EQ(message.TimeLeft, 150);
    // Updates counted, then the alpha of the draw after them (0: not drawn, panel hidden).
    const struct {
        int updates;
        int alpha;
    } kCases[] = {{0, 255}, {49, 255}, {50, 255}, {51, 252}, {100, 128}, {149, 3}, {150, 0}};
    int done = 0;
    for (const auto& c : kCases) {
        for (; done < c.updates; ++done)
            message.Tick();
        panel.mColor = 0;
        message.Apply();
        EXPECT_EQ(static_cast<int>(panel.mColor >> 24), c.alpha) << "after " << c.updates << " updates";
        if (c.alpha) {
            EXPECT_EQ(panel.mColor & 0xFFFFFFu, 0x102030u);
        }
        EXPECT_EQ(panel.mVisible, c.alpha != 0 && c.updates != 0) << "after " << c.updates << " updates";
    }
}

TEST(HudMessage, ShineRunsAlongTheTextAtHalfACharacterPerUpdate)
{
    CPanelDouble panel;
    SHudMessage message;
    message.Panel = &panel;
    message.Start("abcde", SColor(0x000000FFu), 50, 100);
    message.Apply();
    // Centre 0: white, then 2/3 and 1/3 of the way to white (channels truncated), then the base colour.
    EXPECT_EQ(panel.mText, "^FFFFFF*a^A9A9FF*b^5454FF*c^0000FF*d^0000FF*e");
    for (int i = 0; i < 5; ++i)
        message.Tick();
    message.Apply();  // centre 5 / 2 = 2
    EXPECT_EQ(panel.mText, "^5454FF*a^A9A9FF*b^FFFFFF*c^A9A9FF*d^5454FF*e");
}

TEST(HudMessage, AByteOneAndItsFollowerAreOneCharacter)
{
    CPanelDouble panel;
    SHudMessage message;
    message.Panel = &panel;
    message.Start("\x01Zab", SColor(0x000000FFu), 50, 100);
    message.Apply();
    EXPECT_EQ(panel.mText, "^FFFFFF*\x01Z^A9A9FF*a^5454FF*b");
}

TEST(HudMessage, LongTextsAreCutWithoutOverflow)
{
    KitTest::ReportRecorder reports;
    CPanelDouble panel;
    SHudMessage message;
    message.Panel = &panel;
    message.Start(std::string(300, 'x'), SColor(0xFFFFFFFFu), 50, 100);
    EXPECT_EQ(std::string(message.Text).size(), 255u);
    message.Apply();
    ASSERT_EQ(reports.Histories().size(), 1u);
    // The first 113 characters are shown, nine bytes each.
    EXPECT_EQ(panel.mText.size(), 113u * 9u);
    // 113 characters fit without a report.
    message.Start(std::string(113, 'y'), SColor(0xFFFFFFFFu), 50, 100);
    message.Apply();
    EXPECT_EQ(reports.Histories().size(), 1u);
}

TEST(HudScore, BlankThenGroupsOfThree)
{
    const std::pair<int, const char*> kCases[] = {{0, " 000"},         {5, " 005"},          {999, " 999"},
                                                   {1000, " 1 000"},     {12000, " 12 000"},   {999999, " 999 999"},
                                                   {1000000, " 1 000 000"}, {1234567, " 1 234 567"}};
    for (const auto& [score, text] : kCases)
        EXPECT_EQ(FormatHudScore(score), text) << score;
}

// A puzzle host with a count of missing pieces.
class CPuzzleHostDouble : public Scene::CEntity, public IPuzzleHost {
public:
    CPuzzleHostDouble() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    int CountMissingPieces() override { return mMissing; }
    int mMissing = 0;
};

// Solid bar pictures, one colour each, so that a screen pixel tells which was drawn last.
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kEmpty = 0xFF202020u;
constexpr uint32_t kLightBlue = 0xFF80FFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kOrange = 0xFFFF8000u;

const char* const kLayout = R"(<panel width="800" height="600">
  <panel id="score_group" p9="$:9 -10;10" width="200" height="20">
    <text id="score" p9="$:9 0;0" width="200" height="20" font="hud" align="9"/>
  </panel>
  <text id="timer" p8="$:8 0;10" width="160" height="20" font="hud"/>
  <text id="status_text" p5="$:5 0;0" width="100" height="20"/>
  <text id="star_combo" p7="$:7 10;10" width="300" height="20"/>
  <text id="star_comment" p7="$:7 10;40" width="300" height="20"/>
  <text id="kill_comment" p7="$:7 10;70" width="300" height="20"/>
  <text id="rocket_kill" p7="$:7 10;100" width="300" height="20"/>
  <text id="warning" p7="$:7 10;130" width="300" height="20"/>
  <text id="bonus" p7="$:7 10;160" width="300" height="20"/>
  <text id="goal_hint" p7="$:7 10;190" width="300" height="20"/>
  <text id="level_name" p7="$:7 10;220" width="300" height="20"/>
  <text id="tutorial_hint" p7="$:7 10;250" width="300" height="20"/>
  <text id="progress_hint" p7="$:7 10;280" width="300" height="20"/>
</panel>)";

const char* const kHintLayout = R"(<panel width="800" height="600">
  <text id="text" p2="$:2 0;-120" width="640" height="40" font="hud" align="5" color="01ffffff">Fire</text>
</panel>)";

class Hud : public testing::Test {
protected:
    void SetUp() override
    {
        InstallImageCache();
        LayoutTest::LoadMiniFonts(mFolder);
        WritePicture("shield_bar_blue", 12, 8, kBlue);
        WritePicture("shield_bar_empty", 12, 8, kEmpty);
        WritePicture("shield_bar_lightblue", 12, 8, kLightBlue);
        WritePicture("shield_bar_red", 12, 8, kRed);
        WritePicture("rage_bar_blue", 8, 3, kBlue);
        WritePicture("rage_bar_orange", 8, 3, kOrange);
        WritePicture("rage_bar_empty", 8, 3, kEmpty);
        mFolder.Write("score.xml", kLayout);
        mFolder.Write("sel_and_fire.xml", kHintLayout);
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        Game::gWaitingForInput = true;
        FreeStrings();
        Game::gContext = Game::SContext();
        GameState = EGS_WaitingForInput;
        gPlayer = &mPlayer;
        Sound::SetPlayHook([this](const Sound::SPlayRecord& play) { mSounds.push_back(play.Name); });
        mScreen.Create(800, 600);
        mGraphics = std::make_unique<Kit::Graphics>(&mScreen);
        mHud = std::make_unique<CHUD>();
        mHud->StartLevel();
    }
    void TearDown() override
    {
        mHud.reset();
        Sound::SetPlayHook({});
        gPlayer = nullptr;
        GameState = EGS_WaitingForInput;
        Game::gContext = Game::SContext();
        Game::gWaitingForInput = false;
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        FreeStrings();
        ClearImageCache();
        FreeFonts();
    }

    void WritePicture(const std::string& name, int w, int h, uint32_t color)
    {
        ImageLib::Image image(w, h);
        for (int i = 0; i < w * h; ++i)
            image.GetBits()[i] = color;
        ASSERT_TRUE(ImageLib::WritePNGImage(name + ".png", image));
    }
    void Updates(int n, bool boardPaused = false)
    {
        for (int i = 0; i < n; ++i)
            mHud->Update(boardPaused);
    }
    std::string Text(EHudMessage which) { return mHud->GetMessage(which).Text; }
    UI::CPanel* Panel(const char* id) { return static_cast<UI::CPanel*>(mHud->GetLayout()->FindPanel(id)); }
    // The words of a text panel joined by single blanks.
    std::string PanelWords(const char* id)
    {
        auto* widget = static_cast<UI::CTextWidget*>(Panel(id)->GetWidget());
        std::string out;
        for (const UI::STextWord& word : widget->mWords)
            out += (out.empty() ? "" : " ") + widget->mWordText.substr(word.Start, word.Length);
        return out;
    }
    void Draw(unsigned flags = 0x1FF)
    {
        std::fill(mScreen.GetBits(), mScreen.GetBits() + 800 * 600, 0xFF000000u);
        mHud->Draw(flags, mGraphics.get());
    }
    uint32_t Pixel(int x, int y) { return mScreen.GetBits()[y * 800 + x] | 0xFF000000u; }
    // The colour of a shield segment's middle pixel.
    uint32_t Segment(int i) { return Pixel(756, 584 - i * 10); }
    // Within the blenders' rounding of an opaque colour.
    static bool Near(uint32_t a, uint32_t b, int tolerance = 6)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > tolerance)
                return false;
        return true;
    }

    KitTest::ScopedDataFolder mFolder;
    GameTest::CPlayerDouble mPlayer;
    std::vector<std::string> mSounds;
    Kit::MemoryImage mScreen;
    std::unique_ptr<Kit::Graphics> mGraphics;  // made once the screen has its size (its clip)
    std::unique_ptr<CHUD> mHud;
};

TEST_F(Hud, ComboMessagesTextsAndSounds)
{
    struct SCase {
        const char* call;
        int combo;
        int score;
        EHudMessage panel;  // EHM_Count: nothing changes
        const char* text;
        const char* comment;  // star_comment after the call, "" for none
        const char* sound;    // "" for none
    };
    const SCase kCases[] = {
        {"star", 1, 0, EHM_Count, "", "", ""},
        {"kill", 1, 0, EHM_Count, "", "", ""},
        {"star score", 1, 500, EHM_Count, "", "", ""},
        {"kill score", 1, 500, EHM_Count, "", "", ""},
        {"star", 2, 0, EHM_StarCombo, "combo x2", "", ""},
        {"kill", 7, 0, EHM_KillComment, "combo kill x7", "", ""},
        {"star score", 9, 900, EHM_StarCombo, "900 combo score!", "", ""},
        {"star score", 10, 12345, EHM_StarCombo, "12 345 combo score!", "Good!", "good"},
        {"star score", 20, 1, EHM_StarCombo, "1 combo score!", "Amazing!", "amazing"},
        {"star score", 99, 1, EHM_StarCombo, "1 combo score!", "Fabulous!", "fabulous"},
        {"star score", 100, 1000000, EHM_StarCombo, "1 000 000 combo score!", "Miracle!", "miracle"},
        {"kill score", 2, 1000, EHM_KillComment, "1 000 combo score", "", ""},
    };
    for (const SCase& c : kCases) {
        mHud->StartLevel();
        mSounds.clear();
        const std::string call = c.call;
        if (call == "star")
            mHud->ShowStarCombo(c.combo, 99);
        else if (call == "kill")
            mHud->ShowKillCombo(c.combo, 99);
        else if (call == "star score")
            mHud->ShowStarComboScore(c.combo, c.score);
        else
            mHud->ShowKillComboScore(c.combo, c.score);
        const std::string what = call + " " + std::to_string(c.combo);
        for (int i = 0; i < EHM_Count; ++i) {
            const auto which = static_cast<EHudMessage>(i);
            if (which == EHM_GoalHint || which == EHM_LevelName)
                continue;
            const bool started = which == c.panel || (which == EHM_StarComment && *c.comment);
            EXPECT_EQ(mHud->GetMessage(which).TimeLeft > 0, started) << what << ", message " << i;
        }
        if (c.panel != EHM_Count) {
            EXPECT_EQ(Text(c.panel), c.text) << what;
        }
        EXPECT_EQ(Text(EHM_StarComment), c.comment) << what;
        EXPECT_EQ(mSounds, *c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{}) << what;
    }
    // The plain combos hold 50 and fade 100 updates whatever the tweaks; the combo score takes the tweaks.
    mHud->ShowStarCombo(3, 0);
    EXPECT_EQ(mHud->GetMessage(EHM_StarCombo).ShowTime, 50);
    EXPECT_EQ(mHud->GetMessage(EHM_StarCombo).FadeTime, 100);
    mHud->ShowStarComboScore(3, 10);
    EXPECT_EQ(mHud->GetMessage(EHM_StarCombo).ShowTime, 300);
}

TEST_F(Hud, ATranslationIsAFormatOnlyWhenItAsksForTheSameArguments)
{
    LoadStringsFromText("COMBO_STARS Kombo x%d\nCOMBO_KILL Kombo %s\nCOMBO_STAR_SCORE %d%n\nGOOD Gut!\n");
    mHud->ShowStarCombo(4, 0);
    EXPECT_STREQ(mHud->GetMessage(EHM_StarCombo).Text, "Kombo x4");
    mHud->ShowKillCombo(4, 0);
    EXPECT_STREQ(mHud->GetMessage(EHM_KillComment).Text, "combo kill x4");
    mHud->ShowStarComboScore(10, 2000);
    EXPECT_STREQ(mHud->GetMessage(EHM_StarCombo).Text, "2 000 combo score!");
    EXPECT_STREQ(mHud->GetMessage(EHM_StarComment).Text, "Gut!");
    // Script texts are never formats; an id missing from the language file shows its fallback.
    mHud->ShowBonusGain("%s%n%d");
    EXPECT_STREQ(mHud->GetMessage(EHM_Bonus).Text, "%s%n%d");
    mHud->ShowTutorialMessage("$$NO_SUCH_ID$$Fly on", SColor(0xFF00FF00u), 2.0f, 0.5f);
    EXPECT_STREQ(mHud->GetMessage(EHM_TutorialHint).Text, "Fly on");
    EXPECT_EQ(mHud->GetMessage(EHM_TutorialHint).ShowTime, 200);
    EXPECT_EQ(mHud->GetMessage(EHM_TutorialHint).FadeTime, 50);
}

TEST_F(Hud, LevelInfoWaitsForPlayThenFades)
{
    Game::gContext.LevelTitle = "Nebula";
    mHud->StartLevel();
    EXPECT_STREQ(mHud->GetMessage(EHM_LevelName).Text, "Entering: Nebula");
    EXPECT_EQ(mHud->GetMessage(EHM_LevelName).TimeLeft, 32868);
    EXPECT_EQ(mHud->GetMessage(EHM_GoalHint).TimeLeft, 32868);
    Updates(500);
    EXPECT_TRUE(Panel("level_name")->IsVisible());
    GameState = EGS_Playing;
    Updates(99);
    EXPECT_TRUE(Panel("level_name")->IsVisible());
    EXPECT_TRUE(Panel("goal_hint")->IsVisible());
    Updates(1);
    EXPECT_FALSE(Panel("level_name")->IsVisible());
    EXPECT_FALSE(Panel("goal_hint")->IsVisible());
}

// A level whose flags hide the messages (the menu level hides every part of the HUD): its records still run, but
// no panel of theirs is drawn. The panels held the texts a level before it drew ("Entering: Training Room" over
// the credits); a record comes back with its flag, from the next update on.
TEST_F(Hud, RecordsTheFlagsHideAreNotDrawnNorTheTextsOfALevelBefore)
{
    Game::gContext.LevelTitle = "Training Room";
    mHud->StartLevel();
    mHud->ShowTutorialMessage("Practice", SColor(0xFFFFFFFFu), 10.0f, 2.0f);
    Updates(1);
    Draw();
    const char* const kIds[] = {"level_name", "goal_hint", "tutorial_hint"};
    for (const char* id : kIds)
        ASSERT_TRUE(Panel(id)->IsVisible()) << id;

    Game::gContext.LevelTitle = "Menu";
    mHud->StartLevel();
    mHud->ShowTutorialMessage("Menu line", SColor(0xFFFFFFFFu), 10.0f, 2.0f);
    for (int i = 0; i < 3; ++i) {
        Updates(1);
        Draw(0);
        for (const char* id : kIds)
            EXPECT_FALSE(Panel(id)->IsVisible()) << id << " after " << i + 1 << " updates";
    }
    Updates(1);
    Draw(HUD_LEVEL_INFO | HUD_MESSAGES);
    for (const char* id : kIds)
        EXPECT_TRUE(Panel(id)->IsVisible()) << id;
}

TEST_F(Hud, TheLevelIsNamedByItsTextWhateverNameItWasLoadedUnder)
{
    LoadStringsFromText("LEVEL_C01_FIRST_LIGHT First Light\nLEVEL_C00_TRAINING Training Room\n");
    const struct {
        const char* name;
        const char* title;
        const char* shown;
    } kCases[] = {
        // From the level selection.
        {"c01_first_light", "First Light", "Entering: First Light"},
        // Loaded by its file name: a script's ChangeLevel, the start-up level.
        {"c01_first_light", "c01_first_light", "Entering: First Light"},
        {"C01_First_Light", "C01_First_Light", "Entering: First Light"},
        // A side level off the list that a script changes to.
        {"c00_training", "c00_training", "Entering: Training Room"},
        // Without a text of its own: the title it was loaded under.
        {"side_trip", "side_trip", "Entering: side_trip"},
        {"side_trip", "Side Trip", "Entering: Side Trip"},
        {"", "Side Trip", "Entering: Side Trip"},
    };
    for (const auto& c : kCases) {
        Game::gContext.LevelName = c.name;
        Game::gContext.LevelTitle = c.title;
        mHud->StartLevel();
        EXPECT_STREQ(mHud->GetMessage(EHM_LevelName).Text, c.shown) << c.name << " / " << c.title;
    }
}

TEST_F(Hud, MessagesDrawByTheirFlagsAndTheWarningAlways)
{
    GameState = EGS_Playing;
    mHud->ShowBonusGain("bonus");
    mHud->ShowWarning("warn");
    Updates(1);
    Panel("bonus")->SetColor(0);
    Panel("warning")->SetColor(0);
    Draw(0);
    EXPECT_EQ(Panel("bonus")->GetColor(), 0u);
    EXPECT_EQ(Panel("warning")->GetColor(), 0xFFFF0000u);
    Draw(HUD_MESSAGES);
    EXPECT_EQ(Panel("bonus")->GetColor(), 0xFFFFFFFFu);
    EXPECT_FALSE(Panel("score_group")->IsVisible());
    EXPECT_FALSE(Panel("timer")->IsVisible());
    Draw(HUD_SCORE | HUD_TIMER);
    EXPECT_TRUE(Panel("score_group")->IsVisible());
    EXPECT_TRUE(Panel("timer")->IsVisible());
}

TEST_F(Hud, ScoreCountsUpAndTimerShowsRealTime)
{
    mPlayer.mStats.Score = 1234567;
    Updates(1);
    EXPECT_EQ(mHud->GetDisplayedScore(), 123456);
    Updates(200);
    EXPECT_EQ(mHud->GetDisplayedScore(), 1234567);
    Game::gContext.ElapsedTicks = 12345;  // full speed: a game tick is a hundredth
    Draw();
    EXPECT_EQ(PanelWords("score"), "1 234 567");
    EXPECT_EQ(PanelWords("timer"), "02:03.45");
    EXPECT_FALSE(Panel("status_text")->IsVisible());
}

TEST_F(Hud, ProgressHintByGoal)
{
    KitTest::ReportRecorder reports;
    Game::gContext.Goal = Game::EGoal_Stars;
    Game::gContext.StarsTotal = 5;
    mPlayer.mStats.Stars = 2;
    mHud->UpdateProgressHint();
    EXPECT_STREQ(mHud->GetMessage(EHM_ProgressHint).Text, "3 stars left");
    EXPECT_EQ(mHud->GetMessage(EHM_ProgressHint).TimeLeft, 10000099);
    EXPECT_EQ(mHud->GetMessage(EHM_ProgressHint).Color.Uint, 0xFFA6BEE7u);
    mPlayer.mStats.Stars = 4;
    mHud->UpdateProgressHint();
    EXPECT_STREQ(mHud->GetMessage(EHM_ProgressHint).Text, "1 star left");
    mPlayer.mStats.Stars = 5;
    mHud->UpdateProgressHint();
    EXPECT_EQ(mHud->GetMessage(EHM_ProgressHint).TimeLeft, 100);
    EXPECT_STREQ(mHud->GetMessage(EHM_ProgressHint).Text, "1 star left");

    Game::gContext.Goal = Game::EGoal_Creepers;
    std::vector<std::unique_ptr<CPuzzleHostDouble>> targets(2);
    for (auto& t : targets) {
        t = std::make_unique<CPuzzleHostDouble>();
        Game::gContext.GoalTargets.push_back(t.get());
    }
    mHud->UpdateProgressHint();
    EXPECT_STREQ(mHud->GetMessage(EHM_ProgressHint).Text, "2 enemies left");

    Game::gContext.Goal = Game::EGoal_Puzzle;
    CPuzzleHostDouble host;
    host.mMissing = 1;
    Game::gContext.PuzzleHost = &host;
    mHud->UpdateProgressHint();
    EXPECT_STREQ(mHud->GetMessage(EHM_ProgressHint).Text, "1 piece to go");
    EXPECT_EQ(reports.Histories().size(), 0u);
    // A puzzle level without its host: reported, the hint stays as it was.
    Game::gContext.PuzzleHost = nullptr;
    mHud->UpdateProgressHint();
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"ph"});
    EXPECT_STREQ(mHud->GetMessage(EHM_ProgressHint).Text, "1 piece to go");

    Game::gContext.Goal = Game::EGoal_Finish;
    mHud->UpdateProgressHint();
    EXPECT_STREQ(mHud->GetMessage(EHM_ProgressHint).Text, "1 piece to go");
    Game::gContext.GoalTargets.clear();
}

TEST_F(Hud, StatusRingKeepsTheNewest64For130Updates)
{
    for (int i = 1; i <= 65; ++i)
        mHud->AddStatusText(Vector2(0, 0), i, "");
    ASSERT_EQ(mHud->GetStatusTextCount(), 64);
    EXPECT_EQ(mHud->GetStatusText(0).Value, 2);
    EXPECT_EQ(mHud->GetStatusText(63).Value, 65);
    Updates(129);
    EXPECT_EQ(mHud->GetStatusTextCount(), 64);
    mHud->AddStatusText(Vector2(0, 0), 66, "+");  // replaces 2 and lives 130 updates from now
    Updates(1);
    ASSERT_EQ(mHud->GetStatusTextCount(), 1);
    EXPECT_EQ(mHud->GetStatusText(0).Value, 66);
    Updates(129);
    EXPECT_EQ(mHud->GetStatusTextCount(), 0);
}

TEST_F(Hud, StatusTextsFloatAtTheirWorldPositionsWithScoreOnly)
{
    KitTest::ReportRecorder reports;
    mHud->AddStatusText(Vector2(100, 50), 0, "Hello");
    static const char kLong[] = "HelloHelloHelloHelloHelloHelloHelloHello";
    mHud->AddStatusText(Vector2(-100, -50), 0, kLong);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"l < 32"});
    auto lit = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if ((Pixel(x, y) & 0xFFFFFF) != 0)
                    return true;
        return false;
    };
    std::fill(mScreen.GetBits(), mScreen.GetBits() + 800 * 600, 0xFF000000u);
    mHud->DrawStatusTexts(mGraphics.get(), Vector2(0, 0), HUD_SHIELD);
    EXPECT_FALSE(lit(0, 0, 800, 600));
    mHud->DrawStatusTexts(mGraphics.get(), Vector2(0, 0), HUD_SCORE);
    // World y grows upward: (100, 50) is right of and above the screen centre.
    EXPECT_TRUE(lit(470, 235, 530, 255));
    // The cut prefix (31 characters and the value) stays within its width about (300, 350).
    EXPECT_TRUE(lit(200, 335, 400, 355));
    EXPECT_FALSE(lit(0, 335, 180, 355));
}

TEST_F(Hud, ShieldLosesSegmentsFromTheTopAndFlashesWhatItRegains)
{
    Draw(HUD_SHIELD);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Near(Segment(i), kBlue)) << i;
    mPlayer.mHealth = 50;
    Draw(HUD_SHIELD);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(Near(Segment(i), i < 10 ? kBlue : kRed)) << i;
    // Segment 19 has 1.1 s left, segment 10 2.0 s.
    Updates(115);
    Draw(HUD_SHIELD);
    EXPECT_TRUE(Near(Segment(19), kEmpty));
    EXPECT_TRUE(Near(Segment(18), kRed));
    EXPECT_TRUE(Near(Segment(10), kRed));
    Updates(90);
    Draw(HUD_SHIELD);
    for (int i = 10; i < 20; ++i)
        EXPECT_TRUE(Near(Segment(i), kEmpty)) << i;
    // Regained segments are light blue at full strength, fading to blue over a second.
    mPlayer.mHealth = 100;
    Draw(HUD_SHIELD);
    EXPECT_TRUE(Near(Segment(9), kBlue));
    for (int i = 10; i < 20; ++i)
        EXPECT_TRUE(Near(Segment(i), kLightBlue)) << i;
    Updates(101);
    Draw(HUD_SHIELD);
    EXPECT_TRUE(Near(Segment(15), kBlue));
}

TEST_F(Hud, ShieldBlinksWithAHalfSecondPeriodAtLowHealth)
{
    mPlayer.mHealth = 16;
    Updates(1);
    Draw(HUD_SHIELD);
    EXPECT_TRUE(Near(Segment(0), kBlue));
    mPlayer.mHealth = 15;  // three segments
    Draw(HUD_SHIELD);
    Updates(200);  // the lost segments' timers have run out
    // Update 1 of the blink restarts it at 0.5 s; the red shows while 0.25 s or more is left.
    const std::pair<int, uint32_t> kPhases[] = {{1, kRed}, {25, kRed}, {27, kEmpty}, {50, kEmpty}, {52, kRed}};
    mPlayer.mHealth = 16;
    Updates(1);
    mPlayer.mHealth = 15;
    int done = 0;
    for (const auto& [updates, colour] : kPhases) {
        Updates(updates - done);
        done = updates;
        Draw(HUD_SHIELD);
        EXPECT_TRUE(Near(Segment(2), colour)) << updates;
        // Segments neither filled nor fading stay empty.
        EXPECT_TRUE(Near(Segment(5), kEmpty)) << updates;
    }
    // A health above 100 fills no more than the twenty segments.
    mPlayer.mHealth = 500;
    Updates(1);
    Draw(HUD_SHIELD);
    EXPECT_TRUE(Near(Segment(19), kLightBlue));
}

TEST_F(Hud, RageCellsByThreshold)
{
    struct SCase {
        float rage, threshold, max;
        int cells;
        uint32_t filled, empty;
    };
    const SCase kCases[] = {
        {5, 10, 20, 20, kBlue, kEmpty},      {0, 10, 20, 0, kBlue, kEmpty},    {10, 10, 20, 40, kBlue, kEmpty},
        {15, 10, 20, 20, kOrange, kBlue},    {19.95f, 10, 20, 40, kOrange, kBlue}, {19.5f, 10, 20, 38, kOrange, kBlue},
        {0, 0, 20, 0, kBlue, kEmpty},        {12, 10, 10, 40, kOrange, kBlue},  {30, 10, 20, 40, kOrange, kBlue},
    };
    for (const SCase& c : kCases) {
        mPlayer.mRage = {c.rage, c.threshold, c.max};
        Draw(HUD_RAGE);
        const std::string what = std::to_string(c.rage) + "/" + std::to_string(c.threshold) + "/" +
                                 std::to_string(c.max);
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(Near(Pixel(768, 588 - i * 5), i < c.cells ? c.filled : c.empty)) << what << " cell " << i;
    }
}

TEST_F(Hud, BerserkSlidesTheBarsOutAndBack)
{
    mPlayer.mPowerMode = 2;
    Updates(40);
    Draw(HUD_SHIELD);
    EXPECT_TRUE(Near(Segment(0), 0xFF000000u));
    EXPECT_TRUE(Near(Pixel(796, 584), kBlue));
    mPlayer.mPowerMode = 0;
    Updates(40);
    Draw(HUD_SHIELD);
    EXPECT_TRUE(Near(Segment(0), kBlue));
}

TEST_F(Hud, FullscreenFadeIsClampedWhenDrawn)
{
    const struct {
        int value, stored;
        uint32_t centre;
    } kCases[] = {{0, 0, 0xFFFFFFFFu}, {-20, 0, 0xFFFFFFFFu}, {255, 255, 0xFF000000u}, {1000, 255, 0xFF000000u},
                  {128, 128, 0xFF7F7F7Fu}};
    for (const auto& c : kCases) {
        mHud->SetFullscreenFade(c.value);
        EXPECT_EQ(mHud->GetFullscreenFade(), c.value);
        std::fill(mScreen.GetBits(), mScreen.GetBits() + 800 * 600, 0xFFFFFFFFu);
        mHud->Draw(0, mGraphics.get());
        EXPECT_EQ(mHud->GetFullscreenFade(), c.stored);
        EXPECT_TRUE(Near(Pixel(400, 300), c.centre)) << c.value;
    }
}

TEST_F(Hud, MissingPanelsAreReportedAndSkipped)
{
    mHud.reset();
    mFolder.Write("score.xml", R"(<panel width="800" height="600"><text id="score" p7="$:7 0;0" width="10" height="10"/></panel>)");
    KitTest::ReportRecorder reports;
    mHud = std::make_unique<CHUD>();
    EXPECT_EQ(reports.Messages(), std::vector<std::string>(EHM_Count, "Panel"));
    mHud->StartLevel();
    mHud->ShowWarning("warn");
    mHud->ShowStarComboScore(10, 5);
    Updates(3);
    Draw();
    EXPECT_EQ(mHud->GetMessage(EHM_Warning).TimeLeft, 197);
}

// While the game waits for the first input the hint comes at once for a user who never saw it, else after
// 25 s of waiting, and again every 25 s; it is not shown during play.
TEST_F(Hud, TheHintComesWhileWaitingAtOnceForANewUserThenEvery25Seconds)
{
    struct SCase {
        const char* what;
        int seen;          // the user's flag; -1: no user at all
        int firstUpdate;   // the update the hint starts at (or the next)
    };
    const SCase cases[] = {{"a first start", -1, 1}, {"a new user", 0, 1}, {"a user who saw it", 1, 2500}};
    for (const SCase& c : cases) {
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        if (c.seen >= 0) {
            PlayerProfile::LastActive = PlayerProfile::AddUser("Ann");
            PlayerProfile::GetUser(0).User->SelAndFireShowed = c.seen;
        }
        mHud->StartLevel();
        CSelAndFireHint* hint = mHud->GetHint();
        int done = 0;
        auto to = [&](int update) {
            Updates(update - done);
            done = update;
        };
        // The hundredths add up to 25 s at the 2500th or the 2501st update.
        const int first = c.firstUpdate;
        if (first > 10) {
            to(first - 10);
            EXPECT_EQ(hint->GetState(), CSelAndFireHint::EHS_Hidden) << c.what;
        }
        to(first + 1);
        EXPECT_EQ(hint->GetState(), CSelAndFireHint::EHS_FadingIn) << c.what;
        EXPECT_LE(hint->GetHintTime(), 0.035f) << c.what;
        to(first + 2490);
        EXPECT_EQ(hint->GetState(), CSelAndFireHint::EHS_Hidden) << c.what;
        to(first + 2502);
        EXPECT_EQ(hint->GetState(), CSelAndFireHint::EHS_FadingIn) << c.what;
        EXPECT_LE(hint->GetHintTime(), 0.035f) << c.what;
        // Play began: no more hints.
        GameState = EGS_Playing;
        Updates(3000);
        EXPECT_EQ(hint->GetState(), CSelAndFireHint::EHS_Hidden) << c.what;
        GameState = EGS_WaitingForInput;
    }
}

// A dialog over the level (the controls, the pause) stops the hint where it is, in every phase, and the clock
// that brings it back: the player finds it as it was when the dialog closes.
TEST_F(Hud, TheHintAndItsClockHoldWhileTheBoardIsPaused)
{
    struct SCase {
        const char* what;
        int seen;           // the user's flag
        int before;         // updates before the pause
        CSelAndFireHint::EState state;
    };
    const SCase cases[] = {{"fading in", 0, 100, CSelAndFireHint::EHS_FadingIn},
                           {"shown", 0, 300, CSelAndFireHint::EHS_Shown},
                           {"fading out", 0, 480, CSelAndFireHint::EHS_FadingOut},
                           {"waiting to come back", 1, 2000, CSelAndFireHint::EHS_Hidden}};
    for (const SCase& c : cases) {
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = PlayerProfile::AddUser("Ann");
        PlayerProfile::GetUser(0).User->SelAndFireShowed = c.seen;
        mHud->StartLevel();
        CSelAndFireHint* hint = mHud->GetHint();
        Updates(c.before);
        ASSERT_EQ(hint->GetState(), c.state) << c.what;
        const float time = hint->GetHintTime();
        // Longer than the hint's whole show and its repeat time.
        Updates(3000, true);
        EXPECT_EQ(hint->GetState(), c.state) << c.what;
        EXPECT_EQ(hint->GetHintTime(), time) << c.what;
        if (c.seen) {
            // 25 s of waiting in all, counted without the pause: 2000 before it, 500 after.
            Updates(490);
            EXPECT_EQ(hint->GetState(), CSelAndFireHint::EHS_Hidden) << c.what;
            Updates(12);
            EXPECT_EQ(hint->GetState(), CSelAndFireHint::EHS_FadingIn) << c.what;
        } else {
            // Running again, it goes on from there.
            Updates(1);
            EXPECT_EQ(hint->GetState(), c.state) << c.what;
            EXPECT_NEAR(hint->GetHintTime(), time + 0.01f, 1e-4) << c.what;
        }
    }
}

TEST_F(Hud, AnInputDuringTheFadeInFadesTheHintOutFromWhereItWas)
{
    mHud->StartLevel();
    Updates(100);  // the hint started at the first update: 1 s into its fade-in
    CSelAndFireHint* hint = mHud->GetHint();
    ASSERT_EQ(hint->GetState(), CSelAndFireHint::EHS_FadingIn);
    EXPECT_NEAR(hint->GetHintTime(), 1.0, 1e-3);
    GameState = EGS_Playing;
    Updates(1);
    EXPECT_EQ(hint->GetState(), CSelAndFireHint::EHS_FadingOut);
    // A sixth of a second into the fade-out, plus this update's hundredth.
    EXPECT_NEAR(hint->GetHintTime(), 1.0 / 6.0 + 0.01, 1e-3);
    Updates(40);
    EXPECT_EQ(hint->GetState(), CSelAndFireHint::EHS_Hidden);
}

TEST_F(Hud, TheHintAndTheMapDrawOnlyWithTheirFlags)
{
    PlayerProfile::LastActive = PlayerProfile::AddUser("Ann");
    mHud->StartLevel();
    Updates(1);
    Draw(0x1FF & ~HUD_HINT);
    EXPECT_EQ(PlayerProfile::GetUser(0).User->SelAndFireShowed, 0);
    Draw(HUD_HINT);
    EXPECT_EQ(PlayerProfile::GetUser(0).User->SelAndFireShowed, 1);
}

}  // namespace
