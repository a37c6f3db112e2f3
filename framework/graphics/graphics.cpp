// The drawing context: translates and clips every request and forwards it to the destination image.
#include "framework/graphics/graphics.h"

#include "framework/graphics/clip.h"
#include "framework/graphics/font.h"
#include "framework/graphics/image.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kit {

// Read only when a context is constructed, so mIs3D reflects the hook as it stood then. A hook
// installed later does not change contexts that already exist.
bool (*gImageIs3DDestination)(Image* image) = nullptr;

namespace {

// The source rectangle lies wholly inside the image, which exists: the blitters read it unchecked.
bool SourceInside(const Image* image, const Rect& srcRect)
{
    return image && srcRect.LiesInside(image->mWidth, image->mHeight);
}

// The destination of contexts without an image: 0 x 0, every operation does nothing.
Image& EmptyImage()
{
    // One static empty image is shared by every context made without a destination. Its 0 x 0 size
    // makes the initial clip empty, so nothing is ever drawn into it.
    static Image sEmpty;
    return sEmpty;
}

// Truncates toward zero into an int; false for NaN, infinities and values beyond the int range
// (the conversion would be undefined).
bool ToInt(long double v, int32_t& out)
{
    if (!std::isfinite(v))
        return false;
    // The value is truncated before the range test, so fractions that round inward stay valid. For
    // example, 2147483647.9 truncates to 2147483647 and passes, and -3.7 gives -3.
    const long double t = std::trunc(v);
    if (t < static_cast<long double>(std::numeric_limits<int32_t>::min()) ||
        t > static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return false;
    out = static_cast<int32_t>(t);
    return true;
}

// The translation rule of every integer operation: float translation plus integer position in
// extended precision, truncated toward zero. A whole-number translation inside the int range (the
// usual case: every frame draws hundreds of images through it) gives the same result in 64-bit
// integers, without the x87 arithmetic of long double and its control-word switches.
inline bool Translate(float trans, int32_t pos, int32_t& out)
{
    // The cast to int32_t is defined only below 2^31 in magnitude. This test also rejects NaN and
    // the infinities, which then fall through to ToInt and fail there.
    if (std::fabs(trans) < 2147483648.0f) {  // false for NaN
        const int32_t whole = static_cast<int32_t>(trans);
        // A fractional translation takes the long double path instead. For trans 3.5 and pos 10
        // that path gives 13.5, truncated to 13. For trans -2.5 and pos 0 it gives -2, rounding
        // toward zero rather than down.
        if (static_cast<float>(whole) == trans) {
            // The sum is formed in 64 bits so the range test itself cannot overflow. For example,
            // whole 2000000000 plus pos 2000000000 is 4000000000, which is rejected.
            const int64_t sum = int64_t{whole} + pos;
            if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max())
                return false;
            out = static_cast<int32_t>(sum);
            return true;
        }
    }
    return ToInt(static_cast<long double>(trans) + pos, out);
}


}  // namespace

Graphics::Graphics(Image* destImage)
{
    if (destImage) {
        mDestImage = destImage;
        mIs3D = gImageIs3DDestination != nullptr && gImageIs3DDestination(destImage);
    } else {
        mDestImage = &EmptyImage();
        mIs3D = false;
    }
    // The clip starts as the whole destination and from then on can only shrink, through ClipRect.
    mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

// Only the GraphicsState base is copied. mStateStack is not part of it, so the copy's stack starts
// empty.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

Graphics* Graphics::Create()
{
    return new Graphics(*this);
}

void Graphics::PushState()
{
    // Pushing *this into a vector of GraphicsState stores only the state part and not the stack
    // itself.
    mStateStack.push_back(*this);
}

void Graphics::PopState()
{
    if (mStateStack.empty())
        return;
    // Only the base part is assigned, so the stack survives and can then be popped.
    static_cast<GraphicsState&>(*this) = mStateStack.back();
    mStateStack.pop_back();
}

const Color& Graphics::ImageColor() const
{
    return mColorizeImages ? mColor : Color::White;
}

void Graphics::ClipRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    int32_t tx, ty;
    if (!Translate(mTransX, x, tx) || !Translate(mTransY, y, ty)) {
        // A broken translation can reach nothing.
        mClipRect = Rect();
        return;
    }
    // Width and height are not translated, only the position.
    mClipRect = mClipRect.Intersection(Rect(tx, ty, w, h));
}

