// The list widget: chain-wide line editing, highlight and selection, key sorting, and drawing.
#include "framework/widgets/list_widget.h"

#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/widgets/widget_manager.h"
#include "framework/widgets/widget_services.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace Kit {

namespace {

// True only when index names an existing line; the negative test comes first so that the cast to
// size_t cannot wrap a negative index into a huge one.
bool ValidIndex(const std::vector<std::string>& lines, int index)
{
    return index >= 0 && static_cast<size_t>(index) < lines.size();
}

// Byte-wise over the shorter length, then by length; <0, 0 or >0.
int CompareKeys(const std::string& a, const std::string& b)
{
    // memcmp compares bytes as unsigned values, so bytes above 127 sort after plain ASCII; for
    // "ab" against "abc" the common part is equal and the shorter key sorts first, giving -1.
    const int common = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (common != 0)
        return common;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

// The item height is taken from the font once, here; without a font it is -1, and LineHeight then
// falls back to the font's height at each use, or to 0.
ListWidget::ListWidget(int id, Font* font, ListListener* listener)
    : mId(id), mFont(font), mListListener(listener), mItemHeight(font ? font->GetHeight() : -1)
{
    // Six RGB entries fill colour indices 0 to 5 with alpha 255, so the selected-text colour
    // (index 5) that Draw checks for exists from the start.
    static const int kColors[][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 192, 0}, {0, 0, 128}, {255, 255, 255}};
    SetColors(kColors, 6);
}

ListWidget::~ListWidget() = default;

// Climbs mParent2 links to the top of the chain, then walks mChild links down, so every list in
// the chain runs fn, this one included, whichever list it is called on.
template <typename Fn> void ListWidget::ForEachInChain(Fn fn)
{
    ListWidget* top = this;
    while (top->mParent2)
        top = top->mParent2;
    for (ListWidget* list = top; list; list = list->mChild) {
        fn(*list);
        list->MarkDirty();
    }
}

int ListWidget::LineHeight() const
{
    if (mItemHeight > 0)
        return mItemHeight;
    return mFont ? std::max(mFont->GetHeight(), 0) : 0;
}

void ListWidget::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
}

std::string ListWidget::GetStringAt(int index)
{
    return ValidIndex(mLines, index) ? mLines[static_cast<size_t>(index)] : std::string();
}

// An unsorted add appends. A sorted one scans for the first line that strcmp places after the
// text, so equal lines keep their order: with "a" and "c", "b" goes to index 1.
int ListWidget::AddLine(const std::string& text, bool sorted)
{
    size_t index = mLines.size();
    if (sorted) {
        for (size_t i = 0; i < mLines.size(); ++i) {
            if (std::strcmp(text.c_str(), mLines[i].c_str()) < 0) {
                index = i;
                break;
            }
        }
    }
    const Color color = GetColor(COLOR_TEXT);
    // Each list in the chain gets a line at the same index, so table rows stay aligned; only this
    // list receives the text, the others get "-". The index is clamped per list, so a shorter
    // column appends, and all lists take this list's text colour.
    ForEachInChain([&](ListWidget& list) {
        const size_t at = std::min(index, list.mLines.size());
        list.mLines.insert(list.mLines.begin() + static_cast<std::ptrdiff_t>(at), &list == this ? text : "-");
        const size_t colorAt = std::min(index, list.mLineColors.size());
        list.mLineColors.insert(list.mLineColors.begin() + static_cast<std::ptrdiff_t>(colorAt), color);
    });
    // The scroll bar's range follows this list's own line count.
    if (mScrollbar)
        mScrollbar->SetMaxValue(static_cast<double>(mLines.size()));
    return static_cast<int>(index);
}

// Changes only this list; the other lists of the chain keep their line.
void ListWidget::SetLine(int index, const std::string& text)
{
    if (!ValidIndex(mLines, index))
        return;
    mLines[static_cast<size_t>(index)] = text;
    MarkDirty();
}

int ListWidget::GetLineCount()
{
    return static_cast<int>(mLines.size());
}

int ListWidget::GetLineIdx(const std::string& text)
{
    auto it = std::find(mLines.begin(), mLines.end(), text);
    return it == mLines.end() ? -1 : static_cast<int>(it - mLines.begin());
}

void ListWidget::SetLineColor(const std::string& text, const Color& color)
{
    SetLineColor(GetLineIdx(text), color);
}

// Colours the same row in every list of the chain; a list with fewer colours is left alone. The
// text overload passes -1 for a missing line, which the range check here ignores.
void ListWidget::SetLineColor(int index, const Color& color)
{
    if (!ValidIndex(mLines, index))
        return;
    ForEachInChain([&](ListWidget& list) {
        if (static_cast<size_t>(index) < list.mLineColors.size())
            list.mLineColors[static_cast<size_t>(index)] = color;
    });
}

