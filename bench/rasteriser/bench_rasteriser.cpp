// Throughput of the triangle rasteriser per filler family, geometry, filter and destination format
// (Mpx/s and triangles/s) on an 800x600 frame, with Mesa's llvmpipe on one thread as a reference
// where it is built in, and memcpy of the same rows as the memory bound; prints the ratios (the
// median of repeated runs) at the three sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/rasteriser/rasteriser.h"

#ifdef KIT_BENCH_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#endif

namespace {

// Every case draws into a frame of this size: RunKit's screen, RunMemcpy's buffers and Mesa's
// buffer. S_SCREEN's single quad covers it exactly.
constexpr int32_t kScreenW = 800;
constexpr int32_t kScreenH = 600;

// RunKit and RunMesa branch on Family as follows. F_COPY uses opaque texels, and Mesa draws it
// without blending. F_ALPHA uses translucent texels under a white colour. F_MODULATE uses
// translucent texels times the colour (255, 200, 100, 180). F_GOURAUD uses no texture and
// interpolates the per-vertex colours.
enum Family { F_COPY, F_ALPHA, F_MODULATE, F_GOURAUD };
enum Shape { S_SPRITE32, S_ROTATED256, S_SCREEN };

// Indexed by Family and Shape. These strings become segments of benchmark names that RatioReporter
// splits at '/', so they must not contain '/'.
const char* const kFamilyNames[] = {"copy", "texel_alpha", "modulate", "gouraud"};
const char* const kShapeNames[] = {"sprite32", "rotated256", "screen"};
// The size each shape's quads have, for the ratio table.
const char* const kShapeSizes[] = {"32x32", "256x256", "800x600"};

// RunKit passes the four vertices as a two-triangle strip. RunMesa splits them into the triangles
// 0,1,2 and 1,3,2.
struct Quad {
    Kit::TriangleVertex v[4];  // strip order: top-left, top-right, bottom-left, bottom-right
};

// The quads one iteration draws, and the pixels they cover.
std::vector<Quad> MakeQuads(Shape shape, double& pixels)
{
    std::vector<Quad> quads;
    // Rotates the corners of a w x h rectangle by angle radians about its centre (cx, cy). For
    // example, w = h = 32 at (24, 24) with angle 0 spans 8..40 on both axes. The uv values span
    // the whole texture, and the corner colours differ in colour and alpha, so Gouraud
    // interpolation and blending have real work.
    auto add = [&](double cx, double cy, double w, double h, double angle) {
        Quad q;
        const double c = std::cos(angle), s = std::sin(angle);
        const double corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        const uint32_t colors[4] = {0xFFFF0000u, 0xC000FF00u, 0x800000FFu, 0xFFFFFFFFu};
        for (int i = 0; i < 4; ++i) {
            q.v[i].x = static_cast<float>(cx + c * corners[i][0] - s * corners[i][1]);
            q.v[i].y = static_cast<float>(cy + s * corners[i][0] + c * corners[i][1]);
            q.v[i].u = uv[i][0];
            q.v[i].v = uv[i][1];
            q.v[i].color = colors[i];
        }
        quads.push_back(q);
    };
    switch (shape) {
    case S_SPRITE32:
        // A 16 x 16 grid at a pitch of 48 x 36. The last quad is centred at (744, 564) and spans
        // 728..760 by 548..580, inside the frame.
        for (int i = 0; i < 256; ++i)
            add(24 + (i % 16) * 48, 24 + (i / 16) * 36, 32, 32, 0);
        // The nominal covered area, without edge-rule effects: 256 * 1024 = 262144 pixels.
        pixels = 256.0 * 32 * 32;
        break;
    case S_ROTATED256:
        // Inside the frame at every angle (half the diagonal is 181 pixels).
        for (int i = 0; i < 4; ++i)
            add(190 + (i % 2) * 420, 181 + (i / 2) * 238, 256, 256, 0.5 + i * 0.3);
        // Rotation does not change area, so four quads cover 4 * 65536 = 262144 pixels, the same
        // as the sprite grid.
        pixels = 4.0 * 256 * 256;
        break;
    case S_SCREEN:
        add(kScreenW / 2.0, kScreenH / 2.0, kScreenW, kScreenH, 0);
        pixels = static_cast<double>(kScreenW) * kScreenH;
        break;
    }
    return quads;
}

std::vector<uint32_t> MakeTexels(int32_t size, bool translucent)
{
    // Alpha is in the top byte. When translucent, it ramps across x: with size 32, x = 16 gives 16
    // * 255 / 32 = 127. The colour bytes are the low bits of x*7 and y*5, and the low byte is
    // fixed at 0x40.
    std::vector<uint32_t> texels(static_cast<size_t>(size) * size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            uint32_t alpha = translucent ? static_cast<uint32_t>((x * 255) / size) : 255u;
            texels[static_cast<size_t>(y * size + x)] =
                (alpha << 24) | (static_cast<uint32_t>(x * 7) & 0xFF) << 16 | (static_cast<uint32_t>(y * 5) & 0xFF) << 8 | 0x40u;
        }
    return texels;
}

// Both counters use kIsRate, so they are divided by the elapsed time. tri/s counts two triangles
// per quad, so sprite32 gives 512 triangles per iteration.
void SetCounters(benchmark::State& state, double pixels, size_t quads)
{
    const double iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(pixels * iterations));
    state.counters["Mpx/s"] = benchmark::Counter(pixels * iterations * 1e-6, benchmark::Counter::kIsRate);
    state.counters["tri/s"] = benchmark::Counter(2.0 * static_cast<double>(quads) * iterations, benchmark::Counter::kIsRate);
}

