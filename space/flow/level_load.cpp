// Level loading and level start: settings and data files through the configuration state, the world
// rebuilt, the goal objects counted, drone, camera, script and music started.
#include "space/flow/level_load.h"

#include "platform/clock.h"
#include "space/flow/game_context.h"
#include "space/flow/level_hooks.h"
#include "space/flow/level_list.h"
#include "space/flow/music_selection.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/math_helpers.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/player_interface.h"
#include "space/world/camera.h"
#include "space/world/obj_tree.h"
#include "space/world/particle.h"
#include "space/world/particle2.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

int gCurrentLevel = 0;
std::string gLevelMusic = "music";

namespace Game {

namespace {

// World units added on every side of the collision bounds for the scene's trees.
constexpr float kSceneMargin = 1024.0f;
// Score2 and Score3 defaults: the single-precision 0.8 taken in double precision, as the level files were
// balanced with.
constexpr double kScoreStep = static_cast<double>(0.8f);

ELevelGoal GoalFromName(const std::string& name)
{
    if (name == "stars")
        return EGoal_Stars;
    if (name == "puzzle")
        return EGoal_Puzzle;
    if (name == "creepers")
        return EGoal_Creepers;
    if (name == "finish")
        return EGoal_Finish;
    LogWarn("Unknown goal '%s'\n", name.c_str());
    return EGoal_Stars;
}

// The table Level (settings file or defaults) into the context.
void ReadSettings(const std::string& name, const std::string& title)
{
    SContext& c = gContext;
    LuaConfig config;
    config.Open("Level");
    c.Time = config.GetFloat("Time", 150.0f);
    c.Score = config.GetInt("Score", 10000);
    c.Score2 = config.GetInt("Score2", static_cast<int>(c.Score * kScoreStep));
    c.Score3 = config.GetInt("Score3", static_cast<int>(c.Score * kScoreStep * kScoreStep));
    c.StarsMin = config.GetInt("StarsMin", 0);
    c.Script = config.GetString("Script", "");
    c.Back = config.GetString("Back", "bg01");
    c.Theme = config.GetString("Theme", "amber");
    c.ShowFinalScore = config.GetBool("ShowFinalScore", true);
    c.ScriptControlledGoal = config.GetBool("ScriptControlledGoal", false);
    c.InitialHealth = config.GetInt("InitialHealth", 100);
    (void)config.GetString("SimpleRampName", "");
    gLevelMusic = config.GetString("Music", "music");
    c.Goal = GoalFromName(config.GetString("Goal", "stars"));
    c.LevelName = name;
    c.LevelTitle = title;
    config.Close();
}

bool IsStar(Scene::CEntity* entity)
{
    auto* bonus = dynamic_cast<IBonus*>(entity);
    return bonus && bonus->GetKind() == 0;
}

int CountStars()
{
    int stars = 0;
    Scene::ForEachEntity(&stars, [](void* count, Scene::CEntity* entity) {
        *static_cast<int*>(count) += IsStar(entity) ? 1 : 0;
        return true;
    });
    return stars;
}

// Reads and runs the level's script. False when the script, or a file it runs, cannot be read: told in
// `problem` when given, otherwise reported.
bool StartScript(std::string* problem)
{
    if (gContext.Script.empty())
        gContext.Script = "default_script";
    SErrorContext context("starting up level script '%s'", gContext.Script.c_str());
    const std::string path = "levels/" + gContext.Script + ".lua";
    TextBuffer text(IO::ReadWholeFile(path.c_str()));
    if (!text) {
        if (problem)
            *problem = IO::DescribeUnreadable(path.c_str());
        else
            ReportError("Cannot load level script '%s'", gContext.Script.c_str());
        return false;
    }
    std::string fileProblem;
    if (gLevelHooks.ScriptLoad)
        gLevelHooks.ScriptLoad(text.Get(), problem ? &fileProblem : nullptr);
    if (fileProblem.empty())
        return true;
    *problem = fileProblem;
    return false;
}

}  // namespace

void UnloadLevel()
{
    Scene::Clear();
    ClearDynamicObjects();
    gContext.BlurAmount = 0.0f;
    gPlayer = nullptr;
    gPlayerEntity = nullptr;
    // The camera followed the drone the scene has just deleted.
    gCamera.Target = nullptr;
    gContext.GoalStar = nullptr;
    Particle::DeleteReleasedFrames();
    Physics::ClearLines();
    Physics::gSegmentRoot.reset();
    Particle2::ClearLevel();
    gContext.PlayerStarts.clear();
    if (gLevelHooks.PathRecorderClose)
        gLevelHooks.PathRecorderClose();
}

namespace {

// A level file that cannot be read or does not run fails the load. It is data the player cannot mend, so it
// is no failed check (after the start that is a crash report): the text, which names the file and says what is
// wrong with it, goes to the log and to the caller, who tells the player.
bool FailLoad(const std::string& title, const std::string& fileProblem, std::string* problem)
{
    const std::string text = "The level " + title + " cannot be loaded:\n" + fileProblem;
    LogError("%s\n", text.c_str());
    if (problem)
        *problem = text;
    return false;
}

}  // namespace

bool LoadLevel(const std::string& name, const std::string& title, std::string* problem)
{
    SErrorContext levelContext("loading level '%s'", name.c_str());
    LogLine("\n\n(INFO) ********************\n(INFO) Loading level '%s'\n(INFO) *******************\n\n",
            name.c_str());
    UnloadLevel();
    // Every Lua step below takes the configuration lock itself, so the main thread's own reads (the loading
    // screen's) never wait for the whole load.
    LuaConfig config;
    {
        SErrorContext context("parsing .lev file");
        const std::string path = "levels/" + name + ".lev";
        const bool found = IO::OpenFile(path.c_str()) != nullptr;
        std::string fileProblem;
        if (found && !LoadToLUA(path.c_str(), "Level", true, &fileProblem))
            return FailLoad(title, fileProblem, problem);
        // Without a settings file the level runs on the defaults rather than on the previous level's settings.
        if (!found) {
            LogInfo("LEV file not found\n");
            const bool cleared = LuaConfig::Execute("Level={}", "clean level");
            CHECK(cleared);
        }
        ReadSettings(name, title);
    }
    // The menu level plays its own track alone; a played level may play the game's too.
    if (name != "main_menu")
        MusicSelection::OpenPlayTracks();
    {
        SErrorContext context("parsing .ld file");
        const std::string path = "levels/" + name + ".ld";
        std::string fileProblem;
        if (!LoadToLUA(path.c_str(), "LevelData", true, &fileProblem)) {
            LogError("Cannot open data file %s\n", name.c_str());
            return FailLoad(title, fileProblem, problem);
        }
    }
    config.Open("LevelData");
    int64_t start = Platform::PerformanceCounter();
    Physics::LoadSourceData(config, Vector2(0, 0), nullptr);
    LogTime("Physics::LoadSourceData %d ms\n", GetElapsedMs(start));

    start = Platform::PerformanceCounter();
    const BBox& lines = Physics::gCollisionBounds;
    Scene::Init(BBox(lines.minX - kSceneMargin, lines.minY - kSceneMargin, lines.maxX + kSceneMargin,
                     lines.maxY + kSceneMargin));
    std::string objectProblem;
    if (gLevelHooks.CreateEntities && !gLevelHooks.CreateEntities(config, &objectProblem)) {
        // The objects made so far go with the failed load.
        UnloadLevel();
        return FailLoad(title, objectProblem, problem);
    }
    LogTime("Scene data load %d ms\n", GetElapsedMs(start));

    start = Platform::PerformanceCounter();
    if (gLevelHooks.LoadHintLines)
        gLevelHooks.LoadHintLines(config);
    Physics::CreateRuntimeData();
    LogTime("Physics::CreateRuntimeData & SpawnHints %d ms\n", GetElapsedMs(start));
    config.Close();
    const bool cleared = LuaConfig::Execute("LevelData={};", "clear level data");
    CHECK(cleared);

    start = Platform::PerformanceCounter();
    if (gLevelHooks.BuildTerrain)
        gLevelHooks.BuildTerrain();
    LogTime("DistributePlanets %d ms\n", GetElapsedMs(start));

    const int stars = CountStars();
    if (gContext.StarsMin == 0) {
        gContext.StarsMin = stars * 3 / 4;
    } else if (gContext.StarsMin > stars) {
        LogWarn("StarsMin < StarsTotal\n");
        gContext.StarsMin = stars;
    }
    std::string scriptProblem;
    if (!StartLevel(true, &scriptProblem)) {
        UnloadLevel();
        return FailLoad(title, scriptProblem, problem);
    }
    LogInfo("Level loaded\n");
    return true;
}

bool LoadNextLevel(const std::string& pendingName, std::string* problem)
{
    if (!pendingName.empty())
        return LoadLevel(pendingName, pendingName, problem);
    if (gCurrentLevel < 0 || gCurrentLevel >= LevelList::GetCount())
        return false;
    const SLevelListEntry entry = gLevelList[static_cast<size_t>(gCurrentLevel)];
    if (!LoadLevel(entry.Name, entry.Title, problem))
        return false;
    ++gCurrentLevel;
    return true;
}

bool RegisterLevelObject(Scene::CEntity* entity)
{
    SContext& c = gContext;
    if (IsStar(entity))
        ++c.StarsTotal;
    if (dynamic_cast<ICreeper*>(entity)) {
        ++c.CreepersTotal;
        if (c.Goal == EGoal_Creepers)
            c.GoalTargets.push_back(entity);
    }
    if (dynamic_cast<IMine*>(entity))
        ++c.MinesTotal;
    if (dynamic_cast<IPlayerStart*>(entity))
        c.PlayerStarts.push_back(entity);
    if (c.Goal == EGoal_Puzzle) {
        if (dynamic_cast<IPuzzleHost*>(entity)) {
            if (c.PuzzleHost)
                ReportError("duplicate goal entity (puzzle host)");
            c.PuzzleHost = entity;
        }
        if (dynamic_cast<IPuzzle*>(entity))
            c.GoalTargets.push_back(entity);
    }
    return true;
}

bool StartLevel(bool callOnAfterLoad, std::string* problem)
{
    SContext& c = gContext;
    GameState = EGS_Playing;  // for the scene walk
    gKeepTimer = false;
    GameEndReason = EGER_Invalid;
    gLevelEndCountdown = 0;
    c.ElapsedTicks = 0;
    c.GoalTargets.clear();
    c.BlurAmount = 0.0f;
    c.PuzzleHost = nullptr;
    c.StarsTotal = 0;
    c.CreepersTotal = 0;
    c.MinesTotal = 0;
    c.PlayerStarts.clear();
    Scene::ForEachEntity(nullptr, [](void*, Scene::CEntity* entity) { return RegisterLevelObject(entity); });
    if (c.Goal == EGoal_Puzzle && !c.PuzzleHost)
        ReportError("Level goal is 'puzzle' but no puzzle star found");
    c.GoalSystemEnabled = true;

    if (!gPlayer && gLevelHooks.CreatePlayer) {
        gPlayerEntity = gLevelHooks.CreatePlayer();
        gPlayer = dynamic_cast<IPlayer*>(gPlayerEntity);
    }
    // The follow rate too: a completed puzzle raises it to turn the camera to its frame, and it must not carry
    // into the next level or a restart.
    gCamera.CatchFactor = 1.0f;
    gCamera.Target = gPlayerEntity;
    if (gPlayerEntity) {
        const Vector2 pos = gPlayerEntity->GetPos();
        gCamera.Pos = gCamera.PrevPos = gCamera.ViewPos = gCamera.PrevViewPos = pos;
    }
    gCamera.ShakeCountdown = 0;

    GameState = EGS_WaitingForInput;
    gWaitingForInput = true;
    if (!StartScript(problem) && problem)
        return false;
    if (callOnAfterLoad)
        RaiseScriptEvent("OnAfterLoad");
    if (!c.LevelShotMode && gLevelHooks.ScriptStart)
        gLevelHooks.ScriptStart();
    if (gSaveTrajectory && c.LevelName != "main_menu" && gLevelHooks.PathRecorderStart)
        gLevelHooks.PathRecorderStart();
    PlayMusic(c.LevelName == "main_menu" ? "menu" : gLevelMusic);
    return true;
}

}  // namespace Game
