// The whole game on a campaign level of the built data set, flown by the scripted pilot, in real time: the
// level's load, game ticks without drawing (mean, 99th percentile and maximum), drawn 800x600 frames presented
// 1:1 on a 32-bit and on a 16-bit screen, each also as a multiple of one 800x600 32-bit memcpy ("frame copies"),
// each also over its own pixel work ("frame over pixel work": the median frame over the median replay of one
// frame's fills, blits, stretches and present conversion, replayed alone after each frame of the same run),
// and the resident memory after three levels flown to their ends. The level is the busiest of
// the campaign, c12_vibe_core (the boss, its stars and its particles), unless KIT_BENCH_LEVEL names another; KIT_BENCH_THREE_LEVELS names the three
// flown for the memory figure (comma-separated). The start to the first main-menu frame is in bench/game_start.
// At its end it prints the files the game opened during play in all those runs ("loads during play"): none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/dd_interface.h"
#include "framework/graphics/surface_draw_test_hooks.h"
#include "platform/surface_test_hooks.h"
#include "platform/thread_info.h"
#include "space/flow/board.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/game_main.h"
#include "space/flow/logo_sequence.h"
#include "space/flow/player_profile.h"
#include "space/foundation/file_io.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"
#include "support/game/scripted_pilot.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kRunDir = KIT_GAME_RUN_DIR;
constexpr int kWarmUpdates = 50;     // updates after the load before anything is measured
constexpr int kTicks = 3000;         // undrawn ticks measured: 30 s of game time
constexpr int kFrames = 600;         // drawn frames measured
constexpr int kLevelUpdates = 20000; // the most updates a flown level may take

std::string EnvOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// Files opened during play in the runs so far (each run counts from 0).
int gLoadsDuringPlay = 0;

// Adds what the finished run opened during play to the total, naming each file on standard error.
void CountLoadsDuringPlay(const KitTest::GameHarness& game)
{
    gLoadsDuringPlay += IO::OpensDuringPlay();
    std::istringstream log(game.Log());
    for (std::string line; std::getline(log, line);)
        if (line.find("Opened during play") != std::string::npos)
            std::fprintf(stderr, "%s\n", line.c_str());
}

std::string BenchLevel() { return EnvOr("KIT_BENCH_LEVEL", "c12_vibe_core"); }

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The screen at the colour depth: an 800x600 window on a desktop of that depth, so that every frame is
// presented 1:1 (full screen on the dummy driver would scale it to the driver's 1024x768 desktop). False when
// the display did not take it.
bool UseDepth(CGameApp& app, int bits)
{
    Platform::GetDisplayBackend().desktopBitsPerPixel = bits;
    app.Screen().mBitsPerPixel = bits;
    app.SwitchScreenMode(true, false, true);
    return app.GetDisplay() && app.GetDisplay()->mPixelFormat.mBitsPerPixel == bits;
}

// Runs the program on the built set and loads the levels in turn from the menu level, each when the one
// before is done; `live` is called after every update from kWarmUpdates after a level went live (with the
// level's index and the update it went live) until it returns true. Returns the real milliseconds of each
// load from its request until the board was live.
std::vector<double> RunLevels(const std::vector<std::string>& levels, int bits,
                              const std::function<bool(CGameApp&, CBoard&, size_t)>& live, bool* depthTaken = nullptr)
{
    KitTest::GameHarness game;
    game.UseDataFolder(kRunDir / "data");
    game.RecordTicks(false);
    game.At(1, [](CGameApp&) { LogoSequence::Skip(); });
    game.At(2, [&](CGameApp& app) {
        // A pilot's profile, which the level and its end read; the pilot has seen the help and the controls.
        const int pilot = PlayerProfile::AddUser("Pilot");
        PlayerProfile::SetActiveUser(pilot);
        PlayerProfile::GetUser(pilot).User->HelpShown = true;
        PlayerProfile::GetUser(pilot).User->SelAndFireShowed = 1;
        const bool taken = UseDepth(app, bits);
        if (depthTaken)
            *depthTaken = taken;
    });
    std::vector<double> loads;
    size_t next = 0;
    Clock::time_point asked;
    bool loading = false;
    int liveAt = -1;
    game.CloseWhen([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        // The main menu holds the board paused: it goes whenever it shows.
        if (app.GetDialog(EDI_MainMenu))
            app.KillDialog(EDI_MainMenu);
        if (board->GetLoadState() != ELS_Live || app.Clock().UpdateCount() < 30)
            return false;
        if (!loading) {
            if (next == levels.size())
                return true;
            board->SetPendingLevel(levels[next]);
            asked = Clock::now();
            loading = true;
            liveAt = -1;
            board->DoNextLevel(true);
            return false;
        }
        if (Game::gContext.LevelName != levels[next])
            return false;
        if (liveAt < 0) {
            loads.push_back(MillisecondsSince(asked));
            liveAt = app.Clock().UpdateCount();
        }
        if (app.Clock().UpdateCount() < liveAt + kWarmUpdates || !live(app, *board, next))
            return false;
        ++next;
        loading = false;
        return next == levels.size();
    });
    game.SetUpdateLimit(100000);
    game.Run();
    CountLoadsDuringPlay(game);
    Platform::ResetDisplayBackend();
    for (const std::string& report : game.Reports())
        std::fprintf(stderr, "report: %s\n", report.c_str());
    return loads;
}

