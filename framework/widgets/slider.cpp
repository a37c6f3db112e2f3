// Slider: thumb grabbing and dragging, track clicks, and the tiled track drawing.
#include "framework/widgets/slider.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/widgets/widget_services.h"

#include <algorithm>

namespace Kit {

Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage)
{
}

void Slider::SetValue(double value)
{
    mVal = std::clamp(value, 0.0, 1.0);
    MarkDirtyFull();
}

int Slider::ThumbSize() const
{
    // A slider without a thumb image has a thumb of no size: every press is a track click.
    if (!mThumbImage)
        return 0;
    // The thumb's length along the slider's axis; the other axis plays no part in hit tests.
    return mHorizontal ? mThumbImage->mWidth : mThumbImage->mHeight;
}

bool Slider::InThumb(int x, int y) const
{
    // The same start as Draw uses: width 200, thumb 20 and value 0.5 give a start of 90, so
    // positions 90 to 109 hit the thumb.
    const int start = static_cast<int>(mVal * (TrackLength() - ThumbSize()));
    const int pos = mHorizontal ? x : y;
    return pos >= start && pos < start + ThumbSize();
}

void Slider::MouseDown(int x, int y, int /*clickCount*/)
{
    if (InThumb(x, y)) {
        SetAppCursor(*this, kCursorDragging);
        mDragging = true;
        // The grab offset keeps the pressed point under the pointer while dragging: a press at x
        // 95 on a thumb starting at 90 stores 5.
        const int start = static_cast<int>(mVal * (TrackLength() - ThumbSize()));
        if (mHorizontal)
            mRelX = x - start;
        else
            mRelY = y - start;
    } else if (HasTrackClick() && TrackLength() > 0) {
        // A track click divides by the whole track length, not the thumb's travel, so x 100 on a
        // 200-pixel track gives 0.5; the listener hears of it only at MouseUp.
        SetValue(static_cast<double>(mHorizontal ? x : y) / TrackLength());
    }
}

void Slider::MouseMove(int x, int y)
{
    SetAppCursor(*this, InThumb(x, y) ? kCursorDragging : kCursorPointer);
}

void Slider::MouseDrag(int x, int y)
{
    if (!mDragging)
        return;
    // A thumb as long as the track has nowhere to go: the value stays.
    const int travel = TrackLength() - ThumbSize();
    if (travel <= 0)
        return;
    // The grab offset is removed before dividing by the travel: x 150, offset 5 and travel 180
    // give 145 / 180, about 0.81. The listener is told only when the value actually changes.
    const int pos = mHorizontal ? x - mRelX : y - mRelY;
    const double value = std::clamp(static_cast<double>(pos) / travel, 0.0, 1.0);
    if (value == mVal)
        return;
    mVal = value;
    if (mListener)
        mListener->SliderVal(mId, mVal);
    MarkDirtyFull();
}

void Slider::MouseUp(int /*x*/, int /*y*/)
{
    mDragging = false;
    SetAppCursor(*this, kCursorPointer);
    // The value is reported on every release, after a drag, after a track click, or with no change
    // at all.
    if (mListener)
        mListener->SliderVal(mId, mVal);
}

void Slider::MouseLeave()
{
    // While dragging, the dragging cursor stays on even with the pointer outside the slider.
    if (!mDragging)
        SetAppCursor(*this, kCursorPointer);
}

void Slider::Draw(Graphics* g)
{
    if (mTrackImage && mHorizontal) {
        // The track image is cut into three equal columns: left cap, middle tile and right cap;
        // the track is centred vertically.
        const int cell = mTrackImage->mWidth / 3;
        const int t = mTrackImage->mHeight;
        const int y = (mHeight - t) / 2;
        g->DrawImage(mTrackImage, 0, y, Rect(0, 0, cell, t));
        // A track narrower than three pixels has no middle cell to tile.
        if (cell > 0) {
            Graphics middle(*g);
            middle.ClipRect(cell, y, mWidth - 2 * cell, t);
            // Tiles start at each multiple of the cell and the clip stops them at the right cap:
            // width 100 and cell 10 draw 8 tiles at 10 to 80, covering 10 to 89.
            const int count = (mWidth - cell - 1) / cell;
            for (int i = 1; i <= count; ++i)
                middle.DrawImage(mTrackImage, i * cell, y, Rect(cell, 0, cell, t));
        }
        g->DrawImage(mTrackImage, mWidth - cell, y, Rect(2 * cell, 0, cell, t));
    } else if (mTrackImage) {
        // The vertical track is drawn at x 0 with the image's full width, cut into three rows
        // instead.
        const int c = mTrackImage->mWidth;
        const int cell = mTrackImage->mHeight / 3;
        g->DrawImage(mTrackImage, 0, 0, Rect(0, 0, c, cell));
        if (cell > 0) {
            Graphics middle(*g);
            middle.ClipRect(0, cell, c, mHeight - 2 * cell);
            const int count = (mHeight - cell - 1) / cell;
            for (int i = 1; i <= count; ++i)
                middle.DrawImage(mTrackImage, 0, i * cell, Rect(0, cell, c, cell));
        }
        g->DrawImage(mTrackImage, 0, mHeight - cell, Rect(0, 2 * cell, c, cell));
    }

    if (mThumbImage) {
        const int thumbW = mThumbImage->mWidth;
        const int thumbH = mThumbImage->mHeight;
        if (mHorizontal)
            g->DrawImage(mThumbImage, static_cast<int>((mWidth - thumbW) * mVal), (mHeight - thumbH) / 2);
        else
            g->DrawImage(mThumbImage, (mWidth - thumbW) / 2, static_cast<int>((mHeight - thumbH) * mVal));
    }
}

}  // namespace Kit
