// Shared-memory file server client: a named lock and a read-only view of the serving tool's block.
#include "space/foundation/file_server.h"
#include "space/foundation/file_server_test_hooks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "space/foundation/base/kit_utils.h"
#include "platform/folders.h"
#include "platform/shared_memory.h"
#include "space/foundation/base/byte_order.h"
#include "space/foundation/base/log.h"
#include "space/foundation/math_helpers.h"

namespace IO {
namespace {

// The one client state; declared before the connector below so that it is built first. The level loader
// and the main thread open files at once: Guard covers the list of open files, the take and give-back of the
// tool's lock that go with its first and last entry, and the connection itself.
struct SFileServerState {
    std::mutex Guard;
    std::string ExeFolder;  // executable's folder, lower-case, ending in its separator
    Platform::NamedLock Lock;
    Platform::SharedMemoryView View;
    bool Connected = false;
    std::string Refusal;  // why the last connect ignored a block
    std::chrono::milliseconds LockWait = kFileServerLockWait;
    std::vector<std::unique_ptr<SServedFile>> Open;  // in the order they were opened
};

SFileServerState& State()
{
    static SFileServerState state;
    return state;
}

// Fields of a file-table entry.
struct SEntryFields {
    uint32_t Hash, NameOffset, NameLength, InfoLength, DataSize;
};

SEntryFields Fields(const unsigned char* entry)
{
    return {ReadLittleU32(entry), ReadLittleU32(entry + 8), ReadLittleU32(entry + 12), ReadLittleU32(entry + 16), ReadLittleU32(entry + 20)};
}

uint64_t DataStart(const SEntryFields& f)
{
    return static_cast<uint64_t>(f.NameOffset) + f.NameLength + f.InfoLength;
}

// A UTF-16LE text of the block from offset, up to its NUL or to limit bytes, whichever comes first;
// limit is cut to the view.
std::u16string WideText(uint64_t offset, uint64_t limit)
{
    const size_t viewSize = State().View.Size();
    std::u16string text;
    if (offset >= viewSize)
        return text;
    const uint64_t end = std::min<uint64_t>(offset + limit, viewSize);
    for (uint64_t p = offset; p + 2 <= end; p += 2) {
        const uint16_t c = ReadLittleU16(State().View.Data() + p);
        if (c == 0)
            break;
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

std::string Narrow(const std::u16string& text)
{
    // Served names are expected to be ASCII; other chars are shown as "?".
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// Checks every offset and length of an entry against the view, so that reading its name and data
// never leaves the block.
bool EntryInView(const SEntryFields& f)
{
    const uint64_t viewSize = State().View.Size();
    return static_cast<uint64_t>(f.NameOffset) + f.NameLength <= viewSize && DataStart(f) + f.DataSize <= viewSize;
}

void CloseLocked();

struct SConnector {
    SConnector()
    {
        State();
        OpenFileServer();
    }
    ~SConnector() { CloseFileServer(); }
};
SConnector gConnector;

}  // namespace

void OpenFileServer()
{
    // Without a serving tool running the game reads from the archive and the disk as usual.
    static_cast<void>(OpenFileServer(kFileServerLockName, kFileServerBlockName));
}

bool OpenFileServer(const char* lockName, const char* blockName)
{
    SFileServerState& s = State();
    std::lock_guard<std::mutex> guard(s.Guard);
    CloseLocked();
    const std::string exe = Kit::Lower(Platform::ProgramPath());
    const size_t sep = exe.find_last_of("\\/");
    s.ExeFolder = sep == std::string::npos ? std::string() : exe.substr(0, sep + 1);

    s.Refusal.clear();

    // The lock is the tool's: without it (no tool, or one that made none) reads go unguarded, and
    // whether a server is there is decided by the block below. Another user's lock is not joined: that
    // user could hold it for ever.
    std::string lockRefusal;
    static_cast<void>(s.Lock.Open(lockName, &lockRefusal));
    // Another user's block (or one that others may write) could serve any file, tweaks.lua among them,
    // whose Lua runs with every library: it is ignored.
    std::string blockRefusal;
    if (!s.View.OpenBlock(blockName, &blockRefusal)) {
        if (!blockRefusal.empty())
            s.Refusal = std::string("the file server's shared block /") + blockName + " is " + blockRefusal;
        return false;
    }
    if (!lockRefusal.empty()) {
        s.Refusal = std::string("the file server's lock /") + lockName + " is " + lockRefusal;
        s.View.CloseBlock();
        return false;
    }
    if (!s.View.MapView(kFileServerViewSize)) {
        s.View.CloseBlock();
        return false;
    }
    s.Connected = true;
    return true;
}

void CloseFileServer()
{
    std::lock_guard<std::mutex> guard(State().Guard);
    CloseLocked();
}

namespace {

void CloseLocked()
{
    SFileServerState& s = State();
    if (s.Connected) {
        s.View.Unmap();
        s.View.CloseBlock();
    }
    s.Connected = false;
    if (!s.Open.empty())
        s.Lock.Release();
    s.Open.clear();
    s.Lock.Close();
}

// Drops one open record; the last one gives the tool's lock back. Guard is held.
void ReleaseLocked(SServedFile* file)
{
    SFileServerState& s = State();
    auto it = std::find_if(s.Open.begin(), s.Open.end(),
                           [file](const std::unique_ptr<SServedFile>& p) { return p.get() == file; });
    if (it == s.Open.end())
        return;
    s.Open.erase(it);
    if (s.Open.empty())
        s.Lock.Release();
}

}  // namespace

bool IsFileServerConnected()
{
    SFileServerState& s = State();
    std::lock_guard<std::mutex> guard(s.Guard);
    return s.Connected;
}

const std::string& FileServerRefusal() { return State().Refusal; }

void SetFileServerLockWait(std::chrono::milliseconds wait)
{
    std::lock_guard<std::mutex> guard(State().Guard);
    State().LockWait = wait;
}

void LogFileServerRefusal()
{
    if (!FileServerRefusal().empty())
        LogWarn("Not using the file server: %s; data files come from the archive and the data folder\n",
                FileServerRefusal().c_str());
}

SServedFile* FindServedFile(const char* path)
{
    SFileServerState& s = State();
    std::lock_guard<std::mutex> guard(s.Guard);
    if (!s.Connected || !path)
        return nullptr;
    std::string full = Kit::Lower(s.ExeFolder + path);
    std::replace(full.begin(), full.end(), '/', '\\');

    if (s.Open.empty() && s.Lock.IsOpen() && !s.Lock.Acquire(s.LockWait)) {
        // Nothing served is open (the first open takes the lock), so the view can go.
        LogWarn("The file server's lock was not given within %lld ms (a program killed while it held the lock "
                "leaves it taken): the server is given up, and data files come from the archive and the data "
                "folder\n",
                static_cast<long long>(s.LockWait.count()));
        CloseLocked();
        return nullptr;
    }
    s.Open.push_back(std::make_unique<SServedFile>());
    SServedFile* record = s.Open.back().get();

    // One code unit per byte, sign-extended as the tool's own widening does.
    std::u16string wide;
    for (char c : full)
        wide.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))));

