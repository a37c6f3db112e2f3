// The board: level loads on the loader thread, the per-update work, the fixed game ticks run from its draw,
// and the loading screen.
#include "space/flow/board.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "framework/app/kit_app_base.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/stereo_output.h"
#include "framework/widgets/widget_manager.h"
#include "platform/clock.h"
#include "space/flow/cinematic.h"
#include "space/flow/hud.h"
#include "space/flow/minimap.h"
#include "space/flow/level_list.h"
#include "space/flow/level_thumbnail.h"
#include "space/flow/precache.h"
#include "space/flow/level_hooks.h"
#include "space/flow/game_context.h"
#include "space/flow/level_load.h"
#include "space/flow/game_app.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_main.h"
#include "space/flow/head_tracker.h"
#include "space/flow/joystick.h"
#include "space/flow/logo_sequence.h"
#include "space/flow/player_profile.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"
#include "space/foundation/file_io.h"
#include "space/foundation/game_random.h"
#include "space/foundation/localize.h"
#include "space/foundation/start_failure.h"
#include "space/foundation/tweak_files.h"
#include "space/foundation/tweak_value.h"
#include "space/objects/object_tick.h"
#include "space/objects/player_interface.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_button.h"
#include "space/ui/help_dialog.h"
#include "space/ui/options_dialog.h"
#include "space/ui/question_mark_dialog.h"
#include "space/ui/ui_layout.h"
#include "space/world/animation.h"
#include "space/world/camera.h"
#include "space/world/command_buffer.h"
#include "space/world/fake_3d_item.h"
#include "space/world/image_lookup.h"
#include "space/world/particle.h"
#include "space/world/particle2.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/sound.h"
#include "space/world/starfield.h"
#include "space/world/world_clock.h"

CBoard* gBoard = nullptr;
float gScreenWidth = static_cast<float>(ScreenMode::kLogicalWidth);
float gScreenHeight = static_cast<float>(ScreenMode::kLogicalHeight);

int gCinematicMode = 0;
int gCinematicFPS = 30;
bool gCaptureCinematic = false;
bool gPrintLevelPerformance = false;
float gMainMenuCameraOffset = -150.0f;
bool gWaitForLogos = true;
bool gSkipMainMenu = false;
bool gNoDrawMode = false;
bool gClearFrameBuffer = false;
bool gDrawBackground = true;
bool gDrawIngameUI = true;

namespace {
// Tweaks that exist for the tweak files but change nothing.
int gBgScrollTime = 120;
bool gSmoothDisplaySpeed = true;
bool gEnableStats = false;
bool gDrawTargetSector = false;
float gComboMsgTime = 1.0f;
}  // namespace

void RegisterBoardTweaks()
{
    TweakMap& registry = TweakRegistry();
    RegisterTweak("CinematicMode", Tweak::CreateTweakValue(&gCinematicMode), registry);
    RegisterTweak("CinematicFPS", Tweak::CreateTweakValue(&gCinematicFPS), registry);
    RegisterTweak("CaptureCinematic", Tweak::CreateTweakValue(&gCaptureCinematic), registry);
    RegisterTweak("PrintLevelPerformance", Tweak::CreateTweakValue(&gPrintLevelPerformance), registry);
    RegisterTweak("BgScrollTime", Tweak::CreateTweakValue(&gBgScrollTime), registry);
    RegisterTweak("SmoothDisplaySpeed", Tweak::CreateTweakValue(&gSmoothDisplaySpeed), registry);
    RegisterTweak("MainMenuCameraOffset", Tweak::CreateTweakValue(&gMainMenuCameraOffset), registry);
    RegisterTweak("WaitForLogos", Tweak::CreateTweakValue(&gWaitForLogos), registry);
    RegisterTweak("SkipMainMenu", Tweak::CreateTweakValue(&gSkipMainMenu), registry)->Group = "Debug";
    RegisterTweak("EnableStats", Tweak::CreateTweakValue(&gEnableStats), registry);
    RegisterTweak("NoDrawMode", Tweak::CreateTweakValue(&gNoDrawMode), registry);
    RegisterTweak("ClearFrameBuffer", Tweak::CreateTweakValue(&gClearFrameBuffer), registry);
    RegisterTweak("DrawBackground", Tweak::CreateTweakValue(&gDrawBackground), registry);
    RegisterTweak("DrawIngameUI", Tweak::CreateTweakValue(&gDrawIngameUI), registry);
    RegisterTweak("DrawTargetSector", Tweak::CreateTweakValue(&gDrawTargetSector), registry);
    RegisterTweak("ComboMsgTime", Tweak::CreateTweakValue(&gComboMsgTime), registry);
}

