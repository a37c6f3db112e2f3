// The tweak window's view: its own window and widget tree, input from the main loop, drawing on a timer.
#include "framework/app/tweak_window.h"

#include "framework/app/tweak_color_chooser.h"
#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/checkbox.h"
#include "framework/widgets/edit_widget.h"
#include "framework/widgets/list_widget.h"
#include "framework/widgets/slider.h"
#include "framework/widgets/widget_manager.h"
#include "framework/widgets/widget_services.h"
#include "platform/messages.h"
#include "platform/settings_store.h"
#include "platform/surface.h"
#include "platform/window.h"

#include <algorithm>
#include <utility>

namespace Kit {

namespace {

// Fixed widget ids; the row widgets use their row index as their id, starting at 0.
constexpr int kGroupListId = 1000;
constexpr int kShowHideId = 1001;
constexpr int kSliderId = 1002;
constexpr int kScrollTrackId = 1003;
constexpr int kScrollUpId = 1004;
constexpr int kScrollDownId = 1005;
constexpr uint32_t kTickTimerId = 1;
// The window is drawn on this timer, about 33 times a second, not on paint messages.
constexpr uint32_t kTickMs = 30;
const Color kWhite(255, 255, 255);
const Color kBlack(0, 0, 0);

// Fills an image with `fill` inside a one-pixel frame of `border`: a 13 by 13 box gets an 11 by 11
// inside.
std::unique_ptr<MemoryImage> SolidImage(int width, int height, uint32_t fill, uint32_t border)
{
    auto image = std::make_unique<MemoryImage>();
    image->Create(width, height);
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            bits[y * width + x] = edge ? border : fill;
        }
    // The pixels were written directly, so the image is told they changed.
    image->BitsChanged();
    return image;
}

// A white ground under the rows, so that the window shows no stale pixels between them.
class Ground : public Widget {
public:
    void Draw(Graphics* g) override
    {
        g->mColor = kWhite;
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

// A row's name: bordered, black on white, cut at the column's edge.
class NameLabel : public Widget {
public:
    explicit NameLabel(std::string text) : mText(std::move(text)), mFont(MakeWidgetFont(kTweakFontSize, kAnsiCharSet)) {}
    void Draw(Graphics* g) override
    {
        g->mColor = kWhite;
        g->FillRect(0, 0, mWidth, mHeight);
        g->mColor = Color(128, 128, 128);
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
        if (!mFont)
            return;
        g->mFont = mFont.get();
        g->mColor = kBlack;
        // The name starts 2 pixels in, clear of the frame.
        g->DrawString(mText, 2, mFont->GetAscent() + 1);
    }
    std::string mText;
    std::unique_ptr<Font> mFont;
};

// An edit field that tells the window when the focus comes and goes; a colour field draws its swatch.
class TweakEdit : public EditWidget {
public:
    using EditWidget::MouseDown;
    // The row index is also the edit widget's id, so the window's EditWidgetText hears which row
    // it came from.
    TweakEdit(int row, CTweakWindow* window, bool color) : EditWidget(row, window), mRow(row), mWindow(window), mColor(color) {}
    void GotFocus() override
    {
        EditWidget::GotFocus();
        // Gaining the focus opens the row's value slider, and losing it applies the text (see
        // EditorFocus).
        mWindow->EditorFocus(mRow, true);
    }
    void LostFocus() override
    {
        EditWidget::LostFocus();
        mWindow->EditorFocus(mRow, false);
    }
    // The colour swatch drawn over a colour field wider than 80 pixels.
    Rect Swatch() const { return Rect(70, 2, mWidth - 10 - 70, 13); }
    // For a field 80 pixels wide or less, the swatch would have no width, so such fields have no
    // swatch.
    bool OnSwatch(int x, int y) const { return mColor && mWidth > 80 && Swatch().Contains(x, y); }
    void MouseMove(int x, int y) override
    {
        EditWidget::MouseMove(x, y);
        // Over the swatch, the cursor shows the pointer rather than the text caret.
        SetAppCursor(*this, OnSwatch(x, y) ? kCursorPointer : kCursorText);
    }
    void MouseDown(int x, int y, int button, int clickCount) override
    {
        // A left press on the swatch goes to the window rather than placing the caret.
        if (button == 0 && OnSwatch(x, y))
            mWindow->ColorSwatchClicked(mRow);
        else
            EditWidget::MouseDown(x, y, button, clickCount);
    }
    void Draw(Graphics* g) override
    {
        EditWidget::Draw(g);
        uint32_t rgb = 0;
        // The swatch is drawn only while the field's text parses as a colour, so it follows the
        // text as it is typed.
        if (!mColor || mWidth <= 80 || !CTweakWindowModel::ParseColorText(mString, rgb))
            return;
        Rect swatch = Swatch();
        g->mColor = Color(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                          static_cast<int>(rgb & 0xFF));
        g->FillRect(swatch);
        g->mColor = Color(128, 128, 128);
        g->DrawRect(swatch);
    }
    int mRow;
    CTweakWindow* mWindow;
    bool mColor;
};

// The scroll bar's track and thumb: dragging the thumb sets the position, a press on the track beside it
// moves a page toward the press.
class ScrollTrack : public Slider {
public:
    using Slider::MouseDown;
    ScrollTrack(Image* track, Image* thumb, CTweakWindow* window)
        : Slider(track, thumb, kScrollTrackId, window), mWindow(window)
    {
        // The scroll bar runs vertically.
        mHorizontal = false;
    }
    // The base's own track press is turned off; presses beside the thumb are handled in MouseDown
    // below.
    bool HasTrackClick() override { return false; }
    void MouseDown(int x, int y, int clickCount) override
    {
        const int thumb = mThumbImage ? mThumbImage->mHeight : 0;
        // The top of the thumb within the track; with a track 200 high, a thumb 20 high and mVal
        // 0.5, the thumb starts at 90, so a press at y 50 pages up, one at y 115 pages down, and
        // one at y 100 drags the thumb.
        const int start = static_cast<int>(mVal * (mHeight - thumb));
        if (y < start)
            mWindow->ScrollPages(-1);
        else if (y >= start + thumb)
            mWindow->ScrollPages(1);
        else
            Slider::MouseDown(x, y, clickCount);
    }

private:
    CTweakWindow* mWindow;
};

// A scroll bar arrow: the framed button with a small triangle pointing up or down.
class ArrowButton : public ButtonWidget {
public:
    ArrowButton(int id, ButtonListener* listener, bool up) : ButtonWidget(id, listener), mUp(up) {}
    void Draw(Graphics* g) override
    {
        ButtonWidget::Draw(g);
        g->mColor = kBlack;
        const int cx = mWidth / 2;
        const int top = mHeight / 2 - 2;
        // Four rows of widths 1, 3, 5 and 7 centred on the middle column; for up the narrow row is
        // on top, and on a button 16 high the rows fill y 6 to 9.
        for (int i = 0; i < 4; ++i) {
            const int y = mUp ? top + i : top + 3 - i;
            g->FillRect(cx - i, y, 2 * i + 1, 1);
        }
    }

private:
    bool mUp;
};

}  // namespace

// One row's widgets: BuildRows gives each row either an edit field or a checkbox, never both.
struct CTweakWindow::SRow {
    Value::IValue* mValue = nullptr;
    std::unique_ptr<NameLabel> mLabel;
    std::unique_ptr<TweakEdit> mEdit;
    std::unique_ptr<Checkbox> mCheck;
    // Whichever of the two editors the row has.
    Widget* Editor() const { return mEdit ? static_cast<Widget*>(mEdit.get()) : mCheck.get(); }
};

CTweakWindow::CTweakWindow(const TweakMap& registry) : mModel(registry)
{
    // The saved layout is read even when there is nothing to show.
    mModel.mLayout = CTweakWindowModel::ReadLayout(Platform::UserSettings());
    // With no values, or when the window can't be made, mWindow and mWidgets stay null; Tick and
    // SaveLayout check for that.
    if (mModel.Empty())
        return;
    Platform::WindowCreateInfo info;
    info.className = "CTweakWindowClass";
    info.title = "TweakWindow";
    info.style = Platform::WS_CAPTION | Platform::WS_SYSMENU;
    info.x = mModel.mLayout.X;
    info.y = mModel.mLayout.Y;
    // Size at least 1 by 1, even if the stored layout says 0.
    info.width = std::max(mModel.mLayout.Width, 1);
    info.height = std::max(mModel.mLayout.Height, 1);
    info.proc = &CTweakWindow::WindowProc;
    mWindow = Platform::Window::Create(info);
    if (!mWindow)
        return;
    // WindowProc finds this object through the window's user data; until then messages go to the
    // default handler.
    mWindow->SetUserData(this);

    mWidgets = std::make_unique<WidgetManager>(nullptr);
    // Checkbox images: unchecked (white) and checked (dark), both 13 by 13 to match the box placed
    // in DoLayout.
    mBoxImages[0] = SolidImage(13, 13, 0xFFFFFFFF, 0xFF404040);
    mBoxImages[1] = SolidImage(13, 13, 0xFF202020, 0xFF404040);
    // The value slider's track and thumb; the colour chooser's sliders use them as well.
    mTrackImage = SolidImage(16, 9, 0xFFD0D0D0, 0xFF808080);
    mThumbImage = SolidImage(9, 17, 0xFF4060C0, 0xFF202020);
    mScrollTrackImage = SolidImage(kScrollBarWidth, 9, 0xFFE8E8E8, 0xFFE8E8E8);
    mScrollThumbImage = SolidImage(kScrollBarWidth, 20, 0xFFC0C0C0, 0xFF808080);
    mBackground = std::make_unique<Ground>();
    mWidgets->AddWidget(mBackground.get());
    mSlider = std::make_unique<Slider>(mTrackImage.get(), mThumbImage.get(), kSliderId, this);
    // The value slider stays hidden until a field with a slider setup gets the focus.
    mSlider->SetVisible(false);
    mShowHide = std::make_unique<ButtonWidget>(kShowHideId, this);
    mGroupList = std::make_unique<ListWidget>(kGroupListId, nullptr, this);
    // mGroupNames follows the list's line order, so a clicked line index names its group.
    for (const auto& [group, rows] : mModel.Groups()) {
        mGroupNames.push_back(group);
        mGroupList->AddLine(CTweakWindowModel::GroupLabel(group), false);
    }
    mWidgets->AddWidget(mGroupList.get());
    mWidgets->AddWidget(mShowHide.get());
    mScrollTrack = std::make_unique<ScrollTrack>(mScrollTrackImage.get(), mScrollThumbImage.get(), this);
    mScrollUp = std::make_unique<ArrowButton>(kScrollUpId, this, true);
    mScrollDown = std::make_unique<ArrowButton>(kScrollDownId, this, false);
    for (Widget* part : {static_cast<Widget*>(mScrollTrack.get()), static_cast<Widget*>(mScrollUp.get()),
                         static_cast<Widget*>(mScrollDown.get())})
        mWidgets->AddWidget(part);
    // Resize must come before BuildRows, whose DoLayout lays out against the client size and draws
    // into the screen image made here.
    Resize(info.width, info.height);
    BuildRows();
    // Added last, the value slider lies above every row.
    mWidgets->AddWidget(mSlider.get());
    mWindow->Show(false);
    mWindow->SetTimer(kTickTimerId, kTickMs);
    // The first frame is drawn now, without waiting for the timer.
    Tick();
}

CTweakWindow::~CTweakWindow()
{
    // The layout is saved while the window still exists, because SaveLayout reads the window's
    // rect.
    SaveLayout();
    if (mWindow) {
        // User data is cleared first, so that any message during destruction goes to the default
        // handler and not to this half-destroyed object.
        mWindow->SetUserData(nullptr);
        Platform::Window::Destroy(mWindow);
        mWindow = nullptr;
    }
    // Rows and fixed widgets leave the widget manager before the unique_ptr members that own them
    // are destroyed.
    DestroyRows();
    if (mWidgets) {
        for (Widget* part : {static_cast<Widget*>(mScrollTrack.get()), static_cast<Widget*>(mScrollUp.get()),
                             static_cast<Widget*>(mScrollDown.get())})
            mWidgets->RemoveWidget(part);
        mWidgets->RemoveWidget(mSlider.get());
        mWidgets->RemoveWidget(mGroupList.get());
        mWidgets->RemoveWidget(mShowHide.get());
        mWidgets->RemoveWidget(mBackground.get());
    }
}

void CTweakWindow::SaveLayout()
{
    if (!mWindow)
        return;
    // The window's normal rect is stored both in the model and in the user settings.
    Platform::IntRect normal = mWindow->GetNormalRect();
    mModel.mLayout.X = normal.left;
    mModel.mLayout.Y = normal.top;
    mModel.mLayout.Width = normal.Width();
    mModel.mLayout.Height = normal.Height();
    CTweakWindowModel::SaveLayout(Platform::UserSettings(), mModel.mLayout);
}

EditWidget* CTweakWindow::GetEditor(int row) const
{
    // Null for an index out of range and for a checkbox row.
    return row >= 0 && row < static_cast<int>(mRows.size()) ? mRows[static_cast<size_t>(row)]->mEdit.get() : nullptr;
}

void CTweakWindow::Resize(int width, int height)
{
    mClientWidth = width;
    mClientHeight = height;
    // A new off-screen image for each size; the widget manager draws into it, and Tick copies it
    // to the window.
    mScreen = std::make_unique<MemoryImage>();
    mScreen->Create(width, height);
    mWidgets->mImage = mScreen.get();
    mWidgets->mWidth = width;
    mWidgets->mHeight = height;
    mBackground->Resize(0, 0, width, height);
}

void CTweakWindow::DestroyRows()
{
    // The slider and chooser refer to rows by index, so they close before the rows go.
    CloseSlider();
    CloseColorChooser();
    for (auto& row : mRows) {
        if (row->mLabel)
            mWidgets->RemoveWidget(row->mLabel.get());
        if (Widget* editor = row->Editor())
            mWidgets->RemoveWidget(editor);
    }
    mRows.clear();
}

void CTweakWindow::BuildRows()
{
    DestroyRows();
    int index = 0;
    // One row for each value of the current group, in the model's order; the running index is each
    // editor's id.
    for (const auto& [name, value] : mModel.CurrentRows()) {
        auto row = std::make_unique<SRow>();
        row->mValue = value;
        row->mLabel = std::make_unique<NameLabel>(name);
        mWidgets->AddWidget(row->mLabel.get());
        if (CTweakWindowModel::IsCheckBox(*value))
            row->mCheck = std::make_unique<Checkbox>(mBoxImages[0].get(), mBoxImages[1].get(), index, this);
        else
            row->mEdit = std::make_unique<TweakEdit>(index, this, CTweakWindowModel::IsColor(*value));
        mWidgets->AddWidget(row->Editor());
        mRows.push_back(std::move(row));
        // The editor starts out showing the value's current contents.
        Refresh(index++);
    }
    // The slider pops up over the rows.
    if (mSlider)
        mWidgets->BringToFront(mSlider.get());
    mWindow->SetTitle(mModel.Title());
    // DoLayout places the new rows and sizes the scroll bar for the new content height.
    DoLayout();
}

// The scroll bar shows only while the content is taller than the client area.
bool CTweakWindow::IsScrollBarShown() const { return mClientHeight < mModel.ContentHeight(); }

// Scroll bar parts, top to bottom: 0 the up arrow, 1 the track, 2 the down arrow.
Widget* CTweakWindow::GetScrollPart(int part) const
{
    switch (part) {
    case 0: return mScrollUp.get();
    case 1: return mScrollTrack.get();
    case 2: return mScrollDown.get();
    default: return nullptr;
    }
}

void CTweakWindow::DoLayout()
{
    // The scroll bar takes its width from the rows' side, as a window's own scroll bar would.
    const bool scroll = IsScrollBarShown();
    const int barX = mClientWidth - kScrollBarWidth;
    // With the bar shown, the rows are laid out in the width left of it.
    STweakPlacement p = mModel.Layout(scroll ? barX : mClientWidth, mClientHeight, mScrollPos);
    mScrollUp->SetVisible(scroll);
    mScrollDown->SetVisible(scroll);
    mScrollTrack->SetVisible(scroll);
    mScrollUp->Resize(barX, 0, kScrollBarWidth, kScrollBarWidth);
    mScrollTrack->Resize(barX, kScrollBarWidth, kScrollBarWidth, std::max(mClientHeight - 2 * kScrollBarWidth, 0));
    mScrollDown->Resize(barX, mClientHeight - kScrollBarWidth, kScrollBarWidth, kScrollBarWidth);
    // The scroll position is read as thousandths of the track: 250 puts the thumb a quarter of the
    // way down.
    mScrollTrack->SetValue(mScrollPos / 1000.0);
    for (size_t i = 0; i < mRows.size() && i < p.Rows.size(); ++i) {
        const auto& place = p.Rows[i];
        SRow& row = *mRows[i];
        row.mLabel->SetVisible(place.Visible);
        row.mLabel->Resize(place.Label.X, place.Label.Y, place.Label.W, place.Label.H);
        Widget* editor = row.Editor();
        editor->SetVisible(place.Visible);
        // A checkbox is only its 13-pixel box, set 2 pixels into the row's editor cell.
        if (row.mCheck)
            editor->Resize(place.Editor.X + 2, place.Editor.Y + 2, 13, 13);
        else
            editor->Resize(place.Editor.X, place.Editor.Y, place.Editor.W, place.Editor.H);
    }
    mShowHide->mLabel = p.ButtonText;
    mShowHide->Resize(p.Button.X, p.Button.Y, p.Button.W, p.Button.H);
    mGroupList->SetVisible(mModel.mLayout.ShowGroup != 0);
    mGroupList->Resize(p.GroupList.X, p.GroupList.Y, p.GroupList.W, p.GroupList.H);
    // When the group list is shown with nothing selected, the current group is selected.
    if (mModel.mLayout.ShowGroup && mGroupList->mSelectIdx < 0) {
        auto it = std::find(mGroupNames.begin(), mGroupNames.end(), mModel.CurrentGroup());
        mGroupList->SetSelect(static_cast<int>(it - mGroupNames.begin()));
    }
    // Every widget is redrawn on the next Tick.
    mWidgets->MarkAllDirty();
}

void CTweakWindow::Refresh(int index)
{
    SRow& row = *mRows[static_cast<size_t>(index)];
    std::string text = CTweakWindowModel::EditorText(*row.mValue);
    // A checkbox row is checked exactly when the value's text is "true".
    if (row.mCheck) {
        if (row.mCheck->mChecked != (text == "true"))
            row.mCheck->SetChecked(text == "true", false);
    } else if (row.mEdit->mString != text) {
        // mApplying tells EditWidgetText to ignore this programmatic text change, so that showing
        // a value does not apply it again.
        mApplying = true;
        row.mEdit->SetText(text, false);
        mApplying = false;
    }
}

// Writes the row's editor contents into the value and then shows the value again.
void CTweakWindow::Apply(int index)
{
    SRow& row = *mRows[static_cast<size_t>(index)];
    if (row.mCheck)
        CTweakWindowModel::ApplyChecked(*row.mValue, row.mCheck->mChecked);
    else
        CTweakWindowModel::ApplyText(*row.mValue, row.mEdit->mString);
    // A refused value shows its current contents again.
    Refresh(index);
}

void CTweakWindow::OpenSlider(int index)
{
    SRow& row = *mRows[static_cast<size_t>(index)];
    // Only edit rows for which the model gives a slider setup get a slider; any other row closes
    // the one that is open.
    if (!row.mEdit || !CTweakWindowModel::SliderFor(*row.mValue, mSliderSetup)) {
        CloseSlider();
        return;
    }
    mSliderRow = index;
    // The span is at least 1, so Max equal to Min can't divide by zero; Min 0, Max 200 and Pos 50
    // give a slider value of 0.25.
    int span = std::max(mSliderSetup.Max - mSliderSetup.Min, 1);
    mSlider->SetValue(static_cast<double>(mSliderSetup.Pos - mSliderSetup.Min) / span);
    // Just above the field, leaving its first 22 pixels free.
    mSlider->Resize(row.mEdit->mX + 22, std::max(row.mEdit->mY - 6, 0), std::max(row.mEdit->mWidth - 22, 20), 25);
    mSlider->SetVisible(true);
    mWidgets->BringToFront(mSlider.get());
    mWidgets->MarkAllDirty();
}

void CTweakWindow::CloseSlider()
{
    // mSliderRow is reset in every case, so SliderVal ignores the value slider until it is opened
    // again.
    mSliderRow = -1;
    // The window is redrawn only when a shown slider is hidden.
    if (mSlider && mSlider->mVisible) {
        mSlider->SetVisible(false);
        mWidgets->MarkAllDirty();
    }
}

void CTweakWindow::ScrollTo(int position)
{
    // The slider closes because it is placed by its row's old position.
    mScrollPos = CTweakWindowModel::ClampScroll(position);
    CloseSlider();
    DoLayout();
}

void CTweakWindow::ScrollLines(int count) { ScrollTo(mScrollPos + count * mModel.LineStep(mClientHeight)); }

void CTweakWindow::ScrollPages(int count) { ScrollTo(mScrollPos + count * mModel.PageStep(mClientHeight)); }

// Only one chooser at a time, and only for a colour row that is writable and whose current value
// reads as a colour.
void CTweakWindow::OpenColorChooser(int index)
{
    if (mChooser || index < 0 || index >= static_cast<int>(mRows.size()))
        return;
    Value::IValue& value = *mRows[static_cast<size_t>(index)]->mValue;
    uint32_t rgb = 0;
    if (!CTweakWindowModel::IsColor(value) || (value.GetFlags() & Value::EVF_ReadOnly) ||
        !CTweakWindowModel::ColorOf(value, rgb))
        return;
    CloseSlider();
    mChooserRow = index;
    mChooser = std::make_unique<TweakColorChooser>(mTrackImage.get(), mThumbImage.get(),
                                                   [this](bool ok, uint32_t chosen) { ColorChosen(ok, chosen); });
    mChooser->SetRgb(rgb);
    // Centred in the client area and held at 0 when the window is smaller: a 400 by 300 client
    // puts it at (108, 48).
    mChooser->Move(std::max((mClientWidth - TweakColorChooser::kWidth) / 2, 0),
                   std::max((mClientHeight - TweakColorChooser::kHeight) / 2, 0));
    mWidgets->AddWidget(mChooser.get());
    // Made modal, so input goes to the chooser while it is open.
    mWidgets->AddBaseModal(mChooser.get(), mWidgets->mDefaultBelowModalFlagsMod);
    mWidgets->MarkAllDirty();
}

void CTweakWindow::ColorChosen(bool ok, uint32_t rgb)
{
    // OK writes the colour into the row that opened the chooser and updates its field; Cancel
    // changes nothing.
    if (ok && mChooserRow >= 0) {
        CTweakWindowModel::ApplyChosenColor(*mRows[static_cast<size_t>(mChooserRow)]->mValue, rgb);
        Refresh(mChooserRow);
    }
    // Called from inside the chooser's own button or key: it goes once the event is over.
    mChooserDone = true;
}

void CTweakWindow::CloseColorChooser()
{
    // The flags are reset even when there is no chooser.
    mChooserDone = false;
    mChooserRow = -1;
    if (!mChooser)
        return;
    // It stops being modal and leaves the tree before the unique_ptr destroys it.
    mWidgets->RemoveBaseModal(mChooser.get());
    mWidgets->RemoveWidget(mChooser.get());
    mChooser.reset();
    mWidgets->MarkAllDirty();
}

void CTweakWindow::SelectGroup(const std::string& group)
{
    mModel.SelectGroup(group);
    // A new group starts scrolled to the top.
    mScrollPos = 0;
    BuildRows();
}

void CTweakWindow::EditorFocus(int index, bool gained)
{
    if (index < 0 || index >= static_cast<int>(mRows.size()))
        return;
    if (gained) {
        // Gaining the focus offers the slider; losing it applies the edited text.
        OpenSlider(index);
    } else {
        Apply(index);
    }
}

void CTweakWindow::ButtonDepress(int id)
{
    if (id == kScrollUpId || id == kScrollDownId) {
        // Each arrow scrolls by one line.
        ScrollLines(id == kScrollUpId ? -1 : 1);
        return;
    }
    if (id != kShowHideId || !mWindow)
        return;
    // The window's left edge moves by the shift the model returns and its width changes by the
    // opposite amount, so the right edge stays put: a shift of -120 moves the left edge 120 to the
    // left and widens the window by 120.
    int shift = mModel.ToggleGroupList();
    Platform::IntRect r = mWindow->GetNormalRect();
    int widthChange = -shift;
    mWindow->Move(r.left + shift, r.top, r.Width() + widthChange, r.Height());
    Resize(r.Width() + widthChange, r.Height());
    CloseSlider();
    DoLayout();
}

void CTweakWindow::CheckboxChecked(int id, bool /*checked*/)
{
    // The checkbox's id is its row index.
    if (id < 0 || id >= static_cast<int>(mRows.size()))
        return;
    // The value is applied at once, and the focus is cleared from the window's widgets.
    Apply(id);
    CloseSlider();
    mWidgets->SetFocus(nullptr);
}

void CTweakWindow::EditWidgetText(int id, const std::string& /*text*/)
{
    // Enter: apply, show, and offer the slider.
    if (mApplying || id < 0 || id >= static_cast<int>(mRows.size()))
        return;
    Apply(id);
    OpenSlider(id);
}

void CTweakWindow::ListClicked(int id, int line, int /*clickCount*/)
{
    if (id == kGroupListId && line >= 0 && line < static_cast<int>(mGroupNames.size())) {
        mGroupList->SetSelect(line);
        SelectGroup(mGroupNames[static_cast<size_t>(line)]);
    }
}

void CTweakWindow::SliderVal(int id, double value)
{
    if (id == kScrollTrackId) {
        // The track's 0 to 1 maps to a scroll position of 0 to 1000, rounded.
        ScrollTo(static_cast<int>(value * 1000.0 + 0.5));
        return;
    }
    if (id != kSliderId || mSliderRow < 0)
        return;
    SRow& row = *mRows[static_cast<size_t>(mSliderRow)];
    // Rounds to the nearest whole step: with Min 0 and Max 200, a slider value of 0.25 gives 50.
    int position = mSliderSetup.Min + static_cast<int>(value * (mSliderSetup.Max - mSliderSetup.Min) + 0.5);
    if (!CTweakWindowModel::ApplySlider(*row.mValue, mSliderSetup, position))
        OpenSlider(mSliderRow);
    Refresh(mSliderRow);
}

void CTweakWindow::Tick()
{
    if (!mWindow || !mWidgets)
        return;
    // A chooser that finished since the last tick is closed here as well.
    if (mChooserDone)
        CloseColorChooser();
    mWidgets->UpdateFrame();
    // The off-screen image is copied to the window only when something was drawn.
    if (mWidgets->DrawScreen() && mScreen)
        Platform::PresentToWindow(mWindow, mScreen->GetBits(), mScreen->GetWidth(), mScreen->GetHeight());
}

intptr_t CTweakWindow::WindowProc(Platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* self = static_cast<CTweakWindow*>(window->GetUserData());
    if (!self)
        return Platform::DefWindowProc(window, message, wParam, lParam);
    const intptr_t result = self->HandleMessage(message, wParam, lParam);
    // The chooser comes and goes between events, never while a widget of it is handling one.
    if (self->mChooserDone)
        self->CloseColorChooser();
    // std::exchange clears the request before the chooser opens, so each request opens at most
    // once.
    if (self->mChooserWanted >= 0)
        self->OpenColorChooser(std::exchange(self->mChooserWanted, -1));
    return result;
}

intptr_t CTweakWindow::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    using namespace Platform;
    // Pointer coordinates come signed from lParam, since they can be negative.
    int x = SignedLowWord(lParam);
    int y = SignedHighWord(lParam);
    switch (message) {
    case WM_TIMER: Tick(); return 0;
    // A paint message only marks everything dirty; the next Tick draws and presents it.
    case WM_PAINT: mWidgets->MarkAllDirty(); return 0;
    case WM_MOUSEMOVE:
        // While a column border is dragged, the model moves it by the distance since the last
        // move, and mDragX takes the new x: moves from 100 to 104 to 107 give 4 and then 3.
        if (mDragKind) {
            mModel.DragBorder(mDragKind, x - mDragX);
            mDragX = x;
            DoLayout();
        } else {
            mWidgets->MouseMove(x, y);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A nonzero kind from BorderAt means the press is on a column border and starts a drag;
        // borders can't be dragged while the chooser is open.
        if (int kind = mChooser ? 0 : mModel.BorderAt(x)) {
            mDragKind = kind;
            mDragX = x;
            CloseSlider();
            return 0;
        }
        // A double click reaches the widgets as a click count of 2.
        mWidgets->MouseDown(x, y, message == WM_LBUTTONDBLCLK ? 2 : 1);
        return 0;
    case WM_LBUTTONUP:
        // The release that ends a border drag is not passed to the widgets.
        if (mDragKind) {
            mDragKind = 0;
            return 0;
        }
        mWidgets->MouseUp(x, y, 1);
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel distance is the signed high word of wParam; the wheel does nothing while the
        // chooser is open.
        if (!mChooser)
            ScrollTo(mScrollPos + mModel.WheelStep(mClientHeight, static_cast<int16_t>(HighWord(wParam))));
        return 0;
    case WM_KEYDOWN:
        // Esc closes the value slider and still goes on to the widgets, where an open chooser
        // treats it as Cancel.
        if (wParam == VK_ESCAPE)
            CloseSlider();
        mWidgets->KeyDown(static_cast<int>(wParam));
        return 0;
    case WM_KEYUP: mWidgets->KeyUp(static_cast<int>(wParam)); return 0;
    case WM_CHAR: mWidgets->KeyChar(static_cast<char>(wParam)); return 0;
    // System keys are taken here and never reach the default handler.
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: return 0;
    case WM_CLOSE:
        // Closing only hides the window: its values stay editable when it is shown again next run.
        SaveLayout();
        if (mWindow)
            mWindow->Hide();
        return 0;
    // Every other message goes to the default handler.
    default: return DefWindowProc(mWindow, message, wParam, lParam);
    }
}

}  // namespace Kit