std::vector<double> RunLevel(const std::string& level, int bits,
                             const std::function<bool(CGameApp&, CBoard&)>& live, bool* depthTaken = nullptr)
{
    return RunLevels({level}, bits, [&](CGameApp& app, CBoard& board, size_t) { return live(app, board); },
                     depthTaken);
}

// The mean and the 99th percentile of the samples as counters (milliseconds).
void Percentiles(benchmark::State& state, std::vector<double> samples, const char* prefix)
{
    if (samples.empty())
        return;
    double total = 0.0;
    for (double ms : samples)
        total += ms;
    std::sort(samples.begin(), samples.end());
    state.counters[std::string(prefix) + "mean_ms"] = total / static_cast<double>(samples.size());
    state.counters[std::string(prefix) + "p99_ms"] = samples[samples.size() * 99 / 100];
    state.counters[std::string(prefix) + "max_ms"] = samples.back();
    state.counters["samples"] = static_cast<double>(samples.size());
}

// Milliseconds to copy one 800x600 32-bit frame with memcpy between two buffers already touched: the median
// of 200 copies. The drawn frame is measured against it, on the same machine in the same run.
double FrameCopyMs()
{
    std::vector<uint32_t> from(800 * 600, 0x00204080u), to(800 * 600, 0u);
    std::vector<double> copies;
    for (int i = 0; i < 200; ++i) {
        const Clock::time_point start = Clock::now();
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
        copies.push_back(MillisecondsSince(start));
    }
    benchmark::DoNotOptimize(to.data());
    std::nth_element(copies.begin(), copies.begin() + copies.size() / 2, copies.end());
    return copies[copies.size() / 2];
}

double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0.0;
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

namespace Draw = Kit::SurfaceDraw;

// One frame's pixel work: every fill, blit and stretch of the frame as the drawing routines were asked for it,
// with copies of the source pixels each read, replayed alone onto buffers of the targets' sizes and formats,
// followed by the present's conversion of the screen's buffer (the window surface ignores alpha). The replay
// is the frame without its per-call overhead: the kernels' own time at the frame's sizes and formats.
class FramePixelWork : public Draw::IDrawRecorder {
public:
    void Fill(const Draw::Target& t, const Kit::Rect& rect, const Kit::Color& color, bool additive) override
    {
        ++mFills;
        Add(t, [rect, color, additive](const Draw::Target& to) {
            additive ? Draw::FillAdditive(to, rect, color) : Draw::FillNormal(to, rect, color);
        });
    }
    void Blit(Draw::EBlitKind kind, const Draw::Target& t, const Draw::Source& s, const Draw::Placement& at,
              const Kit::Color& color, bool skipKeyed) override
    {
        const Kit::Rect& r = at.mSource;
        if (!s.mValues || r.mX < 0 || r.mY < 0 || r.mWidth <= 0 || r.mHeight <= 0 || r.mX + r.mWidth > s.mWidth ||
            r.mY + r.mHeight > s.mHeight)
            return;
        ++mBlits;
        auto block = CopyBlock(s, static_cast<size_t>(r.mY) * static_cast<size_t>(s.mWidth) + static_cast<size_t>(r.mX),
                               r.mWidth, r.mHeight, kind != Draw::EBK_Volatile);
        const Draw::Placement place{at.mX, at.mY, Kit::Rect(0, 0, r.mWidth, r.mHeight), at.mMirrored};
        Add(t, [kind, block, place, color, skipKeyed](const Draw::Target& to) {
            switch (kind) {
            case Draw::EBK_Volatile: Draw::BltVolatile(to, block->source, place); break;
            case Draw::EBK_Premultiplied: Draw::BltPremultiplied(to, block->source, place, color); break;
            case Draw::EBK_Copy: Draw::BltCopy(to, block->source, place, skipKeyed); break;
            case Draw::EBK_Additive: Draw::BltAdditive(to, block->source, place, color); break;
            }
        });
    }
    void Stretch(const Draw::Target& t, const Draw::Source& s, const Kit::Rect& d, const Kit::DoubleRect& src,
                 const Kit::Color& color, int32_t drawMode, bool mirrored) override
    {
        if (!s.mValues || s.mWidth <= 0 || s.mHeight <= 0)
            return;
        ++mStretches;
        auto block = CopyBlock(s, 0, s.mWidth, s.mHeight, true);
        Add(t, [block, d, src, color, drawMode, mirrored](const Draw::Target& to) {
            Draw::StretchNearest(to, block->source, d, src, color, drawMode, mirrored);
        });
    }
    void Rotated(const Draw::Target& t, const Draw::Source& texels, const Draw::Rotation& r, const Kit::Color& color,
                 int32_t drawMode) override
    {
        // The texels are addressed from the source rectangle's corner, rows texels.mWidth apart.
        if (!texels.mValues || r.mSource.mWidth <= 0 || r.mSource.mHeight <= 0 || r.mSource.mWidth > texels.mWidth)
            return;
        ++mRotated;
        auto block = CopyBlock(texels, 0, r.mSource.mWidth, r.mSource.mHeight, false);
        Add(t, [block, r, color, drawMode](const Draw::Target& to) {
            Draw::BltRotated(to, block->source, r, color, drawMode);
        });
    }