namespace {

// Half the eye offset of stereo output in pixels: the fake-3D shift per unit of depth times a depth of 200.
constexpr float kStereoShift = Fake3D::kEyeShift * 200.0f;
// The space bar's virtual key, Escape's and the free-camera debug key's.
constexpr int kKeySpace = 32;
constexpr int kKeyEscape = 27;
constexpr int kKeyFreeCamera = 'G';
// Damage dealt when the free camera hands control back to the drone (health points).
constexpr int kFreeCameraDamage = 30;
// Dialog number of the quit question.
// Twice the joystick pointer's reach from the screen's centre at the stick's full throw (pixels): three
// quarters of the screen's width and height.
constexpr int kStickReachX = ScreenMode::kLogicalWidth * 3 / 2;
constexpr int kStickReachY = ScreenMode::kLogicalHeight * 3 / 2;

bool LogosShowing()
{
    return !LogoSequence::IsDone();
}

// Trampolines from the C-style callbacks to the board.
void LateLoadWarning(void* board, std::string name)
{
    static_cast<CBoard*>(board)->ShowWarning(name);
}

// The tutorial replay's pointer: the button going down, held down, coming up.
constexpr std::array<const char*, 3> kReplayPointers = {"mouse_down", "mouse_hold_down", "mouse_up"};
// The scan-line veil drawn over the board while a replay pointer shows.
constexpr const char* kReplayVeil = "interlace";

bool BoardInPlay()
{
    const CBoard* board = gBoard;
    return board && board->InPlay();
}

int LevelEnded(void* board, EGameEndReason reason, Game::SLevelResult* result)
{
    static_cast<CBoard*>(board)->OnLevelEnd(reason, result ? *result : Game::SLevelResult());
    return 0;
}

// What the profile store has to tell the player (a damaged file kept aside, saves that fail), in the game's
// own message box over whatever is open, one box at a time. A demo's playback shows no such box, which the
// recorded run did not have: the recorded clicks would close it instead of reaching the menu they were made
// in, and the playback would leave its recording. The log keeps the notice, and the player is told when the
// playback ends, in the system's box at the run's end.
void ShowProfileNotice(Kit::KitAppBase& app)
{
    if (app.GetDialog(EDI_MessageBox))
        return;
    const std::string notice = PlayerProfile::TakeNotice();
    if (notice.empty())
        return;
    if (app.Demo().IsPlaying()) {
        LogWarn("Not shown while a demo plays: %s\n", notice.c_str());
        PlayerProfile::TellAtExit(notice);
        return;
    }
    LogToldPlayer(notice);
    COptionsDialog::OpenMessageBox(notice.c_str(), nullptr, nullptr);
}

// A failed check whose wording is the board's own; the count is set right so the game can go on.
void CheckPauseNotNegative(int& pauseCount)
{
    if (pauseCount < 0) {
        REPORT_FAILED_CHECK("Pause >= 0");
        pauseCount = 0;
    }
}

}  // namespace

Vector2 CBoard::DrawnPlayerPos()
{
    if (!gPlayerEntity)
        return Vector2();
    const Vector2& prev = gPlayerEntity->GetPrevPos();
    return prev + (gPlayerEntity->GetPos() - prev) * gInterpolation;
}

namespace {

bool PreloadProgress(void* board, int percent)
{
    return static_cast<CBoard*>(board)->SetLoadProgress(percent);
}

// Fills the board with black at the alpha (0 to 255).
void FillBlack(Kit::Graphics* g, int width, int height, int alpha)
{
    g->mColor = Kit::Color(0, 0, 0, alpha);
    g->FillRect(0, 0, width, height);
}

}  // namespace

CBoard::CBoard(CGameApp* app) : mApp(app)
{
    mLastRealTime = Platform::TimeMs();
    mLevelStartCounter = Platform::PerformanceCounter();
    gBoard = this;
    Animation::gLateLoadCallback = {&LateLoadWarning, this};
    IO::SetPlayCheck(&BoardInPlay);
}

CBoard::~CBoard()
{
    // A load still running must end before the fields it writes go.
    mLoader.Join();
    mSkipButton.reset();
    if (gBoard == this) {
        gBoard = nullptr;
        IO::SetPlayCheck(nullptr);
    }
    Animation::gLateLoadCallback = {};
    mHUD.reset();
    if (Game::gContext.LevelEndUserData == this) {
        Game::gContext.OnLevelEndCallback = nullptr;
        Game::gContext.LevelEndUserData = nullptr;
    }
}

void CBoard::AddedToManager(Kit::WidgetManager* manager)
{
    Kit::Widget::AddedToManager(manager);
    mMouseInput = true;
    mReplayCursor = 0;
    mPauseCount = 0;
    mControlMode = 1;
    Game::gContext.LevelEndUserData = this;
    Game::gContext.OnLevelEndCallback = &LevelEnded;
    gScreenWidth = static_cast<float>(mWidth);
    gScreenHeight = static_cast<float>(mHeight);
    gCamera.ScreenWidth = gScreenWidth;
    gCamera.ScreenHeight = gScreenHeight;
    mMousePos[0] = mMousePos[1] = 0;
    mPrevMousePos[0] = mPrevMousePos[1] = 0;
    mAimTarget = mPrevAimTarget = Vector2();
    mDragCamera = false;
    mZoom = static_cast<float>(std::max(mWidth, mHeight));
    mHUD = std::make_unique<CHUD>();
    mFramesDrawn = 0;
    LogoSequence::Load();
    mTicked = false;
    mSkipButton = std::make_unique<CButton>(0, this);
    manager->AddWidget(mSkipButton.get());
    mSkipButton->mLabel = "Skip";
    // Top right, 10 pixels in from the edge and below the score: the bottom left is the minimap's.
    mSkipButton->Resize(mWidth - 202, 74, 192, 64);
    mSkipButton->SetVisible(false);
    mSkipButton->mButtonImage = GetCachedImage("dialog_button_start");
    mSkipButton->mDownImage = GetCachedImage("dialog_button_start_down");
    mSkipButton->mOverImage = GetCachedImage("dialog_button_start_over");
    mCursor = Animation::GetAniDef("cursor_arrow");
    mSlowMotion = false;
    mSlowAmount = 0;
    mLookOffset = Vector2();
    mDrawWorld = true;
    if (gSkipMainMenu) {
        if (PlayerProfile::GetUserCount() > 0)
            PlayerProfile::SetActiveUser(0);
        mPendingLevel.clear();
        DoNextLevel(false);
        return;
    }
    Sound::StopAll();
    mPendingLevel = "main_menu";
    Game::gContext.Difficulty = 9;
    const bool started = DoNextLevel(true);
    CHECK(started);
    mMenuRequest = EMR_MainMenu;
}

