// Front end of the rasteriser: splits a strip into triangles, clips each against the clip rectangle
// in float arithmetic, converts the polygon to 16.16 fixed point and fills it as a fan.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/rasteriser/rasteriser.h"

namespace Kit {

namespace {

// A clipped polygon never has more than 7 vertices; each of the four stages makes at most two
// new vertices.
constexpr int kMaxPolygon = 16;
constexpr int kMaxNewVertices = 16;

struct ClipState {
    std::array<TriangleVertex, kMaxNewVertices> pool;
    int poolCount = 0;
};

using VertexList = std::array<const TriangleVertex*, kMaxPolygon>;

enum ClipAxis { CA_X, CA_Y };

// The new vertex where the edge from outside vertex a toward inside vertex b meets the plane at c:
// t in single precision, positions in extended precision stored as floats, colour channels
// interpolated one by one in extended precision and truncated.
const TriangleVertex* Intersect(ClipState& state, const TriangleVertex& a, const TriangleVertex& b,
                                ClipAxis axis, float c)
{
    long double from = axis == CA_X ? a.x : a.y;
    long double to = axis == CA_X ? b.x : b.y;
    float t = static_cast<float>((static_cast<long double>(c) - from) / (to - from));
    auto lerp = [t](float p, float q) {
        return static_cast<float>(static_cast<long double>(p) +
                                  static_cast<long double>(t) * (static_cast<long double>(q) - p));
    };
    TriangleVertex& out = state.pool[state.poolCount++];
    out.x = lerp(a.x, b.x);
    out.y = lerp(a.y, b.y);
    out.u = lerp(a.u, b.u);
    out.v = lerp(a.v, b.v);
    uint32_t color = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int32_t ca = static_cast<int32_t>((a.color >> shift) & 0xFFu);
        int32_t cb = static_cast<int32_t>((b.color >> shift) & 0xFFu);
        int32_t channel = static_cast<int32_t>(static_cast<long double>(ca) + static_cast<long double>(t) * (cb - ca));
        color |= (static_cast<uint32_t>(channel) & 0xFFu) << shift;
    }
    out.color = color;
    return &out;
}

// One Sutherland-Hodgman stage: keeps the part of the polygon on the inside of one plane. The
// outside test is strict, so a vertex on the plane passes unchanged.
int ClipStage(ClipState& state, const VertexList& in, int n, VertexList& out, ClipAxis axis, float c,
              bool keepGreater)
{
    auto outside = [&](const TriangleVertex* v) {
        float p = axis == CA_X ? v->x : v->y;
        return keepGreater ? p < c : p > c;
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const TriangleVertex* cur = in[i];
        const TriangleVertex* next = in[(i + 1) % n];
        bool curOut = outside(cur);
        bool nextOut = outside(next);
        if (!curOut) {
            out[m++] = cur;
            if (nextOut)
                out[m++] = Intersect(state, *next, *cur, axis, c);
        } else if (!nextOut) {
            out[m++] = Intersect(state, *cur, *next, axis, c);
        }
    }
    return m;
}

// Truncation toward zero into the 16.16 range, saturating instead of overflowing.
int32_t TruncToFixed(long double value)
{
    if (!(value > -2147483648.0L))
        return std::numeric_limits<int32_t>::min();
    if (!(value < 2147483647.0L))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

bool IsFiniteVertex(const TriangleVertex& v, bool textured)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && (!textured || (std::isfinite(v.u) && std::isfinite(v.v)));
}

}  // namespace

int32_t RasterFormatGroup(int32_t formatCode)
{
    switch (formatCode) {
    case RASTER_FORMAT_RGB888:
        return 1;
    case RASTER_FORMAT_RGB565:
        return 2;
    case RASTER_FORMAT_RGB555:
        return 3;
    default:
        return 0;
    }
}

