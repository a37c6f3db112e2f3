// The tweak window's colour chooser: sliders per channel, the preview, the custom colours and the buttons.
#include "framework/app/tweak_color_chooser.h"

#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/slider.h"
#include "framework/widgets/widget_services.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Kit {

namespace {

// Panel coordinates of the three channel sliders; each is 118 pixels wide and 17 high, so red sits
// at y 70, green at 90 and blue at 110.
constexpr int kSliderX = 24;
constexpr int kSliderW = 118;
constexpr int kSliderY = 70;  // the red slider; green and blue follow 20 pixels apart
constexpr int kSliderStep = 20;
// Row labels drawn beside the sliders, in the same red, green, blue order as Channel's index.
const char* const kChannelNames[3] = {"R", "G", "B"};

// Splits 0x00RRGGBB into its three bytes; 0x336699 gives the colour (51, 102, 153).
Color ColorOf(uint32_t rgb)
{
    return Color(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
}

// Index 0 is red (shift 16), 1 green (shift 8) and 2 blue (shift 0); for 0x336699, index 1 gives
// 0x66, which is 102.
int Channel(uint32_t rgb, int index) { return static_cast<int>((rgb >> (16 - 8 * index)) & 0xFF); }

}  // namespace

// A function-local static, so it is filled once on the first call and then kept, with whatever Add
// put in it, for the rest of the run.
std::array<uint32_t, TweakColorChooser::kCustomCount>& TweakColorChooser::CustomColors()
{
    static std::array<uint32_t, kCustomCount> colors = [] {
        std::array<uint32_t, kCustomCount> white;
        white.fill(0xFFFFFF);
        return white;
    }();
    return colors;
}

TweakColorChooser::TweakColorChooser(Image* track, Image* thumb, std::function<void(bool, uint32_t)> done)
    : mFont(MakeWidgetFont(kTweakFontSize, kAnsiCharSet)), mDone(std::move(done))
{
    for (int i = 0; i < 3; ++i) {
        auto& slider = mSliders[static_cast<size_t>(i)];
        // Slider ids run ID_Red, ID_Green, ID_Blue, so SliderVal can turn an id back into a
        // channel index by subtracting ID_Red.
        slider = std::make_unique<Slider>(track, thumb, ID_Red + i, this);
        slider->Resize(kSliderX, kSliderY + i * kSliderStep, kSliderW, 17);
        AddWidget(slider.get());
    }
    const struct {
        std::unique_ptr<ButtonWidget>* button;
        int id;
        const char* label;
        int x;
        int width;
    } buttons[] = {{&mAdd, ID_Add, "Add", 8, 48}, {&mOk, ID_Ok, "OK", 72, 50}, {&mCancel, ID_Cancel, "Cancel", 126, 50}};
    for (const auto& b : buttons) {
        *b.button = std::make_unique<ButtonWidget>(b.id, this);
        (*b.button)->mLabel = b.label;
        (*b.button)->Resize(b.x, kHeight - 24, b.width, 18);
        AddWidget(b.button->get());
    }
    // The panel starts at the origin; whoever shows it moves it into place.
    Resize(0, 0, kWidth, kHeight);
}

TweakColorChooser::~TweakColorChooser()
{
    // The panel first leaves its parent, then drops its children from its own list while the
    // unique_ptr members still hold them; those members are destroyed only after this body.
    if (mParent)
        mParent->RemoveWidget(this);
    for (auto& slider : mSliders)
        RemoveWidget(slider.get());
    for (ButtonWidget* b : {mAdd.get(), mOk.get(), mCancel.get()})
        RemoveWidget(b);
}

ButtonWidget* TweakColorChooser::GetButton(int id) const
{
    switch (id) {
    case ID_Add: return mAdd.get();
    case ID_Ok: return mOk.get();
    case ID_Cancel: return mCancel.get();
    default: return nullptr;
    }
}

void TweakColorChooser::SetRgb(uint32_t rgb)
{
    // The top byte is cut off, so mRgb never exceeds 0xFFFFFF, which keeps the six-digit hex text
    // in Draw exact.
    mRgb = rgb & 0xFFFFFF;
    for (int i = 0; i < 3; ++i)
        mSliders[static_cast<size_t>(i)]->SetValue(Channel(mRgb, i) / 255.0);
    MarkDirty();
}

void TweakColorChooser::SliderVal(int id, double value)
{
    const int index = id - ID_Red;
    // Ids other than the three sliders' are ignored.
    if (index < 0 || index > 2)
        return;
    const int shift = 16 - 8 * index;
    // Rounds to the nearest byte: a value of 0.5 gives lround(127.5) = 128, which is 0x80.
    const uint32_t channel = static_cast<uint32_t>(std::lround(value * 255.0)) & 0xFF;
    // Only this channel's byte is replaced; for green the mask clears 0x00FF00 and the new byte
    // goes in at shift 8.
    mRgb = (mRgb & ~(0xFFu << shift)) | (channel << shift);
    MarkDirty();
}

void TweakColorChooser::ButtonDepress(int id)
{
    auto& custom = CustomColors();
    switch (id) {
    case ID_Add:
        // The newest colour goes first; the oldest falls off the end.
        std::move_backward(custom.begin(), custom.end() - 1, custom.end());
        custom[0] = mRgb;
        MarkDirty();
        break;
    // mDone is called last in each case, and nothing of this object is touched after it.
    case ID_Ok: mDone(true, mRgb); break;
    case ID_Cancel: mDone(false, 0); break;
    default: break;
    }
}

void TweakColorChooser::MouseDown(int x, int y, int clickCount)
{
    // A custom colour cell picks its colour.
    const int column = (x - kCellsX) / kCellStepX;
    // Integer division truncates toward zero, so x 0 would also give column 0; the bounds test
    // below checks x and y against the grid's origin directly.
    const int line = (y - kCellsY) / kCellStepY;
    // Presses left of or above the grid, or past its eighth column (x 176 and up) or second row (y
    // 174 and up), go to the base handler.
    if (x < kCellsX || y < kCellsY || column >= 8 || line >= 2)
        return Widget::MouseDown(x, y, clickCount);
    // Presses in the gaps between cells do nothing: a cell is 20 of every 21 pixels across and 12
    // of every 14 down, so x 28 gives (28 - 8) % 21 = 20 and falls in a gap.
    if ((x - kCellsX) % kCellStepX >= kCellW || (y - kCellsY) % kCellStepY >= kCellH)
        return;
    SetRgb(CustomColors()[static_cast<size_t>(line * 8 + column)]);
}

void TweakColorChooser::KeyDown(int keyCode)
{
    // Esc acts as Cancel and Return as OK; other keys go to the base widget.
    if (keyCode == Platform::VK_ESCAPE)
        mDone(false, 0);
    else if (keyCode == Platform::VK_RETURN)
        mDone(true, mRgb);
    else
        Widget::KeyDown(keyCode);
}

void TweakColorChooser::Draw(Graphics* g)
{
    const Color grey(128, 128, 128);
    g->mColor = Color(240, 240, 240);
    g->FillRect(0, 0, mWidth, mHeight);
    g->mColor = grey;
    // The frame is drawn one pixel short, so it lies within the panel's own area.
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);

