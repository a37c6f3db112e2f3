// Pieces of the resampling blits that the memory images and the display images share: the clipping
// of a stretched blit, the smooth stretch, the destination area of a rotated blit, and the matrix and
// triangle blits through the triangle rasteriser into any locked pixel memory.
#pragma once

#include "framework/graphics/matrix3.h"
#include "framework/graphics/value_types.h"

#include <cstdint>

namespace Kit {

// clippedDest = dest ∩ clip; clippedSrc is the part of src that maps onto it, measured from the
// left edge, or from the right edge when the stretch is drawn mirrored. False when nothing is to
// be drawn (an empty destination or a source part without width or height).
bool ClipStretch(const Rect& dest, const Rect& src, const Rect& clip, bool mirrored, Rect& clippedDest,
                 DoubleRect& clippedSrc);

class MemoryImage;

// The smooth stretch (box filter when reducing, linear when enlarging) of the source part s of src
// "over" the destination rectangle d of dest.
void StretchSmoothInto(MemoryImage& dest, MemoryImage& src, const Rect& d, const DoubleRect& s);

// The destination area of a rotated blit: the bounding box of the source rectangle rotated by rot
// about (centerX, centerY) and placed at (x, y), intersected with the clip (empty when nothing is
// drawn).
DoubleRect RotatedArea(float x, float y, const Rect& srcRect, const Rect& clip, double rot, float centerX,
                       float centerY);

// One row of a rotated blit after its span is narrowed: the drawn pixels [mFirst, mLast] (indices
// within the row) and the 16.16 source position (mU, mV) of pixel mFirst.
struct RotatedRow {
    int64_t mFirst = 0;
    int64_t mLast = 0;
    int64_t mU = 0;
    int64_t mV = 0;
};

// Narrows a rotated row so that every sample and its right and lower neighbours lie inside a
// width x height source rectangle. u and v are the source position of the row's pixel 0 in pixels
// (relative to the rectangle); each pixel to the right adds stepU and stepV (16.16). The row starts
// as pixels 0 .. lastPixel. False when the row is skipped as a whole, also when u or v is not finite
// or so far outside that its 16.16 value would not fit (no such row can reach the source).
bool NarrowRotatedRow(double u, double v, int64_t stepU, int64_t stepV, int64_t width, int64_t height,
                      int64_t lastPixel, RotatedRow& row);

// Locked pixel memory the rasteriser draws into: first pixel, pitch in bytes, format code, and the
// clip rectangle already kept inside it.
struct RasterTarget {
    void* mBits = nullptr;
    int32_t mPitch = 0;
    int32_t mFormat = 0;
    Rect mClip;
};

// The source rectangle's four corners through the matrix, placed at (x, y), drawn as two textured
// triangles.
void RasterMatrixBlt(const RasterTarget& target, MemoryImage* src, float x, float y, const Matrix3& matrix,
                     const Color& color, const Rect& srcRect, bool blend);
// Textured (or, without a texture, vertex-coloured) triangles moved by (tx, ty).
void RasterTrianglesBlt(const RasterTarget& target, MemoryImage* texture, const TriangleVertex (*vertices)[3],
                        int32_t numTriangles, const Color& color, float tx, float ty, bool blend);

}  // namespace Kit
