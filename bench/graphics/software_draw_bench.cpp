// Throughput of the software fills, lines and blits (Mpx/s) at sprite, 256x256 and full-screen
// sizes, beside pixman's OVER, ADD and box fills on the same buffers and memcpy and memset of the
// same bytes; prints the ratios at every size at the end.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/graphics/bench_common.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/run_length.h"
#include "framework/graphics/software_draw.h"

namespace {

using Kit::Color;
using Kit::Rect;
namespace SoftDraw = Kit::SoftDraw;

using KitBench::Count;
using KitBench::kSizes;
using KitBench::Size;
using KitBench::SizeName;

// A round sprite: transparent corners, an opaque middle and a translucent soft edge.
struct Sprite {
    int32_t w, h;
    std::vector<uint32_t> px;
    std::vector<uint8_t> runs;
    explicit Sprite(Size s) : w(s.w), h(s.h), px(size_t(s.w) * s.h), runs(px.size())
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                px[size_t(y) * w + x] = KitBench::RoundSpritePixel(x, y, w, h);
        std::vector<uint8_t> classes(px.size());
        for (size_t i = 0; i < px.size(); ++i)
            classes[i] = Kit::AlphaClass(px[i]);
        Kit::BuildRunLengths(classes.data(), w, h, runs.data());
    }
    SoftDraw::Source Src(bool hasAlpha = true) const
    {
        SoftDraw::Source s;
        s.mBits = px.data();
        s.mWidth = w;
        s.mHeight = h;
        s.mRunLengths = runs.data();
        s.mHasAlpha = hasAlpha;
        return s;
    }
};

struct Screen {
    int32_t w, h;
    std::vector<uint32_t> px;
    Screen(Size s, uint32_t alphaMask) : w(s.w), h(s.h), px(size_t(s.w) * s.h)
    {
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = (uint32_t(i * 2654435761u) & 0x00FFFFFF) | alphaMask;
    }
    SoftDraw::Target T() { return {px.data(), w, h}; }
};

struct SatTable {
    uint8_t t[Kit::PixelOps::kSaturatingAddSize];
    SatTable() { Kit::PixelOps::FillSaturatingAddTable(t); }
};
const SatTable gSat;

