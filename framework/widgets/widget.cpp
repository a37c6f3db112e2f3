// The widget base: state changes that mark dirty and tell the manager, the colour table, the input
// handlers' defaults and the text helpers.
#include "framework/widgets/widget.h"

#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/widgets/widget_host.h"
#include "framework/widgets/widget_manager.h"
#include "platform/messages.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace Kit {

namespace {

// Click count to (button, count): 3 is the middle button, negative counts the right one.
void ConvertClick(int clickCount, int& button, int& count)
{
    // Examples: 3 is a middle single click, 2 a left double click, and -2 a right double click
    // (button 1, count 2).
    if (clickCount == 3) {
        button = 2;
        count = 1;
    } else if (clickCount >= 0) {
        button = 0;
        count = clickCount;
    } else {
        button = 1;
        // INT_MIN has no positive counterpart; a replayed corrupt count must not overflow.
        count = clickCount == INT_MIN ? INT_MAX : -clickCount;
    }
}

}  // namespace

Widget::Widget() = default;

Widget::~Widget() = default;

void Widget::OrderInManagerChanged() {}

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    // Showing marks the widget dirty, hiding marks it fully dirty; either way the manager
    // re-evaluates the mouse afterward.
    if (visible)
        MarkDirty();
    else
        MarkDirtyFull();
    if (mWidgetManager)
        mWidgetManager->RehupMouse();
}

void Widget::SetColors(const int colors[][4], int count)
{
    // The table is emptied, then filled through the virtual SetColor, so subclasses see each
    // entry; the three-column form gives every colour alpha 255.
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], colors[i][3]));
    MarkDirty();
}

void Widget::SetColors(const int colors[][3], int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], 255));
    MarkDirty();
}

void Widget::SetColor(int index, const Color& color)
{
    // Negative indices are ignored; a gap is filled with black, so setting index 3 on an empty
    // table makes 0 to 2 black.
    if (index < 0)
        return;
    if (mColors.size() < static_cast<size_t>(index) + 1)
        mColors.resize(static_cast<size_t>(index) + 1, Color::Black);
    mColors[static_cast<size_t>(index)] = color;
    MarkDirty();
}

Color Widget::GetColor(int index, const Color& defaultColor)
{
    if (index >= 0 && static_cast<size_t>(index) < mColors.size())
        return mColors[static_cast<size_t>(index)];
    return defaultColor;
}

// The reference points into the colour table, so it must not be held across a SetColor that grows
// the table; indices outside the table return a shared black.
const Color& Widget::GetColor(int index)
{
    static const Color sBlack = Color::Black;
    if (index >= 0 && static_cast<size_t>(index) < mColors.size())
        return mColors[static_cast<size_t>(index)];
    return sBlack;
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    // The manager is told about disabling before the redraw; on enabling, the mouse is
    // re-evaluated at its last position when it lies inside the widget.
    if (disabled && mWidgetManager)
        mWidgetManager->DisableWidget(this);
    MarkDirty();
    if (!disabled && mWidgetManager && Contains(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY))
        mWidgetManager->RehupMouse(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
}

void Widget::ShowHandCursor(bool show)
{
    // Does nothing without a manager or an application.
    if (!mWidgetManager || !mWidgetManager->mApp)
        return;
    mWidgetManager->mApp->SetCursorNum(show ? 1 : 0);
}

void Widget::Resize(const Rect& rect)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    // Marked fully dirty with the old bounds before the change and dirty again with the new ones
    // after it; an unchanged rectangle skips both.
    MarkDirtyFull();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
    if (mWidgetManager)
        mWidgetManager->RehupMouse();
}

void Widget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus()
{
    return mWantsFocus;
}

void Widget::DrawOverlay(Graphics* g, int /*priority*/)
{
    DrawOverlay(g);
}

void Widget::DrawOverlay(Graphics* /*g*/) {}

void Widget::GotFocus()
{
    mHasFocus = true;
}

void Widget::LostFocus()
{
    mHasFocus = false;
}

void Widget::KeyChar(char /*ch*/) {}

void Widget::KeyDown(int keyCode)
{
    if (keyCode != Platform::VK_TAB || !mWidgetManager)
        return;
    // Tab moves focus to the next widget in the tab chain, Shift+Tab to the previous one; a null
    // link leaves focus where it is.
    Widget* next = mWidgetManager->IsKeyDown(Platform::VK_SHIFT) ? mTabPrev : mTabNext;
    if (next)
        mWidgetManager->SetFocus(next);
}

void Widget::KeyUp(int /*keyCode*/) {}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int /*x*/, int /*y*/) {}

void Widget::MouseDown(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/) {}

void Widget::MouseDown(int x, int y, int clickCount)
{
    int button = 0, count = 0;
    ConvertClick(clickCount, button, count);
    MouseDown(x, y, button, count);
}

void Widget::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/) {}

