// Physics: the world step with 200 awake bodies on a level of 10,000 segments (time per step, mean and
// p99, and the tree nodes and segments each swept circle visits), ray casts through the segment tree next
// to a scan of every segment, and the merge and tree build of a level's lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "space/foundation/game_random.h"
#include "space/world/obj_tree.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

namespace {

constexpr float kWorldWidth = 6400.0f;
constexpr float kWorldHeight = 4800.0f;
constexpr int kObstacles = 2412; // closed squares of 4 segments, plus 352 wall segments round the world
// The walls are cut every this many units and bent by kWallBend, as drawn walls are: a wall that ran
// straight across the world would sit in every box of the tree and keep it from splitting.
constexpr float kWallStep = 64.0f;
constexpr float kWallBend = 12.0f;
constexpr int kBodies = 200;
constexpr int kRays = 1000;
// A draw may run this many game ticks (0.25 s of real time at 100 ticks a second).
constexpr int kTicksPerSlowDraw = 25;

float Between(GameRandom::SGenerator& g, float from, float to)
{
    return from + static_cast<float>(g.Next()) / static_cast<float>(GameRandom::kMax) * (to - from);
}

class CBenchBody : public Scene::CEntity {
public:
    CBenchBody() : Scene::CEntity(false) {}
    bool Update() override { return true; }
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    Physics::IBody* GetBody() override { return mBody.get(); }

    std::unique_ptr<Physics::SBody> mBody;
};

// A closed square of the given half size around c.
Physics::SLineSource Square(const Vector2& c, float half)
{
    Physics::SLineSource line;
    line.Points = {c + Vector2(-half, -half), c + Vector2(half, -half), c + Vector2(half, half),
                   c + Vector2(-half, half)};
    return line;
}

// The level: 10,000 segments of scattered obstacles inside four walls, indexed.
void BuildLevel(GameRandom::SGenerator& random)
{
    Physics::Lines.clear();
    Physics::SLineSource walls;
    int k = 0;
    auto bend = [&k] { return (k++ % 2) ? kWallBend : 0.0f; };
    for (float x = 0; x < kWorldWidth; x += kWallStep)
        walls.Points.emplace_back(x, bend());
    for (float y = 0; y < kWorldHeight; y += kWallStep)
        walls.Points.emplace_back(kWorldWidth - bend(), y);
    for (float x = kWorldWidth; x > 0; x -= kWallStep)
        walls.Points.emplace_back(x, kWorldHeight - bend());
    for (float y = kWorldHeight; y > 0; y -= kWallStep)
        walls.Points.emplace_back(bend(), y);
    Physics::Lines.push_back(walls);
    for (int i = 0; i < kObstacles; ++i) {
        const Vector2 c(Between(random, 50, kWorldWidth - 50), Between(random, 50, kWorldHeight - 50));
        Physics::Lines.push_back(Square(c, Between(random, 8, 30)));
    }
    Physics::CreateRuntimeData();
}

struct SLevel {
    GameRandom::SGenerator random;

