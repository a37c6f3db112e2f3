// A scrollable list of text lines with a highlighted line that follows the pointer, a selected line,
// per-line colours, sorting, and a chain of linked lists that act as the columns of one table.
#pragma once

#include "framework/widgets/listeners.h"
#include "framework/widgets/widget.h"

#include <string>
#include <vector>

namespace Kit {

class Font;

// What a list needs of a scroll bar shown beside it. The scroll bar calls the list's ScrollPosition
// when its value changes.
class ListScrollBar : public Widget {
public:
    virtual void SetMaxValue(double maxValue) = 0;  // lines
    virtual void SetPageSize(double pageSize) = 0;  // visible lines
    virtual double GetValue() = 0;
    virtual void SetValue(double value) = 0;
};

class ListWidget : public Widget, public ScrollListener {
public:
    using Widget::MouseDown;
    using Widget::Resize;

    enum {
        JUSTIFY_LEFT = 0,
        JUSTIFY_CENTER = 1,
        JUSTIFY_RIGHT = 2,  // any other value
    };
    // Colour table indices.
    enum {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,  // colour of new lines
        COLOR_HILITE = 3,
        COLOR_SELECT = 4,
        COLOR_SELECT_TEXT = 5,
    };

    int mId;
    Font* mFont;  // not owned
    ListScrollBar* mScrollbar = nullptr;  // not owned; optional
    int mJustify = JUSTIFY_LEFT;
    std::vector<std::string> mLines;
    std::vector<Color> mLineColors;  // one per line
    double mPosition = 0.0;  // top visible line, fractional while scrolling
    double mPageSize = 0.0;  // visible lines
    int mHiliteIdx = -1;
    int mSelectIdx = -1;
    ListListener* mListListener;  // not owned; may be null
    ListWidget* mParent2 = nullptr;  // the list above in the chain; null at the top
    ListWidget* mChild = nullptr;    // the list below in the chain
    bool mChildFirst = false;  // the child's sort key goes before this list's
    int mSortKeyWidth = 0;     // sort keys are left-padded with '0' to this length
    int mItemHeight;  // pixels per line; -1: the font's height at each use
    bool mDrawOutline = true;
    bool mDrawSelectWhenHilited = false;  // the highlighted line gets the selection bar too
    bool mHandCursorOverLines = true;

    ListWidget(int id, Font* font, ListListener* listener);
    ~ListWidget() override;

    void RemovedFromManager(WidgetManager* manager) override;
    void OrderInManagerChanged() override;
    void SetColor(int index, const Color& color) override;
    void Resize(int x, int y, int width, int height) override;
    void Draw(Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseWheel(int delta) override;

    virtual std::string GetSortKey(int index);
    virtual void Sort(bool ascending);
    // Empty for an index outside the lines.
    virtual std::string GetStringAt(int index);
    // sorted inserts before the first line that the text sorts below; returns the new index.
    virtual int AddLine(const std::string& text, bool sorted);
    // Ignored for an index outside the lines.
    virtual void SetLine(int index, const std::string& text);
    virtual int GetLineCount();
    // The first line equal to the text, or -1.
    virtual int GetLineIdx(const std::string& text);
    virtual void SetLineColor(const std::string& text, const Color& color);
    virtual void SetLineColor(int index, const Color& color);
    virtual void RemoveLine(int index);
    virtual void RemoveAll();
    virtual int GetOptimalWidth();
    virtual int GetOptimalHeight();
    virtual void SetSelect(int index);

    void ScrollPosition(int id, double position) override;

private:
    // Pixels per line: the item height, or the font's current height; 0 without either.
    int LineHeight() const;
    // Runs fn on every list of the chain from its top down, marking each dirty.
    template <typename Fn> void ForEachInChain(Fn fn);
};

}  // namespace Kit
