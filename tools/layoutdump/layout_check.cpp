// The data rules of a layout file.
#include "tools/layoutdump/layout_check.h"

#include "space/flow/game_assets.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/localize.h"
#include "space/ui/simple_layout.h"
#include "space/world/image_lookup.h"

namespace LayoutCheck {

namespace {

// Ids that the game's code finds in each layout; every one must exist. Dialogs add their layouts here.
struct SCodeIds {
    const char* File;
    std::vector<const char*> Ids;
};
const std::vector<SCodeIds>& CodeIds()
{
    static const std::vector<SCodeIds> table = {};
    return table;
}

// Reports raised while one file is checked: each is a problem of that file.
thread_local std::vector<std::string>* gReportSink = nullptr;
thread_local const std::string* gReportFile = nullptr;

void OnReport(int)
{
    if (gReportSink)
        gReportSink->push_back(*gReportFile + ": report: " + CurrentReportText());
}

}  // namespace

std::string CurrentReportText()
{
    char history[kErrorHistorySize];
    GetErrorHistory(history);
    std::string text(history);
    const size_t condition = text.find("Condition: ");
    if (text.rfind("Failed check at", 0) == 0 && condition != std::string::npos)
        text = text.substr(condition + 11);
    return text.substr(0, text.find_first_of("\r\n"));
}

int CNamingFactory::CreateControl(const std::string& type, const std::string&)
{
    mTypes.push_back(type);
    return static_cast<int>(mTypes.size()) - 1;
}

void CheckLayoutData(const std::string& file, const char* text, UI::ILayout& layout, std::vector<std::string>& problems)
{
    auto walk = [&](auto& self, UI::CPanel* panel) -> void {
        std::string image = panel->GetImageName();
        if (auto* widget = dynamic_cast<UI::CImageWidget*>(panel->GetWidget()))
            image = widget->mImageName;
        if (!image.empty() && !GetCachedImage(image))
            problems.push_back(file + ": image '" + image + "' not found");
        if (panel->GetFont() < 0 || panel->GetFont() >= kNumGameFonts)
            problems.push_back(file + ": a font the game does not have");
        for (const auto& child : panel->GetChildren())
            self(self, child.get());
    };
    if (layout.GetRoot())
        walk(walk, layout.GetRoot());

    const std::string all(text);
    for (size_t at = all.find("$$"); at != std::string::npos; at = all.find("$$", at)) {
        const size_t end = all.find("$$", at + 2);
        if (end == std::string::npos)
            break;
        const std::string probe = all.substr(at, end + 2 - at);
        if (Localize(probe.c_str()) == probe)
            problems.push_back(file + ": text id " + probe.substr(2, probe.size() - 4) + " is not in the language file");
        at = end + 2;
    }

    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        problems.push_back(file + ": UTF-8 byte order mark");
    for (size_t i = 0; bytes[i]; ++i) {
        if (bytes[i] >= 0xC2 && bytes[i] <= 0xF4 && (bytes[i + 1] & 0xC0) == 0x80) {
            problems.push_back(file + ": UTF-8 sequence at byte " + std::to_string(i) + " (texts are Windows-1252)");
            break;
        }
    }

    for (const SCodeIds& entry : CodeIds()) {
        if (file != entry.File)
            continue;
        for (const char* id : entry.Ids)
            if (!layout.FindPanel(id))
                problems.push_back(file + ": no panel '" + id + "' that the code finds");
    }
}

void CheckLayoutFile(const std::string& file, std::vector<std::string>& problems)
{
    TextBuffer text(IO::ReadWholeFile(file.c_str()));
    if (!text) {
        problems.push_back(file + ": cannot be read");
        return;
    }
    gReportSink = &problems;
    gReportFile = &file;
    {
        ScopedErrorReportHandler handler(OnReport);
        CNamingFactory factory;
        std::unique_ptr<UI::ILayout> layout = UI::LoadLayout(text.Get(), &UI::gKitLayoutHelper, &factory);
        CheckLayoutData(file, text.Get(), *layout, problems);
    }
    gReportSink = nullptr;
    gReportFile = nullptr;
}

}  // namespace LayoutCheck