// Texture, screen and clip are built once, outside the timed loop. Every iteration redraws into
// the same screen, so blending families compose onto the previous iteration's pixels. The rows are
// kScreenW * 4 bytes apart.
void RunKit(benchmark::State& state, Family family, Shape shape, bool filter, int32_t format)
{
    double pixels = 0;
    const std::vector<Quad> quads = MakeQuads(shape, pixels);
    // S_SCREEN also uses the 256-texel texture, so it is stretched over the whole 800x600 frame.
    const int32_t texSize = shape == S_SPRITE32 ? 32 : 256;
    const std::vector<uint32_t> texels = MakeTexels(texSize, family != F_COPY);
    // The flag is set for every family except F_COPY, matching the translucent texels that
    // MakeTexels produced.
    const Kit::RasterSource texture{texels.data(), texSize, texSize, family != F_COPY};
    // Filled with an opaque colour so that blending starts from a known destination.
    std::vector<uint32_t> screen(static_cast<size_t>(kScreenW) * kScreenH, 0xFF203040u);
    const Kit::Rect clip(0, 0, kScreenW, kScreenH);
    const Kit::Color color = family == F_MODULATE ? Kit::Color(255, 200, 100, 180) : Kit::Color::White;
    for (auto _ : state) {
        for (const Quad& q : quads)
            Kit::RasterizeTriangleStripSource(clip, color, q.v, 4, family == F_GOURAUD ? nullptr : &texture, screen.data(),
                                              kScreenW * 4, format, filter, family == F_GOURAUD);
        // Together, these stop the compiler from treating the screen writes as dead.
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, pixels, quads.size());
}

// memcpy of the rows the shape's quads cover (as if unrotated), from a buffer of the frame's size
// into the frame: the memory bound of a filler that writes those pixels from a texture.
void RunMemcpy(benchmark::State& state, Shape shape)
{
    double pixels = 0;
    const std::vector<Quad> quads = MakeQuads(shape, pixels);
    // A side of 0 means S_SCREEN, which copies the full frame.
    const int32_t side = shape == S_SPRITE32 ? 32 : shape == S_ROTATED256 ? 256 : 0;
    const int32_t w = side ? side : kScreenW, h = side ? side : kScreenH;
    std::vector<uint32_t> from(static_cast<size_t>(kScreenW) * kScreenH, 0x80402010u);
    std::vector<uint32_t> screen(from.size(), 0xFF203040u);
    for (auto _ : state) {
        for (const Quad& q : quads) {
            // The quad's rows from its first corner, moved into the frame where it reaches out.
            const auto x = static_cast<size_t>(std::clamp(static_cast<int32_t>(q.v[0].x), 0, kScreenW - w));
            const auto y0 = static_cast<size_t>(std::clamp(static_cast<int32_t>(q.v[0].y), 0, kScreenH - h));
            for (size_t y = y0; y < y0 + static_cast<size_t>(h); ++y)
                std::memcpy(screen.data() + y * kScreenW + x, from.data() + y * kScreenW + x, static_cast<size_t>(w) * 4);
        }
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, pixels, quads.size());
}