void CBoard::RemovedFromManager(Kit::WidgetManager* manager)
{
    mLoader.Join();
    Game::UnloadLevel();
    if (mSkipButton)
        manager->RemoveWidget(mSkipButton.get());
    mHUD.reset();
    // The logo pictures are the application's images: they go with the board, before the application.
    LogoSequence::Skip();
    Sound::StopAll();
    Kit::Widget::RemovedFromManager(manager);
}

bool CBoard::DoNextLevel(bool threaded)
{
    mLoadState = ELS_Loading;
    mLoadingLevel = mPendingLevel;
    mLoadProblem.clear();
    if (mSkipButton)
        mSkipButton->SetVisible(false);
    if (gPrintLevelPerformance) {
        const double seconds = static_cast<double>(Platform::PerformanceCounter() - mLevelStartCounter) /
                               static_cast<double>(Platform::PerformanceFrequency());
        LogLine("\n\n(PERF)Level avg FPS:%f\n\n", seconds > 0.0 ? mFramesDrawn / seconds : 0.0);
    }
    // Tweak edits take effect at every level start; read here, before the loader runs, since the main
    // thread goes on reading tweaks while the loader works.
    LoadTweaks();
    if (threaded) {
        mLoadingDraws = 0;
        mLoader.StartThreaded([this] { return LoadLevelBody(); });
        return true;
    }
    mLoadState = mLoader.RunInline([this] { return LoadLevelBody(); });
    // The debug start loads its level here: once it is live, later failures are reported as in play.
    if (mLoadState == ELS_Live)
        StartFailure::End();
    return mLoadState == ELS_Live;
}

bool CBoard::LoadLevelBody()
{
    IGameRunObserver* observer = GetGameRunObserver();
    if (observer)
        observer->LoadBegins();
    // Told on every way out of the load.
    struct SLoadEnds {
        IGameRunObserver* mObserver;
        ~SLoadEnds()
        {
            if (mObserver)
                mObserver->LoadEnds();
        }
    } loadEnds{observer};
    Precache::Run();
    CGameApp* app = mApp;
    if (app && app->StopRequested())
        return true;
    ++mLevelGeneration;
    // The loader draws its own numbers, the same in a recorded run and its playback.
    GameRandom::Seed(static_cast<uint32_t>(app ? app->Run().GetRandSeed() : 0) + static_cast<uint32_t>(mLevelGeneration));
    Animation::gLoadGeneration.store(mLevelGeneration, std::memory_order_release);
    Animation::gLevelLoading.store(true, std::memory_order_release);
    mMenuCameraOffset = Vector2();
    SErrorContext context("loading level '%s'", mLoadingLevel.c_str());
    if (!Game::LoadNextLevel(mLoadingLevel, &mLoadProblem)) {
        Animation::Preload(this, &PreloadProgress);
        return false;
    }
    mBackground = Game::gContext.Back.empty() ? nullptr : Animation::GetAniDef("bg/" + Game::gContext.Back);
    mUIMask = -1;
    // What the board draws by name over a level is loaded with it.
    Starfield::Load();
    for (const char* name : kReplayPointers)
        static_cast<void>(GetCachedImage(name));
    static_cast<void>(GetCachedImage(kReplayVeil));
    Minimap::Init();
    if (mHUD)
        mHUD->StartLevel();
    ResetLevel(false);
    Particle::DeleteReleasedFrames();
    Scene::ResetAll();
    Game::StartLevel(true);
    Animation::Preload(this, &PreloadProgress);
    mFireHeld = false;
    mFirePressed = false;
    mTicked = false;
    return true;
}

bool CBoard::SetLoadProgress(int percent)
{
    mLoader.SetPercent(percent);
    CGameApp* app = mApp;
    return !(app && app->StopRequested());
}

void CBoard::LoadMainMenu(bool levelSelect)
{
    Sound::StopAll();
    mPendingLevel = "main_menu";
    Game::gContext.Difficulty = 9;
    const bool load_res = DoNextLevel(true);
    CHECK(load_res);
    mMenuRequest = levelSelect ? EMR_LevelSelect : EMR_MainMenu;
}

void CBoard::RequestNextLevel()
{
    if (mWidgetManager)
        mWidgetManager->SetFocus(this);
    RequestLevel("");
    mMenuCameraOffset.y = 0.0f;
}

void CBoard::ResetLevel(bool reloadTweaks)
{
    mMouseInput = true;
    mReplayCursor = 0;
    mViewPos = gPlayerEntity ? gPlayerEntity->GetPos() : Vector2();
    mAccumulators = {};
    mLookOffset = Vector2();
    mSlowMotion = false;
    mLinkRamp = 0;
    mSlowAmount = 0;
    mResumeRamp = 0;
    // A press made before a restart is not the restarted level's.
    mFirePressed = false;
    // A (re)start: what it reads is the level's load, not play.
    mPlayPhase = EPP_NotStarted;
    if (reloadTweaks)
        LoadTweaks();
    if (mHUD)
        mHUD->StartLevel();
}

