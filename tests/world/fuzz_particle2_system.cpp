// Fuzz target: a second-system particle definition read from arbitrary Lua text (with an instruction and
// memory budget), naming itself as its sub-emitter, emitted from two moving frames for a number of ticks and
// drawn, then the scene and the particles cleared.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "framework/graphics/graphics.h"
#include "space/foundation/base/error_report.h"
#include "space/world/animation.h"
#include "space/world/particle2.h"
#include "space/world/particle_entity.h"
#include "space/world/scene.h"
#include "tests/support/fuzz_lua_sandbox.h"
#include "tests/support/fuzz_reports.h"

namespace {

void SpawnTwice(void*, Particle2::ISpaceFrame* frame, Particle2::SpawnFunction spawn)
{
    spawn(frame, 3.0f, 1.0f, true);
    spawn(frame, 1e9f, -1e9f, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLua::State();
    static const bool once = [] {
        SetErrorReportHandler(FuzzReports::IgnoreReport);
        // The input is written as a file every time: in memory, not on the disk.
        FuzzLua::EnterMemoryFolder("particle2_system");
        std::filesystem::create_directories("particles2");
        // The scene's trees are made once; the entities of each input leave them as they go.
        Scene::Init(BBox(-10000, -10000, 10000, 10000));
        return true;
    }();
    (void)once;
    if (FILE* file = std::fopen("particles2/fuzz.lua", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    FuzzLua::StartInput();
    Particle2::SSystem* system = Particle2::GetSystem("fuzz");
    Particle2::SFrame* a = Particle2::CreateFrame();
    Particle2::SFrame* b = Particle2::CreateFrame();
    a->SetPosition({0, 0}, 0.0f);
    a->SetSystemRate(system, 1.0f);
    a->SetAttractor(nullptr, 0.0f, 0.0f);
    b->SetSpawnCallback(nullptr, SpawnTwice);
    b->SetSpawnScale({1, 1}, 2.0f, 0.5f);
    b->SetSystemRate(system, 3.0f);
    Particle2::ReleaseFrame(b, true, 0.1f);
    Kit::Graphics graphics;
    const Animation::SDrawContext context{{0, 0}, 400, 300, &graphics};
    // 0.4 s of play in steps of 25 ms: as many particles are made and live as long as in 10 ms steps, with
    // fewer than half the updates, each of which walks every particle.
    constexpr int kSteps = 16;
    constexpr float kStepSeconds = 0.025f;
    for (int i = 0; i < kSteps; ++i) {
        a->SetPosition({i * 17.5f, i * -7.5f}, i * 0.75f);
        Particle2::UpdateAll(kStepSeconds);
        Particle2::DrawParticles(a, context, system);
        Scene::gDynamics.Update();
    }
    Particle2::ReleaseFrameWhenIdle(a);
    Particle2::UpdateAll(0.01f);
    Scene::Clear();
    Scene::gDynamics.Clear();
    Particle2::ClearAll();
    // Everything the input made is freed before the next one, so libFuzzer finds no more mallocs than frees
    // and has no reason to search the heap for leaks.
    lua_gc(FuzzLua::State(), LUA_GCCOLLECT, 0);
    return 0;
}
