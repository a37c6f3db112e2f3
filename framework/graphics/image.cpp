// The image base class: cel grid, attribute copies, base drawing operations and animation info.
#include "framework/graphics/image.h"

namespace Kit {

void AnimInfo::Compute(int32_t numCels, int32_t beginFrameTime, int32_t endFrameTime)
{
    // At least one cel and a frame delay of at least 1 are enforced before anything below uses
    // them.
    mNumCels = numCels > 0 ? numCels : 1;
    if (mFrameDelay <= 0)
        mFrameDelay = 1;

    // Forward then back without repeating the end cels: 0 .. n-1, n-2 .. 1.
    if (mAnimType == AT_PINGPONG && mNumCels > 1) {
        mFrameMap.clear();
        for (int32_t i = 0; i < mNumCels; ++i)
            mFrameMap.push_back(i);
        for (int32_t i = mNumCels - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    // A frame map, whether built above or supplied, sets the frame count to its own length.
    if (!mFrameMap.empty())
        mNumCels = static_cast<int32_t>(mFrameMap.size());

    if (beginFrameTime > 0) {
        if (mPerFrameDelay.empty())
            mPerFrameDelay.resize(1, 0);
        // A positive begin time overrides the first frame's delay, creating the per-frame list if
        // it is empty.
        mPerFrameDelay[0] = beginFrameTime;
    }
    if (endFrameTime > 0) {
        if (mPerFrameDelay.size() < static_cast<size_t>(mNumCels))
            mPerFrameDelay.resize(static_cast<size_t>(mNumCels), 0);
        mPerFrameDelay[static_cast<size_t>(mNumCels - 1)] = endFrameTime;
    }

    if (!mPerFrameDelay.empty()) {
        // Delays below 1 fall back to mFrameDelay, and the total is summed in 64 bits. For delays
        // {5, 0}, 3 frames and a frame delay of 2, the list becomes {5, 2, 2} with a total of 9.
        mPerFrameDelay.resize(static_cast<size_t>(mNumCels), 0);
        int64_t total = 0;
        for (int32_t& delay : mPerFrameDelay) {
            if (delay < 1)
                delay = mFrameDelay;
            total += delay;
        }
        mTotalAnimTime = static_cast<int32_t>(total);
    } else {
        // Without per-frame delays the total is the frame count times the frame delay. The product
        // is taken in 64 bits before narrowing.
        mTotalAnimTime = static_cast<int32_t>(static_cast<int64_t>(mNumCels) * mFrameDelay);
    }

    if (!mFrameMap.empty())
        mFrameMap.resize(static_cast<size_t>(mNumCels));
}

Image::Image(const Image& other)
    : mWidth(other.mWidth),
      mHeight(other.mHeight),
      mNumRows(other.mNumRows),
      mNumCols(other.mNumCols),
      mAnimInfo(other.mAnimInfo ? std::make_unique<AnimInfo>(*other.mAnimInfo) : nullptr)
{
}

Image::~Image() = default;

Rect Image::GetCelRect(int32_t col, int32_t row) const
{
    int32_t w = GetCelWidth();
    int32_t h = GetCelHeight();
    // Cels sit on a regular grid of cel-sized cells starting at the image origin.
    return Rect(col * w, row * h, w, h);
}

Rect Image::GetCelRect(int32_t cel) const
{
    // Cels are numbered row by row. A column count of 0 or less counts as 1, so the modulo and
    // division are defined. With 4 columns, cel 6 is column 2, row 1.
    int32_t cols = mNumCols > 0 ? mNumCols : 1;
    return GetCelRect(cel % cols, cel / cols);
}

void Image::CopyAttributes(const Image* other)
{
    // Only the grid and the animation are copied, not the sizes. A source without animation info
    // clears this image's animation info.
    mNumRows = other->mNumRows;
    mNumCols = other->mNumCols;
    mAnimInfo = other->mAnimInfo ? std::make_unique<AnimInfo>(*other->mAnimInfo) : nullptr;
}

bool Image::PolyFill3D(const Point*, int32_t, const Rect*, const Color&, int32_t, int32_t, int32_t,
                       bool)
{
    // The base class reports false, drawing no 3D polygon.
    return false;
}

// The base FillRect does nothing. DrawRect and FillScanLines are built on it, so they take effect
// only through a derived FillRect.
void Image::FillRect(const Rect&, const Color&, int32_t) {}

void Image::DrawRect(const Rect& rect, const Color& color, int32_t drawMode)
{
    // This is the same four-part outline as the context's clipped fallback: w + 1 by h + 1 pixels
    // in total.
    const int32_t x = rect.mX, y = rect.mY, w = rect.mWidth, h = rect.mHeight;
    FillRect(Rect(x, y, w + 1, 1), color, drawMode);
    FillRect(Rect(x, y + h, w + 1, 1), color, drawMode);
    FillRect(Rect(x, y + 1, 1, h - 1), color, drawMode);
    FillRect(Rect(x + w, y + 1, 1, h - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int32_t) {}

void Image::DrawLineAA(double, double, double, double, const Color&, int32_t) {}

void Image::FillScanLines(const Span* spans, int32_t numSpans, const Color& color,
                          int32_t drawMode)
{
    // Each span becomes a one-row rectangle, so a span of width 0 or less fills nothing.
    for (int32_t i = 0; i < numSpans; ++i)
        FillRect(Rect(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::FillScanLinesWithCoverage(const Span*, int32_t, const Color&, int32_t,
                                      const uint8_t*, int32_t, int32_t, int32_t, int32_t)
{
}

// The base blits draw nothing. A destination image draws only through its own overrides.
void Image::Blt(Image*, int32_t, int32_t, const Rect&, const Color&, int32_t) {}

void Image::BltF(Image*, float, float, const Rect&, const Rect&, const Color&, int32_t) {}

void Image::BltRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int32_t,
                       double, float, float)
{
}

void Image::StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, int32_t, bool)
{
}

void Image::BltMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, int32_t,
                      const Rect&, bool)
{
}

void Image::BltTrianglesTex(Image*, const TriangleVertex (*)[3], int32_t, const Rect&,
                            const Color&, int32_t, float, float, bool)
{
}

void Image::BltMirror(Image*, int32_t, int32_t, const Rect&, const Color&, int32_t) {}

void Image::StretchBltMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int32_t,
                             bool)
{
}

}  // namespace Kit
