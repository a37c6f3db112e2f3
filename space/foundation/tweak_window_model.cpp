// The tweak window's rows, editor rules, slider scale, layout arithmetic and stored layout.
#include "space/foundation/tweak_window_model.h"

#include "platform/settings_store.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

namespace {

// The order fixes each setting's index in ReadLayout's v[] and SaveLayout's values[]; both rely on
// it.
const char* const kLayoutNames[] = {"X", "Y", "Width", "Height", "ColNameWidth", "ListBoxWidth", "ShowGroup"};

}  // namespace

CTweakWindowModel::CTweakWindowModel(const TweakMap& registry)
{
    // Rows are grouped by GetGroup and named by two spaces plus the key; a value without a group
    // goes under the empty name, which GroupLabel shows as <No Group>.
    for (const auto& [key, value] : registry)
        mGroups[value->GetGroup()]["  " + key] = value;
    if (!mGroups.empty())
        mCurrentGroup = mGroups.begin()->first;
}

int64_t CTweakWindowModel::ReadTweakWindowSetting(Platform::SettingsStore& store, const std::string& name)
{
    // -1 marks a value that is missing or has another type or size; int64_t keeps it apart from
    // every DWORD.
    uint32_t type = 0;
    uint32_t data = 0;
    uint32_t size = sizeof data;
    if (store.QueryValue(kTweakWindowKey, name, type, &data, size) != Platform::SettingsStore::EQR_Ok ||
        type != Platform::ERVT_Dword || size != sizeof data)
        return -1;
    return data;
}

STweakLayout CTweakWindowModel::ReadLayout(Platform::SettingsStore& store)
{
    STweakLayout layout;
    int64_t v[7];
    for (int i = 0; i < 7; ++i)
        v[i] = ReadTweakWindowSetting(store, kLayoutNames[i]);
    // Position and size are stored as DWORDs: a position left of the screen comes back negative.
    if (v[0] >= 0 && v[1] >= 0) {
        // The DWORD is reinterpreted: 4294967196 (0xFFFFFF9C) comes back as X = -100. X and Y are
        // applied only as a pair, and so are Width and Height.
        layout.X = static_cast<int32_t>(static_cast<uint32_t>(v[0]));
        layout.Y = static_cast<int32_t>(static_cast<uint32_t>(v[1]));
    }
    if (v[2] >= 0 && v[3] >= 0) {
        layout.Width = static_cast<int32_t>(static_cast<uint32_t>(v[2]));
        layout.Height = static_cast<int32_t>(static_cast<uint32_t>(v[3]));
    }
    if (v[4] >= 0)
        layout.ColNameWidth = static_cast<int32_t>(static_cast<uint32_t>(v[4]));
    if (v[5] >= 0)
        layout.ListBoxWidth = static_cast<int32_t>(static_cast<uint32_t>(v[5]));
    // Only a stored 1 shows the group list; a missing value or any other value hides it.
    layout.ShowGroup = v[6] == 1 ? 1 : 0;
    return layout;
}

bool CTweakWindowModel::SaveLayout(Platform::SettingsStore& store, const STweakLayout& layout)
{
    if (!store.KeyExists(kTweakWindowKey) && !store.CreateKey(kTweakWindowKey))
        return false;
    const int values[7] = {layout.X, layout.Y, layout.Width, layout.Height, layout.ColNameWidth,
                           layout.ListBoxWidth, layout.ShowGroup};
    bool ok = true;
    for (int i = 0; i < 7; ++i) {
        auto data = static_cast<uint32_t>(values[i]);
        // ok stays on the right so that a failed write does not skip the remaining ones.
        ok = store.SetValue(kTweakWindowKey, kLayoutNames[i], Platform::ERVT_Dword, &data, sizeof data) && ok;
    }
    return ok;
}

void CTweakWindowModel::SelectGroup(const std::string& group)
{
    if (mGroups.count(group))
        mCurrentGroup = group;
}

const CTweakWindowModel::RowMap& CTweakWindowModel::CurrentRows() const
{
    // A static empty map gives a valid reference when the current group is not found, for example
    // with an empty registry.
    static const RowMap kNone;
    auto it = mGroups.find(mCurrentGroup);
    return it == mGroups.end() ? kNone : it->second;
}

std::string CTweakWindowModel::GroupLabel(const std::string& group) { return group.empty() ? "<No Group>" : group; }

