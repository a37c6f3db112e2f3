// The game's slider: steps, the dotted value bar, and a press that jumps the value to the pointer.
#include "space/ui/game_slider.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/widgets/widget_services.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels from one value dot to the next.
constexpr int kDotSpacing = 4;
// A press this many pixels right of the left edge sets the value 0.
constexpr int kPressOffset = 5;
// Grey of the dot that closes a step's group.
constexpr int kStepDotShade = 120;

}  // namespace

CSlider::CSlider(int id, Kit::Image* trackImage, Kit::Image* thumbImage, Kit::SliderListener* listener,
                 ISliderMouseListener* mouseListener)
    : Kit::Slider(trackImage, thumbImage, id, listener), mMouseListener(mouseListener)
{
}

CSlider::~CSlider() = default;

int CSlider::ThumbWidth() const
{
    return mThumbImage ? mThumbImage->mWidth : 0;
}

float CSlider::SnapValue() const
{
    // Single precision throughout: the step boundaries fall where the options screens expect them.
    const float v = static_cast<float>(mVal);
    if (!IsStepped())
        return v;
    const float b = 1.0f / static_cast<float>(mSteps - 1);
    const float n = std::floor(v / b);
    const float low = b * n;
    const float high = low + b;
    return std::fabs(low - v) <= std::fabs(high - v) ? low : high;
}

int CSlider::GetStep() const
{
    if (!IsStepped())
        return 0;
    return static_cast<int>(std::lround(SnapValue() * static_cast<float>(mSteps - 1)));
}

void CSlider::SetStep(int n)
{
    mVal = IsStepped() ? static_cast<double>(n) / (mSteps - 1) : 0.0;
}

void CSlider::MouseDown(int x, int y, int clickCount)
{
    // The value jumps to the pointer first, so that the framework's press finds the thumb under it and
    // starts dragging. A slider no wider than its thumb has no travel: its value becomes 0.
    const int travel = mWidth - ThumbWidth();
    const double value = travel > 0 ? static_cast<double>(x - kPressOffset) / travel : 0.0;
    SetValue(std::clamp(value, 0.0, 1.0));
    Kit::Slider::MouseDown(x, y, clickCount);
    if (mListener)
        mListener->SliderVal(mId, mVal);
    if (mMouseListener)
        mMouseListener->SliderMouseDown(mId, x, y, clickCount);
}

void CSlider::MouseUp(int x, int y)
{
    mDragging = false;
    Kit::SetAppCursor(*this, Kit::kCursorPointer);
    if (mListener)
        mListener->SliderVal(mId, mVal);
    if (mMouseListener)
        mMouseListener->SliderMouseUp(mId, x, y);
}

void CSlider::MouseMove(int x, int y)
{
    Kit::Slider::MouseMove(x, y);
    // The pointer stays the arrow over the game's sliders.
    Kit::SetAppCursor(*this, Kit::kCursorPointer);
}

void CSlider::Draw(Kit::Graphics* g)
{
    // The framework draws the three-cel track; the value is shown by dots instead of its thumb.
    Kit::Image* thumb = mThumbImage;
    mThumbImage = nullptr;
    Kit::Slider::Draw(g);
    mThumbImage = thumb;
    if (mHorizontal && mThumbImage)
        DrawDots(g);
}

void CSlider::DrawDots(Kit::Graphics* g)
{
    const int thumbW = mThumbImage->mWidth;
    const int thumbH = mThumbImage->mHeight;
    const int dots = (mWidth - thumbW) / kDotSpacing;
    const int firstX = (mWidth - kDotSpacing * dots + kDotSpacing) / 2 - thumbW / 2 + 1;
    const int y = (mHeight - thumbH) / 2;
    const bool colorize = g->mColorizeImages;

    if (!IsStepped()) {
        const int count = static_cast<int>(SnapValue() * static_cast<float>(dots));
        g->mColorizeImages = false;
        for (int k = 0; k < count; ++k)
            g->DrawImage(mThumbImage, firstX + kDotSpacing * k, y);
        g->mColorizeImages = colorize;
        return;
    }

    // Groups of `per` dots, one group per filled step, each closed by a grey dot unless that dot is the
    // bar's last. A bar too short for one dot per step (per 0) draws every dot white.
    g->mColorizeImages = true;
    const int filled = GetStep();
    const int per = dots / (mSteps - 1);
    int step = 0;
    int inStep = 0;
    for (int k = 0; step < filled && k < dots; ++k) {
        int shade = 255;
        if (inStep == per - 1) {
            ++step;
            inStep = 0;
            shade = k == dots - 1 ? 255 : kStepDotShade;
        } else {
            ++inStep;
        }
        g->mColor = Kit::Color(shade, shade, shade, 255);
        g->DrawImage(mThumbImage, firstX + kDotSpacing * k, y);
    }
    g->mColorizeImages = colorize;
}
