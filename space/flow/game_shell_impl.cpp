// The game shell over the board and the game application.
#include "space/flow/game_shell_impl.h"

#include "framework/widgets/widget_manager.h"
#include "space/flow/board.h"
#include "space/flow/board_interim.h"
#include "space/flow/game_app.h"
#include "space/world/particle.h"
#include "space/world/scene.h"
#include "space/flow/level_load.h"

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
    if (gBoard)
        gBoard->PauseBoard(delta);
    else
        gMenuPause += delta;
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
    if (!gBoard || gBoard->GetLoadState() != ELS_Live)
        return;
    gBoard->ResetLevel();
    Particle::DeleteReleasedFrames();
    Scene::ResetAll();
    Game::StartLevel(true);
}

void CGameShell::FocusBoard()
{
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
        Menus::OpenMainMenu(*Kit::gKitAppBase);
}

void CGameShell::OpenLevelSelect()
{
    if (Kit::gKitAppBase)
        Menus::OpenLevelSelect(*Kit::gKitAppBase);
}

void CGameShell::MainMenuOpened(CMainMenu2* menu)
{
    if (mApp)
        mApp->mMainMenu = menu;
}

void CGameShell::MainMenuClosed(CMainMenu2* menu)
{
    if (mApp && mApp->mMainMenu == menu)
        mApp->mMainMenu = nullptr;
}

void CGameShell::EndWithFailure()
{
    if (mApp)
        mApp->EndWithFailure();
}

bool CGameShell::StopRequested() const
{
    return mApp && mApp->StopRequested();
}
