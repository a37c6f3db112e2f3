// The pak archive: round trips through the builder and IO::OpenFile, refusal of damaged archives,
// stream behaviour, folder listings, and reads from two threads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <unordered_map>

#include "framework/app/kit_utils.h"
#include "kezpak/pak.h"
#include "kezpak/pak_writer.h"
#include "pak_fixture.h"
#include "space/foundation/file_io.h"
#include "space/foundation/math_helpers.h"
#include "space/foundation/text_buffer.h"

namespace {

using KitTest::PakFixture;

std::string ReadAll(Stream::IStream& s, uint32_t chunk = 1000)
{
    std::string out;
    std::string buffer(chunk, '\0');
    while (uint32_t n = s.Read(buffer.data(), chunk))
        out.append(buffer.data(), n);
    return out;
}

size_t OpenDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

uint32_t GetU32(const std::string& b, size_t at)
{
    return ReadLittleU32(reinterpret_cast<const uint8_t*>(b.data() + at));
}

void PutU32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}

// Offset of the entry that the hash table gives for a path.
uint32_t EntryOf(const std::string& b, const std::string& path)
{
    const uint32_t h = JenkinsHash(path.data(), path.size());
    for (uint32_t i = 0; i < GetU32(b, 5); ++i)
        if (GetU32(b, GetU32(b, 13) + 8 * i) == h)
            return GetU32(b, GetU32(b, 13) + 8 * i + 4);
    return 0;
}

class PakRoundTrip : public ::testing::TestWithParam<KezPak::EPakCompression> {};

TEST_P(PakRoundTrip, EveryFileReadsBackThroughOpenFile)
{
    PakFixture pak(GetParam());
    ASSERT_TRUE(pak.Built()) << pak.Error();
    ASSERT_TRUE(pak.Open());
    for (const auto& [path, bytes] : pak.Files()) {
        for (const std::string& request : {path, Kit::Upper(path), Kit::Lower(path)}) {
            SCOPED_TRACE(request);
            Stream::StreamPtr s(IO::OpenFile(request.c_str()));
            ASSERT_TRUE(s);
            // Measured the way the loaders do: to the end, tell, back to the start.
            s->Seek(0, SEEK_END);
            EXPECT_EQ(s->Tell(), bytes.size());
            s->Seek(0, SEEK_SET);
            EXPECT_EQ(s->Size(), bytes.size());
            EXPECT_EQ(ReadAll(*s, 777), bytes);
            EXPECT_TRUE(s->Eof());
            EXPECT_EQ(s->Read(nullptr, 0), 0u);
        }
        TextBuffer whole(IO::ReadWholeFile(path.c_str()));
        ASSERT_TRUE(whole);
        EXPECT_EQ(std::string(whole.Get(), bytes.size()), bytes);
        EXPECT_EQ(whole.Get()[bytes.size()], 0);
    }
    EXPECT_FALSE(Stream::StreamPtr(IO::OpenFile("not/there.txt")));
}

INSTANTIATE_TEST_SUITE_P(Compression, PakRoundTrip,
                         ::testing::Values(KezPak::EPC_Auto, KezPak::EPC_Store, KezPak::EPC_Lzma));

TEST(PakBuilder, AutoModeMixesStoredAndCompressedEntries)
{
    PakFixture pak(KezPak::EPC_Auto);
    ASSERT_TRUE(pak.Built()) << pak.Error();
    const std::string b = pak.ArchiveBytes();
    EXPECT_EQ(b[EntryOf(b, "tweaks.lua")] & KezPak::kFlagCompressed, KezPak::kFlagCompressed);
    EXPECT_EQ(b[EntryOf(b, "images/noise.png")] & KezPak::kFlagCompressed, 0);
    EXPECT_EQ(b[EntryOf(b, "music/ambient")] & KezPak::kKindMask, KezPak::kKindDirectory);
}

