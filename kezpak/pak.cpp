// Opening and checking the pak archive, finding files by path hash, and listing its folders.
#include "kezpak/pak.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "platform/file_search.h"
#include "space/foundation/base/log.h"
#include "space/foundation/base/hash.h"

namespace KezPak {

SPak* gPak = nullptr;

namespace {

// One 13-byte entry of the index.
struct SEntry {
    uint8_t Flags;
    uint32_t NameOffset;
    uint32_t SizeOrCount;   // file: unpacked size; directory: number of children
    uint32_t DataOrFirst;   // file: data offset; directory: offset of the first child

    bool IsDirectory() const { return (Flags & kKindMask) == kKindDirectory; }
    bool IsCompressed() const { return (Flags & kFlagCompressed) != 0; }
};

SEntry ReadEntry(const SPak& pak, uint32_t offset)
{
    const uint8_t* p = pak.Index.data() + offset;
    return {p[0], ReadLittleU32(p + 1), ReadLittleU32(p + 5), ReadLittleU32(p + 9)};
}

const char* EntryName(const SPak& pak, const SEntry& e)
{
    return reinterpret_cast<const char*>(pak.Index.data() + e.NameOffset);
}

// A stored file, read straight from the archive at its data offset.
class SRawStream : public Stream::IStream {
public:
    SRawStream(uint32_t dataOffset, uint32_t size, FILE* file) : mDataOffset(dataOffset), mSize(size), mFile(file) {}

    uint32_t Read(void* buffer, uint32_t count) override
    {
        const uint32_t left = mPosition < mSize ? mSize - mPosition : 0;
        const uint32_t n = std::min(count, left);
        if (n == 0)
            return 0;
        const size_t got =
            Platform::ReadFileAt(mFile, static_cast<uint64_t>(mDataOffset) + mPosition, buffer, n);
        mPosition += static_cast<uint32_t>(got);
        return static_cast<uint32_t>(got);
    }
    uint32_t Tell() override { return mPosition; }
    void Seek(int32_t offset, int origin) override
    {
        if (origin == SEEK_SET)
            mPosition = static_cast<uint32_t>(offset);
        else if (origin == SEEK_CUR)
            mPosition += static_cast<uint32_t>(offset);
        else if (origin == SEEK_END)
            mPosition = mSize;  // the offset is ignored: the end is the only place origin 2 leads to
    }
    bool Eof() override { return mPosition == mSize; }
    uint32_t Size() override { return mSize; }

private:
    uint32_t mDataOffset;
    uint32_t mSize;
    uint32_t mPosition = 0;
    FILE* mFile;
};

// Checks that every offset and length of the index stays inside the index and every file's data
// inside the archive, so that no later read leaves them. Logs the first fault found.
class SIndexChecker {
public:
    explicit SIndexChecker(const SPak& pak) : mPak(pak)
    {
        // A name runs to its NUL, so a name is inside the index when a NUL follows its start.
        const auto& index = pak.Index;
        for (size_t i = index.size(); i > 0; --i) {
            if (index[i - 1] == 0) {
                mLastNul = static_cast<int64_t>(i - 1);
                break;
            }
        }
    }

    bool Check()
    {
        const uint64_t indexSize = mPak.Index.size();
        if (static_cast<uint64_t>(mPak.HashTable) + static_cast<uint64_t>(mPak.SlotCount) * kSlotSize > indexSize)
            return Fail("PAK hash table outside the index\n");
        if (!CheckEntry(mPak.RootEntry))
            return false;
        if (!ReadEntry(mPak, mPak.RootEntry).IsDirectory())
            return Fail("PAK root entry is not a directory\n");
        if (!CheckTree())
            return false;
        for (uint32_t i = 0; i < mPak.SlotCount; ++i) {
            const uint32_t entry = ReadLittleU32(mPak.Index.data() + mPak.HashTable + static_cast<size_t>(i) * kSlotSize + 4);
            if (entry != 0 && !CheckEntry(entry))
                return false;
        }
        return true;
    }

    // The first fault found, as its log line.
    const std::string& Fault() const { return mFault; }

private:
    bool Fail(const char* line)
    {
        LogError("%s", line);
        mFault = line;
        return false;
    }

