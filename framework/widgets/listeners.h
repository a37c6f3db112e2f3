// The listener interfaces through which the standard controls report to their owners, each call
// carrying the control's int id; every operation has a default that does nothing (or allows).
#pragma once

#include <string>

namespace Kit {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    // clickCount 1 single, 2 double (negative for the right button, 3 middle); the default forwards
    // to the one-argument form.
    virtual void ButtonPress(int id, int /*clickCount*/) { ButtonPress(id); }
    virtual void ButtonPress(int /*id*/) {}
    // The click: the button was released over itself.
    virtual void ButtonDepress(int /*id*/) {}
    // Once per update while the button is held down over itself.
    virtual void ButtonDownTick(int /*id*/) {}
    virtual void ButtonMouseEnter(int /*id*/) {}
    virtual void ButtonMouseLeave(int /*id*/) {}
    virtual void ButtonMouseMove(int /*id*/, int /*x*/, int /*y*/) {}
};

class DialogListener {
public:
    virtual ~DialogListener() = default;

    virtual void DialogButtonPress(int /*dialogId*/, int /*buttonId*/) {}
    virtual void DialogButtonDepress(int /*dialogId*/, int /*buttonId*/) {}
};

class SliderListener {
public:
    virtual ~SliderListener() = default;

    // value 0 to 1.
    virtual void SliderVal(int /*id*/, double /*value*/) {}
};

class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;

    virtual void CheckboxChecked(int /*id*/, bool /*checked*/) {}
};

class ListListener {
public:
    virtual ~ListListener() = default;

    virtual void ListClicked(int /*id*/, int /*lineIdx*/, int /*clickCount*/) {}
    virtual void ListClosed(int /*id*/) {}
    // -1 stands for no highlighted line.
    virtual void ListHiliteChanged(int /*id*/, int /*oldIdx*/, int /*newIdx*/) {}
};

class ScrollListener {
public:
    virtual ~ScrollListener() = default;

    // position in lines (fractional while scrolling).
    virtual void ScrollPosition(int /*id*/, double /*position*/) {}
};

class EditListener {
public:
    virtual ~EditListener() = default;

    // Enter was pressed.
    virtual void EditWidgetText(int /*id*/, const std::string& /*text*/) {}
    virtual bool AllowKey(int /*id*/, int /*keyCode*/) { return true; }
    virtual bool AllowChar(int /*id*/, char /*ch*/) { return true; }
    // Asked after every key with the text it produced; false restores the text of before.
    virtual bool AllowText(int /*id*/, const std::string& /*text*/) { return true; }
    // A typed character was refused.
    virtual void CharRejected(int /*id*/) {}
};

}  // namespace Kit
