// Level loading and level start: settings and their defaults, missing and broken files, the star count
// against StarsMin, goal objects found by the scene walk, the next level of the list, drone, camera,
// script and music at the start.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/foundation_test_util.h"
#include "game/level_fixtures.h"
#include "space/flow/game_context.h"
#include "space/flow/level_hooks.h"
#include "space/flow/level_list.h"
#include "space/flow/level_loader.h"
#include "space/flow/level_load.h"
#include "space/world/camera.h"
#include "support/data_folder.h"
#include "support/report_recorder.h"

namespace {

using namespace Game;

// A closed wall around the level: the collision lines every loadable level has.
const char* const kWalls =
    "Splines = { { Name = 'coll_wall', Lines = { { {-500,-500,0}, {500,-500,0}, {500,500,0}, {-500,500,0}, "
    "Ids = {1,1,1,1} } } } }";

// What the entity factory hook makes for the next load.
struct SMake {
    int stars = 0;
    int timeBonuses = 0;
    int creepers = 0;
    int mines = 0;
    int puzzleHosts = 0;
    int puzzles = 0;
    int playerStarts = 0;
    // Not empty: the objects' files are told as this problem, once the objects are made.
    std::string fileProblem;
};
SMake gMake;

void Add(Scene::CEntity* entity, float x)
{
    Scene::AddEntity(BBox(-8, -8, 8, 8), Vector2(x, 0), entity);
}

bool MakeEntities(LuaConfig&, std::string* problem)
{
    float x = -400;
    const auto many = [&](int count, auto make) {
        for (int i = 0; i < count; ++i, x += 10)
            Add(make(), x);
    };
    many(gMake.stars, [] { return new GameTest::CFixtureBonus(0); });
    many(gMake.timeBonuses, [] { return new GameTest::CFixtureBonus(1); });
    many(gMake.creepers, [] { return new GameTest::CFixtureCreeper; });
    many(gMake.mines, [] { return new GameTest::CFixtureMine; });
    many(gMake.puzzleHosts, [] { return new GameTest::CFixturePuzzleHost; });
    many(gMake.puzzles, [] { return new GameTest::CFixturePuzzle; });
    many(gMake.playerStarts, [] { return new GameTest::CFixturePlayerStart; });
    if (gMake.fileProblem.empty())
        return true;
    *problem = gMake.fileProblem;
    return false;
}

int gPlayersMade = 0;

Scene::CEntity* MakePlayer()
{
    ++gPlayersMade;
    auto* player = new GameTest::CFakePlayer;
    Scene::AddEntity(BBox(-8, -8, 8, 8), Vector2(120, -40), player);
    return player;
}

class LevelLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FoundationTest::ConfigState();
        gContext = SContext();
        gLevelHooks = SLevelHooks();
        gLevelHooks.CreateEntities = MakeEntities;
        gLevelHooks.CreatePlayer = MakePlayer;
        gMake = SMake();
        gPlayersMade = 0;
        gCurrentLevel = 0;
        gLevelList.clear();
        mData.Write("levels/default_script.lua", "function LevelScript() end");
    }
    void TearDown() override
    {
        UnloadLevel();
        gLevelHooks = SLevelHooks();
        gContext = SContext();
        gLevelList.clear();
    }

    // Writes the level's files; a null settings text writes no .lev.
    void Level(const std::string& name, const char* settings, const char* data = kWalls)
    {
        if (settings)
            mData.Write("levels/" + name + ".lev", settings);
        if (data)
            mData.Write("levels/" + name + ".ld", data);
    }

    // Loads the level and returns its log.
    static std::string Load(const std::string& name, bool* ok = nullptr, std::string* problem = nullptr)
    {
        testing::internal::CaptureStdout();
        const bool loaded = LoadLevel(name, "Title of " + name, problem);
        const std::string log = testing::internal::GetCapturedStdout();
        if (ok)
            *ok = loaded;
        return log;
    }

    KitTest::ScopedDataFolder mData;
    GameTest::SoundAndMusicRecorder mRecorder;
};

