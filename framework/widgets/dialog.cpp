// The dialog: its buttons as top-level widgets beside it, the box and text drawing, the preferred
// height, dragging kept on screen, and the modal wait.
#include "framework/widgets/dialog.h"

#include "framework/widgets/widget_host.h"
#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/widget_manager.h"
#include "framework/widgets/widget_services.h"

namespace Kit {

// Each constructor copies the current value of these into a button's label, so changing them
// affects only dialogs created afterwards.
std::string gDialogYesStr = "YES";
std::string gDialogNoStr = "NO";
std::string gDialogOkStr = "OK";
std::string gDialogCancelStr = "CANCEL";

namespace {

// Margin in pixels that a dragged dialog may leave the screen by and that its grab point keeps
// from the dialog's edges.
constexpr int kDragMargin = 8;

// With a null font these report 0, so Draw and GetPreferredHeight still run but leave no room for
// that text.
int Ascent(Font* font) { return font ? font->GetAscent() : 0; }
int AscentPadding(Font* font) { return font ? font->GetAscentPadding() : 0; }
int Height(Font* font) { return font ? font->GetHeight() : 0; }
int LineSpacing(Font* font) { return font ? font->GetLineSpacing() : 0; }

// A dialog without that button skips its layout.
void Layout(DialogButton* button, int x, int y, int width, int height)
{
    if (button)
        button->Resize(x, y, width, height);
}

}  // namespace

// YES_NO and OK_CANCEL both create two buttons reporting ID_YES and ID_NO and differ only in
// labels. BUTTONS_FOOTER creates one ID_YES button carrying the footer text, which Draw and
// GetPreferredHeight then leave out as a text line. Any other mode creates no buttons. The
// listener is the host's default, or null without a host.
Dialog::Dialog(int id, bool isModal, const std::string& header, const std::string& lines, const std::string& footer,
               int buttonMode)
    : mDialogListener(GetWidgetHost() ? GetWidgetHost()->GetDefaultDialogListener() : nullptr),
      mDialogHeader(header),
      mDialogFooter(footer),
      mDialogLines(lines),
      mButtonMode(buttonMode),
      mId(id),
      mIsModal(isModal)
{
    if (buttonMode == BUTTONS_YES_NO || buttonMode == BUTTONS_OK_CANCEL) {
        mYesButton = std::make_unique<DialogButton>(ID_YES, this);
        mYesButton->mLabel = buttonMode == BUTTONS_YES_NO ? gDialogYesStr : gDialogOkStr;
        mNoButton = std::make_unique<DialogButton>(ID_NO, this);
        mNoButton->mLabel = buttonMode == BUTTONS_YES_NO ? gDialogNoStr : gDialogCancelStr;
    } else if (buttonMode == BUTTONS_FOOTER) {
        mYesButton = std::make_unique<DialogButton>(ID_YES, this);
        mYesButton->mLabel = footer;
    }
    mHasTransparencies = true;
    mHasAlpha = true;
    mPriority = 1;
    // Rows are RGB in the order of the COLOR_ indices 0 to 6: white header, yellow lines, white
    // footer, black button text and hilite, grey background, white outline.
    static const int kColors[][3] = {{255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {0, 0, 0},
                                     {0, 0, 0},       {80, 80, 80},  {255, 255, 255}};
    SetColors(kColors, 7);
}

Dialog::~Dialog()
{
    // A dialog deleted while still shown leaves the tree first, with its buttons, so that no tree
    // keeps a pointer to a deleted widget.
    if (mParent)
        mParent->RemoveWidget(this);
    // The buttons are siblings in the manager, not children of the dialog. Their unique_ptrs free
    // them right after this body, so they must be detached here.
    for (DialogButton* button : {mYesButton.get(), mNoButton.get()})
        if (button && button->mParent)
            button->mParent->RemoveWidget(button);
}

void Dialog::SetButtonFont(Font* font)
{
    if (mYesButton)
        mYesButton->SetFont(font);
    if (mNoButton)
        mNoButton->SetFont(font);
}

void Dialog::SetHeaderFont(Font* font)
{
    mHeaderFont = DuplicateFont(font);
}

void Dialog::SetLinesFont(Font* font)
{
    mLinesFont = DuplicateFont(font);
}

// Only the two button-text indices are passed on, mapped to the buttons' label indices. For
// example, COLOR_BUTTON_TEXT_HILITE becomes ButtonWidget::COLOR_LABEL_HILITE on each existing
// button. Every other index changes only the dialog's own table.
void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    const int buttonIndex = index == COLOR_BUTTON_TEXT ? ButtonWidget::COLOR_LABEL
                            : index == COLOR_BUTTON_TEXT_HILITE ? ButtonWidget::COLOR_LABEL_HILITE
                                                                : -1;
    if (buttonIndex < 0)
        return;
    if (mYesButton)
        mYesButton->SetColor(buttonIndex, color);
    if (mNoButton)
        mNoButton->SetColor(buttonIndex, color);
}

bool Dialog::IsModal()
{
    return mIsModal;
}

// The buttons enter and leave the manager as top-level widgets together with the dialog. This is
// why Resize places them in manager coordinates.
void Dialog::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    if (mYesButton)
        manager->AddWidget(mYesButton.get());
    if (mNoButton)
        manager->AddWidget(mNoButton.get());
}

