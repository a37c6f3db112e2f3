// The widget manager: routes pointer and key input to the widgets (hover, press, focus, modality),
// runs the update passes and draws the dirty top-level widgets and the queued overlays.
#include "framework/widgets/widget_manager.h"

#include "framework/widgets/widget_host.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"
#include "framework/widgets/widget.h"
#include "platform/messages.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Kit {

namespace {

// Button bits: 1 left, 2 right (negative counts), 4 middle (count 3).
int ButtonBit(int clickCount)
{
    // Any other count, 0 included, counts as the left button.
    if (clickCount < 0)
        return 2;
    return clickCount == 3 ? 4 : 1;
}

// Pointer coordinates beyond this many pixels from the origin (only a corrupt demo sends them) are
// pulled in, so that the widget-coordinate arithmetic cannot overflow.
constexpr int kMaxPointerCoord = 1 << 24;

int ClampCoord(int v)
{
    return std::clamp(v, -kMaxPointerCoord, kMaxPointerCoord);
}

}  // namespace

// The manager is its own mWidgetManager, so widgets added to it join the managed tree and the
// passes run at the root. With no parent, MarkDirty stops at its own flag.
WidgetManager::WidgetManager(WidgetHost* app) : mApp(app)
{
    mWidgetManager = this;
    mWidth = 0;
    mHeight = 0;
    mUpdateCnt = 0;
}

WidgetManager::~WidgetManager() = default;

int WidgetManager::GetWidgetFlags() const
{
    return mHasFocus ? mWidgetFlags : mLostFocusFlagsMod.Apply(mWidgetFlags);
}

// With no base-modal widget, every widget uses the over flags. With one, a pass starts on the
// under flags and switches when it reaches that widget.
ModalFlags WidgetManager::GetModalFlags() const
{
    ModalFlags flags;
    flags.mOverFlags = GetWidgetFlags();
    flags.mUnderFlags = mBelowModalFlagsMod.Apply(flags.mOverFlags);
    flags.mIsOver = mBaseModalWidget == nullptr;
    return flags;
}

// The field is cleared before MouseLeave, so the handler and anything it triggers see no hover.
void WidgetManager::ClearOverWidget()
{
    Widget* widget = mOverWidget;
    if (!widget)
        return;
    mOverWidget = nullptr;
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mDoFinger)
        widget->ShowHandCursor(false);
}

void WidgetManager::SetOverWidget(Widget* widget)
{
    mOverWidget = widget;
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mDoFinger)
        widget->ShowHandCursor(true);
}

void WidgetManager::ForgetWidget(Widget* widget)
{
    // Uses the widget's own manager and returns for a detached widget, so a repeated call does
    // nothing.
    WidgetManager* manager = widget->mWidgetManager;
    if (!manager)
        return;
    // Children are forgotten first, over a copy. Each then has a null manager, so the
    // RemovedFromManager hook below skips them.
    for (Widget* child : std::vector<Widget*>(widget->mWidgets.begin(), widget->mWidgets.end()))
        ForgetWidget(child);
    manager->DisableWidget(widget);
    // Pre-modal entries lose their references to the widget, so RemoveBaseModal cannot restore a
    // widget that has gone.
    for (PreModalInfo& info : manager->mPreModalInfoList) {
        if (info.mPrevBaseModalWidget == widget)
            info.mPrevBaseModalWidget = nullptr;
        if (info.mPrevFocusWidget == widget)
            info.mPrevFocusWidget = nullptr;
    }
    widget->RemovedFromManager(manager);
    // When called from RemoveWidget the widget is still parented here, so the area it covered is
    // redrawn.
    widget->MarkDirtyFull();
    widget->mWidgetManager = nullptr;
}

// The fallback widget is offered only when there is no base-modal widget, with coordinates
// relative to its own mX and mY. A disabled hit yields null rather than the widget beneath.
Widget* WidgetManager::GetWidgetAt(int x, int y, int* widgetX, int* widgetY)
{
    int wx = 0, wy = 0;
    Widget* widget = GetWidgetAtHelper(x, y, GetWidgetFlags(), &wx, &wy);
    if (!widget && !mBaseModalWidget && mApp) {
        widget = mApp->GetFallbackWidget();
        if (widget) {
            wx = x - widget->mX;
            wy = y - widget->mY;
        }
    }
    if (widget && widget->mDisabled)
        widget = nullptr;
    if (widgetX)
        *widgetX = wx;
    if (widgetY)
        *widgetY = wy;
    return widget;
}