TEST_F(LevelLoadTest, SettingsAndTheirDefaults)
{
    KitTest::ReportRecorder reports;
    Level("only_score", "Score = 20000");
    Level("full", "Time = 90.5, Score = 7000, Score2 = 5000, Score3 = 100, StarsMin = 0, Script = 'default_script', "
                  "Back = 'bg02', Theme = 'ice', ShowFinalScore = false, ScriptControlledGoal = true, "
                  "InitialHealth = 40, SimpleRampName = 'r', Music = 'boss', Goal = 'creepers'");
    bool ok = false;
    Load("only_score", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(gContext.Score, 20000);
    EXPECT_EQ(gContext.Score2, 16000);
    EXPECT_EQ(gContext.Score3, 12800);
    EXPECT_EQ(gContext.Time, 150.0f);
    EXPECT_EQ(gContext.Back, "bg01");
    EXPECT_EQ(gContext.Theme, "amber");
    EXPECT_TRUE(gContext.ShowFinalScore);
    EXPECT_EQ(gContext.Goal, EGoal_Stars);
    EXPECT_EQ(gContext.LevelName, "only_score");
    EXPECT_EQ(gContext.LevelTitle, "Title of only_score");
    EXPECT_EQ(GameTest::SoundAndMusicRecorder::CurrentTrack(), "music");

    Load("full", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(gContext.Time, 90.5f);
    EXPECT_EQ(gContext.Score2, 5000);
    EXPECT_EQ(gContext.Score3, 100);
    EXPECT_EQ(gContext.Back, "bg02");
    EXPECT_EQ(gContext.Theme, "ice");
    EXPECT_FALSE(gContext.ShowFinalScore);
    EXPECT_TRUE(gContext.ScriptControlledGoal);
    EXPECT_EQ(gContext.InitialHealth, 40);
    EXPECT_EQ(gContext.Goal, EGoal_Creepers);
    EXPECT_EQ(GameTest::SoundAndMusicRecorder::CurrentTrack(), "boss");
    EXPECT_TRUE(reports.Histories().empty());
}

TEST_F(LevelLoadTest, WithoutSettingsTheLevelRunsOnTheDefaults)
{
    Level("scored", "Score = 500, Back = 'bg09'");
    Load("scored");
    Level("bare", nullptr);
    bool ok = false;
    const std::string log = Load("bare", &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(log.find("(INFO) LEV file not found\n"), std::string::npos);
    EXPECT_NE(log.find("(INFO) Loading level 'bare'"), std::string::npos);
    EXPECT_NE(log.find("(INFO) Level loaded\n"), std::string::npos);
    EXPECT_EQ(gContext.Score, 10000);
    EXPECT_EQ(gContext.Back, "bg01");
}

// A level file that is there but cannot be read or does not run, a missing data file, a file of the objects
// (the goal's model) or the level's script that cannot be read: the load fails with the level and the file named
// for the player and in the log, nothing of the level is left in the world, and nothing is reported (after the
// start a report is a crash report).
TEST_F(LevelLoadTest, ALevelFileThatCannotBeReadOrRunFailsTheLoadWithItsProblem)
{
    struct SCase {
        const char* name;
        const char* settings;     // null: no .lev
        const char* data;         // null: no .ld
        const char* fileProblem;  // what the objects' hook tells of their files; null: nothing
        const char* problem;      // the start of the problem's second line
    };
    const SCase cases[] = {
        {"lev", "Score = = 3", kWalls, nullptr, "levels/lev.lev is damaged: [string \"Level\"]:1:"},
        {"nold", "Score = 1", nullptr, nullptr, "levels/nold.ld not found in "},
        {"ld", nullptr, "Splines = { {", nullptr, "levels/ld.ld is damaged: [string \"LevelData\"]:"},
        {"objects", nullptr, kWalls, "data.pak: entry levels/goal.ld is damaged", "data.pak: entry levels/goal.ld"},
        {"script", "Script = 'nothere'", kWalls, nullptr, "levels/nothere.lua not found in "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Level(c.name, c.settings, c.data);
        gMake = SMake();
        gMake.stars = 2;
        gMake.fileProblem = c.fileProblem ? c.fileProblem : "";
        KitTest::ReportRecorder reports;
        bool ok = true;
        std::string problem;
        const std::string log = Load(c.name, &ok, &problem);
        EXPECT_FALSE(ok);
        const std::string first = "The level Title of " + std::string(c.name) + " cannot be loaded:\n";
        EXPECT_EQ(problem.rfind(first + c.problem, 0), 0u) << problem;
        EXPECT_NE(log.find("(ERROR) " + problem + "\n"), std::string::npos) << log;
        const bool dataFile = std::string(c.name) == "nold" || std::string(c.name) == "ld";
        EXPECT_EQ(log.find("(ERROR) Cannot open data file " + std::string(c.name) + "\n") != std::string::npos, dataFile)
            << log;
        EXPECT_TRUE(reports.Histories().empty());
        // Nothing of the level is left in the world, and no drone.
        EXPECT_TRUE(Scene::Ents.empty());
        EXPECT_EQ(gPlayerEntity, nullptr);
    }
}

TEST_F(LevelLoadTest, GoalNames)
{
    const std::pair<const char*, ELevelGoal> cases[] = {
        {"stars", EGoal_Stars}, {"creepers", EGoal_Creepers}, {"finish", EGoal_Finish}};
    for (const auto& [name, goal] : cases) {
        Level("g", (std::string("Goal = '") + name + "'").c_str());
        Load("g");
        EXPECT_EQ(gContext.Goal, goal) << name;
    }
    Level("g", "Goal = 'Stars'");
    const std::string log = Load("g");
    EXPECT_NE(log.find("(WARN) Unknown goal 'Stars'\n"), std::string::npos);
    EXPECT_EQ(gContext.Goal, EGoal_Stars);
}

TEST_F(LevelLoadTest, StarsMinAgainstTheStarsOfTheLevel)
{
    struct SCase {
        const char* settings;
        int starsMin;
        bool warns;
    };
    const SCase cases[] = {{"", 7, false}, {"StarsMin = 10", 10, false}, {"StarsMin = 11", 10, true},
                           {"StarsMin = 4", 4, false}};
    gMake.stars = 10;
    gMake.timeBonuses = 2;  // bonuses of other kinds are no stars
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.settings);
        Level("stars", c.settings);
        const std::string log = Load("stars");
        EXPECT_EQ(gContext.StarsMin, c.starsMin);
        EXPECT_EQ(gContext.StarsTotal, 10);
        EXPECT_EQ(log.find("(WARN) StarsMin < StarsTotal\n") != std::string::npos, c.warns);
    }
}

TEST_F(LevelLoadTest, TheSceneWalkFindsTheGoalObjects)
{
    gMake.creepers = 3;
    gMake.mines = 2;
    gMake.playerStarts = 2;
    gMake.puzzles = 4;
    gMake.puzzleHosts = 1;
    Level("hunt", "Goal = 'creepers'");
    Load("hunt");
    EXPECT_EQ(gContext.CreepersTotal, 3);
    EXPECT_EQ(gContext.MinesTotal, 2);
    EXPECT_EQ(gContext.PlayerStarts.size(), 2u);
    EXPECT_EQ(gContext.GoalTargets.size(), 3u);  // the creepers
    EXPECT_EQ(gContext.PuzzleHost, nullptr);  // only a puzzle level has a host

    Level("gems", "Goal = 'puzzle'");
    Load("gems");
    EXPECT_EQ(gContext.GoalTargets.size(), 4u);  // the pieces
    EXPECT_NE(gContext.PuzzleHost, nullptr);
}

TEST_F(LevelLoadTest, PuzzleHostProblemsAreReported)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Level goal is 'puzzle' but no puzzle star found"},
        {2, "duplicate goal entity (puzzle host)"},
    };
    for (const auto& [hosts, message] : cases) {
        KitTest::ReportRecorder reports;
        gMake.puzzleHosts = hosts;
        Level("gems", "Goal = 'puzzle'");
        bool ok = false;
        Load("gems", &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(KitTest::ReportRecorder::Messages(), std::vector<std::string>{message});
    }
}

TEST_F(LevelLoadTest, TheStartPlacesDroneAndCameraAndWaitsForInput)
{
    Level("start", "");
    Load("start");
    ASSERT_NE(gPlayer, nullptr);
    EXPECT_EQ(static_cast<Scene::CEntity*>(dynamic_cast<GameTest::CFakePlayer*>(gPlayer)), gPlayerEntity);
    EXPECT_EQ(gCamera.Target, gPlayerEntity);
    EXPECT_EQ(gCamera.Pos.x, 120.0f);
    EXPECT_EQ(gCamera.PrevViewPos.y, -40.0f);
    EXPECT_EQ(GameState, EGS_WaitingForInput);
    EXPECT_TRUE(gWaitingForInput);
    EXPECT_TRUE(gContext.GoalSystemEnabled);
    EXPECT_EQ(gContext.Script, "default_script");

    // A restart keeps the drone and counts the same objects again; the camera a completed puzzle took (its
    // frame followed ten times as fast) and a shake start over.
    gContext.ElapsedTicks = 500;
    GameState = EGS_Finishing;
    GameEndReason = EGER_Failed;
    gCamera.CatchFactor = 10.0f;
    gCamera.Target = nullptr;
    gCamera.ShakeCountdown = 12;
    StartLevel(false);
    EXPECT_EQ(gCamera.CatchFactor, 1.0f);
    EXPECT_EQ(gCamera.Target, gPlayerEntity);
    EXPECT_EQ(gCamera.ShakeCountdown, 0);
    EXPECT_EQ(gPlayersMade, 1);
    EXPECT_EQ(gContext.ElapsedTicks, 0);
    EXPECT_EQ(GameEndReason, EGER_Invalid);
    EXPECT_EQ(GameState, EGS_WaitingForInput);
}

TEST_F(LevelLoadTest, TheScriptRunsWithItsEvents)
{
    static std::vector<std::string> calls;
    calls.clear();
    gLevelHooks.ScriptLoad = [](const char* text, std::string*) { calls.push_back(std::string("load ") + text); };
    gLevelHooks.ScriptEvent = [](const char* name, const int*) {
        calls.push_back(name);
        return 0;
    };
    gLevelHooks.ScriptStart = [] { calls.push_back("start"); };
    mData.Write("levels/gate.lua", "-- gate");
    Level("scripted", "Script = 'gate'");
    Load("scripted");
    StartLevel(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"load -- gate", "OnAfterLoad", "start", "load -- gate", "start"}));

    // A restart has no load to fail: a script that cannot be read is reported (a load fails, see below).
    KitTest::ReportRecorder reports;
    gContext.Script = "nothere";
    StartLevel(false);
    EXPECT_EQ(KitTest::ReportRecorder::Messages(), std::vector<std::string>{"Cannot load level script 'nothere'"});
}

