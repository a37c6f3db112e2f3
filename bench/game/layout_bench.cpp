// Cost of a HUD-like layout per frame with the game's own fonts: arranging it, and arranging and drawing it
// into an 800x600 memory image, in microseconds per frame, with the heap allocations each frame makes.
#include <benchmark/benchmark.h>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "space/flow/game_assets.h"
#include "space/ui/simple_layout.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <new>
#include <stdexcept>

#if defined(__GNUC__) && !defined(__clang__)
// GCC pairs the replaced operators below with its built-in ones and reports a mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// Process-wide tally of calls to the replaced operator new. It is atomic, so allocations on any
// thread add to it without a race. Benchmarks read it before and after their timed loop, so only
// the difference is reported.
std::atomic<int64_t> gAllocations{0};

}  // namespace

// Every allocation of the program is counted.
void* operator new(std::size_t size)
{
    // The count is taken before malloc, so a request that ends in bad_alloc is still counted.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like failure; a zero-byte request asks for one
    // byte instead.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Every block from the operator new above came from malloc, so free releases it. Deletes are not
// counted, so the tally is of allocations made, not of blocks alive.
void operator delete(void* p) noexcept { std::free(p); }
// The sized form ignores the size and frees like the unsized one.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// 15 panels and about 60 words, shaped like the game's score display.
const char* const kHud = R"(<panel width="100%" height="100%">
  <panel id="top" left="$:7 10;0" right="$:9 -10;0" top="$:7 0;6" height="40" image="bar" fill="true" fillcolor="60000000">
    <text id="score" p4="$:4 10;0" width="200" height="30" font="hud" align="4">Score 0</text>
    <text id="time" p5="$:5" width="200" height="30" font="hud" align="5">Time 00:00</text>
    <text id="stars" p6="$:6 -10;0" width="200" height="30" font="hud" align="6">Stars 0 of 0</text>
  </panel>
  <text id="combo" p8="@:2 0;10" width="300" height="30" font="header" align="8">Star combo x2</text>
  <text id="status" p2="$:2 0;-80" width="500" height="60" align="2" justify="true">Status line with a few words that wrap over two lines of the status panel</text>
  <panel id="messages" p1="$:1 10;-10" width="380" height="120" fill="true" fillcolor="40102030">
    <text id="m1" p7="$:7 6;4" width="370" height="20">^ffd040^Hint: hold the button to stick to a point</text>
    <text id="m2" p7="@:1 0;2" width="370" height="20">Magnet picked up</text>
    <text id="m3" p7="@:1 0;2" width="370" height="20">Door opened somewhere in the level</text>
    <text id="m4" p7="@:1 0;2" width="370" height="20" visible="false">Hidden message</text>
  </panel>
  <text id="kills" p3="$:3 -10;-10" width="200" height="24" font="hud" align="3">Kills 0</text>
  <image id="medal" p9="$:9 -10;56" image="medal" wsize="true"/>
  <text id="fps" p9="@:7 -8;0" width="80" height="16" font="system" align="9">60 fps</text>
</panel>)";

