// The level rules: evaluation of a finished level (time medal, time bonus, score medal), end reasons and
// their sounds, goal checks per tick, the two-step end, game speed by difficulty and the goal texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation_test_util.h"
#include "game/level_fixtures.h"
#include "space/flow/game_context.h"
#include "space/flow/level_hooks.h"
#include "space/flow/player_profile.h"
#include "space/foundation/localize.h"
#include "support/data_folder.h"
#include "support/game/run_state_resets.h"
#include "support/report_recorder.h"

namespace {

using namespace Game;

// Fixture for the level rules, all of which run on globals: each test starts from a fresh context,
// with a fake player standing in as both player and player entity, and every level end recorded
// through the callback.
class GameRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FoundationTest::ConfigState();
        // Reset runs after the configuration state is prepared and before the player pointers are
        // set, because it nulls those pointers.
        Reset();
        gPlayer = &mPlayer;
        gPlayerEntity = &mPlayer;
        // The rules call back with the reason and result; `this` comes back as the user data, so
        // Record can fill this test's vectors.
        gContext.OnLevelEndCallback = &GameRulesTest::Record;
        gContext.LevelEndUserData = this;
        // Any profile the rules save goes to the test's temporary data folder.
        PlayerProfile::gProfilePath = (mData.Dir().Path() / "profile.lua").string();
    }
    void TearDown() override
    {
        // Globals and profile tables outlive the fixture, so they are put back here; LastActive -1
        // leaves no pilot active for the next test.
        Reset();
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
    }
    static void Reset()
    {
        gContext = SContext();
        gLevelHooks = SLevelHooks();
        gPlayer = nullptr;
        gPlayerEntity = nullptr;
        GameState = EGS_WaitingForInput;
        GameEndReason = EGER_Invalid;
        GameEndValue = 0;
        gLevelEndCountdown = 0;
        gKeepTimer = false;
        gAbsoluteSpeed = 0;
        // The medal factor spaces the bands: silver time is gold × 1.2 and bronze time is silver ×
        // 1.2, e.g. 15000 → 18000 → 21600.
        gMedalK = 1.2f;
    }
    // Copies the result, since only the pointer is handed over.
    static int Record(void* self, EGameEndReason reason, SLevelResult* result)
    {
        auto* test = static_cast<GameRulesTest*>(self);
        test->mReasons.push_back(reason);
        test->mResults.push_back(*result);
        return 0;
    }

    // A finish with the reason after the given level timer, evaluated at once; returns the log.
    std::string Finish(EGameEndReason reason, int elapsedTicks)
    {
        gContext.ElapsedTicks = elapsedTicks;
        // The state must be Playing for FinishGame to begin the two-step end.
        GameState = EGS_Playing;
        testing::internal::CaptureStdout();
        FinishGame(reason, 1);
        // A countdown of 0 evaluates at once, so the callback has fired before Finish returns.
        EndLevel(0, false);
        return testing::internal::GetCapturedStdout();
    }

    KitTest::ScopedDataFolder mData;
    GameTest::CFakePlayer mPlayer;
    GameTest::SoundAndMusicRecorder mRecorder;
    std::vector<EGameEndReason> mReasons;
    std::vector<SLevelResult> mResults;
};

