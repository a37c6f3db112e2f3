// The game shells (the application's side over the running application, the board's over the board) and the
// installed one.
#include "space/flow/game_shell_impl.h"

#include <atomic>

#include "framework/app/kit_app_base.h"
#include "framework/graphics/d3d_tester.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/widget_manager.h"
#include "platform/message_box.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/hud.h"
#include "space/flow/level_load.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/main_menu.h"
#include "space/world/particle.h"
#include "space/world/scene.h"

namespace {

// The menus' holds, one count for every shell.
int gMenuHolds = 0;

// The board's HUD, null without a board (or before it is on the screen).
IUImediator* BoardHud()
{
    // Null both when no board exists and when the board has no HUD yet; every HUD forwarder below
    // checks this, so a HUD call made then is dropped rather than queued.
    return gBoard ? gBoard->GetHUD() : nullptr;
}

// The default shell: SetShell puts it back when handed null, and Shell() returns it until the
// application installs one.
CBareGameShell gBareShell;
// Read by the loader thread (the stop event) while the main thread may install another.
std::atomic<IGameShell*> gShell{&gBareShell};

}  // namespace

namespace Game {

// The acquire load pairs with the exchange in SetShell, so a thread that reads a newly installed
// shell also sees the writes made before it was installed.
IGameShell& Shell()
{
    return *gShell.load(std::memory_order_acquire);
}

IGameShell* SetShell(IGameShell* shell)
{
    // Null installs the bare shell, so gShell never holds null and Shell() can always dereference
    // it.
    IGameShell* previous = gShell.exchange(shell ? shell : &gBareShell, std::memory_order_acq_rel);
    // Reporting the bare shell as null lets CShellScope hand the value straight back to SetShell:
    // a scope entered over the bare shell gets null and restores the bare shell through the line
    // above.
    return previous == &gBareShell ? nullptr : previous;
}

}  // namespace Game

// Returns the count before the change, so a caller can report both ends. For example, 0 with delta
// +1 returns 0 and leaves the count at 1.
int CBareGameShell::AddMenuHolds(int delta)
{
    const int before = gMenuHolds;
    gMenuHolds += delta;
    return before;
}

// gMenuHolds is file-wide, so every shell reads and changes the same count, and it survives a
// shell being swapped.
int CBareGameShell::MenuHolds() const
{
    return gMenuHolds;
}

// Ownership of the dialog passes here either way: on false it is already deleted, so the caller
// must not touch the pointer afterwards.
bool CBareGameShell::ShowDialog(Kit::Dialog* dialog)
{
    if (!Kit::gKitAppBase) {
        delete dialog;
        return false;
    }
    Kit::gKitAppBase->AddDialog(dialog);
    return true;
}

void CBareGameShell::CloseDialog(Kit::Dialog* dialog)
{
    if (Kit::gKitAppBase)
        Kit::gKitAppBase->KillDialog(dialog);
}

void CBareGameShell::CloseDialog(int dialogId)
{
    if (Kit::gKitAppBase)
        Kit::gKitAppBase->KillDialog(dialogId);
}

bool CBareGameShell::IsDialogOpen(int dialogId, const Kit::Dialog* dialog)
{
    return Kit::gKitAppBase && Kit::gKitAppBase->GetDialog(dialogId) == dialog;
}

// The message is first noted with the application's demo session, then shown in an OK-only error
// box titled with the application's title.
void CBareGameShell::ShowError(const std::string& message)
{
    if (!Kit::gKitAppBase)
        return;
    Kit::gKitAppBase->Demo().NoteUnreadableData(message);
    Kit::gKitAppBase->MsgBox(message, Kit::gKitAppBase->Identity().mTitle, Platform::MB_OK | Platform::MB_ICONERROR);
}

// The raw image from GetImage is wrapped so the caller owns and frees it; without an application
// the result is empty.
std::unique_ptr<Kit::DDImage> CBareGameShell::LoadPicture(const std::string& name)
{
    return std::unique_ptr<Kit::DDImage>(Kit::gKitAppBase ? Kit::gKitAppBase->GetImage(name, true) : nullptr);
}

bool CBareGameShell::LastPointerPosition(int& x, int& y) const
{
    // On false, x and y keep whatever the caller put in them.
    if (!Kit::gKitAppBase || !Kit::gKitAppBase->GetWidgetManager())
        return false;
    const Kit::WidgetManager& manager = *Kit::gKitAppBase->GetWidgetManager();
    x = manager.mLastMouseX;
    y = manager.mLastMouseY;
    return true;
}