void CBoard::Update()
{
    Kit::KitAppBase* app = Kit::gKitAppBase;
    const bool logos = LogosShowing();
    if (app) {
        // Stereo output only in full screen, and there when the player wants it.
        if (app->Screen().mIsWindowed)
            gStereoRequested = 0;
        else if (HeadTracker::gStereoWanted)
            gStereoRequested = 1;
        // The pointer is held in the window only while it steers the drone in a running level: in the front
        // end (its screen saver included) the player must be able to reach the window's close button.
        app->GetWindowInput().SetClipCursor(PlayingLevel() && mPauseCount == 0 && mMouseInput && !Game::gContext.Joystick &&
                           gCinematicMode != 2);
    }
    if (logos)
        LogoSequence::Update();

    if (mLoadState == ELS_Loading) {
        // Asked at every loading update, so a demo adopts the result at the update it was recorded at.
        mLoadState = mLoader.Poll();
        if (mLoadState == ELS_Failed && mLoadingLevel == "main_menu") {
            // Without the menu level there is nothing to fall back to: report it once, saying what is wrong with
            // its files, and end the run.
            ReportError("%s", mLoadProblem.empty() ? "Cannot load level 'main_menu'" : mLoadProblem.c_str());
            mLoadState = ELS_Live;
            mMenuRequest = EMR_None;
            if (mApp)
                mApp->EndWithFailure();
            return;
        }
        // The first level live ends the program's start: later failures are reported as in play.
        if (mLoadState == ELS_Live)
            StartFailure::End();
        MarkDirty();
        return;
    }
    if (LogosShowing()) {
        if (gWaitForLogos) {
            MarkDirty();
            return;
        }
        LogoSequence::Skip();
    }
    if (mLoadState == ELS_Live && mMenuRequest != EMR_None) {
        if (app) {
            if (mMenuRequest == EMR_LevelSelect)
                Game::Shell().OpenLevelSelect();
            else
                Game::Shell().OpenMainMenu();
        }
        mMenuRequest = EMR_None;
        mMenuCameraOffset.y = gMainMenuCameraOffset;
        mFramesDrawn = 0;
    }
    if (mLoadState == ELS_Live && app)
        ShowProfileNotice(*app);
    if (mLoadState == ELS_Failed) {
        // A level whose files are damaged or missing: the player is told which, and is back at the menu.
        if (!mLoadProblem.empty())
            Game::Shell().ShowError(std::exchange(mLoadProblem, std::string()));
        LoadMainMenu(false);
        return;
    }
    if (app && !app->GetWindowInput().IsActive())
        return;
    if (mLoadRequest) {
        mLoadRequest = false;
        DoNextLevel(true);
        return;
    }
    if (!gPlayer) {
        // No drone yet, but the level's scene still moves: it is drawn, and so stepped, every frame.
        MarkDirty();
        return;
    }
    ++mUpdateCnt;
    if (mHUD)
        mHUD->Update(mPauseCount != 0);
    bool slowKey = mSpaceHeld;
    if (Game::gContext.Joystick) {
        Joystick::Poll();
        // The stick's full throw (1000) reaches three quarters of the screen from its centre.
        int x = SViewport::kCentreX;
        int y = SViewport::kCentreY;
        if (Joystick::gX != 0 || Joystick::gY != 0) {
            x = std::clamp(SViewport::kCentreX + (Joystick::gX * kStickReachX / 1000) / 2, 0, ScreenMode::kLogicalWidth);
            y = std::clamp(SViewport::kCentreY + (Joystick::gY * kStickReachY / 1000) / 2, 0, ScreenMode::kLogicalHeight);
        }
        SetMousePos(x, y);
        if (Joystick::gButton0 == Joystick::EBS_Pressed)
            SetFireHeld();
        else if (Joystick::gButton0 == Joystick::EBS_Released)
            ClearFireHeld();
        slowKey = slowKey || Joystick::gButton1 == Joystick::EBS_Pressed || Joystick::gButton1 == Joystick::EBS_Held;
    }
    const Vector2 pointer = mSlowMotion ? SViewport::PixelOffset(mMousePos[0], mMousePos[1]) : Vector2();
    mLookOffset = mLookOffset * 0.95f + pointer * 0.05f;
    mLinkRamp = gPlayer->GetLinkedStickPoint() ? std::min(mLinkRamp + 1, 10) : std::max(mLinkRamp - 1, 0);
    const bool wasSlow = mSlowMotion;
    mSlowMotion = slowKey && GameState == EGS_Playing && mPauseCount == 0;
    if (mSlowMotion && !wasSlow)
        HeadTracker::Recentre();
    mSlowAmount = mSlowMotion ? std::min(mSlowAmount + 2, 150) : std::max(mSlowAmount - 2, 0);
    if (mResumeRamp != 0)
        --mResumeRamp;
    // The low-health warning sounds once per 50 sound frames while the drone is in play.
    if (mPauseCount == 0 && GameState == EGS_Playing)
        gPlayer->UpdateHealthWarning();
    if (!app || app->GetWindowInput().IsActive())
        MarkDirty();
}