    g->mColor = ColorOf(mRgb);
    // The preview of the current colour, framed in the same way.
    g->FillRect(8, 24, 48, 38);
    g->mColor = grey;
    g->DrawRect(8, 24, 47, 37);
    for (int line = 0; line < 2; ++line)
        for (int column = 0; column < 8; ++column) {
            const int x = kCellsX + column * kCellStepX;
            const int y = kCellsY + line * kCellStepY;
            g->mColor = ColorOf(CustomColors()[static_cast<size_t>(line * 8 + column)]);
            g->FillRect(x, y, kCellW, kCellH);
            g->mColor = grey;
            g->DrawRect(x, y, kCellW - 1, kCellH - 1);
        }

    // Without a font, only the colour areas are drawn.
    if (!mFont)
        return;
    g->mFont = mFont.get();
    g->mColor = Color(0, 0, 0);
    const int ascent = mFont->GetAscent();
    // Text positions are baselines: the top of each line plus the font's ascent.
    g->DrawString("Color", 8, 6 + ascent);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(mRgb));
    g->DrawString(hex, 66, 36 + ascent);
    for (int i = 0; i < 3; ++i) {
        const int y = kSliderY + i * kSliderStep + 2 + ascent;
        g->DrawString(kChannelNames[i], 8, y);
        // Each channel's value (0 to 255) sits 6 pixels right of its slider's end, at x 148.
        g->DrawString(std::to_string(Channel(mRgb, i)), kSliderX + kSliderW + 6, y);
    }
    // The baseline is 4 pixels above the first row of cells.
    g->DrawString("Custom colors", 8, kCellsY - 4);
}

}  // namespace Kit