void Dialog::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    if (mYesButton)
        manager->RemoveWidget(mYesButton.get());
    if (mNoButton)
        manager->RemoveWidget(mNoButton.get());
}

// After the dialog is reordered, each button is put back in front of it so the dialog does not
// cover them.
void Dialog::OrderInManagerChanged()
{
    if (!mWidgetManager)
        return;
    if (mYesButton)
        mWidgetManager->PutInFront(mYesButton.get(), this);
    if (mNoButton)
        mWidgetManager->PutInFront(mNoButton.get(), this);
}

// The buttons are laid out from the absolute x and y, since they are not children. Example with
// the defaults (content insets 24, background insets 0, side padding 0, spacing 8) and width 400:
// w = (400 - 24 - 24 - 8) / 2 = 172. YES goes at x+24 and NO at x+204, so NO ends at x+376, 24 px
// short of the right edge. Both sit at y + height - 48.
void Dialog::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    const int bl = mBackgroundInsetLeft, br = mBackgroundInsetRight, bb = mBackgroundInsetBottom;
    const int cl = mContentInsetLeft, cr = mContentInsetRight, cb = mContentInsetBottom;
    const int h = mButtonHeight;
    const int buttonY = y + height - cb - bb - h;
    if (mYesButton && mNoButton) {
        const int w = (width - 2 * mButtonSidePadding - cr - br - bl - cl - mButtonHorzSpacing) / 2;
        const int yesX = x + bl + cl + mButtonSidePadding;
        Layout(mYesButton.get(), yesX, buttonY, w, h);
        Layout(mNoButton.get(), yesX + w + mButtonHorzSpacing, buttonY, w, h);
    } else if (mYesButton) {
        Layout(mYesButton.get(), x + bl + cl, buttonY, width - cr - br - bl - cl, h);
    }
}

// Default fonts are made lazily, on the first draw or measure, unless a setter supplied a
// duplicate first.
void Dialog::EnsureFonts()
{
    if (!mHeaderFont)
        mHeaderFont = MakeWidgetFont(14, kAnsiCharSet);
    if (!mLinesFont)
        mLinesFont = MakeWidgetFont(12, kAnsiCharSet);
}

// Without a component image the fallback box ignores the background insets. It draws an outline 12
// px in, fills it, then adds two half-transparent black strips along the right and bottom edges as
// a shadow.
void Dialog::Draw(Graphics* g)
{
    EnsureFonts();
    const int bl = mBackgroundInsetLeft, bt = mBackgroundInsetTop, br = mBackgroundInsetRight,
              bb = mBackgroundInsetBottom;
    if (mComponentImage) {
        g->DrawImageBox(Rect(bl, bt, mWidth - br - bl, mHeight - bb - bt), mComponentImage);
    } else {
        g->mColor = GetColor(COLOR_OUTLINE, Color(255, 255, 255, 255));
        g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g->mColor = GetColor(COLOR_BKG, Color(80, 80, 80, 255));
        g->FillRect(13, 13, mWidth - 26, mHeight - 26);
        g->mColor = Color(0, 0, 0, 128);
        g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g->FillRect(24, mHeight - 12, mWidth - 24, 12);
    }

    Font* headerFont = mHeaderFont.get();
    Font* linesFont = mLinesFont.get();
    int y = mContentInsetTop + bt;
    if (!mDialogHeader.empty()) {
        // The baseline sits the font's ascent, less its padding, below the content top. y then
        // moves to the header's bottom plus mSpaceAfterHeader.
        const int baseline = y + Ascent(headerFont) - AscentPadding(headerFont);
        g->mFont = headerFont;
        g->mColor = GetColor(COLOR_HEADER);
        WriteCenteredLine(g, baseline, mDialogHeader);
        y = baseline - Ascent(headerFont) + Height(headerFont) + mSpaceAfterHeader;
    }

    g->mFont = linesFont;
    g->mColor = GetColor(COLOR_LINES);
    // The text keeps 2 px inside the content insets on each side. The rectangle's zero height is
    // not used for wrapping; the call's result advances y.
    const Rect linesRect(bl + mContentInsetLeft + 2, y, mWidth - mContentInsetRight - bl - mContentInsetLeft - br - 4, 0);
    y += WriteWordWrapped(g, linesRect, mDialogLines, LineSpacing(linesFont) + mLineSpacingOffset, mTextAlign);

    if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
        // The footer is measured with the header font's line spacing, 8 px below the wrapped
        // lines.
        const int baseline = y + LineSpacing(headerFont) + 8;
        g->mFont = headerFont;
        g->mColor = GetColor(COLOR_FOOTER);
        WriteCenteredLine(g, baseline, mDialogFooter);
    }
}

