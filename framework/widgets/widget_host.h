// What the widget manager and the controls need of the application: the fallback widget under the
// pointer, the overlay over the widgets, the cursor, and the listener new dialogs start with. The
// application implements it and installs itself at start-up; tests install their own.
#pragma once

namespace Kit {

class DialogListener;
class Graphics;
class Widget;

class WidgetHost {
public:
    virtual ~WidgetHost();

    // The widget that gets the pointer where no widget is; null for none.
    virtual Widget* GetFallbackWidget() { return nullptr; }
    // Drawn over the widgets at the end of each draw pass.
    virtual void DrawOverlay(Graphics* /*g*/) {}
    // Sets the application's cursor number (0 pointer, 1 hand, 2 dragging, 3 text) and shows it.
    virtual void SetCursorNum(int /*cursorNum*/) {}
    // The listener a new dialog starts with; null for none.
    virtual DialogListener* GetDefaultDialogListener() { return nullptr; }
};

// The installed host (null when none): new dialogs take its listener, and widgets whose manager has
// no host of its own set the cursor through it.
WidgetHost* GetWidgetHost();
// Installs a host (null removes it); returns the previous one.
WidgetHost* SetWidgetHost(WidgetHost* host);

}  // namespace Kit
