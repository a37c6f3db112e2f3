// The game's one playfield widget: it loads levels on the loader thread while it shows the loading screen,
// turns real time into game ticks of 0.01 s inside its draw, and runs each tick's work in a fixed order. Its
// pointer is drawn in board_cursor.cpp and its chain of level-end dialogs runs in board_level_end.cpp; the
// objects, the dialogs and the level script reach it only through the game shell (space/flow/game_shell.h).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "framework/graphics/value_types.h"
#include "framework/widgets/listeners.h"
#include "framework/widgets/widget.h"
#include "space/flow/game_context.h"
#include "space/flow/level_loader.h"
#include "space/flow/sim_step.h"
#include "space/flow/viewport.h"
#include "space/flow/board_cursor.h"
#include "space/foundation/math_helpers.h"

namespace Animation {
class IInfo;
}
namespace Kit {
class KitAppBase;
}
namespace Cinematic {
class CCinematicFile;
}
class CButton;
class CHUD;
template <class TMixin>
class CCustomDialogTemplate;
struct CDummy;
class CGameApp;

// What the first update after a load opens over the level.
enum EMenuRequest { EMR_None = 0, EMR_MainMenu = 1, EMR_LevelSelect = 2 };

class CBoard : public Kit::Widget, public Kit::ButtonListener {
public:
    using Kit::Widget::MouseDown;
    using Kit::Widget::MouseUp;
    // Loading-screen draws that fade the last frame to black; later ones fill black.
    static constexpr int kFadeDraws = 20;
    // Shortest time one loading-screen draw takes (ms), so the loader keeps the processor; a demo's draws
    // take no such time (each follows its update).
    static constexpr int kLoadingDrawMs = 70;

    // The game application the board reports to (null for a board of its own, as in tests).
    explicit CBoard(CGameApp* app = nullptr);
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
    // The fire button (the left button, the joystick's first, the level script's MouseDown) went down or up.
    // A press counts for the next tick even when its release came before that tick (a quick click or a
    // touchpad's tap between two ticks), unless the board was paused when it came.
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
    // Restarts the board's side of the level: input, view, ramps, accumulators and tweaks. The tweak files
    // are read again unless the caller has just read them (a load reads them on the main thread before the
    // loader starts, since the main thread reads tweaks while it draws).
    void ResetLevel(bool reloadTweaks = true);
    // Runs the game ticks due since the last call; returns the real seconds added (0 while paused).
    double StepSimulation();
    void Tick();
    void UpdateDynamicObjects();
    // The drawn view (the interpolated view centre and the zoom) that the pointer, question marks and the
    // cursor are placed by; the tick aims by the camera with one world unit per pixel instead.
    SViewport View() const { return SViewport::Zoomed(mViewPos, mZoom); }
    Vector2 ScreenToWorld(const Vector2& point) const { return View().ScreenToWorld(point); }
    Vector2 WorldToScreen(const Vector2& point) const { return View().WorldToScreen(point); }
    void DrawLoadingScreen(Kit::Graphics* g);
    // Whether Escape, a lost focus or a screen-mode switch may open the in-game options now (never a second
    // one: replacing an open one would drop its end and so leave the board paused). Only while a level is
    // played: the pause dialog's Restart and Main menu mean nothing in the front end.
    bool CanOpenOptions() const;
    // A level is live and played: not loading, no logos, not the front end's menu level (the main menu,
    // the level select and the menu's screen saver all run over it).
    bool PlayingLevel() const;
    // Play, in which the game loads nothing: asked on the board's own thread, a played level has ticked
    // since it last (re)started and has not ended, and no dialog holds it paused (what the front end loads
    // then is its own). False on any other thread.
    bool InPlay() const;
    void OpenOptions();

    // Parts of the draw.
    // The floored world point the level is drawn around: the view with its offsets, kept within half the
    // board of the drawn drone so that the drone stays on the screen.
    Vector2 ViewCentre() const;
    void DrawBackground(Kit::Graphics* g, bool force);
    // The pointer at (x, y) in board pixels: the plain arrow over menus and pauses, the aiming pointer in play.
    void DrawCursor(Kit::Graphics* g, int x, int y);
    void DrawOverlayUI(Kit::Graphics* g);
    // In level-shot mode, the thumbnail tool's turn after the board has drawn.
    void TakeLevelShot(Kit::Graphics* g);

    // The menus' holds (IGameShell::PauseBoard) went from before to after: the first hold pauses the board, the
    // last release resumes it.
    void MenuHoldsChanged(int before, int after);
    // What a dialog the board opened ended with, by control name.
    void OnDialogCommand(const std::string& controlName, CCustomDialogTemplate<CDummy>* dialog);
    // A dialog's result callback, and the one to the board's OnDialogCommand (the board is the user data).
    using DialogCallback = void (*)(void* board, const std::string& controlName, CCustomDialogTemplate<CDummy>* dialog);
    static void DialogCommand(void* board, const std::string& controlName, CCustomDialogTemplate<CDummy>* dialog);
    // Adds a dialog through the application, its result going to the callback with the board as user data;
    // a null dialog is nothing.
    void OpenDialog(Kit::KitAppBase& app, CCustomDialogTemplate<CDummy>* dialog, DialogCallback callback);
    // The level has ended and been evaluated: opens the dialogs that follow.
    void OnLevelEnd(EGameEndReason reason, const Game::SLevelResult& result);
    // The level-end chain after the evaluation: medal, then record, then the level end.
    void ShowMedal(const Game::SLevelResult& result);
    void ShowRecord(const Game::SLevelResult& result);
    void ShowLevelEnd(const Game::SLevelResult& result);
    // The help once per user (the level script asks for it).
    void ShowHelpOnce();
    // The question-mark window of the text id, grown from the world point's place on the screen; pauses the
    // board.
    void ShowQuestionMark(const std::string& id, const Vector2& worldPoint);
    // The HUD's warning line (an animation loaded during play).
    void ShowWarning(const std::string& text);

