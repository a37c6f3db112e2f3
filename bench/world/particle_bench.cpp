// Throughput of the first particle system: a full pool of 4096 live particles updated and drawn per frame
// into an 800x600 memory image, and the update alone (drawing switched off).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/foundation/game_random.h"
#include "space/world/image_lookup.h"
#include "space/world/particle.h"

namespace {

// A 16x16 soft white glow, as the particle images are.
Kit::MemoryImage& Glow()
{
    static Kit::MemoryImage image;
    if (!image.mBits) {
        std::vector<uint32_t> bits(16 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float d = std::hypot(x - 7.5f, y - 7.5f) / 8.0f;
                const auto alpha = static_cast<uint32_t>(255.0f * std::fmax(0.0f, 1.0f - d));
                bits[y * 16 + x] = (alpha << 24) | 0xFFFFFFu;
            }
        image.SetBits(bits.data(), 16, 16);
    }
    return image;
}

// A frame emitting a long-lived system until the pool is full, particles spread over the screen.
struct SFullPool {
    Particle::CSystem System;
    Particle::CSpaceFrame* Frame;

    SFullPool()
    {
        GameRandom::Seed(1);
        System.MaxCount = 0;
        System.SpawnPerSecond = 100000;
        System.SpawnCone = 360;
        System.SpawnR = {200, 200};
        System.Image = &Glow();
        Particle::SKey first;
        first.Time = 1000;
        first.Alpha = {0.6f, 0.3f};
        first.Follow = {0.2f, 0.1f};
        first.Velocity = {{0, 0}, {40, 40}};
        Particle::SKey last = first;
        last.Alpha = {0.1f, 0.05f};
        System.Keys = {first, last};
        Frame = Particle::CreateSpaceFrame();
        Frame->SetPosition({0, 0}, 0.0f);
        Frame->SetSystem(&System, 1.0f);
        Particle::UpdateAndDraw(nullptr, {0, 0}, 0.05f, 1.0f);
    }
    ~SFullPool()
    {
        Particle::ReleaseSpaceFrame(Frame, true);
        Particle::DeleteReleasedFrames();
    }
};

void Run(benchmark::State& state, bool draw)
{
    Kit::MemoryImage screen;
    screen.Create(800, 600);
    Kit::Graphics graphics(&screen);
    SFullPool pool;
    Particle::gDisableParticles = !draw;
    int64_t tick = 0;
    for (auto _ : state) {
        // The emitter circles, so follow and motion are exercised.
        const float angle = static_cast<float>(tick++) * 0.01f;
        pool.Frame->SetPosition({std::cos(angle) * 50.0f, std::sin(angle) * 50.0f}, 0.0f);
        Particle::UpdateAndDraw(&graphics, {0, 0}, 0.01f, 1.0f);
    }
    Particle::gDisableParticles = false;
    state.counters["particles"] = static_cast<double>(Particle::LiveParticles().size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Particle::LiveParticles().size()));
}

void BM_ParticlesUpdateAndDraw(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_ParticlesUpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_ParticlesUpdateOnly(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_ParticlesUpdateOnly)->Unit(benchmark::kMicrosecond);

} // namespace
