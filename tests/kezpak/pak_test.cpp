// The pak archive on its own: the builder's entry kinds and refusals, directory entries and stored
// streams, and folder listings.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <unordered_map>

#include "kezpak/pak.h"
#include "kezpak/pak_writer.h"
#include "pak_fixture.h"

namespace {

using namespace KitTest;

TEST(PakBuilder, AutoModeMixesStoredAndCompressedEntries)
{
    // Auto mode chooses for each entry: the repetitive text is compressed, the random noise is
    // stored, and a folder gets an entry of the directory kind.
    PakFixture pak(KezPak::EPC_Auto);
    ASSERT_TRUE(pak.Built()) << pak.Error();
    const std::string b = pak.ArchiveBytes();
    // Lookups use lower-case paths because the archive keeps its names in lower case, so
    // Tweaks.lua is found as tweaks.lua. The first byte of an entry holds its flags.
    EXPECT_EQ(b[EntryOf(b, "tweaks.lua")] & KezPak::kFlagCompressed, KezPak::kFlagCompressed);
    EXPECT_EQ(b[EntryOf(b, "images/noise.png")] & KezPak::kFlagCompressed, 0);
    EXPECT_EQ(b[EntryOf(b, "music/ambient")] & KezPak::kKindMask, KezPak::kKindDirectory);
}

TEST(PakBuilder, DataCompressedAlreadyIsStoredUnlessEveryFileIsCompressed)
{
    // Told by the signature, not the name: what follows it is text that LZMA would shrink well.
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "Stars = { orbit = true },\n";
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + text;
    const std::string ogg = "OggS" + text;
    const std::string jpeg = "\xFF\xD8\xFF" + text;
    // e.png is plain text despite its name, and f.dat is a PNG despite its name. g.txt is the Ogg
    // signature with nothing after it. h.png carries only the first four PNG signature bytes,
    // which auto mode does not take as a PNG.
    const std::map<std::string, std::string> files = {
        {"a.png", png}, {"b.ogg", ogg}, {"c.jpg", jpeg}, {"d.txt", text}, {"e.png", text}, {"f.dat", png},
        {"g.txt", "OggS"}, {"h.png", std::string("\x89PNG", 4) + text}};
    struct Case {
        KezPak::EPakCompression mode;
        std::map<std::string, KezPak::EPakMethod> methods;
    };
    using KezPak::EPM_Lzma;
    using KezPak::EPM_Stored;
    // Lzma mode compresses even signed data, and Store mode compresses nothing. Each case checks
    // the method recorded and that reading gives back the original bytes.
    for (const Case& c : {Case{KezPak::EPC_Auto, {{"a.png", EPM_Stored}, {"b.ogg", EPM_Stored}, {"c.jpg", EPM_Stored},
                                                   {"d.txt", EPM_Lzma}, {"e.png", EPM_Lzma}, {"f.dat", EPM_Stored},
                                                   {"g.txt", EPM_Stored}, {"h.png", EPM_Lzma}}},
                          Case{KezPak::EPC_Lzma, {{"a.png", EPM_Lzma}, {"b.ogg", EPM_Lzma}, {"d.txt", EPM_Lzma}}},
                          Case{KezPak::EPC_Store, {{"a.png", EPM_Stored}, {"d.txt", EPM_Stored}}}}) {
        SCOPED_TRACE(c.mode);
        KitTest::TempDir source, out;
        for (const auto& [name, bytes] : files)
            source.Write("pics/" + name, bytes);
        const std::string archive = (out.Path() / "d.pak").string();
        std::string error;
        ASSERT_TRUE(KezPak::BuildPak(source.Path().string(), archive, c.mode, error)) << error;
        // The archive becomes the global gPak that GetEntryMethod and OpenStream read from. It is
        // closed at the end of each case, before its temporary folders go away.
        KezPak::gPak = KezPak::OpenPak(std::fopen(archive.c_str(), "rb"));
        ASSERT_NE(KezPak::gPak, nullptr);
        for (const auto& [name, method] : c.methods) {
            SCOPED_TRACE(name);
            const std::string path = "pics/" + name;
            EXPECT_EQ(KezPak::GetEntryMethod(path.c_str()), method);
            Stream::StreamPtr s(KezPak::OpenStream(path.c_str()));
            ASSERT_TRUE(s);
            EXPECT_EQ(ReadAll(*s), files.at(name));
        }
        // A folder or a path that is not there is kept in no way.
        EXPECT_EQ(KezPak::GetEntryMethod("pics"), KezPak::EPM_None);
        EXPECT_EQ(KezPak::GetEntryMethod("pics/none.png"), KezPak::EPM_None);
        KezPak::ClosePak();
    }
}

TEST(PakBuilder, RefusesPathsTheReaderCouldNotTellApart)
{
    // Two names with equal hashes: the reader's first-equal-hash rule would hide one of them.
    std::unordered_map<uint32_t, std::string> seen;
    std::string first, second;
    // Counts up through the names f0, f1, and so on until two of them share a Jenkins hash. The
    // loop ends as soon as second is set.
    for (int i = 0; second.empty(); ++i) {
        // Appended rather than "f" + ...: gcc 12 warns about a bound in the inlined copy of the sum.
        std::string name = "f";
        name += std::to_string(i);
        auto [it, fresh] = seen.emplace(JenkinsHash(name.data(), name.size()), name);
        if (!fresh) {
            first = it->second;
            second = name;
        }
    }
    struct Case {
        std::vector<std::string> files;
        std::string reason;
    };
    // The second case has names that differ only in case, so they collide once they are
    // lower-cased for storage.
    for (const Case& c : {Case{{first, second}, "same hash"}, Case{{"a/Tex.png", "a/tex.PNG"}, "both stored as 'a/tex.png'"}}) {
        KitTest::TempDir source, out;
        for (const std::string& f : c.files)
            source.Write(f, "x");
        std::string error;
        EXPECT_FALSE(KezPak::BuildPak(source.Path().string(), (out.Path() / "d.pak").string(), KezPak::EPC_Auto, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A refused build must leave no archive file behind.
        EXPECT_FALSE(std::filesystem::exists(out.Path() / "d.pak"));
    }
}

TEST(PakStreams, DirectoryEntryOpensNothing)
{
    PakFixture pak;
    ASSERT_TRUE(pak.Open());
    testing::internal::CaptureStdout();
    // Asking for a stream of a folder entry gives null and exactly one error line.
    EXPECT_EQ(KezPak::OpenStream("music/ambient"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(ERROR) Requested stream for PAK directory entry\n");
}

TEST(PakStreams, StoredStreamSeeksToItsEndIgnoringTheOffset)
{
    PakFixture pak(KezPak::EPC_Store);
    ASSERT_TRUE(pak.Open());
    Stream::StreamPtr s(KezPak::OpenStream("images/noise.png"));
    ASSERT_TRUE(s);
    // A SEEK_END seek lands exactly at the size, 30000 here, whatever offset is given.
    s->Seek(-10, SEEK_END);
    EXPECT_EQ(s->Tell(), 30000u);
    EXPECT_TRUE(s->Eof());
    char b[4];
    EXPECT_EQ(s->Read(b, 4), 0u);
    // Relative seeks do apply their offset. 29998 - 1 = 29997 leaves three bytes before 30000, so
    // a 4-byte read returns 3.
    s->Seek(29998, SEEK_SET);
    s->Seek(-1, SEEK_CUR);
    EXPECT_EQ(s->Read(b, 4), 3u);
    s->Seek(40000, SEEK_SET);  // beyond the end: reads nothing
    EXPECT_EQ(s->Read(b, 4), 0u);
}

TEST(PakListing, ListDirectoryFollowsThePathAndTheExtensionRule)
{
    PakFixture pak;
    ASSERT_TRUE(pak.Open());
    struct Case {
        const char* path;
        const char* extension;
        std::vector<std::string> names;
    };
    // Names come back lower-cased and in alphabetical order. The extension filter needs a ".ogg"
    // ending, so the file named exactly "ogg" and the subfolder "ambient" are left out. A partial
    // folder name, a file path or a missing folder lists nothing.
    for (const Case& c : {Case{"music/ambient", "ogg", {"menu.ogg", "space.ogg"}},
                          Case{"music/ambient", nullptr, {"menu.ogg", "notes.txt", "ogg", "space.ogg"}},
                          Case{"music", "ogg", {"theme.ogg"}},
                          Case{"", nullptr, {"images", "levels", "music", "tweaks.lua"}},
                          Case{"music/amb", nullptr, {}},
                          Case{"music/theme.ogg", nullptr, {}},
                          Case{"nothing/here", nullptr, {}}}) {
        SCOPED_TRACE(c.path);
        std::vector<IO::SFileInfo> list;
        KezPak::ListDirectory(c.path, c.extension, list);
        EXPECT_EQ(Names(list), c.names);
        // Listings carry no sizes: every entry's Size is 0, even for files that are not empty.
        for (const IO::SFileInfo& i : list)
            EXPECT_EQ(i.Size, 0u);
    }
}

}  // namespace

namespace {

TEST(PakOpen, ARefusedArchiveSaysWhyInWordsThatFollowItsName)
{
    PakFixture pak;
    ASSERT_TRUE(pak.Built()) << pak.Error();
    const std::string good = pak.ArchiveBytes();
    // Byte 4 holds the archive version, as the "version 1" message shows.
    std::string version1 = good;
    version1[4] = 1;
    std::string bigIndex = good;
    // Bytes 17 to 20 become 0x7f7f7f7f, which puts an index field far past the end of the file, so
    // the opener reports how much its index needs.
    bigIndex[17] = bigIndex[18] = bigIndex[19] = bigIndex[20] = '\x7f';
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"empty", "", "is empty"},
        {"shorter than a header", "DKOP", "is not a data archive (shorter than an archive's header)"},
        {"garbage", std::string(5000, 'x'), "is not a data archive"},
        {"zeroed header", std::string(KezPak::kHeaderSize, '\0') + good.substr(KezPak::kHeaderSize), "is not a data archive"},
        {"version 1", version1, "is not a data archive of version 2 (version 1)"},
        {"index beyond the end", bigIndex, "is truncated (its index needs "},
        {"cut after its index", good.substr(0, good.size() - 100), "is damaged or truncated ("},
    };
    // Each damaged copy overwrites data.pak. The problem text must start with the expected words,
    // which rfind at position 0 checks, and a refusal returns null.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pak.WriteArchive(c.bytes);
        std::string problem;
        testing::internal::CaptureStdout();
        KezPak::SPak* opened = KezPak::OpenPak(std::fopen(pak.ArchivePath().c_str(), "rb"), &problem);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(opened, nullptr);
        // Frees the archive if a case were wrongly accepted; deleting null does nothing.
        delete opened;
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

}  // namespace
