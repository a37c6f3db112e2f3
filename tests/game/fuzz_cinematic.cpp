// Fuzz target: an input recording with bytes from the fuzzer, read tick by tick to its end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "space/flow/cinematic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = (std::filesystem::current_path() / "fuzz_cinematic_input").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    auto file = Cinematic::CCinematicFile::Open(path, false);
    if (!file)
        return 0;
    Cinematic::SFrame frame;
    size_t ticks = 0;
    while (file->Read(frame).mAim) {
        // Whatever the bytes, the replay's check answers.
        static_cast<void>(Cinematic::InWorld(frame, 0.01f));
        ++ticks;
    }
    // Every whole tick and nothing more reads as one tick (a cut last tick still carries its aim point).
    const size_t expected = size / Cinematic::kFrameBytes + (size % Cinematic::kFrameBytes >= 8 ? 1 : 0);
    if (ticks != expected)
        __builtin_trap();
    return 0;
}
