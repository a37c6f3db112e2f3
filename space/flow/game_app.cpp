// The game's application object: settings, Init and Start, shut-down, images, options and debug keys.
#include "space/flow/game_app.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/stereo_output.h"
#include "framework/imagelib/image_lib.h"
#include "framework/sound/sound_manager.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/widget_manager.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/window.h"
#include "space/flow/board.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_context.h"
#include "space/flow/game_main.h"
#include "space/flow/joystick.h"
#include "space/flow/level_list.h"
#include "space/flow/mouse_look.h"
#include "space/flow/music_selection.h"
#include "space/flow/player_profile.h"
#include "space/flow/screen_mode.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"
#include "space/foundation/file_io.h"
#include "space/foundation/game_random.h"
#include "space/foundation/tweak_files.h"
#include "space/foundation/translated_format.h"
#include "space/foundation/tweak_value.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/front_end_dialog.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/main_menu.h"
#include "space/world/animation.h"
#include "space/world/manifest.h"
#include "space/world/sound.h"

bool gLogImageLoad = false;
int gDefaultDifficulty = 9;
bool gPauseOnFocusLost = true;
std::string gStatisticsAddress;
bool gTestLeak = false;

namespace {

// Tweaks of this unit that only the settings of the constructor or nothing at all read.
bool gStartFullscreen = false;
bool gAuto3D = true;
std::string gAppTitle;
bool gHiRes = false;
int gHiResWidth = 1024;
int gHiResHeight = 768;
int gSimulateCPULoad = 0;

// The registry value of the mouse-look flag.
constexpr const char* kMouseLookValue = "MouseLook";
// Debug keys: 'R' restarts the level, numeric-pad plus reads the tweak files again.
constexpr int kKeyRestart = 'R';
constexpr int kKeyNumpadPlus = 107;
// The random seed of a "-shots" run: any fixed number; changing it changes the decor in every thumbnail.
constexpr int kLevelShotSeed = 4701;

}  // namespace

void RegisterGameTweaks()
{
    TweakMap& registry = TweakRegistry();
    RegisterTweak("StartFullscreen", Tweak::CreateTweakValue(&gStartFullscreen), registry)->Group = "Debug";
    RegisterTweak("Auto3D", Tweak::CreateTweakValue(&gAuto3D), registry)->Group = "Debug";
    RegisterTweak("AppTitle", Tweak::CreateTweakValue(&gAppTitle), registry);
    RegisterTweak("LogImageLoad", Tweak::CreateTweakValue(&gLogImageLoad), registry)->Group = "Debug";
    RegisterTweak("HiRes", Tweak::CreateTweakValue(&gHiRes), registry)->Group = "Debug";
    RegisterTweak("HiResWidth", Tweak::CreateTweakValue(&gHiResWidth), registry)->Group = "Debug";
    RegisterTweak("HiResHeight", Tweak::CreateTweakValue(&gHiResHeight), registry)->Group = "Debug";
    RegisterTweak("DefaultDifficulty", Tweak::CreateTweakValue(&gDefaultDifficulty), registry)->Group = "Debug";
    RegisterTweak("TestLeak", Tweak::CreateTweakValue(&gTestLeak), registry)->Group = "Debug";
    RegisterTweak("SimulateCPULoad", Tweak::CreateTweakValue(&gSimulateCPULoad), registry)->Group = "Debug";
    RegisterTweak("PauseOnFocusLost", Tweak::CreateTweakValue(&gPauseOnFocusLost), registry);
    RegisterTweak("StatisticsAddress", Tweak::CreateTweakValue(&gStatisticsAddress), registry);
    RegisterBoardTweaks();
    RegisterFrontEndTweaks();
    RegisterMainMenuTweaks();
    RegisterLevelSelectTweaks();
}

