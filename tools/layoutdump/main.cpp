// layoutdump: loads layout files with the game's layout helper and fonts, prints every panel's rectangle as
// laid out on the 800x600 screen and every failed check; --all checks every layout of a data folder.
#include "space/flow/game_assets.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/file_io.h"
#include "space/foundation/localize.h"
#include "space/foundation/base/text_buffer.h"
#include "space/ui/simple_layout.h"
#include "tools/layoutdump/layout_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Counts every problem printed, whether a failed check, an unreadable file or a broken rule; main
// exits with 1 when it is nonzero.
int gProblems = 0;

void Problem(const std::string& text)
{
    ++gProblems;
    std::printf("check: %s\n", text.c_str());
}

// Every failed check is printed with its condition (or its message) and counted; the code goes on.
void OnReport(int)
{
    Problem("failed check: " + LayoutCheck::CurrentReportText());
}

void Dump(UI::CPanel* panel, const LayoutCheck::CNamingFactory& factory, int depth)
{
    const UI::SPoint pos = panel->GetPos();
    const UI::SSize size = panel->GetSize();
    std::string kind = panel->GetElementName();
    if (panel->GetControlId() != -1)
        kind = "control " + factory.mControls.at(static_cast<size_t>(panel->GetControlId())).Type;
    const std::string name = panel->GetId().empty() ? "<" + panel->GetElementName() + ">" : panel->GetId();
    std::printf("%*s%s %s (%d,%d,%d,%d)%s%s\n", depth * 2, "", name.c_str(), kind.c_str(), pos.x, pos.y,
                size.width, size.height, panel->IsVisible() ? "" : " hidden", panel->IsCollapsed() ? " collapsed" : "");
    for (const auto& child : panel->GetChildren())
        Dump(child.get(), factory, depth + 1);
}

// Returns 2, the exit status for a wrong command line, and main passes it straight on.
int Usage()
{
    std::fputs("usage: layoutdump [--data <folder>] [--collapse <id>]... <layout.xml>...\n"
               "       layoutdump [--data <folder>] --all   checks every layout of the data folder\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    InstallImageCache();
    std::string data = ".";
    bool all = false;
    std::vector<std::string> files, collapse;
    // --data and --collapse take the next argument. When one of them comes last with nothing after
    // it, it falls through to the "--" prefix test and prints the usage.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc)
            data = argv[++i];
        else if (arg == "--collapse" && i + 1 < argc)
            collapse.push_back(argv[++i]);
        else if (arg == "--all")
            all = true;
        else if (arg.rfind("--", 0) == 0)
            return Usage();
        else
            files.push_back(arg);
    }
    // Exactly one mode must be chosen: either named files or --all, never both and never neither.
    if (files.empty() != all)
        return Usage();

    std::error_code error;
    // Every later relative path (fonts/, language/ and the layout files) is resolved inside the
    // data folder. With --all a missing folder counts as nothing to check and gives exit status 0.
    std::filesystem::current_path(data, error);
    if (error) {
        if (all && !std::filesystem::exists(data)) {
            std::printf("no data folder %s: nothing to check\n", data.c_str());
            return 0;
        }
        std::fprintf(stderr, "layoutdump: cannot enter %s: %s\n", data.c_str(), error.message().c_str());
        return 1;
    }
    // The handler is installed before fonts and strings load, so reports raised by them count as
    // problems too. It stays in place until main returns.
    ScopedErrorReportHandler handler(OnReport);

    // The array order must match the font slots 0 to 3, because LoadFont's third argument is the
    // slot. Only standard.txt is tested as the sign that the fonts are present.
    static const char* const kFonts[kNumGameFonts] = {"standard", "header", "hud", "couriernew8"};
    if (std::filesystem::exists("fonts/europe/standard.txt")) {
        for (int i = 0; i < kNumGameFonts; ++i)
            LoadFont(kFonts[i], nullptr, i);
    } else {
        std::fprintf(stderr, "layoutdump: no fonts in %s; texts measure 0\n", data.c_str());
    }
    // Strings are loaded only for --all, since only CheckLayoutData looks up text ids.
    if (all && std::filesystem::exists("language/english.txt"))
        LoadStrings("language/english.txt");

    if (all) {
        // Paths are made relative with "/" separators and then sorted, so the output order does
        // not depend on the order the directory is walked.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                files.push_back(entry.path().lexically_relative(".").generic_string());
        }
        std::sort(files.begin(), files.end());
    }

    for (const std::string& file : files) {
        std::printf("layout %s\n", file.c_str());
        // The text stays alive for the whole iteration because CheckLayoutData reads the raw text
        // as well as the layout.
        TextBuffer text(IO::ReadWholeFile(file.c_str()));
        if (!text) {
            Problem(file + ": cannot be read");
            continue;
        }
        LayoutCheck::CNamingFactory factory;
        std::unique_ptr<UI::ILayout> layout = UI::LoadLayout(text.Get(), &UI::gKitLayoutHelper, &factory);
        // Ids that are not found are skipped. Collapsing changes sizes, so the layout is arranged
        // again before it is dumped.
        if (!collapse.empty()) {
            for (const std::string& id : collapse)
                if (UI::IPanel* panel = layout->FindPanel(id))
                    panel->SetCollapsed(true);
            layout->Arrange(&UI::gKitLayoutHelper, &factory);
        }
        if (layout->GetRoot())
            Dump(layout->GetRoot(), factory, 1);
        // Named files are only dumped; the data rules run only with --all.
        if (all) {
            std::vector<std::string> problems;
            LayoutCheck::CheckLayoutData(file, text.Get(), *layout, factory, problems);
            for (const std::string& problem : problems)
                Problem(problem);
        }
    }
    if (all) {
        std::vector<std::string> problems;
        LayoutCheck::CheckScriptWindows(problems);
        for (const std::string& problem : problems)
            Problem(problem);
    }
    // Everything is freed before the summary, which is printed only with --all.
    ClearImageCache();
    FreeFonts();
    FreeStrings();
    if (all)
        std::printf("%zu layouts, %d problems\n", files.size(), gProblems);
    return gProblems ? 1 : 0;
}