    bool CheckEntry(uint32_t offset)
    {
        if (!mChecked.insert(offset).second)
            return true;
        const uint64_t indexSize = mPak.Index.size();
        if (static_cast<uint64_t>(offset) + kEntrySize > indexSize)
            return Fail("PAK entry outside the index\n");
        const SEntry e = ReadEntry(mPak, offset);
        if (e.NameOffset >= indexSize || static_cast<int64_t>(e.NameOffset) > mLastNul)
            return Fail("PAK entry name outside the index\n");
        if (e.IsDirectory()) {
            if (e.SizeOrCount != 0 &&
                static_cast<uint64_t>(e.DataOrFirst) + static_cast<uint64_t>(e.SizeOrCount) * kEntrySize > indexSize)
                return Fail("PAK directory children outside the index\n");
            return true;
        }
        const uint64_t data = e.DataOrFirst;
        if (!e.IsCompressed())
            return data + e.SizeOrCount <= mPak.FileSize ? true : Fail("PAK file data outside the archive\n");
        uint8_t length[4];
        if (data + 4 > mPak.FileSize || Platform::ReadFileAt(mPak.File.get(), data, length, 4) != 4)
            return Fail("PAK file data outside the archive\n");
        const uint32_t packed = ReadLittleU32(length);
        if (packed < kLzmaPropertiesSize || data + 4 + packed > mPak.FileSize)
            return Fail("PAK packed data outside the archive\n");
        return true;
    }

    // Walks the folders from the root. In a tree every entry is the child of one folder, so a walk
    // that meets more children than the index holds entries has found a loop or shared children.
    bool CheckTree()
    {
        const uint64_t maxChildren = mPak.Index.size() / kEntrySize;
        uint64_t children = 0;
        std::vector<uint32_t> folders{mPak.RootEntry};
        while (!folders.empty()) {
            const SEntry dir = ReadEntry(mPak, folders.back());
            folders.pop_back();
            children += dir.SizeOrCount;
            if (children > maxChildren)
                return Fail("PAK directory tree is not a tree\n");
            for (uint32_t i = 0; i < dir.SizeOrCount; ++i) {
                const uint32_t child = dir.DataOrFirst + i * kEntrySize;
                if (!CheckEntry(child))
                    return false;
                if (ReadEntry(mPak, child).IsDirectory())
                    folders.push_back(child);
            }
        }
        return true;
    }

