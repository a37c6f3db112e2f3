// The tweak window's model: rows of the registered values by group, editor texts and their application,
// the popup slider's scale, colour input, the layout arithmetic and the layout kept in the settings store.
#pragma once

#include "space/foundation/tweak_value.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Platform {
class SettingsStore;
}

// Where the layout is kept in the settings store, and its value names.
constexpr const char* kTweakWindowKey = "Software\\TweakWindow";

struct STweakLayout {
    int X = 0;
    int Y = 0;
    int Width = 200;
    int Height = 300;
    int ColNameWidth = 100;
    int ListBoxWidth = 100;
    int ShowGroup = 0;  // 1 when the group list is shown
};

// Pixel rectangle of a control (x, y, width, height).
struct STweakRect {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    bool operator==(const STweakRect&) const = default;
};

// Where everything goes for a client size: computed by CTweakWindowModel::Layout.
struct STweakPlacement {
    bool ScrollShown = false;
    int ScrollOffset = 0;  // pixels
    int RowsLeft = 0;      // left edge of the rows
    struct SRowPlace {
        bool Visible = false;
        STweakRect Label;
        STweakRect Editor;
    };
    std::vector<SRowPlace> Rows;
    STweakRect Button;
    std::string ButtonText;
    STweakRect GroupList;  // zero size while hidden
};

// The popup slider for one value: its range and position in slider units.
struct STweakSlider {
    double Scale = 1.0;  // slider units per value unit
    int Min = 0;
    int Max = 0;
    int Pos = 0;
};

class CTweakWindowModel {
public:
    // Column and row geometry, in pixels.
    static constexpr int kRowHeight = 16;
    static constexpr int kMinColumn = 70;
    static constexpr int kButtonHeight = 22;

    // Files every registered value as a row "  key" under its group.
    explicit CTweakWindowModel(const TweakMap& registry);

    // The layout from the store, with the defaults for what is missing or not a number.
    static STweakLayout ReadLayout(Platform::SettingsStore& store);
    // Writes the seven values (creating the key); false when the store cannot be written.
    static bool SaveLayout(Platform::SettingsStore& store, const STweakLayout& layout);
    // The value's number when it is a DWORD, else -1.
    static int64_t ReadTweakWindowSetting(Platform::SettingsStore& store, const std::string& name);

    using RowMap = std::map<std::string, Value::IValue*>;  // by row name; values not owned
    const std::map<std::string, RowMap>& Groups() const { return mGroups; }
    bool Empty() const { return mGroups.empty(); }
    const std::string& CurrentGroup() const { return mCurrentGroup; }
    void SelectGroup(const std::string& group);
    const RowMap& CurrentRows() const;
    // The group's line in the list and the window title for the current group.
    static std::string GroupLabel(const std::string& group);
    std::string Title() const { return "Game: " + GroupLabel(mCurrentGroup); }

    // The editor's text for the value: "true"/"false" for a check box, eight hex digits for a colour,
    // else the value's text.
    static std::string EditorText(const Value::IValue& value);
    static bool IsCheckBox(const Value::IValue& value) { return value.GetTypeId() == Value::EVT_Bool; }
    static bool IsColor(const Value::IValue& value) { return (value.GetFlags() & Value::EVF_Color) != 0; }
    // Applies an edit field's text (or a check box's state); false when the value refuses it or is
    // read-only, in which case the editor shows EditorText again.
    static bool ApplyText(Value::IValue& value, const std::string& text);
    static bool ApplyChecked(Value::IValue& value, bool checked);
    // A colour picked in the chooser: its red, green and blue replace the value's low 24 bits, the top
    // byte stays; false when the value refuses it or is read-only.
    static bool ApplyChosenColor(Value::IValue& value, uint32_t rgb);
    // The value's colour as 0x00RRGGBB; false when it has no numeric form.
    static bool ColorOf(const Value::IValue& value, uint32_t& rgb);
    // A colour's text: hex digits only, at least one.
    static bool ParseColorText(const std::string& text, uint32_t& color);

    // The slider for a value with a range and a numeric form (not a colour); false when it gets none.
    static bool SliderFor(const Value::IValue& value, STweakSlider& slider);
    // The slider moved: the value becomes position / scale; false when refused.
    static bool ApplySlider(Value::IValue& value, const STweakSlider& slider, int position);

    // Positions for the client size W x H and scroll position 0 to 1000; adjusts the column widths.
    STweakPlacement Layout(int clientWidth, int clientHeight, int scrollPos);
    int ContentHeight() const { return kRowHeight * static_cast<int>(CurrentRows().size()) + 24; }
    // Scroll position steps for a line, a page and a wheel delta (120 a notch, up positive).
    int LineStep(int clientHeight) const;
    int PageStep(int clientHeight) const;
    int WheelStep(int clientHeight, int wheelDelta) const;
    static int ClampScroll(int position) { return position < 0 ? 0 : (position > 1000 ? 1000 : position); }

    // Column borders: 1 the name column's, 2 the group list's, 0 none at that x.
    int BorderAt(int x) const;
    // A drag of the border by dx pixels.
    void DragBorder(int kind, int dx);
    // Shows or hides the group list; returns how far the window's left edge moves so the rows stay put.
    int ToggleGroupList();

    STweakLayout mLayout;

private:
    std::map<std::string, RowMap> mGroups;
    std::string mCurrentGroup;
};
