// For fuzz targets whose readers write files: a folder of the process's own in memory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace FuzzLua {

// A folder of that name for this process in memory (/dev/shm where it can be written, the current folder
// otherwise), removed when the process ends: targets whose readers write, save and sync files every input
// would otherwise wait on the disk for most of their time. A target that enters it must be given its corpus
// folders as absolute paths (ctest and scripts/fuzz.sh do), or the new inputs go with the folder.
inline std::filesystem::path MemoryFolder(const char* name)
{
    namespace fs = std::filesystem;
    static const fs::path base = [] {
        std::error_code ec;
        fs::path dir = fs::path("/dev/shm") / ("kit_fuzz_" + std::to_string(::getpid()));
        if (!fs::create_directories(dir, ec) || ec)
            dir = fs::current_path() / ("kit_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(dir, ec);
        static const fs::path removed = dir;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(removed, ignored);
        });
        return dir;
    }();
    const fs::path dir = base / name;
    fs::create_directories(dir);
    return dir;
}

// Writes the fuzzer's bytes as a file (creating its folders) for a reader that takes files.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// MemoryFolder, entered.
inline std::filesystem::path EnterMemoryFolder(const char* name)
{
    const std::filesystem::path dir = MemoryFolder(name);
    std::filesystem::current_path(dir);
    return dir;
}

}  // namespace FuzzLua