    bool Empty() const { return mOps.empty(); }
    std::string Describe() const
    {
        return std::to_string(mFills) + " fills, " + std::to_string(mBlits) + " blits, " + std::to_string(mStretches) +
               " stretches, " + std::to_string(mRotated) + " rotated blits";
    }

    // Milliseconds of one replay: every operation onto its buffer, then the present's conversion of the buffer
    // of the screen (the target of the display's size).
    double Replay(int screenWidth, int screenHeight)
    {
        const Clock::time_point start = Clock::now();
        for (const Op& op : mOps)
            op.run(mTargets[op.target].target);
        for (Buffer& b : mTargets)
            if (b.target.mWidth == screenWidth && b.target.mHeight == screenHeight) {
                mPresented.resize(static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight));
                Platform::ConvertPresentedFrame(b.target.mBits, b.target.mPitch, screenWidth, screenHeight, b.target,
                                                reinterpret_cast<uint8_t*>(mPresented.data()), screenWidth * 4, false);
                break;
            }
        benchmark::DoNotOptimize(mPresented.data());
        benchmark::ClobberMemory();
        return MillisecondsSince(start);
    }

private:
    struct Block {
        std::vector<uint32_t> values;
        std::vector<uint8_t> indices, runs;
        Draw::Source source;
    };
    struct Buffer {
        const uint8_t* original = nullptr;
        std::vector<uint8_t> bytes;
        Draw::Target target;
    };
    struct Op {
        size_t target;
        std::function<void(const Draw::Target&)> run;
    };

    // A w x h block of the source from element `first` on (rows s.mWidth apart), as a source of its own; an
    // indexed source keeps its 256-entry table.
    static std::shared_ptr<Block> CopyBlock(const Draw::Source& s, size_t first, int32_t w, int32_t h, bool runs)
    {
        auto b = std::make_shared<Block>();
        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
        auto rows = [&](auto* from, auto& to) {
            to.resize(count);
            for (int32_t y = 0; y < h; ++y)
                std::copy_n(from + first + static_cast<size_t>(y) * static_cast<size_t>(s.mWidth), w,
                            to.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(w)));
        };
        if (s.mIndices) {
            b->values.assign(s.mValues, s.mValues + 256);
            rows(s.mIndices, b->indices);
        } else {
            rows(s.mValues, b->values);
        }
        if (runs && s.mRunLengths)
            rows(s.mRunLengths, b->runs);
        b->source = Draw::Source{b->values.data(), b->indices.empty() ? nullptr : b->indices.data(),
                                 b->runs.empty() ? nullptr : b->runs.data(), w, h};
        return b;
    }

    void Add(const Draw::Target& t, std::function<void(const Draw::Target&)> run)
    {
        size_t index = 0;
        while (index < mTargets.size() &&
               (mTargets[index].original != t.mBits || mTargets[index].target.mWidth != t.mWidth ||
                mTargets[index].target.mHeight != t.mHeight))
            ++index;
        if (index == mTargets.size()) {
            Buffer b;
            b.original = t.mBits;
            b.bytes.assign(static_cast<size_t>(t.mPitch) * static_cast<size_t>(t.mHeight), 0);
            b.target = t;
            b.target.mBits = b.bytes.data();
            mTargets.push_back(std::move(b));
        }
        mOps.push_back({index, std::move(run)});
    }

    std::vector<Buffer> mTargets;
    std::vector<Op> mOps;
    std::vector<uint32_t> mPresented;
    int mFills = 0, mBlits = 0, mStretches = 0, mRotated = 0;
};