void ListWidget::RemoveLine(int index)
{
    if (index < 0)
        return;
    // The index is checked against each list on its own, so an index past this list's end still
    // removes the line from longer lists in the chain.
    const auto at = static_cast<size_t>(index);
    ForEachInChain([&](ListWidget& list) {
        if (at < list.mLines.size())
            list.mLines.erase(list.mLines.begin() + static_cast<std::ptrdiff_t>(at));
        if (at < list.mLineColors.size())
            list.mLineColors.erase(list.mLineColors.begin() + static_cast<std::ptrdiff_t>(at));
    });
    if (mScrollbar)
        mScrollbar->SetMaxValue(static_cast<double>(mLines.size()));
}

void ListWidget::RemoveAll()
{
    // Highlight and selection are reset with no ListHiliteChanged call.
    ForEachInChain([](ListWidget& list) {
        list.mLines.clear();
        list.mLineColors.clear();
        list.mHiliteIdx = -1;
        list.mSelectIdx = -1;
    });
    if (mScrollbar)
        mScrollbar->SetMaxValue(0.0);
}

void ListWidget::SetSelect(int index)
{
    // No range check: any index is stored on every list, and Draw shows a selection only for a
    // line it draws.
    ForEachInChain([index](ListWidget& list) { list.mSelectIdx = index; });
}

int ListWidget::GetOptimalWidth()
{
    int widest = 0;
    if (mFont)
        for (const std::string& line : mLines)
            widest = std::max(widest, mFont->StringWidth(line));
    // The 16 extra pixels hold the margins; without a font the result is 16 alone.
    return widest + 16;
}

int ListWidget::GetOptimalHeight()
{
    // The 8 pixels are the 4-pixel top and bottom margins that Draw leaves.
    return LineHeight() * GetLineCount() + 8;
}

void ListWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    const int lineHeight = LineHeight();
    // The page size is the number of lines, fractional, that fit inside the 4-pixel margins: a
    // height of 108 with 20-pixel lines gives 5.0. A list too short for one line, or without a
    // line height, counts as one line.
    if (lineHeight > 0 && lineHeight + 8 < height)
        mPageSize = static_cast<double>(height - 8) / lineHeight;
    else
        mPageSize = 1.0;
    if (mScrollbar)
        mScrollbar->SetPageSize(mPageSize);
}

void ListWidget::ScrollPosition(int id, double position)
{
    // Forwarding to the child first recurses down the chain, so every column below this one
    // scrolls in step; lists above it are not moved.
    if (mChild)
        mChild->ScrollPosition(id, position);
    mPosition = position;
    MarkDirty();
}

void ListWidget::MouseWheel(int delta)
{
    if (!mScrollbar)
        return;
    // A positive delta moves 5 lines toward the top. The list itself moves only when the scroll
    // bar reports the new value through ScrollPosition.
    if (delta > 0)
        mScrollbar->SetValue(mScrollbar->GetValue() - 5.0);
    else if (delta < 0)
        mScrollbar->SetValue(mScrollbar->GetValue() + 5.0);
}

void ListWidget::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    if (mListListener)
        mListListener->ListClosed(mId);
}

void ListWidget::OrderInManagerChanged()
{
    if (!mWidgetManager)
        return;
    // Keeps the linked column and the scroll bar in front of this list whenever its place in the
    // manager's order changes.
    if (mChild)
        mWidgetManager->PutInFront(mChild, this);
    if (mScrollbar)
        mWidgetManager->PutInFront(mScrollbar, this);
}

void ListWidget::MouseMove(int /*x*/, int y)
{
    // Without a line height (no font) no line is under the pointer.
    const int lineHeight = LineHeight();
    int line = -1;
    if (lineHeight > 0) {
        line = static_cast<int>(static_cast<double>(y - 4) / lineHeight + mPosition);
        if (line < 0 || line >= GetLineCount())
            line = -1;
    }
    // An unchanged line leaves everything alone, cursor included.
    if (line == mHiliteIdx)
        return;
    // The whole row lights up across the chain; each list tells its own listener, with its own id,
    // only when its own highlight changed.
    ForEachInChain([line](ListWidget& list) {
        const int old = list.mHiliteIdx;
        list.mHiliteIdx = line;
        if (old != line && list.mListListener)
            list.mListListener->ListHiliteChanged(list.mId, old, line);
    });
    SetAppCursor(*this, mHiliteIdx != -1 && mHandCursorOverLines ? kCursorHand : kCursorPointer);
}

void ListWidget::MouseDown(int x, int y, int /*button*/, int clickCount)
{
    // Runs the hit test first, so the click goes to the line under the pointer even without an
    // earlier move; only this list's listener hears the click.
    MouseMove(x, y);
    if (mHiliteIdx != -1 && mListListener)
        mListListener->ListClicked(mId, mHiliteIdx, clickCount);
}

void ListWidget::MouseLeave()
{
    ForEachInChain([](ListWidget& list) {
        const int old = list.mHiliteIdx;
        list.mHiliteIdx = -1;
        if (old != -1 && list.mListListener)
            list.mListListener->ListHiliteChanged(list.mId, old, -1);
    });
    SetAppCursor(*this, kCursorPointer);
}