TEST_F(LevelLoadTest, TheMenuLevelPlaysTheMenuMusic)
{
    Level("main_menu", "Music = 'music'");
    Load("main_menu");
    EXPECT_EQ(GameTest::SoundAndMusicRecorder::CurrentTrack(), "menu");
}

TEST_F(LevelLoadTest, NextLevelWalksTheListAndNamedLevelsLeaveItAlone)
{
    Level("first", "");
    Level("second", "");
    gLevelList = {{"first", "First Title", false, false}, {"second", "Second", false, false}};
    std::vector<std::string> loaded;
    testing::internal::CaptureStdout();
    while (LoadNextLevel(""))
        loaded.push_back(gContext.LevelName + "/" + gContext.LevelTitle);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(loaded, (std::vector<std::string>{"first/First Title", "second/Second"}));
    EXPECT_EQ(gCurrentLevel, 2);

    gCurrentLevel = 1;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(LoadNextLevel("first"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gContext.LevelName, "first");
    EXPECT_EQ(gContext.LevelTitle, "first");
    EXPECT_EQ(gCurrentLevel, 1);
}

TEST_F(LevelLoadTest, AFailedListLoadDoesNotMoveOn)
{
    KitTest::ReportRecorder reports;
    gLevelList = {{"missing", "Missing", false, false}};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadNextLevel(""));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gCurrentLevel, 0);
}

