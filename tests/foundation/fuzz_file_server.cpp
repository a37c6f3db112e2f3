// Fuzz target: a serving tool's block with an arbitrary file table (and arbitrary names and data
// behind the served root); served files are looked up, read to the end and listed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "platform/folders.h"
#include "platform/shared_memory.h"
#include "space/foundation/file_io.h"
#include "space/foundation/file_server.h"

namespace {

// Input bytes up to this many go to the file table; the rest lands behind the served root.
constexpr size_t kTableBytes = IO::kFileServerRootOffset;
constexpr size_t kTailOffset = IO::kFileServerRootOffset + 0x1000;
constexpr size_t kMaxTail = 0x40000;

struct SServer {
    Platform::SharedMemoryBlock Block;
    std::string LockName;
    bool Ready = false;

    SServer()
    {
        const std::string id = std::to_string(std::random_device{}());
        const std::string blockName = "kitfuzz-fs-block-" + id;
        LockName = "kitfuzz-fs-lock-" + id;
        if (!Block.Create(blockName, IO::kFileServerViewSize))
            return;
        WriteRoot();
        Ready = IO::OpenFileServer(LockName.c_str(), blockName.c_str());
    }
    ~SServer()
    {
        IO::CloseFileServer();
        Platform::NamedLock::Remove(LockName);
    }
    // The root is the executable's folder, lower-case, "\"-separated, UTF-16LE.
    void WriteRoot()
    {
        std::string root = Platform::ProgramFolder();
        size_t p = IO::kFileServerRootOffset;
        for (char c : root) {
            c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            Block.Data()[p++] = static_cast<unsigned char>(c);
            Block.Data()[p++] = 0;
        }
        Block.Data()[p++] = 0;
        Block.Data()[p++] = 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SServer server;
    if (!server.Ready)
        return 0;
    unsigned char* block = server.Block.Data();
    const size_t table = std::min(size, kTableBytes);
    std::fill(block, block + kTableBytes, 0);
    std::copy(data, data + table, block);
    std::fill(block + kTailOffset, block + kTailOffset + kMaxTail, 0);
    if (size > table)
        std::copy(data + table, data + table + std::min(size - table, kMaxTail), block + kTailOffset);

    for (const char* path : {"a", "a.txt", "levels/one.lua"}) {
        Stream::StreamPtr s(IO::OpenFile(path));
        if (!s)
            continue;
        s->Seek(-4, SEEK_END);
        s->Seek(0, SEEK_SET);
        char buffer[4096];
        while (s->Read(buffer, sizeof(buffer)) != 0) {
        }
        IO::DumpServedFiles();
    }
    return 0;
}
