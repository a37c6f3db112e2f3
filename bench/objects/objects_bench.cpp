// The level objects under load: the stress level (300 stick points, 250 stars, 50 push fields, 50 speed strips,
// a boss among 50 of the stars, 5 km of lines of every kind) in the whole game on the built data set, with the
// mouse held on the stick point nearest the drone so the drone orbits it. Real time: the level's load, game
// ticks run without drawing (rate and 99th percentile) and whole drawn 800x600 frames with the ticks they run.
// Budget: 100 ticks a second plus 60 frames a second with room to spare; the undrawn ticks again with the
// magnet active and the drone enraged. And the dressing of the stress level's lines (asteroids, wall pieces,
// flat tiles), the loader's BuildTerrain step, on its own. The load again on the stress level tiled 2 x 2 (four
// times the entities), printed as "4x load ratio" to the plain load: a load that grows linearly gives about 4.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "kezpak/pak.h"
#include "space/flow/board.h"
#include "space/ui/dialog_descriptions.h"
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

// The built set's archive open and the configuration Lua state made while it lives, with the data folder as the
// current folder, as the loader thread sees them; what it opened it closes again.
class CBuiltDataScope {
public:
    explicit CBuiltDataScope(const fs::path& dataFolder = kRunDir / "data")
        : mOldFolder(fs::current_path()), mOwnsLua(!LuaConfig::gState)
    {
        fs::current_path(dataFolder);
        FILE* pak = std::fopen("../data.pak", "rb");
        KezPak::gPak = pak ? KezPak::OpenPak(pak) : nullptr;
        if (mOwnsLua)
            LuaConfig::Init();
    }
    ~CBuiltDataScope()
    {
        if (mOwnsLua)
            LuaConfig::Shutdown();
        if (KezPak::gPak)
            KezPak::ClosePak();
        fs::current_path(mOldFolder);
    }
    CBuiltDataScope(const CBuiltDataScope&) = delete;
    CBuiltDataScope& operator=(const CBuiltDataScope&) = delete;

    bool Ready() const { return KezPak::gPak != nullptr; }

private:
    fs::path mOldFolder;
    bool mOwnsLua;
};

// Tiles the level text in LevelSource n x n, n given first: every element once per tile, shifted by whole
// level sizes (12000 x 9000 units, the stress level's border) and renamed with "_t<tile>", the drone start
// in the first tile only. The text of the tiled level is left in TiledLevel.Text.
const char* const kTileScript = R"(
local source = LevelSource
local function copy(value)
  if type(value) ~= "table" then return value end
  local result = {}
  for key, item in pairs(value) do result[key] = copy(item) end
  return result
end
local function shift(points, dx, dy)
  for _, point in ipairs(points) do point[1] = point[1] + dx; point[2] = point[2] + dy end
end
local tiled = { Splines = {}, Spheres = {}, Lines = {} }
for ty = 0, n - 1 do
  for tx = 0, n - 1 do
    local dx, dy, tile = tx * 12000, ty * 9000, ty * n + tx
    local function add(list, element)
      element.Name = element.Name .. "_t" .. tile
      table.insert(tiled[list], element)
    end
    for _, spline in ipairs(source.Splines or {}) do
      local element = copy(spline)
      for _, line in ipairs(element.Lines) do shift(line, dx, dy) end
      add("Splines", element)
    end
    for _, sphere in ipairs(source.Spheres or {}) do
      if tile == 0 or not sphere.Name:find("^start_") then
        local element = copy(sphere)
        element.Transform[10] = element.Transform[10] + dx
        element.Transform[11] = element.Transform[11] + dy
        add("Spheres", element)
      end
    end
    for _, line in ipairs(source.Lines or {}) do
      local element = copy(line)
      shift(element.Points, dx, dy)
      add("Lines", element)
    end
  end