    const SPak& mPak;
    std::string mFault;
    int64_t mLastNul = -1;
    std::unordered_set<uint32_t> mChecked;
};

}  // namespace

SPak* OpenPak(FILE* file, std::string* problem)
{
    if (!file)
        return nullptr;
    auto pak = std::make_unique<SPak>();
    pak->File.reset(file);
    // Logs the archive's own line and keeps the words for the player's message.
    const auto fail = [problem](const char* line, const std::string& words) -> SPak* {
        LogError("%s", line);
        if (problem)
            *problem = words;
        return nullptr;
    };

    if (!Platform::GetOpenFileSize(file, pak->FileSize))
        return fail("Cannot read PAK header\n", "cannot be read");
    if (pak->FileSize == 0)
        return fail("Cannot read PAK header\n", "is empty");
    uint8_t header[kHeaderSize];
    if (Platform::ReadFileAt(file, 0, header, kHeaderSize) != kHeaderSize)
        return fail("Cannot read PAK header\n", "is not a data archive (shorter than an archive's header)");
    if (std::memcmp(header, "DKOP", 4) != 0)
        return fail("Invalid PAK signature\n", "is not a data archive");
    if (header[4] != kVersion)
        return fail("Invalid PAK version\n", "is not a data archive of version " + std::to_string(kVersion) +
                                                 " (version " + std::to_string(header[4]) + ")");
    pak->SlotCount = ReadLittleU32(header + 5);
    pak->RootEntry = ReadLittleU32(header + 9);
    pak->HashTable = ReadLittleU32(header + 13);
    const uint32_t indexSize = ReadLittleU32(header + 17);
    if (indexSize < kHeaderSize)
        return fail("Invalid PAK index size\n", "is damaged (its index is smaller than its header)");
    if (indexSize > pak->FileSize)
        return fail("Invalid PAK index size\n", "is truncated (its index needs " + std::to_string(indexSize) +
                                                    " bytes, the file has " + std::to_string(pak->FileSize) + ")");
    pak->Index.resize(indexSize);
    std::memcpy(pak->Index.data(), header, kHeaderSize);
    const size_t rest = indexSize - kHeaderSize;
    if (Platform::ReadFileAt(file, kHeaderSize, pak->Index.data() + kHeaderSize, rest) != rest)
        return fail("Cannot read PAK index\n", "cannot be read (its index)");
    SIndexChecker checker(*pak);
    if (!checker.Check()) {
        if (problem) {
            // "PAK file data outside the archive\n" -> "is damaged or truncated (file data outside the archive)"
            std::string fault = checker.Fault();
            fault = fault.substr(fault.rfind("PAK ", 0) == 0 ? 4 : 0);
            while (!fault.empty() && fault.back() == '\n')
                fault.pop_back();
            *problem = "is damaged or truncated (" + fault + ")";
        }
        return nullptr;
    }
    return pak.release();
}

void ClosePak()
{
    delete gPak;
    gPak = nullptr;
}

namespace {

// The entry of gPak that a path's hash names; false when there is none.
bool FindEntry(const char* path, SEntry& entry)
{
    if (!gPak || !path)
        return false;
    const SPak& pak = *gPak;
    const uint32_t hash = JenkinsHash(path, std::strlen(path));
    for (uint32_t i = 0; i < pak.SlotCount; ++i) {
        const uint8_t* slot = pak.Index.data() + pak.HashTable + static_cast<size_t>(i) * kSlotSize;
        if (ReadLittleU32(slot) != hash)
            continue;
        // The first equal hash decides; names are not compared.
        const uint32_t offset = ReadLittleU32(slot + 4);
        if (offset == 0)
            return false;
        entry = ReadEntry(pak, offset);
        return true;
    }
    return false;
}

}  // namespace

Stream::StreamPtr OpenStream(const char* path)
{
    SEntry e{};
    if (!FindEntry(path, e))
        return nullptr;
    if (e.IsDirectory()) {
        LogError("Requested stream for PAK directory entry\n");
        return nullptr;
    }
    if (e.IsCompressed())
        return CreateCompStream(gPak->File.get(), e.DataOrFirst, e.SizeOrCount);
    return std::make_unique<SRawStream>(e.DataOrFirst, e.SizeOrCount, gPak->File.get());
}

EPakMethod GetEntryMethod(const char* path)
{
    SEntry e{};
    if (!FindEntry(path, e) || e.IsDirectory())
        return EPM_None;
    return e.IsCompressed() ? EPM_Lzma : EPM_Stored;
}

void ListDirectory(const char* path, const char* extension, std::vector<IO::SFileInfo>& list)
{
    if (!gPak || !path)
        return;
    const SPak& pak = *gPak;
    SEntry folder = ReadEntry(pak, pak.RootEntry);
    std::string rest(path);
    while (!rest.empty()) {
        bool found = false;
        for (uint32_t i = 0; i < folder.SizeOrCount; ++i) {
            const SEntry child = ReadEntry(pak, folder.DataOrFirst + i * kEntrySize);
            const char* name = EntryName(pak, child);
            const size_t len = std::strlen(name);
            if (rest.compare(0, len, name) != 0 || (rest.size() > len && rest[len] != '/') || rest.size() < len)
                continue;
            // Only folders have children; a path through a file lists nothing.
            if (!child.IsDirectory())
                return;
            rest.erase(0, std::min(rest.size(), len + 1));
            folder = child;
            found = true;
            break;
        }
        if (!found)
            return;
    }
    const size_t extLength = extension ? std::strlen(extension) : 0;
    for (uint32_t i = 0; i < folder.SizeOrCount; ++i) {
        const SEntry child = ReadEntry(pak, folder.DataOrFirst + i * kEntrySize);
        const char* name = EntryName(pak, child);
        if (extension) {
            const size_t len = std::strlen(name);
            if (len <= extLength || name[len - extLength - 1] != '.' ||
                std::memcmp(name + len - extLength, extension, extLength) != 0)
                continue;
        }
        IO::AddFileInfo(name, child.IsDirectory(), list);
    }
}

}  // namespace KezPak
