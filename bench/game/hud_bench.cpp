// Cost of the HUD per frame on the built data (its layout, fonts and bar pictures) with all ten messages
// running, a full ring of 64 floating numbers and both bars: one update, and one arrange-and-draw into an
// 800x600 memory image, in microseconds per frame.
#include <benchmark/benchmark.h>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_context.h"
#include "space/flow/hud.h"
#include "tests/game/player_double.h"

#include <filesystem>
#include <memory>

namespace {

struct SHudBench {
    SHudBench()
    {
        std::filesystem::current_path(KIT_GAME_DATA_STAGE);
        InstallImageCache();
        static const char* const kFonts[kNumGameFonts] = {"standard", "header", "hud", "couriernew8"};
        for (int i = 0; i < kNumGameFonts; ++i)
            LoadFont(kFonts[i], nullptr, i);
        screen.Create(800, 600);
        player.mStats.Score = 1234567;
        player.mHealth = 40;
        player.mRage = {30, 20, 60};
        gPlayer = &player;
        GameState = EGS_Playing;
        Game::gContext.ElapsedTicks = 12345;
        hud = std::make_unique<CHUD>();
        hud->StartLevel();
        Refill();
    }
    ~SHudBench()
    {
        hud.reset();
        gPlayer = nullptr;
        ClearImageCache();
        FreeFonts();
        std::filesystem::current_path(previous);
    }
    // Every message running and the ring full, as in the busiest frame of a level.
    void Refill()
    {
        hud->ShowStarComboScore(25, 12345);
        hud->ShowKillCombo(4, 0);
        hud->ShowRocketKill();
        hud->ShowWarning("Animation warning");
        hud->ShowBonusGain("Magnet");
        hud->ShowTutorialMessage("Hold the button to stick to a point", SColor(0xFFFFFFFFu), 5, 1);
        Game::gContext.StarsTotal = 12;
        hud->UpdateProgressHint();
        for (int i = 0; i < CHUD::kStatusRingSize; ++i)
            hud->AddStatusText(Vector2(static_cast<float>(i * 10 - 320), static_cast<float>(i * 7 - 200)), 500, "");
    }

    std::filesystem::path previous = std::filesystem::current_path();
    Kit::MemoryImage screen;
    GameTest::CPlayerDouble player;
    std::unique_ptr<CHUD> hud;
};

void BM_GameHudUpdate(benchmark::State& state)
{
    SHudBench bench;
    int frame = 0;
    for (auto _ : state) {
        bench.hud->Update(false);
        if (++frame % 100 == 0) {
            state.PauseTiming();
            bench.Refill();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_GameHudUpdate)->Unit(benchmark::kMicrosecond);

void BM_GameHudArrangeDraw(benchmark::State& state)
{
    SHudBench bench;
    Kit::Graphics graphics(&bench.screen);
    for (auto _ : state) {
        bench.hud->Draw(0x1FF, &graphics);
        bench.hud->DrawStatusTexts(&graphics, Vector2(0, 0), HUD_SCORE);
    }
}
BENCHMARK(BM_GameHudArrangeDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