#ifdef KIT_BENCH_OSMESA
// Mesa's software renderer on one thread, drawing the same quads with the matching GL state.
struct MesaContext {
    // Stays null if creation or OSMesaMakeCurrent fails. RunMesa checks this and skips the case.
    OSMesaContext context = nullptr;
    std::vector<uint32_t> buffer;
    MesaContext() : buffer(static_cast<size_t>(kScreenW) * kScreenH)
    {
        // Set before the context is created, so the renderer sees it when it starts.
        setenv("LP_NUM_THREADS", "0", 1);  // rasterise on the calling thread only
        // The BGRA colour buffer is requested with no depth, stencil or accumulation bits.
        context = OSMesaCreateContextExt(OSMESA_BGRA, 0, 0, 0, nullptr);
        // The context renders into buffer. The destructor body destroys the context before the
        // members are freed, so buffer outlives it.
        if (context && !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, kScreenW, kScreenH)) {
            OSMesaDestroyContext(context);
            context = nullptr;
        }
    }
    ~MesaContext()
    {
        if (context)
            OSMesaDestroyContext(context);
    }
    // A copy would destroy the same context twice.
    MesaContext(const MesaContext&) = delete;
    MesaContext& operator=(const MesaContext&) = delete;
};

MesaContext& Mesa()
{
    // A function-local static, created on the first RunMesa call. Every Mesa case then shares this
    // one context, which is made current once.
    static MesaContext mesa;
    return mesa;
}

void RunMesa(benchmark::State& state, Family family, Shape shape, bool filter)
{
    if (!Mesa().context) {
        // RatioReporter skips runs with error_occurred, so these cases drop out of the ratio
        // table.
        state.SkipWithError("no OSMesa context");
        return;
    }
    double pixels = 0;
    const std::vector<Quad> quads = MakeQuads(shape, pixels);
    const int32_t texSize = shape == S_SPRITE32 ? 32 : 256;
    const std::vector<uint32_t> texels = MakeTexels(texSize, family != F_COPY);
    glViewport(0, 0, kScreenW, kScreenH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom = kScreenH and top = 0 make y grow downward. The quads' pixel coordinates therefore
    // land where RunKit puts them.
    glOrtho(0, kScreenW, kScreenH, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // GL_BGRA with unsigned bytes reads each uint32 texel byte by byte, so on little-endian hosts
    // alpha is the top byte, as MakeTexels builds it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texSize, texSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    const GLint mode = filter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    // Modulating by white leaves the texels unchanged for copy and texel_alpha, which matches
    // RunKit's white colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (family == F_GOURAUD)
        glDisable(GL_TEXTURE_2D);
    else
        glEnable(GL_TEXTURE_2D);
    // Copy is drawn opaque. The other families blend source over destination, as RunKit's fillers
    // do with translucent texels.
    if (family == F_COPY) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Vertices are re-sent in immediate mode each iteration. glFinish makes the timed loop wait
    // until rasterisation is done, not just submitted.
    for (auto _ : state) {
        glBegin(GL_TRIANGLES);
        for (const Quad& q : quads) {
            // Splits the strip into the two triangles 0,1,2 and 1,3,2.
            for (int index : {0, 1, 2, 1, 3, 2}) {
                const Kit::TriangleVertex& v = q.v[index];
                if (family == F_GOURAUD)
                    glColor4ub(static_cast<GLubyte>(v.color >> 16), static_cast<GLubyte>(v.color >> 8), static_cast<GLubyte>(v.color),
                               static_cast<GLubyte>(v.color >> 24));
                else if (family == F_MODULATE)
                    glColor4ub(255, 200, 100, 180);
                else
                    glColor4ub(255, 255, 255, 255);
                glTexCoord2f(v.u, v.v);
                glVertex2f(v.x, v.y);
            }
        }
        glEnd();
        glFinish();
    }
    // Deleted after each run, because every run of a Mesa case creates a new texture in the shared
    // context.
    glDeleteTextures(1, &tex);
    SetCounters(state, pixels, quads.size());
}
#endif

// Prints each case, then the ratio of our fillers' Mpx/s to llvmpipe's for the same case at each of
// the three sizes, beside the memcpy bound of that size; with --benchmark_repetitions the medians.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Only runs that carry Mpx/s and had no error are kept. Plain runs go to mRates, where a later
    // repetition overwrites an earlier one. Median aggregates go to mMedians under the same run
    // name.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("Mpx/s");
            if (it == run.counters.end() || run.error_occurred)
                continue;
            if (run.run_type != Run::RT_Aggregate)
                mRates[run.run_name.str()] = it->second.value;
            else if (run.aggregate_name == "median")
                mMedians[run.run_name.str()] = it->second.value;
        }
    }
    // Runs after all cases. Medians replace the per-run rates, so with repetitions the table shows
    // medians; without them it shows the single run.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, rate] : mMedians)
            mRates[name] = rate;
        bool header = false;
        // std::map iterates in name order, so rows come out sorted by family, shape, filter and
        // format.
        for (const auto& [name, rate] : mRates) {
            if (name.rfind("kit/", 0) != 0)
                continue;
            // kit/<family>/<shape>/<filter>/<format> against mesa/<family>/<shape>/<filter>
            std::string key = name.substr(4);
            // For example, kit/copy/sprite32/nearest/8888 becomes copy/sprite32/nearest and is
            // looked up as mesa/copy/sprite32/nearest. Both formats therefore compare against the
            // same Mesa row.
            key = key.substr(0, key.rfind('/'));
            auto mesa = mRates.find("mesa/" + key);
            // No row is printed when Mesa is not built, was skipped or reported zero, which also
            // avoids dividing by zero.
            if (mesa == mRates.end() || mesa->second <= 0)
                continue;
            // Takes the segment between the first and second '/'. In copy/sprite32/nearest, the
            // slashes are at 4 and 13, so substr(5, 8) gives sprite32.
            const std::string shape = key.substr(key.find('/') + 1, key.find('/', key.find('/') + 1) - key.find('/') - 1);
            const char* size = "";
            double bound = 0;
            // The bound stays 0 when no memcpy rate exists for the shape, and then the last column
            // prints 0.
            for (int i = S_SPRITE32; i <= S_SCREEN; ++i)
                if (shape == kShapeNames[i]) {
                    size = kShapeSizes[i];
                    if (auto m = mRates.find(std::string("memcpy/") + kShapeNames[i]); m != mRates.end())
                        bound = m->second;
                }
            if (!header) {
                std::printf("\n%-44s %-8s %10s %10s %7s %10s %7s\n", "case", "size", "Mpx/s", "llvmpipe", "ratio",
                            "memcpy", "of it");
                header = true;
            }
            // A ratio above 1 means our filler beats llvmpipe. Rows below 1 are flagged.
            std::printf("%-44s %-8s %10.1f %10.1f %7.2f %10.1f %7.2f%s\n", name.c_str(), size, rate, mesa->second,
                        rate / mesa->second, bound, bound > 0 ? rate / bound : 0.0,
                        rate < mesa->second ? "  below the reference" : "");
        }
    }

