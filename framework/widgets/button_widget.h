// The framework's push button (label, state images or component-image rectangles, hover and press
// fades) and the dialog button drawn as a nine-part box.
#pragma once

#include "framework/widgets/listeners.h"
#include "framework/widgets/widget.h"

#include <memory>
#include <string>

namespace Kit {

class Font;
class Image;

class ButtonWidget : public Widget {
public:
    using Widget::MouseDown;
    using Widget::MouseUp;

    // Colour table indices.
    enum {
        COLOR_LABEL = 0,
        COLOR_LABEL_HILITE = 1,  // while the pointer is over or the button is pressed
        COLOR_DARK_OUTLINE = 2,
        COLOR_LIGHT_OUTLINE = 3,
        COLOR_MEDIUM_OUTLINE = 4,
        COLOR_BKG = 5,
    };

    int mId;
    std::string mLabel;
    int mLabelJustify = 0;  // 0 centred, 1 right-aligned, other values left-aligned
    int mAlpha = 255;       // opacity of the image look's images and label
    std::unique_ptr<Font> mFont;
    Image* mButtonImage = nullptr;  // not owned; also the component image of the source rectangles
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    // A state whose rectangle has a width is drawn from that part of the normal image.
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    bool mInverted = false;   // the framed look swaps its up and down drawing
    bool mBtnNoDraw = false;  // Draw draws nothing
    bool mFrameNoDraw = false;  // the framed look draws only the label
    ButtonListener* mButtonListener;  // not owned
    double mOverAlpha = 0;  // hover fade, 0 to 1
    double mDownAlpha = 0;  // press fade, 0 to 1
    // Fade steps per update.
    double mOverAlphaSpeed = 0;
    double mOverAlphaFadeInSpeed = 0;
    double mDownAlphaSpeed = 0;
    double mDownAlphaFadeInSpeed = 0;
    bool mForcedDown = false;  // behaves as if held down over itself

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;

    // Draws the rectangle of the normal image when the rectangle has a width, else the whole image.
    virtual void DrawButtonImage(Graphics* g, Image* image, const Rect& rect, int x, int y);
    // Keeps a duplicate of font.
    virtual void SetFont(Font* font);
    // Held down with the pointer over it, and enabled.
    virtual bool IsButtonDown();
    virtual void SetForcedDown(bool forcedDown);

protected:
    bool HasOver() const { return mOverImage || mOverRect.mWidth != 0; }
    bool HasDown() const { return mDownImage || mDownRect.mWidth != 0; }
    bool HasDisabled() const { return mDisabledImage || mDisabledRect.mWidth != 0; }
    bool HasNormal() const { return mButtonImage || mNormalRect.mWidth != 0; }
    // The hover changes what is drawn.
    bool HoverChangesLook();
    // Creates the label's font when there is a label and no font yet.
    void EnsureFont(int pointSize, int charSet);

private:
    void DrawImageLook(Graphics* g, int labelX, int labelY);
    void DrawFramedLook(Graphics* g, int labelX, int labelY);
};

class DialogButton : public ButtonWidget {
public:
    Image* mComponentImage = nullptr;  // not owned; drawn as nine-part boxes
    int mTranslateX = 1;  // translation while pressed
    int mTranslateY = 1;
    int mTextOffsetX = 0;  // label offset
    int mTextOffsetY = 0;

    DialogButton(int id, ButtonListener* listener);

    void Draw(Graphics* g) override;
};

}  // namespace Kit
