// The level objects under load: the stress level (300 stick points, 250 stars, 50 push fields, 50 speed strips,
// a boss among 50 of the stars, 5 km of lines of every kind) in the whole game on the built data set, with the
// mouse held on the stick point nearest the drone so the drone orbits it. Real time: the level's load, game
// ticks run without drawing (rate and 99th percentile) and whole drawn 800x600 frames with the ticks they run.
// Budget: 100 ticks a second plus 60 frames a second with room to spare; the undrawn ticks again with the
// magnet active and the drone enraged. And the dressing of the stress level's lines (asteroids, wall pieces,
// flat tiles), the loader's BuildTerrain step, on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kezpak/pak.h"
#include "space/flow/board.h"
#include "space/flow/board_interim.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/game_main.h"
#include "space/flow/logo_sequence.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/lua_config.h"
#include "space/objects/compound_entity.h"
#include "space/objects/player_magnet.h"
#include "space/objects/player_interface.h"
#include "space/objects/terrain.h"
#include "space/world/animation.h"
#include "space/world/animation_detail.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kRunDir = KIT_GAME_RUN_DIR;
const char* const kLevel = "t_stress";
constexpr int kWarmUpdates = 50; // updates after the load before anything is measured

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The aim: the mouse on the stick point nearest the drone, the button held once the drone is launched; with
// no drone it stays put.
void Aim(CBoard& board)
{
    if (!gPlayerEntity)
        return;
    const Vector2 drone = gPlayerEntity->GetPos();
    // Stick points lie on a 500-unit grid from (-4750, -3500).
    const float x = std::clamp(std::round((drone.x + 4750.0f) / 500.0f), 0.0f, 19.0f) * 500.0f - 4750.0f;
    const float y = std::clamp(std::round((drone.y + 3500.0f) / 500.0f), 0.0f, 14.0f) * 500.0f - 3500.0f;
    const Vector2 screen = board.WorldToScreen(Vector2(x, y));
    board.SetMousePos(static_cast<int>(std::clamp(screen.x, 0.0f, 799.0f)),
                      static_cast<int>(std::clamp(screen.y, 0.0f, 599.0f)));
    // The start launches the drone when a press is released: until play begins, press and release in turn.
    if (GameState != EGS_Playing) {
        static int calls = 0;
        if (++calls % 20 < 10)
            board.SetFireHeld();
        else
            board.ClearFireHeld();
        return;
    }
    board.SetFireHeld();
}

// Runs the game to the stress level's load and calls `live` after every update from kWarmUpdates after it
// went live until `live` returns true; returns the load's real milliseconds.
double RunStressLevel(const std::function<bool(CGameApp&, CBoard&)>& live)
{
    KitTest::GameHarness game;
    game.UseDataFolder(kRunDir / "data");
    game.At(1, [](CGameApp&) { LogoSequence::Skip(); });
    Clock::time_point asked;
    int liveAt = -1;
    double loadMs = 0.0;
    game.CloseWhen([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        // The main menu holds the board paused: it goes whenever it shows.
        if (app.GetDialog(Menus::kMainMenuId))
            app.KillDialog(Menus::kMainMenuId);
        if (board->GetLoadState() != ELS_Live)
            return false;
        if (asked == Clock::time_point()) {
            if (app.mUpdateCount < 30)
                return false; // the menu level first
            board->SetPendingLevel(kLevel);
            asked = Clock::now();
            board->DoNextLevel(true);
            return false;
        }
        if (Game::gContext.LevelName != kLevel)
            return false;
        if (liveAt < 0) {
            loadMs = MillisecondsSince(asked);
            liveAt = app.mUpdateCount;
        }
        Aim(*board);
        return app.mUpdateCount >= liveAt + kWarmUpdates && live(app, *board);
    });
    game.SetUpdateLimit(100000);
    game.Run();
    for (const std::string& report : game.Reports())
        std::fprintf(stderr, "report: %s\n", report.c_str());
    return loadMs;
}