// From the request until the level is live.
void BM_CampaignLevelLoad(benchmark::State& state)
{
    const std::string level = BenchLevel();
    state.SetLabel(level);
    for (auto _ : state) {
        const std::vector<double> loads = RunLevel(level, 32, [](CGameApp&, CBoard&) { return true; });
        if (loads.empty()) {
            state.SkipWithError("the level never went live");
            break;
        }
        state.SetIterationTime(loads.front() / 1000.0);
    }
}
BENCHMARK(BM_CampaignLevelLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Game ticks with nothing drawn, the pilot flying (its decision is not timed): the board ticked directly, the
// test run's per-tick world hash left out. Stops early when the level ends.
void BM_CampaignTickUndrawn(benchmark::State& state)
{
    const std::string level = BenchLevel();
    state.SetLabel(level);
    std::vector<double> ticks;
    double ownMaxMs = 0.0;  // the most processor time one tick took on its own thread
    for (auto _ : state) {
        ticks.clear();
        ownMaxMs = 0.0;
        RunLevel(level, 32, [&](CGameApp&, CBoard& board) {
            IGameRunObserver* observer = GetGameRunObserver();
            SetGameRunObserver(nullptr);
            KitTest::ScriptedPilot pilot;
            for (int i = 0; i < kTicks && GameState != EGS_Finishing; ++i) {
                pilot.StepBoard(board);
                const uint64_t cpuStart = Platform::ThreadCpuNanoseconds();
                const Clock::time_point start = Clock::now();
                board.Tick();
                ticks.push_back(MillisecondsSince(start));
                ownMaxMs = std::max(ownMaxMs, static_cast<double>(Platform::ThreadCpuNanoseconds() - cpuStart) / 1e6);
            }
            SetGameRunObserver(observer);
            return true;
        });
        double total = 0.0;
        for (double ms : ticks)
            total += ms;
        state.SetIterationTime(ticks.empty() ? 0.0 : total / 1000.0 / static_cast<double>(ticks.size()));
    }
    Percentiles(state, ticks, "tick_");
    state.counters["tick_own_max_ms"] = ownMaxMs;
    if (!ticks.empty())
        std::printf("tick mean %.4f ms, max %.3f ms, the largest tick's own work %.3f ms (%s)\n",
                    state.counters["tick_mean_ms"].value, state.counters["tick_max_ms"].value, ownMaxMs,
                    level.c_str());
}
BENCHMARK(BM_CampaignTickUndrawn)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

// Whole framework updates of the running game, the pilot flying by window input (its decision is not timed):
// each draws an 800x600 frame with the ticks due and presents it, at the colour depth (the test run's world hash
// left out).
void BM_CampaignDrawnFrame(benchmark::State& state)
{
    const std::string level = BenchLevel();
    const int bits = static_cast<int>(state.range(0));
    state.SetLabel(level + ", " + std::to_string(bits) + "-bit");
    std::vector<double> frames, replays;
    int ticks = 0;
    bool depthTaken = false;
    std::string pixelWork;
    for (auto _ : state) {
        frames.clear();
        replays.clear();
        KitTest::ScriptedPilot pilot;
        FramePixelWork work;
        bool recording = false;
        int lastFrame = -1;
        int firstTick = 0;
        Clock::time_point last;
        RunLevel(
            level, bits,
            [&](CGameApp& app, CBoard& board) {
                // The clock stops while the pilot decides: its decision is the harness's, not the frame's.
                if (lastFrame < 0) {
                    firstTick = gTickCount;
                    // The first frame measured is recorded (and not timed): its pixel work is then replayed after
                    // every frame that follows, so that both are timed alike in the same run.
                    Draw::SetDrawRecorder(&work);
                    recording = true;
                } else if (board.GetFramesDrawn() != lastFrame) {
                    if (recording) {
                        Draw::SetDrawRecorder(nullptr);
                        recording = false;
                    } else {
                        frames.push_back(MillisecondsSince(last));
                        if (!work.Empty())
                            replays.push_back(work.Replay(app.Screen().mWidth, app.Screen().mHeight));
                    }
                }
                pilot.Step(app);
                lastFrame = board.GetFramesDrawn();
                last = Clock::now();
                ticks = gTickCount - firstTick;
                return static_cast<int>(frames.size()) >= kFrames || GameState == EGS_Finishing;
            },
            &depthTaken);
        Draw::SetDrawRecorder(nullptr);
        pixelWork = work.Describe();
        double total = 0.0;
        for (double ms : frames)
            total += ms;
        state.SetIterationTime(frames.empty() ? 0.0 : total / 1000.0 / static_cast<double>(frames.size()));
    }
    if (!depthTaken)
        state.SkipWithError("the display did not take the colour depth");
    Percentiles(state, frames, "frame_");
    if (!frames.empty()) {
        const double copyMs = FrameCopyMs();
        const double frameMs = state.counters["frame_mean_ms"].value;
        state.counters["frame_copies"] = frameMs / copyMs;
        std::printf("frame copies %.2f (%d-bit %s: frame %.3f ms, one 800x600 32-bit memcpy %.3f ms)\n",
                    frameMs / copyMs, bits, level.c_str(), frameMs, copyMs);
    }
    if (!frames.empty() && !replays.empty()) {
        const double frameMedian = Median(frames), replayMedian = Median(replays);
        state.counters["frame_median_ms"] = frameMedian;
        state.counters["pixel_work_ms"] = replayMedian;
        state.counters["frame_over_pixel_work"] = frameMedian / replayMedian;
        std::printf("frame over pixel work %.2f (%d-bit %s: median frame %.3f ms, median replay of its pixel work "
                    "%.3f ms: %s and the present's conversion)\n",
                    frameMedian / replayMedian, bits, level.c_str(), frameMedian, replayMedian, pixelWork.c_str());
    }
    state.counters["ticks_per_frame"] = frames.empty() ? 0.0 : static_cast<double>(ticks) / static_cast<double>(frames.size());
}
BENCHMARK(BM_CampaignDrawnFrame)->Arg(32)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A value of /proc/self/status in MiB ("VmRSS", "VmHWM"), -1 when unknown.
double StatusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) != 0)
            continue;
        std::istringstream fields(line.substr(key.size() + 1));
        double kib = -1.0;
        fields >> kib;
        return kib < 0.0 ? -1.0 : kib / 1024.0;
    }
    return -1.0;
}

