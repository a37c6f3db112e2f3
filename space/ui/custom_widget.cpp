// The layout dialog: control factory, event routing by control name, joystick press and ending.
#include "space/ui/custom_widget.h"

#include "space/flow/game_shell.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/widgets/checkbox.h"
#include "framework/widgets/edit_widget.h"
#include "framework/widgets/list_widget.h"
#include "space/flow/game_context.h"
#include "space/flow/joystick.h"
#include "space/flow/game_assets.h"
#include "space/foundation/base/log.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/localize.h"
#include "space/ui/game_button.h"
#include "space/ui/simple_layout.h"
#include "space/world/image_lookup.h"

#include <cstdio>

// Id 0 is only a placeholder: CCustomDialogTemplate's constructor writes the real dialog id into
// mId straight after.
CDialogNoCtor::CDialogNoCtor() : Kit::Dialog(0, true, "", "", "", Kit::Dialog::BUTTONS_NONE) {}

namespace {

// The game font a layout names, or null for a name that gives none.
Kit::Font* LayoutFont(const std::string& name)
{
    // An index outside 0 to kNumGameFonts - 1 gives null, so a font name the helper does not map
    // never reads past gFonts.
    const int index = UI::gKitLayoutHelper.GetFontIndex(name);
    return index >= 0 && index < kNumGameFonts ? gFonts[index] : nullptr;
}

// An empty value gives null, which lets a layout clear a button image; any other name goes through
// the image cache.
Kit::Image* ImageOrNone(const std::string& name)
{
    return name.empty() ? nullptr : GetCachedImage(name);
}

}  // namespace

template <class TBase, class TMixin>
CCustomWidgetTemplate<TBase, TMixin>::CCustomWidgetTemplate() = default;

