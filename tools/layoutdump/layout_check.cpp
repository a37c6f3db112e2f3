// The data rules of a layout file.
#include "tools/layoutdump/layout_check.h"

#include "space/flow/game_assets.h"
#include "space/ui/dialog_descriptions.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/localize.h"
#include "space/ui/simple_layout.h"
#include "framework/graphics/image_font.h"
#include "space/ui/game_button.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/simple_dialog.h"
#include "space/world/image_lookup.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <regex>
#include <set>

namespace LayoutCheck {

namespace {

// Lists whose dialog adds to the row height that the list's font gives, and draws a frame picture of its
// own around the list, grown by FrameGrowth pixels on every side.
struct SCodeList {
    const SDialogDescription* Dialog;
    const char* Id;
    // Held as pointers, so the values are read when CheckControls runs, not when the table is
    // built.
    const int* ExtraRowHeight;
    const std::string* FrameImage;
    int FrameGrowth;
};
// Storage for the main-menu entry, whose list has no extra row height and uses the "dialog" frame
// picture.
const std::string kProfileListFrame = "dialog";
const int kNoExtraRows = 0;
const std::vector<SCodeList>& CodeLists()
{
    // Built on the first call, after the constants above whose addresses it takes.
    static const std::vector<SCodeList> table = {
        {&Dialogs::kLevelSelect, Dialogs::kLevelSelect.Name("levels_list"),
         &gLevelSelectAdditiveHeight, &gLevelSelectListBoxImage, 50},
        {&Dialogs::kMainMenu, Dialogs::kMainMenu.Name("profiles"), &kNoExtraRows,
         &kProfileListFrame, 50},
    };
    return table;
}

// How far inside its picture each frame picture draws its border line (pixels, from data/recipes/sprites.lua);
// 0 for a picture that is no frame.
int FrameLineInset(std::string image)
{
    // The extension is dropped, so "dialog_box.png" and "dialog_box" both give 12.
    if (const size_t dot = image.rfind('.'); dot != std::string::npos)
        image.erase(dot);
    if (image == "dialog_box")
        return 12;
    if (image == "dialog" || image == "dialog_no_title")
        return 3;
    return 0;
}
// A control keeps this much room between its rectangle and a frame's border line, for the glow of both.
constexpr int kFrameClearance = 8;
// A list draws its rows from 4 pixels below its top and clips them 4 pixels above its bottom.
constexpr int kListInset = 4;

std::string RectText(int x, int y, int width, int height)
{
    return "(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
           std::to_string(height) + ")";
}

std::string RectText(const Kit::Rect& r) { return RectText(r.mX, r.mY, r.mWidth, r.mHeight); }

Kit::Rect RectOf(const SControl& control)
{
    return Kit::Rect(control.Pos.x, control.Pos.y, control.Size.width, control.Size.height);
}

// Shared edges count as inside: an inner rectangle flush with the outer one passes.
bool Inside(const Kit::Rect& inner, const Kit::Rect& outer)
{
    return inner.mX >= outer.mX && inner.mY >= outer.mY && inner.mX + inner.mWidth <= outer.mX + outer.mWidth &&
           inner.mY + inner.mHeight <= outer.mY + outer.mHeight;
}

// Strict comparisons: (0,0,10,10) and (10,0,5,5) only touch, since 10 > 10 fails, so they do not
// overlap.
bool Overlaps(const Kit::Rect& a, const Kit::Rect& b)
{
    return a.mX < b.mX + b.mWidth && a.mY < b.mY + b.mHeight && a.mX + a.mWidth > b.mX && a.mY + a.mHeight > b.mY;
}

bool Inside(const SControl& control, int x, int y, int width, int height)
{
    return Inside(RectOf(control), Kit::Rect(x, y, width, height));
}

bool Overlaps(const SControl& control, int x, int y, int width, int height)
{
    return Overlaps(RectOf(control), Kit::Rect(x, y, width, height));
}

// The room inside a frame picture drawn over `frame` that controls and texts keep to.
Kit::Rect FrameRoom(const Kit::Rect& frame, const std::string& image)
{
    // For "dialog_box" over (0,0,200,100) the inset is 12+8=20, giving room (20,20,160,60); a
    // frame narrower than twice the inset gets a negative width that nothing fits.
    const int inset = FrameLineInset(image) + kFrameClearance;
    return Kit::Rect(frame.mX + inset, frame.mY + inset, frame.mWidth - 2 * inset, frame.mHeight - 2 * inset);
}

// The box the words of a text panel cover as it draws them, from each word's left edge and baseline to its
// width and the font's height; empty when the panel has no words or no font.
Kit::Rect TextInk(UI::CPanel* panel, const UI::CTextWidget& text)
{
    const int fontIndex = panel->GetFont();
    // An out-of-range font index gives no font, and so an empty box.
    Kit::ImageFont* font = fontIndex >= 0 && fontIndex < kNumGameFonts ? gFonts[fontIndex] : nullptr;
    if (!font || text.mWords.empty())
        return {};
    const UI::SPoint pos = panel->GetPos();
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const UI::STextWord& word : text.mWords) {
        const int x = pos.x + text.mContentX + word.x;
        // Word positions are baselines; subtracting the ascent gives the top of the word's box.
        const int y = pos.y + text.mContentY + word.y - font->GetAscent();
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + font->StringWidth(text.mWordText.substr(word.Start, word.Length)));
        bottom = std::max(bottom, y + font->GetHeight());
    }
    // The union of all word boxes, from the smallest left and top to the largest right and bottom.
    return Kit::Rect(left, top, right - left, bottom - top);
}

