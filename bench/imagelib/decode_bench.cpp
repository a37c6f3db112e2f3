// Decoding throughput (Mpx/s) of each image reader on a 512 x 512 picture held in memory.
#include <benchmark/benchmark.h>

#include "imagelib/image_test_util.h"

#include <png.h>

namespace {

using namespace ImageTest;

constexpr int kSide = 512;

// A picture with smooth gradients and some noise, as sprites and backgrounds have.
std::vector<uint32_t> Picture()
{
    std::vector<uint32_t> px = Pattern(kSide, kSide);
    // The generator starts from a fixed seed, so every run and every format get the same picture;
    // the 0x070707 mask flips at most the low three bits of the three low bytes and leaves the top
    // byte as Pattern made it.
    uint32_t seed = 1;
    for (uint32_t& p : px) {
        seed = seed * 1103515245u + 12345u;
        p ^= (seed >> 16) & 0x070707;
    }
    return px;
}

Bytes TgaFile()
{
    Bytes pixels;
    // Each word goes out low byte first: byte 0, then bits 8, 16 and 24.
    for (uint32_t p : Picture())
        pixels.insert(pixels.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
    return MakeTga(kSide, kSide, 32, 0x28, pixels);
}

Bytes PngFile()
{
    Bytes rgba;
    // The word's bytes are written as bits 16, 8, 0, then 24, four samples per pixel to match
    // PNG_COLOR_TYPE_RGBA at 8 bits.
    for (uint32_t p : Picture())
        rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    return MakePng({kSide, kSide, PNG_COLOR_TYPE_RGBA, 8, false, rgba, {}, {}});
}

Bytes JpegFile()
{
    Bytes rgb;
    // Only the three low bytes are kept, three samples per pixel.
    for (uint32_t p : Picture())
        rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    return MakeJpeg(kSide, kSide, 3, rgb, 80);
}

Bytes GifFile()
{
    Bytes indices;
    std::vector<uint32_t> palette;
    // Each entry repeats its index in all three bytes, for example 0x40 gives 0x404040, so the
    // index byte below selects the matching grey.
    for (uint32_t i = 0; i < 256; ++i)
        palette.push_back(i * 0x010101u);
    for (uint32_t p : Picture())
        indices.push_back(uint8_t(p >> 8));
    return MakeGif({kSide, kSide, palette, {}, false, -1, 8, GifCompress(8, indices)});
}

Bytes Jpeg2000File()
{
    // Plane c holds byte c of every pixel, so plane 0 takes bits 0 to 7 and plane 3 bits 24 to 31.
    std::vector<std::vector<int>> planes(4);
    for (uint32_t p : Picture())
        for (int c = 0; c < 4; ++c)
            planes[size_t(c)].push_back(int((p >> (8 * c)) & 0xFF));
    return MakeJpeg2000(kSide, kSide, 8, planes, false);
}

void RunDecode(benchmark::State& state, decltype(&ImageLib::DecodeTGA) decoder, const Bytes& file)
{
    for (auto _ : state) {
        // A fresh stream each iteration makes every decode start at the beginning of the same
        // in-memory file, so the timing covers setup plus the whole decode.
        ImageLib::MemoryStream src(file.data(), file.size());
        auto image = decoder(src, "bench", ImageLib::SDecodeLimits{});
        benchmark::DoNotOptimize(image.get());
        // A failed decode marks the benchmark as errored; the loop still runs to its end.
        if (!image)
            state.SkipWithError("decoding failed");
    }
    // One item per pixel: 1000 iterations count 1000 × 262144 pixels.
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.counters["Mpx/s"] = benchmark::Counter(double(state.iterations()) * kSide * kSide / 1e6,
                                                 benchmark::Counter::kIsRate);
}

void BM_DecodeTGA(benchmark::State& state) { RunDecode(state, ImageLib::DecodeTGA, TgaFile()); }
void BM_DecodePNG(benchmark::State& state) { RunDecode(state, ImageLib::DecodePNG, PngFile()); }
void BM_DecodeJPEG(benchmark::State& state) { RunDecode(state, ImageLib::DecodeJPEG, JpegFile()); }
void BM_DecodeGIF(benchmark::State& state) { RunDecode(state, ImageLib::DecodeGIF, GifFile()); }
void BM_DecodeJPEG2000(benchmark::State& state) { RunDecode(state, ImageLib::DecodeJPEG2000, Jpeg2000File()); }

BENCHMARK(BM_DecodeTGA);
BENCHMARK(BM_DecodePNG);
BENCHMARK(BM_DecodeJPEG);
BENCHMARK(BM_DecodeGIF);
BENCHMARK(BM_DecodeJPEG2000);

}  // namespace

BENCHMARK_MAIN();
