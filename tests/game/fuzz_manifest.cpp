// Fuzz target: the manifest rebuild and the logo list on sources from the fuzzer: an .ani text, the bytes of
// a TGA file (frame and lone image) and a logo_sequence.lua text, in a data folder of their own.
// Input: two 16-bit little-endian lengths, the .ani text, the TGA bytes, then the logo list to the end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "space/flow/logo_sequence.h"
#include "space/foundation/base/error_report.h"
#include "space/world/animation_detail.h"
#include "space/world/manifest.h"
#include "tests/support/fuzz_lua_sandbox.h"
#include "tests/support/fuzz_reports.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static const fs::path root = FuzzLua::EnterFolder("manifest_tree");
    lua_State* l = FuzzLua::State();
    SetErrorReportHandler(FuzzReports::IgnoreReport);
    const size_t aniSize = data[0] | size_t{data[1]} << 8;
    const size_t tgaSize = data[2] | size_t{data[3]} << 8;
    const std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::string ani = rest.substr(0, aniSize);
    const std::string tga = rest.substr(ani.size(), tgaSize);
    const std::string logos = rest.substr(ani.size() + tga.size());

    fs::remove_all(root / "a");
    FuzzLua::WriteFile(root / "a.ani", ani);
    FuzzLua::WriteFile(root / "a" / "1.tga", tga);
    FuzzLua::WriteFile(root / "a" / "2.tga", tga);
    FuzzLua::WriteFile(root / "lone.tga", tga);
    FuzzLua::WriteFile(root / "logo_sequence.lua", logos);

    FuzzLua::StartInput();
    if (!LuaConfig::Execute("Manifest = nil", "reset"))
        __builtin_trap();  // resetting a global cannot fail
    Animation::AniDefs.clear();
    const std::string text = Manifest::Build(true);
    Animation::LoadManifest(text.c_str());

    FuzzLua::StartInput();
    LogoSequence::Load();
    for (int i = 0; i < 64 && LogoSequence::Update(); ++i) {
        int alpha = 0;
        Kit::Image* image = nullptr;
        LogoSequence::GetCurrent(alpha, image);
        if (alpha < 0 || alpha > 255)
            __builtin_trap();
    }
    LogoSequence::Skip();
    if (lua_gettop(l) != 0)
        __builtin_trap();
    lua_gc(l, LUA_GCCOLLECT, 0);
    return 0;
}
