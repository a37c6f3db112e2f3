// Line clipping for the drawing context and Sutherland-Hodgman clipping of lit vertex polygons.
#include "framework/graphics/clip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Kit {

// The clip rectangle is half-open: ends past the right or bottom move onto the last column or row,
// mX + mWidth - 1 and mY + mHeight - 1. False for a non-finite end or a line wholly outside.
bool ClipLine(const Rect& clip, double& x1, double& y1, double& x2, double& y2)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;

    // Extended precision throughout; each interpolation runs only when the end points lie on both
    // sides of the edge, so no division by zero occurs.
    long double ax = x1, ay = y1, bx = x2, by = y2;
    const long double left = clip.mX;
    const long double right = static_cast<long double>(clip.mX) + clip.mWidth;
    const long double top = clip.mY;
    const long double bottom = static_cast<long double>(clip.mY) + clip.mHeight;

    // Ordering by x lets only the first end cross the left edge and only the second the right; the
    // y pass orders by y the same way.
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (ax < left) {
        if (bx < left)
            return false;
        // The end slides along the line to the edge: from (0, 0) to (10, 10) with left 5, ay
        // becomes 0 + 1 * 5 = 5.
        ay += (by - ay) / (bx - ax) * (left - ax);
        ax = left;
    }
    if (bx >= right) {
        if (ax >= right)
            return false;
        by += (by - ay) / (bx - ax) * ((right - 1) - bx);
        bx = right - 1;
    }

    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (ay < top) {
        if (by < top)
            return false;
        ax += (bx - ax) / (by - ay) * (top - ay);
        ay = top;
    }
    if (by >= bottom) {
        if (ay >= bottom)
            return false;
        bx += (bx - ax) / (by - ay) * ((bottom - 1) - by);
        by = bottom - 1;
    }

    // The ends may come back swapped: x1, y1 is whichever end the last ordering put first.
    x1 = static_cast<double>(ax);
    y1 = static_cast<double>(ay);
    x2 = static_cast<double>(bx);
    y2 = static_cast<double>(by);
    return true;
}

float TLVertex::Component(int index) const
{
    // ClipPlane addresses coordinates by index: 0 x, 1 y, 2 z, 3 u, 4 v; any other index reads 0.
    switch (index) {
    case 0: return mX;
    case 1: return mY;
    case 2: return mZ;
    case 3: return mU;
    case 4: return mV;
    default: return 0;
    }
}

void VertexList::Append(const TLVertex& vertex)
{
    // A full list doubles its capacity and moves to new heap storage, so references into it taken
    // before an Append may dangle.
    if (mCount == mCapacity) {
        const int32_t capacity = mCapacity * 2;
        auto storage = std::make_unique<TLVertex[]>(static_cast<size_t>(capacity));
        std::copy(mData, mData + mCount, storage.get());
        mOuter = std::move(storage);  // frees the previous outside storage, if any
        mData = mOuter.get();
        mCapacity = capacity;
    }
    mData[mCount++] = vertex;
}

static int32_t LerpChannel(uint32_t a, uint32_t b, int shift, float t)
{
    const int32_t ca = static_cast<int32_t>((a >> shift) & 0xFF);
    const int32_t cb = static_cast<int32_t>((b >> shift) & 0xFF);
    // Channels are eight bits: 100 to 200 at t 0.25 gives 125; the conversion truncates, so 125.9
    // would give 125.
    const float v = static_cast<float>(ca) + static_cast<float>(cb - ca) * t;
    // A t outside 0..1 (or NaN from non-finite positions) must not reach the integer conversion.
    if (std::isnan(v))
        return ca;
    return static_cast<int32_t>(std::clamp(v, 0.0f, 255.0f));
}