void Widget::MouseUp(int x, int y, int clickCount)
{
    // The release reaches both the two-argument form and the four-argument form, so a subclass may
    // override either.
    MouseUp(x, y);
    int button = 0, count = 0;
    ConvertClick(clickCount, button, count);
    MouseUp(x, y, button, count);
}

void Widget::MouseUp(int /*x*/, int /*y*/) {}

void Widget::MouseDrag(int /*x*/, int /*y*/) {}

void Widget::MouseWheel(int /*delta*/) {}

bool Widget::IsPointVisible(int /*x*/, int /*y*/)
{
    return true;
}

Rect Widget::WriteCenteredLine(Graphics* g, int y, const std::string& text, const Color& color1,
                               const Color& color2, const Point& shadowOffset)
{
    Font* font = g->mFont;
    const int width = font ? font->StringWidth(text) : 0;
    const int x = (mWidth - width) / 2;
    // The shadow is drawn first in color2 and the text over it in color1. The returned rectangle
    // covers both: a shadow of (2, -1) widens it by 2, makes it 1 taller, and moves its top up 1
    // besides the ascent.
    g->mColor = color2;
    g->DrawString(text, x + shadowOffset.mX, y + shadowOffset.mY);
    g->mColor = color1;
    g->DrawString(text, x, y);
    const int ascent = font ? font->GetAscent() : 0;
    const int height = font ? font->GetHeight() : 0;
    return Rect(x + std::min(shadowOffset.mX, 0), y + std::min(shadowOffset.mY, 0) - ascent,
                width + std::abs(shadowOffset.mX), height + std::abs(shadowOffset.mY));
}

Rect Widget::WriteCenteredLine(Graphics* g, int y, const std::string& text)
{
    Font* font = g->mFont;
    const int width = font ? font->StringWidth(text) : 0;
    const int x = (mWidth - width) / 2;
    g->DrawString(text, x, y);
    return Rect(x, y - (font ? font->GetAscent() : 0), width, font ? font->GetHeight() : 0);
}

int Widget::WriteString(Graphics* g, const std::string& text, int x, int y, int width, int justification,
                        bool draw, int offset, int length)
{
    const bool colored = g->mWriteColoredString;
    // Coloured-string mode is forced for this one call and the previous flag restored afterward.
    g->mWriteColoredString = true;
    const int result = g->WriteString(text, x, y, width, justification, draw, offset, length, -1);
    g->mWriteColoredString = colored;
    return result;
}

int Widget::WriteWordWrapped(Graphics* g, const Rect& rect, const std::string& text, int lineSpacing,
                             int justification)
{
    const bool colored = g->mWriteColoredString;
    g->mWriteColoredString = true;
    const int result = g->WriteWordWrapped(rect, text, lineSpacing, justification);
    g->mWriteColoredString = colored;
    return result;
}

int Widget::GetWordWrappedHeight(Graphics* g, int width, const std::string& text, int lineSpacing)
{
    return g->GetWordWrappedHeight(width, text, lineSpacing);
}

int Widget::GetNumDigits(int number)
{
    // 64-bit powers so that numbers of ten digits count right too.
    int digits = 1;
    // Zero and negative numbers give 1; 999 gives 3, since 1000 is the first power above it. With
    // 64-bit powers, the power past a ten-digit number does not overflow int.
    for (int64_t power = 10; power <= number; power *= 10)
        ++digits;
    return digits;
}

void Widget::WriteNumberFromStrip(Graphics* g, int number, int x, int y, Image* numberStrip, int spacing)
{
    // The strip has no minus sign: negative numbers are not drawn.
    if (!numberStrip || number < 0)
        return;
    // The strip holds ten digit cells of equal width, digit 0 leftmost.
    const int digitWidth = numberStrip->mWidth / 10;
    if (digitWidth <= 0)
        return;
    const int numDigits = GetNumDigits(number);
    int64_t divisor = 1;
    for (int i = 1; i < numDigits; ++i)
        divisor *= 10;
    int offset = 0;
    for (int i = 0; i < numDigits; ++i) {
        const int digit = static_cast<int>((number / divisor) % 10);
        divisor /= 10;
        Graphics cell(*g);
        cell.ClipRect(x + offset, y, digitWidth, numberStrip->mHeight);
        // Each digit is clipped to one cell and the strip is drawn shifted left by digit times
        // cell width, so only that digit shows: 407 with 8-pixel cells and spacing 1 draws 4, 0
        // and 7 at offsets 0, 9 and 18.
        cell.DrawImage(numberStrip, x + offset - digit * digitWidth, y);
        offset += digitWidth + spacing;
    }
}

bool Widget::Contains(int x, int y)
{
    // Half-open on both axes, in the same coordinates as mX and mY.
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInsetRect()
{
    return Rect(mX + mLeftInset, mY + mTopInset, mWidth - mLeftInset - mRightInset,
                mHeight - mTopInset - mBottomInset);
}

}  // namespace Kit
