// A horizontal or vertical slider drawn from a three-part track image and a thumb image, with a
// value from 0 to 1.
#pragma once

#include "framework/widgets/listeners.h"
#include "framework/widgets/widget.h"

namespace Kit {

class Image;

class Slider : public Widget {
public:
    using Widget::MouseDown;
    using Widget::MouseUp;

    SliderListener* mListener;  // not owned
    double mVal = 0.0;          // 0 to 1
    int mId;
    Image* mTrackImage;  // not owned; left, middle and right thirds (top, middle, bottom when vertical)
    Image* mThumbImage;  // not owned; may be null
    bool mDragging = false;
    int mRelX = 0;  // grab offset inside the thumb
    int mRelY = 0;
    bool mHorizontal = true;

    Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);

    void Draw(Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y) override;
    void MouseDrag(int x, int y) override;

    // Clamps to 0 to 1; the listener is not told.
    virtual void SetValue(double value);
    // A press on the track beside the thumb moves the value there; derived sliders may refuse.
    virtual bool HasTrackClick() { return true; }

private:
    int ThumbSize() const;
    int TrackLength() const { return mHorizontal ? mWidth : mHeight; }
    bool InThumb(int x, int y) const;
};

}  // namespace Kit