end
local out = {}
local function put(value)
  if type(value) == "table" then
    out[#out + 1] = "{"
    for i = 1, #value do put(value[i]); out[#out + 1] = "," end
    for key, item in pairs(value) do
      if type(key) == "string" then out[#out + 1] = key .. "="; put(item); out[#out + 1] = "," end
    end
    out[#out + 1] = "}"
  elseif type(value) == "string" then
    out[#out + 1] = string.format("%q", value)
  else
    out[#out + 1] = tostring(value)
  end
end
for _, key in ipairs({ "Splines", "Spheres", "Lines" }) do
  out[#out + 1] = key .. "="; put(tiled[key]); out[#out + 1] = ",\n"
end
TiledLevel = { Text = table.concat(out) }
)";

// A data folder of its own beside a link to the built archive: links to the built set's files, and the stress
// level tiled n x n as levels/t_stress_x<n*n>. Removed with everything in it when it goes.
class CTiledStressData {
public:
    explicit CTiledStressData(int n)
        : mLevel(std::string(kLevel) + "_x" + std::to_string(n * n)),
          mRoot(fs::temp_directory_path() /
                ("zorvandel_tiles_" + std::to_string(Clock::now().time_since_epoch().count())))
    {
        std::string levelText;
        std::string settings;
        {
            CBuiltDataScope data;
            TextBuffer lev(data.Ready() ? IO::ReadWholeFile((std::string("levels/") + kLevel + ".lev").c_str())
                                        : nullptr);
            if (!lev || !LoadToLUA((std::string("levels/") + kLevel + ".ld").c_str(), "LevelSource", false))
                return;
            settings = lev.Get();
            const std::string script = "local n = " + std::to_string(n) + "\n" + kTileScript;
            LuaConfig tiled;
            if (LuaConfig::Execute(script.c_str(), "tiles") && tiled.Open("TiledLevel"))
                levelText = tiled.GetString("Text", "");
            tiled.Close();
        }
        if (levelText.empty())
            return;
        std::error_code error;
        fs::remove_all(mRoot, error);
        fs::create_directories(mRoot / "data" / "levels");
        fs::create_symlink(kRunDir / "data.pak", mRoot / "data.pak");
        for (const fs::directory_entry& entry : fs::directory_iterator(kRunDir / "data")) {
            if (entry.path().filename() != "levels")
                fs::create_symlink(entry.path(), mRoot / "data" / entry.path().filename());
        }
        std::ofstream(mRoot / "data" / "levels" / (mLevel + ".ld")) << levelText;
        std::ofstream(mRoot / "data" / "levels" / (mLevel + ".lev")) << settings;
        mReady = true;
    }
    ~CTiledStressData()
    {
        std::error_code error;
        fs::remove_all(mRoot, error);
    }
    CTiledStressData(const CTiledStressData&) = delete;
    CTiledStressData& operator=(const CTiledStressData&) = delete;

    bool Ready() const { return mReady; }
    const std::string& Level() const { return mLevel; }
    fs::path DataFolder() const { return mRoot / "data"; }

private:
    std::string mLevel;
    fs::path mRoot;
    bool mReady = false;
};

// Runs the game to the level's load (the stress level of the built set by default) and calls `live` after every
// update from kWarmUpdates after it went live until `live` returns true; returns the load's real milliseconds.
double RunStressLevel(const std::function<bool(CGameApp&, CBoard&)>& live, const std::string& level = kLevel,
                      const fs::path& dataFolder = kRunDir / "data")
{
    KitTest::GameHarness game;
    game.UseDataFolder(dataFolder);
    game.At(1, [](CGameApp&) { LogoSequence::Skip(); });
    Clock::time_point asked;
    int liveAt = -1;
    double loadMs = 0.0;
    game.CloseWhen([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        // The main menu holds the board paused: it goes whenever it shows.
        if (app.GetDialog(EDI_MainMenu))
            app.KillDialog(EDI_MainMenu);
        if (board->GetLoadState() != ELS_Live)
            return false;
        if (asked == Clock::time_point()) {
            if (app.Clock().UpdateCount() < 30)
                return false; // the menu level first
            board->SetPendingLevel(level);
            asked = Clock::now();
            board->DoNextLevel(true);
            return false;
        }
        if (Game::gContext.LevelName != level)
            return false;
        if (liveAt < 0) {
            loadMs = MillisecondsSince(asked);
            liveAt = app.Clock().UpdateCount();
        }
        Aim(*board);
        return app.Clock().UpdateCount() >= liveAt + kWarmUpdates && live(app, *board);
    });
    game.SetUpdateLimit(100000);
    game.Run();
    for (const std::string& report : game.Reports())
        std::fprintf(stderr, "report: %s\n", report.c_str());
    return loadMs;
}

// The median load of each tiling measured so far (milliseconds, by tiles per side).
std::map<int, double> gMedianLoadMs;

// The stress level tiled as the benchmark's argument asks (tiles per side), null for the plain level. A tiling
// that cannot be made skips the benchmark with an error, and the result is null too.
std::unique_ptr<CTiledStressData> TilesFor(benchmark::State& state, bool* failed)
{
    const int n = static_cast<int>(state.range(0));
    *failed = false;
    if (n <= 1)
        return nullptr;
    auto tiles = std::make_unique<CTiledStressData>(n);
    if (tiles->Ready())
        return tiles;
    state.SkipWithError("the built data set or its stress level is missing");
    *failed = true;
    return nullptr;
}

// From the request until the stress level, tiled n x n (the argument), is live; the median of the runs.
void BM_StressLevelLoad(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    bool failed = false;
    const std::unique_ptr<CTiledStressData> tiles = TilesFor(state, &failed);
    if (failed)
        return;
    std::vector<double> loads;
    size_t entities = 0;
    for (auto _ : state) {
        const auto counted = [&](CGameApp&, CBoard&) {
            entities = Scene::Ents.size();
            return true;
        };
        const double ms = tiles ? RunStressLevel(counted, tiles->Level(), tiles->DataFolder()) : RunStressLevel(counted);
        loads.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    std::sort(loads.begin(), loads.end());
    gMedianLoadMs[n] = loads[loads.size() / 2];
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["median_ms"] = gMedianLoadMs[n];
}
BENCHMARK(BM_StressLevelLoad)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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

// BuildTerrain over the stress level's lines (tiled n x n, the argument), as the loader runs it after the line
// merge: the level's line sources and the manifest's animations loaded once, the scene emptied between runs (not
// timed).
void BM_StressBuildTerrain(benchmark::State& state)
{
    bool failed = false;
    const std::unique_ptr<CTiledStressData> tiles = TilesFor(state, &failed);
    if (failed)
        return;
    CBuiltDataScope data(tiles ? tiles->DataFolder() : kRunDir / "data");
    const std::string level = tiles ? tiles->Level() : kLevel;
    bool ready = data.Ready();
    {
        TextBuffer manifest(IO::ReadWholeFile("manifest.lua"));
        ready = ready && manifest;
        if (ready)
            Animation::LoadManifest(manifest.Get());
    }
    ready = ready && LoadToLUA(("levels/" + level + ".ld").c_str(), "LevelData", false);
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
}
BENCHMARK(BM_StressBuildTerrain)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Four times the entities should take about four times as long to load.
    if (gMedianLoadMs.count(1) && gMedianLoadMs.count(2) && gMedianLoadMs[1] > 0.0)
        std::printf("4x load ratio %.2f\n", gMedianLoadMs[2] / gMedianLoadMs[1]);
    return 0;
}
