// The rules of a running level: the game context, the game state, the goal check every tick, the two-step
// level end and its evaluation (time medal, time bonus, score medal), and the game speed by difficulty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Scene {
class CEntity;
}

enum EGameState { EGS_WaitingForInput = 0, EGS_Playing = 1, EGS_Finishing = 2 };
enum EGameEndReason { EGER_Invalid = 0, EGER_Complete = 1, EGER_TimeOut = 2, EGER_Failed = 3 };

extern EGameState GameState;
extern EGameEndReason GameEndReason;
// A detail kept with the reason; with EGER_Failed, 2 means the drone left the world.
extern int GameEndValue;

namespace Game {

enum ELevelGoal : int { EGoal_Puzzle = 0, EGoal_Stars = 1, EGoal_Creepers = 2, EGoal_Finish = 3 };

// What a finished level earned; handed to the profile store and the level-end dialogs. Times are in
// hundredths of a second.
struct SLevelResult {
    int Score = 0;  // the level score with the time bonus
    int Medal = 0;  // score medal: 1 gold, 2 silver, 3 bronze, 0 none
    int TimeBonus = 0;
    int Time = 0;
    int BestTime = -1;  // the previous best time, -1 until the profile fills it
    int TargetTime = 0;  // the time shown as the one to beat
    int GoldTime = 0;
    float MedalK = 0.0f;
    int HiscorePlace = 0;  // 1 to 10 in the level's score table, 0 when not placed
    bool MadeBestTime = false;
    int StarsCollected = 0;
    int StarsTotal = 0;
    int CreepersKilled = 0;
    int CreepersTotal = 0;
    int MinesTotal = 0;
    int MinesKilled = 0;
    int BestStarCombo = 0;
    int BestKillCombo = 0;
};

// Called when a level has ended and been evaluated (the board registers it).
using LevelEndCallback = int (*)(void* userData, EGameEndReason reason, SLevelResult* result);

struct SContext {
    float Time = 150.0f;  // the gold time in seconds
    int ElapsedTicks = 0;  // level timer; ElapsedTicks / GetDifficultyFactor() is the time in hundredths
    int CreepersTotal = 0;
    int MinesTotal = 0;
    int StarsTotal = 0;
    int StarsMin = 0;  // stars that win a stars level when the time runs out
    std::string Script;
    bool GoalSystemEnabled = false;
    std::string Back = "bg01";
    std::string Theme = "amber";
    ELevelGoal Goal = EGoal_Stars;
    bool Joystick = false;  // a joystick was found at start-up
    bool ShowFinalScore = true;
    bool ScriptControlledGoal = false;
    int InitialHealth = 100;
    int Difficulty = 9;  // game speed 0 to 9; 9 is full speed
    float BlurAmount = 0.0f;  // damage blur of the background, 0 to 1
    uint32_t BlurColor = 0;
    std::string LevelName;
    std::string LevelTitle;
    bool LevelShotMode = false;
    int Score = 10000;
    int Score2 = 8000;
    int Score3 = 6400;
    bool MouseLook = false;
    Scene::CEntity* GoalStar = nullptr;
    std::vector<Scene::CEntity*> PlayerStarts;
    std::vector<Scene::CEntity*> GoalTargets;  // creepers or puzzle pieces, by the goal
    Scene::CEntity* PuzzleHost = nullptr;
    void* LevelEndUserData = nullptr;
    LevelEndCallback OnLevelEndCallback = nullptr;
};

extern SContext gContext;

// True from level start until the first steering input.
extern bool gWaitingForInput;
// The level timer keeps running while finishing.
extern bool gKeepTimer;
// Ticks until the level ends; 0 when no end is pending.
extern int gLevelEndCountdown;

// Registers the tweaks of the level rules; a second call keeps the first registration.
void RegisterTweaks();
// Tweaks the rules read (seconds, points per hundredth, percent).
extern float gMedalK;
extern int gGoldTimeBonus;
extern int gSilverTimeBonus;
extern int gBronzeTimeBonus;
extern int gAbsoluteSpeed;
extern float gBlurMin;
extern float gBlurFade;
extern bool gSaveTrajectory;
extern float gSaveTrajectoryRecInterval;  // seconds between path records
extern std::string gSaveTrajectoryFile;    // path file in the write folder

EGameState GetGameState();
// Game ticks per 0.01 s of real time: AbsoluteSpeed / 100 when it is above 0, else 0.6 + 0.4 x Difficulty / 9.
double GetDifficultyFactor();
// Changes the game speed so that the time shown stays the same; a value outside 0..9 is refused.
void SetDifficulty(int difficulty);
void BeginPlay();
void FinishGame(EGameEndReason reason, int value);
// Ends a finishing level after the delay in ticks (0: at once).
void EndLevel(int delay, bool keepTimer);
void OnLevelEnd();
// The level rules of one game tick (the board's tick calls it).
void Tick();
std::string GetGoalText();
void ClearDynamicObjects();

}  // namespace Game
