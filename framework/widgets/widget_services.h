// What the standard controls need from the rest of the application: the maker of their default
// system fonts, one step of the main loop for modal waits, closing a dialog, the clipboard and the
// character range of typed text; plus the application, cursor and font helpers the controls share.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Kit {

class Font;
class Widget;

// Character sets of a system font.
constexpr int kAnsiCharSet = 0;
constexpr int kDefaultCharSet = 1;

// The face of every default font of the controls.
constexpr const char* kWidgetFontFace = "Arial Unicode MS";

// Cursor numbers the controls ask the application for.
constexpr int kCursorPointer = 0;
constexpr int kCursorHand = 1;
constexpr int kCursorDragging = 2;
constexpr int kCursorText = 3;

struct SystemFontRequest {
    std::string mFace;
    int mPointSize = 10;
    int mCharSet = kAnsiCharSet;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
};

// Each service is installed by the application (tests install their own). A missing service takes
// the form given beside it.
struct WidgetServices {
    // A new font of the request, owned by the caller; a null result leaves the control without a
    // font, drawing no text. Missing: a system font.
    std::function<Font*(const SystemFontRequest&)> mMakeSystemFont;
    // One step of the application's main loop; false when the loop is to end. Missing: a modal wait
    // returns after checking once.
    std::function<bool()> mUpdateAppStep;
    // Removes the dialog of that id from the widget manager and deletes it. Missing: the dialog
    // stays.
    std::function<void(int dialogId)> mKillDialog;
    // Missing: copying does nothing.
    std::function<void(const std::string& text)> mCopyToClipboard;
    // The clipboard's text (as recorded in demos). Missing: empty.
    std::function<std::string()> mGetClipboard;
    // Typed characters 128 to 255 are accepted.
    bool mAllowCharsAbove127 = false;
};

WidgetServices& GetWidgetServices();

// A system font of the controls' face, or what the installed maker gives.
std::unique_ptr<Font> MakeWidgetFont(int pointSize, int charSet);

// Sets the application's cursor number and shows it: through the widget's manager's host, else the
// installed widget host; nothing without a host.
void SetAppCursor(Widget& widget, int cursorNum);

// True unless the widget's manager knows that the application lacks the input focus.
bool AppHasInputFocus(const Widget& widget);

// The font's Duplicate, or null for a null font.
std::unique_ptr<Font> DuplicateFont(Font* font);

}  // namespace Kit
