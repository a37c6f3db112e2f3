// Throughput of the second particle system: a full pool of 4096 records (parents with sub-particles, pulled
// to an attractor) simulated per game tick, and drawn into an 800x600 memory image.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/world/animation.h"
#include "space/world/animation_detail.h"
#include "space/world/particle2.h"
#include "space/world/particle_entity.h"
#include "space/world/scene.h"

namespace {

// A definition of four 16x16 soft white glows in one row, as the particle animations are.
Animation::SAniDef& GlowDef()
{
    Animation::SAniDef& def = Animation::AniDefs["bench_glow"];
    if (def.Image)
        return def;
    constexpr int kFrames = 4;
    std::vector<uint32_t> bits(16 * 16 * kFrames);
    for (int f = 0; f < kFrames; ++f)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float d = std::hypot(x - 7.5f, y - 7.5f) / (8.0f - f);
                const auto alpha = static_cast<uint32_t>(255.0f * std::fmax(0.0f, 1.0f - d));
                bits[static_cast<size_t>(y * 16 * kFrames + f * 16 + x)] = (alpha << 24) | 0xFFFFFFu;
            }
    def.Image = std::make_unique<Kit::MemoryImage>();
    def.Image->SetBits(bits.data(), 16 * kFrames, 16);
    def.NumFrames = kFrames;
    def.FPS = 10;
    def.Size = {16, 16};
    def.Frames = std::make_unique<Animation::SFrame[]>(kFrames);
    for (int f = 0; f < kFrames; ++f)
        def.Frames[f] = Animation::SFrame{static_cast<int16_t>(f * 16), 0, 0, 0, 16, 16};
    return def;
}

Particle2::SVariate Var(float base, float spread)
{
    return {true, base, spread};
}

// Two keys: a long first segment with the given motion, colour and alpha, then the end.
void TwoKeys(Particle2::SSystem& system, float life, float speed)
{
    Particle2::SKey first;
    first.Time = life;
    first.Color = 0x80C0FF;
    first.Alpha = Var(0.7f, 0.2f);
    first.Follow = Var(0.3f, 0.1f);
    first.Angle = Var(0.0f, 3.1f);
    first.AddAngle = Var(0.0f, 0.5f);
    first.Speed = Var(speed, speed * 0.5f);
    Particle2::SKey last = first;
    last.Color = 0xFF4020;
    last.Alpha = Var(0.1f, 0.05f);
    system.Keys = {first, last};
    system.TotalLife = life;
    system.AnimationInfo = &GlowDef();
}

// What the particles are pulled toward.
class CTarget : public Scene::CEntity {
public:
    CTarget() : Scene::CEntity(false) {}
    bool Update() override { return true; }
};

// One frame whose long-lived parents each carry sub-particles, until the pool is full; particles spread over
// the screen and drift toward an attractor.
struct SFullPool {
    Particle2::SSystem Parent;
    Particle2::SSystem Child;
    Particle2::SFrame* Frame = nullptr;
    CTarget* Target = new CTarget();

    SFullPool()
    {
        Scene::Init(BBox(-4000, -4000, 4000, 4000));
        TwoKeys(Parent, 1000.0f, 30.0f);
        TwoKeys(Child, 1000.0f, 20.0f);
        Parent.SpawnR = Var(150, 150);
        Parent.SpawnAngle = Var(0, 3.1f);
        Parent.SpawnInterval = Var(0.0005f, 0.0002f);
        Child.SpawnR = Var(10, 10);
        Child.SpawnAngle = Var(0, 3.1f);
        Child.SpawnInterval = Var(0.05f, 0.01f);
        Parent.SubNames = {"child"};
        Parent.Subs[0] = &Child;
        Parent.SubsLooked[0] = true;
        Parent.Keys[0].SubStart[0] = 1.0f;
        Scene::AddEntity(BBox(-1, -1, 1, 1), {300, 200}, Target);
        Frame = Particle2::CreateFrame();
        Frame->SetPosition({0, 0}, 0.0f);
        Frame->SetAttractor(Target, 0.5f, 5.0f);
        Frame->SetSystemRate(&Parent, 1.0f);
        for (int i = 0; i < 400 && Particle2::gWriteCount < Particle2::kPoolSize; ++i)
            Particle2::UpdateAll(0.01f);
    }
    ~SFullPool()
    {
        Particle2::ClearAll();
        Scene::Clear();
        Scene::gDynamics.Clear();
    }
};

void BM_Particles2Update(benchmark::State& state)
{
    SFullPool pool;
    int64_t tick = 0;
    int64_t records = 0;
    for (auto _ : state) {
        // The emitter circles and turns, so follow and rotation are exercised.
        const float angle = static_cast<float>(tick++) * 0.01f;
        pool.Frame->SetPosition({std::cos(angle) * 50.0f, std::sin(angle) * 50.0f}, angle);
        Particle2::UpdateAll(0.01f);
        records += Particle2::gWriteCount;
    }
    state.counters["records"] = static_cast<double>(Particle2::gWriteCount);
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_Particles2Update)->Unit(benchmark::kMicrosecond);

void BM_Particles2Draw(benchmark::State& state)
{
    Kit::MemoryImage screen;
    screen.Create(800, 600);
    Kit::Graphics graphics(&screen);
    SFullPool pool;
    const Animation::SDrawContext context{{0, 0}, 400, 300, &graphics};
    const int count = pool.Frame->Emitters.begin()->second->GetRange().Count;
    for (auto _ : state)
        Particle2::DrawParticles(pool.Frame, context, &pool.Parent);
    state.counters["records"] = count;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Particles2Draw)->Unit(benchmark::kMicrosecond);

} // namespace