CGameApp::CGameApp()
{
    Kit::AppIdentity& identity = Identity();
    identity.mCompanyName = "KezGames";
    identity.mFullCompanyName = "KezGames";
    identity.mProdName = "Zorvandel";
    identity.mTitle = "Zorvandel";
    // The drone's emblem; the window gets the larger of the two sizes the data holds.
    identity.mIconFile = "icon/main_icon_64";
    identity.mProductVersion = "1.0";
    identity.mRegKey = identity.mCompanyName + "\\" + identity.mProdName;
    Kit::ScreenSettings& screen = Screen();
    screen.mWidth = gHiRes ? gHiResWidth : 800;
    screen.mHeight = gHiRes ? gHiResHeight : 600;
    screen.mBitsPerPixel = 32;
    screen.mIsWindowed = false;
    screen.mCustomCursorsEnabled = true;
    SetMusicVolume(1.0);
    SetSfxVolume(1.0);
    screen.mAutoEnable3D = gAuto3D;
    // Only a value of exactly four bytes is the flag, whatever its stored type. A screen saver or the credits
    // may have switched mouse look off for a while: the player's own choice is what is kept.
    Settings().Add({.mKey = kMouseLookValue,
                    .mKind = Kit::AppSettings::EKind::Switch,
                    .mGet = [] { return MouseLook::PlayerChoice() ? 1 : 0; },
                    .mSet = [](int on) { Game::gContext.MouseLook = on != 0; },
                    .mAnyType = true});
}

CGameApp::~CGameApp()
{
    mBoard.reset();
}

void CGameApp::UpdateFrames()
{
    const int64_t start = Platform::PerformanceCounter();
    Sound::Update(0.01f);
    // While another application has the focus nothing of the game moves.
    if (GetWindowInput().IsActive())
        KitAppBase::UpdateFrames();
    if (IGameRunObserver* observer = GetGameRunObserver())
        observer->Updated(*this);
    // While the loader runs it may be reading the tweak files again, so the tweak is left alone.
    if ((!mBoard || mBoard->GetLoadState() != ELS_Loading) && gSimulateCPULoad > 0) {
        const int64_t wait = static_cast<int64_t>(gSimulateCPULoad) * Platform::PerformanceFrequency() / 1000;
        while (Platform::PerformanceCounter() - start < wait) {
        }
    }
}

void CGameApp::StopLoading()
{
    mStopEvent.store(true, std::memory_order_release);
    // The loader sees the stop event and gives up, or finishes; either way it is joined here.
    if (mBoard)
        mBoard->WaitForLoader();
}

void CGameApp::PreTerminate()
{
    StopLoading();
    if (mBoard && GetWidgetManager())
        GetWidgetManager()->RemoveWidget(mBoard.get());
    if (Kit::Dialog* menu = GetDialog(EDI_MainMenu)) {
        KillDialog(EDI_MainMenu, true, false);
        delete menu;
    }
    mBoard.reset();
    {
        std::lock_guard<std::recursive_mutex> lock(mFontLock);
        FreeFonts();
    }
    if (GetSoundManager())
        GetSoundManager()->ReleaseSounds();
}

void CGameApp::TellSettingsFileReport()
{
    // A settings file that could not be read whole was kept aside and its readable values used; one that is there
    // but cannot be read at all is left as it is and not saved over. The log says what was wrong, the player is
    // told once, as for a damaged profile.
    Platform::SSettingsFileReport report;
    if (!Platform::UserSettings().TakeFileReport(report))
        return;
    for (const std::string& problem : report.mProblems)
        LogWarn("Settings: %s\n", problem.c_str());
    if (!report.mUnreadableReason.empty()) {
        const std::filesystem::path file = Platform::UserSettings().File();
        LogWarn("The settings file '%s' cannot be read; it is left as it is and not saved in this run\n",
                file.string().c_str());
        // A formatted text is short (kTranslatedFormatBytes): the values go into the first sentence alone, the
        // file by its name (the log has its path).
        PlayerProfile::AddNotice(
            FormatTranslated("$$SETTINGS_UNREADABLE$$Your settings file %s cannot be read (%s).",
                             file.filename().string().c_str(), report.mUnreadableReason.c_str()) +
            " " +
            FormatTranslated("$$SETTINGS_LEFT_UNREAD$$It stays as it is; the default settings are used and none "
                             "are saved in this game."));
        return;
    }
    LogWarn("The settings file was damaged; it was kept as '%s'\n", report.mKeptAs.c_str());
    PlayerProfile::AddNotice(FormatTranslated(
        "$$SETTINGS_DAMAGED$$Your settings file was damaged. It is kept as %s; the settings that could be "
        "read are used.",
        std::filesystem::path(report.mKeptAs).filename().string().c_str()));
}

