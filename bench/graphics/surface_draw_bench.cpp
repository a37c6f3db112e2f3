// Throughput of the surface blitters and fills (Mpx/s) on 32-bit and 5-6-5 surfaces at sprite,
// 256x256 and full-screen sizes, beside pixman's same operation on the same buffers and memcpy and
// memset of the same bytes; the ratios are printed after the table by the program's main.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/graphics/bench_common.h"
#include "framework/graphics/pixel_format.h"
#include "framework/graphics/run_length.h"
#include "framework/graphics/surface_draw.h"

namespace {

using Kit::Color;
using Kit::PixelFormat;
using Kit::Rect;
namespace SD = Kit::SurfaceDraw;

using KitBench::Count;
using KitBench::kSizes;
using KitBench::Size;

struct Format {
    const char* name;
    PixelFormat format;
    pixman_format_code_t pixman;
};
const Format kFormats[] = {
    {"32", PixelFormat::Argb8888(), PIXMAN_x8r8g8b8},
    {"565", PixelFormat::Rgb565(), PIXMAN_r5g6b5},
};

// A round sprite in native premultiplied values (for 32 bits these are pixman's a8r8g8b8 too):
// transparent corners, an opaque middle and a soft edge; run lengths of the alpha and the additive
// classes.
struct Sprite {
    int32_t w, h;
    std::vector<uint32_t> native;
    std::vector<uint8_t> alphaRuns, addRuns;
    Sprite(Size s, const PixelFormat& f) : w(s.w), h(s.h), native(size_t(s.w) * s.h), alphaRuns(native.size()),
                                           addRuns(native.size())
    {
        std::vector<uint8_t> alphaClass(native.size()), addClass(native.size());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t argb = KitBench::RoundSpritePixel(x, y, w, h);
                const size_t i = size_t(y) * w + x;
                native[i] = Kit::PixelOps::ToNative(argb, f);
                alphaClass[i] = Kit::AlphaClass(argb);
                addClass[i] = (native[i] & 0xFFFFFF) == 0 ? 0 : 1;
            }
        Kit::BuildRunLengths(alphaClass.data(), w, h, alphaRuns.data());
        Kit::BuildRunLengths(addClass.data(), w, h, addRuns.data());
    }
    SD::Source Src(bool additive) const
    {
        return {native.data(), nullptr, additive ? addRuns.data() : alphaRuns.data(), w, h};
    }
};

// A surface-like buffer of one format filled with a pattern.
struct Surface {
    int32_t w, h, pitch;
    std::vector<uint32_t> store;
    PixelFormat format;
    Surface(Size s, const PixelFormat& f)
        : w(s.w), h(s.h), pitch((s.w * f.mBitsPerPixel / 8 + 3) & ~3), store(size_t(pitch / 4) * s.h), format(f)
    {
        for (size_t i = 0; i < store.size(); ++i)
            store[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
    }
    SD::Target T() { return SD::Target::FromBuffer(store.data(), pitch, w, h, format); }
};

const Color kModulate(255, 128, 64, 200);

enum class Op { kBlt, kBltColoured, kBltAdditive, kFill, kFillAlpha, kFillAdditive };

void Ours(benchmark::State& state, Op op, Size s, const Format& f)
{
    Sprite sprite(s, f.format);
    Surface dst(s, f.format);
    const SD::Placement at{0, 0, Rect(0, 0, s.w, s.h), false};
    const Rect all(0, 0, s.w, s.h);
    for (auto _ : state) {
        switch (op) {
        case Op::kBlt:
            SD::BltPremultiplied(dst.T(), sprite.Src(false), at, Color::White);
            break;
        case Op::kBltColoured:
            SD::BltPremultiplied(dst.T(), sprite.Src(false), at, kModulate);
            break;
        case Op::kBltAdditive:
            SD::BltAdditive(dst.T(), sprite.Src(true), at, Color::White);
            break;
        case Op::kFill:
            SD::FillNormal(dst.T(), all, Color(10, 200, 30));
            break;
        case Op::kFillAlpha:
            SD::FillNormal(dst.T(), all, Color(10, 200, 30, 100));
            break;
        case Op::kFillAdditive:
            SD::FillAdditive(dst.T(), all, Color(10, 200, 30, 100));
            break;
        }
        benchmark::DoNotOptimize(dst.store.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

// pixman's counterpart on the same buffers: OVER and ADD of the premultiplied sprite, OVER through
// a component-alpha solid mask for the colour, and box fills with SRC, OVER and ADD.
void Pixman(benchmark::State& state, Op op, Size s, const Format& f)
{
    Sprite sprite(s, PixelFormat::Argb8888());
    Surface dst(s, f.format);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, sprite.native.data(), s.w * 4);
    pixman_image_t* out = pixman_image_create_bits(f.pixman, s.w, s.h, dst.store.data(), dst.pitch);
    auto colour = [](const Color& c) {
        auto ch = [&](int v) { return uint16_t(v * c.mAlpha / 255 * 257); };
        return pixman_color_t{ch(c.mRed), ch(c.mGreen), ch(c.mBlue), uint16_t(c.mAlpha * 257)};
    };
    const pixman_color_t modulate = colour(kModulate);
    pixman_image_t* mask = pixman_image_create_solid_fill(&modulate);
    pixman_image_set_component_alpha(mask, 1);
    const pixman_box32_t box{0, 0, s.w, s.h};
    const pixman_color_t opaque = colour(Color(10, 200, 30));
    const pixman_color_t translucent = colour(Color(10, 200, 30, 100));
    for (auto _ : state) {
        switch (op) {
        case Op::kBlt:
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, out, 0, 0, 0, 0, 0, 0, s.w, s.h);
            break;
        case Op::kBltColoured:
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, out, 0, 0, 0, 0, 0, 0, s.w, s.h);
            break;
        case Op::kBltAdditive:
            pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, out, 0, 0, 0, 0, 0, 0, s.w, s.h);
            break;
        case Op::kFill:
            pixman_image_fill_boxes(PIXMAN_OP_SRC, out, &opaque, 1, &box);
            break;
        case Op::kFillAlpha:
            pixman_image_fill_boxes(PIXMAN_OP_OVER, out, &translucent, 1, &box);
            break;
        case Op::kFillAdditive:
            pixman_image_fill_boxes(PIXMAN_OP_ADD, out, &translucent, 1, &box);
            break;
        }
        benchmark::DoNotOptimize(dst.store.data());
    }
    pixman_image_unref(mask);
    pixman_image_unref(out);
    pixman_image_unref(src);
    Count(state, int64_t(s.w) * s.h);
}

