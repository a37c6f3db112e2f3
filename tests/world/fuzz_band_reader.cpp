// Fuzz target: a decor band table read from arbitrary Lua text (with an instruction and memory budget),
// its items built into trees and drawn once from a few camera positions, then the scene cleared.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/foundation/base/error_report.h"
#include "space/world/animation_detail.h"
#include "space/world/fake_3d_item.h"
#include "space/world/physics.h"
#include "tests/support/fuzz_lua_sandbox.h"
#include "tests/support/fuzz_reports.h"

namespace {

void AddDefinition(const char* name, int frames, int type)
{
    Animation::SAniDef& def = Animation::AniDefs[name];
    def.NumFrames = frames;
    def.Type = type;
    def.Size = {4, 4};
    def.Frames = std::make_unique<Animation::SFrame[]>(static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k)
        def.Frames[k] = Animation::SFrame{static_cast<int16_t>(k * 4), 0, 0, 0, 4, 4};
    def.Image = std::make_unique<Kit::MemoryImage>();
    def.Image->Create(4 * frames, 4);
    def.Generation = 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLua::State();
    static Kit::MemoryImage* screen = [] {
        SetErrorReportHandler(FuzzReports::IgnoreReport);
        // The input is written as a file every time: in memory, not on the disk.
        FuzzLua::EnterMemoryFolder("band_reader");
        // The scene's trees are made once; the entities of each input leave them as they go.
        Scene::Init(BBox(-4000, -4000, 4000, 4000));
        AddDefinition("no_data", 1, Animation::Loop);
        AddDefinition("spin", 4, Animation::Loop);
        AddDefinition("rock", 8, Animation::NoAni);
        AddDefinition("empty", 0, Animation::NoAni);
        auto* image = new Kit::MemoryImage();
        image->Create(160, 120);
        return image;
    }();
    const bool loaded = FuzzLua::LoadInputAs("fuzz_band_input.lua", "Band", data, size);
    Physics::gCollisionBounds = BBox(-1000, -1000, 1000, 1000);
    if (loaded) {
        LuaConfig band;
        if (band.Open("Band")) {
            Fake3D::LoadBand(band, {3, -4}, (size & 1) != 0);
            Fake3D::LoadBand(band, {0, 0}, false);
        }
        band.Close();
    }
    if (lua_gettop(FuzzLua::State()) != 0)
        __builtin_trap();
    Fake3D::BuildTrees();
    if (!Fake3D::gFrontItems.empty() || !Fake3D::gBackItems.empty())
        __builtin_trap();
    Kit::Graphics graphics(screen);
    for (const Vector2 camera : {Vector2(0, 0), Vector2(350, -120), Vector2(-3000, 2000)})
        for (Scene::CEntity* entity : Scene::Ents)
            if (auto* band = dynamic_cast<CFake3DItem*>(entity))
                band->Draw({camera, 80, 60, &graphics});
    Scene::Clear();
    lua_gc(FuzzLua::State(), LUA_GCCOLLECT, 0);
    return 0;
}
