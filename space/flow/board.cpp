// The board: level loads on the loader thread, the per-update work, the fixed game ticks run from its draw,
// and the loading screen.
#include "space/flow/board.h"

#include <algorithm>
#include <cmath>

#include "framework/app/kit_app_base.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/stereo_output.h"
#include "framework/widgets/widget_manager.h"
#include "platform/clock.h"
#include "space/flow/board_interim.h"
#include "space/flow/level_script.h"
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
#include "space/foundation/base/log.h"
#include "space/foundation/game_random.h"
#include "space/foundation/localize.h"
#include "space/foundation/tweak_files.h"
#include "space/foundation/tweak_value.h"
#include "space/objects/player_interface.h"
#include "space/ui/game_button.h"
#include "space/world/animation.h"
#include "space/world/camera.h"
#include "space/world/command_buffer.h"
#include "space/world/image_lookup.h"
#include "space/world/particle.h"
#include "space/world/particle2.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/sound.h"
#include "space/world/world_clock.h"

CBoard* gBoard = nullptr;
float gScreenWidth = 800.0f;
float gScreenHeight = 600.0f;

int gCinematicMode = 0;
int gCinematicFPS = 30;
bool gCaptureCinematic = false;
bool gPrintLevelPerformance = false;
float gMainMenuCameraOffset = -150.0f;
bool gWaitForLogos = true;
bool gSkipMainMenu = false;
bool gNoDrawMode = false;

namespace {
// Tweaks that exist for the tweak files but change nothing.
int gBgScrollTime = 120;
bool gSmoothDisplaySpeed = true;
bool gEnableStats = false;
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
}

