// Checkbox: toggling by any press and its image or default look.
#include "framework/widgets/checkbox.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"

namespace Kit {

Checkbox::Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener)
    : mListener(listener), mId(id), mUncheckedImage(uncheckedImage), mCheckedImage(checkedImage)
{
    mDoFinger = true;
}

void Checkbox::SetChecked(bool checked, bool tellListener)
{
    // The flag is set and a redraw requested even when the value is unchanged; the listener hears
    // only when tellListener is set.
    mChecked = checked;
    if (tellListener && mListener)
        mListener->CheckboxChecked(mId, mChecked);
    MarkDirty();
}

bool Checkbox::IsChecked()
{
    return mChecked;
}

void Checkbox::MouseDown(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/)
{
    // Any button and click count toggles, always telling the listener.
    SetChecked(!mChecked, true);
}

void Checkbox::Draw(Graphics* g)
{
    // Two whole images; else rectangles cut from the unchecked image; else, with neither image, an
    // outlined box crossed when checked; a single image without a checked rectangle draws nothing.
    if (mCheckedRect.mWidth == 0 && mCheckedImage && mUncheckedImage) {
        g->DrawImage(mChecked ? mCheckedImage : mUncheckedImage, 0, 0);
    } else if (mCheckedRect.mWidth != 0 && mUncheckedImage) {
        g->DrawImage(mUncheckedImage, 0, 0, mChecked ? mCheckedRect : mUncheckedRect);
    } else if (!mCheckedImage && !mUncheckedImage) {
        g->mColor = mOutlineColor;
        g->FillRect(0, 0, mWidth, mHeight);
        g->mColor = mBkgColor;
        g->FillRect(1, 1, mWidth - 2, mHeight - 2);
        if (mChecked) {
            g->mColor = mCheckColor;
            g->DrawLine(1, 1, mWidth - 2, mHeight - 2);
            g->DrawLine(mWidth - 1, 1, 1, mHeight - 2);
        }
    }
}

}  // namespace Kit
