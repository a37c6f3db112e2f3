// The edit widget: key handling with selection, clipboard and undo, scrolling the cursor into view,
// mouse selection, the caret blink and drawing.
#include "framework/widgets/edit_widget.h"

#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/widgets/widget_manager.h"
#include "framework/widgets/widget_services.h"
#include "platform/messages.h"

#include <algorithm>
#include <cstdlib>

namespace Kit {

namespace {

// Virtual keys and control characters as the platform layer delivers them.
constexpr int kKeyA = 65;
// The letter virtual keys run from kKeyA to kKeyZ. The control characters are Ctrl+C, Ctrl+V,
// Ctrl+X, Ctrl+Z and Backspace as they arrive through KeyChar.
constexpr int kKeyZ = 90;
constexpr unsigned char kCharCopy = 3;
constexpr unsigned char kCharPaste = 22;
constexpr unsigned char kCharCut = 24;
constexpr unsigned char kCharUndo = 26;
constexpr unsigned char kCharBack = 8;

// Left and right text margin, pixels.
constexpr int kMargin = 4;

}  // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mEditListener(listener)
{
    static const int kColors[][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    SetColors(kColors, 5);
}

EditWidget::~EditWidget() = default;

// Without a font from SetFont, a default size-10 font is created on first use.
Font* EditWidget::GetFont()
{
    if (!mFont)
        mFont = MakeWidgetFont(10, kAnsiCharSet);
    return mFont.get();
}

// In password mode the mask is cached and rebuilt only when its length or mask character no longer
// matches. For example, "abc" with '*' shows "***". Indices into the display string equal indices
// into mString.
const std::string& EditWidget::GetDisplayString()
{
    if (mPasswordChar == 0)
        return mString;
    if (mPasswordDisplayString.size() != mString.size() ||
        (!mPasswordDisplayString.empty() && mPasswordDisplayString[0] != mPasswordChar))
        mPasswordDisplayString.assign(mString.size(), mPasswordChar);
    return mPasswordDisplayString;
}

// The range is clamped to the text, and the width of [start, end) is measured. Without a font, or
// with end <= start, the width is 0.
int EditWidget::TextWidth(const std::string& text, int start, int end)
{
    Font* font = GetFont();
    if (!font || end <= start)
        return 0;
    const auto size = static_cast<int>(text.size());
    start = std::clamp(start, 0, size);
    end = std::clamp(end, start, size);
    return font->StringWidth(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

// The width-check font gets width -1, so EnforceMaxPixels applies mMaxPixels to it as well.
// Passing a null widthCheckFont drops all checks.
void EditWidget::SetFont(Font* font, Font* widthCheckFont)
{
    mFont = DuplicateFont(font);
    mWidthCheckList.clear();
    if (widthCheckFont)
        mWidthCheckList.push_back(WidthCheck{DuplicateFont(widthCheckFont), -1});
}

// The cursor goes to the end of the text. Unless the view is reset to the start, it scrolls in
// 10-character steps until the end is visible.
void EditWidget::SetText(const std::string& text, bool leftPosToZero)
{
    mString = text;
    mCursorPos = static_cast<int>(mString.size());
    mHilitePos = 0;
    if (leftPosToZero)
        mLeftPos = 0;
    else
        FocusCursor(true);
    MarkDirty();
}

bool EditWidget::IsPartOfWord(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
}

void EditWidget::MarkDirty()
{
    // A see-through background needs what lies beneath drawn again.
    if (GetColor(COLOR_BKG).mAlpha != 255 && mParent)
        mParent->MarkDirtyFull(this);
    else
        Widget::MarkDirty();
}

// A new width changes how much text fits, so the view is scrolled again.
void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    FocusCursor(false);
}

void EditWidget::GotFocus()
{
    // The caret restarts its blink in the visible phase.
    Widget::GotFocus();
    // The system caret that tablet input follows does not exist on this platform.
    mShowingCursor = true;
    mBlinkAcc = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    mShowingCursor = false;
    MarkDirty();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    // The caret toggles every mBlinkDelay + 1 updates while focused; with a delay of 30, every 31
    // updates.
    if (++mBlinkAcc > mBlinkDelay) {
        MarkDirty();
        mBlinkAcc = 0;
        mShowingCursor = !mShowingCursor;
    }
}

void EditWidget::MouseEnter()
{
    SetAppCursor(*this, kCursorText);
}

void EditWidget::MouseLeave()
{
    SetAppCursor(*this, kCursorPointer);
}

// A boundary after character i counts once x reaches that character's pixel midpoint plus 5. With
// 10 px characters from index 0, x = 12 passes the midpoint 5 + 5 but not 15 + 5, so the result is
// 1.
int EditWidget::GetCharAt(int x, int /*y*/)
{
    const std::string& display = GetDisplayString();
    int result = 0;
    for (int i = mLeftPos; i < static_cast<int>(display.size()); ++i) {
        const int before = TextWidth(display, mLeftPos, i);
        const int through = TextWidth(display, mLeftPos, i + 1);
        if (x >= (before + through) / 2 + 5)
            result = i + 1;
    }
    return result;
}

// The anchor walks left and the cursor right across word characters, and the cursor ends just past
// the last one. In "foo bar" with the cursor at 5, the anchor becomes 4 and the cursor 7,
// selecting "bar". A cursor at or beyond the end changes nothing.
void EditWidget::HiliteWord()
{
    const std::string& display = GetDisplayString();
    const auto length = static_cast<int>(display.size());
    if (mCursorPos >= length)
        return;
    mHilitePos = mCursorPos;
    while (mHilitePos > 0 && IsPartOfWord(display[static_cast<size_t>(mHilitePos - 1)]))
        --mHilitePos;
    while (mCursorPos < length - 1 && IsPartOfWord(display[static_cast<size_t>(mCursorPos + 1)]))
        ++mCursorPos;
    if (mCursorPos < length)
        ++mCursorPos;
}

// First the view scrolls left until the cursor is not left of it. Then it scrolls right until the
// cursor lies less than mWidth - 8 px (both margins) from the view's left edge. Example: width
// 100, 10 px characters, cursor 12, left 0. Single steps stop at left 3 (90 < 92); a big jump goes
// straight to 10.
void EditWidget::FocusCursor(bool bigJump)
{
    const int step = bigJump ? 10 : 1;
    while (mCursorPos < mLeftPos) {
        mLeftPos = std::max(0, mLeftPos - step);
        MarkDirty();
    }
    if (!GetFont() || mWidth < 9)
        return;
    const std::string& display = GetDisplayString();
    while (TextWidth(display, 0, mCursorPos) - TextWidth(display, 0, mLeftPos) >= mWidth - 8) {
        const int left = std::max(0, std::min(mLeftPos + step, static_cast<int>(display.size()) - 1));
        // A glyph wider than the box cannot be scrolled into it.
        if (left == mLeftPos)
            break;
        mLeftPos = left;
        MarkDirty();
    }
}

// This is called only when a selection exists; the cursor lands at the selection's start and the
// anchor is cleared.
void EditWidget::EraseSelection()
{
    const int start = std::min(mCursorPos, mHilitePos);
    const int end = std::max(mCursorPos, mHilitePos);
    mString.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    mCursorPos = start;
    mHilitePos = -1;
}

// Characters are dropped from the end until the text fits. Without width checks, the widget font
// and mMaxPixels are used. Otherwise each check uses its own font and its own positive width, or
// mMaxPixels. A limit of 0 or less trims nothing.
void EditWidget::EnforceMaxPixels()
{
    if (mMaxPixels <= 0 && mWidthCheckList.empty())
        return;
    if (mWidthCheckList.empty()) {
        Font* font = GetFont();
        while (font && !mString.empty() && font->StringWidth(mString) > mMaxPixels)
            mString.pop_back();
        return;
    }
    for (WidthCheck& check : mWidthCheckList) {
        const int limit = check.mWidth > 0 ? check.mWidth : mMaxPixels;
        while (limit > 0 && check.mFont && !mString.empty() && check.mFont->StringWidth(mString) > limit)
            mString.pop_back();
    }
}

void EditWidget::KeyChar(char ch)
{
    ProcessKey(0, ch);
}

void EditWidget::KeyDown(int keyCode)
{
    // Letters come as characters.
    if ((keyCode < kKeyA || keyCode >= kKeyZ) && (!mEditListener || mEditListener->AllowKey(mId, keyCode)))
        ProcessKey(keyCode, 0);
    // The base class always sees the key, whether or not the edit handled it.
    Widget::KeyDown(keyCode);
}

bool EditWidget::AcceptsChar(char ch)
{
    const auto code = static_cast<unsigned char>(ch);
    // Only codes from 32 up to 127 are accepted, or up to 255 when the services allow it. The font
    // must give the character a width, and the listener may veto it.
    const unsigned maxChar = GetWidgetServices().mAllowCharsAbove127 ? 255 : 127;
    Font* font = GetFont();
    return code >= 32 && code <= maxChar && (!font || font->CharWidth(ch) != 0) &&
           (!mEditListener || mEditListener->AllowChar(mId, ch));
}

// Every edit follows the same order. The old text, cursor and anchor are saved, the key is
// applied, then the character and pixel limits are enforced and the cursor is clamped. The view is
// scrolled, and the selection is cleared unless Shift is held. A listener veto restores the saved
// state; otherwise a changed edit turns the saved state into the single undo step.
void EditWidget::ProcessKey(int keyCode, char ch)
{
    if (keyCode == Platform::VK_SHIFT || keyCode == Platform::VK_CONTROL)
        return;
    const bool shift = mWidgetManager && mWidgetManager->IsKeyDown(Platform::VK_SHIFT);
    const bool ctrl = mWidgetManager && mWidgetManager->IsKeyDown(Platform::VK_CONTROL);
    const auto uch = static_cast<unsigned char>(ch);
    const WidgetServices& services = GetWidgetServices();

    bool clearSelection = !shift;
    bool changed = false;
    // Shift with no selection anchors at the cursor, so the moves below extend a selection from
    // here.
    if (shift && mHilitePos == -1)
        mHilitePos = mCursorPos;
    const std::string oldString = mString;
    const int oldCursor = mCursorPos;
    const int oldHilite = mHilitePos;
    const auto length = [this] { return static_cast<int>(mString.size()); };
    const auto at = [this](int i) { return mString[static_cast<size_t>(i)]; };

    if ((uch == kCharCopy || uch == kCharCut) && HasSelection()) {
        const int start = std::min(mCursorPos, mHilitePos);
        const int end = std::max(mCursorPos, mHilitePos);
        if (services.mCopyToClipboard)
            services.mCopyToClipboard(GetDisplayString().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
        if (uch == kCharCopy) {
            clearSelection = false;
        } else {
            EraseSelection();
            changed = true;
        }
    } else if (uch == kCharPaste) {
        // Only through the application, which keeps the pasted text in recorded demos.
        std::string clip = services.mGetClipboard ? services.mGetClipboard() : std::string();
        // Only the first line is pasted, and any character AcceptsChar refuses is dropped.
        clip = clip.substr(0, clip.find_first_of("\r\n"));
        std::string paste;
        for (char c : clip)
            if (AcceptsChar(c))
                paste += c;
        if (!paste.empty()) {
            if (HasSelection())
                EraseSelection();
            mString.insert(static_cast<size_t>(mCursorPos), paste);
            mCursorPos += static_cast<int>(paste.size());
            changed = true;
        }
    } else if (uch == kCharUndo) {
        mLastModifyIdx = -1;
        // Undo swaps rather than copies, so a second undo restores the state undone. Resetting
        // mLastModifyIdx starts a new typing run.
        std::swap(mString, mUndoString);
        std::swap(mCursorPos, mUndoCursor);
        std::swap(mHilitePos, mUndoHilitePos);
        clearSelection = false;
    } else if (keyCode == Platform::VK_BACK) {
        if (!mString.empty()) {
            if (HasSelection()) {
                EraseSelection();
                changed = true;
            } else if (mCursorPos > 0) {
                mString.erase(static_cast<size_t>(mCursorPos - 1), 1);
                --mCursorPos;
                mHilitePos = -1;
                // A run of Backspaces is one undo step.
                if (oldCursor != mLastModifyIdx + 1)
                    changed = true;
                // Setting this to oldCursor - 2 lets the next Backspace, from oldCursor - 1, join
                // the run. Example: a Backspace at 5 stores 3, and the next at 4 equals 3 + 1.
                mLastModifyIdx = oldCursor - 2;
            }
        }
    } else if (keyCode == Platform::VK_RETURN) {
        if (mEditListener)
            mEditListener->EditWidgetText(mId, mString);
    } else if (keyCode == Platform::VK_END) {
        mCursorPos = length();
    } else if (keyCode == Platform::VK_HOME) {
        mCursorPos = 0;
    } else if (keyCode == Platform::VK_LEFT) {
        if (ctrl) {
            while (mCursorPos > 0 && !IsPartOfWord(at(mCursorPos - 1)))
                --mCursorPos;
            while (mCursorPos > 0 && IsPartOfWord(at(mCursorPos - 1)))
                --mCursorPos;
        } else if (shift || !HasSelection()) {
            // This can reach -1; the clamp after the key handling brings it back to 0.
            --mCursorPos;
        } else {
            mCursorPos = std::min(mCursorPos, mHilitePos);
        }
    } else if (keyCode == Platform::VK_RIGHT) {
        if (ctrl) {
            // The word jump then falls through to the single step or collapse below, since there
            // is no else.
            while (mCursorPos < length() - 1 && IsPartOfWord(at(mCursorPos + 1)))
                ++mCursorPos;
            while (mCursorPos < length() - 1 && !IsPartOfWord(at(mCursorPos + 1)))
                ++mCursorPos;
        }
        if (shift || !HasSelection())
            ++mCursorPos;
        else
            mCursorPos = std::max(mCursorPos, mHilitePos);
    } else if (keyCode == Platform::VK_DELETE) {
        if (!mString.empty()) {
            if (HasSelection()) {
                EraseSelection();
                changed = true;
            } else if (mCursorPos < length()) {
                mString.erase(static_cast<size_t>(mCursorPos), 1);
                // A run of Deletes is one undo step.
                if (mCursorPos != mLastModifyIdx)
                    changed = true;
                // Delete leaves the cursor in place, so repeated Deletes compare against the same
                // index.
                mLastModifyIdx = mCursorPos;
            }
        }
    } else {
        if (AcceptsChar(ch)) {
            if (HasSelection()) {
                EraseSelection();
                mString.insert(static_cast<size_t>(mCursorPos), 1, ch);
                changed = true;
            } else {
                mString.insert(static_cast<size_t>(mCursorPos), 1, ch);
                // A run of typing is one undo step.
                if (mCursorPos != mLastModifyIdx + 1)
                    changed = true;
                // The next character, typed at this index + 1, joins the same undo step.
                mLastModifyIdx = mCursorPos;
            }
            ++mCursorPos;
            mHilitePos = -1;
            FocusCursor(false);
        } else {
            clearSelection = false;
            // Only rejected characters are reported, not Backspace, which also arrives as a
            // character.
            if (keyCode == 0 && uch != kCharBack && mEditListener)
                mEditListener->CharRejected(mId);
        }
    }

    // A negative mMaxChars means no limit; longer text is cut at the end.
    if (mMaxChars >= 0 && mMaxChars < length())
        mString.resize(static_cast<size_t>(mMaxChars));
    EnforceMaxPixels();
    mCursorPos = std::clamp(mCursorPos, 0, length());
    // A shortened text (limits, undo) must not leave the selection's end beyond it.
    mHilitePos = std::min(mHilitePos, length());
    if (mCursorPos != oldCursor) {
        mBlinkAcc = 0;
        mShowingCursor = true;
    }
    FocusCursor(true);
    if (clearSelection || mHilitePos == mCursorPos)
        mHilitePos = -1;

    // A vetoed text leaves no undo record.
    if (mEditListener && !mEditListener->AllowText(mId, mString)) {
        mString = oldString;
        mCursorPos = oldCursor;
        mHilitePos = oldHilite;
    } else if (changed) {
        mUndoString = oldString;
        mUndoCursor = oldCursor;
        mUndoHilitePos = oldHilite;
    }
    MarkDirty();
}

void EditWidget::MouseDown(int x, int y, int /*button*/, int clickCount)
{
    mHilitePos = -1;
    mCursorPos = GetCharAt(x, y);
    // A double click selects the word, and the flag makes MouseUp select it again at the release
    // point.
    if (clickCount > 1) {
        mHadDoubleClick = true;
        HiliteWord();
    }
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseDrag(int x, int y)
{
    // The anchor is set on the first drag only, keeping it at the press position.
    if (mHilitePos == -1)
        mHilitePos = mCursorPos;
    mCursorPos = GetCharAt(x, y);
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseUp(int x, int y, int /*button*/, int /*clickCount*/)
{
    // A click without movement leaves no empty selection.
    if (mHilitePos == mCursorPos)
        mHilitePos = -1;
    if (mHadDoubleClick) {
        mHilitePos = -1;
        mCursorPos = GetCharAt(x, y);
        mHadDoubleClick = false;
        HiliteWord();
    }
    MarkDirty();
}

void EditWidget::Draw(Graphics* g)
{
    Font* font = GetFont();
    g->mColor = GetColor(COLOR_BKG);
    g->FillRect(0, 0, mWidth, mHeight);

    if (font) {
        const std::string& display = GetDisplayString();
        // Text is drawn from the first visible character, offset by kMargin and clipped to the
        // margins.
        const std::string shown = display.substr(static_cast<size_t>(std::clamp(mLeftPos, 0, static_cast<int>(display.size()))));
        // The text is centred vertically.
        const int top = (mHeight - font->GetHeight()) / 2;
        const int baseline = top + font->GetAscent();

        Graphics text(*g);
        text.mFont = font;
        text.ClipRect(kMargin, 0, mWidth - 2 * kMargin, mHeight);
        font->DrawString(&text, kMargin, baseline, shown, GetColor(COLOR_TEXT), text.mClipRect);

        // The selection, or a 2-pixel caret, drawn over in the selection colours.
        const int leftWidth = TextWidth(display, 0, mLeftPos);
        int cursorX = TextWidth(display, 0, mCursorPos) - leftWidth;
        // Without a selection, the area is a 2 px caret. When the caret is in its hidden phase,
        // cursorX moves up to otherX and the area shrinks to zero width. Example: cursorX 30 gives
        // 30 to 32, or 32 to 32 when hidden.
        int otherX = mHilitePos != -1 ? TextWidth(display, 0, mHilitePos) - leftWidth : cursorX + 2;
        if (!mShowingCursor)
            cursorX += 2;
        const int maxX = mWidth - 2 * kMargin;
        cursorX = std::clamp(cursorX, 0, std::max(maxX, 0));
        otherX = std::clamp(otherX, 0, std::max(maxX, 0));
        Graphics selection(*g);
        selection.mFont = font;
        selection.ClipRect(std::min(cursorX, otherX) + kMargin, top, std::abs(otherX - cursorX), font->GetHeight());
        Color color = GetColor(COLOR_TEXT);
        // Unfocused and without the override, the area is redrawn in the normal text colour with
        // no fill, so nothing shows.
        if (mHasFocus || mDrawSelOverride) {
            selection.mColor = GetColor(COLOR_HILITE);
            selection.FillRect(std::min(cursorX, otherX) + kMargin, top, std::abs(otherX - cursorX), font->GetHeight());
            color = GetColor(COLOR_HILITE_TEXT);
        }
        font->DrawString(&selection, kMargin, baseline, shown, color, selection.mClipRect);
    }

    g->mColor = GetColor(COLOR_OUTLINE);
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

}  // namespace Kit