    const std::u16string root = WideText(kFileServerRootOffset, s.View.Size());
    if (wide.size() <= root.size() || wide.compare(0, root.size(), root) != 0) {
        ReleaseLocked(record);
        return nullptr;
    }
    const std::u16string name = wide.substr(root.size() + 1);
    std::vector<unsigned char> bytes;
    for (char16_t c : name) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    const uint32_t hash = JenkinsHash(bytes.data(), bytes.size());

    // The table ends at its first entry with name length 0, and in any case where the root begins.
    for (uint32_t i = 0; i < kFileServerMaxEntries; ++i) {
        const unsigned char* entry = s.View.Data() + static_cast<size_t>(i) * kFileServerEntrySize;
        const SEntryFields f = Fields(entry);
        if (f.NameLength == 0)
            break;
        if (f.Hash != hash || !EntryInView(f))
            continue;
        if (WideText(f.NameOffset, f.NameLength) == name) {
            record->Entry = entry;
            return record;
        }
    }
    ReleaseLocked(record);
    return nullptr;
}

void ReleaseServedFile(SServedFile* file)
{
    std::lock_guard<std::mutex> guard(State().Guard);
    ReleaseLocked(file);
}

uint32_t ReadServedFile(SServedFile* file, void* buffer, uint32_t count)
{
    const SEntryFields f = Fields(file->Entry);
    if (file->Position >= f.DataSize)
        return 0;
    const uint32_t n = std::min(count, f.DataSize - file->Position);
    std::memcpy(buffer, State().View.Data() + DataStart(f) + file->Position, n);
    file->Position += n;
    return n;
}

void DumpServedFiles()
{
    std::lock_guard<std::mutex> guard(State().Guard);
    for (const std::unique_ptr<SServedFile>& file : State().Open) {
        if (!file->Entry)
            continue;
        const SEntryFields f = Fields(file->Entry);
        const std::string name = Narrow(WideText(f.NameOffset, f.NameLength));
        const std::string info =
            Narrow(WideText(static_cast<uint64_t>(f.NameOffset) + f.NameLength, f.InfoLength));
        std::printf("-- %s (%s)\n", name.c_str(), info.c_str());
    }
}

SMappedFile::~SMappedFile() { ReleaseServedFile(mFile); }

uint32_t SMappedFile::Read(void* buffer, uint32_t count) { return ReadServedFile(mFile, buffer, count); }

uint32_t SMappedFile::Tell() { return mFile->Position; }

void SMappedFile::Seek(int32_t offset, int origin)
{
    switch (origin) {
    case SEEK_SET:
        mFile->Position = static_cast<uint32_t>(offset);
        break;
    case SEEK_CUR:
        mFile->Position += static_cast<uint32_t>(offset);
        break;
    case SEEK_END:
        mFile->Position = Size() + static_cast<uint32_t>(offset);
        break;
    default:
        break;
    }
}

bool SMappedFile::Eof() { return mFile->Position >= Size(); }

uint32_t SMappedFile::Size() { return Fields(mFile->Entry).DataSize; }

}  // namespace IO