void Graphics::FillRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (mColor.mAlpha == 0)
        return;
    int32_t tx, ty;
    if (!Translate(mTransX, x, tx) || !Translate(mTransY, y, ty))
        return;
    mDestImage->FillRect(Rect(tx, ty, w, h).Intersection(mClipRect), mColor, mDrawMode);
}

void Graphics::DrawRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (mColor.mAlpha == 0)
        return;
    int32_t tx, ty;
    if (!Translate(mTransX, x, tx) || !Translate(mTransY, y, ty))
        return;
    // The outline is w + 1 by h + 1, computed in 64 bits so that w or h at the int maximum cannot
    // overflow. When the outline lies wholly inside the clip, the image draws it in one unclipped
    // call.
    const int64_t outerW = int64_t{w} + 1;
    const int64_t outerH = int64_t{h} + 1;
    if (outerW <= std::numeric_limits<int32_t>::max() &&
        outerH <= std::numeric_limits<int32_t>::max()) {
        const Rect outline(tx, ty, static_cast<int32_t>(outerW), static_cast<int32_t>(outerH));
        if (outline.Intersection(mClipRect) == outline) {
            mDestImage->DrawRect(Rect(tx, ty, w, h), mColor, mDrawMode);
            return;
        }
    }
    // This is the clipped fallback, built from four FillRects that each translate and clip
    // themselves. For w 4 and h 3 they are the top (x, y, 5, 1), the bottom (x, y+3, 5, 1), and
    // the left and right columns (x, y+1, 1, 2) and (x+4, y+1, 1, 2).
    FillRect(x, y, w + 1, 1);
    FillRect(x, y + h, w + 1, 1);
    FillRect(x, y + 1, 1, h - 1);
    FillRect(x + w, y + 1, 1, h - 1);
}

void Graphics::DrawLine(int32_t startX, int32_t startY, int32_t endX, int32_t endY)
{
    // Line ends are translated in double, so a fractional translation is kept rather than
    // truncated. ClipLine rewrites the ends in place and returns false when no part of the line
    // lies inside the clip.
    double x1 = static_cast<double>(startX) + mTransX;
    double y1 = static_cast<double>(startY) + mTransY;
    double x2 = static_cast<double>(endX) + mTransX;
    double y2 = static_cast<double>(endY) + mTransY;
    if (ClipLine(mClipRect, x1, y1, x2, y2))
        mDestImage->DrawLine(x1, y1, x2, y2, mColor, mDrawMode);
}

void Graphics::DrawLineAA(double startX, double startY, double endX, double endY)
{
    double x1 = startX + mTransX;
    double y1 = startY + mTransY;
    double x2 = endX + mTransX;
    double y2 = endY + mTransY;
    if (ClipLine(mClipRect, x1, y1, x2, y2))
        mDestImage->DrawLineAA(x1, y1, x2, y2, mColor, mDrawMode);
}