    // Shut-down: waits until a running load has ended.
    void WaitForLoader() { mLoader.Join(); }
    ELoadState GetLoadState() const { return mLoadState; }
    int GetLoadPercent() const { return mLoader.GetPercent(); }

    // What the level script and the tests set and read.
    // The level the next load takes (empty: the level list's next entry), and a load asked for at the next
    // update.
    void SetPendingLevel(const std::string& level) { mPendingLevel = level; }
    const std::string& GetPendingLevel() const { return mPendingLevel; }
    void RequestLevel(const std::string& level)
    {
        mPendingLevel = level;
        mLoadRequest = true;
    }
    bool LoadRequested() const { return mLoadRequest; }
    // The HUD parts drawn (bit 0 the floating status texts, the others the HUD's groups).
    void ShowHudParts(int bits) { mUIMask |= bits; }
    void HideHudParts(int bits) { mUIMask &= ~bits; }
    int GetHudParts() const { return mUIMask; }
    // Whether the pointer and its buttons steer the drone.
    void EnableMouseInput(bool enabled) { mMouseInput = enabled; }
    bool MouseInputEnabled() const { return mMouseInput; }
    // The tutorial's replay pointer: 0 none, 1 to 3 the pressed, held and released button pictures.
    void ShowReplayCursor(int mode) { mReplayCursor = mode; }
    int GetReplayCursor() const { return mReplayCursor; }
    // The pointer's look chosen by the last draw (none, the menu arrow, the aiming pointer).
    BoardCursor::ECursorForm DrawnCursorForm() const { return mCursorMemory.Form; }
    // The tutorial's "Skip" button, or null before the board is added.
    CButton* GetSkipButton() const { return mSkipButton.get(); }
    void ShowSkipButton(bool shown);
    // One more pause without a dialog (the level script's StopGame); the next dialog command takes it back.
    void HoldPause();
    int GetPauseCount() const { return mPauseCount; }
    CHUD* GetHUD() const { return mHUD.get(); }
    const Vector2& GetAimTarget() const { return mAimTarget; }
    int GetFramesDrawn() const { return mFramesDrawn; }
    // The level-shot tool's view: the level is drawn around this world point.
    void SetShotView(const Vector2& view)
    {
        mViewPos = view;
        mMenuCameraOffset = view;
    }

private:
    // The tests' look at the board's state.
    friend class CBoardProbe;

    Animation::IInfo* mBackground = nullptr;
    int mControlMode = 1;
    bool mDragCamera = false;
    int mMousePos[2] = {0, 0};
    int mPrevMousePos[2] = {0, 0};
    bool mFireHeld = false;
    // A press since the last tick handed the drone its input: that tick's button is down whatever the release.
    bool mFirePressed = false;
    Vector2 mAimTarget;
    Vector2 mPrevAimTarget;
    Vector2 mViewPos;
    float mZoom = SViewport::kWidth;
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
    std::unique_ptr<CHUD> mHUD;
    // What the pointer keeps between draws.
    BoardCursor::SMemory mCursorMemory;
    CGameApp* mApp = nullptr;

    // The drone's drawn position: between its last two ticks.
    static Vector2 DrawnPlayerPos();
    // The draw after its stereo shift: the loading screen, or the step and the level.
    void DrawContents(Kit::Graphics* g, bool secondEye);
    // In a captured replay: the frame saved as "captured%06d.tga" in the write folder (else nothing).
    void CaptureFrame(Kit::Graphics* g);
    // The help dialog, reporting to OnDialogCommand.
    void OpenHelp();
    // A tick's input recording (CinematicMode 1) or replay (CinematicMode 2) through "cinematic" in the write
    // folder; the file stays open until the board goes. A recording writes the fire button the tick hands the
    // drone; a replay sets it from the file.
    void RecordOrReplayInput(bool& fire);

    // The level the running load was asked for.
    std::string mLoadingLevel;
    // What a failed load found wrong with the level's files, for the player; empty when nothing (the list had no
    // level left). Written by the loader before its result, read once the result is failed.
    std::string mLoadProblem;
    ELoadState mLoadState = ELS_Live;
    CLevelLoader mLoader;
    std::unique_ptr<Cinematic::CCinematicFile> mCinematicFile;
    // A replay met a broken tick: the last values it read stay, as at the file's end.
    bool mCinematicEnded = false;
    // The file could not be opened: said once in the log.
    bool mCinematicOpenLogged = false;
    // Where the level's play stands (InPlay): not yet, from its first tick, over from its end. The loader
    // thread resets it with the level, while the main thread may ask.
    enum EPlayPhase : int { EPP_NotStarted = 0, EPP_Playing = 1, EPP_Ended = 2 };
    std::atomic<int> mPlayPhase{EPP_NotStarted};
    const std::thread::id mThread = std::this_thread::get_id();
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
extern bool gClearFrameBuffer;      // the board is filled black before the world is drawn
extern bool gDrawBackground;        // the level's background is drawn
extern bool gDrawIngameUI;          // the HUD overlay and the replay pointer are drawn
// Registers them; once at start-up, before the tweak defaults are saved.
void RegisterBoardTweaks();

// The board, while one exists.
extern CBoard* gBoard;
// The board's size in pixels, set when it is added.
extern float gScreenWidth;
extern float gScreenHeight;