namespace {

// Half the eye offset of stereo output in pixels: the fake-3D constant 10 / (2 x 400) times 200.
constexpr float kStereoShift = 10.0f / (2.0f * 400.0f) * 200.0f;
// The space bar's virtual key and Escape's.
constexpr int kKeySpace = 32;
constexpr int kKeyEscape = 27;

// The application as the game's, or null (a board in a test without one).
CGameApp* App()
{
    return dynamic_cast<CGameApp*>(Kit::gKitAppBase);
}

bool LogosShowing()
{
    return !LogoSequence::IsDone();
}

// The animation module's late-load warning; the board shows it once it has a HUD.
void LateLoadWarning(void*, std::string) {}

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

CBoard::CBoard()
{
    mLastRealTime = Platform::TimeMs();
    mLevelStartCounter = Platform::PerformanceCounter();
    gBoard = this;
    Animation::gLateLoadCallback = {&LateLoadWarning, this};
}

CBoard::~CBoard()
{
    // A load still running must end before the fields it writes go.
    mLoader.Join();
    mSkipButton.reset();
    if (gBoard == this)
        gBoard = nullptr;
    Animation::gLateLoadCallback = {};
}

void CBoard::AddedToManager(Kit::WidgetManager* manager)
{
    Kit::Widget::AddedToManager(manager);
    mMouseInput = true;
    mReplayCursor = 0;
    mPauseCount = 0;
    mControlMode = 1;
    gScreenWidth = static_cast<float>(mWidth);
    gScreenHeight = static_cast<float>(mHeight);
    gCamera.ScreenWidth = gScreenWidth;
    gCamera.ScreenHeight = gScreenHeight;
    mMousePos[0] = mMousePos[1] = 0;
    mPrevMousePos[0] = mPrevMousePos[1] = 0;
    mAimTarget = mPrevAimTarget = Vector2();
    mDragCamera = false;
    mZoom = static_cast<float>(std::max(mWidth, mHeight));
    mFramesDrawn = 0;
    LogoSequence::Load();
    mTicked = false;
    mSkipButton = std::make_unique<CButton>(0, this);
    manager->AddWidget(mSkipButton.get());
    mSkipButton->mLabel = "Skip";
    mSkipButton->Resize(10, mHeight - 74, 192, 64);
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
    // The logo pictures are the application's images: they go with the board, before the application.
    LogoSequence::Skip();
    Sound::StopAll();
    Kit::Widget::RemovedFromManager(manager);
}

bool CBoard::DoNextLevel(bool threaded)
{
    mLoadState = ELS_Loading;
    mLoadingLevel = mPendingLevel;
    if (mSkipButton)
        mSkipButton->SetVisible(false);
    if (gPrintLevelPerformance) {
        const double seconds = static_cast<double>(Platform::PerformanceCounter() - mLevelStartCounter) /
                               static_cast<double>(Platform::PerformanceFrequency());
        LogLine("\n\n(PERF)Level avg FPS:%f\n\n", seconds > 0.0 ? mFramesDrawn / seconds : 0.0);
    }
    if (threaded) {
        mLoadingDraws = 0;
        mLoader.StartThreaded([this] { return LoadLevelBody(); });
        return true;
    }
    mLoadState = mLoader.RunInline([this] { return LoadLevelBody(); });
    return mLoadState == ELS_Live;
}

bool CBoard::LoadLevelBody()
{
    if (IGameRunObserver* observer = GetGameRunObserver())
        observer->LoadBegins();
    CGameApp* app = App();
    if (app && app->StopRequested())
        return true;
    ++mLevelGeneration;
    // The loader draws its own numbers, the same in a recorded run and its playback.
    GameRandom::Seed(static_cast<uint32_t>(app ? app->GetRandSeed() : 0) + static_cast<uint32_t>(mLevelGeneration));
    Animation::gLoadGeneration.store(mLevelGeneration, std::memory_order_release);
    Animation::gLevelLoading.store(true, std::memory_order_release);
    mMenuCameraOffset = Vector2();
    SErrorContext context("loading level '%s'", mLoadingLevel.c_str());
    if (!Game::LoadNextLevel(mLoadingLevel)) {
        Animation::Preload(this, &PreloadProgress);
        return false;
    }
    mBackground = Game::gContext.Back.empty() ? nullptr : Animation::GetAniDef("bg/" + Game::gContext.Back);
    mUIMask = -1;
    ResetLevel();
    Particle::DeleteReleasedFrames();
    Scene::ResetAll();
    Game::StartLevel(true);
    Animation::Preload(this, &PreloadProgress);
    mFireHeld = false;
    mTicked = false;
    return true;
}

bool CBoard::SetLoadProgress(int percent)
{
    mLoader.SetPercent(percent);
    CGameApp* app = App();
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
    mPendingLevel.clear();
    mLoadRequest = true;
    mMenuCameraOffset.y = 0.0f;
}

void CBoard::ResetLevel()
{
    mMouseInput = true;
    mReplayCursor = 0;
    mViewPos = Vector2();
    mAccumulators = {};
    mLookOffset = Vector2();
    mSlowMotion = false;
    mLinkRamp = 0;
    mSlowAmount = 0;
    mResumeRamp = 0;
    LoadTweaks();
}

void CBoard::Update()
{
    Kit::KitAppBase* app = Kit::gKitAppBase;
    const bool logos = LogosShowing();
    if (app)
        app->mClipCursor = mLoadState == ELS_Live && mPauseCount == 0 && !logos;
    if (logos)
        LogoSequence::Update();

    if (mLoadState == ELS_Loading) {
        // Asked at every loading update, so a demo adopts the result at the update it was recorded at.
        mLoadState = mLoader.Poll();
        if (mLoadState == ELS_Failed && mLoadingLevel == "main_menu") {
            // Without the menu level there is nothing to fall back to: report it once and end the run.
            ReportError("Cannot load level 'main_menu'");
            mLoadState = ELS_Live;
            mMenuRequest = EMR_None;
            if (CGameApp* game = App())
                game->EndWithFailure();
            return;
        }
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
                Menus::OpenLevelSelect(*app);
            else
                Menus::OpenMainMenu(*app);
        }
        mMenuRequest = EMR_None;
        mMenuCameraOffset.y = gMainMenuCameraOffset;
        mFramesDrawn = 0;
    }
    if (mLoadState == ELS_Failed) {
        LoadMainMenu(false);
        return;
    }
    if (app && !app->mActive)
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
    bool slowKey = mSpaceHeld;
    if (Game::gContext.Joystick) {
        Joystick::Poll();
        int x = 400;
        int y = 300;
        if (Joystick::gX != 0 || Joystick::gY != 0) {
            x = std::clamp(400 + (Joystick::gX * 1200 / 1000) / 2, 0, 800);
            y = std::clamp(300 + (Joystick::gY * 900 / 1000) / 2, 0, 600);
        }
        SetMousePos(x, y);
        if (Joystick::gButton0 == Joystick::EBS_Pressed)
            SetFireHeld();
        else if (Joystick::gButton0 == Joystick::EBS_Released)
            ClearFireHeld();
        slowKey = slowKey || Joystick::gButton1 == Joystick::EBS_Pressed || Joystick::gButton1 == Joystick::EBS_Held;
    }
    const Vector2 pointer = mSlowMotion ? Vector2(static_cast<float>(mMousePos[0] - 400),
                                                  static_cast<float>(300 - mMousePos[1]))
                                        : Vector2();
    mLookOffset = mLookOffset * 0.95f + pointer * 0.05f;
    mLinkRamp = std::max(mLinkRamp - 1, 0);
    const bool wasSlow = mSlowMotion;
    mSlowMotion = slowKey && GameState == EGS_Playing && mPauseCount == 0;
    if (mSlowMotion && !wasSlow)
        HeadTracker::Recentre();
    mSlowAmount = mSlowMotion ? std::min(mSlowAmount + 2, 150) : std::max(mSlowAmount - 2, 0);
    if (mResumeRamp != 0)
        --mResumeRamp;
    if (!app || app->mActive)
        MarkDirty();
}

