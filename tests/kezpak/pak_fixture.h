// A folder tree of sample data files and archives built from it, for the archive tests.
#pragma once

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "kezpak/pak.h"
#include "kezpak/pak_writer.h"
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

}  // namespace KitTest
