// How long the game takes to open the built data.pak and read every file in it through the file layer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kezpak/pak.h"
#include "space/foundation/file_io.h"

namespace {

// Built during static initialization from the build-time run directory.
const std::string kPak = std::string(KIT_GAME_RUN_DIR) + "/data.pak";

// Walks the pak tree depth first and appends file paths. At the root the name stands alone;
// deeper, the parts are joined with '/', so entry "b" of folder "a" becomes "a/b".
void ListAll(const std::string& folder, std::vector<std::string>& files)
{
    std::vector<IO::SFileInfo> entries;
    KezPak::ListDirectory(folder.c_str(), nullptr, entries);
    for (const IO::SFileInfo& e : entries) {
        const std::string path = folder.empty() ? e.Name : folder + "/" + e.Name;
        if (e.IsDirectory)
            ListAll(path, files);
        else
            files.push_back(path);
    }
}

void BM_OpenPakAndReadEveryFile(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        FILE* file = std::fopen(kPak.c_str(), "rb");
        // A file that fails to open leaves gPak null, which ends the benchmark with an error.
        KezPak::gPak = file ? KezPak::OpenPak(file) : nullptr;
        if (!KezPak::gPak) {
            state.SkipWithError("data.pak missing: build the gamedata target");
            return;
        }
        std::vector<std::string> files;
        ListAll("", files);
        std::vector<uint8_t> buffer;
        bytes = 0;
        for (const std::string& path : files) {
            Stream::StreamPtr stream(KezPak::OpenStream(path.c_str()));
            // A path whose stream does not open gets an empty buffer and adds no bytes.
            buffer.resize(stream ? stream->Size() : 0);
            if (stream)
                bytes += stream->Read(buffer.data(), static_cast<uint32_t>(buffer.size()));
        }
        KezPak::ClosePak();
        benchmark::DoNotOptimize(bytes);
    }
    // Only the last pass's total is kept, and it is multiplied by the iteration count, since every
    // pass reads the same pak.
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_OpenPakAndReadEveryFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