// From the request until the stress level is live.
void BM_StressLevelLoad(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(RunStressLevel([](CGameApp&, CBoard&) { return true; }) / 1000.0);
}
BENCHMARK(BM_StressLevelLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One game tick each, nothing drawn; the test run's per-tick world hash is left out.
void BM_StressTickUndrawn(benchmark::State& state)
{
    std::vector<double> ticks;
    RunStressLevel([&](CGameApp&, CBoard& board) {
        IGameRunObserver* observer = GetGameRunObserver();
        SetGameRunObserver(nullptr);
        for (auto _ : state) {
            Aim(board);
            const Clock::time_point start = Clock::now();
            board.Tick();
            const double ms = MillisecondsSince(start);
            ticks.push_back(ms);
            state.SetIterationTime(ms / 1000.0);
        }
        SetGameRunObserver(observer);
        return true;
    });
    if (ticks.empty())
        return;
    std::sort(ticks.begin(), ticks.end());
    double total = 0.0;
    for (double ms : ticks)
        total += ms;
    state.counters["ticks_per_s"] = 1000.0 * static_cast<double>(ticks.size()) / total;
    state.counters["p99_tick_ms"] = ticks[ticks.size() * 99 / 100];
    state.counters["max_tick_ms"] = ticks.back();
}
BENCHMARK(BM_StressTickUndrawn)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Keeps the drone powered up: the magnet asked active every second (a bonus while it runs is refused) and a
// star's worth of rage every tenth of a second, enough to stay above the rage threshold.
void PowerUp(int tick)
{
    if (!gPlayer)
        return;
    if (tick % 100 == 0)
        gPlayer->OnMagnetBonus();
    if (tick % 10 == 0)
        gPlayer->OnStarCollected();
}

bool MagnetActive()
{
    auto* drone = dynamic_cast<CCompoundEntity*>(gPlayerEntity);
    const CMagnet* magnet = drone ? drone->FindComponent<CMagnet>() : nullptr;
    return magnet && magnet->GetState() == CMagnet::eS_Active;
}

// The undrawn ticks again with the magnet active and the drone enraged (its rage dots, glow and the magnet's
// catch circle over the stress level's stars).
void BM_StressTickUndrawnPowered(benchmark::State& state)
{
    std::vector<double> ticks;
    int enraged = 0;
    int magnetActive = 0;
    RunStressLevel([&](CGameApp&, CBoard& board) {
        IGameRunObserver* observer = GetGameRunObserver();
        SetGameRunObserver(nullptr);
        int tick = 0;
        for (auto _ : state) {
            Aim(board);
            PowerUp(tick++);
            const Clock::time_point start = Clock::now();
            board.Tick();
            const double ms = MillisecondsSince(start);
            ticks.push_back(ms);
            state.SetIterationTime(ms / 1000.0);
            if (gPlayer && gPlayer->GetPowerMode() == 1)
                ++enraged;
            if (MagnetActive())
                ++magnetActive;
        }
        SetGameRunObserver(observer);
        return true;
    });
    if (ticks.empty())
        return;
    double total = 0.0;
    for (double ms : ticks)
        total += ms;
    std::sort(ticks.begin(), ticks.end());
    state.counters["ticks_per_s"] = 1000.0 * static_cast<double>(ticks.size()) / total;
    state.counters["p99_tick_ms"] = ticks[ticks.size() * 99 / 100];
    state.counters["enraged_share"] = static_cast<double>(enraged) / static_cast<double>(ticks.size());
    state.counters["magnet_share"] = static_cast<double>(magnetActive) / static_cast<double>(ticks.size());
}
BENCHMARK(BM_StressTickUndrawnPowered)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Whole framework updates of the running game at 800x600: each draws a frame with the ticks due (and the
// test run's world hash after each tick).
void BM_StressDrawnFrame(benchmark::State& state)
{
    constexpr int kFrames = 600;
    int frames = 0;
    int ticks = 0;
    double elapsed = 0.0;
    Clock::time_point start;
    int firstFrame = -1;
    int firstTick = 0;
    RunStressLevel([&](CGameApp&, CBoard& board) {
        if (firstFrame < 0) {
            start = Clock::now();
            firstFrame = board.GetFramesDrawn();
            firstTick = gTickCount;
            return false;
        }
        frames = board.GetFramesDrawn() - firstFrame;
        ticks = gTickCount - firstTick;
        if (frames < kFrames)
            return false;
        elapsed = MillisecondsSince(start);
        return true;
    });
    for (auto _ : state)
        state.SetIterationTime(frames > 0 ? elapsed / 1000.0 / frames : 0.0);
    state.counters["frames"] = frames;
    state.counters["ticks_per_frame"] = frames > 0 ? static_cast<double>(ticks) / frames : 0.0;
}
BENCHMARK(BM_StressDrawnFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// BuildTerrain over the stress level's lines, as the loader runs it after the line merge: the level's line
// sources and the manifest's animations loaded once, the scene emptied between runs (not timed).
void BM_StressBuildTerrain(benchmark::State& state)
{
    const fs::path old = fs::current_path();
    fs::current_path(kRunDir / "data");
    FILE* pak = std::fopen("../data.pak", "rb");
    KezPak::gPak = pak ? KezPak::OpenPak(pak) : nullptr;
    const bool ownsLua = !LuaConfig::gState;
    if (ownsLua)
        LuaConfig::Init();
    bool ready = KezPak::gPak != nullptr;
    {
        TextBuffer manifest(IO::ReadWholeFile("manifest.lua"));
        ready = ready && manifest;
        if (ready)
            Animation::LoadManifest(manifest.Get());
    }
    ready = ready && LoadToLUA((std::string("levels/") + kLevel + ".ld").c_str(), "LevelData", false);
    if (ready) {
        LuaConfig level;
        level.Open("LevelData");
        Physics::Lines.clear();
        Physics::LoadSourceData(level, Vector2(0, 0), nullptr);
        level.Close();
    }
    if (!ready) {
        state.SkipWithError("the built data set or its stress level is missing");
    } else {
        Game::gContext.Theme = "amber";
        // Animation lookups only stamp their definitions while a level loads, as on the loader thread.
        Animation::gLevelLoading = true;
        const BBox bounds = Physics::gCollisionBounds;
        size_t entities = 0;
        for (auto _ : state) {
            Scene::Init(BBox(bounds.minX - 500, bounds.minY - 500, bounds.maxX + 500, bounds.maxY + 500));
            const Clock::time_point start = Clock::now();
            Terrain::BuildTerrain();
            state.SetIterationTime(MillisecondsSince(start) / 1000.0);
            entities = Scene::Ents.size();
            Scene::Clear();
        }
        Animation::gLevelLoading = false;
        state.counters["entities"] = static_cast<double>(entities);
        Physics::Lines.clear();
    }
    Animation::AniDefs.clear();
    if (ownsLua)
        LuaConfig::Shutdown();
    if (KezPak::gPak)
        KezPak::ClosePak();
    fs::current_path(old);
}
BENCHMARK(BM_StressBuildTerrain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