std::string CTweakWindowModel::EditorText(const Value::IValue& value)
{
    double number = 0.0;
    if (IsCheckBox(value))
        return value.GetAsDouble(&number) && number != 0.0 ? "true" : "false";
    if (IsColor(value)) {
        if (!value.GetAsDouble(&number))
            return "Error: Not Number";
        char text[16];
        // Eight uppercase hex digits: 16711680 gives "00FF0000".
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(static_cast<uint32_t>(number)));
        return text;
    }
    return value.ToString();
}

bool CTweakWindowModel::ParseColorText(const std::string& text, uint32_t& color)
{
    if (text.empty())
        return false;
    uint64_t v = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Only the low 32 bits are kept, so "1FF808080" gives 0xFF808080; a "0x" prefix is refused
        // because 'x' is not a hex digit.
        v = ((v << 4) | static_cast<uint64_t>(digit)) & 0xFFFFFFFFull;
    }
    color = static_cast<uint32_t>(v);
    return true;
}

bool CTweakWindowModel::ApplyText(Value::IValue& value, const std::string& text)
{
    if (value.GetFlags() & Value::EVF_ReadOnly)
        return false;
    if (IsColor(value)) {
        uint32_t color = 0;
        // Every 32-bit colour is exact as a double.
        return ParseColorText(text, color) && value.SetFromDouble(color);
    }
    // An edit field holds at most 127 characters.
    return value.FromString(text.substr(0, 127));
}

bool CTweakWindowModel::ColorOf(const Value::IValue& value, uint32_t& rgb)
{
    double current = 0.0;
    if (!value.GetAsDouble(&current))
        return false;
    // The low 24 bits are the colour; the top byte is dropped here.
    rgb = static_cast<uint32_t>(static_cast<int64_t>(current)) & 0xFFFFFF;
    return true;
}

bool CTweakWindowModel::ApplyChosenColor(Value::IValue& value, uint32_t rgb)
{
    double current = 0.0;
    if ((value.GetFlags() & Value::EVF_ReadOnly) || !value.GetAsDouble(&current))
        return false;
    // The top byte is kept: a current 0xFF808080 with a chosen 0x00FF00 gives 0xFF00FF00.
    const uint32_t top = static_cast<uint32_t>(static_cast<int64_t>(current)) & 0xFF000000u;
    return value.SetFromDouble(top | (rgb & 0xFFFFFF));
}

bool CTweakWindowModel::ApplyChecked(Value::IValue& value, bool checked)
{
    if (value.GetFlags() & Value::EVF_ReadOnly)
        return false;
    return value.SetFromDouble(checked ? 1.0 : 0.0);
}

bool CTweakWindowModel::SliderFor(const Value::IValue& value, STweakSlider& slider)
{
    double minimum = 0.0;
    double maximum = 0.0;
    double current = 0.0;
    // Only values with a maximum get a slider; colours never do.
    if (IsColor(value) || !value.GetRange(&minimum, &maximum) || !value.GetAsDouble(&current))
        return false;
    double scale = 1.0;
    int type = value.GetTypeId();
    // Float ranges are widened by tens until they span at least 1000 steps: for 0..1 the scale
    // goes 1, 10, 100, 1000, which gives a 0..1000 slider.
    if ((type == Value::EVT_Float || type == 12) && minimum < maximum)
        while ((maximum - minimum) * scale < 1000.0)
            scale *= 10.0;
    // When no widening happened, large ranges are narrowed instead: an int 0..50000 gets scale
    // 0.01 and a 0..500 slider, each step worth 100 units.
    if (scale == 1.0)
        while (std::max(std::fabs(minimum), std::fabs(maximum)) * scale > 1000.0)
            scale /= 10.0;
    slider.Scale = scale;
    slider.Min = static_cast<int>(minimum * scale);
    slider.Max = static_cast<int>(maximum * scale);
    // A tweak file may hold a value beyond the limits (1e10 in a 0..1 tweak): the slider shows it at the
    // nearer end, and the value itself stays as the file set it until the slider moves.
    const double position = std::isnan(current) ? minimum * scale : current * scale;
    slider.Pos = static_cast<int>(std::clamp(position, double(slider.Min), double(slider.Max)));
    return true;
}

bool CTweakWindowModel::ApplySlider(Value::IValue& value, const STweakSlider& slider, int position)
{
    if (value.GetFlags() & Value::EVF_ReadOnly)
        return false;
    // Undoes the scale: position 500 at scale 1000 gives 0.5, and position 123 at scale 0.01 gives
    // 12300.
    return value.SetFromDouble(position / slider.Scale);
}