    SLevel()
    {
        random.Seed(25);
        Scene::Init(BBox(0, 0, kWorldWidth, kWorldHeight));
        BuildLevel(random);
    }
    ~SLevel()
    {
        Scene::Clear();
        Physics::gSegmentRoot.reset();
        Physics::Lines.clear();
    }
};

void BM_StepWithAwakeBodies(benchmark::State& state)
{
    SLevel level;
    for (int i = 0; i < kBodies; ++i) {
        auto* entity = new CBenchBody();
        const float radius = Between(level.random, 6, 16);
        Scene::AddEntity(BBox(-radius, -radius, radius, radius),
                         Vector2(Between(level.random, 100, kWorldWidth - 100),
                                 Between(level.random, 100, kWorldHeight - 100)),
                         entity);
        entity->mBody = Physics::CreateBody(entity, radius);
        entity->mBody->SetLineCollision(true);
        entity->mBody->SetBodyCollision(i % 2 == 0);
        const float angle = Between(level.random, 0, kTwoPi);
        entity->mBody->SetVelocity(Vector2(std::cos(angle), std::sin(angle)) * Between(level.random, 200, 800));
    }
    std::vector<double> micros;
    Physics::gSweepStats = Physics::SSweepStats();
    for (auto _ : state) {
        const int64_t start = Platform::PerformanceCounter();
        Physics::Step();
        micros.push_back(static_cast<double>(Platform::PerformanceCounter() - start) * 1e6 /
                         static_cast<double>(Platform::PerformanceFrequency()));
    }
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros)
        sum += m;
    const double p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    const Physics::SSweepStats& stats = Physics::gSweepStats;
    state.counters["mean_us"] = sum / static_cast<double>(micros.size());
    state.counters["p99_us"] = p99;
    state.counters["p99_x25_ticks_ms"] = p99 * kTicksPerSlowDraw / 1000.0;
    state.counters["sweeps/step"] = static_cast<double>(stats.Sweeps) / static_cast<double>(micros.size());
    state.counters["nodes/sweep"] = static_cast<double>(stats.Nodes) / static_cast<double>(stats.Sweeps);
    state.counters["segments/sweep"] = static_cast<double>(stats.Segments) / static_cast<double>(stats.Sweeps);
    int awake = 0;
    for (const Physics::SBody* b = Physics::GetAwakeHead(); b; b = b->GetNextAwake())
        ++awake;
    state.counters["awake"] = awake;
    state.counters["segments"] = static_cast<double>(Physics::ListSegments().size());
}
BENCHMARK(BM_StepWithAwakeBodies)->Unit(benchmark::kMicrosecond);

// Casts of 400 units from random points in random directions.
std::vector<Physics::SRayQuery> MakeRays(GameRandom::SGenerator& random)
{
    std::vector<Physics::SRayQuery> rays(kRays);
    for (Physics::SRayQuery& q : rays) {
        q.Origin = {Between(random, 0, kWorldWidth), Between(random, 0, kWorldHeight)};
        const float angle = Between(random, 0, kTwoPi);
        q.Direction = Vector2(std::cos(angle), std::sin(angle)) * 400.0f;
    }
    return rays;
}

void ReportRays(benchmark::State& state)
{
    state.counters["rays/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRays, benchmark::Counter::kIsRate);
}

void BM_RayCastTree(benchmark::State& state)
{
    SLevel level;
    const std::vector<Physics::SRayQuery> rays = MakeRays(level.random);
    for (auto _ : state) {
        int hits = 0;
        for (Physics::SRayQuery q : rays)
            hits += Physics::RayCast(q, Physics::gSegmentRoot.get()) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    ReportRays(state);
}
BENCHMARK(BM_RayCastTree)->Unit(benchmark::kMillisecond);

void BM_RayCastScan(benchmark::State& state)
{
    SLevel level;
    const std::vector<Physics::SRayQuery> rays = MakeRays(level.random);
    // One leaf holding every segment under a box that holds every ray: the cast tests them all.
    Physics::SSegmentNode all;
    all.Segments = Physics::ListSegments();
    all.Box = BBox(-1e9f, -1e9f, 1e9f, 1e9f);
    for (auto _ : state) {
        int hits = 0;
        for (Physics::SRayQuery q : rays)
            hits += Physics::RayCast(q, &all) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    ReportRays(state);
}
BENCHMARK(BM_RayCastScan)->Unit(benchmark::kMillisecond);

// 2,000 open lines of 10 points (20,000 points); every second one continues the one before it.
void BM_MergeAndBuild(benchmark::State& state)
{
    GameRandom::SGenerator random;
    random.Seed(7);
    std::vector<Physics::SLineSource> source;
    Vector2 at;
    for (int i = 0; i < 2000; ++i) {
        if (i % 2 == 0)
            at = Vector2(Between(random, 0, kWorldWidth), Between(random, 0, kWorldHeight));
        Physics::SLineSource line;
        line.IsClosed = false;
        for (int p = 0; p < 10; ++p) {
            line.Points.push_back(at);
            if (p < 9)
                at += Vector2(Between(random, -40, 40), Between(random, -40, 40));
        }
        source.push_back(line);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Physics::Lines = source;
        state.ResumeTiming();
        Physics::MergeLines();
        Physics::gSegmentRoot = Physics::BuildSegmentTree(Physics::ListSegments());
    }
    state.counters["lines after"] = static_cast<double>(Physics::Lines.size());
    Physics::gSegmentRoot.reset();
    Physics::Lines.clear();
}
BENCHMARK(BM_MergeAndBuild)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
