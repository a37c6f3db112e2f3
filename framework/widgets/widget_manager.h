// The root of the widget tree and its only way in for input and drawing: hover, press, focus and
// modality, the table of held keys, the pass flags, the screen draw and the queued overlays.
#pragma once

#include "framework/widgets/widget_container.h"

#include <climits>
#include <list>
#include <vector>

namespace Kit {

class Image;
class WidgetHost;

// One entry of the base-modal stack: what to go back to when the modal widget closes.
struct PreModalInfo {
    Widget* mBaseModalWidget = nullptr;
    Widget* mPrevBaseModalWidget = nullptr;
    Widget* mPrevFocusWidget = nullptr;
    FlagsMod mPrevBelowModalFlagsMod;
};

// An overlay a widget asked to draw after the widgets, at a priority.
struct DeferredOverlay {
    Widget* mWidget = nullptr;
    int mPriority = 0;
};

class WidgetManager : public WidgetContainer {
public:
    // Number of entries of the key table: key codes 0 to 254.
    static constexpr int kNumKeys = 255;

    Widget* mDefaultTab = nullptr;     // gets Ctrl+Tab; assigned directly by its owner
    Graphics* mCurG = nullptr;         // the screen Graphics while DrawScreen runs
    WidgetHost* mApp = nullptr;        // may be null (no application services then)
    Image* mImage = nullptr;           // the screen; set by the application
    Widget* mPopupCommandWidget = nullptr;  // removed by a press outside it
    std::vector<DeferredOverlay> mDeferredOverlays;
    int mMinDeferredOverlayPriority = INT_MAX;
    bool mHasFocus = true;  // the application has the input focus
    Widget* mFocusWidget = nullptr;
    Widget* mLastDownWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mBaseModalWidget = nullptr;
    FlagsMod mLostFocusFlagsMod;
    FlagsMod mBelowModalFlagsMod;
    FlagsMod mDefaultBelowModalFlagsMod{0, WF_AllowMouse | WF_AllowFocus};
    std::list<PreModalInfo> mPreModalInfoList;  // newest last
    Rect mMouseDestRect;
    Rect mMouseSourceRect;
    bool mMouseIn = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    int mDownButtons = 0;        // 1 left, 2 right, 4 middle: held on the last down widget
    int mActualDownButtons = 0;  // the same bits as physically held
    int mLastInputUpdateCnt = 0;
    bool mKeyDown[kNumKeys] = {};
    int mLastDownButtonId = 0;  // 1 left, -1 right, 2 middle
    int mWidgetFlags = kDefaultWidgetFlags;

    explicit WidgetManager(WidgetHost* app);
    // Widgets are not deleted.
    ~WidgetManager() override;

    void DisableWidget(Widget* widget) override;
    void SetFocus(Widget* widget) override;

    // Input entry points; x and y are logical screen coordinates (after RemapMouse).
    bool MouseMove(int x, int y);
    // clickCount 1 / 2 left single / double, -1 / -2 right, 3 middle.
    bool MouseDown(int x, int y, int clickCount);
    bool MouseUp(int x, int y, int clickCount);
    bool MouseExit();
    void MouseWheel(int delta);
    bool KeyChar(char ch);
    // Virtual-key codes; any int is accepted, only 0 to 254 enter the key table.
    bool KeyDown(int keyCode);
    bool KeyUp(int keyCode);
    // The application gained / lost the input focus.
    void GotFocus();
    void ReleaseAllKeys();
    void ReleaseAllButtons();

    void SetMouseMapping(const Rect& source, const Rect& dest);
    // Window coordinates to logical screen coordinates, in place.
    void RemapMouse(int& x, int& y);
    // The widget under (x, y) with the point in its coordinates, or null.
    Widget* GetWidgetAt(int x, int y, int* widgetX, int* widgetY);
    void RehupMouse(int x, int y);
    void RehupMouse();
    void AddBaseModal(Widget* widget, const FlagsMod& belowFlagsMod);
    void RemoveBaseModal(Widget* widget);
    // One update pass; returns the root's dirty flag.
    bool UpdateFrame();
    bool UpdateFrameF(float fraction);
    // Draws the dirty top-level widgets into the screen image; true when any was drawn.
    bool DrawScreen();
    // Queues widget's DrawOverlay(Graphics, priority) for the current screen draw.
    void DeferOverlay(Widget* widget, int priority);
    void DrawOverlaysByPriority(int maxPriority);

    // Drops every reference of the manager to the widget's subtree and takes the subtree out of it.
    void ForgetWidget(Widget* widget);
    bool IsKeyDown(int keyCode) const { return keyCode >= 0 && keyCode < kNumKeys && mKeyDown[keyCode]; }
    int GetWidgetFlags() const;
    ModalFlags GetModalFlags() const;

private:
    // The over widget loses its hover: MouseLeave and the hand cursor off.
    void ClearOverWidget();
    // The widget becomes the over widget: MouseEnter and the hand cursor on.
    void SetOverWidget(Widget* widget);
    // The pointer moved to (x, y) while a widget is held: only the held widget may have the hover.
    void UpdateHeldHover(int x, int y);
    void SetBaseModal(Widget* widget, const FlagsMod& belowFlagsMod);
    void DoMouseUps(Widget* widget, int downButtons);
    // The held widget's buttons are released and it is no longer held.
    void ReleaseLastDownWidget();
    // Graphics for a widget's drawing: copied, translated by the mapping and the widget's position.
    void PrepareWidgetGraphics(Graphics& g, int x, int y) const;
};

}  // namespace Kit
