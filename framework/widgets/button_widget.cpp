// Push buttons: listener calls of hover, press and click, the per-update fades, and the image,
// framed and nine-part-box looks.
#include "framework/widgets/button_widget.h"

#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/widgets/widget_services.h"

#include <algorithm>

namespace Kit {

namespace {

// The label's baseline in a box of the given height.
int LabelBaseline(Font& font, int height, int ascentPadding)
{
    // The baseline is centred from the ascent less a sixth of it, less the padding; for example,
    // ascent 12, height 20 and padding 0 give (12 + 20 - 2 - 0 - 1) / 2 = 14.
    const int ascent = font.GetAscent();
    return (ascent + height - ascent / 6 - ascentPadding - 1) / 2;
}

}  // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mButtonListener(listener)
{
    mHasAlpha = true;
    // Rows follow the COLOR_ indices: label, highlighted label and dark outline black, light
    // outline white, medium outline grey 132 and background grey 212.
    static const int kColors[][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
    SetColors(kColors, 6);
}

ButtonWidget::~ButtonWidget() = default;

void ButtonWidget::SetFont(Font* font)
{
    // The caller keeps its own font, and assigning to the unique_ptr destroys any earlier
    // duplicate.
    mFont = DuplicateFont(font);
}

bool ButtonWidget::IsButtonDown()
{
    // Unlike Update and the image look, this ignores mForcedDown and needs the pointer over the
    // button.
    return mIsDown && mIsOver && !mDisabled;
}

void ButtonWidget::SetForcedDown(bool forcedDown)
{
    mForcedDown = forcedDown;
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // A redraw is needed only when a disabled image or rectangle exists to switch to.
    if (HasDisabled())
        MarkDirty();
}

bool ButtonWidget::HoverChangesLook()
{
    // Being held counts because the pressed looks depend on mIsOver, as does the choice between
    // the two label colours.
    return mIsDown || HasOver() || GetColor(COLOR_LABEL) != GetColor(COLOR_LABEL_HILITE);
}

void ButtonWidget::MouseEnter()
{
    // Without a fade-in, a leftover fade-out alpha is dropped so the image look shows the full
    // hover image rather than a partial blend.
    if (mOverAlphaFadeInSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    if (HoverChangesLook())
        MarkDirty();
    if (mButtonListener)
        mButtonListener->ButtonMouseEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    // Without a fade-out speed the hover fade ends at once; with one, a zero alpha (entered
    // without fade-in) is set to full so Update fades it out from there.
    if (mOverAlphaSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    else if (mOverAlphaSpeed > 0 && mOverAlpha == 0)
        mOverAlpha = 1;  // the fade-out starts from full
    if (HoverChangesLook())
        MarkDirty();
    if (mButtonListener)
        mButtonListener->ButtonMouseLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    if (mButtonListener)
        mButtonListener->ButtonMouseMove(mId, x, y);
}

void ButtonWidget::MouseDown(int /*x*/, int /*y*/, int /*button*/, int clickCount)
{
    if (mButtonListener)
        mButtonListener->ButtonPress(mId, clickCount);
    // Every press is reported with its click count, and the pressed look needs a redraw.
    MarkDirty();
}

void ButtonWidget::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/)
{
    // Releasing outside the button, or after the application lost the focus, is no click.
    if (mIsOver && AppHasInputFocus(*this) && mButtonListener)
        mButtonListener->ButtonDepress(mId);
    // The release always redraws, whether or not it counted as a click.
    MarkDirty();
}

void ButtonWidget::Update()
{
    Widget::Update();
    // A forced-down button ticks its listener every update just as one held with the pointer over
    // it.
    const bool heldOver = (mIsDown && mIsOver) || mForcedDown;
    if (heldOver && mButtonListener)
        mButtonListener->ButtonDownTick(mId);

    // The hover fades in only while over and fades out only when neither over nor held, so a press
    // keeps the hover; a fade-in speed of 0.25 reaches 1 after four updates.
    if (mIsOver && mOverAlphaFadeInSpeed > 0 && mOverAlpha < 1) {
        mOverAlpha = std::min(mOverAlpha + mOverAlphaFadeInSpeed, 1.0);
        MarkDirty();
    } else if (!mIsDown && !mIsOver && mOverAlpha > 0) {
        mOverAlpha = mOverAlphaSpeed > 0 ? std::max(mOverAlpha - mOverAlphaSpeed, 0.0) : 0.0;
        MarkDirty();
    }

    if (heldOver) {
        if (mDownAlpha < 1) {
            // While held the press fade climbs toward 1; once released it falls by
            // mDownAlphaSpeed, or drops to 0 at once when that speed is 0.
            mDownAlpha = std::min(mDownAlpha + mDownAlphaFadeInSpeed, 1.0);
            MarkDirty();
        }
    } else if (mDownAlpha > 0) {
        mDownAlpha = mDownAlphaSpeed > 0 ? std::max(mDownAlpha - mDownAlphaSpeed, 0.0) : 0.0;
        MarkDirty();
    }
}

void ButtonWidget::DrawButtonImage(Graphics* g, Image* image, const Rect& rect, int x, int y)
{
    // A rectangle with a width is cut from mButtonImage whatever `image` is; with no width the
    // whole `image` is drawn, and a null image draws nothing.
    if (rect.mWidth != 0)
        g->DrawImage(mButtonImage, x, y, rect);
    else if (image)
        g->DrawImage(image, x, y);
}

void ButtonWidget::EnsureFont(int pointSize, int charSet)
{
    // A button without a label gets no font, so Draw leaves the label position at 0, 0.
    if (!mFont && !mLabel.empty())
        mFont = MakeWidgetFont(pointSize, charSet);
}

void ButtonWidget::Draw(Graphics* g)
{
    if (mBtnNoDraw)
        return;
    EnsureFont(10, kAnsiCharSet);
    int labelX = 0, labelY = 0;
    if (mFont) {
        const int labelWidth = mFont->StringWidth(mLabel);
        // For a width of 100 and a label 40 wide, centred gives x 30, right-aligned 60 and any
        // other value 0.
        if (mLabelJustify == 0)
            labelX = (mWidth - labelWidth) / 2;
        else if (mLabelJustify == 1)
            labelX = mWidth - labelWidth;
        labelY = LabelBaseline(*mFont, mHeight, 0);
    }
    // Set even when null, so a button without a font draws its label with none.
    g->mFont = mFont.get();
    // Either a normal or a down image selects the image look; otherwise the framed look is drawn.
    if (mButtonImage || mDownImage)
        DrawImageLook(g, labelX, labelY);
    else
        DrawFramedLook(g, labelX, labelY);
}

void ButtonWidget::DrawImageLook(Graphics* g, int labelX, int labelY)
{
    // The colorize flag is saved and restored at the end so later widgets are unaffected.
    const bool colorize = g->mColorizeImages;
    g->mColorizeImages = true;
    g->mColor = Color(255, 255, 255, mAlpha);
    const bool pressed = (mIsDown || mForcedDown) && !mDisabled;
    if (pressed) {
        // With a down state, three layers stack: normal opaque, hover at mAlpha * mOverAlpha and
        // down at mAlpha * mDownAlpha, so both fades show; without one, the normal and hover
        // images shift one pixel right and down.
        if (HasDown()) {
            g->mColor.mAlpha = 255;
            DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
            g->mColor.mAlpha = static_cast<int>(mAlpha * mOverAlpha);
            DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
            g->mColor.mAlpha = static_cast<int>(mAlpha * mDownAlpha);
            DrawButtonImage(g, mDownImage, mDownRect, 0, 0);
        } else {
            DrawButtonImage(g, mButtonImage, mNormalRect, 1, 1);
            if (HasOver())
                DrawButtonImage(g, mOverImage, mOverRect, 1, 1);
        }
        Color color = GetColor(COLOR_LABEL_HILITE);
        // Scaling by >> 8 rather than / 255 gives 255 * 255 >> 8 = 254 at full opacity.
        color.mAlpha = color.mAlpha * mAlpha >> 8;
        g->mColor = color;
        g->DrawString(mLabel, labelX, labelY);
    } else {
        // Order when not pressed: disabled look, hover fading over normal, full hover, then
        // normal.
        if (mDisabled && HasDisabled()) {
            DrawButtonImage(g, mDisabledImage, mDisabledRect, 0, 0);
        } else if (mOverAlpha > 0 && HasOver()) {
            DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
            g->mColor.mAlpha = static_cast<int>(mAlpha * mOverAlpha);
            DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
        } else if ((mIsOver || mIsDown) && HasOver()) {
            DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
        } else if (HasNormal()) {
            DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
        }
        Color color = GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL);
        color.mAlpha = color.mAlpha * mAlpha >> 8;
        g->mColor = color;
        if (mFont)
            mFont->DrawString(g, labelX, labelY, mLabel, g->mColor, g->mClipRect);
    }
    g->mColorizeImages = colorize;
}

void ButtonWidget::DrawFramedLook(Graphics* g, int labelX, int labelY)
{
    // Unlike the image look, pressing here needs the pointer over the button; mInverted then flips
    // the result.
    bool pressed = ((mIsDown && mIsOver) || mForcedDown) && !mDisabled;
    if (mInverted)
        pressed = !pressed;
    const int w = mWidth;
    const int h = mHeight;
    if (!mFrameNoDraw) {
        g->mColor = GetColor(COLOR_BKG);
        g->FillRect(0, 0, w, h);
        // Top-left edges, bottom-right edges and the inner shadow.
        const int topLeft = pressed ? COLOR_DARK_OUTLINE : COLOR_LIGHT_OUTLINE;
        const int bottomRight = pressed ? COLOR_LIGHT_OUTLINE : COLOR_DARK_OUTLINE;
        g->mColor = GetColor(topLeft);
        g->FillRect(0, 0, w - 1, 1);
        g->FillRect(0, 0, 1, h - 1);
        g->mColor = GetColor(bottomRight);
        g->FillRect(0, h - 1, w, 1);
        g->FillRect(w - 1, 0, 1, h);
        g->mColor = GetColor(COLOR_MEDIUM_OUTLINE);
        // The one-pixel inner shadow sits inside the top-left edges when pressed and inside the
        // bottom-right edges otherwise.
        if (pressed) {
            g->FillRect(1, 1, w - 3, 1);
            g->FillRect(1, 1, 1, h - 3);
        } else {
            g->FillRect(1, h - 2, w - 2, 1);
            g->FillRect(w - 2, 1, 1, h - 2);
        }
    }
    g->mColor = GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL);
    // The pressed label shifts one pixel right and down, matching the sunken frame.
    const int offset = pressed ? 1 : 0;
    g->DrawString(mLabel, labelX + offset, labelY + offset);
}

DialogButton::DialogButton(int id, ButtonListener* listener) : ButtonWidget(id, listener)
{
    mDoFinger = true;
    // Label, highlighted label and light outline are white and the dark outline black; the rest
    // match the base button.
    static const int kColors[][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
    SetColors(kColors, 6);
}

void DialogButton::Draw(Graphics* g)
{
    if (mBtnNoDraw)
        return;
    if (!mComponentImage) {
        // Without a component image the dialog button draws as a plain button.
        ButtonWidget::Draw(g);
        return;
    }
    EnsureFont(12, kDefaultCharSet);
    const bool pressed = IsButtonDown();
    const Rect box(0, 0, mWidth, mHeight);
    // With no normal rectangle the whole image is one box, translated before drawing so box and
    // label both move; with rectangles the translation comes after the box, so only the label
    // moves.
    if (mNormalRect.mWidth == 0) {
        if (pressed) {
            g->mTransX += static_cast<float>(mTranslateX);
            g->mTransY += static_cast<float>(mTranslateY);
        }
        g->DrawImageBox(box, mComponentImage);
    } else {
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0) {
            g->DrawImageBox(box, mDisabledRect, mComponentImage);
        } else if (pressed) {
            g->DrawImageBox(box, mDownRect, mComponentImage);
        } else if (mOverAlpha > 0) {
            // A partial fade draws the normal box beneath; the hover box alpha is mOverAlpha *
            // 255, so 0.5 gives 127.
            if (mOverAlpha < 1)
                g->DrawImageBox(box, mNormalRect, mComponentImage);
            const bool colorize = g->mColorizeImages;
            g->mColorizeImages = true;
            g->mColor = Color(255, 255, 255, static_cast<int>(mOverAlpha * 255));
            g->DrawImageBox(box, mOverRect, mComponentImage);
            g->mColorizeImages = colorize;
        } else if (mIsOver) {
            g->DrawImageBox(box, mOverRect, mComponentImage);
        } else {
            g->DrawImageBox(box, mNormalRect, mComponentImage);
        }
        if (pressed) {
            g->mTransX += static_cast<float>(mTranslateX);
            g->mTransY += static_cast<float>(mTranslateY);
        }
    }
    if (mFont) {
        g->mFont = mFont.get();
        g->mColor = GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL);
        const int x = (mWidth - mFont->StringWidth(mLabel)) / 2 + mTextOffsetX;
        const int y = LabelBaseline(*mFont, mHeight, mFont->GetAscentPadding()) + mTextOffsetY;
        g->DrawString(mLabel, x, y);
    }
    // Undoing the same translation keeps later drawing on this Graphics unshifted; `pressed` is
    // read once so the add and subtract match.
    if (pressed) {
        g->mTransX -= static_cast<float>(mTranslateX);
        g->mTransY -= static_cast<float>(mTranslateY);
    }
}

}  // namespace Kit
