// The data rules of a layout file, shared by layoutdump and the game data check: it loads and arranges
// with the game's layout helper at 800x600 without a report, its images exist, its fonts are the game's
// four, its text ids are translated, its text is Windows-1252, and the panels the code finds are there.
#pragma once

#include <string>
#include <vector>

#include "space/ui/ui_layout.h"

namespace LayoutCheck {

// Makes every control type, remembering each one's type.
class CNamingFactory : public UI::IControlFactory {
public:
    std::vector<std::string> mTypes;

    int CreateControl(const std::string& type, const std::string&) override;
    void SetControlRect(int, UI::SPoint, UI::SSize) override {}
    UI::SSize GetControlSize(int) override { return {}; }
    void SetControlProperty(int, const std::string&, const std::string&) override {}
    void SetControlVisible(int, bool) override {}
};

// The report being raised, in one line: a failed check's condition, else its message's first line.
std::string CurrentReportText();

// The rules over a loaded layout and its text; one line per problem, each starting with the file name.
// Images are looked up through GetCachedImage and ids through the loaded string table.
void CheckLayoutData(const std::string& file, const char* text, UI::ILayout& layout, std::vector<std::string>& problems);

// Reads the file through the file layer, loads and arranges it with the game's layout helper and fonts
// (gFonts), and applies the rules above; a report raised meanwhile is a problem too.
void CheckLayoutFile(const std::string& file, std::vector<std::string>& problems);

}  // namespace LayoutCheck
