// The shell's view of the widget manager: each operation the loop, the window procedure and the display
// code need, done on the application's widget manager.
#include "framework/app/app_widget_port.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"

#include <algorithm>

namespace Kit {

namespace {

// Implements AppWidgetPort by forwarding each call to the referenced WidgetManager, reaching into
// its public fields for the few operations it has no method for. It holds only a reference, so the
// manager must outlive the port.
class WidgetManagerPort : public AppWidgetPort {
public:
    explicit WidgetManagerPort(WidgetManager& manager) : mManager(manager) {}

    bool UpdateFrame() override { return mManager.UpdateFrame(); }
    // Returns false without drawing while SetScreenImage has not given the manager an image, so
    // the manager's DrawScreen only runs with a target.
    bool DrawScreen() override { return mManager.mImage != nullptr && mManager.DrawScreen(); }
    void MarkAllDirty() override { mManager.MarkAllDirty(); }
    void SysColorChangedAll() override { mManager.SysColorChangedAll(); }
    void SetScreenImage(Image* image) override { mManager.mImage = image; }
    // Uses plain delete, so the widget passed must have come from new and must not be owned or
    // deleted by anything else.
    void DeleteWidget(Widget* widget) override { delete widget; }
    void SetMouseMapping(const Rect& source, const Rect& dest) override { mManager.SetMouseMapping(source, dest); }
    void RemapMouse(int& x, int& y) override { mManager.RemapMouse(x, y); }
    void MouseMove(int x, int y) override { mManager.MouseMove(x, y); }
    void MouseDown(int x, int y, int clickCount) override { mManager.MouseDown(x, y, clickCount); }
    void MouseUp(int x, int y, int clickCount) override { mManager.MouseUp(x, y, clickCount); }
    void MouseExit() override { mManager.MouseExit(); }
    void MouseWheel(int delta) override { mManager.MouseWheel(delta); }
    void KeyDown(int keyCode) override { mManager.KeyDown(keyCode); }
    void KeyUp(int keyCode) override { mManager.KeyUp(keyCode); }
    void KeyChar(char ch) override { mManager.KeyChar(ch); }
    bool IsKeyDown(int keyCode) const override { return mManager.IsKeyDown(keyCode); }
    // Clears every entry of the manager's key table in place; no KeyUp call goes through the
    // manager for the keys cleared.
    void ClearKeyTable() override { std::fill(std::begin(mManager.mKeyDown), std::end(mManager.mKeyDown), false); }
    void GotFocus() override { mManager.GotFocus(); }
    void ReleaseAllKeys() override { mManager.ReleaseAllKeys(); }
    void ReleaseAllButtons() override { mManager.ReleaseAllButtons(); }
    int ActualDownButtons() const override { return mManager.mActualDownButtons; }
    // Stamps the current update count as the moment of the last input.
    void NoteInput() override { mManager.mLastInputUpdateCnt = mManager.mUpdateCnt; }
    void ClearMouseIn() override { mManager.mMouseIn = false; }
    // Only whether some widget is under the point matters, so the out-parameters for the widget's
    // local position are null.
    bool HasWidgetAt(int x, int y) override { return mManager.GetWidgetAt(x, y, nullptr, nullptr) != nullptr; }

private:
    WidgetManager& mManager;
};

}  // namespace

// The caller owns the returned port; the manager passed must outlive it.
std::unique_ptr<AppWidgetPort> MakeWidgetManagerPort(WidgetManager& manager)
{
    return std::make_unique<WidgetManagerPort>(manager);
}

}  // namespace Kit