void Graphics::DrawString(const std::string& text, int32_t x, int32_t y)
{
    if (mFont)
        mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

void Graphics::DrawImage(Image* image, int32_t x, int32_t y)
{
    if (!image)
        return;
    // Any scale routes through the source-rectangle overload using the whole image, because only
    // that overload applies the scale.
    if (mScaleX != 1.0f || mScaleY != 1.0f) {
        DrawImage(image, x, y, Rect(0, 0, image->mWidth, image->mHeight));
        return;
    }
    int32_t tx, ty;
    if (!Translate(mTransX, x, tx) || !Translate(mTransY, y, ty))
        return;
    const Rect r = Rect(tx, ty, image->mWidth, image->mHeight).Intersection(mClipRect);
    if (r.mWidth <= 0 || r.mHeight <= 0)
        return;
    // The source origin skips whatever the clip cut off. For example, with tx -5 and a clip
    // starting at x 0, r.mX is 0 and the source starts at column 5.
    mDestImage->Blt(image, r.mX, r.mY, Rect(r.mX - tx, r.mY - ty, r.mWidth, r.mHeight),
                    ImageColor(), mDrawMode);
}

void Graphics::DrawImage(Image* image, int32_t x, int32_t y, const Rect& srcRect)
{
    // The source is checked before translating, so an invalid source rectangle draws nothing
    // whatever the translation.
    if (!SourceInside(image, srcRect))
        return;
    int32_t tx, ty;
    if (!Translate(mTransX, x, tx) || !Translate(mTransY, y, ty))
        return;

    if (mScaleX == 1.0f && mScaleY == 1.0f) {
        const Rect r = Rect(tx, ty, srcRect.mWidth, srcRect.mHeight).Intersection(mClipRect);
        if (r.mWidth <= 0 || r.mHeight <= 0)
            return;
        mDestImage->Blt(image, r.mX, r.mY,
                        Rect(srcRect.mX + r.mX - tx, srcRect.mY + r.mY - ty, r.mWidth, r.mHeight),
                        ImageColor(), mDrawMode);
        return;
    }

    // Scaled about the scale origin: the position is scaled down to whole pixels, the size up.
    int32_t dx, dy, dw, dh;
    const float sw = static_cast<float>(srcRect.mWidth) * mScaleX;
    const float sh = static_cast<float>(srcRect.mHeight) * mScaleY;
    // The position is scaled about the scale origin and floored, and the size is ceiled. With
    // origin 0 and scale 1.5, tx 10 gives 15, tx 11 gives floor(16.5) = 16, and a width of 7
    // becomes ceil(10.5) = 11.
    const float fx = std::floor((static_cast<float>(tx) - mScaleOrigX) * mScaleX) + mScaleOrigX;
    const float fy = std::floor((static_cast<float>(ty) - mScaleOrigY) * mScaleY) + mScaleOrigY;
    if (!ToInt(std::ceil(sw), dw) || !ToInt(std::ceil(sh), dh) || !ToInt(fx, dx) ||
        !ToInt(fy, dy))
        return;
    // The clip is passed on rather than applied here, so StretchBlt clips the stretched result
    // itself.
    mDestImage->StretchBlt(image, Rect(dx, dy, dw, dh), srcRect, mClipRect, ImageColor(),
                           mDrawMode, mFastStretch);
}

void Graphics::DrawImage(Image* image, const Rect& destRect, const Rect& srcRect)
{
    // This overload always stretches, even at scale 1, mapping srcRect onto the scaled destRect.
    if (destRect.mWidth <= 0 || destRect.mHeight <= 0 || !SourceInside(image, srcRect))
        return;
    int32_t tx, ty;
    if (!Translate(mTransX, destRect.mX, tx) || !Translate(mTransY, destRect.mY, ty))
        return;
    // Scaled about the scale origin like the other image draws: position down to whole pixels, size up.
    int32_t dx, dy, dw, dh;
    const float fx = std::floor((static_cast<float>(tx) - mScaleOrigX) * mScaleX) + mScaleOrigX;
    const float fy = std::floor((static_cast<float>(ty) - mScaleOrigY) * mScaleY) + mScaleOrigY;
    if (!ToInt(std::ceil(static_cast<float>(destRect.mWidth) * mScaleX), dw) ||
        !ToInt(std::ceil(static_cast<float>(destRect.mHeight) * mScaleY), dh) || !ToInt(fx, dx) || !ToInt(fy, dy))
        return;
    mDestImage->StretchBlt(image, Rect(dx, dy, dw, dh), srcRect, mClipRect, ImageColor(), mDrawMode,
                           mFastStretch);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, float x, float y)
{
    if (!image || !matrix.IsFinite())
        return;
    // The position stays in float and is never truncated. A translation that turns it non-finite
    // draws nothing.
    const float fx = x + mTransX;
    const float fy = y + mTransY;
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return;
    mDestImage->BltMatrix(image, fx, fy, matrix, mClipRect, ImageColor(), mDrawMode,
                          Rect(0, 0, image->mWidth, image->mHeight), mLinearBlend);
}

void Graphics::DrawImageBox(const Rect& destRect, Image* image)
{
    if (!image)
        return;
    DrawImageBox(destRect, Rect(0, 0, image->mWidth, image->mHeight), image);
}

void Graphics::DrawImageBox(const Rect& d, const Rect& s, Image* image)
{
    if (!image || s.mWidth <= 0 || s.mHeight <= 0)
        return;
    // Corners take a third of each source side and the middle takes the rest. A width of 10 gives
    // cw 3 and mw 4. Because s.mWidth is at least 1 here, mw is at least 1, so the tile-count
    // division below is defined.
    const int32_t cw = s.mWidth / 3;
    const int32_t ch = s.mHeight / 3;
    const int32_t mw = s.mWidth - 2 * cw;
    const int32_t mh = s.mHeight - 2 * ch;
    // right and bottom place the far corners flush with destRect's far edges. When destRect is
    // narrower than two corners, the corners overlap.
    const int32_t right = d.mX + d.mWidth - cw;
    const int32_t bottom = d.mY + d.mHeight - ch;

    DrawImage(image, d.mX, d.mY, Rect(s.mX, s.mY, cw, ch));
    DrawImage(image, right, d.mY, Rect(s.mX + cw + mw, s.mY, cw, ch));
    DrawImage(image, d.mX, bottom, Rect(s.mX, s.mY + ch + mh, cw, ch));
    DrawImage(image, right, bottom, Rect(s.mX + cw + mw, s.mY + ch + mh, cw, ch));

    // Tile counts; the last tile in each direction is cut by the clip.
    const int32_t n = (d.mWidth + mw - 2 * cw - 1) / mw;
    const int32_t m = (d.mHeight + mh - 2 * ch - 1) / mh;

    // Each part draws through a copy, so the narrowed clips never touch this context's own clip.
    // The copy keeps the translation, which is why the untranslated coordinates below still line
    // up.
    Graphics horizontal(*this);
    horizontal.ClipRect(d.mX + cw, d.mY, d.mWidth - 2 * cw, d.mHeight);
    for (int32_t i = 0; i < n; ++i) {
        horizontal.DrawImage(image, d.mX + cw + i * mw, d.mY, Rect(s.mX + cw, s.mY, mw, ch));
        horizontal.DrawImage(image, d.mX + cw + i * mw, bottom,
                             Rect(s.mX + cw, s.mY + ch + mh, mw, ch));
    }

    Graphics vertical(*this);
    vertical.ClipRect(d.mX, d.mY + ch, d.mWidth, d.mHeight - 2 * ch);
    for (int32_t j = 0; j < m; ++j) {
        vertical.DrawImage(image, d.mX, d.mY + ch + j * mh, Rect(s.mX, s.mY + ch, cw, mh));
        vertical.DrawImage(image, right, d.mY + ch + j * mh,
                           Rect(s.mX + cw + mw, s.mY + ch, cw, mh));
    }

    // The centre is clipped on both axes, so the last row and column of tiles are cut at the far
    // edges.
    Graphics centre(*this);
    centre.ClipRect(d.mX + cw, d.mY + ch, d.mWidth - 2 * cw, d.mHeight - 2 * ch);
    for (int32_t j = 0; j < m; ++j)
        for (int32_t i = 0; i < n; ++i)
            centre.DrawImage(image, d.mX + cw + i * mw, d.mY + ch + j * mh,
                             Rect(s.mX + cw, s.mY + ch, mw, mh));
}

}  // namespace Kit
