// Clipping helpers: line clipping for the drawing context and polygon clipping of lit vertices.
#pragma once

#include "framework/graphics/value_types.h"

#include <cstdint>
#include <memory>

namespace Kit {

// Clips the line (x1, y1)-(x2, y2) to the rectangle in place; false when nothing remains. The
// result is ordered by y. Left and top edges clip to the first pixel inside, right and bottom edges
// to the last one. Non-finite end points are rejected.
bool ClipLine(const Rect& clip, double& x1, double& y1, double& x2, double& y2);

// A transformed, lit vertex as the 3D back-end receives it (32 bytes): screen position with
// reciprocal w, diffuse and specular ARGB colours and one texture coordinate pair.
struct TLVertex {
    float mX = 0;
    float mY = 0;
    float mZ = 0;
    float mRhw = 1;
    uint32_t mDiffuse = 0;
    uint32_t mSpecular = 0;
    float mU = 0;
    float mV = 0;

    // Component for clipping: 0 x, 1 y, 2 z, 3 u, 4 v; any other index reads 0.
    float Component(int index) const;
};
static_assert(sizeof(TLVertex) == 32, "the 3D back-end takes 32-byte vertices");

// A growable vertex list with room for 100 vertices inside itself; appending to a full list
// doubles the capacity.
class VertexList {
public:
    static constexpr int32_t kInnerCapacity = 100;

    VertexList() = default;
    VertexList(const VertexList&) = delete;
    VertexList& operator=(const VertexList&) = delete;

    void Append(const TLVertex& vertex);
    // Empties the list without giving back storage.
    void Clear() { mCount = 0; }
    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    bool UsesInnerStorage() const { return mData == mInner; }
    TLVertex* Data() { return mData; }
    const TLVertex* Data() const { return mData; }
    TLVertex& operator[](int32_t i) { return mData[i]; }
    const TLVertex& operator[](int32_t i) const { return mData[i]; }

private:
    TLVertex mInner[kInnerCapacity];
    std::unique_ptr<TLVertex[]> mOuter;
    TLVertex* mData = mInner;
    int32_t mCount = 0;
    int32_t mCapacity = kInnerCapacity;
};

// a with x, y, u, v moved toward b by t; z, rhw and specular stay a's; differing diffuse colours
// are interpolated per channel, truncated toward zero.
TLVertex InterpolateVertex(const TLVertex& a, const TLVertex& b, float t);

// One plane of the polygon clipper: appends to out the part of in whose component is at least
// value (ClipToMin) or below value (ClipToMax). Fewer than 2 input vertices append nothing.
void ClipToMin(const VertexList& in, int component, float value, VertexList& out);
void ClipToMax(const VertexList& in, int component, float value, VertexList& out);

// Clips the polygon in place to the rectangle (left and top inside, right and bottom outside).
// Returns true when more than 2 vertices remain, that is when there is a triangle fan to draw.
bool ClipToRect(const Rect& rect, VertexList& polygon);

// Clips the polygon in place to u and v in the unit square.
void ClipUV(VertexList& polygon);

// True when the colour is opaque white.
bool IsWhite(const Color& color);

}  // namespace Kit