// The load runs on the loader thread while the main thread keeps reading the configuration, as the loading
// screen does; the level reaches the main thread through the loader's result.
TEST_F(LevelLoadTest, ALevelLoadsOnTheLoaderThread)
{
    gMake.stars = 4;
    gMake.creepers = 2;
    Level("threaded", "Score = 300, Goal = 'creepers'");
    FoundationTest::RunLua("LoadingScreenTint = 7");
    testing::internal::CaptureStdout();
    CLevelLoader loader;
    loader.StartThreaded([] { return LoadLevel("threaded", "Threaded"); });
    ELoadState state = ELS_Loading;
    while ((state = loader.Poll()) == ELS_Loading) {
        LuaConfig config;
        EXPECT_EQ(config.GetInt("LoadingScreenTint", 0), 7);
        std::this_thread::yield();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(state, ELS_Live);
    EXPECT_EQ(gContext.Score, 300);
    EXPECT_EQ(gContext.StarsTotal, 4);
    EXPECT_EQ(gContext.GoalTargets.size(), 2u);
    EXPECT_NE(gPlayer, nullptr);
}

TEST_F(LevelLoadTest, UnloadEmptiesTheWorld)
{
    gMake.stars = 3;
    Level("full", "");
    Load("full");
    gContext.BlurAmount = 0.5f;
    UnloadLevel();
    EXPECT_EQ(gPlayer, nullptr);
    EXPECT_EQ(gPlayerEntity, nullptr);
    EXPECT_EQ(gContext.BlurAmount, 0.0f);
    EXPECT_TRUE(gContext.PlayerStarts.empty());
    int left = 0;
    Scene::ForEachEntity(&left, [](void* count, Scene::CEntity*) {
        ++*static_cast<int*>(count);
        return true;
    });
    EXPECT_EQ(left, 0);
}

}  // namespace
