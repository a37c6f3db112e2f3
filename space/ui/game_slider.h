// The game's slider: a three-cel track, the value shown as a row of dots, optional steps the value is read
// at, a press that jumps the value to the pointer, and a second listener told of every press and release.
#pragma once

#include "framework/widgets/slider.h"

// Told of every press on and release of a slider.
class ISliderMouseListener {
public:
    virtual ~ISliderMouseListener() = default;
    virtual void SliderMouseDown(int /*controlId*/, int /*x*/, int /*y*/, int /*clickCount*/) {}
    virtual void SliderMouseUp(int /*controlId*/, int /*x*/, int /*y*/) {}
};

class CSlider : public Kit::Slider, public ISliderMouseListener {
public:
    using Kit::Slider::MouseDown;
    using Kit::Slider::MouseUp;

    CSlider(int id, Kit::Image* trackImage, Kit::Image* thumbImage, Kit::SliderListener* listener,
            ISliderMouseListener* mouseListener);
    ~CSlider() override;

    // The value snapped to the nearest step (ties to the lower one); the value itself when continuous.
    float SnapValue() const;
    // The step the value snaps to, 0 to steps - 1; 0 when continuous.
    int GetStep() const;
    // Sets the value of step n without clamping, repaint or telling a listener; 0 when continuous.
    void SetStep(int n);

    void Draw(Kit::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y) override;

    ISliderMouseListener* mMouseListener;  // not owned; may be null
    // Positions the slider offers; below 2 the value is continuous (a single step would divide by zero).
    int mSteps = 0;

private:
    bool IsStepped() const { return mSteps >= 2; }
    int ThumbWidth() const;
    void DrawDots(Kit::Graphics* g);
};
