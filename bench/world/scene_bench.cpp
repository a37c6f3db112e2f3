// Scene queries and tree moves: 3,000 entities over 6400 x 4800 units, 1,000 moves and 1,000 box queries per
// game tick, with a brute-force scan of every entity as the reference for the queries.
#include <benchmark/benchmark.h>

#include <vector>

#include "space/foundation/game_random.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

namespace {

constexpr int kEntities = 3000;
constexpr int kPerTick = 1000;
constexpr float kWorldWidth = 6400.0f;
constexpr float kWorldHeight = 4800.0f;
constexpr float kQueryHalfSize = 100.0f; // a 200 x 200 box, about a body's neighbourhood

class CBenchEntity : public Scene::CEntity {
public:
    explicit CBenchEntity(unsigned flags) : Scene::CEntity(false), mFlags(flags) {}
    bool Update() override { return true; }
    unsigned GetTypeFlags() const override { return mFlags; }

private:
    unsigned mFlags;
};

float Uniform(GameRandom::SGenerator& g, float range)
{
    return static_cast<float>(g.Next()) / static_cast<float>(GameRandom::kMax) * range;
}

// A filled scene and the query boxes and move targets of one tick, drawn from a fixed seed.
struct SWorld {
    GameRandom::SGenerator random;
    std::vector<BBox> queries;
    std::vector<Vector2> steps;

    SWorld()
    {
        random.Seed(1);
        Scene::Init(BBox(0, 0, kWorldWidth, kWorldHeight));
        for (int i = 0; i < kEntities; ++i) {
            const float half = 4.0f + Uniform(random, 36.0f);
            // One in eight is inactive, so the exclude mask has work to do.
            auto* entity = new CBenchEntity(i % 8 == 0 ? ETF_Entity | ETF_Inactive : ETF_Entity);
            Scene::AddEntity(BBox(-half, -half, half, half),
                             Vector2(Uniform(random, kWorldWidth), Uniform(random, kWorldHeight)), entity);
        }
        for (int i = 0; i < kPerTick; ++i) {
            const Vector2 c(Uniform(random, kWorldWidth), Uniform(random, kWorldHeight));
            queries.emplace_back(c.x - kQueryHalfSize, c.y - kQueryHalfSize, c.x + kQueryHalfSize,
                                 c.y + kQueryHalfSize);
            // Up to 10 units a tick: 1000 units per second.
            steps.emplace_back(Uniform(random, 20.0f) - 10.0f, Uniform(random, 20.0f) - 10.0f);
        }
    }
    ~SWorld() { Scene::Clear(); }
};

// The caller's exact test after a tree query.
int CountTreeMatches(const BBox& box)
{
    const Scene::SQueryResult result = Scene::FindEntities(box, ETF_Entity, ETF_Inactive);
    int hits = 0;
    for (unsigned i = 0; i < result.GetSize(); ++i)
        hits += BBox::Overlaps(result.Get(i)->GetWorldBox(), box) ? 1 : 0;
    return hits;
}

int CountBruteForceMatches(const BBox& box)
{
    int hits = 0;
    for (const Scene::CEntity* entity : Scene::Ents) {
        const unsigned flags = entity->GetTypeFlags();
        if ((flags & ETF_Entity) != 0 && (flags & ETF_Inactive) == 0 && BBox::Overlaps(entity->GetWorldBox(), box))
            ++hits;
    }
    return hits;
}

void MoveSome(SWorld& world, int tick)
{
    for (int i = 0; i < kPerTick; ++i) {
        Scene::CEntity* entity = Scene::Ents[static_cast<size_t>((tick * kPerTick + i) % kEntities)];
        Vector2 p = entity->GetPos() + world.steps[static_cast<size_t>(i)];
        // Bounce off the world's edges so the population stays inside.
        if (p.x < 0 || p.x > kWorldWidth)
            p.x = entity->GetPos().x - world.steps[static_cast<size_t>(i)].x;
        if (p.y < 0 || p.y > kWorldHeight)
            p.y = entity->GetPos().y - world.steps[static_cast<size_t>(i)].y;
        entity->SetPos(p);
    }
}

// Operations per second, kPerTick to an iteration.
void ReportRate(benchmark::State& state, const char* name)
{
    state.counters[name] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPerTick, benchmark::Counter::kIsRate);
}

// One game tick: 1,000 moves through the tree, then 1,000 queries.
void BM_TickMovesAndQueries(benchmark::State& state)
{
    SWorld world;
    int tick = 0;
    for (auto _ : state) {
        MoveSome(world, tick++);
        int hits = 0;
        for (const BBox& box : world.queries)
            hits += CountTreeMatches(box);
        benchmark::DoNotOptimize(hits);
    }
    ReportRate(state, "queries/s");
}
BENCHMARK(BM_TickMovesAndQueries)->Unit(benchmark::kMillisecond);

void BM_MovesOnly(benchmark::State& state)
{
    SWorld world;
    int tick = 0;
    for (auto _ : state)
        MoveSome(world, tick++);
    ReportRate(state, "moves/s");
}
BENCHMARK(BM_MovesOnly)->Unit(benchmark::kMillisecond);

template <int (*Count)(const BBox&)> void BM_Queries(benchmark::State& state)
{
    SWorld world;
    for (auto _ : state) {
        int hits = 0;
        for (const BBox& box : world.queries)
            hits += Count(box);
        benchmark::DoNotOptimize(hits);
    }
    ReportRate(state, "queries/s");
}
BENCHMARK_TEMPLATE(BM_Queries, CountTreeMatches)->Name("BM_QueriesTree")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Queries, CountBruteForceMatches)->Name("BM_QueriesBruteForce")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