// The same bytes written with memset: the store bound of a fill.
void Memset(benchmark::State& state, Size s, const Format& f)
{
    Surface dst(s, f.format);
    for (auto _ : state) {
        std::memset(dst.store.data(), 0x5A, dst.store.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(dst.store.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

// The same bytes copied with memcpy from a buffer of the destination's size: the memory bound of a
// blit that reads one buffer and writes the other.
void Memcpy(benchmark::State& state, Size s, const Format& f)
{
    Surface dst(s, f.format), src(s, f.format);
    for (auto _ : state) {
        std::memcpy(dst.store.data(), src.store.data(), dst.store.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(dst.store.data());
    }
    Count(state, int64_t(s.w) * s.h);
}

const std::pair<const char*, Op> kOps[] = {
    {"Blt", Op::kBlt},   {"BltColoured", Op::kBltColoured}, {"BltAdditive", Op::kBltAdditive},
    {"Fill", Op::kFill}, {"FillAlpha", Op::kFillAlpha},     {"FillAdditive", Op::kFillAdditive},
};

std::string Name(const char* who, const char* op, const Format& f, Size s)
{
    return std::string(who) + "/" + op + "/" + f.name + "/" + KitBench::SizeName(s);
}

// Registered before main runs the benchmarks.
[[maybe_unused]] const bool gRegistered = [] {
    for (const Format& f : kFormats)
        for (Size s : kSizes)
            for (const auto& [name, op] : kOps) {
                benchmark::RegisterBenchmark(Name("Surface", name, f, s).c_str(), Ours, op, s, f);
                benchmark::RegisterBenchmark(Name("SurfacePixman", name, f, s).c_str(), Pixman, op, s, f);
            }
    for (const Format& f : kFormats)
        for (Size s : kSizes) {
            benchmark::RegisterBenchmark(Name("Surface", "memset", f, s).c_str(), Memset, s, f);
            benchmark::RegisterBenchmark(Name("Surface", "memcpy", f, s).c_str(), Memcpy, s, f);
        }
    return true;
}();

}  // namespace

// Our surface operations against pixman's on the same buffers, at every size.
void PrintSurfaceRatios(const std::map<std::string, double>& rates)
{
    std::vector<KitBench::RatioRow> rows;
    for (const Format& f : kFormats)
        for (const auto& [name, op] : kOps) {
            const bool fill = op == Op::kFill || op == Op::kFillAlpha || op == Op::kFillAdditive;
            auto prefix = [&](const char* who, const char* what) {
                return std::string(who) + "/" + what + "/" + f.name;
            };
            rows.push_back({std::string(name) + " " + f.name, prefix("Surface", name), prefix("SurfacePixman", name),
                            prefix("Surface", fill ? "memset" : "memcpy")});
        }
    KitBench::PrintRatioTable("Surface operations against pixman", rates, rows);
}