// Gold time 150 s with MedalK 1.2: gold by 15000, silver by 18000, bronze by 21600 hundredths.
TEST_F(GameRulesTest, TimeBonusAndTimeMedalByBand)
{
    struct SCase {
        int ticks;
        int bonus;
        const char* medal;
    };
    // The bonus pays 37 per hundredth under the gold time, 23 across the silver band and 11 across
    // the bronze band: at 17000 that is (18000 - 17000) × 23 + 3600 × 11. The log's BF and SF are
    // the two full bands, 3600 × 11 = 39600 and 3000 × 23 = 69000.
    const SCase cases[] = {
        {14000, 1000 * 37 + 3000 * 23 + 3600 * 11, "Gold medal\n"},
        {15000, 3000 * 23 + 3600 * 11, "Gold medal\n"},
        {17000, 1000 * 23 + 3600 * 11, "Silver medal\n"},
        {20000, 1600 * 11, "Bronze medal\n"},
        {22000, 0, "No medal\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.ticks);
        mResults.clear();
        mPlayer.mStats.Score = 1000;
        const std::string log = Finish(EGER_Complete, c.ticks);
        ASSERT_EQ(mResults.size(), 1u);
        EXPECT_EQ(mResults[0].TimeBonus, c.bonus);
        EXPECT_EQ(mResults[0].Score, 1000 + c.bonus);
        EXPECT_EQ(mPlayer.mStats.Score, 1000 + c.bonus);
        EXPECT_EQ(mResults[0].Time, c.ticks);
        EXPECT_EQ(mResults[0].GoldTime, 15000);
        EXPECT_NE(log.find("\n\nTime bonus:\nT: " + std::to_string(c.ticks) +
                           "\nGT: 15000 ST:18000 BT:21600\nBF: 39600 SF: 69000\n" + c.medal),
                  std::string::npos)
            << log;
    }
}

TEST_F(GameRulesTest, SlowerSpeedsCountTheSameTime)
{
    gContext.Difficulty = 0;
    // At difficulty 0 the factor is 0.6, and 8400 / 0.6 gives the 14000 hundredths stored.
    Finish(EGER_Complete, 8400);  // 140 s of real time at 60 ticks a second
    ASSERT_EQ(mResults.size(), 1u);
    EXPECT_EQ(mResults[0].Time, 14000);
}

TEST_F(GameRulesTest, ScoreMedalAgainstTheThreeScores)
{
    gContext.Score = 10000;
    gContext.Score2 = 8000;
    gContext.Score3 = 6400;
    // Each score limit counts as reached: Score gives 1, Score2 gives 2, Score3 gives 3, and below
    // Score3 gives 0.
    const std::pair<int, int> cases[] = {{12000, 1}, {10000, 1}, {9999, 2}, {8000, 2}, {6400, 3}, {6399, 0}};
    for (const auto& [score, medal] : cases) {
        SCOPED_TRACE(score);
        mResults.clear();
        mPlayer.mStats.Score = score;
        // 30000 is past the bronze time of 21600, so the score reaches the medal check unchanged.
        Finish(EGER_Complete, 30000);  // no time bonus
        ASSERT_EQ(mResults.size(), 1u);
        EXPECT_EQ(mResults[0].Medal, medal);
    }
}

TEST_F(GameRulesTest, EndReasonsTheirCorrectionAndSounds)
{
    struct SCase {
        ELevelGoal goal;
        bool scripted;
        EGameEndReason reason;
        EGameEndReason evaluated;
        std::vector<std::string> sounds;
        std::string music;
    };
    // Only an unscripted stars goal with StarsMin reached turns a timeout into a completion; the
    // music is still the death track, because it follows the reason passed in.
    const SCase cases[] = {
        {EGoal_Stars, false, EGER_TimeOut, EGER_Complete, {}, "death"},  // StarsMin reached
        {EGoal_Creepers, false, EGER_TimeOut, EGER_TimeOut, {"time_out"}, "death"},
        {EGoal_Stars, true, EGER_TimeOut, EGER_TimeOut, {"time_out"}, "death"},
        {EGoal_Stars, false, EGER_Failed, EGER_Failed, {"failed"}, "death"},
        {EGoal_Stars, false, EGER_Complete, EGER_Complete, {}, "complete"},
    };
    for (const SCase& c : cases) {
        // Traces the case's index in the array.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        mReasons.clear();
        mRecorder.mSounds.clear();
        // Clears the previous case's track so that CurrentTrack reflects this finish alone.
        MusicSelection::Reset();
        gContext.Goal = c.goal;
        gContext.ScriptControlledGoal = c.scripted;
        gContext.StarsMin = 3;
        mPlayer.mStats.Stars = 3;
        Finish(c.reason, 1000);
        EXPECT_EQ(mRecorder.mSounds, c.sounds);
        EXPECT_EQ(GameTest::SoundAndMusicRecorder::CurrentTrack(), c.music);
        ASSERT_EQ(mReasons.size(), 1u);
        EXPECT_EQ(mReasons[0], c.evaluated);
    }
}

TEST_F(GameRulesTest, AScriptControlledCompletionIsLeftToTheScript)
{
    gContext.ScriptControlledGoal = true;
    gContext.LevelName = "level01";
    PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Pilot"));
    mPlayer.mStats.Score = 500;
    Finish(EGER_Complete, 1000);
    EXPECT_TRUE(mResults.empty());
    EXPECT_EQ(mPlayer.mStats.Score, 500);
    EXPECT_TRUE(PlayerProfile::gHiscores.empty());
}

TEST_F(GameRulesTest, ACompletedListLevelGoesIntoTheProfileAndTheScript)
{
    // Static because the hook's lambda captures nothing and must still reach the list.
    static std::vector<std::string> events;
    events.clear();
    gLevelHooks.ScriptEvent = [](const char* name, const int*) {
        events.push_back(name);
        return 0;
    };
    gContext.LevelName = "level01";
    PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Pilot"));
    Finish(EGER_Complete, 14000);
    ASSERT_EQ(mResults.size(), 1u);
    // The first completion of the level for this pilot takes first place, and no best time exists
    // yet.
    EXPECT_EQ(mResults[0].HiscorePlace, 1);
    EXPECT_EQ(mResults[0].BestTime, -1);
    EXPECT_EQ(mResults[0].TargetTime, 15000);  // no best time yet: the gold time
    Finish(EGER_Complete, 14500);
    EXPECT_EQ(mResults[1].BestTime, 14000);
    EXPECT_EQ(mResults[1].TargetTime, 14000);  // within the gold time: the best time to beat
    Finish(EGER_Complete, 16000);
    EXPECT_EQ(mResults[2].TargetTime, 15000);  // outside it: the gold time again
    EXPECT_EQ(events, (std::vector<std::string>{"OnLevelComplete", "OnLevelComplete", "OnLevelComplete"}));
    // A failed end sets no target time and raises no OnLevelComplete event.
    Finish(EGER_Failed, 1000);
    EXPECT_EQ(mResults[3].TargetTime, 0);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(GameRulesTest, WithoutAProfileTheLevelEndWarns)
{
    gContext.LevelName = "level01";
    // With no active pilot the profile step only logs a warning; the result still reaches the
    // callback.
    const std::string log = Finish(EGER_Complete, 1000);
    EXPECT_NE(log.find("(WARN) Cannot get player profile\n"), std::string::npos);
    ASSERT_EQ(mResults.size(), 1u);
}

TEST_F(GameRulesTest, GoalChecksRunWhilePlaying)
{
    struct SCase {
        ELevelGoal goal;
        int starsTotal;
        int stars;
        int creepersTotal;
        int creepers;
        bool scripted;
        bool finishes;
        const char* log;
    };
    // A creepers goal checks creepers even when script controlled, and a total of 0 counts as all
    // destroyed. A stars goal needs a nonzero total and no script control, and a finish goal never
    // ends from Tick.
    const SCase cases[] = {
        {EGoal_Creepers, 0, 0, 0, 0, false, true, "All creepers destroyed!\n"},
        {EGoal_Creepers, 0, 0, 2, 1, false, false, ""},
        {EGoal_Creepers, 0, 0, 2, 2, true, true, "All creepers destroyed!\n"},
        {EGoal_Stars, 3, 3, 0, 0, false, true, "All stars collected!\n"},
        {EGoal_Stars, 3, 2, 0, 0, false, false, ""},
        {EGoal_Stars, 3, 3, 0, 0, true, false, ""},
        {EGoal_Stars, 0, 0, 0, 0, false, false, ""},
        {EGoal_Finish, 0, 0, 0, 0, false, false, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        GameState = EGS_Playing;
        GameEndReason = EGER_Invalid;
        gLevelEndCountdown = 0;
        mPlayer.mModes.clear();
        gContext.GoalSystemEnabled = true;
        gContext.Goal = c.goal;
        gContext.StarsTotal = c.starsTotal;
        gContext.CreepersTotal = c.creepersTotal;
        gContext.ScriptControlledGoal = c.scripted;
        mPlayer.mStats.Stars = c.stars;
        mPlayer.mStats.Creepers = c.creepers;
        testing::internal::CaptureStdout();
        Tick();
        const std::string log = testing::internal::GetCapturedStdout();
        // When a goal is met, Tick moves the game to Finishing with a 200-tick countdown, pushes
        // player mode 1 and turns the goal system off so the check does not fire again.
        EXPECT_EQ(GameState == EGS_Finishing, c.finishes);
        if (c.finishes) {
            EXPECT_EQ(GameEndReason, EGER_Complete);
            EXPECT_EQ(gLevelEndCountdown, 200);
            EXPECT_EQ(mPlayer.mModes, std::vector<int>{1});
            EXPECT_FALSE(gContext.GoalSystemEnabled);
        }
        EXPECT_EQ(log.find(c.log) != std::string::npos, true) << log;
    }
}

TEST_F(GameRulesTest, NoGoalChecksWhileWaitingOrWithTheGoalSystemOff)
{
    gContext.Goal = EGoal_Creepers;
    gContext.GoalSystemEnabled = true;
    // Goal checks need both the Playing state and the goal system on; each half is tested with the
    // other one satisfied.
    GameState = EGS_WaitingForInput;
    Tick();
    EXPECT_EQ(GameState, EGS_WaitingForInput);
    GameState = EGS_Playing;
    gContext.GoalSystemEnabled = false;
    Tick();
    EXPECT_EQ(GameState, EGS_Playing);
}

TEST_F(GameRulesTest, TheLevelEndsWhenTheCountdownRunsOut)
{
    GameState = EGS_Playing;
    // The value passed to FinishGame is kept as GameEndValue, and the callback runs later.
    FinishGame(EGER_Failed, 2);
    EXPECT_EQ(GameEndValue, 2);
    // A countdown of 3 fires on the third Tick, and keeping the timer holds only until then.
    EndLevel(3, true);
    EXPECT_TRUE(gKeepTimer);
    Tick();
    Tick();
    EXPECT_TRUE(mResults.empty());
    Tick();
    ASSERT_EQ(mResults.size(), 1u);
    EXPECT_FALSE(gKeepTimer);
    // The end fires once; a further Tick does nothing more.
    Tick();
    EXPECT_EQ(mResults.size(), 1u);
}

TEST_F(GameRulesTest, ASecondFinishIsReportedAndApplied)
{
    KitTest::ReportRecorder reports;
    GameState = EGS_Playing;
    FinishGame(EGER_Complete, 1);
    EXPECT_TRUE(reports.Histories().empty());
    // A second finish while finishing is reported with both reason numbers (Complete is 1, Failed
    // is 3), then it replaces the reason and value.
    FinishGame(EGER_Failed, 2);
    EXPECT_EQ(KitTest::ReportRecorder::Messages(),
              std::vector<std::string>{
                  "Finish game called when game in already finishing. Current reason is 1, new reason is 3"});
    EXPECT_EQ(GameEndReason, EGER_Failed);
    EXPECT_EQ(GameEndValue, 2);
}

TEST_F(GameRulesTest, MisplacedCallsFailTheirChecks)
{
    KitTest::ReportRecorder reports;
    GameState = EGS_Playing;
    // EndLevel outside Finishing fails two checks, and BeginPlay outside waiting fails one,
    // reported in call order.
    EndLevel(0, false);
    BeginPlay();
    EXPECT_EQ(KitTest::ReportRecorder::Messages(),
              (std::vector<std::string>{"GameState == EGS_Finishing", "GameEndReason != EGER_Invalid",
                                        "GetGameState() == EGS_WaitingForInput"}));
}

TEST_F(GameRulesTest, BeginPlayStartsTheGame)
{
    gWaitingForInput = true;
    BeginPlay();
    EXPECT_EQ(GameState, EGS_Playing);
    EXPECT_FALSE(gWaitingForInput);
}

TEST_F(GameRulesTest, SpeedFactorsByDifficulty)
{
    // The factor rises linearly from 0.6 at difficulty 0 to 1.0 at 9: 0.6 + 4 × 0.4 / 9 ≈ 0.7778.
    const std::pair<int, double> cases[] = {{0, 0.6}, {4, 0.7778}, {8, 0.9556}, {9, 1.0}};
    for (const auto& [difficulty, factor] : cases) {
        gContext.Difficulty = difficulty;
        EXPECT_NEAR(GetDifficultyFactor(), factor, 1e-4) << difficulty;
    }
    // A positive absolute speed is a percentage that overrides the difficulty: 150 gives 1.5.
    gAbsoluteSpeed = 150;
    EXPECT_DOUBLE_EQ(GetDifficultyFactor(), 1.5);
    gAbsoluteSpeed = -5;  // off, as 0 is
    gContext.Difficulty = 8;
    EXPECT_NEAR(GetDifficultyFactor(), 0.9556, 1e-4);
}

// A difficulty outside 0..9 is refused by SetDifficulty; one written directly still gives a running clock.
TEST_F(GameRulesTest, OutOfRangeDifficultiesNeverStopTheClock)
{
    KitTest::ReportRecorder reports;
    gContext.Difficulty = 5;
    for (int bad : {-14, 10}) {
        // Each refused value leaves the difficulty unchanged and files one report.
        SetDifficulty(bad);
        EXPECT_EQ(gContext.Difficulty, 5);
    }
    EXPECT_EQ(reports.Histories().size(), 2u);
    // Values written directly are held to the ends of the range, 0.6 below it and 1.0 above it, so
    // the factor never reaches zero.
    const std::pair<int, double> direct[] = {{-14, 0.6}, {10, 1.0}};
    for (const auto& [difficulty, factor] : direct) {
        gContext.Difficulty = difficulty;
        EXPECT_DOUBLE_EQ(GetDifficultyFactor(), factor) << difficulty;
    }
    EXPECT_EQ(KitTest::ReportRecorder::Messages().back(), "gContext.Difficulty >=0 && gContext.Difficulty <= 9");
}

TEST_F(GameRulesTest, ChangingTheDifficultyKeepsTheShownTime)
{
    gContext.Difficulty = 9;
    gContext.ElapsedTicks = 1000;
    // The tick count is rescaled to the new speed, 1000 at factor 1.0 becoming 601 at 0.6, so the
    // time shown stays about the same; a count of 0 stays 0.
    SetDifficulty(0);
    EXPECT_EQ(gContext.ElapsedTicks, 601);
    EXPECT_EQ(gContext.Difficulty, 0);
    gContext.ElapsedTicks = 0;
    SetDifficulty(9);
    EXPECT_EQ(gContext.ElapsedTicks, 0);
    EXPECT_EQ(gContext.Difficulty, 9);
}

TEST_F(GameRulesTest, DamageBlurFadesAndDropsBelowItsFloor)
{
    gBlurMin = 0.5f;
    gContext.BlurAmount = 0.6f;
    Tick();
    // Each tick takes 30 / 25500 off the blur while it stays above the floor.
    EXPECT_NEAR(gContext.BlurAmount, 0.6f - 30.0f / 25500.0f, 1e-6);
    gContext.BlurAmount = 0.5f;
    Tick();
    EXPECT_EQ(gContext.BlurAmount, 0.0f);
    // Reset does not touch gBlurMin, so the test restores it itself.
    gBlurMin = 1.0f;
}

TEST_F(GameRulesTest, GoalTexts)
{
    LoadStringsFromText("GOAL_ENEMIES Destroy them all\n");
    // Creepers use the loaded GOAL_ENEMIES string; the stars key is missing, so its text keeps the
    // key marker before the built-in wording. An unknown goal gives a fixed text, and a
    // script-controlled goal gives an empty one.
    const std::pair<int, std::string> cases[] = {
        {EGoal_Creepers, "Destroy them all"},
        {EGoal_Stars, "$$GOAL_STARS$$Light up all stars to complete the level"},
        {7, "Invalid goal"},
    };
    for (const auto& [goal, text] : cases) {
        gContext.Goal = static_cast<ELevelGoal>(goal);
        EXPECT_EQ(GetGoalText(), text);
    }
    gContext.ScriptControlledGoal = true;
    EXPECT_EQ(GetGoalText(), "");
    FreeStrings();
}

}  // namespace
