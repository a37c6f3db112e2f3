// The base of every control and screen: visibility, enabling, focus, colours, insets, Tab
// neighbours, the input handlers the widget manager calls, and text drawing helpers.
#pragma once

#include "framework/widgets/widget_container.h"

#include <string>
#include <vector>

namespace Kit {

class Font;

class Widget : public WidgetContainer {
public:
    bool mVisible = true;
    bool mMouseVisible = true;  // the hit test may return the widget itself
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mIsDown = false;  // a mouse button pressed on the widget is held
    bool mIsOver = false;  // the pointer is over the widget
    bool mHasTransparencies = false;  // the widget does not cover its rectangle completely
    std::vector<Color> mColors;
    int mLeftInset = 0;
    int mTopInset = 0;
    int mRightInset = 0;
    int mBottomInset = 0;
    bool mDoFinger = false;  // show the hand cursor while the pointer is over the widget
    bool mWantsFocus = false;  // a press gives the widget the keyboard focus
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;

    Widget();
    ~Widget() override;

    // Called after BringToFront, BringToBack, PutBehind or PutInFront moved the widget.
    virtual void OrderInManagerChanged();
    virtual void SetVisible(bool visible);
    // colors holds count quadruples (r, g, b, a).
    virtual void SetColors(const int colors[][4], int count);
    // colors holds count triples (r, g, b); alpha 255.
    virtual void SetColors(const int colors[][3], int count);
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColor(int index, const Color& defaultColor);
    // Opaque black beyond the table.
    virtual const Color& GetColor(int index);
    virtual void SetDisabled(bool disabled);
    virtual void ShowHandCursor(bool show);
    virtual void Resize(const Rect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    virtual void DrawOverlay(Graphics* g, int priority);
    virtual void DrawOverlay(Graphics* g);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(char ch);
    // Key codes are virtual keys; the base walks the Tab chain on Tab (Shift+Tab backwards).
    virtual void KeyDown(int keyCode);
    virtual void KeyUp(int keyCode);
    virtual void MouseEnter();
    virtual void MouseLeave();
    // Coordinates are the widget's own.
    virtual void MouseMove(int x, int y);
    // button 0 left, 1 right, 2 middle.
    virtual void MouseDown(int x, int y, int button, int clickCount);
    // clickCount 1 / 2 left, -1 / -2 right, 3 middle; converted into the four-argument form.
    virtual void MouseDown(int x, int y, int clickCount);
    virtual void MouseUp(int x, int y, int button, int clickCount);
    // Calls MouseUp(x, y), then the converted four-argument form.
    virtual void MouseUp(int x, int y, int clickCount);
    virtual void MouseUp(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int delta);
    virtual bool IsPointVisible(int x, int y);
    // y is the baseline; the Graphics keeps colour1 afterwards. Returns the area written.
    virtual Rect WriteCenteredLine(Graphics* g, int y, const std::string& text, const Color& color1,
                                   const Color& color2, const Point& shadowOffset);
    virtual Rect WriteCenteredLine(Graphics* g, int y, const std::string& text);
    // The Graphics' WriteString with colour codes on; returns the width in pixels.
    virtual int WriteString(Graphics* g, const std::string& text, int x, int y, int width = -1,
                            int justification = -1, bool draw = true, int offset = 0, int length = -1);
    virtual int WriteWordWrapped(Graphics* g, const Rect& rect, const std::string& text,
                                 int lineSpacing = -1, int justification = -1);
    virtual int GetWordWrappedHeight(Graphics* g, int width, const std::string& text, int lineSpacing = -1);
    // Decimal digits of number; 1 for 0 and for negative numbers.
    virtual int GetNumDigits(int number);
    // Draws number from an image of the ten digits side by side, cells spacing pixels apart.
    virtual void WriteNumberFromStrip(Graphics* g, int number, int x, int y, Image* numberStrip, int spacing);
    // (x, y) in parent coordinates.
    virtual bool Contains(int x, int y);
    virtual Rect GetInsetRect();
};

}  // namespace Kit