bool CBareGameShell::RunsAsScreenSaver() const
{
    return Kit::gKitAppBase && Kit::gKitAppBase->Desktop().mSaver.mScreenSaver;
}

bool CBareGameShell::IsFullScreen() const
{
    // The application stores windowed, so full screen is its negation; false without an
    // application.
    return Kit::gKitAppBase && !Kit::gKitAppBase->Screen().mIsWindowed;
}

bool CBareGameShell::Draws3D() const
{
    return Kit::gKitAppBase && Kit::gKitAppBase->GetDisplay() && Kit::gKitAppBase->GetDisplay()->Is3D();
}

bool CBareGameShell::Passed3DTest() const
{
    // Each step yields null when its source is missing, so no display or no tester counts as not
    // passed.
    const Kit::DDInterface* display = Kit::gKitAppBase ? Kit::gKitAppBase->GetDisplay() : nullptr;
    const Kit::D3DTester* tester = display ? display->Get3DTester() : nullptr;
    // A test that never ran counts as not passed, just like one that recorded a failure reason.
    return tester && tester->mTestRan && tester->mFailureReason.empty();
}

void CBareGameShell::SwitchScreenMode(bool fullScreen, bool use3D)
{
    // The first argument is the windowed flag, hence the negation of fullScreen.
    if (Kit::gKitAppBase)
        Kit::gKitAppBase->SwitchScreenMode(!fullScreen, use3D, false);
}

double CBareGameShell::MusicVolume() const
{
    return Kit::gKitAppBase ? Kit::gKitAppBase->GetMusicVolume() : 0.0;
}

void CBareGameShell::SetMusicVolume(double volume)
{
    if (Kit::gKitAppBase)
        Kit::gKitAppBase->SetMusicVolume(volume);
}

double CBareGameShell::SfxVolume() const
{
    return Kit::gKitAppBase ? Kit::gKitAppBase->GetSfxVolume() : 0.0;
}

void CBareGameShell::SetSfxVolume(double volume)
{
    if (Kit::gKitAppBase)
        Kit::gKitAppBase->SetSfxVolume(volume);
}

bool CBareGameShell::CustomCursors() const
{
    return Kit::gKitAppBase && Kit::gKitAppBase->Screen().mCustomCursorsEnabled;
}

void CBareGameShell::SetCustomCursors(bool on)
{
    if (Kit::gKitAppBase)
        Kit::gKitAppBase->SetCustomCursors(on);
}

void CBareGameShell::Quit()
{
    if (Kit::gKitAppBase)
        Kit::gKitAppBase->Shutdown();
}

bool CBareGameShell::OpenWebPageAtQuit(const std::string& address)
{
    return Kit::gKitAppBase && Kit::gKitAppBase->OpenURL(address, true);
}

void CBareGameShell::KeepForDemo(bool& fact)
{
    // Static call, so it records or replays the fact even when no application exists.
    Kit::KitAppBase::DemoSyncBool(fact);
}

void CGameShell::ShowQuestionMark(const std::string& id, const Vector2& worldPoint)
{
    if (gBoard)
        gBoard->ShowQuestionMark(id, worldPoint);
}

void CGameShell::ShowHelpOnce()
{
    if (gBoard)
        gBoard->ShowHelpOnce();
}

void CGameShell::HoldBoard()
{
    if (gBoard)
        gBoard->HoldPause();
}

void CGameShell::PauseBoard(int delta)
{
    // The count changes even without a board, so holds taken while no board exists are already
    // counted when a board later asks MenuHolds.
    const int before = AddMenuHolds(delta);
    // The board receives the old and new counts, e.g. 1 and 0 on a release, so it can act on the
    // transition.
    if (gBoard)
        gBoard->MenuHoldsChanged(before, before + delta);
}

void CGameShell::RequestLevel(const std::string& name)
{
    if (gBoard)
        gBoard->RequestLevel(name);
}

void CGameShell::RequestNextLevel()
{
    if (gBoard)
        gBoard->RequestNextLevel();
}

void CGameShell::ResetBoardLevel()
{
    if (gBoard)
        gBoard->ResetLevel();
}

void CGameShell::ReplayLiveLevel()
{
    // Only a level that is fully live is replayed; during a load or with no board nothing happens.
    if (!gBoard || gBoard->GetLoadState() != ELS_Live)
        return;
    // Board state, released particle frames and the scene are cleared before StartLevel(true)
    // rebuilds the level from its start.
    gBoard->ResetLevel();
    Particle::DeleteReleasedFrames();
    Scene::ResetAll();
    Game::StartLevel(true);
}

