// The framework's single-line text entry: cursor, selection, horizontal scrolling, blinking caret,
// clipboard copy, cut and paste, one level of undo, a password character and length limits.
#pragma once

#include "framework/widgets/listeners.h"
#include "framework/widgets/widget.h"

#include <memory>
#include <string>
#include <vector>

namespace Kit {

class Font;

class EditWidget : public Widget {
public:
    using Widget::MarkDirty;
    using Widget::MouseDown;
    using Widget::MouseUp;
    using Widget::Resize;

    // Colour table indices.
    enum {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,  // selection and caret
        COLOR_HILITE_TEXT = 4,
    };

    // A font the text must fit in: its own width limit, or the maximum pixels when -1.
    struct WidthCheck {
        std::unique_ptr<Font> mFont;
        int mWidth = -1;
    };

    int mId;
    std::string mString;
    std::string mPasswordDisplayString;  // the text's length in password characters
    std::unique_ptr<Font> mFont;         // created on first need when missing
    std::vector<WidthCheck> mWidthCheckList;
    EditListener* mEditListener;  // not owned
    bool mShowingCursor = false;
    bool mDrawSelOverride = false;  // the selection shows without the focus
    bool mHadDoubleClick = false;   // from a double click until the release
    int mCursorPos = 0;    // insertion position, 0 to the text's length
    int mHilitePos = -1;   // other end of the selection; -1 for none
    int mBlinkAcc = 0;
    int mBlinkDelay = 40;  // updates between caret toggles
    int mLeftPos = 0;      // first character shown
    int mMaxChars = -1;    // -1: no limit
    int mMaxPixels = -1;   // -1: no limit
    char mPasswordChar = 0;  // 0: the text is shown
    std::string mUndoString;
    int mUndoCursor = 0;
    int mUndoHilitePos = 0;
    int mLastModifyIdx = 0;  // where the last typing, Backspace or Delete happened

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    bool WantsFocus() override { return true; }
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(char ch) override;
    void KeyDown(int keyCode) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    // keyCode is a virtual key (0 for a typed character), ch a character (0 for a key).
    virtual void ProcessKey(int keyCode, char ch);
    // Selects the word around the cursor.
    virtual void HiliteWord();
    // Keeps duplicates; a width-check font replaces the width-check list.
    virtual void SetFont(Font* font, Font* widthCheckFont = nullptr);
    // Selects the whole new text; the listener is not asked.
    virtual void SetText(const std::string& text, bool leftPosToZero = true);
    virtual bool IsPartOfWord(char ch);
    // The insertion position nearest to x.
    virtual int GetCharAt(int x, int y);
    // Scrolls so that the cursor shows; bigJump scrolls by 10 characters at a time.
    virtual void FocusCursor(bool bigJump);

    // The text, or as many password characters.
    const std::string& GetDisplayString();

private:
    // The font, made on first need.
    Font* GetFont();
    int TextWidth(const std::string& text, int start, int end);
    // The rule for every character that enters the text, typed or pasted: a printable code (32 to 127, or to
    // 255 where the application allows it), a width in the font, and the listener's consent.
    bool AcceptsChar(char ch);
    bool HasSelection() const { return mHilitePos != -1 && mHilitePos != mCursorPos; }
    // Removes the selection; the cursor goes to its start.
    void EraseSelection();
    void EnforceMaxPixels();
};

}  // namespace Kit
