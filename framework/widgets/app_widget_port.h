// What the application shell's loop, window procedure and display code ask of the widget manager. The
// widget library provides the implementation over its manager; tests provide a recording one. Without a
// port the shell runs with no widgets: nothing is drawn and input goes nowhere.
#pragma once

#include "framework/graphics/value_types.h"

#include <memory>

namespace Kit {

class Image;
class Widget;
class WidgetManager;

class AppWidgetPort {
public:
    virtual ~AppWidgetPort() = default;

    // Update and draw passes.
    virtual bool UpdateFrame() = 0;
    // Draws the dirty widgets into the screen image; true when anything was drawn.
    virtual bool DrawScreen() = 0;
    virtual void MarkAllDirty() = 0;
    virtual void SysColorChangedAll() = 0;
    // The screen image the widgets draw into (null drops it).
    virtual void SetScreenImage(Image* image) = 0;
    // Deletes a widget whose deletion was deferred until the update that removed it had unwound.
    virtual void DeleteWidget(Widget* widget) = 0;

    // Pointer mapping from window coordinates (source) to the logical screen (destination).
    virtual void SetMouseMapping(const Rect& source, const Rect& dest) = 0;
    virtual void RemapMouse(int& x, int& y) = 0;

    // Input entry points, in logical screen coordinates.
    virtual void MouseMove(int x, int y) = 0;
    virtual void MouseDown(int x, int y, int clickCount) = 0;
    virtual void MouseUp(int x, int y, int clickCount) = 0;
    virtual void MouseExit() = 0;
    // Goes to the focus widget, when there is one.
    virtual void MouseWheel(int delta) = 0;
    // Marks the key held and gives it to the focus widget.
    virtual void KeyDown(int keyCode) = 0;
    virtual void KeyUp(int keyCode) = 0;
    virtual void KeyChar(char ch) = 0;
    virtual bool IsKeyDown(int keyCode) const = 0;
    // Clears the table of held keys without key-up events.
    virtual void ClearKeyTable() = 0;

    // Focus of the application as a whole.
    virtual void GotFocus() = 0;
    virtual void ReleaseAllKeys() = 0;
    virtual void ReleaseAllButtons() = 0;

    // Buttons physically held (1 left, 2 right, 4 middle).
    virtual int ActualDownButtons() const = 0;
    // Notes that input arrived at the current update.
    virtual void NoteInput() = 0;
    // The pointer left the client area: clears the manager's mouse-in flag.
    virtual void ClearMouseIn() = 0;
    virtual bool HasWidgetAt(int x, int y) = 0;
};

// The port over the application's widget manager.
std::unique_ptr<AppWidgetPort> MakeWidgetManagerPort(std::shared_ptr<WidgetManager>& slot);

}  // namespace Kit