private:
    // Both maps are keyed by the full benchmark name.
    std::map<std::string, double> mRates, mMedians;
};

void RegisterAll()
{
    // Registers 3 memcpy cases, then 21 family/shape/filter combinations: three textured families
    // × 3 shapes × 2 filters, plus Gouraud × 3 shapes. Each combination gets two kit cases (42 in
    // all) and, when Mesa is built, one mesa case.
    for (int shape = S_SPRITE32; shape <= S_SCREEN; ++shape)
        benchmark::RegisterBenchmark((std::string("memcpy/") + kShapeNames[shape]).c_str(),
                                     [=](benchmark::State& state) { RunMemcpy(state, static_cast<Shape>(shape)); });
    for (int family = F_COPY; family <= F_GOURAUD; ++family) {
        for (int shape = S_SPRITE32; shape <= S_SCREEN; ++shape) {
            for (bool filter : {false, true}) {
                if (family == F_GOURAUD && filter)
                    continue;  // no texture to filter
                std::string base = std::string(kFamilyNames[family]) + "/" + kShapeNames[shape] + "/" + (filter ? "bilinear" : "nearest");
                // The format value goes straight to RasterizeTriangleStripSource. The name suffix
                // is derived from it, and the reporter strips that suffix again.
                for (int32_t format : {0x8888, 0x888}) {
                    std::string name = "kit/" + base + (format == 0x8888 ? "/8888" : "/888");
                    // The lambda captures the loop variables by value, so each registered case
                    // keeps its own parameters.
                    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                        RunKit(state, static_cast<Family>(family), static_cast<Shape>(shape), filter, format);
                    });
                }
#ifdef KIT_BENCH_OSMESA
                benchmark::RegisterBenchmark(("mesa/" + base).c_str(), [=](benchmark::State& state) {
                    RunMesa(state, static_cast<Family>(family), static_cast<Shape>(shape), filter);
                });
#endif
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Cases must be registered before RunSpecifiedBenchmarks. Initialize consumes the benchmark
    // flags such as --benchmark_repetitions.
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    // Passed as the display reporter, so the ratio table prints from Finalize after the usual
    // console output.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
