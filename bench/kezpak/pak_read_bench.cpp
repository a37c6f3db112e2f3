// Archive read throughput: whole files read through IO::OpenFile from stored and LZMA entries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kezpak/pak.h"
#include "kezpak/pak_writer.h"
#include "space/foundation/file_io.h"

namespace {

namespace fs = std::filesystem;

// Level-like text (LZMA packs it about tenfold) of about 1 MiB, packed stored or compressed.
class BenchPak {
public:
    explicit BenchPak(KezPak::EPakCompression compression)
    {
        // The random suffix keeps runs that happen at the same time from sharing a folder.
        mDir = fs::temp_directory_path() / ("kit-bench-pak-" + std::to_string(std::random_device{}()));
        fs::create_directories(mDir / "src");
        std::mt19937 random(1);
        std::string text;
        // The loop stops at the first line that reaches 1 << 20 bytes, so the file is slightly
        // over 1 MiB; seed 1 gives the same text each run.
        while (text.size() < (1u << 20))
            text += "Star { x = " + std::to_string(random() % 800) + ", y = " + std::to_string(random() % 600) + " },\n";
        std::ofstream(mDir / "src" / "level.lua", std::ios::binary) << text;
        mSize = text.size();
        std::string error;
        if (!KezPak::BuildPak((mDir / "src").string(), (mDir / "data.pak").string(), compression, error))
            throw std::runtime_error("cannot build the bench archive: " + error);
        // ReadWhole checks this global before timing anything.
        KezPak::gPak = KezPak::OpenPak(std::fopen((mDir / "data.pak").string().c_str(), "rb"));
    }
    ~BenchPak()
    {
        // The archive is closed before its folder is removed.
        KezPak::ClosePak();
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }
    size_t Size() const { return mSize; }

private:
    fs::path mDir;
    size_t mSize = 0;
};

void ReadWhole(benchmark::State& state, KezPak::EPakCompression compression)
{
    BenchPak pak(compression);
    if (!KezPak::gPak) {
        state.SkipWithError("archive not built");
        return;
    }
    // The buffer holds the whole file, so one Read call takes all of it.
    std::vector<char> buffer(pak.Size());
    for (auto _ : state) {
        // The stream is opened and released in every iteration, so the open is timed along with
        // the read.
        Stream::StreamPtr s(IO::OpenFile("level.lua"));
        benchmark::DoNotOptimize(s->Read(buffer.data(), static_cast<uint32_t>(buffer.size())));
    }
    // Bytes are counted as iterations × file size, so 3 reads of a 1,048,600-byte file give
    // 3,145,800.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pak.Size()));
    state.SetItemsProcessed(state.iterations());
}

void BM_ReadStoredFile(benchmark::State& state) { ReadWhole(state, KezPak::EPC_Store); }
void BM_ReadLzmaFile(benchmark::State& state) { ReadWhole(state, KezPak::EPC_Lzma); }

BENCHMARK(BM_ReadStoredFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLzmaFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