TEST(PakBuilder, RefusesPathsTheReaderCouldNotTellApart)
{
    // Two names with equal hashes: the reader's first-equal-hash rule would hide one of them.
    std::unordered_map<uint32_t, std::string> seen;
    std::string first, second;
    for (int i = 0; second.empty(); ++i) {
        const std::string name = "f" + std::to_string(i);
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
    for (const Case& c : {Case{{first, second}, "same hash"}, Case{{"a/Tex.png", "a/tex.PNG"}, "both stored as 'a/tex.png'"}}) {
        KitTest::TempDir source, out;
        for (const std::string& f : c.files)
            source.Write(f, "x");
        std::string error;
        EXPECT_FALSE(KezPak::BuildPak(source.Path().string(), (out.Path() / "d.pak").string(), KezPak::EPC_Auto, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(out.Path() / "d.pak"));
    }
}

// A damaged archive and the line that refuses it.
struct SDamage {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* line;
};

TEST(PakOpen, DamagedArchivesAreRefusedAndLooseFilesStillServed)
{
    PakFixture pak(KezPak::EPC_Auto);
    ASSERT_TRUE(pak.Built()) << pak.Error();
    const std::string good = pak.ArchiveBytes();
    pak.Data().Write("tweaks.lua", "loose");
    const uint32_t indexSize = GetU32(good, 17);
    const uint32_t tweaks = EntryOf(good, "tweaks.lua");
    const uint32_t noise = EntryOf(good, "images/noise.png");
    const uint32_t folder = EntryOf(good, "music");
    const uint32_t root = GetU32(good, 9);

    const SDamage cases[] = {
        {"short header", [](std::string& b) { b.resize(20); }, "(ERROR) Cannot read PAK header\n"},
        {"signature", [](std::string& b) { b[0] = 'K'; }, "(ERROR) Invalid PAK signature\n"},
        {"version 1", [](std::string& b) { b[4] = 1; }, "(ERROR) Invalid PAK version\n"},
        {"index size below the header", [](std::string& b) { PutU32(b, 17, 20); }, "(ERROR) Invalid PAK index size\n"},
        {"index beyond the file", [](std::string& b) { PutU32(b, 17, static_cast<uint32_t>(b.size() + 1)); },
         "(ERROR) Invalid PAK index size\n"},
        {"hash table beyond the index", [](std::string& b) { PutU32(b, 5, 0x40000000); },
         "(ERROR) PAK hash table outside the index\n"},
        {"slot entry beyond the index", [&](std::string& b) { PutU32(b, GetU32(b, 13) + 4, indexSize - 12); },
         "(ERROR) PAK entry outside the index\n"},
        {"root beyond the index", [&](std::string& b) { PutU32(b, 9, indexSize); },
         "(ERROR) PAK entry outside the index\n"},
        {"name beyond the index", [&](std::string& b) { PutU32(b, tweaks + 1, indexSize); },
         "(ERROR) PAK entry name outside the index\n"},
        {"name without NUL in the index", [&](std::string& b) { b[indexSize - 1] = 'x'; },
         "(ERROR) PAK entry name outside the index\n"},
        {"children beyond the index", [&](std::string& b) { PutU32(b, folder + 5, 0x10000); },
         "(ERROR) PAK directory children outside the index\n"},
        {"folder inside itself", [&](std::string& b) { PutU32(b, folder + 9, root); },
         "(ERROR) PAK directory tree is not a tree\n"},
        {"stored data beyond the file", [&](std::string& b) { PutU32(b, noise + 5, static_cast<uint32_t>(b.size())); },
         "(ERROR) PAK file data outside the archive\n"},
        {"packed length beyond the file",
         [&](std::string& b) { PutU32(b, GetU32(b, tweaks + 9), static_cast<uint32_t>(b.size())); },
         "(ERROR) PAK packed data outside the archive\n"},
        {"archive cut inside LZMA data", [&](std::string& b) { b.resize(GetU32(b, tweaks + 9) + 100); },
         "(ERROR) PAK packed data outside the archive\n"},
    };
    for (const SDamage& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes);
        pak.WriteArchive(bytes);
        const size_t descriptors = OpenDescriptors();
        testing::internal::CaptureStdout();
        const bool opened = pak.Open();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_FALSE(opened);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        Stream::StreamPtr loose(IO::OpenFile("Tweaks.lua"));
        ASSERT_TRUE(loose);
        EXPECT_EQ(ReadAll(*loose), "loose");
    }
}

TEST(PakOpen, ArchiveIsPreferredOverLooseFiles)
{
    PakFixture pak;
    ASSERT_TRUE(pak.Built()) << pak.Error();
    pak.Data().Write("music/theme.ogg", "loose theme");
    pak.Data().Write("only/on_disk.txt", "disk");
    ASSERT_TRUE(pak.Open());
    Stream::StreamPtr theme(IO::OpenFile("music/theme.ogg"));
    ASSERT_TRUE(theme);
    EXPECT_EQ(ReadAll(*theme), "theme");
    Stream::StreamPtr disk(IO::OpenFile("only/on_disk.txt"));
    ASSERT_TRUE(disk);
    EXPECT_EQ(ReadAll(*disk), "disk");
}

TEST(PakStreams, DirectoryEntryOpensNothing)
{
    PakFixture pak;
    ASSERT_TRUE(pak.Open());
    testing::internal::CaptureStdout();
    EXPECT_EQ(KezPak::OpenStream("music/ambient"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(ERROR) Requested stream for PAK directory entry\n");
}

TEST(PakStreams, StoredStreamSeeksToItsEndIgnoringTheOffset)
{
    PakFixture pak(KezPak::EPC_Store);
    ASSERT_TRUE(pak.Open());
    Stream::StreamPtr s(KezPak::OpenStream("images/noise.png"));
    ASSERT_TRUE(s);
    s->Seek(-10, SEEK_END);
    EXPECT_EQ(s->Tell(), 30000u);
    EXPECT_TRUE(s->Eof());
    char b[4];
    EXPECT_EQ(s->Read(b, 4), 0u);
    s->Seek(29998, SEEK_SET);
    s->Seek(-1, SEEK_CUR);
    EXPECT_EQ(s->Read(b, 4), 3u);
    s->Seek(40000, SEEK_SET);  // beyond the end: reads nothing
    EXPECT_EQ(s->Read(b, 4), 0u);
}

TEST(PakStreams, TwoStoredStreamsReadAlternatelyGetTheirOwnBytes)
{
    PakFixture pak(KezPak::EPC_Store);
    ASSERT_TRUE(pak.Open());
    Stream::StreamPtr a(IO::OpenFile("tweaks.lua"));
    Stream::StreamPtr b(IO::OpenFile("images/noise.png"));
    ASSERT_TRUE(a && b);
    std::string gotA, gotB;
    char chunk[5];
    for (;;) {
        const uint32_t na = a->Read(chunk, 3);
        gotA.append(chunk, na);
        const uint32_t nb = b->Read(chunk, 5);
        gotB.append(chunk, nb);
        if (na == 0 && nb == 0)
            break;
    }
    EXPECT_EQ(gotA, pak.Files().at("Tweaks.lua"));
    EXPECT_EQ(gotB, pak.Files().at("images/noise.png"));
}

TEST(PakStreams, StreamsOnTwoThreadsGetTheirOwnBytes)
{
    PakFixture pak(KezPak::EPC_Auto);
    ASSERT_TRUE(pak.Open());
    std::string got[2];
    const char* paths[2] = {"images/noise.png", "music/ambient/space.ogg"};
    auto reader = [&](int i) {
        for (int round = 0; round < 20; ++round) {
            Stream::StreamPtr s(IO::OpenFile(paths[i]));
            got[i] = s ? ReadAll(*s, 13) : std::string();
        }
    };
    std::thread t0(reader, 0), t1(reader, 1);
    t0.join();
    t1.join();
    EXPECT_EQ(got[0], pak.Files().at("images/noise.png"));
    EXPECT_EQ(got[1], pak.Files().at("music/ambient/Space.ogg"));
}

TEST(PakStreams, CutLzmaDataFailsTheReadAndTheWholeFile)
{
    PakFixture pak(KezPak::EPC_Lzma);
    std::string b = pak.ArchiveBytes();
    const uint32_t data = GetU32(b, EntryOf(b, "tweaks.lua") + 9);
    PutU32(b, data, GetU32(b, data) / 2);  // the packed length now ends halfway
    pak.WriteArchive(b);
    ASSERT_TRUE(pak.Open());
    testing::internal::CaptureStdout();
    EXPECT_EQ(IO::ReadWholeFile("tweaks.lua"), nullptr);
    Stream::StreamPtr s(IO::OpenFile("tweaks.lua"));
    ASSERT_TRUE(s);
    const std::string partial = ReadAll(*s, 1000);
    EXPECT_LT(partial.size(), pak.Files().at("Tweaks.lua").size());
    EXPECT_EQ(partial, pak.Files().at("Tweaks.lua").substr(0, partial.size()));
    EXPECT_EQ(s->Read(nullptr, 0), 0u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("(ERROR) Cannot decompress PAK file data\n"),
              std::string::npos);
}

TEST(PakStreams, PropertiesBeyondWhatTheDecoderTakesAreNamedInTheLog)
{
    PakFixture pak(KezPak::EPC_Lzma);
    std::string b = pak.ArchiveBytes();
    const uint32_t data = GetU32(b, EntryOf(b, "tweaks.lua") + 9);
    // The writer's own entries stay within lc + lp <= 4 (its preset: lc 3, lp 0, pb 2).
    EXPECT_EQ(static_cast<uint8_t>(b[data + 4]), (2 * 5 + 0) * 9 + 3);
    b[data + 4] = static_cast<char>((2 * 5 + 1) * 9 + 4);  // lc 4, lp 1: allowed by the format
    pak.WriteArchive(b);
    ASSERT_TRUE(pak.Open());
    testing::internal::CaptureStdout();
    EXPECT_EQ(IO::ReadWholeFile("tweaks.lua"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "(ERROR) Cannot decompress PAK file data: LZMA properties lc=4 lp=1 pb=2 (lc + lp above 4 is not "
                  "supported)\n"),
              std::string::npos);
    // The other entries still read.
    EXPECT_TRUE(TextBuffer(IO::ReadWholeFile("levels/level01.lev")));
}

TEST(PakStreamsDeathTest, CompressedStreamSeekAfterReadFailsItsAssertion)
{
    PakFixture pak(KezPak::EPC_Lzma);
    ASSERT_TRUE(pak.Open());
    Stream::StreamPtr s(IO::OpenFile("tweaks.lua"));
    ASSERT_TRUE(s);
    s->Seek(0, SEEK_END);  // measuring before the first read is allowed
    s->Seek(0, SEEK_SET);
    char b[16];
    ASSERT_EQ(s->Read(b, sizeof(b)), sizeof(b));
    EXPECT_DEATH(s->Seek(0, SEEK_SET), "Assertion failed: !Decomp");
}

TEST(PakStreamsDeathTest, CompressedStreamSeekWithAnOffsetFailsItsAssertion)
{
    PakFixture pak(KezPak::EPC_Lzma);
    ASSERT_TRUE(pak.Open());
    Stream::StreamPtr s(IO::OpenFile("tweaks.lua"));
    ASSERT_TRUE(s);
    EXPECT_DEATH(s->Seek(5, SEEK_SET), "Assertion failed: \\(org == SEEK_SET && ofs == 0\\)");
}

std::vector<std::string> Names(const std::vector<IO::SFileInfo>& list)
{
    std::vector<std::string> names;
    for (const IO::SFileInfo& i : list)
        names.push_back(i.Name);
    return names;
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
        for (const IO::SFileInfo& i : list)
            EXPECT_EQ(i.Size, 0u);
    }
}

TEST(PakListing, ListFilesMergesDiskAndArchive)
{
    PakFixture pak;
    ASSERT_TRUE(pak.Open());
    pak.Data().Write("music/ambient/menu.ogg", "disk copy");  // in both: the disk entry stays
    pak.Data().Write("music/ambient/Upper.ogg", "u");          // case kept: listed beside the archive's
    pak.Data().Write("music/ambient/.hidden.ogg", "h");
    pak.Data().Write("music/ambient/disk.ogg", "d");
    pak.Data().Write("music/ambient/space.OGG", "s");  // extension case differs from the archive's
    std::vector<IO::SFileInfo> list;
    IO::ListFiles(list, "Music/Ambient", "ogg");
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"Upper.ogg", "disk.ogg", "menu.ogg", "space.OGG", "space.ogg"}));
    for (const IO::SFileInfo& i : list)
        if (i.Name == "menu.ogg") {
            EXPECT_EQ(i.Size, 9u);
        }
}

}  // namespace