// This repeats Draw's vertical layout and adds a gap only between parts that are present. Example
// with the default insets: a header of font height 16 (padding 0), lines wrapping to 30 px and
// YES/NO buttons give 48 + 16 + 10 + 30 + 8 + 24 + 8 = 144.
int Dialog::GetPreferredHeight(int width)
{
    EnsureFonts();
    int height = mContentInsetBottom + mContentInsetTop + mBackgroundInsetBottom + mBackgroundInsetTop;
    bool someText = false;
    if (!mDialogHeader.empty()) {
        height += Height(mHeaderFont.get()) - AscentPadding(mHeaderFont.get());
        someText = true;
    }
    if (!mDialogLines.empty()) {
        if (someText)
            height += mSpaceAfterHeader;
        // A bare Graphics serves only to carry the lines font for measuring.
        Graphics g;
        g.mFont = mLinesFont.get();
        // The 4 matches the 2 px margin Draw keeps on each side, so measured and drawn wrapping
        // agree.
        const int textWidth =
            width - mContentInsetRight - mContentInsetLeft - mBackgroundInsetRight - mBackgroundInsetLeft - 4;
        height += GetWordWrappedHeight(&g, textWidth, mDialogLines, LineSpacing(mLinesFont.get()) + mLineSpacingOffset);
        someText = true;
    }
    if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
        if (someText)
            height += 8;
        height += LineSpacing(mHeaderFont.get());
        someText = true;
    }
    if (mYesButton) {
        if (someText)
            height += 8;
        height += mButtonHeight + 8;
    }
    return height;
}

// Only a single click starts a drag; the grab point is stored in the dialog's own coordinates.
void Dialog::MouseDown(int x, int y, int /*button*/, int clickCount)
{
    if (clickCount != 1)
        return;
    SetAppCursor(*this, kCursorDragging);
    mDragging = true;
    mDragMouseX = x;
    mDragMouseY = y;
}

void Dialog::MouseDrag(int x, int y)
{
    if (!mDragging)
        return;
    // The new origin keeps the grab point under the mouse, since x and y arrive relative to the
    // dialog.
    int newX = mX + x - mDragMouseX;
    int newY = mY + y - mDragMouseY;
    if (mWidgetManager) {
        const int screenWidth = mWidgetManager->mWidth;
        const int screenHeight = mWidgetManager->mHeight;
        // The dialog may leave the manager's area by at most kDragMargin on each side. With screen
        // width 800 and dialog width 300, newX stays within [-8, 508].
        if (newX < -kDragMargin)
            newX = -kDragMargin;
        else if (newX + mWidth > screenWidth + kDragMargin)
            newX = screenWidth - mWidth + kDragMargin;
        if (newY < -kDragMargin)
            newY = -kDragMargin;
        else if (newY + mHeight > screenHeight + kDragMargin)
            newY = screenHeight - mHeight + kDragMargin;
    }
    // When the position was clamped, the grab point is recomputed, so the mouse slides over the
    // dialog instead of dragging it further. Example: mX 0, x 10, grab 20 gives newX -10, clamped
    // to -8, so the grab point becomes 10 + 0 + 8 = 18.
    mDragMouseX = x + mX - newX;
    mDragMouseY = y + mY - newY;
    if (mDragMouseX < kDragMargin)
        mDragMouseX = kDragMargin;
    else if (mDragMouseX > mWidth - kDragMargin - 1)
        mDragMouseX = mWidth - kDragMargin - 1;
    if (mDragMouseY < kDragMargin)
        mDragMouseY = kDragMargin;
    else if (mDragMouseY > mHeight - kDragMargin - 1)
        mDragMouseY = mHeight - kDragMargin - 1;
    Move(newX, newY);
}

// A release without a drag in progress leaves the cursor alone.
void Dialog::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/)
{
    if (!mDragging)
        return;
    SetAppCursor(*this, kCursorPointer);
    mDragging = false;
}

// The dialog also listens to other controls; only its own two button ids reach the dialog
// listener.
void Dialog::ButtonPress(int id)
{
    if ((id == ID_YES || id == ID_NO) && mDialogListener)
        mDialogListener->DialogButtonPress(mId, id);
}

void Dialog::ButtonDepress(int id)
{
    if (id != ID_YES && id != ID_NO)
        return;
    // Setting mResult is what ends the WaitForResult loop.
    mResult = id;
    if (mDialogListener)
        mDialogListener->DialogButtonDepress(mId, id);
}

int Dialog::WaitForResult(bool killWhenDone)
{
    const WidgetServices& services = GetWidgetServices();
    // Closing a dialog during the loop only queues its deletion, so the dialog outlives the loop.
    while (services.mUpdateAppStep && services.mUpdateAppStep() && mWidgetManager && mResult == kNoResult) {
    }
    // The result is read before mKillDialog runs.
    const int result = mResult;
    if (killWhenDone && services.mKillDialog)
        services.mKillDialog(mId);
    return result;
}

}  // namespace Kit