double CBoard::StepSimulation()
{
    Kit::KitAppBase* app = Kit::gKitAppBase;
    double dt = 0.0;
    if (gCinematicMode == 2 && gCaptureCinematic && gCinematicFPS > 0) {
        dt = 1.0 / gCinematicFPS;
    } else if (app && app->Demo().IsActive()) {
        // A demo's time is its updates, never the wall clock: the ticks per draw are the same in both runs.
        dt = std::max(SimStep::DemoFrameTime(app->Clock().UpdateCount() - mLastStepUpdate), SimStep::kMinFrameSeconds);
        mLastRealTime = Platform::TimeMs();
    } else {
        dt = SimStep::MeasureFrameTime(mLastRealTime);
    }
    if (app)
        mLastStepUpdate = app->Clock().UpdateCount();

    SimStep::SStepInput input;
    input.mFrameSeconds = dt;
    input.mDifficultyFactor = Game::GetDifficultyFactor();
    input.mPauseCount = mPauseCount;
    input.mSlowAmount = mSlowAmount;
    input.mResumeRamp = mResumeRamp;
    input.mInterpolate = mInterpolate;
    SimStep::SStepHooks hooks;
    hooks.mTimerTick = [] {
        if ((GameState == EGS_Playing && Game::gContext.GoalSystemEnabled) ||
            (GameState == EGS_Finishing && Game::gKeepTimer))
            ++Game::gContext.ElapsedTicks;
    };
    hooks.mTick = [this] {
        Tick();
        return mLoadRequest;
    };
    const double gained = SimStep::Advance(mAccumulators, input, hooks, gInterpolation);
    // A paused step leaves the view where it was.
    if (mPauseCount == 0)
        mViewPos = gCamera.PrevViewPos + (gCamera.ViewPos - gCamera.PrevViewPos) * gInterpolation;
    return gained;
}

void CBoard::Tick()
{
    DebugDraw::AddView(mViewPos, mZoom);
    if (mPauseCount != 0 || mControlMode != 1)
        return;
    int notStarted = EPP_NotStarted;
    mPlayPhase.compare_exchange_strong(notStarted, EPP_Playing);
    if (gCinematicMode != 2) {
        // From the camera at this tick, one world unit per pixel: the drawn view lags it by the interpolation.
        mAimTarget = SViewport::Unzoomed(gCamera.ViewPos).PixelToWorld(mMousePos[0], mMousePos[1]);
    }
    // The button as it is held, or down since the last tick though let go again: a click between two ticks
    // reaches the drone as one tick held and the next released.
    const bool pressed = std::exchange(mFirePressed, false);
    bool fire = mFireHeld || pressed;
    if (gCinematicMode == 1 || gCinematicMode == 2)
        RecordOrReplayInput(fire);
    if (gPlayer)
        gPlayer->SetControl(mAimTarget, fire);
    Physics::Step();
    UpdateDynamicObjects();
    ++gTickCount;
    Particle2::UpdateAll(0.01f);
    Game::Tick();
    mTicked = true;
    if (IGameRunObserver* observer = GetGameRunObserver(); observer && mApp)
        observer->Ticked(*mApp);
}

void CBoard::RecordOrReplayInput(bool& fire)
{
    const bool record = gCinematicMode == 1;
    if (!mCinematicFile) {
        const std::string path = Kit::GetAppDataFolder() + "cinematic";
        mCinematicFile = record ? Cinematic::CCinematicFile::Create(Kit::ToSystemPath(Kit::GetAppDataFolder()), "cinematic")
                                : Cinematic::CCinematicFile::Open(path, false);
        if (!mCinematicFile) {
            if (!mCinematicOpenLogged)
                LogWarn("Cannot open the input recording '%s'\n", path.c_str());
            mCinematicOpenLogged = true;
            return;
        }
    }
    Physics::IBody* body = gPlayerEntity ? gPlayerEntity->GetBody() : nullptr;
    // The drone as the tick begins: what a recording writes, and what a replayed field cut short keeps.
    Cinematic::SFrame frame;
    frame.mAimTarget = mAimTarget;
    frame.mFireHeld = fire;
    if (gPlayerEntity)
        frame.mPlayerPos = gPlayerEntity->GetPos();
    if (body)
        frame.mPlayerVelocity = body->GetVelocity();
    if (record) {
        mCinematicFile->Write(frame);
        return;
    }
    mPrevAimTarget = mAimTarget;
    if (mCinematicEnded)
        return;
    const Cinematic::SReadResult read = mCinematicFile->Read(frame);
    // This tick's physics step moves the drone by its velocity over one tick at its time scale.
    if (!Cinematic::InWorld(frame, body ? kObjectTick * body->GetTimeScale() : 0.0f)) {
        // Numbers no level holds: the file is not a recording from here on.
        LogWarn("The input recording is broken at tick %d: the replay ends there\n", gTickCount);
        mCinematicEnded = true;
        return;
    }
    mAimTarget = frame.mAimTarget;
    // The replay steers the button too; past the file's end the board's own stands.
    if (read.mFire) {
        mFireHeld = frame.mFireHeld;
        fire = mFireHeld;
    }
    if (read.mPlayerPos && gPlayerEntity)
        gPlayerEntity->SetPos(frame.mPlayerPos);
    if (read.mPlayerVelocity && body)
        body->SetVelocity(frame.mPlayerVelocity);
}

void CBoard::UpdateDynamicObjects()
{
    Scene::gDynamics.Update();
}

void CBoard::Draw(Kit::Graphics* g)
{
    if (mFramesDrawn == 0)
        mLevelStartCounter = Platform::PerformanceCounter();
    ++mFramesDrawn;
    // In stereo output each eye sees the board shifted by half the eye offset (pixels).
    const bool stereo = gStereoActive != 0;
    const float eyeShift = stereo ? (gStereoEye == 0 ? -kStereoShift : kStereoShift) : 0.0f;
    g->mTransX += eyeShift;
    DrawContents(g, stereo && gStereoEye == 1);
    g->mTransX -= eyeShift;
}