void CGameApp::HandleCmdLineParam(const std::string& key, const std::string& value)
{
    if (key == "-shots") {
        // The thumbnails are drawn in 2D, and so is every later run until 3D is chosen again. Stored once this
        // copy runs: a second copy refused at its one-copy check writes nothing into the running one's settings.
        Run().AfterOneCopyCheck([this] {
            const uint32_t off = 0;
            static_cast<void>(RegistryWrite("Is3D", Platform::ERVT_Dword, &off, sizeof off));
        });
        Tweak::gLevelShotMode = true;
        LoadTweakFile("level_shot_tweaks.lua");
        mLevelShots = true;
        // The thumbnails go into the data set: every run draws the same decor, so two runs write the same
        // pictures.
        Run().FixRandSeed(kLevelShotSeed);
        if (!value.empty())
            LevelList::SetSingleLevel(value);
    } else if (key == "-tweak") {
        mTweakWindow = true;
    } else if (key == "-prepare_data") {
        mPrepareData = true;
    } else if (key == "-vista") {
        // The entry point reads it from the raw command line.
    } else {
        KitAppBase::HandleCmdLineParam(key, value);
    }
}

std::vector<std::string> CGameApp::ValidCmdLineOptions() const
{
    std::vector<std::string> options = KitAppBase::ValidCmdLineOptions();
    options.insert(options.end(), {
                                      "-shots[=level]          write the level thumbnails (of one level)",
                                      "-tweak                  open the tweak window",
                                      "-prepare_data           rebuild the animation manifest",
                                      "-vista                  accepted; changes nothing",
                                  });
    return options;
}

std::string CGameApp::OwnRunWork() const
{
    if (mLevelShots)
        return "write the level thumbnails";
    if (mPrepareData)
        return "rebuild the animation manifest";
    return KitAppBase::OwnRunWork();
}

void CGameApp::Start()
{
    CHECK(!mBoard.get());
    if (mBoard)
        return;
    // A run that ended during Init (a playback refused there) has no loop: it is taken down as the loop's end
    // takes a run down, and no board begins a level load.
    if (Run().IsShutdown()) {
        PreTerminate();
        return;
    }
    mBoard = std::make_unique<CBoard>(this);
    mBoard->Resize(0, 0, Screen().mWidth, Screen().mHeight);
    if (GetWidgetManager())
        GetWidgetManager()->AddWidget(mBoard.get());
    KitAppBase::Start();
}

void CGameApp::Init()
{
    mSwitchingScreenMode = false;
    mStopEvent.store(false, std::memory_order_release);
    KitAppBase::Init();
    // A damaged settings file is kept aside once the one-copy check let this copy run (Init's start).
    TellSettingsFileReport();
    // The main thread's numbers follow the framework's seed (a demo's while it plays).
    GameRandom::Seed(static_cast<uint32_t>(Run().GetRandSeed()));
    Manifest::LoadOrBuild(mPrepareData);
    if (mPrepareData)
        Animation::ExportAtlases();
    LoadTweaks();
    Game::gContext.Difficulty = gDefaultDifficulty;
    Game::gContext.Joystick = Joystick::Init();
    Game::gContext.LevelShotMode = mLevelShots;
    const char* fontNames[kNumGameFonts] = {"standard", "header", "hud", "couriernew8"};
    for (int i = 0; i < kNumGameFonts; ++i) {
        LoadFont(fontNames[i], this, i);
        std::lock_guard<std::recursive_mutex> lock(mFontLock);
    }
    // What generation 1 stamps (the cursor and the preload's common set) stays for the whole run.
    Animation::gLoadGeneration.store(1, std::memory_order_release);
    Animation::gLevelLoading.store(true, std::memory_order_release);
    Animation::GetAniDef("cursor_arrow");
    Animation::Preload(nullptr, [](void*, int) { return true; });
    PlayMusic("menu");
}

bool CGameApp::ChangeDirHook(const std::string&)
{
    // The entry point made the data folder current.
    return true;
}