// The operations, each run at every size.
void FillOpaque(benchmark::State& state, Size s)
{
    Screen dst(s, 0xFF000000);
    for (auto _ : state) {
        SoftDraw::FillRect(dst.T(), Rect(0, 0, s.w, s.h), Color(10, 200, 30, 255));
        benchmark::DoNotOptimize(dst.px.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

void FillTranslucent(benchmark::State& state, Size s)
{
    Screen dst(s, 0xFF000000);
    for (auto _ : state) {
        SoftDraw::FillRect(dst.T(), Rect(0, 0, s.w, s.h), Color(10, 200, 30, 100));
        benchmark::DoNotOptimize(dst.px.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

// Sprite onto an opaque screen: run lengths, opaque copies and F3.
void BltOpaqueDest(benchmark::State& state, Size s)
{
    Sprite spr(s);
    Screen dst(s, 0xFF000000);
    for (auto _ : state) {
        SoftDraw::BltNormal(dst.T(), true, spr.Src(), 0, 0, Rect(0, 0, s.w, s.h), Color::White);
        benchmark::DoNotOptimize(dst.px.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

// Sprite onto a destination with alpha of its own: F2 per pixel.
void BltAlphaDest(benchmark::State& state, Size s)
{
    Sprite spr(s);
    Screen dst(s, 0x80000000);
    for (auto _ : state) {
        SoftDraw::BltNormal(dst.T(), false, spr.Src(), 0, 0, Rect(0, 0, s.w, s.h), Color::White);
        benchmark::DoNotOptimize(dst.px.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

// Colour-modulated sprite (F4).
void BltColoured(benchmark::State& state, Size s)
{
    Sprite spr(s);
    Screen dst(s, 0xFF000000);
    for (auto _ : state) {
        SoftDraw::BltNormal(dst.T(), true, spr.Src(), 0, 0, Rect(0, 0, s.w, s.h), Color(255, 128, 64, 200));
        benchmark::DoNotOptimize(dst.px.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

// Additive particle with alpha (A2).
void BltAdditive(benchmark::State& state, Size s)
{
    Sprite spr(s);
    Screen dst(s, 0xFF000000);
    for (auto _ : state) {
        SoftDraw::BltAdditive(dst.T(), spr.Src(true), 0, 0, Rect(0, 0, s.w, s.h), Color::White, gSat.t);
        benchmark::DoNotOptimize(dst.px.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

// Additive, coloured (A4).
void BltAdditiveColoured(benchmark::State& state, Size s)
{
    Sprite spr(s);
    Screen dst(s, 0xFF000000);
    for (auto _ : state) {
        SoftDraw::BltAdditive(dst.T(), spr.Src(true), 0, 0, Rect(0, 0, s.w, s.h), Color(255, 128, 64, 200), gSat.t);
        benchmark::DoNotOptimize(dst.px.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

// A fan of lines over the whole box; pixels counted are the pixels the lines cover.
template <bool kAA>
void Lines(benchmark::State& state, Size s)
{
    Screen dst(s, 0xFF000000);
    int64_t pixels = 0;
    const int kLines = 16;
    for (int i = 0; i < kLines; ++i)
        pixels += std::max(s.w, s.h);
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            double t = (i + 0.5) / kLines;
            if (kAA)
                SoftDraw::DrawLineAA(dst.T(), 0.3, 0.2, (s.w - 1) * t + 0.1, s.h - 1.2, Color(200, 220, 255, 255),
                                     Kit::DRAWMODE_NORMAL);
            else
                SoftDraw::DrawLine(dst.T(), 0.3, 0.2, (s.w - 1) * t + 0.1, s.h - 1.2, Color(200, 220, 255, 180),
                                   Kit::DRAWMODE_NORMAL, gSat.t);
        }
        benchmark::DoNotOptimize(dst.px.data());
    }
    Count(state, pixels);
}

// The masks pixman's composite may go through: none, the solid tint with one alpha or with
// component alpha, or the source sprite itself (pixman then weighs each source channel by the
// sprite's alpha).
enum class Mask { kNone, kSolid, kComponentSolid, kSourceAlpha };

// pixman's composite on the same sprite and screen buffers, without a mask or through a solid mask
// of the tint colour (255, 128, 64, 200) premultiplied: with one alpha (it scales by 200/255 only)
// or with component alpha (each channel by its own factor, as the tinted blit does). The tinted
// blit's fair reference is OVER through the solid mask with component alpha: it is the pixman
// operation that does the same work. OVER without a mask leaves the tint out and runs about 1.7
// times as fast; the one-alpha solid mask leaves the per-channel factors out and runs about as
// fast as the component-alpha one (1.05 times, measured side by side at 800x600). The additive
// blits' comparable references (see the ratios in main) go through the sprite as its own mask or
// through the component-alpha tint; the sprite as the mask ran 1.15 times as fast as a separate
// 8-bit alpha mask of it, so that is the one measured.
void Pixman(benchmark::State& state, Size s, pixman_op_t op, Mask maskKind)
{
    Sprite spr(s);
    Screen dst(s, 0xFF000000);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, spr.px.data(), s.w * 4);
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, dst.px.data(), s.w * 4);
    const pixman_color_t tint{uint16_t(255 * 200 / 255 * 257), uint16_t(128 * 200 / 255 * 257),
                              uint16_t(64 * 200 / 255 * 257), uint16_t(200 * 257)};
    pixman_image_t* mask = nullptr;
    if (maskKind == Mask::kSourceAlpha)
        mask = pixman_image_ref(src);
    else if (maskKind != Mask::kNone)
        mask = pixman_image_create_solid_fill(&tint);
    if (maskKind == Mask::kComponentSolid)
        pixman_image_set_component_alpha(mask, 1);
    for (auto _ : state) {
        pixman_image_composite32(op, src, mask, out, 0, 0, 0, 0, 0, 0, s.w, s.h);
        benchmark::DoNotOptimize(dst.px.data());
    }
    if (mask)
        pixman_image_unref(mask);
    pixman_image_unref(out);
    pixman_image_unref(src);
    Count(state, int64_t(s.w) * s.h);
}

// The same bytes copied with memcpy, source buffer to destination buffer: the memory bound of a
// blit that reads both and writes one.
void Memcpy(benchmark::State& state, Size s)
{
    Sprite spr(s);
    Screen dst(s, 0xFF000000);
    for (auto _ : state) {
        std::memcpy(dst.px.data(), spr.px.data(), spr.px.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(dst.px.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

// pixman's box fills on the same screen buffer: SRC for the opaque fill, OVER with the premultiplied
// colour for the translucent one.
void PixmanFill(benchmark::State& state, Size s, pixman_op_t op, Color c)
{
    Screen dst(s, 0xFF000000);
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, dst.px.data(), s.w * 4);
    auto ch = [&](int v) { return uint16_t(v * c.mAlpha / 255 * 257); };
    const pixman_color_t colour{ch(c.mRed), ch(c.mGreen), ch(c.mBlue), uint16_t(c.mAlpha * 257)};
    const pixman_box32_t box{0, 0, s.w, s.h};
    for (auto _ : state) {
        pixman_image_fill_boxes(op, out, &colour, 1, &box);
        benchmark::DoNotOptimize(dst.px.data());
    }
    pixman_image_unref(out);
    Count(state, int64_t(s.w) * s.h);
}

// The same bytes written with memset: the store bound of a fill.
void Memset(benchmark::State& state, Size s)
{
    Screen dst(s, 0xFF000000);
    for (auto _ : state) {
        std::memset(dst.px.data(), 0x5A, dst.px.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(dst.px.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

}  // namespace

// The surface benchmarks' ratios (surface_draw_bench.cpp).
void PrintSurfaceRatios(const std::map<std::string, double>& rates);

using KitBench::RatioReporter;

int main(int argc, char** argv)
{
    using Op = void (*)(benchmark::State&, Size);
    const std::pair<const char*, Op> ops[] = {
        {"FillRect/opaque", FillOpaque},
        {"FillRect/alpha", FillTranslucent},
        {"Blt/opaque_dest", BltOpaqueDest},
        {"Blt/alpha_dest", BltAlphaDest},
        {"Blt/coloured", BltColoured},
        {"BltAdditive/white", BltAdditive},
        {"BltAdditive/coloured", BltAdditiveColoured},
        {"DrawLine", Lines<false>},
        {"DrawLineAA", Lines<true>},
    };
    for (Size s : kSizes) {
        for (const auto& [name, fn] : ops)
            benchmark::RegisterBenchmark((std::string(name) + "/" + SizeName(s)).c_str(), fn, s);
        benchmark::RegisterBenchmark(("pixman/OVER/" + SizeName(s)).c_str(), Pixman, s, PIXMAN_OP_OVER, Mask::kNone);
        benchmark::RegisterBenchmark(("pixman/OVER_solid_mask/" + SizeName(s)).c_str(), Pixman, s, PIXMAN_OP_OVER,
                                     Mask::kSolid);
        benchmark::RegisterBenchmark(("pixman/OVER_ca_mask/" + SizeName(s)).c_str(), Pixman, s, PIXMAN_OP_OVER,
                                     Mask::kComponentSolid);
        benchmark::RegisterBenchmark(("pixman/ADD/" + SizeName(s)).c_str(), Pixman, s, PIXMAN_OP_ADD, Mask::kNone);
        benchmark::RegisterBenchmark(("pixman/ADD_alpha_mask/" + SizeName(s)).c_str(), Pixman, s, PIXMAN_OP_ADD,
                                     Mask::kSourceAlpha);
        benchmark::RegisterBenchmark(("pixman/ADD_ca_mask/" + SizeName(s)).c_str(), Pixman, s, PIXMAN_OP_ADD,
                                     Mask::kComponentSolid);
        benchmark::RegisterBenchmark(("pixman/FILL_SRC/" + SizeName(s)).c_str(), PixmanFill, s, PIXMAN_OP_SRC,
                                     Color(10, 200, 30, 255));
        benchmark::RegisterBenchmark(("pixman/FILL_OVER/" + SizeName(s)).c_str(), PixmanFill, s, PIXMAN_OP_OVER,
                                     Color(10, 200, 30, 100));
        benchmark::RegisterBenchmark(("memcpy/" + SizeName(s)).c_str(), Memcpy, s);
        benchmark::RegisterBenchmark(("memset/" + SizeName(s)).c_str(), Memset, s);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Every rate once more in plain Mpx/s (the table above scales the column with SI prefixes).
    std::printf("\nThroughput (Mpx/s):\n");
    for (const auto& [name, rate] : reporter.mRates)
        std::printf("  %-32s %9.1f\n", name.c_str(), rate);

    // Our blits against pixman's nearest operation on the same buffers, at every size. The additive
    // blits weigh each channel of a straight-alpha source by its alpha (and the tinted one by the
    // colour too) before the saturating add; pixman's plain ADD takes a premultiplied source and
    // only adds, so it does one multiply (two) per channel less on the same bytes. Both are
    // printed. The comparable reference for the white one is ADD through the sprite itself as the
    // mask, which weighs each channel by the sprite's alpha: the same arithmetic. For the tinted
    // one it is ADD through the solid tint with component alpha, which weighs each channel by its
    // own factor but leaves the source alpha out (no single pixman composite weighs by both), so
    // it still does one multiply per channel less than ours. pixman runs both masked forms on its
    // general path: it has no fast path for them.
    // Those are the rows of the table; plain ADD stays in the throughput list above. The blit onto
    // a destination with alpha of its own (alpha_dest) blends straight alpha: where neither the
    // source nor the destination pixels are opaque it divides per pixel for the weight and the
    // result's alpha, which pixman's premultiplied OVER, its nearest operation, never does.
    KitBench::PrintRatioTable("Memory-image blits and fills against pixman", reporter.mRates,
                              {
                                  {"Blt/opaque_dest", "Blt/opaque_dest", "pixman/OVER", "memcpy"},
                                  {"Blt/alpha_dest", "Blt/alpha_dest", "pixman/OVER", "memcpy"},
                                  {"Blt/coloured", "Blt/coloured", "pixman/OVER_ca_mask", "memcpy"},
                                  {"BltAdditive/white", "BltAdditive/white", "pixman/ADD_alpha_mask", "memcpy"},
                                  {"BltAdditive/coloured", "BltAdditive/coloured", "pixman/ADD_ca_mask", "memcpy"},
                                  {"FillRect/opaque", "FillRect/opaque", "pixman/FILL_SRC", "memset"},
                                  {"FillRect/alpha", "FillRect/alpha", "pixman/FILL_OVER", "memset"},
                              });
    PrintSurfaceRatios(reporter.mRates);
    benchmark::Shutdown();
    return 0;
}