void CBoard::DrawContents(Kit::Graphics* g, bool secondEye)
{
    if (mLoadState == ELS_Loading || LogosShowing()) {
        DrawLoadingScreen(g);
        return;
    }
    // The game steps once per frame: not again for the second eye. The particles move by the game time
    // the step covered (s), none when it did not run.
    double gameSeconds = 0.0;
    if (mControlMode == 1 && !Game::gContext.LevelShotMode && !secondEye)
        gameSeconds = StepSimulation() * Game::GetDifficultyFactor();
    if (mLoadRequest || gNoDrawMode)
        return;
    if (gClearFrameBuffer)
        FillBlack(g, mWidth, mHeight, 255);
    g->mFont = gFonts[0];

    const Vector2 view = ViewCentre();
    DebugDraw::AddView(view, mZoom);
    if (!mDrawWorld)
        return;

    const float width = static_cast<float>(mWidth);
    const float height = static_cast<float>(mHeight);
    Animation::BuildVisibleLists(view, width, height);
    // A fully faded screen shows only what is drawn on top of the HUD.
    if (mHUD && mHUD->GetFullscreenFade() == 255) {
        FillBlack(g, mWidth, mHeight, 255);
        Animation::DrawHudTopList(width, height, view, *g);
        TakeLevelShot(g);
        return;
    }
    if (gDrawBackground) {
        DrawBackground(g, false);
        Starfield::Draw(view, g);
    }
    Animation::DrawVisibleList(view, *g, width, height);
    Particle::UpdateAndDraw(g, view, static_cast<float>(gameSeconds), gInterpolation);
    if (gStereoActive != 0 && mWidgetManager)
        DrawCursor(g, mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
    if (mHUD)
        mHUD->DrawStatusTexts(g, view, static_cast<unsigned>(mUIMask));
    if (gDrawIngameUI)
        DrawOverlayUI(g);
    Animation::DrawHudTopList(width, height, view, *g);
    if (Scene::gDebugScene)
        Scene::DebugDrawTree(0);
    DebugDraw::Flush(*g);
    if (!mInterpolate) {
        if (Kit::Font* font = gFonts[3]) {
            g->mFont = font;
            g->mColor = Kit::Color::White;
            g->DrawString("Interpolation disabled", 0, mHeight - font->GetDescent());
        }
    }
    TakeLevelShot(g);
}

void CBoard::TakeLevelShot(Kit::Graphics* g)
{
    if (!Game::gContext.LevelShotMode)
        return;
    // The shell's resource-loading thread has no work in this game, but a tile still waits for its end.
    if (Kit::gKitAppBase && Kit::gKitAppBase->Loader().Busy())
        return;
    LevelShot::Capture(this, g);
}

Vector2 CBoard::ViewCentre() const
{
    Vector2 view;
    if (Game::gContext.LevelShotMode) {
        view = mMenuCameraOffset;
    } else {
        view = mViewPos + mMenuCameraOffset + mLookOffset;
        // The drone stays on the screen whatever the offsets: at most half the board from the centre.
        if (gPlayerEntity) {
            const Vector2 player = DrawnPlayerPos();
            const float halfWidth = static_cast<float>(mWidth) * 0.5f;
            const float halfHeight = static_cast<float>(mHeight) * 0.5f;
            view.x = std::clamp(view.x, player.x - halfWidth, player.x + halfWidth);
            view.y = std::clamp(view.y, player.y - halfHeight, player.y + halfHeight);
        }
    }
    view = Vector2(std::floor(view.x), std::floor(view.y));
    return view;
}

void CBoard::DrawBackground(Kit::Graphics* g, bool force)
{
    // During a load the loader thread owns the background (menus behind the loading screen still draw).
    if (mLoadState != ELS_Live || !mBackground)
        return;
    if (!IsHighLOD() && !force) {
        FillBlack(g, mWidth, mHeight, 255);
        return;
    }
    const float blur = Game::gContext.BlurAmount;
    if (blur > 0.0001f) {
        // The damage blur: earlier frames show through a see-through background tinted with the blur colour.
        Kit::Color tint(Game::gContext.BlurColor);
        tint.mAlpha = static_cast<int>((1.0f - blur) * 254.0f) + 1;
        g->mColor = tint;
        g->mColorizeImages = true;
        Animation::DrawFrame(*g, mBackground, 0, 0, 0);
        g->mColorizeImages = false;
        return;
    }
    Animation::DrawFrame(*g, mBackground, 0, 0, 0);
}

void CBoard::DrawOverlayUI(Kit::Graphics* g)
{
    g->mFont = gFonts[2];
    g->mColor = Kit::Color::White;
    if (mReplayCursor != 0) {
        if (Kit::Image* interlace = GetCachedImage(kReplayVeil); interlace && interlace->GetWidth() > 0 &&
                                                                interlace->GetHeight() > 0) {
            for (int y = 0; y < mHeight; y += interlace->GetHeight())
                for (int x = 0; x < mWidth; x += interlace->GetWidth())
                    g->DrawImage(interlace, x, y);
        }
    }
    if (mHUD)
        mHUD->Draw(static_cast<unsigned>(mUIMask), g);
    if (mReplayCursor >= 1 && mReplayCursor <= 3) {
        if (Kit::Image* pointer = GetCachedImage(kReplayPointers[static_cast<size_t>(mReplayCursor - 1)]))
            g->DrawImage(pointer, mMousePos[0], mMousePos[1]);
    }
}

void CBoard::DrawLoadingScreen(Kit::Graphics* g)
{
    const int64_t start = Platform::PerformanceCounter();
    int alpha = 0;
    Kit::Image* logo = nullptr;
    LogoSequence::GetCurrent(alpha, logo);
    if (logo) {
        FillBlack(g, mWidth, mHeight, 255);
        Kit::Color corner(0, 0, 0);
        if (auto* memory = dynamic_cast<Kit::MemoryImage*>(logo); memory && memory->GetBits())
            corner = Kit::Color(memory->GetBits()[0] | 0xFF000000u);
        corner.mAlpha = alpha;
        g->mColor = corner;
        g->FillRect(0, 0, mWidth, mHeight);
        g->mColor = Kit::Color(255, 255, 255, alpha);
        g->mColorizeImages = true;
        g->DrawImage(logo, (mWidth - logo->GetWidth()) / 2, (mHeight - logo->GetHeight()) / 2);
        g->mColorizeImages = false;
    } else {
        FillBlack(g, mWidth, mHeight, mLoadingDraws < kFadeDraws ? 63 : 255);
        ++mLoadingDraws;
        Kit::Font* font = gFonts[0];
        if (font) {
            const std::string text = LocalizeString("$$LOADING$$LOADING");
            const int width = font->StringWidth(text);
            const int x = (mWidth - width) / 2;
            const int y = mHeight / 2;
            g->mFont = font;
            g->mColor = Kit::Color::White;
            g->DrawString(text, x, y);
            const int percent = std::max(mLoader.GetPercent(), 10);
            g->FillRect(x, y + font->GetHeight() - font->GetAscent() + 2, width * percent / 100, 5);
        }
    }
    // Leaves the processor to the loader: at most about 14 loading frames a second. Not while a demo records
    // or plays: there every update is followed by its draw, so the wait held each update to 70 ms and the logos
    // and loads ran at a seventh of their speed; the demo pass sleeps until its next update instead.
    Kit::KitAppBase* app = Kit::gKitAppBase;
    if (app && app->Demo().IsActive())
        return;
    const int64_t minimum = static_cast<int64_t>(kLoadingDrawMs) * Platform::PerformanceFrequency() / 1000;
    while (Platform::PerformanceCounter() - start < minimum)
        Platform::SleepMs(10);
}

bool CBoard::CanOpenOptions() const
{
    const CGameApp* app = mApp;
    // The load state first: while the loader runs, nothing it writes may be read here.
    return mLoadState != ELS_Loading && gCinematicMode == 0 && !Game::gContext.LevelShotMode &&
           GameState != EGS_Finishing && !mLoadRequest && !(app && app->IsSwitchingScreenMode()) &&
           !LogosShowing() && !(Kit::gKitAppBase && Kit::gKitAppBase->GetDialog(EDI_Options)) &&
           PlayingLevel();
}

bool CBoard::PlayingLevel() const
{
    // The load state first: while the loader runs, the context's level name is being written.
    return mLoadState == ELS_Live && !LogosShowing() && Game::gContext.LevelName != "main_menu";
}

bool CBoard::InPlay() const
{
    return std::this_thread::get_id() == mThread && mPlayPhase == EPP_Playing && mPauseCount == 0 &&
           PlayingLevel();
}

void CBoard::OpenOptions()
{
    ++mPauseCount;
    Sound::FadeAllDown(0.1f);
    if (!Kit::gKitAppBase)
        return;
    OpenDialog(*Kit::gKitAppBase, new COptionsDialog(true), &DialogCommand);
}

void CBoard::MenuHoldsChanged(int before, int after)
{
    if (before == 0 && after != 0) {
        ++mPauseCount;
        Sound::FadeAllDown(0.1f);
    } else if (before != 0 && after == 0) {
        --mPauseCount;
        Sound::FadeAllUp(0.1f);
        CheckPauseNotNegative(mPauseCount);
    }
}

void CBoard::HoldPause()
{
    ++mPauseCount;
    Sound::FadeAllDown(0.1f);
}

void CBoard::ShowSkipButton(bool shown)
{
    if (mSkipButton)
        mSkipButton->SetVisible(shown);
}

void CBoard::DialogCommand(void* board, const std::string& controlName, CCustomDialogTemplate<CDummy>* dialog)
{
    static_cast<CBoard*>(board)->OnDialogCommand(controlName, dialog);
}

void CBoard::OpenDialog(Kit::KitAppBase& app, CCustomDialogTemplate<CDummy>* dialog, DialogCallback callback)
{
    if (!dialog)
        return;
    dialog->mUserData = this;
    dialog->mResultCallback = callback;
    app.AddDialog(dialog);
}

void CBoard::OnDialogCommand(const std::string& controlName, CCustomDialogTemplate<CDummy>* dialog)
{
    if (mWidgetManager)
        mWidgetManager->SetFocus(this);
    if (mPauseCount > 0) {
        --mPauseCount;
        Sound::FadeAllUp(0.1f);
        CheckPauseNotNegative(mPauseCount);
    }
    const int dialogId = dialog ? dialog->mId : -1;
    Kit::KitAppBase* app = Kit::gKitAppBase;
    if (controlName == "restart_level") {
        ResetLevel();
        Particle::DeleteReleasedFrames();
        Scene::ResetAll();
        Game::StartLevel(true);
    } else if (controlName == "next_level") {
        RequestLevel("");
    } else if (controlName == "main_menu") {
        LoadMainMenu(true);
    } else if (controlName == "ask_for_main_menu") {
        ++mPauseCount;
        Sound::FadeAllDown(0.1f);
        if (app) {
            auto* question = new CCustomDialog(EDI_MessageBox);
            question->mCentered = true;
            question->LoadLayout(Dialogs::kQuestionBox.Layout);
            if (question->mLayout) {
                if (UI::IPanel* message = question->mLayout->FindPanel(Dialogs::kQuestionBox.Name("message")))
                    message->SetText(LocalizeString("$$QUIT_COMFIRMATION$$Do you really want to quit?"));
                question->UpdateLayout();
            }
            OpenDialog(*app, question, &DialogCommand);
        }
    } else if (controlName == "help") {
        ++mPauseCount;
        Sound::FadeAllDown(0.1f);
        OpenHelp();
    } else if (controlName == "continue_level") {
        if (GameState == EGS_Playing)
            mResumeRamp = 200;
    } else if (controlName == "ok" && dialogId == EDI_MessageBox) {
        LoadMainMenu(true);
    } else if ((controlName == "cancel" && dialogId == EDI_MessageBox) || controlName == "ingame_menu") {
        OpenOptions();
    }
}

void CBoard::OpenHelp()
{
    if (!Kit::gKitAppBase)
        return;
    OpenDialog(*Kit::gKitAppBase, CHelpDialog::Create(), &DialogCommand);
}

void CBoard::ShowHelpOnce()
{
    const PlayerProfile::SUserRef user = PlayerProfile::GetActiveUser();
    if (!user.IsValid || !user.User || user.User->HelpShown)
        return;
    ++mPauseCount;
    Sound::FadeAllDown(0.1f);
    OpenHelp();
    user.User->HelpShown = true;
    // Kept at once: the help is shown once per user, also after a crash.
    PlayerProfile::Save();
}

void CBoard::ShowQuestionMark(const std::string& id, const Vector2& worldPoint)
{
    ++mPauseCount;
    Sound::FadeAllDown(0.1f);
    if (!Kit::gKitAppBase)
        return;
    const Vector2 screen = WorldToScreen(worldPoint);
    OpenDialog(*Kit::gKitAppBase, new CQuestionMarkDialog(id, static_cast<int>(screen.x), static_cast<int>(screen.y)),
               &DialogCommand);
}

void CBoard::ShowWarning(const std::string& text)
{
    if (mHUD)
        mHUD->ShowWarning(text);
}

void CBoard::KeyDown(int keyCode)
{
    if (keyCode == kKeySpace)
        mSpaceHeld = true;
    if (mLoadState == ELS_Loading)
        return;
    if (keyCode == kKeyFreeCamera && Kit::gKitAppBase && Kit::gKitAppBase->Overlays().mDebugKeysEnabled) {
        mControlMode = mControlMode == 1 ? 0 : 1;
        // Leaving the free camera costs the drone some health.
        if (mControlMode == 1 && gPlayer)
            gPlayer->Damage(kFreeCameraDamage);
    }
    if (keyCode == kKeyEscape && mPauseCount == 0)
        OpenOptions();
}

void CBoard::KeyUp(int keyCode)
{
    if (keyCode == kKeySpace)
        mSpaceHeld = false;
}

void CBoard::MouseMove(int x, int y)
{
    if (mLoadState == ELS_Loading || gCinematicMode == 2 || !mMouseInput || Game::gContext.Joystick)
        return;
    SetMousePos(x, y);
}

void CBoard::MouseDown(int x, int y, int button, int clickCount)
{
    static_cast<void>(x);
    static_cast<void>(y);
    static_cast<void>(clickCount);
    if (mLoadState == ELS_Loading || gCinematicMode == 2 || LogosShowing() || !mMouseInput)
        return;
    if (button == 1 && mPauseCount == 0) {
        OpenOptions();
    } else if (button == 2 && mControlMode == 0) {
        mDragCamera = true;
        mPrevMousePos[0] = mMousePos[0];
        mPrevMousePos[1] = mMousePos[1];
    } else if (button == 0) {
        SetFireHeld();
    }
}

void CBoard::MouseUp(int x, int y, int button, int clickCount)
{
    static_cast<void>(x);
    static_cast<void>(y);
    static_cast<void>(clickCount);
    if (mLoadState == ELS_Loading || gCinematicMode == 2 || !mMouseInput)
        return;
    if (button == 2)
        mDragCamera = false;
    else if (button == 0)
        ClearFireHeld();
}

void CBoard::MouseDrag(int x, int y)
{
    MouseMove(x, y);
    if (!mDragCamera)
        return;
    // The world moves with the pointer.
    const Vector2 previous(static_cast<float>(mPrevMousePos[0]), static_cast<float>(mPrevMousePos[1]));
    const Vector2 now(static_cast<float>(mMousePos[0]), static_cast<float>(mMousePos[1]));
    mViewPos += ScreenToWorld(previous) - ScreenToWorld(now);
}

void CBoard::SetFireHeld()
{
    if (mControlMode != 1 || !mTicked)
        return;
    mFireHeld = true;
    // A press and release under a pause never reached play, and do not after it.
    if (mPauseCount == 0)
        mFirePressed = true;
}

void CBoard::ClearFireHeld()
{
    if (mControlMode == 1 && mTicked)
        mFireHeld = false;
}

void CBoard::SetMousePos(int x, int y)
{
    mPrevMousePos[0] = mMousePos[0];
    mPrevMousePos[1] = mMousePos[1];
    mMousePos[0] = x;
    mMousePos[1] = y;
}

void CBoard::ButtonDepress(int id)
{
    if (id == 0)
        Game::RaiseScriptEvent("OnTutorialButton");
}
