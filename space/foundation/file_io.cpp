// The file layer over the file server, the pak archive and the disk.
#include "space/foundation/file_io.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "space/foundation/base/kit_utils.h"
#include "kezpak/pak.h"
#include "platform/file_search.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/file_server.h"

namespace IO {
namespace {

// Relative data paths are lower-case on disk and in the archive; absolute paths (the write folder
// and anything outside the data) keep their case.
bool IsAbsolute(const char* path) { return path[0] == '/'; }

std::string DataPath(const char* path)
{
    return IsAbsolute(path) ? std::string(path) : Kit::Lower(path);
}

// Installed by the game on the main thread, called by whichever thread opens a file.
std::atomic<PlayCheck> gPlayCheck{nullptr};
std::atomic<int> gOpensDuringPlay{0};

void CountIfInPlay(const std::string& path)
{
    const PlayCheck check = gPlayCheck.load(std::memory_order_acquire);
    if (!check || !check())
        return;
    gOpensDuringPlay.fetch_add(1, std::memory_order_relaxed);
    LogWarn("Opened during play: %s\n", path.c_str());
}

std::string DiskPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A disk file, opened "rb"; its size is asked of the C runtime once.
class SCRTFile : public Stream::IStream {
public:
    explicit SCRTFile(FILE* file) : mFile(file) {}

    uint32_t Read(void* buffer, uint32_t count) override
    {
        return static_cast<uint32_t>(std::fread(buffer, 1, count, mFile.get()));
    }
    uint32_t Tell() override { return static_cast<uint32_t>(std::ftell(mFile.get())); }
    void Seek(int32_t offset, int origin) override
    {
        std::fseek(mFile.get(), offset, origin);
        if (origin == SEEK_END && offset == 0) {
            mSize = Tell();
            mSizeValid = true;
        }
    }
    bool Eof() override { return std::feof(mFile.get()) != 0; }
    uint32_t Size() override
    {
        if (!mSizeValid) {
            const long position = std::ftell(mFile.get());
            std::fseek(mFile.get(), 0, SEEK_END);
            mSize = static_cast<uint32_t>(std::ftell(mFile.get()));
            std::fseek(mFile.get(), position, SEEK_SET);
            mSizeValid = true;
        }
        return mSize;
    }

private:
    Platform::FilePtr mFile;
    uint32_t mSize = 0;
    bool mSizeValid = false;
};

class SFindIterator : public IFindIterator {
public:
    explicit SFindIterator(const char* pattern)
    {
        Platform::FindFiles(pattern, mEntries);
        Convert();
    }
    const char* GetName() override { return IsEnd() ? "" : mName.c_str(); }
    bool IsDirectory() override { return !IsEnd() && mEntries[mIndex].IsDirectory; }
    bool IsEnd() override { return mIndex >= mEntries.size(); }
    void Next() override
    {
        if (!IsEnd())
            ++mIndex;
        Convert();
    }
    uint64_t GetWriteTime() override { return IsEnd() ? 0 : mEntries[mIndex].WriteTime; }

private:
    void Convert()
    {
        if (IsEnd())
            return;
        mName = Kit::Lower(mEntries[mIndex].Name);
        std::replace(mName.begin(), mName.end(), '\\', '/');
    }