void RasterizeTriangleStripSource(const Rect& clip, const Color& color, const TriangleVertex* vertices,
                                  int32_t count, const RasterSource* texture, void* bits, int32_t pitch,
                                  int32_t formatCode, bool filter, bool vertexColors)
{
    if (count < 3 || vertices == nullptr || bits == nullptr)
        return;

    RasterTexture tex;
    const bool textured = texture != nullptr;
    if (textured) {
        int64_t texels = int64_t{texture->width} * texture->height;
        if (texture->bits == nullptr || texture->width <= 0 || texture->height <= 0 ||
            texels > std::numeric_limits<int32_t>::max())
            return;  // a texture without pixels draws nothing
        tex.bits = texture->bits;
        tex.width = texture->width;
        tex.texelCount = static_cast<int32_t>(texels);
    }

    const RasterColor rasterColor{color.mAlpha, color.mRed, color.mGreen, color.mBlue};
    const bool white = color == Color::White;
    uint32_t flags = 0;
    if (filter)
        flags |= RASTER_FILTER;
    if (!white)
        flags |= RASTER_MODULATE;
    if (vertexColors)
        flags |= RASTER_VERTEXCOLORS;
    if (textured && (texture->translucent || filter))
        flags |= RASTER_TEXELALPHA;
    if (textured)
        flags |= RASTER_TEXTURED;
    const uint32_t index = (static_cast<uint32_t>(RasterFormatGroup(formatCode)) << RASTER_GROUP_SHIFT) | flags;
    const TriangleRasterizer filler = gTriangleRasterizers[index];
    if (filler == nullptr)
        return;

    // Inclusive clip planes: the last column and row lie on the far planes and are never filled.
    const float x0 = static_cast<float>(clip.mX);
    const float x1 = static_cast<float>(int64_t{clip.mX} + clip.mWidth - 1);
    const float y0 = static_cast<float>(clip.mY);
    const float y1 = static_cast<float>(int64_t{clip.mY} + clip.mHeight - 1);
    const long double texWidth = textured ? texture->width : 0;
    const long double texHeight = textured ? texture->height : 0;

    ClipState state;
    VertexList listA{};
    VertexList listB{};
    std::array<RasterVertex, kMaxPolygon> fixed{};
    for (int32_t k = 0; k + 2 < count; ++k) {
        const TriangleVertex& v0 = vertices[k];
        const TriangleVertex& v1 = (k & 1) ? vertices[k + 2] : vertices[k + 1];
        const TriangleVertex& v2 = (k & 1) ? vertices[k + 1] : vertices[k + 2];
        if (!IsFiniteVertex(v0, textured) || !IsFiniteVertex(v1, textured) || !IsFiniteVertex(v2, textured))
            continue;

        state.poolCount = 0;
        listA[0] = &v0;
        listA[1] = &v1;
        listA[2] = &v2;
        int n = ClipStage(state, listA, 3, listB, CA_X, x0, true);
        if (n < 3)
            continue;
        n = ClipStage(state, listB, n, listA, CA_X, x1, false);
        if (n < 3)
            continue;
        n = ClipStage(state, listA, n, listB, CA_Y, y0, true);
        if (n < 3)
            continue;
        n = ClipStage(state, listB, n, listA, CA_Y, y1, false);
        if (n < 3)
            continue;

        for (int i = 0; i < n; ++i) {
            const TriangleVertex& src = *listA[i];
            RasterVertex& dst = fixed[i];
            dst.x = TruncToFixed(static_cast<long double>(src.x) * 65536.0L);
            dst.y = TruncToFixed(static_cast<long double>(src.y) * 65536.0L);
            if (textured) {
                dst.u = TruncToFixed(static_cast<long double>(src.u) * texWidth * 65536.0L);
                dst.v = TruncToFixed(static_cast<long double>(src.v) * texHeight * 65536.0L);
            }
            if (vertexColors) {
                dst.a = static_cast<int32_t>((src.color >> 24) << 16);
                dst.r = static_cast<int32_t>(((src.color >> 16) & 0xFFu) << 16);
                dst.g = static_cast<int32_t>(((src.color >> 8) & 0xFFu) << 16);
                dst.b = static_cast<int32_t>((src.color & 0xFFu) << 16);
            }
        }

        // The polygon as a fan around its first vertex.
        for (int i = 2; i < n; ++i) {
            const RasterVertex triangle[3] = {fixed[0], fixed[i - 1], fixed[i]};
            filler(triangle, bits, pitch, &tex, &rasterColor, &clip);
        }
    }
}

}  // namespace Kit