Kit::DDImage* CGameApp::GetImage(const std::string& fileName, bool commitBits)
{
    const std::string name = ImageNameWithoutExtension(fileName);
    const std::string cachedPath = Kit::GetAppDataFolder() + "cached/" + name + ".tga";
    auto opens = [](const std::string& path) { return IO::OpenFile(path.c_str()) != nullptr; };
    std::string source;
    bool cacheIt = false;
    if (opens(cachedPath)) {
        source = cachedPath;
    } else if (Kit::DDImage* png = KitAppBase::GetImage(name + ".png", commitBits)) {
        return png;
    } else if (opens(name + ".tga")) {
        source = name + ".tga";
    } else if (opens(name + ".jp2")) {
        source = name + ".jp2";
        cacheIt = true;
    } else {
        return nullptr;
    }
    std::unique_ptr<ImageLib::Image> aLoadedImage = ImageLib::GetImage(source, true);
    if (!aLoadedImage) {
        // There, but it does not decode (a damaged archive entry): named with why.
        ReportError("The picture %s cannot be loaded:\n%s", source.c_str(),
                    IO::DescribeUnreadable(source.c_str()).c_str());
        return nullptr;
    }
    auto* image = new Kit::DDImage(Kit::DDInterface::GetAppDisplay());
    image->mFilePath = name;
    image->SetBits(aLoadedImage->GetBits(), aLoadedImage->GetWidth(), aLoadedImage->GetHeight(), commitBits);
    if (cacheIt) {
        // The next start reads the quick copy instead of decoding the JPEG-2000 file again.
        Kit::MkDir(Kit::GetFileDir(cachedPath));
        if (!ImageLib::WriteTGAImage(cachedPath, *aLoadedImage))
            LogWarn("Cannot write the image cache '%s'\n", cachedPath.c_str());
    }
    return image;
}

void CGameApp::SwitchScreenMode(bool wantWindowed, bool want3D, bool force)
{
    const bool is3D = GetDisplay() && GetDisplay()->Is3D();
    const bool change = wantWindowed != Screen().mIsWindowed || want3D != is3D || force;
    // The pointer keeps its place in the logical screen across the switch.
    const ScreenMode::SPoint logical = PointerInLogicalScreen();
    // Focus changes during the switch open no options; the switch itself does below.
    mSwitchingScreenMode = true;
    KitAppBase::SwitchScreenMode(wantWindowed, want3D, force);
    mSwitchingScreenMode = false;
    if (mBoard && change) {
        Joystick::Release();
        Game::gContext.Joystick = Joystick::Init();
        if (mBoard->CanOpenOptions())
            mBoard->OpenOptions();
    }
    PlacePointerInLogicalScreen(logical);
}

ScreenMode::SPoint CGameApp::PointerInLogicalScreen()
{
    // The window layer keeps the pointer in the window's client coordinates, and the client area is the logical
    // screen in either mode: a full-screen window's origin is (0, 0) and its picture is scaled onto the display
    // by the window layer, so the pointer is already logical there and must not be scaled again.
    const Platform::IntPoint cursor = Platform::GetCursorPos();
    const Platform::IntPoint origin = GetMainWindow() ? GetMainWindow()->ClientToScreen({0, 0}) : Platform::IntPoint{};
    return {cursor.x - origin.x, cursor.y - origin.y};
}

void CGameApp::PlacePointerInLogicalScreen(ScreenMode::SPoint logical)
{
    const Platform::IntPoint origin = GetMainWindow() ? GetMainWindow()->ClientToScreen({0, 0}) : Platform::IntPoint{};
    Platform::SetCursorPos({origin.x + logical.mX, origin.y + logical.mY});
}

bool CGameApp::DrawDirtyStuff()
{
    const bool drawn = KitAppBase::DrawDirtyStuff();
    if (IGameRunObserver* observer = GetGameRunObserver())
        observer->Drawn(*this);
    return drawn;
}

void CGameApp::DrawOverlay(Kit::Graphics* g)
{
    if (mBoard && !Game::gContext.LevelShotMode && gStereoActive == 0 && GetWidgetManager())
        mBoard->DrawCursor(g, GetWidgetManager()->mLastMouseX, GetWidgetManager()->mLastMouseY);
}

Kit::Widget* CGameApp::GetFallbackWidget()
{
    return mBoard.get();
}

void CGameApp::LostFocus()
{
    // The board's load state first: while the loader runs the tweaks may be being read again.
    if (mBoard && mBoard->GetLoadState() != ELS_Loading && gPauseOnFocusLost && mBoard->CanOpenOptions())
        mBoard->OpenOptions();
}

bool CGameApp::DebugKeyDownImmediate(int key, bool ctrl, bool)
{
    if (!ctrl)
        return false;
    // During a load the level and the tweaks belong to the loader.
    if (!mBoard || mBoard->GetLoadState() == ELS_Loading)
        return false;
    if (key == kKeyRestart) {
        mBoard->ResetLevel();
        return true;
    }
    if (key == kKeyNumpadPlus) {
        LoadTweaks();
        return true;
    }
    return false;
}
