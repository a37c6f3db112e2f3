// The game's one playfield widget: it loads levels on the loader thread while it shows the loading screen,
// turns real time into game ticks of 0.01 s inside its draw, and runs each tick's work in a fixed order.
#pragma once

#include <memory>
#include <string>

#include "framework/widgets/listeners.h"
#include "framework/widgets/widget.h"
#include "space/flow/level_loader.h"
#include "space/flow/sim_step.h"
#include "space/foundation/math_helpers.h"

namespace Animation {
class IInfo;
}
class CButton;

// What the first update after a load opens over the level.
enum EMenuRequest { EMR_None = 0, EMR_MainMenu = 1, EMR_LevelSelect = 2 };

class CBoard : public Kit::Widget, public Kit::ButtonListener {
public:
    using Kit::Widget::MouseDown;
    using Kit::Widget::MouseUp;
    // Loading-screen draws that fade the last frame to black; later ones fill black.
    static constexpr int kFadeDraws = 20;
    // Shortest time one loading-screen draw takes (ms), so the loader keeps the processor.
    static constexpr int kLoadingDrawMs = 70;

    CBoard();
    ~CBoard() override;
    CBoard(const CBoard&) = delete;
    CBoard& operator=(const CBoard&) = delete;

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    void KeyDown(int keyCode) override;
    void KeyUp(int keyCode) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;
    virtual void SetFireHeld();
    virtual void ClearFireHeld();
    virtual void SetMousePos(int x, int y);
    void ButtonDepress(int id) override;

    // Starts loading PendingLevel: on the loader thread (true once started), or here (true when it went
    // live).
    bool DoNextLevel(bool threaded);
    // The load itself; true when the level went live (also when the stop event cut it short).
    bool LoadLevelBody();
    // The preload's progress; false once the program is closing, which stops the preload.
    bool SetLoadProgress(int percent);
    // Back to the menu level, with the level select or the main menu over it.
    void LoadMainMenu(bool levelSelect);
    // The level list's next entry, loaded at the next update.
    void RequestNextLevel();
    // Restarts the board's side of the level: input, view, ramps, accumulators and tweaks.
    void ResetLevel();
    // Runs the game ticks due since the last call; returns the real seconds added (0 while paused).
    double StepSimulation();
    void Tick();
    void UpdateDynamicObjects();
    Vector2 ScreenToWorld(const Vector2& point) const;
    Vector2 WorldToScreen(const Vector2& point) const;
    void DrawLoadingScreen(Kit::Graphics* g);
    bool CanOpenOptions() const;
    void OpenOptions();

    // Shut-down: waits until a running load has ended.
    void WaitForLoader() { mLoader.Join(); }
    ELoadState GetLoadState() const { return mLoadState; }
    int GetLoadPercent() const { return mLoader.GetPercent(); }

    Animation::IInfo* mBackground = nullptr;
    int mControlMode = 1;
    bool mDragCamera = false;
    int mMousePos[2] = {0, 0};
    int mPrevMousePos[2] = {0, 0};
    bool mFireHeld = false;
    Vector2 mAimTarget;
    Vector2 mPrevAimTarget;
    Vector2 mViewPos;
    float mZoom = 800.0f;
    int mPauseCount = 0;
    Vector2 mMenuCameraOffset;
    int mUIMask = -1;
    uint32_t mLastRealTime = 0;
    int64_t mLevelStartCounter = 0;
    int mFramesDrawn = 0;
    SimStep::SAccumulators mAccumulators;
    bool mInterpolate = true;
    std::string mPendingLevel;
    bool mLoadRequest = false;
    bool mMouseInput = true;
    int mReplayCursor = 0;
    Animation::IInfo* mCursor = nullptr;
    bool mSlowMotion = false;
    Vector2 mLookOffset;
    bool mDrawWorld = true;
    int mSlowAmount = 0;
    int mResumeRamp = 0;
    int mLevelGeneration = 2;
    bool mTicked = false;
    int mLinkRamp = 0;
    EMenuRequest mMenuRequest = EMR_None;
    int mLoadingDraws = 0;
    std::unique_ptr<CButton> mSkipButton;
    // The framework update at the last simulation step: a demo's frame time counts updates.
    int mLastStepUpdate = 0;
    // The space bar as its key events left it (the slow-motion key).
    bool mSpaceHeld = false;

private:
    // The draw after its stereo shift: the loading screen, or the step and the level.
    void DrawContents(Kit::Graphics* g, bool secondEye);

    // The level the running load was asked for.
    std::string mLoadingLevel;
    ELoadState mLoadState = ELS_Live;
    CLevelLoader mLoader;
};

// The board's tweaks.
extern int gCinematicMode;          // 0 off, 1 record "cinematic", 2 replay it
extern int gCinematicFPS;           // frames a second of a captured replay
extern bool gCaptureCinematic;      // a replay steps 1 / gCinematicFPS s per draw
extern bool gPrintLevelPerformance; // logs a level's average frame rate when it is left
extern float gMainMenuCameraOffset; // view offset (world units, y) over the menu level
extern bool gWaitForLogos;          // while logos show the board does nothing else
extern bool gSkipMainMenu;          // start in the first level (group "Debug")
extern bool gNoDrawMode;            // the board draws only the loading screen
// Registers them; once at start-up, before the tweak defaults are saved.
void RegisterBoardTweaks();

// The board, while one exists.
extern CBoard* gBoard;
// The board's size in pixels, set when it is added.
extern float gScreenWidth;
extern float gScreenHeight;
