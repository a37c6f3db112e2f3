// The layout dialog: a framework dialog whose look and controls come from an XML layout file, which makes
// the controls the layout names, routes their events to operations that receive the control's name,
// presses one control with the joystick's fire button and reports the end-modal control that ended it.
#pragma once

#include "framework/widgets/dialog.h"
#include "space/ui/game_slider.h"
#include "space/ui/ui_layout.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Kit {
class ButtonWidget;
class ListWidget;
}  // namespace Kit

// A modal framework dialog without a box, texts or buttons of its own, listening to every kind of control.
class CDialogNoCtor : public Kit::Dialog, public ISliderMouseListener, public Kit::EditListener {
public:
    CDialogNoCtor();
};

// The empty mixin of the layout dialogs.
struct CDummy {};

template <class TBase, class TMixin>
class CCustomWidgetTemplate : public TBase, public UI::IControlFactory, public TMixin {
public:
    using TBase::MouseDown;
    using TBase::Resize;

    CCustomWidgetTemplate();
    ~CCustomWidgetTemplate() override;
    CCustomWidgetTemplate(const CCustomWidgetTemplate&) = delete;
    CCustomWidgetTemplate& operator=(const CCustomWidgetTemplate&) = delete;

    // Reads the layout file, builds its panels and controls and arranges it once; called once per dialog. A
    // file that cannot be read or parsed is named in a message box, with the row and column of the fault,
    // and leaves an empty layout with mLayoutFailed set.
    void LoadLayout(const std::string& fileName);
    // A file the dialog needs (its layout, or the texts it shows) cannot be loaded: the message, which names
    // the file and says why, goes to the log and into a message box, and mLayoutFailed is set, so that a
    // dialog closes at its first update (CloseForBrokenLayout).
    void FailToLoad(const std::string& message);
    // Arranges again after panel texts or sizes were changed.
    void UpdateLayout();
    // The button last made under the name; null when there is none or that control is no button.
    Kit::ButtonWidget* GetButton(const std::string& name);
    // The control last made under the name; null when none.
    Kit::Widget* FindControl(const std::string& name);

    // The control factory the layout builds with.
    int CreateControl(const std::string& type, const std::string& name) override;
    void SetControlRect(int controlId, UI::SPoint position, UI::SSize size) override;
    UI::SSize GetControlSize(int controlId) override;
    void SetControlProperty(int controlId, const std::string& name, const std::string& value) override;
    void SetControlVisible(int controlId, bool visible) override;

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Draw(Kit::Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;

    // What the controls tell the dialog, by control name.
    virtual void OnSliderMouseDown(const std::string& /*name*/, int /*x*/, int /*y*/, int /*clickCount*/) {}
    virtual void OnSliderMouseUp(const std::string& /*name*/, int /*x*/, int /*y*/) {}
    virtual void OnCheckbox(const std::string& /*name*/, bool /*checked*/) {}
    virtual void OnSlider(const std::string& /*name*/, double /*value*/) {}
    virtual void OnListClicked(const std::string& /*name*/, int /*row*/, int /*clickCount*/) {}
    virtual void OnListHighlight(Kit::ListWidget* /*list*/, int /*oldRow*/, int /*newRow*/) {}
    // Before the control has its attributes and position.
    virtual void OnControlCreated(const std::string& /*name*/, Kit::Widget* /*control*/) {}
    virtual void OnButton(const std::string& /*name*/, bool /*endModal*/) {}
    virtual void OnEditEnter(const std::string& /*name*/, const std::string& /*text*/) {}
    virtual bool AllowEditKey(const std::string& /*name*/, int /*keyCode*/) { return true; }
    virtual void OnEditCharRejected(const std::string& /*name*/) {}
    virtual void OnLayoutLoaded() {}

    // Listener calls of the controls, turned into the operations above.
    void ButtonDepress(int id) override;
    void SliderVal(int id, double value) override;
    void SliderMouseDown(int id, int x, int y, int clickCount) override;
    void SliderMouseUp(int id, int x, int y) override;
    void CheckboxChecked(int id, bool checked) override;
    void ListClicked(int id, int row, int clickCount) override;
    void ListClosed(int /*id*/) override {}
    void ListHiliteChanged(int id, int oldRow, int newRow) override;
    void EditWidgetText(int id, const std::string& text) override;
    bool AllowKey(int id, int keyCode) override;
    bool AllowChar(int /*id*/, char /*ch*/) override { return true; }
    bool AllowText(int /*id*/, const std::string& /*text*/) override { return true; }
    void CharRejected(int id) override;

    int mNextControlId = 1;
    std::unique_ptr<UI::ILayout> mLayout;  // null until loaded
    bool mLayoutFailed = false;            // the layout, or a file the dialog shows, could not be loaded
    bool mCentered = false;                // centred in the parent on joining the manager
    // Every control made, by id in creation order, with its name.
    std::map<int, std::pair<std::unique_ptr<Kit::Widget>, std::string>> mControls;
    // The last control made under each name (not owned).
    std::map<std::string, Kit::Widget*> mControlsByName;
    // Name of the control the joystick's fire button presses; empty: none.
    std::string mJoystickButton;

protected:
    // The entry of the id; null when the factory never made it.
    std::pair<std::unique_ptr<Kit::Widget>, std::string>* FindEntry(int id);
    // The name of a listener call's control, which must be a TControl (else the failed check of that condition
    // is reported); null for an id the factory never made, which is ignored.
    template <class TControl>
    const std::string* Routed(int id, const char* condition, TControl** control = nullptr);
};

template <class TMixin>
class CCustomDialogTemplate;

// Told the name of the end-modal control that ended a layout dialog; the dialog is still valid.
using DialogResultCallback = void (*)(void* userData, const std::string& controlName,
                                      CCustomDialogTemplate<CDummy>* dialog);

template <class TMixin>
class CCustomDialogTemplate : public CCustomWidgetTemplate<CDialogNoCtor, TMixin> {
public:
    using CCustomWidgetTemplate<CDialogNoCtor, TMixin>::MouseDown;

    explicit CCustomDialogTemplate(int dialogId);

    // Counts the update and lets the joystick's fire button press the joystick control.
    void Update() override;
    // Keys have no meaning at this level: no Tab walk, no Escape or Enter.
    void KeyDown(int /*keyCode*/) override {}
    // A layout dialog cannot be dragged.
    void MouseDown(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/) override {}
    // Ends the dialog when the released control is end-modal.
    void OnButton(const std::string& name, bool endModal) override;
    // Removes the dialog from the application, which deletes it later, then reports the name.
    virtual void EndDialog(const std::string& name);
    // A dialog whose layout (or another of its files) failed ends at its first update as if closed without a
    // button (EndDialog with an empty name), so the player is left where the dialog was opened from.
    virtual void CloseForBrokenLayout();

    void* mUserData = nullptr;
    DialogResultCallback mResultCallback = nullptr;
};

extern template class CCustomWidgetTemplate<CDialogNoCtor, CDummy>;
extern template class CCustomDialogTemplate<CDummy>;

using CCustomDialog = CCustomDialogTemplate<CDummy>;