STweakPlacement CTweakWindowModel::Layout(int w, int h, int scrollPos)
{
    STweakLayout& l = mLayout;
    STweakPlacement p;
    p.ButtonText = l.ShowGroup ? "Hide" : "Show";
    // The name column falls back to kMinColumn when it is narrower than that or when the window is
    // no wider than 140 pixels plus, with the group list shown, kMinColumn.
    if (l.ColNameWidth < kMinColumn || kMinColumn * l.ShowGroup + 140 >= w)
        l.ColNameWidth = kMinColumn;
    if (l.ShowGroup && (l.ListBoxWidth < kMinColumn || w <= 210))
        l.ListBoxWidth = kMinColumn;
    int content = ContentHeight();
    if (h < content) {
        p.ScrollShown = true;
        // The scroll position counts thousandths of the hidden height: content 500, height 300 and
        // a clamped position of 500 give an offset of 100.
        p.ScrollOffset = (content - h) * ClampScroll(scrollPos) / 1000;
    }
    // The group list shrinks to leave 140 pixels for the rows, then the name column shrinks to
    // leave kMinColumn for the editor.
    if (w >= 210 && l.ShowGroup && w - 140 < l.ListBoxWidth)
        l.ListBoxWidth = w - 140;
    int c = w - l.ShowGroup * l.ListBoxWidth;
    if (c >= 140 && c - kMinColumn < l.ColNameWidth)
        l.ColNameWidth = c - kMinColumn;
    // The rows start one pixel inside the list's right edge, and editors one pixel inside the name
    // column, so the borders overlap.
    int left = l.ShowGroup ? l.ListBoxWidth - 1 : 0;
    p.RowsLeft = left;
    int rows = static_cast<int>(CurrentRows().size());
    for (int i = 0; i < rows; ++i) {
        STweakPlacement::SRowPlace row;
        int y = kRowHeight * i - p.ScrollOffset;
        // A row counts as visible while its bottom edge, 17 pixels down, lies between the top and
        // the button strip.
        row.Visible = !(y + 17 < 0 || y + 17 > h - kButtonHeight);
        row.Label = {left, y, l.ColNameWidth, 17};
        int editorX = left + l.ColNameWidth - 1;
        row.Editor = {editorX, y, w - editorX, 17};
        p.Rows.push_back(row);
    }
    p.Button = {left + 5, h - kButtonHeight, 50, 20};
    if (l.ShowGroup)
        p.GroupList = {0, 0, l.ListBoxWidth, h};
    return p;
}

int CTweakWindowModel::LineStep(int h) const
{
    int range = ContentHeight() - h;
    // Thousandths per line: a hidden height of 400 gives 40, which scrolls 16 pixels of content.
    return range > 0 ? 16000 / range : 0;
}

int CTweakWindowModel::PageStep(int h) const
{
    int range = ContentHeight() - h;
    // A page is one window height: a height of 300 over a hidden 400 gives 750.
    return range > 0 ? h * 1000 / range : 0;
}

// A delta of 120 moves one line, and a positive delta lowers the position; with LineStep 40, a
// delta of 60 gives -20.
int CTweakWindowModel::WheelStep(int h, int wheelDelta) const { return -LineStep(h) * wheelDelta / 120; }

int CTweakWindowModel::BorderAt(int x) const
{
    int left = mLayout.ShowGroup ? mLayout.ListBoxWidth - 1 : 0;
    // The name border is tested first, so it wins when both borders lie within 5 pixels of x.
    if (std::abs(x - (left + mLayout.ColNameWidth)) <= 5)
        return 1;
    if (mLayout.ShowGroup && std::abs(x - mLayout.ListBoxWidth) <= 5)
        return 2;
    return 0;
}

void CTweakWindowModel::DragBorder(int kind, int dx)
{
    // No clamping here; the next Layout call brings the widths back within its minimums and the
    // window.
    if (kind == 1)
        mLayout.ColNameWidth += dx;
    else if (kind == 2)
        mLayout.ListBoxWidth += dx;
}

int CTweakWindowModel::ToggleGroupList()
{
    mLayout.ShowGroup = mLayout.ShowGroup ? 0 : 1;
    int shift = mLayout.ListBoxWidth - 1;
    // Returns the list width less one, negative when the list has just been shown.
    return mLayout.ShowGroup ? -shift : shift;
}
