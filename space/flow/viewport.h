// The one mapping between the logical screen (pixels, y down, 800 x 600) and the world (units, y up) that input,
// the tick and the draw share: a view centre and a zoom, the world units across the screen's width.
#pragma once

#include "space/flow/screen_mode.h"
#include "space/foundation/math_helpers.h"

struct SViewport {
    // The screen's centre in pixels and its width, which is also the view's width in world units at zoom 1.
    static constexpr int kCentreX = ScreenMode::kLogicalWidth / 2;
    static constexpr int kCentreY = ScreenMode::kLogicalHeight / 2;
    static constexpr float kWidth = static_cast<float>(ScreenMode::kLogicalWidth);

    // The world point at the screen's centre.
    Vector2 mCentre;
    // World units across the screen's width.
    float mZoom = kWidth;
    // One world unit per pixel whatever the zoom: the tick aims so, from the camera, not from the drawn view.
    bool mUnzoomed = false;

    static SViewport Zoomed(const Vector2& centre, float zoom) { return {centre, zoom, false}; }
    static SViewport Unzoomed(const Vector2& centre) { return {centre, kWidth, true}; }

    // A pixel's offset from the screen's centre, y turned up, in whole pixels.
    static Vector2 PixelOffset(int x, int y)
    {
        return Vector2(static_cast<float>(x - kCentreX), static_cast<float>(kCentreY - y));
    }
    // A pointer pixel's world point. The unzoomed mapping adds the whole-pixel offset as it is.
    Vector2 PixelToWorld(int x, int y) const
    {
        if (mUnzoomed)
            return mCentre + PixelOffset(x, y);
        return ScreenToWorld(Vector2(static_cast<float>(x), static_cast<float>(y)));
    }
    Vector2 ScreenToWorld(const Vector2& point) const
    {
        const float x = point.x - static_cast<float>(kCentreX);
        const float y = static_cast<float>(kCentreY) - point.y;
        if (mUnzoomed)
            return mCentre + Vector2(x, y);
        return Vector2(x * mZoom / kWidth + mCentre.x, y * mZoom / kWidth + mCentre.y);
    }
    Vector2 WorldToScreen(const Vector2& point) const
    {
        if (mUnzoomed)
            return Vector2(point.x - mCentre.x + static_cast<float>(kCentreX),
                           static_cast<float>(kCentreY) - (point.y - mCentre.y));
        return Vector2((point.x - mCentre.x) * kWidth / mZoom + static_cast<float>(kCentreX),
                       static_cast<float>(kCentreY) - (point.y - mCentre.y) * kWidth / mZoom);
    }
};
