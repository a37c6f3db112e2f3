// A two-state box drawn from images, from rectangles of one image, or in a default look.
#pragma once

#include "framework/widgets/listeners.h"
#include "framework/widgets/widget.h"

namespace Kit {

class Image;

class Checkbox : public Widget {
public:
    using Widget::MouseDown;

    CheckboxListener* mListener;  // not owned; may be null
    int mId;
    bool mChecked = false;
    Image* mUncheckedImage;  // not owned; also the component image of the source rectangles
    Image* mCheckedImage;    // not owned
    Rect mCheckedRect;
    Rect mUncheckedRect;
    Color mOutlineColor = Color::White;
    Color mBkgColor{80, 80, 80, 255};
    Color mCheckColor{255, 255, 0, 255};

    Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener);

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int button, int clickCount) override;

    virtual void SetChecked(bool checked, bool tellListener);
    virtual bool IsChecked();
};

}  // namespace Kit