std::string ListWidget::GetSortKey(int index)
{
    std::string key = GetStringAt(index);
    // Left-padding with '0' makes numbers sort by value: with a width of 4, "7" becomes "0007" and
    // "12" becomes "0012". A longer text, or a width of 0 or less, adds nothing.
    if (key.size() < static_cast<size_t>(std::max(mSortKeyWidth, 0)))
        key.insert(0, static_cast<size_t>(mSortKeyWidth) - key.size(), '0');
    if (!mChild)
        return key;
    // The key also takes in every list below this one, placed before or after this list's part by
    // mChildFirst.
    return mChildFirst ? mChild->GetSortKey(index) + key : key + mChild->GetSortKey(index);
}

void ListWidget::Sort(bool ascending)
{
    const size_t count = mLines.size();
    std::vector<std::string> keys(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = GetSortKey(static_cast<int>(i));
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    // Adjacent swaps over shrinking ranges; equal keys never swap, so the sort is stable. For keys
    // b, a, c ascending, the first pass swaps 0 and 1, and order becomes 1, 0, 2.
    for (size_t pass = 1; pass < count; ++pass) {
        for (size_t i = 0; i + pass < count; ++i) {
            const int cmp = CompareKeys(keys[i], keys[i + 1]);
            if (ascending ? cmp > 0 : cmp < 0) {
                std::swap(keys[i], keys[i + 1]);
                std::swap(order[i], order[i + 1]);
            }
        }
    }
    // The same permutation of old indices reorders every list in the chain, including lists above
    // this one; mHiliteIdx and mSelectIdx keep their numbers and now name whatever line moved
    // there.
    ForEachInChain([&](ListWidget& list) {
        // A list whose line count differs from this one's cannot take the order.
        if (list.mLines.size() != count || list.mLineColors.size() != count)
            return;
        std::vector<std::string> lines(count);
        std::vector<Color> colors(count);
        for (size_t i = 0; i < count; ++i) {
            lines[i] = std::move(list.mLines[order[i]]);
            colors[i] = list.mLineColors[order[i]];
        }
        list.mLines = std::move(lines);
        list.mLineColors = std::move(colors);
    });
}

void ListWidget::Draw(Graphics* g)
{
    g->mColor = GetColor(COLOR_BKG);
    g->FillRect(0, 0, mWidth, mHeight);

    Graphics text(*g);
    // Text is clipped to the area inside the 4-pixel margins, widened 8 pixels to the left; the
    // selection bar's clip keeps full width with the same vertical margins.
    text.ClipRect(4, 4, mWidth - 8, mHeight - 8);
    // Text may reach 8 pixels further left than the lines' area.
    text.mClipRect.mX -= 8;
    text.mClipRect.mWidth += 8;
    text.mFont = mFont;
    Graphics bar(*g);
    bar.ClipRect(0, 4, mWidth, mHeight - 8);

    // Without a font there is no text to draw and no line height to place it with.
    const int lineHeight = LineHeight();
    if (mFont && lineHeight > 0 && !mLines.empty()) {
        // Centres the font inside a taller item height: items of 24 pixels with a 16-pixel font
        // give an offset of 4.
        const int textOffset = mItemHeight > 0 ? (mItemHeight - mFont->GetHeight()) / 2 : 0;
        const int first = std::max(static_cast<int>(mPosition), 0);
        const int last = std::min(static_cast<int>(mPageSize) + first + 1, GetLineCount() - 1);
        const Color& selectColor = GetColor(COLOR_SELECT);
        for (int i = first; i <= last; ++i) {
            const int y = static_cast<int>((i - mPosition) * lineHeight) + 4;
            // A fully transparent select colour draws no bar at all.
            if ((i == mSelectIdx || (i == mHiliteIdx && mDrawSelectWhenHilited)) && selectColor.mAlpha != 0) {
                bar.mColor = selectColor;
                bar.FillRect(0, y, mWidth, lineHeight);
            }
            Color color;
            // Colour precedence: highlight, then selection when the table has a selected-text
            // entry, then the line's own colour, then the text colour.
            if (i == mHiliteIdx)
                color = GetColor(COLOR_HILITE);
            else if (i == mSelectIdx && mColors.size() > 5)
                color = GetColor(COLOR_SELECT_TEXT);
            else
                color = static_cast<size_t>(i) < mLineColors.size() ? mLineColors[static_cast<size_t>(i)] : GetColor(COLOR_TEXT);
            const std::string& line = mLines[static_cast<size_t>(i)];
            // Left-justified text starts at x -4, the left edge of the widened clip;
            // right-justified text ends 4 pixels short of the right edge.
            int x = -4;
            if (mJustify == JUSTIFY_CENTER)
                x = (mWidth - mFont->StringWidth(line)) / 2;
            else if (mJustify != JUSTIFY_LEFT)
                x = mWidth - mFont->StringWidth(line) - 4;
            mFont->DrawString(&text, x, mFont->GetAscent() + y + textOffset, line, color, text.mClipRect);
        }
    }

    if (mDrawOutline) {
        g->mColor = GetColor(COLOR_OUTLINE);
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

}  // namespace Kit
