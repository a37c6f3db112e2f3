// The front-end menus' base: board pause, backdrop, idle count and the screen saver with its news ticker.
#include "space/ui/front_end_dialog.h"

#include "framework/graphics/dd_image.h"
#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/widgets/list_widget.h"
#include "framework/widgets/widget_manager.h"
#include "space/flow/game_shell.h"
#include "space/flow/game_assets.h"
#include "space/flow/level_load.h"
#include "space/foundation/localize.h"
#include "space/foundation/tweak_value.h"
#include "space/world/particle.h"
#include "space/world/scene.h"
#include "space/world/starfield.h"

#include <algorithm>
#include <cmath>

int gMainMenuScreenSaverTime = 100;

int MainMenuIdleLimit()
{
    constexpr int kScreenSaverModeIdleUpdates = 100;
    return Game::Shell().RunsAsScreenSaver() ? kScreenSaverModeIdleUpdates : gMainMenuScreenSaverTime;
}

namespace {

// The ticker's news items; each is followed by a long gap so that one item leaves before the next comes.
const char* const kNewsItems[] = {
    "$$SCREENSAVER_1$$Breaking News: Turrets model TJJ5893-01101011 went on strike today. They demand colorful "
    "barrels paintwork and three small purple stars to blink in case of every successful shot. Government "
    "carries on negotiations with organizers.",
    "$$SCREENSAVER_2$$Terrorists attack supermassive black hole. None survived.",
    "$$SCREENSAVER_3$$A new form of life was recently discovered on FMM UV-32. Moving on two sprouts, these "
    "creatures have no ability to fly, and are made of meat. Amazing!",
    "$$SCREENSAVER_4$$A popular trio Cool Vibemasters released a new highly anticipated album 'Naughty Vibez'. "
    "Album sold record-breaking 350 billion copies the first day it was released galaxywide.",
    "$$SCREENSAVER_5$$Weather for the Andromeda sector: clear night with lows near four hundred degrees "
    "Fahrenheit below zero. Tomorrow brings morning flurries of ice, dust and small rocks from a passing comet, "
    "warming to minus three hundred. Chance of rain: zero percent.",
};
constexpr int kNewsGap = 103;  // blanks after each item

// The overlay's geometry in logical screen pixels.
constexpr int kScreenWidth = 800;
constexpr int kTickerBaseline = 590;

int FadeAlpha(int n, int updates)
{
    return n * 254 / updates + 1;
}

void FillColored(Kit::Graphics* g, const Kit::Color& color, int x, int y, int width, int height)
{
    g->mColor = color;
    g->FillRect(x, y, width, height);
}

}  // namespace

namespace FrontEnd {

int RowHeight(const Kit::ListWidget* list)
{
    if (list->mItemHeight > 0)
        return list->mItemHeight;
    return list->mFont ? std::max(list->mFont->GetHeight(), 0) : 0;
}

Kit::Rect SelectionBar(const Kit::ListWidget* list, int top, int extraRight)
{
    // The bar reaches 10 pixels right of the list, and 3 pixels above and below the row.
    return Kit::Rect(list->mX - kSelectionBarLeft, top, list->mWidth + kSelectionBarLeft + 10 + extraRight,
                     RowHeight(list) + 6);
}

Kit::Image* LoadOwnedImage(const std::string& name)
{
    return Game::Shell().LoadPicture(name).release();
}

}  // namespace FrontEnd

void RegisterFrontEndTweaks()
{
    TweakMap& registry = TweakRegistry();
    RegisterTweak("MainMenuScreenSaverTime", Tweak::CreateTweakValue(&gMainMenuScreenSaverTime), registry);
}

CMainDialog::CMainDialog(int dialogId) : CCustomDialog(dialogId)
{
    Game::Shell().PauseBoard(+1);
    mHoldsPause = true;
    Game::Shell().LastPointerPosition(mLastMouseX, mLastMouseY);
    for (const char* item : kNewsItems) {
        mNewsText += Localize(item);
        mNewsText.append(kNewsGap, ' ');
    }
}

CMainDialog::~CMainDialog()
{
    // A menu that never ended (replaced by another of its id, or taken away at shut-down) lets the board go.
    if (mHoldsPause)
        Game::Shell().PauseBoard(-1);
}

