// Client of the shared-memory file server: while a developer's serving tool is running, every data
// file the game opens comes from the tool's read-only shared block and nowhere else. Safe on several threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "space/foundation/base/stream.h"

namespace IO {

// Names of the serving tool's lock and shared block.
inline constexpr const char* kFileServerLockName = "{F6466F86-9878-4bbf-A7A2-84F25702CDB3}";
inline constexpr const char* kFileServerBlockName = "{523C66D1-F575-4348-B378-44CC4C522E05}";
// Bytes of the block that are mapped (128 MiB); a smaller block means no server.
inline constexpr uint32_t kFileServerViewSize = 0x8000000;
// Offset of the served root folder (UTF-16LE) in the block; the file table lies before it.
inline constexpr uint32_t kFileServerRootOffset = 0x18000;
inline constexpr uint32_t kFileServerEntrySize = 24;
inline constexpr uint32_t kFileServerMaxEntries = kFileServerRootOffset / kFileServerEntrySize;
// How long the first served open waits for the tool's lock. A program killed while it held the lock leaves it
// taken for good; past this wait the client gives the server up for the rest of the run (and says so in the
// log), and data files come from the archive and the disk as when no server runs.
inline constexpr std::chrono::seconds kFileServerLockWait{5};

// An open served file: its read position and its entry in the block's file table.
struct SServedFile {
    uint32_t Position = 0;
    const unsigned char* Entry = nullptr;
};

// Connects to the server under its fixed names; runs once during static initialisation, and
// CloseFileServer runs at exit.
void OpenFileServer();
// Connects under other names (tests stand in for the tool under names of their own). Any earlier
// connection is closed first. True when a server is connected. A block or lock that is not this user's
// own (or a block that others may write) is not used: the files then come from the archive and the
// disk as when no server runs, and FileServerRefusal says why.
[[nodiscard]] bool OpenFileServer(const char* lockName, const char* blockName);
// Why the last connect ignored a serving tool's block; empty when there was none or it was used.
const std::string& FileServerRefusal();
// Logs the refusal, when there was one (the connect runs before the log has its file).
void LogFileServerRefusal();
void CloseFileServer();
// True when a server's block is mapped; IO::OpenFile then serves the data folder's files only from it (an
// absolute path outside the data folder, such as the profile in the write folder, still comes from the disk).
bool IsFileServerConnected();

// Looks up a lower-case path relative to the data folder; the record stays open (and the server's
// lock owned) until ReleaseServedFile. Null when the file is not served, and also when the lock was not
// given within kFileServerLockWait: the server is then given up (IsFileServerConnected turns false).
SServedFile* FindServedFile(const char* path);
void ReleaseServedFile(SServedFile* file);
uint32_t ReadServedFile(SServedFile* file, void* buffer, uint32_t count);
// Prints every open served file with the tool's description, in the order they were opened.
void DumpServedFiles();

// A served file as a stream.
class SMappedFile : public Stream::IStream {
public:
    explicit SMappedFile(SServedFile* file) : mFile(file) {}
    ~SMappedFile() override;
    SMappedFile(const SMappedFile&) = delete;
    SMappedFile& operator=(const SMappedFile&) = delete;

    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Tell() override;
    void Seek(int32_t offset, int origin) override;
    bool Eof() override;
    uint32_t Size() override;

private:
    SServedFile* mFile;
};

}  // namespace IO
