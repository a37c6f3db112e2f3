// The vector paths of the surface fills and blits against the pixel-by-pixel paths over random
// pixels, colours, sizes and placements on every surface format: a blit against the mirrored blit
// of the mirrored source, a fill against the same fill one column at a time (the mirrored and the
// one-column forms never take the vector lanes). KIT_NO_SIMD and KIT_NO_AVX2 pick the kernels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "framework/graphics/pixel_format.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/run_length.h"
#include "framework/graphics/surface_draw.h"

namespace {

using Kit::Color;
using Kit::PixelFormat;
using Kit::Rect;
namespace SD = Kit::SurfaceDraw;

struct NamedFormat {
    const char* name;
    PixelFormat format;
};
const NamedFormat kFormats[] = {
    {"rgb32", PixelFormat::Argb8888()},
    {"bgr32", PixelFormat{{32, 0xFF, 0xFF00, 0xFF0000}, 8, 8, 8, 0, 8, 16}},
    {"565", PixelFormat::Rgb565()},
    {"555", PixelFormat::Rgb555()},
};

// A w x h surface in 32-bit words (16-bit formats use the low halves' bytes as they fall), rows
// padded to a whole word.
struct Surface {
    PixelFormat f;
    int32_t w, h, pitch;
    std::vector<uint32_t> store;
    Surface(const PixelFormat& format, int32_t width, int32_t height, std::mt19937& rng)
        : f(format), w(width), h(height), pitch((width * format.mBitsPerPixel / 8 + 3) & ~3),
          store(size_t(pitch / 4) * height)
    {
        for (uint32_t& v : store)
            v = rng();
    }
    SD::Target T() { return SD::Target::FromBuffer(store.data(), pitch, w, h, f); }
};

// Native source values with their run lengths; Flipped() is the same image mirrored left to right.
struct Source {
    int32_t w, h;
    std::vector<uint32_t> values;
    std::vector<uint8_t> runs;
    bool additive;
    Source(int32_t width, int32_t height, std::vector<uint32_t> v, bool additiveRuns)
        : w(width), h(height), values(std::move(v)), runs(values.size()), additive(additiveRuns)
    {
        std::vector<uint8_t> classes(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            classes[i] = additive ? ((values[i] & 0xFFFFFF) == 0 ? 0 : 1) : Kit::AlphaClass(values[i]);
        Kit::BuildRunLengths(classes.data(), w, h, runs.data());
    }
    Source Flipped() const
    {
        std::vector<uint32_t> v(values.size());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                v[size_t(y) * w + x] = values[size_t(y) * w + (w - 1 - x)];
        return Source(w, h, v, additive);
    }
    SD::Source S() const { return {values.data(), nullptr, runs.data(), w, h}; }
};

// Source pixels: runs of transparent, opaque and translucent premultiplied values, black runs for
// the additive classes, and now and then raw words that are not premultiplied at all.
std::vector<uint32_t> RandomNative(std::mt19937& rng, const PixelFormat& f, size_t n)
{
    std::vector<uint32_t> out;
    while (out.size() < n) {
        const uint32_t kind = rng() % 5;
        const size_t run = 1 + rng() % 12;
        for (size_t i = 0; i < run && out.size() < n; ++i) {
            const uint32_t argb = rng();
            switch (kind) {
            case 0:
                out.push_back(0);
                break;
            case 1:
                out.push_back(Kit::PixelOps::ToNative(argb | 0xFF000000u, f));
                break;
            case 2:
                out.push_back(f.mBitsPerPixel == 32 ? rng() : Kit::PixelOps::ToNative(argb, f));
                break;
            default:
                out.push_back(Kit::PixelOps::ToNative(argb, f));
                break;
            }
        }
    }
    return out;
}

Color RandomColor(std::mt19937& rng)
{
    switch (rng() % 4) {
    case 0:
        return Color::White;
    case 1: {
        const int grey = int(rng() % 256);
        return Color(grey, grey, grey, int(rng() % 256));
    }
    case 2:
        return Color(int(rng() % 256), int(rng() % 256), int(rng() % 256), 255);
    default:
        return Color(int(rng() % 256), int(rng() % 256), int(rng() % 256), int(rng() % 256));
    }
}

TEST(SurfaceLanes, BlitsMatchThePixelByPixelPath)
{
    std::mt19937 rng(4901);
    for (const NamedFormat& nf : kFormats)
        for (int round = 0; round < 300; ++round) {
            const int32_t w = 1 + int32_t(rng() % 70), h = 1 + int32_t(rng() % 3);
            const int32_t tw = 1 + int32_t(rng() % 80), th = 4;
            const int op = int(rng() % 3);
            const Source src(w, h, RandomNative(rng, nf.format, size_t(w) * h), op == 1);
            const Source flipped = src.Flipped();
            const Color color = RandomColor(rng);
            const int32_t rx = int32_t(rng() % w), rw = 1 + int32_t(rng() % (w - rx));
            const Rect r(rx, 0, rw, h);
            const Rect rFlipped(w - rx - rw, 0, rw, h);
            const int32_t x = int32_t(rng() % (tw + 8)) - 4, y = int32_t(rng() % 2);
            Surface a(nf.format, tw, th, rng);
            Surface b = a;
            auto blit = [&](Surface& t, const Source& s, const Rect& part, bool mirrored) {
                const SD::Placement at{x, y, part, mirrored};
                if (op == 0)
                    SD::BltPremultiplied(t.T(), s.S(), at, color);
                else if (op == 1)
                    SD::BltAdditive(t.T(), s.S(), at, color);
                else
                    SD::BltCopy(t.T(), s.S(), at, rng() % 2 == 0);
            };
            const uint32_t seed = rng();
            rng.seed(seed);
            blit(a, src, r, false);
            rng.seed(seed);
            blit(b, flipped, rFlipped, true);
            ASSERT_EQ(a.store, b.store) << nf.name << " round " << round << " op " << op << " colour "
                                        << color.mRed << "," << color.mGreen << "," << color.mBlue << ","
                                        << color.mAlpha << " width " << rw;
        }
}

TEST(SurfaceLanes, FillsMatchTheOneColumnFill)
{
    std::mt19937 rng(4902);
    for (const NamedFormat& nf : kFormats)
        for (int round = 0; round < 200; ++round) {
            const int32_t tw = 1 + int32_t(rng() % 90), th = 3;
            Surface a(nf.format, tw, th, rng);
            Surface b = a;
            const Color color = RandomColor(rng);
            const bool additive = rng() % 2 == 0;
            const int32_t rx = int32_t(rng() % tw), rw = 1 + int32_t(rng() % (tw - rx));
            auto fill = [&](Surface& t, const Rect& rect) {
                if (additive)
                    SD::FillAdditive(t.T(), rect, color);
                else
                    SD::FillNormal(t.T(), rect, color);
            };
            fill(a, Rect(rx, 0, rw, th));
            for (int32_t col = rx; col < rx + rw; ++col)
                fill(b, Rect(col, 0, 1, th));
            ASSERT_EQ(a.store, b.store) << nf.name << " round " << round << (additive ? " additive" : " normal")
                                        << " width " << rw;
        }
}

}  // namespace
