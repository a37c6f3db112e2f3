// The triangle fillers: one scan-conversion template specialised by destination format and feature
// flags, and the constant-initialised table of 128 fillers built from it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "framework/rasteriser/raster_pixel.h"
#include "framework/rasteriser/raster_span.h"
#include "framework/rasteriser/rasteriser.h"

namespace Kit {

namespace {

using namespace RasterPixel;

// Fixed-point helpers: products keep the low 64 bits (unsigned wrapping), right shifts of signed
// values are arithmetic, and Low32 keeps the low 32 bits as a signed value.
inline int64_t MulWrap(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
inline int32_t Low32(int64_t x)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(x)));
}
inline int32_t AddWrap(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// value + low 32 of ((step × distance) >> 16): a value carried along an edge or span by a 16.16
// distance.
inline int32_t Carry(int32_t value, int32_t step, int64_t distance)
{
    return AddWrap(value, Low32(MulWrap(step, distance) >> 16));
}
// Ceiling of a 16.16 value as a whole number.
inline int32_t CeilRow(int32_t fixed)
{
    return static_cast<int32_t>(static_cast<uint32_t>(fixed) + 0xFFFFu) >> 16;
}
constexpr int64_t kOne48 = int64_t{1} << 48;

// The features of one filler, fixed at compile time.
template <int GroupT, bool TexturedT, bool TexelAlphaT, bool VertexColorsT, bool ModulateT, bool FilterT>
struct Features {
    static constexpr int kGroup = GroupT;
    static constexpr bool kTextured = TexturedT;
    static constexpr bool kTexelAlpha = TexelAlphaT;
    static constexpr bool kVertexColors = VertexColorsT;
    static constexpr bool kModulate = ModulateT;
    static constexpr bool kFilter = FilterT;
    // Interpolants: u, v with a texture, then a, r, g, b with vertex colours.
    static constexpr int kColorBase = TexturedT ? 2 : 0;
    static constexpr int kCount = kColorBase + (VertexColorsT ? 4 : 0);
};

template <class F>
using Values = std::array<int32_t, F::kCount>;

template <class F>
Values<F> VertexValues(const RasterVertex& vertex)
{
    Values<F> q{};
    if constexpr (F::kTextured) {
        q[0] = vertex.u;
        q[1] = vertex.v;
    }
    if constexpr (F::kVertexColors) {
        q[F::kColorBase + 0] = vertex.a;
        q[F::kColorBase + 1] = vertex.r;
        q[F::kColorBase + 2] = vertex.g;
        q[F::kColorBase + 3] = vertex.b;
    }
    return q;
}

// The source term of one textured pixel from its interpolants, and its coverage: 0..255 to blend,
// kOpaqueTerm to store, kNoTerm to leave the pixel alone.
template <class F>
inline int32_t ShadeTexel(const Values<F>& q, const RasterTexture& tex, const RasterColor& k, uint32_t& term)
{
    uint32_t u = static_cast<uint32_t>(q[0]);
    uint32_t v = static_cast<uint32_t>(q[1]);
    // Vertex colours modulate like the constant colour, from their clamped interpolants.
    RasterColor m = k;
    if constexpr (F::kVertexColors) {
        m.a = static_cast<int32_t>(ClampChannel(static_cast<uint32_t>(q[2])) >> 16);
        m.r = static_cast<int32_t>(ClampChannel(static_cast<uint32_t>(q[3])) >> 16);
        m.g = static_cast<int32_t>(ClampChannel(static_cast<uint32_t>(q[4])) >> 16);
        m.b = static_cast<int32_t>(ClampChannel(static_cast<uint32_t>(q[5])) >> 16);
    }
    return TexelTerm<F::kFilter, F::kTexelAlpha, F::kVertexColors || F::kModulate>(SampleTexel<F::kFilter>(tex, u, v),
                                                                                   m, term);
}

// Shades one pixel from its interpolants and writes it with the destination's writer.
template <class F>
inline void ShadePixel(typename Dest<F::kGroup>::Pixel* p, const Values<F>& q, const RasterTexture& tex,
                       const RasterColor& k)
{
    if constexpr (!F::kTextured) {
        GouraudPixel<F::kGroup>(p, q[0], q[1], q[2], q[3]);
    } else {
        uint32_t term = 0;
        const int32_t s = ShadeTexel<F>(q, tex, k, term);
        WriteTerm<F::kGroup>(p, term, s);
    }
}

// Scales the colour channels of a vertex by the constant colour, on the 16.16 values.
inline void PrepareVertexColors(RasterVertex& v, const RasterColor& k)
{
    auto scale = [](int32_t value, int32_t factor) {
        return static_cast<int32_t>((static_cast<uint32_t>(value) * static_cast<uint32_t>(factor)) >> 8);
    };
    v.a = scale(v.a, k.a);
    v.r = scale(v.r, k.r);
    v.g = scale(v.g, k.g);
    v.b = scale(v.b, k.b);
}

// The filler: sorts the vertices by y, walks the rows the triangle covers from the long edge
// (top to bottom) and one of the two short edges, and shades every covered pixel. Row r is covered
// when top.y <= r < bottom.y, column c when left x <= c < right x. Rows and spans are also limited
// to the clip rectangle, which only matters when the fixed-point set-up overflows.
template <class F>
void FillTriangle(const RasterVertex* vertices, void* bits, int32_t pitch, const RasterTexture* texture,
                  const RasterColor* color, const Rect* clip)
{
    using Pixel = typename Dest<F::kGroup>::Pixel;
    constexpr int kN = F::kCount;

    RasterVertex s0 = vertices[0];
    RasterVertex s1 = vertices[1];
    RasterVertex s2 = vertices[2];
    if (s0.y > s1.y)
        std::swap(s0, s1);
    if (s1.y > s2.y)
        std::swap(s1, s2);
    if (s0.y > s1.y)
        std::swap(s0, s1);
    const RasterVertex& top = s0;
    const RasterVertex& middle = s1;
    const RasterVertex& bottom = s2;
    if constexpr (F::kVertexColors && F::kModulate) {
        PrepareVertexColors(s0, *color);
        PrepareVertexColors(s1, *color);
        PrepareVertexColors(s2, *color);
    }

    int32_t firstRow = CeilRow(top.y);
    int32_t endRow = CeilRow(bottom.y);
    int32_t splitRow = CeilRow(middle.y);
    if (firstRow == endRow)
        return;

    // Long edge (top to bottom): per-row steps.
    int64_t longR = kOne48 / (int64_t{bottom.y} - top.y);
    int32_t longStepX = Low32(MulWrap(int64_t{bottom.x} - top.x, longR) >> 32);
    Values<F> qTop = VertexValues<F>(top);
    Values<F> qMiddle = VertexValues<F>(middle);
    Values<F> qBottom = VertexValues<F>(bottom);
    Values<F> longStepQ{};
    for (int i = 0; i < kN; ++i)
        longStepQ[i] = Low32(MulWrap(int64_t{qBottom[i]} - qTop[i], longR) >> 32);

    // Where the long edge crosses the middle vertex's height; no width there means no triangle.
    int64_t dyM = int64_t{middle.y} - top.y;
    int32_t xSplit = Carry(top.x, longStepX, dyM);
    if (middle.x == xSplit)
        return;

    // Sub-pixel prestep from top.y down to the first row.
    int64_t pre = (int64_t{firstRow} << 16) - top.y;
    int32_t longX = Carry(top.x, longStepX, pre);
    Values<F> longQ{};
    for (int i = 0; i < kN; ++i)
        longQ[i] = Carry(qTop[i], longStepQ[i], pre);

    // Per-pixel steps from the widest span, the one through the middle vertex.
    Values<F> pixelStep{};
    if constexpr (kN > 0) {
        int64_t spanR = kOne48 / (int64_t{middle.x} - xSplit);
        for (int i = 0; i < kN; ++i) {
            int64_t d = int64_t{qMiddle[i]} - (MulWrap(longStepQ[i], dyM) >> 16) - qTop[i];
            pixelStep[i] = Low32(MulWrap(d, spanR) >> 32);
        }
    }
    bool longIsLeft = xSplit < middle.x;

    const int64_t clipLeft = clip->mX;
    const int64_t clipRight = int64_t{clip->mX} + clip->mWidth;
    const int64_t clipTop = clip->mY;
    const int64_t clipBottom = int64_t{clip->mY} + clip->mHeight;
    const uint32_t pitchPixels = static_cast<uint32_t>(pitch) >> (F::kGroup < 2 ? 2 : 1);
    Pixel* const base = static_cast<Pixel*>(bits);
    const RasterTexture& tex = *texture;
    const RasterColor& k = *color;

    // Draws rows [rowBegin, rowEnd) between the long edge and a short edge.
    auto drawRows = [&](int32_t rowBegin, int32_t rowEnd, int32_t shortX, int32_t shortStepX) {
        for (int32_t row = rowBegin; row < rowEnd; ++row) {
            if (row >= clipBottom)
                return;
            if (row >= clipTop) {
                int32_t leftX = longIsLeft ? longX : shortX;
                int32_t rightX = longIsLeft ? shortX : longX;
                int64_t startCol = (int64_t{leftX} + 0xFFFF) >> 16;
                int64_t endCol = (int64_t{rightX} + 0xFFFF) >> 16;
                startCol = std::max(startCol, clipLeft);
                endCol = std::min(endCol, clipRight);
                if (endCol > startCol) {
                    // Values at the first pixel, always carried from the long edge.
                    int64_t distance = (startCol << 16) - longX;
                    Values<F> q{};
                    for (int i = 0; i < kN; ++i)
                        q[i] = Carry(longQ[i], pixelStep[i], distance);
                    if constexpr (F::kFilter) {
                        q[0] = AddWrap(q[0], -0x8000);  // sample half a texel up and left
                        q[1] = AddWrap(q[1], -0x8000);
                    }
                    Pixel* p = base + static_cast<int64_t>(row) * pitchPixels + startCol;
                    if constexpr (!F::kTextured && F::kGroup < 2) {
                        GouraudSpan32<F::kGroup>(p, static_cast<int32_t>(endCol - startCol), q.data(),
                                                 pixelStep.data());
                    } else if constexpr (F::kGroup < 2 && !F::kVertexColors &&
                                         (F::kFilter || F::kTexelAlpha || F::kModulate)) {
                        // Samples, then terms, then pixels, a piece at a time, each in vectors.
                        constexpr int32_t kPiece = 64;
                        uint32_t texels[kPiece];
                        uint32_t terms[kPiece];
                        int32_t cover[kPiece];
                        for (int64_t left = endCol - startCol; left > 0;) {
                            const int32_t m = static_cast<int32_t>(std::min<int64_t>(left, kPiece));
                            SampleSpan32<F::kFilter>(tex, q[0], q[1], pixelStep[0], pixelStep[1], texels, m);
                            TexelTerms32<F::kFilter, F::kTexelAlpha, F::kModulate>(texels, k, terms, cover, m);
                            TermSpan32<F::kGroup>(p, terms, cover, m);
                            q[0] = StepOn(q[0], pixelStep[0], m);
                            q[1] = StepOn(q[1], pixelStep[1], m);
                            p += m;
                            left -= m;
                        }
                    } else if constexpr (F::kGroup < 2 && (F::kTexelAlpha || F::kVertexColors || F::kModulate)) {
                        // Terms shaded a piece at a time, then written to the pixels together.
                        constexpr int32_t kPiece = 64;
                        uint32_t terms[kPiece];
                        int32_t cover[kPiece];
                        for (int64_t left = endCol - startCol; left > 0;) {
                            const int32_t m = static_cast<int32_t>(std::min<int64_t>(left, kPiece));
                            for (int32_t j = 0; j < m; ++j) {
                                cover[j] = ShadeTexel<F>(q, tex, k, terms[j]);
                                for (int i = 0; i < kN; ++i)
                                    q[i] = AddWrap(q[i], pixelStep[i]);
                            }
                            TermSpan32<F::kGroup>(p, terms, cover, m);
                            p += m;
                            left -= m;
                        }
                    } else {
                        for (int64_t n = endCol - startCol; n > 0; --n, ++p) {
                            ShadePixel<F>(p, q, tex, k);
                            for (int i = 0; i < kN; ++i)
                                q[i] = AddWrap(q[i], pixelStep[i]);
                        }
                    }
                }
            }
            longX = AddWrap(longX, longStepX);
            for (int i = 0; i < kN; ++i)
                longQ[i] = AddWrap(longQ[i], longStepQ[i]);
            shortX = AddWrap(shortX, shortStepX);
        }
    };

    if (splitRow > firstRow) {
        int64_t shortR = kOne48 / dyM;
        int32_t shortStepX = Low32(MulWrap(int64_t{middle.x} - top.x, shortR) >> 32);
        drawRows(firstRow, splitRow, Carry(top.x, shortStepX, pre), shortStepX);
    }
    if (endRow > splitRow) {
        int64_t shortR = kOne48 / (int64_t{bottom.y} - middle.y);
        int32_t shortStepX = Low32(MulWrap(int64_t{bottom.x} - middle.x, shortR) >> 32);
        int64_t preMiddle = (int64_t{splitRow} << 16) - middle.y;
        drawRows(splitRow, endRow, Carry(middle.x, shortStepX, preMiddle), shortStepX);
    }
}

// Draws nothing: untextured triangles without vertex colours.
void StubFiller(const RasterVertex*, void*, int32_t, const RasterTexture*, const RasterColor*, const Rect*)
{
}

// The filler for table index (Group << 5) | Low, following the sharing rules of the table.
template <int Group, int Low>
constexpr TriangleRasterizer EntryFor()
{
    constexpr bool textured = (Low & RASTER_TEXTURED) != 0;
    constexpr bool vertexColors = (Low & RASTER_VERTEXCOLORS) != 0;
    constexpr bool modulate = (Low & RASTER_MODULATE) != 0;
    if constexpr (!textured) {
        // The filter and texel-alpha bits change nothing without a texture.
        if constexpr (!vertexColors)
            return &StubFiller;
        else
            return &FillTriangle<Features<Group, false, false, true, modulate, false>>;
    } else {
        constexpr bool texelAlpha = (Low & RASTER_TEXELALPHA) != 0;
        constexpr bool filter = (Low & RASTER_FILTER) != 0;
        // The plain copies write alpha 0xFF in either 32-bit format: one filler serves both groups.
        constexpr int group = (Group == 0 && !texelAlpha && !vertexColors && !modulate) ? 1 : Group;
        return &FillTriangle<Features<group, true, texelAlpha, vertexColors, modulate, filter>>;
    }
}

template <std::size_t... I>
constexpr std::array<TriangleRasterizer, 128> BuildTable(std::index_sequence<I...>)
{
    return {EntryFor<static_cast<int>(I >> 5), static_cast<int>(I & 31)>()...};
}

constexpr std::array<TriangleRasterizer, 128> kTriangleRasterizers =
    BuildTable(std::make_index_sequence<128>{});

}  // namespace

constinit std::array<TriangleRasterizer, 128> gTriangleRasterizers = kTriangleRasterizers;

void InitTriangleRasterizerTable()
{
    gTriangleRasterizers = kTriangleRasterizers;
}

}  // namespace Kit