// A change of widget under the pointer sends MouseLeave, then MouseEnter, then MouseMove. The same
// widget gets MouseMove only if the point moved.
void WidgetManager::RehupMouse(int x, int y)
{
    const int oldX = mLastMouseX;
    const int oldY = mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int wx = 0, wy = 0;
    Widget* widget = GetWidgetAt(x, y, &wx, &wy);
    if (widget != mOverWidget) {
        ClearOverWidget();
        if (widget) {
            SetOverWidget(widget);
            widget->MouseMove(wx, wy);
        }
    } else if ((oldX != x || oldY != y) && widget) {
        widget->MouseMove(wx, wy);
    }
}

// Re-evaluates the hover at the last position after the tree has changed. While a widget is held,
// hover is never given to another widget; it is only taken away when the held widget is no longer
// under the pointer.
void WidgetManager::RehupMouse()
{
    if (!mLastDownWidget) {
        if (mMouseIn)
            RehupMouse(mLastMouseX, mLastMouseY);
    } else if (mOverWidget) {
        // While a button is held only the held widget may hover.
        if (GetWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mLastDownWidget)
            ClearOverWidget();
    }
}

// Hover follows the held widget in and out: dragging off it sends MouseLeave, and dragging back
// over it sends MouseEnter. Any other hovered widget loses the hover.
void WidgetManager::UpdateHeldHover(int x, int y)
{
    mLastMouseX = x;
    mLastMouseY = y;
    Widget* held = mLastDownWidget;
    if (mOverWidget && mOverWidget != held)
        ClearOverWidget();
    if (!held)
        return;
    Widget* under = GetWidgetAt(x, y, nullptr, nullptr);
    if (under == held && !mOverWidget)
        SetOverWidget(held);
    else if (under != held && mOverWidget)
        ClearOverWidget();
}

bool WidgetManager::MouseMove(int x, int y)
{
    x = ClampCoord(x);
    y = ClampCoord(y);
    mLastInputUpdateCnt = mUpdateCnt;
    mMouseIn = true;
    // Unlike mActualDownButtons, mDownButtons is emptied when the held widget is released. After
    // such a release, moves made with the button still pressed are plain hover moves.
    if (!mDownButtons) {
        RehupMouse(x, y);
        return true;
    }
    // A drag: only the held widget hears of it.
    mLastMouseX = x;
    mLastMouseY = y;
    if (mOverWidget && mOverWidget != mLastDownWidget)
        ClearOverWidget();
    // Drag coordinates are relative to the held widget's absolute position and may lie outside it.
    // A press on empty space holds nothing, so its drag reaches no widget.
    if (Widget* held = mLastDownWidget) {
        const Point abs = held->GetAbsPos();
        held->MouseDrag(x - abs.mX, y - abs.mY);
        UpdateHeldHover(x, y);
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int clickCount)
{
    x = ClampCoord(x);
    y = ClampCoord(y);
    mLastInputUpdateCnt = mUpdateCnt;
    const int bit = ButtonBit(clickCount);
    mActualDownButtons |= bit;
    // While a widget is held, no other widget gains the hover.
    if (mLastDownWidget)
        UpdateHeldHover(x, y);
    else
        RehupMouse(x, y);

    // A press outside the popup removes it before the hit test, so the press reaches whatever lay
    // beneath.
    if (Widget* popup = mPopupCommandWidget; popup && !popup->Contains(x, y)) {
        mPopupCommandWidget = nullptr;
        RemoveWidget(popup);
    }

    int wx = 0, wy = 0;
    Widget* widget = GetWidgetAt(x, y, &wx, &wy);
    if (mLastDownWidget && widget != mLastDownWidget) {
        // The held widget takes every further press, in its own coordinates.
        widget = mLastDownWidget;
        const Point abs = widget->GetAbsPos();
        wx = x - abs.mX;
        wy = y - abs.mY;
    }

    mDownButtons |= bit;
    mLastDownButtonId = clickCount < 0 ? -1 : (clickCount == 3 ? 2 : 1);
    mLastDownWidget = widget;
    if (widget) {
        if (widget->WantsFocus())
            SetFocus(widget);
        widget->mIsDown = true;
        widget->MouseDown(wx, wy, clickCount);
    }
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCount)
{
    x = ClampCoord(x);
    y = ClampCoord(y);
    mLastInputUpdateCnt = mUpdateCnt;
    const int bit = ButtonBit(clickCount);
    mActualDownButtons &= ~bit;
    // Reported only when a widget is held and the button's bit is still in mDownButtons. After
    // ReleaseLastDownWidget, the release goes to no one.
    if (mLastDownWidget && (mDownButtons & bit)) {
        mDownButtons &= ~bit;
        Widget* widget = mLastDownWidget;
        // The widget stays down (and held) while another of its buttons is still pressed.
        if (!mDownButtons) {
            // Example: left then right pressed on a widget; the right release keeps it held, and
            // the left release frees it. The widget is freed before MouseUp runs, so the handler
            // sees it released.
            mLastDownWidget = nullptr;
            widget->mIsDown = false;
        }
        const Point abs = widget->GetAbsPos();
        widget->MouseUp(x - abs.mX, y - abs.mY, clickCount);
    } else {
        mDownButtons &= ~bit;
    }
    if (mLastDownWidget)
        UpdateHeldHover(x, y);
    else
        RehupMouse(x, y);
    return true;
}

bool WidgetManager::MouseExit()
{
    mLastInputUpdateCnt = mUpdateCnt;
    // With mMouseIn false, RehupMouse() no longer restores the hover. A held widget stays held.
    mMouseIn = false;
    ClearOverWidget();
    return true;
}

void WidgetManager::MouseWheel(int delta)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // The wheel goes to the focus widget, not to the widget under the pointer.
    if (mFocusWidget)
        mFocusWidget->MouseWheel(delta);
}