TLVertex InterpolateVertex(const TLVertex& a, const TLVertex& b, float t)
{
    // Fields not interpolated below, z among them, come from a; colours are blended only when they
    // differ, so equal ones pass through exactly.
    TLVertex r = a;
    r.mX = a.mX + (b.mX - a.mX) * t;
    r.mY = a.mY + (b.mY - a.mY) * t;
    r.mU = a.mU + (b.mU - a.mU) * t;
    r.mV = a.mV + (b.mV - a.mV) * t;
    if (a.mDiffuse != b.mDiffuse) {
        uint32_t color = 0;
        for (int shift : {24, 16, 8, 0})
            color |= (static_cast<uint32_t>(LerpChannel(a.mDiffuse, b.mDiffuse, shift, t)) & 0xFF)
                     << shift;
        r.mDiffuse = color;
    }
    return r;
}

static TLVertex Crossing(const TLVertex& p, const TLVertex& c, int component, float value)
{
    const double pk = p.Component(component);
    const double ck = c.Component(component);
    // Only called for an edge that crosses the plane, so ck - pk is not zero: p at x 2, c at x 10
    // and value 4 give t 0.25.
    const float t = static_cast<float>((static_cast<double>(value) - pk) / (ck - pk));
    return InterpolateVertex(p, c, t);
}

// The Sutherland-Hodgman walk over the edges (last, first), (first, second), ...; inside(v) tells
// whether a vertex lies on the kept side.
template <typename Inside>
static void ClipPlane(const VertexList& in, int component, float value, VertexList& out,
                      Inside inside)
{
    // Fewer than two vertices add nothing. The output is appended to, not cleared, and must be
    // another list than the input, since Append may move its storage.
    const int32_t n = in.Count();
    if (n < 2)
        return;
    const TLVertex* prev = &in[n - 1];
    for (int32_t i = 0; i < n; ++i) {
        const TLVertex& cur = in[i];
        const bool prevIn = inside(prev->Component(component));
        const bool curIn = inside(cur.Component(component));
        // The crossing goes before an entering vertex and after a leaving one, keeping the
        // polygon's vertex order.
        if (prevIn != curIn)
            out.Append(Crossing(*prev, cur, component, value));
        if (curIn)
            out.Append(cur);
        prev = &cur;
    }
}

void ClipToMin(const VertexList& in, int component, float value, VertexList& out)
{
    // Min keeps v >= value and max keeps v < value, the same half-open bounds as ClipLine.
    ClipPlane(in, component, value, out, [value](float v) { return v >= value; });
}

void ClipToMax(const VertexList& in, int component, float value, VertexList& out)
{
    ClipPlane(in, component, value, out, [value](float v) { return v < value; });
}

bool ClipToRect(const Rect& rect, VertexList& polygon)
{
    // Each pass reads one list into the other, the target cleared first; int64_t keeps mX + mWidth
    // from overflowing. True when at least a triangle remains.
    VertexList other;
    ClipToMin(polygon, 0, static_cast<float>(rect.mX), other);
    polygon.Clear();
    ClipToMin(other, 1, static_cast<float>(rect.mY), polygon);
    other.Clear();
    ClipToMax(polygon, 0, static_cast<float>(static_cast<int64_t>(rect.mX) + rect.mWidth), other);
    polygon.Clear();
    ClipToMax(other, 1, static_cast<float>(static_cast<int64_t>(rect.mY) + rect.mHeight),
              polygon);
    return polygon.Count() > 2;
}

void ClipUV(VertexList& polygon)
{
    // The same four passes against texture coordinates 0 to 1; the caller checks what is left.
    VertexList other;
    ClipToMin(polygon, 3, 0.0f, other);
    polygon.Clear();
    ClipToMin(other, 4, 0.0f, polygon);
    other.Clear();
    ClipToMax(polygon, 3, 1.0f, other);
    polygon.Clear();
    ClipToMax(other, 4, 1.0f, polygon);
}

bool IsWhite(const Color& color)
{
    return color == Color::White;
}

}  // namespace Kit
