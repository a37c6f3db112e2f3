// The shell's view of the widget manager: each operation the loop, the window procedure and the display
// code need, done on the application's widget manager.
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"

#include <algorithm>

namespace Kit {

namespace {

// Every operation goes to the application's current widget manager (tests may replace it) and does
// nothing while there is none.
class WidgetManagerPort : public AppWidgetPort {
public:
    // Keeps a reference to the slot rather than the manager, so each later call uses whatever
    // manager the slot holds at that moment, including one replaced or reset after the port was
    // made; the slot must outlive the port.
    explicit WidgetManagerPort(std::shared_ptr<WidgetManager>& slot) : mSlot(slot) {}

    bool UpdateFrame() override { return M() && M()->UpdateFrame(); }
    // False until a screen image has been given through SetScreenImage, because DrawScreen draws
    // into mImage.
    bool DrawScreen() override { return M() && M()->mImage != nullptr && M()->DrawScreen(); }
    void MarkAllDirty() override { if (M()) M()->MarkAllDirty(); }
    void SysColorChangedAll() override { if (M()) M()->SysColorChangedAll(); }
    void SetScreenImage(Image* image) override { if (M()) M()->mImage = image; }
    // Deleted directly, without going through the manager, so this works even while the slot is
    // empty.
    void DeleteWidget(Widget* widget) override { delete widget; }
    void SetMouseMapping(const Rect& source, const Rect& dest) override { if (M()) M()->SetMouseMapping(source, dest); }
    void RemapMouse(int& x, int& y) override { if (M()) M()->RemapMouse(x, y); }
    void MouseMove(int x, int y) override { if (M()) M()->MouseMove(x, y); }
    void MouseDown(int x, int y, int clickCount) override { if (M()) M()->MouseDown(x, y, clickCount); }
    void MouseUp(int x, int y, int clickCount) override { if (M()) M()->MouseUp(x, y, clickCount); }
    void MouseExit() override { if (M()) M()->MouseExit(); }
    void MouseWheel(int delta) override { if (M()) M()->MouseWheel(delta); }
    void KeyDown(int keyCode) override { if (M()) M()->KeyDown(keyCode); }
    void KeyUp(int keyCode) override { if (M()) M()->KeyUp(keyCode); }
    void KeyChar(char ch) override { if (M()) M()->KeyChar(ch); }
    bool IsKeyDown(int keyCode) const override { return M() && M()->IsKeyDown(keyCode); }
    void ClearKeyTable() override
    {
        // Only the held-key booleans are cleared; no widget is called, so no widget gets a KeyUp
        // from this.
        if (M())
            std::fill(std::begin(M()->mKeyDown), std::end(M()->mKeyDown), false);
    }
    void GotFocus() override { if (M()) M()->GotFocus(); }
    void ReleaseAllKeys() override { if (M()) M()->ReleaseAllKeys(); }
    void ReleaseAllButtons() override { if (M()) M()->ReleaseAllButtons(); }
    // Bits as in the manager: 1 left, 2 right, 4 middle; 0 while there is no manager.
    int ActualDownButtons() const override { return M() ? M()->mActualDownButtons : 0; }
    // Stamps the last input with the manager's current update count.
    void NoteInput() override { if (M()) M()->mLastInputUpdateCnt = M()->mUpdateCnt; }
    void ClearMouseIn() override { if (M()) M()->mMouseIn = false; }
    // Passes null for the widget-local coordinates, since only whether some widget lies under the
    // point is asked.
    bool HasWidgetAt(int x, int y) override { return M() && M()->GetWidgetAt(x, y, nullptr, nullptr) != nullptr; }

private:
    // Null while the slot is empty, which is why every operation tests it before use.
    WidgetManager* M() const { return mSlot.get(); }
    std::shared_ptr<WidgetManager>& mSlot;
};

}  // namespace

// The port stores a reference to slot, so the caller's shared pointer must outlive the returned
// object.
std::unique_ptr<AppWidgetPort> MakeWidgetManagerPort(std::shared_ptr<WidgetManager>& slot)
{
    return std::make_unique<WidgetManagerPort>(slot);
}

}  // namespace Kit
