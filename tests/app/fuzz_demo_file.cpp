// Fuzz target: reading any demo file gives a result or an error text, never a crash or an overrun; a file
// that reads is listed and played through the event dispatcher and a settings answer.
#include "framework/app/demo_file.h"
#include "framework/app/kit_app_base.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

// Updates played at most per input, so that a file of fillers stays quick.
constexpr int kMaxUpdates = 20000;

void Play(Kit::KitAppBase& app)
{
    app.mPlaying = true;
    app.mRegKey = "Maker\\Game";
    app.mDemoNeedsHeader = true;
    app.mLastDemoUpdateCount = 0;
    app.mUpdateCount = 0;
    // The stream's first settings answer, as a game would ask at start-up.
    uint8_t buffer[16];
    uint32_t type = 0, got = sizeof buffer;
    static_cast<void>(app.RegistryRead("MusicVolume", type, buffer, got));
    if (got > sizeof buffer)
        __builtin_trap();
    Kit::Buffer synced;
    app.DemoSyncBuffer(synced);
    // Then every event at its update, as the loop would deliver them.
    while (!app.mShutdown && app.mUpdateCount < kMaxUpdates &&
           app.mDemoBuffer.ReadPosition() < app.mDemoBuffer.BitSize()) {
        app.ProcessDemo();
        ++app.mUpdateCount;
    }
    // A replayed close shuts the application down; the next input starts afresh.
    app.mShutdown = false;
    app.mLeaveLoop = false;
    app.mPlaying = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("kit_fuzz_demo_" + std::to_string(std::random_device{}()))).string();
    static Kit::KitAppBase* app = new Kit::KitAppBase();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    app->mDemoFileName = path;
    std::string error;
    if (app->ReadDemoFile(error))
        Play(*app);
    else if (error.empty())
        __builtin_trap();

    // The listing takes files of any version.
    Kit::SDemoFile demo;
    error.clear();
    if (Kit::ReadDemoFileParts(path, nullptr, demo, error)) {
        if (Kit::DescribeDemoFile(demo).empty())
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
