// The game's entry function: data folder, archive, revision, write folder, log, tweaks, strings, the Lua
// states, level list and profiles; then one run of the application; then shut-down in a fixed order.
#include "space/flow/game_main.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "framework/app/tweak_window.h"
#include "kezpak/pak.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "platform/stack_limit.h"
#include "platform/worker_thread.h"
#include "platform/window.h"
#include "space/flow/level_script.h"
#include "space/flow/game_app.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_context.h"
#include "space/flow/level_hooks.h"
#include "space/flow/level_list.h"
#include "space/flow/level_thumbnail.h"
#include "space/flow/path_recorder.h"
#include "space/flow/precache.h"
#include "space/flow/random_objects.h"
#include "space/flow/player_profile.h"
#include "space/flow/head_tracker.h"
#include "space/flow/hud.h"
#include "space/flow/revision.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"
#include "space/foundation/crash_dump.h"
#include "space/foundation/file_io.h"
#include "space/foundation/file_server.h"
#include "space/foundation/localize.h"
#include "space/foundation/start_failure.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/tweak_files.h"
#include "space/foundation/tweak_value.h"
#include "space/objects/compound_player.h"
#include "space/objects/entity_factory.h"
#include "space/objects/hint.h"
#include "space/objects/level_object_util.h"
#include "space/objects/terrain.h"
#include "space/objects/object_tweaks.h"
#include "space/ui/ui_layout.h"
#include "space/world/animation_detail.h"
#include "space/world/particle.h"
#include "space/world/particle2.h"
#include "space/world/sound.h"
#include "space/world/world_tweaks.h"

namespace {

IGameRunObserver* gObserver = nullptr;

// The name the player knows the program by, in the caption of a failed start.
constexpr const char* kProductName = "Zorvandel";

// The least stack limit the start goes on with, in bytes. Its deepest calls (the system font library's parse
// of its configuration, when the first dialog makes its font) take some 90 KiB of the main thread's stack,
// with the environment; below that the start ends in a stack overflow and a crash report. This leaves room
// for a larger environment and other systems' libraries.
constexpr uint64_t kLeastStackBytes = 128 * 1024;

// Bytes of the block the leak test leaves behind, reachable from here so the leak report names it only
// when it looks for unfreed blocks.
constexpr size_t kTestLeakBytes = 492;
char* gTestLeakBlock = nullptr;

// The level hooks a run installs go back to what they were when it ends, so that a
// later level load in the same process (a data check, a test's own load) makes none of this run's objects and
// runs none of its scripts.
struct SRunHooks {
    Game::SLevelHooks Level = Game::gLevelHooks;
    SRunHooks() = default;
    SRunHooks(const SRunHooks&) = delete;
    SRunHooks& operator=(const SRunHooks&) = delete;
    ~SRunHooks()
    {
        Game::gLevelHooks = Level;
    }
};

}  // namespace

void SetGameRunObserver(IGameRunObserver* observer)
{
    gObserver = observer;
}

IGameRunObserver* GetGameRunObserver()
{
    return gObserver;
}