// Texts that reach into the margin along a frame's border line: every frame panel of the layout (its picture
// one of the frame pictures), every text whose words overlap it.
void CheckTexts(const std::string& file, UI::CPanel* root, std::vector<std::string>& problems)
{
    std::vector<UI::CPanel*> frames;
    std::vector<std::pair<UI::CPanel*, Kit::Rect>> texts;
    // A generic lambda that takes itself as an argument so it can recurse; one pass over the whole
    // panel tree collects both frames and measured texts.
    auto walk = [&](auto& self, UI::CPanel* panel) -> void {
        if (FrameLineInset(panel->GetImageName()) > 0)
            frames.push_back(panel);
        if (auto* text = dynamic_cast<UI::CTextWidget*>(panel->GetWidget())) {
            const Kit::Rect ink = TextInk(panel, *text);
            // A zero width means TextInk found no font or no words, so the panel is not checked.
            if (ink.mWidth > 0)
                texts.emplace_back(panel, ink);
        }
        for (const auto& child : panel->GetChildren())
            self(self, child.get());
    };
    walk(walk, root);
    // Every text is tested against every frame, so a text crossing two frames is reported twice; a
    // text wholly outside a frame never overlaps it and is not reported.
    for (UI::CPanel* frame : frames) {
        const Kit::Rect place(frame->GetPos().x, frame->GetPos().y, frame->GetSize().width, frame->GetSize().height);
        const Kit::Rect room = FrameRoom(place, frame->GetImageName());
        for (const auto& [panel, ink] : texts)
            if (Overlaps(ink, place) && !Inside(ink, room))
                problems.push_back(file + ": text '" + panel->GetId() + "' " + RectText(ink) +
                                   " reaches into the edge margin of its frame " + RectText(room));
    }
}

// The font a control draws its text in: the layout's "font" property, else the one the control starts with
// (the header font for buttons and lists).
Kit::ImageFont* ControlFont(const SControl& control)
{
    // Index 1 is used when the layout gives no "font"; a name whose index is out of range gives
    // null, and the label and row checks then skip the control.
    int index = 1;
    if (!control.Font.empty())
        index = UI::gKitLayoutHelper.GetFontIndex(control.Font);
    return index >= 0 && index < kNumGameFonts ? gFonts[index] : nullptr;
}

