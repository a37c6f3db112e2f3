// The data rules of a layout file, shared by layoutdump and the game data check: it loads and arranges
// with the game's layout helper at 800x600 without a report, its images exist, its fonts are the game's
// four, its text ids are translated, its text is Windows-1252, the panels the code finds are there, every
// button's label fits the button, every control and every text lies inside its dialog's frame and every list
// shows whole rows; the level scripts' message windows keep their buttons inside their frame and their labels fit.
#pragma once

#include <string>
#include <vector>

#include "framework/graphics/value_types.h"

#include "space/ui/dialog_descriptions.h"
#include "space/ui/ui_layout.h"

namespace LayoutCheck {

// One control the layout asked for: its type and name, the rectangle it was given and the properties
// that decide how it draws (a button's label, a control's font).
struct SControl {
    std::string Type, Name;
    UI::SPoint Pos;
    UI::SSize Size;
    std::string Label, Font;
};

// Makes every control type, remembering each one as the layout sets it up.
class CNamingFactory : public UI::IControlFactory {
public:
    std::vector<SControl> mControls;

    int CreateControl(const std::string& type, const std::string& name) override;
    void SetControlRect(int id, UI::SPoint position, UI::SSize size) override;
    UI::SSize GetControlSize(int id) override;
    void SetControlProperty(int id, const std::string& name, const std::string& value) override;
    void SetControlVisible(int, bool) override {}
};

// The width a button's label may take: the button less its picture's frame and a little air on each side.
// The picture (128 pixels wide, stretched over the button) draws its frame 5 of its pixels inside each edge;
// a label keeps 3 pixels more from the frame.
inline int LabelRoom(int buttonWidth)
{
    constexpr int kButtonPictureWidth = 128, kButtonFrameInset = 5, kLabelAir = 3;
    const int frame = (buttonWidth * kButtonFrameInset + kButtonPictureWidth - 1) / kButtonPictureWidth;
    return buttonWidth - 2 * (frame + kLabelAir);
}

// The report being raised, in one line: a failed check's condition, else its message's first line.
std::string CurrentReportText();

// The rules over a loaded layout, its text and the controls its factory made; one line per problem, each
// starting with the file name; every name that a description of `dialogs` for this file lists must be a panel.
// Images are looked up through GetCachedImage, ids through the loaded string table, and texts are measured
// with the game's fonts (gFonts) as the controls draw them.
void CheckLayoutData(const std::string& file, const char* text, UI::ILayout& layout, CNamingFactory& factory,
                     std::vector<std::string>& problems, Dialogs::List dialogs = Dialogs::kAll);

// The level script's message window at `window` with buttons labelled `labels` (one "Ok" when empty): each
// button lies inside the window's frame and its label fits it in the header font; problems start with
// `where`.
void CheckScriptWindow(const std::string& where, const Kit::Rect& window, const std::vector<std::string>& labels,
                       std::vector<std::string>& problems);

// Every message window the level scripts of levels/ open (the labels added since the last ClearButtons at
// each MainMessage call), at the place the game opens them.
void CheckScriptWindows(std::vector<std::string>& problems);

// Reads the file through the file layer, loads and arranges it with the game's layout helper and fonts
// (gFonts), and applies the rules above; a report raised meanwhile is a problem too.
void CheckLayoutFile(const std::string& file, std::vector<std::string>& problems,
                     Dialogs::List dialogs = Dialogs::kAll);

}  // namespace LayoutCheck