// Everything one HUD benchmark needs: a working directory holding the images and fonts, the loaded
// fonts, an 800x600 target and the parsed layout. Each benchmark builds its own fixture, so this
// setup runs outside the timed loop.
struct HudFixture {
    HudFixture()
    {
        // Paired with ClearImageCache in the destructor.
        InstallImageCache();
        // The HUD's images in a data folder of its own.
        std::filesystem::create_directories(folder);
        // From here on, the relative names "bar.png", "medal.png" and "fonts" resolve inside the
        // fixture's folder.
        std::filesystem::current_path(folder);
        // The fill counts below must match these sizes: 24 * 24 and 32 * 32 pixels.
        ImageLib::Image bar(24, 24), medal(32, 32);
        std::fill(bar.GetBits(), bar.GetBits() + 24 * 24, 0xC0FFFFFFu);
        std::fill(medal.GetBits(), medal.GetBits() + 32 * 32, 0xFFFFD040u);
        if (!ImageLib::WritePNGImage("bar.png", bar) || !ImageLib::WritePNGImage("medal.png", medal))
            throw std::runtime_error("cannot write the HUD images");
        // The game's fonts as this build tree staged them.
        std::filesystem::copy(std::filesystem::path(KIT_GAME_DATA_STAGE) / "fonts", folder / "fonts",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // The position of each name is the slot number i that LoadFont receives.
        static const char* const kFonts[kNumGameFonts] = {"standard", "header", "hud", "couriernew8"};
        for (int i = 0; i < kNumGameFonts; ++i)
            LoadFont(kFonts[i], nullptr, i);
        screen.Create(800, 600);
        // The result is unused, so any work GetBits does on first use happens here rather than in
        // a timed frame.
        screen.GetBits();
        layout = UI::LoadLayout(kHud, &UI::gKitLayoutHelper, nullptr);
        // The texts are filled before the first arrange, so frames are measured with "Score
        // 123456" and "Time 03:14" rather than the placeholders.
        layout->FindPanel("score")->SetTextF("Score %d", 123456);
        layout->FindPanel("time")->SetTextF("Time %02d:%02d", 3, 14);
    }
    ~HudFixture()
    {
        ClearImageCache();
        FreeFonts();
        // The working directory is restored before the folder it points into is deleted.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    // Member initializers run before the constructor body, so this captures the directory from
    // before current_path is changed.
    std::filesystem::path previous = std::filesystem::current_path();
    // The folder has a fixed name, so a leftover one from an earlier run is reused;
    // create_directories accepts it and the font copy overwrites.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_game_layout";
    Kit::MemoryImage screen;
    // Members are destroyed after the destructor body, so the layout outlives FreeFonts and
    // ClearImageCache.
    std::unique_ptr<UI::ILayout> layout;
};

// Reports the allocations made since the count before the timed loop, per frame.
void CountAllocations(benchmark::State& state, int64_t before)
{
    // kAvgIterations divides the total by the iteration count: 3000 allocations over 1000 frames
    // reports 3.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_HudArrange(benchmark::State& state)
{
    HudFixture hud;
    // Untimed first arrange, so whatever it allocates once is left out of the per-frame count.
    hud.layout->Arrange(&UI::gKitLayoutHelper, nullptr);
    const int64_t before = gAllocations.load();
    for (auto _ : state)
        hud.layout->Arrange(&UI::gKitLayoutHelper, nullptr);
    CountAllocations(state, before);
}
BENCHMARK(BM_HudArrange)->Unit(benchmark::kMicrosecond);

void BM_HudArrangeDraw(benchmark::State& state)
{
    HudFixture hud;
    Kit::Graphics graphics(&hud.screen);
    // The renderer is global and points at this function's local graphics object, so it is set
    // back to null at the end.
    UI::gKitRender.SetGraphics(&graphics);
    hud.layout->Arrange(&UI::gKitLayoutHelper, nullptr);
    hud.layout->Draw(&UI::gKitRender);
    const int64_t before = gAllocations.load();
    for (auto _ : state) {
        hud.layout->Arrange(&UI::gKitLayoutHelper, nullptr);
        hud.layout->Draw(&UI::gKitRender);
    }
    CountAllocations(state, before);
    UI::gKitRender.SetGraphics(nullptr);
}
BENCHMARK(BM_HudArrangeDraw)->Unit(benchmark::kMicrosecond);

// As the HUD does: new texts every frame, then arrange and draw.
void BM_HudSetTextsArrangeDraw(benchmark::State& state)
{
    HudFixture hud;
    Kit::Graphics graphics(&hud.screen);
    UI::gKitRender.SetGraphics(&graphics);
    // Looked up once, so FindPanel stays out of the timed frames.
    UI::IPanel* score = hud.layout->FindPanel("score");
    hud.layout->Arrange(&UI::gKitLayoutHelper, nullptr);
    hud.layout->Draw(&UI::gKitRender);
    int frame = 0;
    const int64_t before = gAllocations.load();
    for (auto _ : state) {
        // ++frame gives a new text every frame ("Score 1", "Score 2", ...), so each frame lays out
        // a changed string.
        score->SetTextF("Score %d", ++frame);
        hud.layout->Arrange(&UI::gKitLayoutHelper, nullptr);
        hud.layout->Draw(&UI::gKitRender);
    }
    CountAllocations(state, before);
    UI::gKitRender.SetGraphics(nullptr);
}
BENCHMARK(BM_HudSetTextsArrangeDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which runs the three benchmarks registered above.
BENCHMARK_MAIN();