    std::vector<Platform::SFindEntry> mEntries;
    size_t mIndex = 0;
    std::string mName;
};

// The places of SetDataPlaces; empty until then.
struct SDataPlaces {
    std::string Archive;
    std::string ArchiveProblem;
    std::string Folder;
};
SDataPlaces gPlaces;

SDataPlaces CurrentPlaces()
{
    if (!gPlaces.Folder.empty())
        return gPlaces;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    SDataPlaces places;
    places.Folder = folder.string();
    places.Archive = (folder.parent_path() / "data.pak").string();
    if (!KezPak::gPak && !std::filesystem::exists(places.Archive, error))
        places.ArchiveProblem = "does not exist";
    return places;
}

// An absolute path outside the data folder: the player's own files (the profile, settings, recordings in the
// write folder) and anything given on the command line. A file server serves the data folder only, so these
// are read from the disk also while one is connected.
bool OutsideDataFolder(const std::string& path)
{
    if (!IsAbsolute(path.c_str()))
        return false;
    const std::string folder = CurrentPlaces().Folder;
    return folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0 ||
           (path[folder.size()] != '/' && path[folder.size()] != '\\');
}

// What the disk says of a path that did not read: something is there (that cannot be read), nothing is, or the
// system takes no path that long (over 4,095 bytes, or a name over 255), which no later look changes.
enum EOnDisk { EOD_There, EOD_Missing, EOD_TooLong };

EOnDisk LookOnDisk(const std::string& path)
{
    std::error_code error;
    const bool there = std::filesystem::exists(path, error);
    if (error == std::errc::filename_too_long)
        return EOD_TooLong;
    return there ? EOD_There : EOD_Missing;
}

constexpr const char* kPathTooLong = ": the path is too long for the system";

}  // namespace

std::string FoldDataName(const std::string& name) { return DataPath(name.c_str()); }

void SetPlayCheck(PlayCheck check) { gPlayCheck.store(check, std::memory_order_release); }

int OpensDuringPlay() { return gOpensDuringPlay.load(std::memory_order_relaxed); }

void ResetOpensDuringPlay() { gOpensDuringPlay.store(0, std::memory_order_relaxed); }

void SetDataPlaces(const std::string& archive, const std::string& archiveProblem, const std::string& folder)
{
    gPlaces = SDataPlaces{archive, archiveProblem, folder};
}

std::string DescribeUnreadable(const char* path)
{
    if (!path || !*path)
        return "a data file without a name";
    const std::string p = DataPath(path);
    if (IsAbsolute(path)) {
        const EOnDisk found = LookOnDisk(p);
        return p + (found == EOD_TooLong ? kPathTooLong : found == EOD_There ? " cannot be read" : " not found");
    }
    if (IsFileServerConnected())
        return p + " is not served by the file server";
    const SDataPlaces places = CurrentPlaces();
    // Found in the archive but not read in full: its data do not decode or end early.
    if (KezPak::gPak && KezPak::OpenStream(p.c_str()))
        return places.Archive + ": entry " + p + " is damaged";
    const std::string disk = places.Folder + "/" + DiskPath(p);
    const EOnDisk found = LookOnDisk(disk);
    if (found == EOD_TooLong)
        return disk + kPathTooLong;
    if (found == EOD_There)
        return disk + " cannot be read";
    std::string text = p + " not found in " + places.Archive + " or " + places.Folder;
    if (!places.ArchiveProblem.empty())
        text += "\n" + places.Archive + " " + places.ArchiveProblem;
    return text;
}

Stream::StreamPtr OpenFile(const char* path)
{
    if (!path)
        return nullptr;
    const std::string p = DataPath(path);
    CountIfInPlay(p);

    if (IsFileServerConnected() && !OutsideDataFolder(p)) {
        if (SServedFile* served = FindServedFile(p.c_str()))
            return std::make_unique<SMappedFile>(served);
        // Not served; unless the server was given up while its lock was awaited, then this file and every
        // later one come from the archive and the disk.
        if (IsFileServerConnected())
            return nullptr;
    }
    if (KezPak::gPak) {
        if (Stream::StreamPtr s = KezPak::OpenStream(p.c_str()))
            return s;
    }
    // A FIFO or a device under the name is refused without waiting on it (and said: someone put it there); a
    // folder is quietly no file, as a name that a search may meet.
    const std::string disk = DiskPath(p);
    std::string notAFile;
    FILE* f = Platform::OpenFileForReading(disk.c_str(), &notAFile);
    if (!f) {
        std::error_code error;
        if (!notAFile.empty() && !std::filesystem::is_directory(disk, error))
            LogWarn("Not reading '%s': it is %s\n", disk.c_str(), notAFile.c_str());
        return nullptr;
    }
    return std::make_unique<SCRTFile>(f);
}

char* ReadWholeFile(const char* path, size_t* size)
{
    Stream::StreamPtr stream = OpenFile(path);
    if (!stream)
        return nullptr;
    const uint32_t bytes = stream->Size();
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(bytes) + 1));
    if (!buffer)
        throw std::bad_alloc();
    // A short read (a damaged archive entry, a file cut while reading) would hand out bytes that were
    // never read, so it counts as a failure.
    if (stream->Read(buffer, bytes) != bytes) {
        std::free(buffer);
        return nullptr;
    }
    buffer[bytes] = 0;
    if (size)
        *size = bytes;
    return buffer;
}

uint64_t GetFileWriteTime(const char* path)
{
    uint64_t time = 0;
    if (!path || !Platform::GetFileWriteTime(DiskPath(DataPath(path)).c_str(), time))
        return 0;
    return time;
}

std::unique_ptr<IFindIterator> CreateFindIterator(const char* pattern)
{
    return std::make_unique<SFindIterator>(DiskPath(DataPath(pattern)).c_str());
}

void ListDiskFiles(std::vector<SFileInfo>& list, const char* pattern)
{
    std::vector<Platform::SFindEntry> entries;
    Platform::FindFiles(pattern, entries);
    for (const Platform::SFindEntry& e : entries) {
        if (e.Name.empty() || e.Name[0] == '.')
            continue;
        list.push_back(SFileInfo{e.Name, e.IsDirectory, e.Size});
    }
}

void ListFiles(std::vector<SFileInfo>& list, const char* folder, const char* extension)
{
    std::string f = DiskPath(DataPath(folder ? folder : ""));
    // An empty folder is the data folder itself, as in the archive (not the file system's root).
    const std::string mask = extension ? std::string("*.") + extension : std::string("*.*");
    const std::string pattern = f.empty() ? mask : f + "/" + mask;
    ListDiskFiles(list, pattern.c_str());
    if (KezPak::gPak) {
        KezPak::ListDirectory(Kit::Lower(f).c_str(), extension, list);
    }
    std::stable_sort(list.begin(), list.end(), SFileInfo::Less);
    list.erase(std::unique(list.begin(), list.end(),
                           [](const SFileInfo& a, const SFileInfo& b) { return a.Name == b.Name; }),
               list.end());
}

}  // namespace IO

void* KitFileOpen(const char* path, const char* mode)
{
    // The framework only ever reads; any other mode is a programming error, reported, after which the
    // file is opened for reading anyway.
    const char* acc = mode ? mode : "";
    CHECK(acc[0] == 'r' && (acc[1] == 'b' || acc[1] == 0));
    // The C-style caller owns the stream until KitFileClose.
    return IO::OpenFile(path).release();
}

int KitFileClose(void* handle)
{
    delete static_cast<Stream::IStream*>(handle);
    return 0;
}

long KitFileTell(void* handle) { return static_cast<long>(static_cast<Stream::IStream*>(handle)->Tell()); }

size_t KitFileRead(void* buffer, size_t size, size_t count, void* handle)
{
    if (size == 0 || count == 0)
        return 0;
    const size_t bytes = size * count;
    if (bytes / size != count || bytes > UINT32_MAX)
        return 0;
    const uint32_t got = static_cast<Stream::IStream*>(handle)->Read(buffer, static_cast<uint32_t>(bytes));
    return got / size;
}