// Labels wider than their buttons, controls outside the dialog's frame or across a list's frame, and lists
// whose height cuts a row.
void CheckControls(const std::string& file, UI::CPanel* root, const CNamingFactory& factory,
                   std::vector<std::string>& problems)
{
    const UI::SSize frame = root->GetSize();
    // A root without a picture has no margin. Control positions are compared with a frame at
    // (0,0): a "dialog" root of 400x300 gives 3+8=11 and room (11,11,378,278).
    const int inset = root->GetImageName().empty() ? 0 : FrameLineInset(root->GetImageName()) + kFrameClearance;
    for (const SControl& control : factory.mControls) {
        const std::string where = "'" + control.Name + "' " +
                                  RectText(control.Pos.x, control.Pos.y, control.Size.width, control.Size.height);
        if (!Inside(control, inset, inset, frame.width - 2 * inset, frame.height - 2 * inset))
            problems.push_back(file + ": control " + where + " lies outside the dialog's frame " +
                               RectText(inset, inset, frame.width - 2 * inset, frame.height - 2 * inset));
        Kit::ImageFont* font = ControlFont(control);
        // Only buttons with a label and a known font are measured, and it is the localized text
        // that is measured.
        if (control.Type == "button" && !control.Label.empty() && font) {
            const std::string label = LocalizeString(control.Label);
            const int width = font->StringWidth(label);
            const int room = LabelRoom(control.Size.width);
            if (width > room)
                problems.push_back(file + ": button " + where + ": label '" + label + "' is " + std::to_string(width) +
                                   " px wide, the button has room for " + std::to_string(room));
        }
    }
    for (const SCodeList& list : CodeLists()) {
        // Only table entries whose dialog uses this layout file are checked.
        if (file != list.Dialog->Layout)
            continue;
        const auto it = std::find_if(factory.mControls.begin(), factory.mControls.end(),
                                     [&](const SControl& c) { return c.Name == list.Id && c.Type == "listbox"; });
        if (it == factory.mControls.end())
            continue;
        Kit::ImageFont* font = ControlFont(*it);
        // With a 20 px font and 10 extra, rows are 30; a list 128 high leaves 120 and shows 4
        // whole rows, while 130 high leaves 122 and cuts a row.
        const int rowHeight = (font ? font->GetHeight() : 0) + *list.ExtraRowHeight;
        const int rowSpace = it->Size.height - 2 * kListInset;
        // A row height of 0 (no font, no extra) skips the modulo, which would otherwise divide by
        // zero.
        if (rowHeight > 0 && rowSpace % rowHeight != 0)
            problems.push_back(file + ": list '" + it->Name + "' shows a partial row: " + std::to_string(rowSpace) +
                               " px for rows of " + std::to_string(rowHeight));
        // Controls near the list keep clear of the frame the dialog draws around it: wholly inside or outside.
        const int grow = list.FrameGrowth, clear = FrameLineInset(*list.FrameImage) + kFrameClearance;
        // A list at (100,100,200,150) grown by 50 gives a frame of (50,50,300,250); with "dialog"
        // the clearance is 11, so controls may lie wholly within (61,61,278,228).
        const int fx = it->Pos.x - grow, fy = it->Pos.y - grow;
        const int fw = it->Size.width + 2 * grow, fh = it->Size.height + 2 * grow;
        for (const SControl& control : factory.mControls) {
            // Skips the list itself, controls wholly outside the grown frame, and controls wholly
            // inside its clear room.
            if (&control == &*it || !Overlaps(control, fx, fy, fw, fh) ||
                Inside(control, fx + clear, fy + clear, fw - 2 * clear, fh - 2 * clear))
                continue;
            problems.push_back(file + ": control '" + control.Name + "' " +
                               RectText(control.Pos.x, control.Pos.y, control.Size.width, control.Size.height) +
                               " crosses the frame around list '" + it->Name + "' " + RectText(fx, fy, fw, fh));
        }
    }
}

// Reports raised while one file is checked: each is a problem of that file.
thread_local std::vector<std::string>* gReportSink = nullptr;
// Thread-local, so each thread's reports go to the problem list of the file that thread is
// checking; CheckLayoutFile sets both pointers around loading and checking.
thread_local const std::string* gReportFile = nullptr;

// The report code is ignored; while a sink is set, the current report text is added tagged with
// the file.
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
    // For a check failure only what follows "Condition: " (11 characters) is kept, then the text
    // is cut at the first line break: "Failed check at f.cpp\nCondition: a > b\n" gives "a > b".
    if (text.rfind("Failed check at", 0) == 0 && condition != std::string::npos)
        text = text.substr(condition + 11);
    return text.substr(0, text.find_first_of("\r\n"));
}