bool WidgetManager::KeyChar(char ch)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // Ctrl+Tab's character goes to mDefaultTab instead of the focus widget, and it is consumed
    // even when there is no mDefaultTab.
    if (ch == Platform::VK_TAB && IsKeyDown(Platform::VK_CONTROL)) {
        if (mDefaultTab)
            mDefaultTab->KeyChar(ch);
        return true;
    }
    if (mFocusWidget)
        mFocusWidget->KeyChar(ch);
    return true;
}

bool WidgetManager::KeyDown(int keyCode)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // Codes outside the table (a corrupt demo may hold any int) still reach the focus widget.
    if (keyCode >= 0 && keyCode < kNumKeys)
        mKeyDown[keyCode] = true;
    if (mFocusWidget)
        mFocusWidget->KeyDown(keyCode);
    return true;
}

bool WidgetManager::KeyUp(int keyCode)
{
    mLastInputUpdateCnt = mUpdateCnt;
    // The table entry is cleared before the Ctrl+Tab check, even for an event that is swallowed.
    if (keyCode >= 0 && keyCode < kNumKeys)
        mKeyDown[keyCode] = false;
    if (keyCode == Platform::VK_TAB && IsKeyDown(Platform::VK_CONTROL))
        return true;
    if (mFocusWidget)
        mFocusWidget->KeyUp(keyCode);
    return true;
}

void WidgetManager::GotFocus()
{
    if (mHasFocus)
        return;
    mHasFocus = true;
    if (mFocusWidget)
        mFocusWidget->GotFocus();
}

void WidgetManager::ReleaseAllKeys()
{
    // On losing application focus, each key still down gets a KeyUp, with Ctrl+Tab swallowed as in
    // KeyUp. The held widget and mDownButtons are left as they are. mFocusWidget stays set, so
    // GotFocus can notify it again.
    if (!mHasFocus)
        return;
    mActualDownButtons = 0;
    for (int key = 0; key < kNumKeys; ++key) {
        if (!mKeyDown[key])
            continue;
        mLastInputUpdateCnt = mUpdateCnt;
        mKeyDown[key] = false;
        if (key == Platform::VK_TAB && IsKeyDown(Platform::VK_CONTROL))
            continue;
        if (mFocusWidget)
            mFocusWidget->KeyUp(key);
    }
    mHasFocus = false;
    if (mFocusWidget)
        mFocusWidget->LostFocus();
}

void WidgetManager::DoMouseUps(Widget* widget, int downButtons)
{
    static constexpr int kButtons[3][2] = {{1, 1}, {2, -1}, {4, 3}};  // bit, click count
    // Each held button gets one MouseUp at the last pointer position, in the order left, right,
    // middle, with counts 1, -1 and 3.
    for (const auto& [bit, count] : kButtons) {
        if (!(downButtons & bit))
            continue;
        widget->mIsDown = false;
        const Point abs = widget->GetAbsPos();
        widget->MouseUp(mLastMouseX - abs.mX, mLastMouseY - abs.mY, count);
    }
}

void WidgetManager::ReleaseLastDownWidget()
{
    // The fields are cleared before the widget hears of it, so its handlers see a settled state
    // and cannot release it twice.
    Widget* widget = mLastDownWidget;
    const int buttons = mDownButtons;
    mLastDownWidget = nullptr;
    mDownButtons = 0;
    DoMouseUps(widget, buttons);
}

void WidgetManager::ReleaseAllButtons()
{
    // Nothing happens unless a widget holds buttons. mActualDownButtons is left as it is.
    if (mLastDownWidget && mDownButtons)
        ReleaseLastDownWidget();
}