void CGameShell::FocusBoard()
{
    // Focus needs the board, the application and its widget manager; with any one missing the call
    // does nothing.
    if (gBoard && Kit::gKitAppBase && Kit::gKitAppBase->GetWidgetManager())
        Kit::gKitAppBase->GetWidgetManager()->SetFocus(gBoard);
}

void CGameShell::DrawBackdrop(Kit::Graphics* g)
{
    if (gBoard)
        gBoard->DrawBackground(g, true);
}

void CGameShell::ShowHudParts(int bits)
{
    if (gBoard)
        gBoard->ShowHudParts(bits);
}

void CGameShell::HideHudParts(int bits)
{
    if (gBoard)
        gBoard->HideHudParts(bits);
}

void CGameShell::MovePointer(int x, int y)
{
    if (gBoard)
        gBoard->SetMousePos(x, y);
}

void CGameShell::HoldFire(bool held)
{
    if (!gBoard)
        return;
    if (held)
        gBoard->SetFireHeld();
    else
        gBoard->ClearFireHeld();
}

void CGameShell::EnablePointerInput(bool enabled)
{
    if (gBoard)
        gBoard->EnableMouseInput(enabled);
}

void CGameShell::ShowReplayPointer(int mode)
{
    if (gBoard)
        gBoard->ShowReplayCursor(mode);
}

void CGameShell::ShowSkipButton(bool shown)
{
    if (gBoard)
        gBoard->ShowSkipButton(shown);
}

void CGameShell::OpenMainMenu()
{
    if (Kit::gKitAppBase)
        Kit::gKitAppBase->AddDialog(new CMainMenu2());
}

void CGameShell::OpenLevelSelect()
{
    if (Kit::gKitAppBase)
        Kit::gKitAppBase->AddDialog(new CLevelSelectDialog());
}

void CGameShell::MainMenuOpened(CMainMenu2* menu)
{
    // Without an application (mApp null) the opened menu is not recorded.
    if (mApp)
        mApp->mMainMenu = menu;
}

void CGameShell::MainMenuClosed(CMainMenu2* menu)
{
    // Cleared only when the closing menu is the recorded one, so closing an older menu leaves a
    // newer open one recorded.
    if (mApp && mApp->mMainMenu == menu)
        mApp->mMainMenu = nullptr;
}

void CGameShell::EndWithFailure()
{
    // Without an application no failure is ended here; the run carries on.
    if (mApp)
        mApp->EndWithFailure();
}

bool CGameShell::StopRequested() const
{
    // False without an application, so the loader thread reads no stop then.
    return mApp && mApp->StopRequested();
}

void CGameShell::ShowBonusGain(const std::string& text)
{
    // This and the HUD forwarders that follow pass their arguments unchanged and do nothing while
    // BoardHud() is null.
    if (IUImediator* hud = BoardHud())
        hud->ShowBonusGain(text);
}

void CGameShell::ShowTutorialMessage(const std::string& text, SColor color, float showSeconds, float fadeSeconds)
{
    if (IUImediator* hud = BoardHud())
        hud->ShowTutorialMessage(text, color, showSeconds, fadeSeconds);
}

void CGameShell::SetFullscreenFade(int alpha)
{
    if (IUImediator* hud = BoardHud())
        hud->SetFullscreenFade(alpha);
}

void CGameShell::ShowStarCombo(int combo, int comboPoints)
{
    if (IUImediator* hud = BoardHud())
        hud->ShowStarCombo(combo, comboPoints);
}

void CGameShell::ShowKillCombo(int combo, int comboPoints)
{
    if (IUImediator* hud = BoardHud())
        hud->ShowKillCombo(combo, comboPoints);
}

void CGameShell::ShowStarComboScore(int combo, int score)
{
    if (IUImediator* hud = BoardHud())
        hud->ShowStarComboScore(combo, score);
}

void CGameShell::ShowKillComboScore(int combo, int score)
{
    if (IUImediator* hud = BoardHud())
        hud->ShowKillComboScore(combo, score);
}

void CGameShell::UpdateProgressHint()
{
    if (IUImediator* hud = BoardHud())
        hud->UpdateProgressHint();
}

void CGameShell::ShowRocketKill()
{
    if (IUImediator* hud = BoardHud())
        hud->ShowRocketKill();
}

void CGameShell::AddStatusText(const Vector2& pos, int value, const char* prefix)
{
    if (IUImediator* hud = BoardHud())
        hud->AddStatusText(pos, value, prefix);
}