int CNamingFactory::CreateControl(const std::string& type, const std::string& name)
{
    SControl control;
    control.Type = type;
    control.Name = name;
    mControls.push_back(control);
    // The id handed back is the control's position in mControls, and the other methods index
    // mControls with it.
    return static_cast<int>(mControls.size()) - 1;
}

void CNamingFactory::SetControlRect(int id, UI::SPoint position, UI::SSize size)
{
    // Ids outside mControls are ignored here and in the methods below.
    if (id < 0 || id >= static_cast<int>(mControls.size()))
        return;
    mControls[static_cast<size_t>(id)].Pos = position;
    mControls[static_cast<size_t>(id)].Size = size;
}

UI::SSize CNamingFactory::GetControlSize(int id)
{
    // An unknown id reports a default size.
    if (id < 0 || id >= static_cast<int>(mControls.size()))
        return {};
    return mControls[static_cast<size_t>(id)].Size;
}

void CNamingFactory::SetControlProperty(int id, const std::string& name, const std::string& value)
{
    if (id < 0 || id >= static_cast<int>(mControls.size()))
        return;
    SControl& control = mControls[static_cast<size_t>(id)];
    // Only label, font and size are kept; other properties are dropped. Size is parsed as
    // "width;height", e.g. "120;40"; a field that fails to parse keeps its old value.
    if (name == "label")
        control.Label = value;
    else if (name == "font")
        control.Font = value;
    else if (name == "size")
        std::sscanf(value.c_str(), "%d;%d", &control.Size.width, &control.Size.height);
}

void CheckLayoutData(const std::string& file, const char* text, UI::ILayout& layout, CNamingFactory& factory,
                     std::vector<std::string>& problems, Dialogs::List dialogs)
{
    auto walk = [&](auto& self, UI::CPanel* panel) -> void {
        std::string image = panel->GetImageName();
        // An image widget's picture takes the place of the panel's own.
        if (auto* widget = dynamic_cast<UI::CImageWidget*>(panel->GetWidget()))
            image = widget->mImageName;
        if (!image.empty() && !GetCachedImage(image))
            problems.push_back(file + ": image '" + image + "' not found");
        // Reported once per offending panel, without naming it.
        if (panel->GetFont() < 0 || panel->GetFont() >= kNumGameFonts)
            problems.push_back(file + ": a font the game does not have");
        for (const auto& child : panel->GetChildren())
            self(self, child.get());
    };
    if (layout.GetRoot()) {
        walk(walk, layout.GetRoot());
        // The controls get their rectangles as a dialog places them, after the arrangement.
        layout.UpdateControls(&factory);
        // Runs after UpdateControls, because the rectangles it tests are only set then.
        CheckControls(file, layout.GetRoot(), factory, problems);
        CheckTexts(file, layout.GetRoot(), problems);
    }

    const std::string all(text);
    // Scans $$id$$ pairs and resumes after each closing "$$"; an opening "$$" with no partner ends
    // the scan. For "$$menu_play$$", Localize giving back the same text means the id "menu_play"
    // is missing.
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
        // A UTF-8 lead byte (0xC2 to 0xF4) followed by a continuation byte (10xxxxxx); only the
        // first such pair is reported. At the last character the next byte read is the terminating
        // NUL.
        if (bytes[i] >= 0xC2 && bytes[i] <= 0xF4 && (bytes[i + 1] & 0xC0) == 0x80) {
            problems.push_back(file + ": UTF-8 sequence at byte " + std::to_string(i) + " (texts are Windows-1252)");
            break;
        }
    }

    // When several dialogs share this layout, each missing name is reported only once.
    std::set<std::string> reported;
    for (const SDialogDescription* dialog : dialogs) {
        if (file != dialog->Layout)
            continue;
        dialog->ForEachName([&](const char* id) {
            if (!layout.FindPanel(id) && reported.insert(id).second)
                problems.push_back(file + ": no panel '" + id + "' that the code finds");
        });
    }
}