double CBoard::StepSimulation()
{
    Kit::KitAppBase* app = Kit::gKitAppBase;
    double dt = 0.0;
    if (gCinematicMode == 2 && gCaptureCinematic && gCinematicFPS > 0) {
        dt = 1.0 / gCinematicFPS;
    } else if (app && app->IsDemoActive()) {
        // A demo's time is its updates, never the wall clock: the ticks per draw are the same in both runs.
        dt = std::max(SimStep::DemoFrameTime(app->mUpdateCount - mLastStepUpdate), SimStep::kMinFrameSeconds);
        mLastRealTime = Platform::TimeMs();
    } else {
        dt = SimStep::MeasureFrameTime(mLastRealTime);
    }
    if (app)
        mLastStepUpdate = app->mUpdateCount;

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
    if (gCinematicMode != 2) {
        mAimTarget = gCamera.ViewPos + Vector2(static_cast<float>(mMousePos[0] - 400),
                                                      static_cast<float>(300 - mMousePos[1]));
    }
    if (gPlayer)
        gPlayer->SetControl(mAimTarget, mFireHeld);
    Physics::Step();
    UpdateDynamicObjects();
    ++gTickCount;
    Particle2::UpdateAll(0.01f);
    Game::Tick();
    mTicked = true;
    if (IGameRunObserver* observer = GetGameRunObserver(); observer && App())
        observer->Ticked(*App());
}

void CBoard::UpdateDynamicObjects()
{
    Scene::gDynamics.Update();
}

Vector2 CBoard::ScreenToWorld(const Vector2& point) const
{
    return Vector2((point.x - 400.0f) * mZoom / 800.0f + mViewPos.x, (300.0f - point.y) * mZoom / 800.0f + mViewPos.y);
}

Vector2 CBoard::WorldToScreen(const Vector2& point) const
{
    return Vector2((point.x - mViewPos.x) * 800.0f / mZoom + 400.0f, 300.0f - (point.y - mViewPos.y) * 800.0f / mZoom);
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
    // The game steps once per frame: not again for the second eye.
    if (mControlMode == 1 && !Game::gContext.LevelShotMode && !secondEye)
        StepSimulation();
    if (mLoadRequest || gNoDrawMode)
        return;
    FillBlack(g, mWidth, mHeight, 255);
    g->mFont = gFonts[0];
    Vector2 view = mViewPos + mMenuCameraOffset + mLookOffset;
    view = Vector2(std::floor(view.x), std::floor(view.y));
    DebugDraw::AddView(view, mZoom);
    if (!mDrawWorld)
        return;
    Animation::BuildVisibleLists(view, static_cast<float>(mWidth), static_cast<float>(mHeight));
    Animation::DrawVisibleList(view, *g, static_cast<float>(mWidth), static_cast<float>(mHeight));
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
    // Leaves the processor to the loader: at most about 14 loading frames a second.
    const int64_t minimum = static_cast<int64_t>(kLoadingDrawMs) * Platform::PerformanceFrequency() / 1000;
    while (Platform::PerformanceCounter() - start < minimum)
        Platform::SleepMs(10);
}

bool CBoard::CanOpenOptions() const
{
    const CGameApp* app = App();
    // The load state first: while the loader runs, nothing it writes may be read here.
    return mLoadState != ELS_Loading && gCinematicMode == 0 && !Game::gContext.LevelShotMode &&
           GameState != EGS_Finishing && !mLoadRequest && !(app && app->IsSwitchingScreenMode()) &&
           !LogosShowing();
}

void CBoard::OpenOptions()
{
    ++mPauseCount;
    Sound::FadeAllDown(0.1f);
    if (Kit::gKitAppBase)
        Menus::OpenOptions(*Kit::gKitAppBase);
}

void CBoard::KeyDown(int keyCode)
{
    if (keyCode == kKeySpace)
        mSpaceHeld = true;
    if (mLoadState == ELS_Loading)
        return;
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
    if (button == 1 && mPauseCount == 0)
        OpenOptions();
    else if (button == 0)
        SetFireHeld();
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
}

void CBoard::SetFireHeld()
{
    if (mControlMode == 1 && mTicked)
        mFireHeld = true;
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
        LevelScript::CallEvent("OnTutorialButton");
}
