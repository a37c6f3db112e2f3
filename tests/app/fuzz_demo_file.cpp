// Fuzz target: reading any demo file gives a result or an error text, never a crash or an overrun; a file
// that reads is listed and played through the event dispatcher and a settings answer. The same bytes are
// also typed into the jump dialog's time.
#include "framework/app/demo_file.h"
#include "framework/app/kit_app_base.h"
#include "platform/message_box.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

// Updates played at most per input, so that a file of fillers stays quick.
constexpr int kMaxUpdates = 20000;

void Play(Kit::KitAppBase& app)
{
    app.Demo().Play();
    app.Identity().mRegKey = "Maker\\Game";
    app.Demo().Rewind();
    app.Clock().SetUpdateCount(0);
    // The stream's first settings answer, as a game would ask at start-up.
    uint8_t buffer[16];
    uint32_t type = 0, got = sizeof buffer;
    static_cast<void>(app.RegistryRead("MusicVolume", type, buffer, got));
    if (got > sizeof buffer)
        __builtin_trap();
    Kit::Buffer synced;
    app.DemoSyncBuffer(synced);
    // Then every event at its update, as the loop would deliver them.
    while (!app.Run().IsShutdown() && app.Clock().UpdateCount() < kMaxUpdates &&
           app.Demo().Stream().ReadPosition() < app.Demo().Stream().BitSize()) {
        app.ProcessDemo();
        app.Clock().CountUpdate();
    }
    // A replayed close shuts the application down; the next input starts afresh.
    app.Run().mShutdown = false;
    app.Run().mLeaveLoop = false;
    app.Demo().End();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("kit_fuzz_demo_" + std::to_string(std::random_device{}()))).string();
    static Kit::KitAppBase* app = new Kit::KitAppBase();
    // A stream cut inside an event stops the playback with a message box: answered here, unseen.
    static const Platform::ScopedMessageBoxAnswerer quiet([](const Platform::MessageBoxRequest&) { return Platform::IDOK; });
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    app->Demo().SetFileName(path);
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

    static_cast<void>(Kit::KitAppBase::ParseJumpTime(std::string(reinterpret_cast<const char*>(data), size)));
    return 0;
}
