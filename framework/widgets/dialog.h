// The framework's framed message box: header, word-wrapped lines, footer, YES/NO, OK/CANCEL or one
// button along the bottom edge, dragging, and a modal wait for the pressed button.
#pragma once

#include "framework/widgets/listeners.h"
#include "framework/widgets/widget.h"

#include <climits>
#include <memory>
#include <string>

namespace Kit {

class DialogButton;
class Font;
class Image;

// Labels of the dialog buttons.
extern std::string gDialogYesStr;
extern std::string gDialogNoStr;
extern std::string gDialogOkStr;
extern std::string gDialogCancelStr;

class Dialog : public Widget, public ButtonListener, public SliderListener, public CheckboxListener, public ListListener {
public:
    using ButtonListener::ButtonPress;
    using Widget::MouseDown;
    using Widget::MouseUp;
    using Widget::Resize;

    enum {
        BUTTONS_NONE = 0,
        BUTTONS_YES_NO = 1,
        BUTTONS_OK_CANCEL = 2,
        BUTTONS_FOOTER = 3,  // one button labelled with the footer
    };
    enum {
        ID_YES = 1000,  // yes, OK or the single button
        ID_NO = 1001,   // no or cancel
        ID_OK = 1000,
        ID_CANCEL = 1001,
    };
    // Colour table indices.
    enum {
        COLOR_HEADER = 0,
        COLOR_LINES = 1,
        COLOR_FOOTER = 2,
        COLOR_BUTTON_TEXT = 3,
        COLOR_BUTTON_TEXT_HILITE = 4,
        COLOR_BKG = 5,
        COLOR_OUTLINE = 6,
    };
    static constexpr int kNoResult = INT_MAX;

    DialogListener* mDialogListener;  // the application's; null without one
    Image* mComponentImage = nullptr;  // not owned; the box is a nine-part box of it when set
    std::unique_ptr<DialogButton> mYesButton;
    std::unique_ptr<DialogButton> mNoButton;
    std::string mDialogHeader;
    std::string mDialogFooter;
    std::string mDialogLines;
    int mButtonMode;
    std::unique_ptr<Font> mHeaderFont;
    std::unique_ptr<Font> mLinesFont;
    int mTextAlign = 0;  // justification of the lines
    int mLineSpacingOffset = 0;
    int mButtonHeight = 24;
    // The box's distance from the widget's edges.
    int mBackgroundInsetLeft = 0;
    int mBackgroundInsetTop = 0;
    int mBackgroundInsetRight = 0;
    int mBackgroundInsetBottom = 0;
    // The text's and buttons' distance from the box.
    int mContentInsetLeft = 24;
    int mContentInsetTop = 24;
    int mContentInsetRight = 24;
    int mContentInsetBottom = 24;
    int mSpaceAfterHeader = 10;
    bool mDragging = false;
    int mDragMouseX = 0;  // grab point in the dialog's coordinates
    int mDragMouseY = 0;
    int mId;
    bool mIsModal;
    int mResult = kNoResult;  // the released button's id
    int mButtonHorzSpacing = 8;
    int mButtonSidePadding = 0;

    Dialog(int id, bool isModal, const std::string& header, const std::string& lines, const std::string& footer,
           int buttonMode);
    ~Dialog() override;

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    void OrderInManagerChanged() override;
    void SetColor(int index, const Color& color) override;
    void Resize(int x, int y, int width, int height) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    // Each button keeps its own duplicate.
    virtual void SetButtonFont(Font* font);
    virtual void SetHeaderFont(Font* font);
    virtual void SetLinesFont(Font* font);
    // The height at which the text and buttons fit at that width.
    virtual int GetPreferredHeight(int width);
    virtual bool IsModal();
    // Runs the application's loop until a button is released over itself, the dialog leaves the
    // manager or the loop ends; returns the button's id or kNoResult. killWhenDone closes and
    // deletes the dialog afterwards.
    virtual int WaitForResult(bool killWhenDone);

    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;

private:
    void EnsureFonts();
};

}  // namespace Kit