namespace GameMain {

int RunGame(const std::string& dataFolder, const std::vector<std::string>& args)
{
    // What the program registers before anything saves the tweak defaults or reads the tweak files.
    RegisterFoundationTweaks();
    RegisterWorldTweaks();
    RegisterObjectTweaks();
    UI::RegisterTweaks();
    RegisterGameTweaks();
    Game::RegisterTweaks();
    LevelList::RegisterTweaks();
    RegisterHudTweaks();
    Precache::RegisterTweaks();
    LevelShot::RegisterTweaks();
    SRunHooks savedHooks;
    // The level load reaches the entity factory, the drone and the level script through these; the objects
    // raise their script events the same way.
    Game::gLevelHooks.CreateEntities = &LevelLoader::CreateEntities;
    Game::gLevelHooks.CreatePlayer = &CCompoundPlayer::Create;
    Game::gLevelHooks.BuildTerrain = &Terrain::BuildTerrain;
    Game::gLevelHooks.LoadHintLines = &Hints::LoadHintLines;
    Game::gLevelHooks.ScriptLoad = [](const char* text, std::string* fileProblem) {
        static_cast<void>(LevelScript::Load(text, fileProblem));
    };
    Game::gLevelHooks.ScriptStart = &LevelScript::Start;
    Game::gLevelHooks.ScriptUpdate = &LevelScript::Update;
    Game::gLevelHooks.ScriptEvent = &LevelScript::HandleEvent;
    // Random decor, the path recorder and the thumbnail tool; what they load is loaded once per run.
    Game::gLevelHooks.UpdateRandomObjects = [] { static_cast<void>(UpdateRandomObjects()); };
    Game::gLevelHooks.PathRecorderStart = &PathRecorder::Start;
    Game::gLevelHooks.PathRecorderTick = &PathRecorder::Tick;
    Game::gLevelHooks.PathRecorderClose = &PathRecorder::Close;
    Precache::gDone.store(false);
    IO::ResetOpensDuringPlay();
    Tweak::gLevelShotMode = false;
    UnloadRandomObjects();
    LevelShot::ResetState();

    std::vector<std::string> commandLine{Platform::ProgramPath()};
    commandLine.insert(commandLine.end(), args.begin(), args.end());
    Platform::SetCommandLineArgs(commandLine);

    // A termination asked for while the start reads its files (the profile among them) ends the run at the
    // first message pump, with the exit save, instead of killing the process mid-start.
    Platform::InstallEndSessionSignals();
    // A failure before the first level is live tells the player why the program cannot start and ends it,
    // without a crash dump: what fails there is the installation's data, not the program.
    StartFailure::Begin(kProductName);
    if (const uint64_t stack = Platform::MainStackLimitBytes(); stack < kLeastStackBytes) {
        const std::string why = Kit::StrFormat("The stack size limit (ulimit -s) is %llu KiB; %s needs at least "
                                               "%llu KiB. Raise the limit and start it again.",
                                               static_cast<unsigned long long>(stack / 1024), kProductName,
                                               static_cast<unsigned long long>(kLeastStackBytes / 1024));
        // The box's own calls (the X library's locale and fonts) overflow a main thread's stack of some 16 KiB:
        // it is shown from a thread with a stack of its own, which the limit does not bound.
        Platform::WorkerThread teller;
        if (teller.Start([&why] { StartFailure::Stop(why); }, kLeastStackBytes))
            teller.Join();
        StartFailure::Stop(why);
    }
    // 1. The data folder becomes the current folder: every data path is relative to it.
    std::error_code error;
    std::filesystem::current_path(dataFolder, error);
    if (error) {
        ReportError("Cannot change current dir to data\n%s: %s", dataFolder.c_str(), error.message().c_str());
        return 1;
    }
    // 2. The archive beside the data folder, when there is one. Where data files were looked for, and why
    // the archive did not open, go into the message about a file the start cannot read.
    std::string archiveProblem;
    if (std::FILE* pak = std::fopen("../data.pak", "rb"))
        KezPak::gPak = KezPak::OpenPak(pak, &archiveProblem);
    else
        archiveProblem = std::filesystem::exists("../data.pak", error) ? "cannot be opened" : "does not exist";
    const std::filesystem::path dataPath = std::filesystem::current_path(error);
    IO::SetDataPlaces((dataPath.parent_path() / "data.pak").string(), archiveProblem, dataPath.string());
    // 3. and 4. The revision, the version string and the write folder.
    const Revision::SRevision revision = Revision::ReadRevision();
    const std::string version = Revision::MakeVersionString(revision);
    const bool vista = !args.empty() && args.front().rfind("-vista", 0) == 0;
    // The write folder is named after the data's revision: a start that could not read it (the archive did not
    // open, say) makes no folder for a revision it never read, and its log stays on standard error.
    if (revision.mRead)
        Kit::SetupAppDataFolder("Zorvandel", version, "KezGames", vista);
    // 5. Crash reports and the fatal-error box.
    static_cast<void>(InstallCrashDumpHandler());
    if (gObserver)
        gObserver->ErrorHandlerInstalled();
    // 6. and 7. Tweak defaults, the log file and its first lines.
    SaveTweakDefaults();
    static_cast<void>(RedirectLog());
    LogLine("Write folder: %s\n", Kit::GetAppDataFolder().c_str());
    LogLine("Production build\n");
    LogLine("_SECURE_SCL=%d\n", 0);
    LogLine("_HAS_ITERATOR_DEBUGGING=%d\n", 0);
    LogLine("Version: code %d, data %d, profile %s\n", Revision::kBuildCode, revision.mData,
            revision.mProfile.empty() ? "<none>" : revision.mProfile.c_str());
    IO::LogFileServerRefusal();
    // 8. The JPEG-2000 reader sets itself up on first use. 9. The clock's counter.
    const bool res = Platform::PerformanceFrequency() > 0;
    CHECK(res);
    // 10. to 14. Configuration, strings, the level-script state, the level list and the profiles.
    LuaConfig::Init();
    LoadTweaks();
    LoadStrings(("language/" + gLanguage + ".txt").c_str());
    LevelScript::RegisterApi();
    LevelList::Load("level_list.lua");
    // The profile is the player's own file, not the installation's: its loader keeps a damaged one aside and
    // tells the player, so a report while it loads or writes is a report in play, never a failed start.
    const auto asPlay = [](const std::function<void()>& work) {
        const bool starting = StartFailure::IsStarting();
        if (starting)
            SetErrorReportHandler(&OnFatalError);
        work();
        if (starting)
            StartFailure::Begin(kProductName);
    };
    // What its load writes (a missing profile's first save, a damaged one kept aside and replaced, an earlier
    // revision's copied in) waits for the application's one-copy check, below.
    asPlay([&revision] { PlayerProfile::StartUp(Kit::GetAppDataFolder(), revision, PlayerProfile::ESW_Held); });

    int exitCode = 0;
    {
        // 15. Every report of the run names the entry point.
        SErrorContext context("WinMain");
        // 16. The application.
        InstallImageCache();
        auto app = std::make_unique<CGameApp>();
        // The profile's writes are made once Init's one-copy check has let this copy run: a start refused there
        // (a second copy on the same folders) changes nothing of the running copy's profile.
        app->Run().AfterOneCopyCheck([&asPlay] { asPlay(&PlayerProfile::MakeStartWrites); });
        if (gObserver)
            gObserver->AppMade(*app);
        LogInfo("Initializing application\n");
        app->Init();
        // A screen saver started beside the game runs on the same saves: the game's exit saves its own view
        // of them, which this run must not overwrite.
        if (app->SavesHeldByAnotherCopy())
            PlayerProfile::HoldSaves(app->SavesHeldReason());
        // 17. The tweak window.
        std::unique_ptr<Kit::CTweakWindow> tweakWindow;
        if (app->WantsTweakWindow())
            tweakWindow = std::make_unique<Kit::CTweakWindow>(TweakRegistry());
        // 18. The leak report's test block.
        if (gTestLeak && !gTestLeakBlock)
            gTestLeakBlock = new char[kTestLeakBytes];
        // 19. The head-mounted display, when its drivers are there.
        HeadTracker::Start();
        // 20. The run; with "-prepare_data" the data were made during Init and no loop runs. The start ends
        // when the first level is live (the board says so); a run without one ends it here.
        if (app->IsPreparingData())
            app->PreTerminate();
        else
            app->Start();
        // Whichever way the run ended, no level load goes on past here (the loader thread reads and fills the
        // caches that what follows clears).
        app->StopLoading();
        StartFailure::End();
        // The profiles' save at exit.
        PlayerProfile::Shutdown();
        if (gObserver)
            gObserver->Ending(*app);

        PathRecorder::Close();
        // 21. Caches of images, animations, particles and sound names.
        ClearImageCache();
        Animation::AniDefs.clear();
        // What the precache pass loaded is gone with the caches: a later load in this process passes again.
        Precache::gDone.store(false);
        Particle::ClearSystems();
        Particle2::ClearAll();
        // The particle templates were run in the Lua state that closes below.
        Particle::gTemplatesLoaded = false;
        Sound::FadeOutAll(0.1f);
        Sound::ClearSoundIds();
        // 22. The statistics page, when an address is set.
        if (!gStatisticsAddress.empty())
            static_cast<void>(app->OpenURL(gStatisticsAddress, false));
        // 23. The application. Its destructor writes a recording, with what the teardown records: a file that
        // cannot be written fails the run, so the exit code is the one the destructor hands over.
        app->Run().HandExitCodeTo(&exitCode);
        app.reset();
        // 24. and 25. Both Lua states and the tweak window.
        LuaConfig::Shutdown();
        LevelScript::CloseState();
        tweakWindow.reset();
    }
    // 26. to 29. Tweaks, archive, head-mounted display, strings. The tweak variables go back to the values
    // they had before the run read its tweak files, so a second run in the same process starts alike.
    RestoreTweakDefaults();
    FreeTweaks();
    KezPak::ClosePak();
    IO::SetDataPlaces("", "", "");
    HeadTracker::Shutdown();
    FreeStrings();
    return exitCode;
}

}  // namespace GameMain