void CMainDialog::Update()
{
    if (mLayoutFailed) {
        CloseForBrokenLayout();
        return;
    }
    const int limit = MainMenuIdleLimit();
    mBackdropScroll = std::fmod(mBackdropScroll + kBackdropStep, kBackdropPeriod);
    ++mIdleTicks;
    MarkDirty();
    // A menu under another modal dialog, or whose edit box holds the focus, never idles.
    if (!mHasFocus) {
        ResetIdle();
        return;
    }
    if (mIdleTicks == limit + kFadeUpdates)
        StartScreenSaver();
    Kit::WidgetManager* manager = mWidgetManager;
    if (!manager)
        return;
    if (manager->mLastMouseX != mLastMouseX || manager->mLastMouseY != mLastMouseY) {
        mLastMouseX = manager->mLastMouseX;
        mLastMouseY = manager->mLastMouseY;
        ResetIdle();
    }
    if (mIdleTicks < limit)
        return;
    if (manager->mDownButtons != 0 || manager->mActualDownButtons != 0) {
        manager->mDownButtons = 0;
        manager->mActualDownButtons = 0;
        ResetIdle();
    }
    bool* keys = manager->mKeyDown;
    bool* held = std::find(keys, keys + Kit::WidgetManager::kNumKeys, true);
    if (held != keys + Kit::WidgetManager::kNumKeys) {
        // The held key is forgotten, so that it does not end the next saver as well.
        std::fill(held, keys + Kit::WidgetManager::kNumKeys, false);
        ResetIdle();
    }
}

void CMainDialog::StartScreenSaver()
{
    mScreenSaverActive = true;
    mMouseLookOverride.Begin();
    Game::Shell().PauseBoard(-1);
    mHoldsPause = false;
    for (Kit::Widget* child : mWidgets)
        child->mVisible = false;
    // The menu level plays again from its start. During a load the loader thread owns the scene, so the
    // level is left alone then.
    Game::Shell().ReplayLiveLevel();
}

void CMainDialog::ResetIdle()
{
    if (mScreenSaverActive) {
        mScreenSaverActive = false;
        Game::Shell().PauseBoard(+1);
        mHoldsPause = true;
        for (Kit::Widget* child : mWidgets)
            child->mVisible = true;
        mMouseLookOverride.End();
        OnScreenSaverEnd();
    }
    mIdleTicks = 0;
}

void CMainDialog::MouseWheel(int /*delta*/)
{
    ResetIdle();
}

bool CMainDialog::IsBlackedOut() const
{
    return mIdleTicks >= MainMenuIdleLimit() + kFadeUpdates;
}

void CMainDialog::DrawBackdrop(Kit::Graphics* g)
{
    if (IsBlackedOut())
        return;
    // Forced: the menus show the level's backdrop also where the level itself goes without it (no 3D).
    Game::Shell().DrawBackdrop(g);
    Starfield::Draw(Vector2(0.0f, mBackdropScroll), g);
    g->mColorizeImages = true;
    FillColored(g, Kit::Color(2, 7, 39, 64), GetRect().mX, GetRect().mY, mWidth, mHeight);
    g->mColorizeImages = false;
}

void CMainDialog::DrawAfterChildren(Kit::Graphics* g)
{
    const int n = mIdleTicks - MainMenuIdleLimit();
    if (n < 0)
        return;
    g->mFont = gFonts[2];
    g->mColorizeImages = true;
    if (n <= kFadeUpdates) {
        FillColored(g, Kit::Color(0, 0, 0, FadeAlpha(n, kFadeUpdates)), 0, 0, mWidth, mHeight);
    } else {
        const int m = n - kFadeUpdates;
        if (m <= kFadeUpdates)
            FillColored(g, Kit::Color(0, 0, 0, 255 - m * 254 / kFadeUpdates), 0, 0, mWidth, mHeight);
        DrawNewsOverlay(g, m);
    }
    g->mColorizeImages = false;
}

void CMainDialog::DrawNewsOverlay(Kit::Graphics* g, int m)
{
    const int a = FadeAlpha(std::min(m, kFadeUpdates), kFadeUpdates);
    FillColored(g, Kit::Color(124, 47, 48, 3 * a / 4), 0, 490, 340, 70);
    Kit::Font* font = g->mFont;
    g->mColor = Kit::Color(255, 255, 255, a);
    if (font) {
        g->DrawString(Localize("$$SCREENSAVER_HEADER_1$$ZORVANDEL TV"), 10, 520);
        g->DrawString(Localize("$$SCREENSAVER_HEADER_2$$Live from Andromeda"), 10, 550);
    }
    FillColored(g, Kit::Color(30, 30, 30, 3 * a / 4), 0, 560, kScreenWidth, 40);
    if (!font)
        return;
    // One pixel per update from the right edge; it starts again once it has left the screen completely.
    const int width = font->StringWidth(mNewsText);
    g->mColor = Kit::Color(255, 255, 255, a);
    g->DrawString(mNewsText, kScreenWidth - m % (width + kScreenWidth), kTickerBaseline);
}

void CMainDialog::EndDialog(const std::string& name)
{
    FinishDialog(name);
}

void CMainDialog::FinishDialog(const std::string& name)
{
    if (mHoldsPause)
        Game::Shell().PauseBoard(-1);
    mHoldsPause = false;
    Game::Shell().CloseDialog(this);
    if (mResultCallback)
        mResultCallback(mUserData, name, this);
}
