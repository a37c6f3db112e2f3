// Fuzz target: a particle system definition read from arbitrary Lua text (with an instruction and memory
// budget), then attached to an emitter that moves and is updated and drawn for a few frames.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "space/foundation/base/error_report.h"
#include "space/world/image_lookup.h"
#include "space/world/particle.h"
#include "tests/support/fuzz_lua_sandbox.h"
#include "tests/support/fuzz_reports.h"

namespace {

Kit::Image* AnyImage(const std::string&)
{
    static Kit::Image image;
    image.mWidth = 8;
    image.mHeight = 8;
    return &image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLua::State();
    static const bool once = [] {
        SetImageLookup(AnyImage);
        SetErrorReportHandler(FuzzReports::IgnoreReport);
        // The input is written as a file every time: in memory, not on the disk.
        FuzzLua::EnterMemoryFolder("particle_system");
        std::filesystem::create_directories("particles");
        // No shared templates: each input stands alone.
        Particle::gTemplatesLoaded = true;
        return true;
    }();
    (void)once;
    if (FILE* file = std::fopen("particles/fuzz.lua", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    FuzzLua::StartInput();
    if (Particle::CSystem* system = Particle::GetSystem("fuzz")) {
        Kit::Graphics graphics;
        Particle::CSpaceFrame* frame = Particle::CreateSpaceFrame();
        frame->SetSystem(system, 1.0f);
        frame->SetPosition({0, 0}, 0.0f);
        frame->SetSystem(system, 2.0f);
        const float times[] = {0.0f, 0.01f, 0.25f, 0.004f};
        for (int i = 0; i < 12; ++i) {
            frame->SetPosition({i * 7.0f, i * -3.0f}, 0.0f);
            Particle::UpdateAndDraw(&graphics, {0, 0}, times[i % 4], 0.5f);
        }
        Particle::ReleaseSpaceFrame(frame, false);
        Particle::UpdateAndDraw(&graphics, {0, 0}, 0.5f, 1.0f);
        Particle::DeleteReleasedFrames();
    }
    Particle::ClearSystems();
    // Everything the input made is freed before the next one, so libFuzzer finds no more mallocs than frees
    // and has no reason to search the heap for leaks.
    lua_gc(FuzzLua::State(), LUA_GCCOLLECT, 0);
    return 0;
}