void CheckScriptWindow(const std::string& where, const Kit::Rect& window, const std::vector<std::string>& labels,
                       std::vector<std::string>& problems)
{
    // An empty dialog, used only to place buttons within the script window.
    CSimpleDialog dialog("", "");
    dialog.Resize(window);
    // The height the window gives its buttons: the game button's picture's (44 pixels, from
    // data/recipes/sprites.lua, where the checked folder's picture is not found under the game's name).
    constexpr int kButtonPictureHeight = 44;
    const CButton probe(0, nullptr);
    // The button's own picture height is used when it has a picture.
    const int height = probe.mButtonImage ? probe.mButtonImage->mHeight : kButtonPictureHeight;
    // With no AddButton since the last clear, the window is checked with a single "Ok" button.
    const std::vector<std::string> shown = labels.empty() ? std::vector<std::string>{"Ok"} : labels;
    const std::vector<Kit::Rect> buttons = dialog.ButtonRects(static_cast<int>(shown.size()), height);
    const Kit::Rect room = FrameRoom(window, CSimpleDialog::kScriptFrameImage);
    // Labels are measured in font 1, the default of ControlFont; with no font the width check is
    // skipped.
    Kit::ImageFont* font = gFonts[1];
    for (size_t i = 0; i < buttons.size(); ++i) {
        const std::string button = "button '" + shown[i] + "' " + RectText(buttons[i]);
        if (!Inside(buttons[i], room))
            problems.push_back(where + ": " + button + " lies across the message window's frame " + RectText(room));
        if (font && font->StringWidth(shown[i]) > LabelRoom(buttons[i].mWidth))
            problems.push_back(where + ": " + button + ": label is " + std::to_string(font->StringWidth(shown[i])) +
                               " px wide, the button has room for " + std::to_string(LabelRoom(buttons[i].mWidth)));
    }
}

void CheckScriptWindows(std::vector<std::string>& problems)
{
    // Matches the three calls in the order they appear in the script; group 1 is filled only for
    // AddButton.
    static const std::regex kCall(R"re(ClearButtons\s*\(\s*\)|AddButton\s*\(\s*"([^"]*)"\s*\)|MainMessage\s*\()re");
    const Kit::Rect window(CSimpleDialog::kScriptX, CSimpleDialog::kScriptY, CSimpleDialog::kScriptWidth,
                           CSimpleDialog::kScriptHeight);
    std::vector<IO::SFileInfo> files;
    IO::ListFiles(files, "levels", "lua");
    for (const IO::SFileInfo& file : files) {
        const std::string path = "levels/" + file.Name;
        // Directories get a null buffer and are skipped like unreadable files.
        TextBuffer text(file.IsDirectory ? nullptr : IO::ReadWholeFile(path.c_str()));
        if (!text)
            continue;
        const std::string body = text.Get();
        std::vector<std::string> labels;
        // Labels gather until ClearButtons, and each MainMessage checks the current set, so a set
        // stays in force over several messages. It starts empty for each file.
        for (std::sregex_iterator it(body.begin(), body.end(), kCall), end; it != end; ++it) {
            const std::string call = (*it)[0].str();
            if (call.rfind("ClearButtons", 0) == 0)
                labels.clear();
            else if (call.rfind("AddButton", 0) == 0)
                labels.push_back((*it)[1].str());
            else
                CheckScriptWindow("level script " + path, window, labels, problems);
        }
    }
}

void CheckLayoutFile(const std::string& file, std::vector<std::string>& problems, Dialogs::List dialogs)
{
    TextBuffer text(IO::ReadWholeFile(file.c_str()));
    if (!text) {
        problems.push_back(file + ": cannot be read");
        return;
    }
    // Set before loading, so reports raised while LoadLayout runs and during the checks land in
    // this file's problems; cleared once the handler's scope has ended.
    gReportSink = &problems;
    gReportFile = &file;
    {
        ScopedErrorReportHandler handler(OnReport);
        CNamingFactory factory;
        std::unique_ptr<UI::ILayout> layout = UI::LoadLayout(text.Get(), &UI::gKitLayoutHelper, &factory);
        CheckLayoutData(file, text.Get(), *layout, factory, problems, dialogs);
    }
    gReportSink = nullptr;
    gReportFile = nullptr;
}

}  // namespace LayoutCheck
