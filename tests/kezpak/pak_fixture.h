// A folder tree of sample data files and archives built from it, for the archive tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kezpak/pak.h"
#include "kezpak/pak_writer.h"
#include "space/foundation/base/byte_order.h"
#include "space/foundation/base/hash.h"
#include "space/foundation/base/stream.h"
#include "support/data_folder.h"

namespace KitTest {

// Sample files by path: text that LZMA shrinks, random bytes it cannot, an empty file, nested folders,
// and names that test the extension rules.
inline std::map<std::string, std::string> SampleTree()
{
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "Stars = { " + std::to_string(i % 37) + ", orbit = true },\n";
    std::mt19937 random(7);
    std::string noise(30000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    return {
        {"Tweaks.lua", text},
        {"levels/Level01.lev", text.substr(0, 5000)},
        {"images/noise.png", noise},
        {"images/empty.txt", ""},
        {"music/ambient/Space.ogg", noise.substr(0, 999)},
        {"music/ambient/menu.ogg", "OggS tiny"},
        {"music/ambient/ogg", "named exactly ogg"},
        {"music/ambient/notes.txt", "x"},
        {"music/theme.ogg", "theme"},
    };
}

// A data folder (the current folder, empty) and the sample tree, packed into an archive elsewhere.
class PakFixture {
public:
    explicit PakFixture(KezPak::EPakCompression compression = KezPak::EPC_Auto) : mFiles(SampleTree())
    {
        for (const auto& [path, bytes] : mFiles)
            mSource.Write(path, bytes);
        mPakPath = (mOut.Path() / "data.pak").string();
        mBuilt = KezPak::BuildPak(mSource.Path().string(), mPakPath, compression, mError);
    }
    ~PakFixture() { KezPak::ClosePak(); }

    // Opens the archive as gPak; false when it was refused.
    bool Open()
    {
        KezPak::ClosePak();
        KezPak::gPak = KezPak::OpenPak(std::fopen(mPakPath.c_str(), "rb"));
        return KezPak::gPak != nullptr;
    }

    std::string ArchiveBytes() const
    {
        std::FILE* f = std::fopen(mPakPath.c_str(), "rb");
        std::string out;
        char chunk[4096];
        while (size_t n = std::fread(chunk, 1, sizeof(chunk), f))
            out.append(chunk, n);
        std::fclose(f);
        return out;
    }
    void WriteArchive(const std::string& bytes) const { mOut.Write("data.pak", bytes); }
    const std::string& ArchivePath() const { return mPakPath; }

    const std::map<std::string, std::string>& Files() const { return mFiles; }
    const ScopedDataFolder& Data() const { return mData; }
    bool Built() const { return mBuilt; }
    const std::string& Error() const { return mError; }

private:
    std::map<std::string, std::string> mFiles;
    TempDir mSource;
    TempDir mOut;
    ScopedDataFolder mData;
    std::string mPakPath;
    bool mBuilt = false;
    std::string mError;
};

// Helpers of the archive tests: reading a whole stream, counting open descriptors, patching and
// finding entries in archive bytes, and the names of a listing.
inline std::string ReadAll(Stream::IStream& s, uint32_t chunk = 1000)
{
    std::string out;
    std::string buffer(chunk, '\0');
    while (uint32_t n = s.Read(buffer.data(), chunk))
        out.append(buffer.data(), n);
    return out;
}

inline size_t OpenDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

inline uint32_t GetU32(const std::string& b, size_t at)
{
    return ReadLittleU32(reinterpret_cast<const uint8_t*>(b.data() + at));
}

inline void PutU32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}

// Offset of the entry that the hash table gives for a path.
inline uint32_t EntryOf(const std::string& b, const std::string& path)
{
    const uint32_t h = JenkinsHash(path.data(), path.size());
    for (uint32_t i = 0; i < GetU32(b, 5); ++i)
        if (GetU32(b, GetU32(b, 13) + 8 * i) == h)
            return GetU32(b, GetU32(b, 13) + 8 * i + 4);
    return 0;
}

inline std::vector<std::string> Names(const std::vector<IO::SFileInfo>& list)
{
    std::vector<std::string> names;
    for (const IO::SFileInfo& i : list)
        names.push_back(i.Name);
    return names;
}

}  // namespace KitTest