std::vector<std::string> ThreeLevels()
{
    std::vector<std::string> levels;
    std::istringstream list(EnvOr("KIT_BENCH_THREE_LEVELS", "c01_first_light,c02_full_circle,c04_currents"));
    std::string name;
    while (std::getline(list, name, ','))
        if (!name.empty())
            levels.push_back(name);
    return levels;
}

// Three levels flown by the pilot to their ends in one run; the resident memory while the third has just
// ended (the game still running) and the process's peak. Run it alone (--benchmark_filter=Memory) for the
// figures of a fresh process: the benchmarks before it leave their heap behind. The time is the run's.
void BM_CampaignMemoryAfterThreeLevels(benchmark::State& state)
{
    const std::vector<std::string> levels = ThreeLevels();
    double resident = -1.0;
    int finished = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        KitTest::ScriptedPilot pilot;
        size_t flying = 0;
        int since = -1;
        RunLevels(levels, 32, [&](CGameApp& app, CBoard&, size_t index) {
            if (index != flying || since < 0) {
                pilot = KitTest::ScriptedPilot();
                flying = index;
                since = app.Clock().UpdateCount();
            }
            pilot.Step(app);
            if (!pilot.Finished() && app.Clock().UpdateCount() - since < kLevelUpdates)
                return false;
            finished += pilot.Finished();
            std::fprintf(stderr, "%s: %s after %d updates\n", levels[index].c_str(),
                         pilot.Finished() ? "finished" : "not finished", app.Clock().UpdateCount() - since);
            resident = StatusMiB("VmRSS");
            return true;
        });
        state.SetIterationTime(MillisecondsSince(start) / 1000.0);
    }
    if (finished != static_cast<int>(levels.size()))
        state.SkipWithError("the pilot did not finish every level");
    state.counters["levels_finished"] = finished;
    state.counters["rss_mib"] = resident;
    state.counters["peak_rss_mib"] = StatusMiB("VmHWM");
}
BENCHMARK(BM_CampaignMemoryAfterThreeLevels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("loads during play %d\n", gLoadsDuringPlay);
    return 0;
}