template <class TBase, class TMixin>
CCustomWidgetTemplate<TBase, TMixin>::~CCustomWidgetTemplate()
{
    // RemovedFromManager may already have detached the controls, so only those still parented to
    // this dialog are removed before each one is destroyed.
    for (auto& [id, entry] : mControls) {
        // A dialog deleted while still holding its controls lets go of them before they go.
        if (entry.first->mParent == this)
            this->RemoveWidget(entry.first.get());
        entry.first.reset();
    }
    mLayout.reset();
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::LoadLayout(const std::string& fileName)
{
    // A failed read leaves the buffer false. A readable file is then checked for a layout fault,
    // and that location is joined to the file name; an empty problem means the text is loaded.
    TextBuffer text(IO::ReadWholeFile(fileName.c_str()));
    std::string problem;
    if (!text)
        problem = IO::DescribeUnreadable(fileName.c_str());
    else if (std::string where = UI::LayoutTextProblem(text.Get()); !where.empty())
        problem = fileName + ", " + where;
    if (problem.empty()) {
        // The dialog is passed as the control factory, so CreateControl and the SetControl calls
        // run during this load.
        mLayout = UI::LoadLayout(text.Get(), &UI::gKitLayoutHelper, this);
    } else {
        // The dialog has nothing to show: it closes at its first update (CloseForBrokenLayout), after the
        // player was told which file is broken and where.
        mLayout = std::make_unique<UI::CLayout>();
        FailToLoad("The layout " + fileName + " cannot be loaded:\n" + problem);
    }
    // Runs on failure too: overrides then see an empty layout and can test mLayoutFailed.
    OnLayoutLoaded();
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::FailToLoad(const std::string& message)
{
    // The flag is what makes the next Update call CloseForBrokenLayout; the message box does not
    // close the dialog itself.
    mLayoutFailed = true;
    LogError("%s\n", message.c_str());
    Game::Shell().ShowError(message);
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::UpdateLayout()
{
    if (mLayout)
        mLayout->Arrange(&UI::gKitLayoutHelper, this);
}

template <class TBase, class TMixin>
Kit::Widget* CCustomWidgetTemplate<TBase, TMixin>::FindControl(const std::string& name)
{
    // A name used twice maps to the later control; the earlier one stays owned in mControls and
    // still routes its events under the same name.
    auto it = mControlsByName.find(name);
    return it == mControlsByName.end() ? nullptr : it->second;
}

template <class TBase, class TMixin>
Kit::ButtonWidget* CCustomWidgetTemplate<TBase, TMixin>::GetButton(const std::string& name)
{
    return dynamic_cast<Kit::ButtonWidget*>(FindControl(name));
}

template <class TBase, class TMixin>
std::pair<std::unique_ptr<Kit::Widget>, std::string>* CCustomWidgetTemplate<TBase, TMixin>::FindEntry(int id)
{
    auto it = mControls.find(id);
    return it == mControls.end() ? nullptr : &it->second;
}

template <class TBase, class TMixin>
int CCustomWidgetTemplate<TBase, TMixin>::CreateControl(const std::string& type, const std::string& name)
{
    // Ids start at 1 and advance only when a control is made. Types button, unknown, slider give
    // 1, -1, 2, so an unknown type uses up no id.
    const int id = mNextControlId;
    std::unique_ptr<Kit::Widget> control;
    if (type == "button") {
        control = std::make_unique<CButton>(id, this);
    } else if (type == "slider") {
        control = std::make_unique<CSlider>(id, GetCachedImage("slider_track"), GetCachedImage("slider_thumb"), this,
                                             this);
    } else if (type == "checkbox") {
        auto checkbox = std::make_unique<Kit::Checkbox>(GetCachedImage("checkbox_unchecked"),
                                                        GetCachedImage("checkbox_checked"), id, this);
        checkbox->mDoFinger = false;
        control = std::move(checkbox);
    } else if (type == "listbox") {
        // The list starts with gFonts[1] until a "font" property replaces it.
        auto list = std::make_unique<Kit::ListWidget>(id, gFonts[1], this);
        list->mHandCursorOverLines = false;
        control = std::move(list);
    } else if (type == "editbox") {
        control = std::make_unique<Kit::EditWidget>(id, this);
    } else {
        return -1;
    }
    Kit::Widget* widget = control.get();
    // The id is new, so the insertion always succeeds; mControls owns the widget and
    // mControlsByName only points at it.
    mControls.try_emplace(id, std::move(control), name);
    mControlsByName[name] = widget;
    // The hook runs before the layout sets properties or a rect, and before mNextControlId moves
    // on.
    OnControlCreated(name, widget);
    ++mNextControlId;
    return id;
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::SetControlRect(int controlId, UI::SPoint position, UI::SSize size)
{
    // An id the factory never made is reported as a failed check and nothing changes.
    auto* entry = FindEntry(controlId);
    if (!entry) {
        REPORT_FAILED_CHECK("w");
        return;
    }
    entry->first->Resize(position.x, position.y, size.width, size.height);
}

template <class TBase, class TMixin>
UI::SSize CCustomWidgetTemplate<TBase, TMixin>::GetControlSize(int controlId)
{
    auto* entry = FindEntry(controlId);
    if (!entry) {
        REPORT_FAILED_CHECK("wg");
        return {};
    }
    return {entry->first->mWidth, entry->first->mHeight};
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::SetControlProperty(int controlId, const std::string& name,
                                                              const std::string& value)
{
    auto* entry = FindEntry(controlId);
    if (!entry) {
        REPORT_FAILED_CHECK("wg");
        return;
    }
    Kit::Widget* control = entry->first.get();
    // Null for non-buttons, so label and image properties on any other control are ignored.
    auto* button = dynamic_cast<Kit::ButtonWidget*>(control);
    if (name == "size") {
        int width = 0, height = 0;
        // The value is "width;height": "120;30" gives 120 by 30 and keeps the current position.
        // Anything that does not yield two integers is reported and ignored.
        if (std::sscanf(value.c_str(), "%d;%d", &width, &height) != 2) {
            REPORT_FAILED_CHECK("false && \"ivalid size\"");
            return;
        }
        control->Resize(control->mX, control->mY, width, height);
    } else if (name == "label") {
        if (button)
            button->mLabel = LocalizeString(value);
    } else if (name == "endmodal") {
        // Only a CButton with the exact value "true" is changed; no value clears the flag.
        if (auto* gameButton = dynamic_cast<CButton*>(control); gameButton && value == "true")
            gameButton->mEndModal = true;
    } else if (name == "image_button") {
        if (button)
            button->mButtonImage = ImageOrNone(value);
    } else if (name == "image_button_down") {
        if (button)
            button->mDownImage = ImageOrNone(value);
    } else if (name == "image_button_over") {
        if (button)
            button->mOverImage = ImageOrNone(value);
    } else if (name == "font") {
        // An empty or unmapped font name leaves the control's font unchanged. A list's row height
        // follows the new font's height.
        Kit::Font* font = value.empty() ? nullptr : LayoutFont(value);
        if (!font)
            return;
        if (button) {
            button->SetFont(font);
        } else if (auto* list = dynamic_cast<Kit::ListWidget*>(control)) {
            list->mFont = font;
            list->mItemHeight = font->GetHeight();
        } else if (auto* edit = dynamic_cast<Kit::EditWidget*>(control)) {
            edit->SetFont(font);
        }
    } else if (name == "joystick") {
        // The name is stored, not the id, and Update looks it up afresh each time. A later
        // "joystick" control replaces the earlier one.
        if (value == "true")
            mJoystickButton = entry->second;
    }
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::SetControlVisible(int controlId, bool visible)
{
    // Only the factory's own ids name controls: anything else is ignored.
    if (auto* entry = FindEntry(controlId))
        entry->first->mVisible = visible;
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::AddedToManager(Kit::WidgetManager* /*manager*/)
{
    // Controls become children only while the dialog is in a manager. The dialog takes the layout
    // root's size, or 0 by 0 when there is no root.
    for (auto& [id, entry] : mControls)
        this->AddWidget(entry.first.get());
    UI::SSize size;
    if (mLayout && mLayout->GetRoot())
        size = mLayout->GetRoot()->GetSize();
    if (mCentered && this->mParent) {
        const Kit::Rect parent = this->mParent->GetRect();
        // With an 800 by 600 parent and a 400 by 300 layout, the dialog goes to (200, 150); odd
        // differences round toward zero.
        Resize((parent.mWidth - size.width) / 2, (parent.mHeight - size.height) / 2, size.width, size.height);
    } else {
        Resize(this->mX, this->mY, size.width, size.height);
    }
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::RemovedFromManager(Kit::WidgetManager* /*manager*/)
{
    for (auto& [id, entry] : mControls)
        this->RemoveWidget(entry.first.get());
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::Draw(Kit::Graphics* g)
{
    if (!mLayout)
        return;
    // The shared renderer holds the graphics only for the duration of this draw and is reset to
    // null afterwards.
    UI::gKitRender.SetGraphics(g);
    mLayout->Draw(&UI::gKitRender);
    UI::gKitRender.SetGraphics(nullptr);
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::Resize(int x, int y, int width, int height)
{
    // The base resize comes first, so the layout places its controls against the dialog's new
    // rect.
    TBase::Resize(x, y, width, height);
    if (mLayout)
        mLayout->UpdateControls(this);
}

template <class TBase, class TMixin>
template <class TControl>
const std::string* CCustomWidgetTemplate<TBase, TMixin>::Routed(int id, const char* condition, TControl** control)
{
    // An unknown id is ignored without a report, while a control of the wrong type reports the
    // given condition.
    auto* entry = FindEntry(id);
    if (!entry)
        return nullptr;
    auto* typed = dynamic_cast<TControl*>(entry->first.get());
    if (!typed) {
        REPORT_FAILED_CHECK(condition);
        return nullptr;
    }
    if (control)
        *control = typed;
    return &entry->second;
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::ButtonDepress(int id)
{
    CButton* button = nullptr;
    // The button's own end-modal flag is passed on, so OnButton decides whether the dialog ends.
    if (const std::string* name = Routed(id, "btn", &button))
        OnButton(*name, button->mEndModal);
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::SliderVal(int id, double value)
{
    if (const std::string* name = Routed<Kit::Slider>(id, "sld"))
        OnSlider(*name, value);
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::SliderMouseDown(int id, int x, int y, int clickCount)
{
    // Slider mouse events are routed by id alone, with no check of the control's type.
    if (auto* entry = FindEntry(id))
        OnSliderMouseDown(entry->second, x, y, clickCount);
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::SliderMouseUp(int id, int x, int y)
{
    if (auto* entry = FindEntry(id))
        OnSliderMouseUp(entry->second, x, y);
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::CheckboxChecked(int id, bool checked)
{
    if (const std::string* name = Routed<Kit::Checkbox>(id, "cbx"))
        OnCheckbox(*name, checked);
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::ListClicked(int id, int row, int clickCount)
{
    if (const std::string* name = Routed<Kit::ListWidget>(id, "lw"))
        OnListClicked(*name, row, clickCount);
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::ListHiliteChanged(int id, int oldRow, int newRow)
{
    Kit::ListWidget* list = nullptr;
    // Highlight changes pass the list widget itself rather than its name.
    if (Routed(id, "lw", &list))
        OnListHighlight(list, oldRow, newRow);
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::EditWidgetText(int id, const std::string& text)
{
    if (const std::string* name = Routed<Kit::EditWidget>(id, "ew"))
        OnEditEnter(*name, text);
}

template <class TBase, class TMixin>
bool CCustomWidgetTemplate<TBase, TMixin>::AllowKey(int id, int keyCode)
{
    const std::string* name = Routed<Kit::EditWidget>(id, "ew");
    // An unknown id or a control that is not an edit box refuses the key.
    return name && AllowEditKey(*name, keyCode);
}

template <class TBase, class TMixin>
void CCustomWidgetTemplate<TBase, TMixin>::CharRejected(int id)
{
    if (const std::string* name = Routed<Kit::EditWidget>(id, "ew"))
        OnEditCharRejected(*name);
}

template <class TMixin>
CCustomDialogTemplate<TMixin>::CCustomDialogTemplate(int dialogId)
{
    // Overrides the placeholder id 0 set by CDialogNoCtor.
    this->mId = dialogId;
}

template <class TMixin>
void CCustomDialogTemplate<TMixin>::CloseForBrokenLayout()
{
    // The empty name tells the result callback that no button ended the dialog.
    EndDialog("");
}

template <class TMixin>
void CCustomDialogTemplate<TMixin>::Update()
{
    // Returning here means a broken dialog never counts updates or reacts to the joystick after it
    // is closed.
    if (this->mLayoutFailed) {
        CloseForBrokenLayout();
        return;
    }
    // Only the update count of the framework dialog's update: the joystick takes the place of the rest.
    Kit::Widget::Update();
    // Without a joystick, or with no joystick control named, the update ends after the count.
    if (!Game::gContext.Joystick || this->mJoystickButton.empty())
        return;
    auto* button = dynamic_cast<Kit::ButtonWidget*>(this->FindControl(this->mJoystickButton));
    // A missing, non-button or hidden control is never pressed.
    if (!button || !button->mVisible)
        return;
    // While the fire button is held the control is drawn pressed, and the release both lifts it
    // and acts.
    if (Joystick::gButton0 == Joystick::EBS_Pressed) {
        button->SetForcedDown(true);
    } else if (Joystick::gButton0 == Joystick::EBS_Released) {
        button->SetForcedDown(false);
        // The fire button always ends the dialog, whatever the button's own flag says.
        const std::string name = this->mJoystickButton;
        this->OnButton(name, true);
    }
}

template <class TMixin>
void CCustomDialogTemplate<TMixin>::OnButton(const std::string& name, bool endModal)
{
    if (endModal)
        EndDialog(name);
}

template <class TMixin>
void CCustomDialogTemplate<TMixin>::EndDialog(const std::string& name)
{
    // The shell closes the dialog first; the callback can still use the dialog because the
    // application deletes it later.
    Game::Shell().CloseDialog(this);
    if (mResultCallback)
        mResultCallback(mUserData, name, this);
}

// These explicit instantiations match the extern declarations in the header, so only these two
// combinations are compiled, here and nowhere else.
template class CCustomWidgetTemplate<CDialogNoCtor, CDummy>;
template class CCustomDialogTemplate<CDummy>;
