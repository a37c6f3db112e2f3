// The rules of a running level: game context, state, goal checks, the two-step level end and its
// evaluation, and the game speed by difficulty.
#include "space/flow/game_context.h"

#include <algorithm>

#include "space/flow/level_hooks.h"
#include "space/flow/music_selection.h"
#include "space/flow/player_profile.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/localize.h"
#include "space/foundation/tweak_value.h"
#include "space/objects/player_interface.h"
#include "space/world/camera.h"
#include "space/world/scene.h"
#include "space/world/sound.h"

// Shared by the whole level flow: BeginPlay moves the state to Playing, FinishGame to Finishing,
// and OnLevelEnd reads the reason to judge the result.
EGameState GameState = EGS_WaitingForInput;
EGameEndReason GameEndReason = EGER_Invalid;
int GameEndValue = 0;

namespace Game {

SContext gContext;
SLevelHooks gLevelHooks;
bool gWaitingForInput = false;
bool gKeepTimer = false;
// Ticks left before OnLevelEnd runs; 0 means no end is pending. EndLevel sets it and Tick counts
// it down.
int gLevelEndCountdown = 0;

// The silver time is the gold time times gMedalK, and the bronze time is the gold time times
// gMedalK squared. A 60 s gold time gives 6000, 7200 and 8640 hundredths.
float gMedalK = 1.2f;
int gGoldTimeBonus = 37;
int gSilverTimeBonus = 23;
int gBronzeTimeBonus = 11;
// A percentage that overrides the difficulty's speed when above 0: 150 gives a factor of 1.5.
int gAbsoluteSpeed = 0;
float gBlurMin = 1.0f;
float gBlurFade = 30.0f;
bool gSaveTrajectory = false;
float gSaveTrajectoryRecInterval = 0.1f;
std::string gSaveTrajectoryFile = "test.td";

namespace {

// Registered for the tweak files and window; nothing reads them.
int gInitialLives = 3;
float gDifficultySpeed0 = 0.5f;
float gDifficultySpeed1 = 0.75f;
float gDifficultySpeed2 = 1.0f;
float gGetReadyTime = 5.0f;
float gGetReadyInterval = 0.65f;

// Ticks of the level-end countdown after the last star or creeper: 2 s.
constexpr int kGoalEndDelay = 200;
// The speed factor below full speed: 0.6 at difficulty 0.
constexpr double kSlowestFactor = 0.6;
// Difficulties run from 0 to this value.
constexpr int kMaxDifficulty = 9;

template <class T>
void Register(const char* key, T* variable, const char* group)
{
    // Binds the variable to a new tweak value in the registry and files it under the group the
    // tweak window shows.
    RegisterTweak(key, Tweak::CreateTweakValue(variable), TweakRegistry())->Group = group;
}

// Zeroed stats when there is no player or the player has no score yet, so goal checks and the
// level end still work.
SPlayerStats PlayerStats()
{
    if (gPlayer)
        if (const SPlayerStats* stats = gPlayer->GetScore())
            return *stats;
    return {};
}

// The goal is reached: brake, finish as complete and end the level after the goal delay.
void CompleteGoal(const char* message)
{
    if (gPlayer)
        gPlayer->SetMovementMode(1, Vector2(0, 0));
    // FinishGame must come first: EndLevel checks that the state is already Finishing.
    FinishGame(EGER_Complete, 1);
    EndLevel(kGoalEndDelay, false);
    LogLine("%s", message);
}

void CheckGoals()
{
    const SPlayerStats stats = PlayerStats();
    // The StarsTotal test keeps a level without stars from counting as complete at its first tick.
    // A script-controlled goal is left to the script.
    if (gContext.Goal == EGoal_Stars && gContext.StarsTotal != 0 && stats.Stars == gContext.StarsTotal &&
        !gContext.ScriptControlledGoal)
        CompleteGoal("All stars collected!\n");
    else if (gContext.Goal == EGoal_Creepers && stats.Creepers == gContext.CreepersTotal)
        CompleteGoal("All creepers destroyed!\n");
}

}  // namespace

void RegisterTweaks()
{
    Register("InitialLives", &gInitialLives, "Game");
    Register("DifficultySpeed0", &gDifficultySpeed0, "Game");
    Register("DifficultySpeed1", &gDifficultySpeed1, "Game");
    Register("DifficultySpeed2", &gDifficultySpeed2, "Game");
    Register("BlurMin", &gBlurMin, "DmgBlur");
    Register("BlurFade", &gBlurFade, "DmgBlur");
    Register("MedalK", &gMedalK, "");
    Register("GoldTimeBonus", &gGoldTimeBonus, "");
    Register("SilverTimeBonus", &gSilverTimeBonus, "");
    Register("BronzeTimeBonus", &gBronzeTimeBonus, "");
    Register("AbsoluteSpeed", &gAbsoluteSpeed, "");
    Register("SaveTrajectory", &gSaveTrajectory, "");
    Register("SaveTrajectoryRecInterval", &gSaveTrajectoryRecInterval, "");
    Register("SaveTrajectoryFile", &gSaveTrajectoryFile, "");
    Register("GetReadyTime", &gGetReadyTime, "GetReady");
    Register("GetReadyInterval", &gGetReadyInterval, "GetReady");
}

EGameState GetGameState()
{
    return GameState;
}

// Linear from 0.6 to 1.0: difficulty 0 gives 0.6, difficulty 3 gives 0.6 + 0.4 * 3 / 9 ≈ 0.733,
// and difficulty 9 gives exactly 1.0.
double GetDifficultyFactor()
{
    // A speed of 0 or less would stop the game clock (or run it backwards): it means "not set".
    if (gAbsoluteSpeed > 0)
        return gAbsoluteSpeed / 100.0;
    CHECK(gContext.Difficulty >=0 && gContext.Difficulty <= 9);
    // The check only reports a bad difficulty; the clamp keeps the factor in 0.6 to 1.0 anyway.
    const int difficulty = std::clamp(gContext.Difficulty, 0, kMaxDifficulty);
    if (difficulty == kMaxDifficulty)
        return 1.0;
    return kSlowestFactor + (1.0 - kSlowestFactor) * difficulty / kMaxDifficulty;
}

void SetDifficulty(int difficulty)
{
    CHECK(difficulty >= 0 && difficulty <= 9);
    if (difficulty < 0 || difficulty > kMaxDifficulty)
        return;  // the old speed stays: a factor of 0 or less would stop the board's clock
    // Rescales the ticks already played so that they stand for the same real time at the new
    // speed. For example, 1000 ticks at 0.6 moved to 1.0 gives 1000 / 0.6 * 1.0 = 1666, plus 1 is
    // 1667. The added 1 keeps a small count from truncating to 0.
    if (gContext.ElapsedTicks != 0) {
        const double before = GetDifficultyFactor();
        // Set before the second GetDifficultyFactor call so that call reads the new speed.
        gContext.Difficulty = difficulty;
        gContext.ElapsedTicks = static_cast<int>(gContext.ElapsedTicks / before * GetDifficultyFactor()) + 1;
    }
    gContext.Difficulty = difficulty;
}

void BeginPlay()
{
    CHECK(GetGameState() == EGS_WaitingForInput);
    gWaitingForInput = false;
    GameState = EGS_Playing;
}

void FinishGame(EGameEndReason reason, int value)
{
    if (GameState == EGS_Finishing)
        ReportError("Finish game called when game in already finishing. Current reason is %d, new reason is %d",
                    GameEndReason, reason);
    GameEndReason = reason;
    GameEndValue = value;
    GameState = EGS_Finishing;
    // Stops CheckGoals, so a reached goal cannot finish the game a second time.
    gContext.GoalSystemEnabled = false;
    if (reason == EGER_Complete)
        PlayMusic(kCompleteTrack);
    else if (reason == EGER_TimeOut || reason == EGER_Failed)
        PlayMusic(kDeathTrack);
}

void EndLevel(int delay, bool keepTimer)
{
    CHECK(GameState == EGS_Finishing);
    CHECK(GameEndReason != EGER_Invalid);
    gKeepTimer = keepTimer;
    // A delay of 0 evaluates at once; otherwise Tick calls OnLevelEnd when the countdown runs out.
    if (delay == 0)
        OnLevelEnd();
    else
        gLevelEndCountdown = delay;
}

void OnLevelEnd()
{
    gKeepTimer = false;
    if (gContext.ScriptControlledGoal && GameEndReason == EGER_Complete)
        return;  // the level script handles its own end
    const SPlayerStats stats = PlayerStats();

    // A timed-out star level with at least StarsMin stars counts as complete; any other time-out
    // plays the time-out sound instead.
    if (gContext.Goal == EGoal_Stars && !gContext.ScriptControlledGoal && stats.Stars >= gContext.StarsMin &&
        GameEndReason == EGER_TimeOut)
        GameEndReason = EGER_Complete;
    else if (GameEndReason == EGER_TimeOut)
        Sound::Play("time_out", 0, false);
    if (GameEndReason == EGER_Failed)
        Sound::Play("failed", 0, false);

    // Hundredths of a second.
    const double factor = GetDifficultyFactor();
    // Ticks divided by the factor times 100 give real seconds: 3000 ticks at factor 0.6 is 50 s,
    // so t is 5000.
    const int t = static_cast<int>(gContext.ElapsedTicks / (factor * 100) * 100);
    const double goldSeconds = gContext.Time;
    const int gt = static_cast<int>(goldSeconds * 100);
    const int st = static_cast<int>(goldSeconds * gMedalK * 100);
    const int bt = static_cast<int>(goldSeconds * gMedalK * gMedalK * 100);
    // The full worth of each lower medal band. A better medal earns its own remainder plus every
    // band below it.
    const int bronzeBand = (bt - st) * gBronzeTimeBonus;
    const int silverBand = (st - gt) * gSilverTimeBonus;
    LogLine("\n\nTime bonus:\n");
    LogLine("T: %d\n", t);
    LogLine("GT: %d ST:%d BT:%d\n", gt, st, bt);
    LogLine("BF: %d SF: %d\n", bronzeBand, silverBand);
    int bonus = 0;
    // Worked example with a 60 s gold time and the defaults: t = 7000 is silver, so the bonus is
    // 200 * 23 + 1440 * 11 = 20440.
    if (t <= gt) {
        bonus = (gt - t) * gGoldTimeBonus + silverBand + bronzeBand;
        LogLine("Gold medal\n");
    } else if (t <= st) {
        bonus = (st - t) * gSilverTimeBonus + bronzeBand;
        LogLine("Silver medal\n");
    } else if (t <= bt) {
        bonus = (bt - t) * gBronzeTimeBonus;
        LogLine("Bronze medal\n");
    } else {
        LogLine("No medal\n");
    }

    SLevelResult result;
    result.Score = stats.Score + bonus;
    if (gPlayer)
        gPlayer->AddScore(bonus);
    // Score, Score2 and Score3 are the score thresholds for medals 1 to 3. Below all three, Medal
    // keeps its default.
    if (result.Score >= gContext.Score)
        result.Medal = 1;
    else if (result.Score >= gContext.Score2)
        result.Medal = 2;
    else if (result.Score >= gContext.Score3)
        result.Medal = 3;
    result.TimeBonus = bonus;
    result.Time = t;
    result.GoldTime = gt;
    result.MedalK = gMedalK;
    result.StarsCollected = stats.Stars;
    result.StarsTotal = gContext.StarsTotal;
    result.CreepersKilled = stats.Creepers;
    result.CreepersTotal = gContext.CreepersTotal;
    result.MinesTotal = gContext.MinesTotal;
    result.MinesKilled = stats.Mines;
    result.BestStarCombo = stats.BestStarCombo;
    result.BestKillCombo = stats.BestKillCombo;

    if (GameEndReason == EGER_Complete) {
        if (!gContext.LevelName.empty()) {
            // Only a warning: the result is recorded either way.
            if (!PlayerProfile::GetUser(PlayerProfile::LastActive).IsValid)
                LogWarn("Cannot get player profile\n");
            PlayerProfile::RecordLevelResult(result, gContext.LevelName);
            const bool beatenBefore = result.BestTime > 0 && result.BestTime < gt;
            // The target is the best time when this run made gold and an earlier best time lies
            // under gold; otherwise it is the gold time.
            result.TargetTime = t <= gt && beatenBefore ? result.BestTime : gt;
        }
        if (gLevelHooks.ScriptEvent)
            gLevelHooks.ScriptEvent("OnLevelComplete");
    }
    if (gContext.OnLevelEndCallback)
        gContext.OnLevelEndCallback(gContext.LevelEndUserData, GameEndReason, &result);
}

void Tick()
{
    Scene::FlushDeletes();
    if (gLevelHooks.UpdateRandomObjects)
        gLevelHooks.UpdateRandomObjects();
    // The decrement happens only while a countdown is pending, so OnLevelEnd runs exactly once
    // when it reaches 0.
    if (gLevelEndCountdown != 0 && --gLevelEndCountdown == 0)
        OnLevelEnd();
    if (GameState == EGS_Playing && gContext.GoalSystemEnabled)
        CheckGoals();
    if (gLevelHooks.ScriptUpdate)
        gLevelHooks.ScriptUpdate();
    Camera::Update();
    // With the default fade of 30, the blur drops about 0.00118 per tick. Once it falls below
    // gBlurMin it snaps to 0.
    gContext.BlurAmount -= gBlurFade / 25500.0f;
    if (gContext.BlurAmount < gBlurMin)
        gContext.BlurAmount = 0.0f;
    if (gSaveTrajectory && gLevelHooks.PathRecorderTick)
        gLevelHooks.PathRecorderTick();
}

std::string GetGoalText()
{
    // A script-controlled goal shows no goal text.
    if (gContext.ScriptControlledGoal)
        return std::string();
    switch (gContext.Goal) {
    case EGoal_Stars:
        return Localize("$$GOAL_STARS$$Light up all stars to complete the level");
    case EGoal_Puzzle:
        return Localize("$$GOAL_PUZZLE$$Collect all gems and bring them together");
    case EGoal_Creepers:
        return Localize("$$GOAL_ENEMIES$$Your mission is to destroy all enemies");
    case EGoal_Finish:
        return Localize("$$GOAL_FINISH_LINE$$Cross finish line to save the galaxy from evil");
    }
    // Reached only by a goal value that no case names.
    return "Invalid goal";
}

void ClearDynamicObjects()
{
    Scene::gDynamics.Clear();
}

}  // namespace Game
