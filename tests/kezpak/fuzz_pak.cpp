// Fuzz target: opens an archive from arbitrary bytes, lists every folder and reads every file in it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kezpak/pak.h"
#include "space/foundation/base/stream.h"

namespace {

constexpr int kMaxVisits = 2000;
constexpr uint32_t kMaxBytesPerFile = 1 << 20;
// A compressed file's decoder takes a dictionary of up to its unpacked size; files claiming more than
// this are only measured, which keeps each run fast.
constexpr uint32_t kMaxSizeToRead = 16 << 20;

void ReadFile(const std::string& path)
{
    Stream::StreamPtr s(KezPak::OpenStream(path.c_str()));
    if (!s)
        return;
    s->Seek(0, SEEK_END);
    const uint32_t size = s->Tell();
    s->Seek(0, SEEK_SET);
    if (size > kMaxSizeToRead)
        return;
    static std::vector<char> buffer(65536);
    uint32_t total = 0;
    while (total < kMaxBytesPerFile && total <= size) {
        const uint32_t n = s->Read(buffer.data(), static_cast<uint32_t>(buffer.size()));
        if (n == 0)
            break;
        total += n;
    }
    s->Eof();
    s->Size();
}

void Walk(const std::string& folder, int& visits)
{
    std::vector<IO::SFileInfo> list;
    KezPak::ListDirectory(folder.c_str(), nullptr, list);
    for (const IO::SFileInfo& entry : list) {
        if (++visits > kMaxVisits)
            return;
        const std::string path = folder.empty() ? entry.Name : folder + "/" + entry.Name;
        if (entry.IsDirectory)
            Walk(path, visits);
        else
            ReadFile(path);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::tmpfile();
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fflush(file);
    KezPak::gPak = KezPak::OpenPak(file);
    if (KezPak::gPak) {
        int visits = 0;
        Walk("", visits);
        std::vector<IO::SFileInfo> list;
        KezPak::ListDirectory("a/b", "ogg", list);
        ReadFile("a");
        KezPak::ClosePak();
    }
    return 0;
}