// The old widget is unset before LostFocus runs. A widget of another manager, or null, leaves no
// focus. GotFocus is not sent while the application lacks focus; GotFocus() delivers it later.
void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == mFocusWidget)
        return;
    if (Widget* old = mFocusWidget) {
        mFocusWidget = nullptr;
        old->LostFocus();
    }
    if (widget && widget->mWidgetManager == this) {
        mFocusWidget = widget;
        if (mHasFocus)
            widget->GotFocus();
    } else {
        mFocusWidget = nullptr;
    }
}

// Drops every reference the manager keeps to the widget; a held widget first receives its
// MouseUps. The previous base-modal widget is not restored here.
void WidgetManager::DisableWidget(Widget* widget)
{
    if (!widget)
        return;
    if (widget == mOverWidget)
        ClearOverWidget();
    if (widget == mLastDownWidget)
        ReleaseLastDownWidget();
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == mBaseModalWidget)
        mBaseModalWidget = nullptr;
}

void WidgetManager::SetBaseModal(Widget* widget, const FlagsMod& belowFlagsMod)
{
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowFlagsMod;
    // Below means earlier in pre-order. The modal's own descendants come after it and stay
    // unaffected, while its ancestors and earlier siblings count as below it.
    if (belowFlagsMod.mRemoveFlags & WF_AllowMouse) {
        if (mOverWidget && IsBelow(mOverWidget, mBaseModalWidget))
            ClearOverWidget();
        if (mLastDownWidget && IsBelow(mLastDownWidget, mBaseModalWidget))
            ReleaseLastDownWidget();
    }
    if ((belowFlagsMod.mRemoveFlags & WF_AllowFocus) && mFocusWidget && IsBelow(mFocusWidget, mBaseModalWidget)) {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::AddBaseModal(Widget* widget, const FlagsMod& belowFlagsMod)
{
    // The entry records the modal state from before this widget, so RemoveBaseModal can unwind it.
    mPreModalInfoList.push_back(PreModalInfo{widget, mBaseModalWidget, mFocusWidget, mBelowModalFlagsMod});
    SetBaseModal(widget, belowFlagsMod);
    SetFocus(widget);
}

void WidgetManager::RemoveBaseModal(Widget* widget)
{
    // Only the widget on top of the stack is removed; any other call is ignored.
    if (mPreModalInfoList.empty() || mPreModalInfoList.back().mBaseModalWidget != widget)
        return;
    while (!mPreModalInfoList.empty()) {
        const PreModalInfo info = mPreModalInfoList.back();
        // An entry without a previous base-modal widget (it has gone) unwinds with the one before.
        const bool done = info.mPrevBaseModalWidget != nullptr || mPreModalInfoList.size() == 1;
        SetBaseModal(info.mPrevBaseModalWidget, info.mPrevBelowModalFlagsMod);
        // The saved focus widget is restored only if nothing holds the focus now.
        if (!mFocusWidget) {
            mFocusWidget = info.mPrevFocusWidget;
            if (mFocusWidget)
                mFocusWidget->GotFocus();
        }
        mPreModalInfoList.pop_back();
        if (done)
            break;
    }
}

void WidgetManager::SetMouseMapping(const Rect& source, const Rect& dest)
{
    mMouseSourceRect = source;
    mMouseDestRect = dest;
    // The manager's size adds the destination offset on both sides: dest (80, 0, 640, 480) gives
    // 800 by 480.
    mWidth = dest.mWidth + 2 * dest.mX;
    mHeight = dest.mHeight + 2 * dest.mY;
}

void WidgetManager::RemapMouse(int& x, int& y)
{
    // No mapping yet (empty source): the coordinates stay as they are.
    if (mMouseSourceRect.mWidth <= 0 || mMouseSourceRect.mHeight <= 0)
        return;
    // The 64-bit arithmetic cannot overflow, and division truncates toward zero. For example, a
    // source width of 1600 onto 800 maps 1001 to 500.
    const auto remap = [](int v, int srcPos, int srcSize, int dstPos, int dstSize) {
        const int64_t mapped = (int64_t{v} - srcPos) * dstSize / srcSize + dstPos;
        return static_cast<int>(std::clamp<int64_t>(mapped, INT32_MIN, INT32_MAX));
    };
    x = remap(x, mMouseSourceRect.mX, mMouseSourceRect.mWidth, mMouseDestRect.mX, mMouseDestRect.mWidth);
    y = remap(y, mMouseSourceRect.mY, mMouseSourceRect.mHeight, mMouseDestRect.mY, mMouseDestRect.mHeight);
}

bool WidgetManager::UpdateFrame()
{
    ModalFlags flags = GetModalFlags();
    ++mUpdateCnt;
    // Matching the count first keeps UpdateAll from running the manager's own Update, while each
    // top-level widget still updates once.
    mLastWMUpdateCount = mUpdateCnt;
    UpdateAll(flags);
    return mDirty;
}

bool WidgetManager::UpdateFrameF(float fraction)
{
    ModalFlags flags = GetModalFlags();
    UpdateAllF(flags, fraction);
    return mDirty;
}

void WidgetManager::PrepareWidgetGraphics(Graphics& g, int x, int y) const
{
    // Offsets by the widget's position minus the destination origin. A widget at (100, 50) with
    // dest at (80, 0) is shifted by (20, 50).
    g.mTransX += static_cast<float>(x - mMouseDestRect.mX);
    g.mTransY += static_cast<float>(y - mMouseDestRect.mY);
    g.mLinearBlend = g.mIs3D;
    g.mFastStretch = !g.mIs3D;
}

bool WidgetManager::DrawScreen()
{
    ModalFlags flags = GetModalFlags();
    int dirtyCount = 0;
    for (Widget* widget : mWidgets)
        if (widget->mDirty)
            ++dirtyCount;

    mMinDeferredOverlayPriority = INT_MAX;
    mDeferredOverlays.clear();

    Graphics g(mImage);
    mCurG = &g;
    // A surface screen stays locked for the whole draw, so the widgets' drawing locks only once.
    DDImage* surfaceScreen = dynamic_cast<DDImage*>(mImage);
    const bool locked = surfaceScreen && surfaceScreen->LockSurface();

    bool drewStuff = false;
    if (dirtyCount > 0) {
        Graphics screen(g);
        screen.mTransX -= static_cast<float>(mMouseDestRect.mX);
        screen.mTransY -= static_cast<float>(mMouseDestRect.mY);
        for (Widget* widget : mWidgets) {
            // The flags switch at the base-modal widget before the dirty check, so this happens
            // even when that widget is clean.
            if (widget == mBaseModalWidget)
                flags.mIsOver = true;
            if (!widget->mDirty || !widget->mVisible)
                continue;
            Graphics widgetG(g);
            PrepareWidgetGraphics(widgetG, widget->mX, widget->mY);
            widget->DrawAll(flags, &widgetG);
            widget->mDirty = false;
            drewStuff = true;
        }
        // The host's overlay is drawn only in frames where some top-level widget was dirty.
        if (mApp)
            mApp->DrawOverlay(&screen);
    }

    // Whatever overlays remain are drawn last; they do not count toward the result.
    DrawOverlaysByPriority(INT_MAX);

    if (locked)
        surfaceScreen->UnlockSurface();
    mCurG = nullptr;
    return drewStuff;
}

void WidgetManager::DeferOverlay(Widget* widget, int priority)
{
    if (!widget)
        return;
    mDeferredOverlays.push_back(DeferredOverlay{widget, priority});
    mMinDeferredOverlayPriority = std::min(mMinDeferredOverlayPriority, priority);
}

void WidgetManager::DrawOverlaysByPriority(int maxPriority)
{
    if (!mCurG)
        return;
    // Draws bands of equal priority from the lowest up, until the next band reaches maxPriority.
    // For example, queued 1, 3 and 5 with maxPriority 4 draw 1 and 3 and leave 5. Entries are
    // nulled, not erased, so indices stay valid. An overlay queued meanwhile at a lower priority
    // is drawn in a later round.
    for (;;) {
        const int lowest = mMinDeferredOverlayPriority;
        // By index: an overlay may queue further overlays while it draws.
        for (size_t i = 0; i < mDeferredOverlays.size(); ++i) {
            Widget* widget = mDeferredOverlays[i].mWidget;
            if (!widget || mDeferredOverlays[i].mPriority != lowest)
                continue;
            Graphics g(*mCurG);
            // Positioned by the widget's own mX and mY on the draw's base Graphics.
            PrepareWidgetGraphics(g, widget->mX, widget->mY);
            widget->DrawOverlay(&g, lowest);
            mDeferredOverlays[i].mWidget = nullptr;
        }
        int next = INT_MAX;
        for (const DeferredOverlay& overlay : mDeferredOverlays)
            if (overlay.mWidget)
                next = std::min(next, overlay.mPriority);
        mMinDeferredOverlayPriority = next;
        if (next == INT_MAX) {
            mDeferredOverlays.clear();
            return;
        }
        if (next >= maxPriority)
            return;
    }
}

}  // namespace Kit
