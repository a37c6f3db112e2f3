// Fuzz target: reading any demo file gives a result or an error text, never a crash or an overrun.
#include "framework/app/kit_app_base.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("kit_fuzz_demo_" + std::to_string(std::random_device{}())))
            .string();
    static Kit::KitAppBase* app = new Kit::KitAppBase();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    app->mDemoFileName = path;
    std::string error;
    if (app->ReadDemoFile(error)) {
        // Play the stream's first settings answer as a game would at start-up.
        app->mPlaying = true;
        app->mRegKey = "Maker\\Game";
        app->mDemoNeedsHeader = true;
        uint8_t buffer[16];
        uint32_t type = 0, got = sizeof buffer;
        // Any answer will do; only the size it reports back matters here.
        static_cast<void>(app->RegistryRead("MusicVolume", type, buffer, got));
        if (got > sizeof buffer)
            __builtin_trap();
        app->mPlaying = false;
    } else if (error.empty()) {
        __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
