// manifestbuild: runs the game's manifest rebuild in data-preparation mode over a data folder, so the game
// loads manifest.lua instead of walking folders, and writes the packed atlas <name>.png of each frame folder.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/lua_config.h"
#include "space/world/animation_detail.h"
#include "space/world/manifest.h"

namespace {

int gFailures = 0;

void PrintReport(int)
{
    char history[kErrorHistorySize];
    GetErrorHistory(history);
    std::fprintf(stderr, "manifestbuild: %s\n", history);
    ++gFailures;
}

// The names of the animations whose frames come from a frame folder.
std::vector<std::string> FolderAnimations()
{
    std::vector<std::string> names;
    LuaConfig manifest;
    if (manifest.Open("Manifest"))
        for (int i = 1; i <= manifest.GetLength(); ++i) {
            manifest.OpenIndex(i);
            if (manifest.GetBool("HasFolder", false))
                names.push_back(manifest.GetString("Name", ""));
            manifest.Close();
        }
    manifest.Close();
    return names;
}

bool WriteAtlas(const std::string& name)
{
    const Animation::SAniDef& def = Animation::AniDefs[name];
    std::unique_ptr<Kit::MemoryImage> atlas = Animation::BuildAtlasFromFrames(name, def);
    if (!atlas)
        return false;
    ImageLib::Image picture(atlas->mWidth, atlas->mHeight);
    const uint32_t* bits = atlas->GetBits();
    std::copy(bits, bits + static_cast<size_t>(atlas->mWidth) * atlas->mHeight, picture.GetBits());
    if (!ImageLib::WritePNGImage(name + ".png", picture)) {
        std::fprintf(stderr, "manifestbuild: cannot write %s.png\n", name.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: manifestbuild <data folder>\n", stderr);
        return 2;
    }
    std::error_code error;
    std::filesystem::current_path(argv[1], error);
    if (error) {
        std::fprintf(stderr, "manifestbuild: cannot enter %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    // A manifest that is there would only be loaded, not rebuilt.
    std::filesystem::remove("manifest.lua", error);
    SetErrorReportHandler(PrintReport);
    LuaConfig::Init();
    Manifest::LoadOrBuild(true);
    for (const std::string& name : FolderAnimations())
        if (!WriteAtlas(name))
            ++gFailures;
    LuaConfig::Shutdown();
    return gFailures == 0 && std::filesystem::exists("manifest.lua") ? 0 : 1;
}
