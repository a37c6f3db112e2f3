// The pak archive behind the file layer: round trips through the builder and IO::OpenFile, refusal of
// damaged archives, archive before loose files, stream behaviour, merged listings, reads from two threads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <unordered_map>

#include "kezpak/pak.h"
#include "kezpak/pak_writer.h"
#include "kezpak/pak_fixture.h"
#include "space/foundation/file_io.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/text_buffer.h"

namespace {

using namespace KitTest;

// Parameterised on the compression mode; each instantiation builds its own fixture archive.
class PakRoundTrip : public ::testing::TestWithParam<KezPak::EPakCompression> {};

TEST_P(PakRoundTrip, EveryFileReadsBackThroughOpenFile)
{
    PakFixture pak(GetParam());
    ASSERT_TRUE(pak.Built()) << pak.Error();
    ASSERT_TRUE(pak.Open());
    for (const auto& [path, bytes] : pak.Files()) {
        // Archive lookups ignore case: the stored path, its upper-case and its lower-case forms
        // must all open the same entry.
        for (const std::string& request : {path, Kit::Upper(path), Kit::Lower(path)}) {
            SCOPED_TRACE(request);
            Stream::StreamPtr s(IO::OpenFile(request.c_str()));
            ASSERT_TRUE(s);
            // Measured the way the loaders do: to the end, tell, back to the start.
            s->Seek(0, SEEK_END);
            // Both ways of measuring must agree: Tell at the end, and Size after rewinding.
            EXPECT_EQ(s->Tell(), bytes.size());
            s->Seek(0, SEEK_SET);
            EXPECT_EQ(s->Size(), bytes.size());
            EXPECT_EQ(ReadAll(*s, 777), bytes);
            EXPECT_TRUE(s->Eof());
            // Once everything is read, Eof is set and a zero-length read with a null buffer
            // returns 0 without touching the buffer.
            EXPECT_EQ(s->Read(nullptr, 0), 0u);
        }
        // ReadWholeFile appends a NUL after the file's bytes, checked at index bytes.size().
        TextBuffer whole(IO::ReadWholeFile(path.c_str()));
        ASSERT_TRUE(whole);
        EXPECT_EQ(std::string(whole.Get(), bytes.size()), bytes);
        EXPECT_EQ(whole.Get()[bytes.size()], 0);
    }
    EXPECT_FALSE(Stream::StreamPtr(IO::OpenFile("not/there.txt")));
}

INSTANTIATE_TEST_SUITE_P(Compression, PakRoundTrip,
                         ::testing::Values(KezPak::EPC_Auto, KezPak::EPC_Store, KezPak::EPC_Lzma));

// A damaged archive and the line that refuses it.
struct SDamage {
    // Shown by SCOPED_TRACE to name the failing case.
    const char* name;
    // Changes its own copy of the good archive bytes.
    std::function<void(std::string&)> damage;
    // The exact text the refused open must print to stdout.
    const char* line;
};

TEST(PakOpen, DamagedArchivesAreRefusedAndLooseFilesStillServed)
{
    PakFixture pak(KezPak::EPC_Auto);
    ASSERT_TRUE(pak.Built()) << pak.Error();
    // Kept untouched; each case below damages a fresh copy.
    const std::string good = pak.ArchiveBytes();
    // A loose copy on disk, so that each refused archive still leaves this file served from the
    // data folder.
    pak.Data().Write("tweaks.lua", "loose");
    // The cases rewrite header fields at offsets 5, 9, 13 and 17, with 17 holding the index size
    // and 9 the root entry. Within an entry they use the fields at +1, +5 and +9. For tweaks.lua,
    // +9 locates its packed data, whose first four bytes are the packed length.
    const uint32_t indexSize = GetU32(good, 17);
    const uint32_t tweaks = EntryOf(good, "tweaks.lua");
    const uint32_t noise = EntryOf(good, "images/noise.png");
    const uint32_t folder = EntryOf(good, "music");
    const uint32_t root = GetU32(good, 9);

    // Each case breaks one check, and its message shows which check catches it. An archive cut
    // inside LZMA data is refused at open, as packed data outside the archive, not later on a
    // read.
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
        // The descriptor count is taken before the open and compared after it, so a refused open
        // must close the archive file.
        const size_t descriptors = OpenDescriptors();
        testing::internal::CaptureStdout();
        const bool opened = pak.Open();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_FALSE(opened);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        // The request's case differs from the loose file's name, and the disk copy must still be
        // found.
        Stream::StreamPtr loose(IO::OpenFile("Tweaks.lua"));
        ASSERT_TRUE(loose);
        EXPECT_EQ(ReadAll(*loose), "loose");
    }
}

TEST(PakOpen, ArchiveIsPreferredOverLooseFiles)
{
    PakFixture pak;
    ASSERT_TRUE(pak.Built()) << pak.Error();
    // The archive's "theme" must win over the loose copy, while a file only on disk is still
    // served.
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

TEST(PakStreams, TwoStoredStreamsReadAlternatelyGetTheirOwnBytes)
{
    PakFixture pak(KezPak::EPC_Store);
    ASSERT_TRUE(pak.Open());
    Stream::StreamPtr a(IO::OpenFile("tweaks.lua"));
    Stream::StreamPtr b(IO::OpenFile("images/noise.png"));
    ASSERT_TRUE(a && b);
    std::string gotA, gotB;
    // Reads of 3 and 5 bytes alternate, so each stored stream must keep its own position in the
    // one archive. The shared chunk is safe because each read is appended before the next. The
    // loop ends when both streams return 0.
    char chunk[5];
    for (;;) {
        const uint32_t na = a->Read(chunk, 3);
        gotA.append(chunk, na);
        const uint32_t nb = b->Read(chunk, 5);
        gotB.append(chunk, nb);
        if (na == 0 && nb == 0)
            break;
    }
    // The fixture's map keeps the builder's own case, Tweaks.lua, while the requests use lower
    // case.
    EXPECT_EQ(gotA, pak.Files().at("Tweaks.lua"));
    EXPECT_EQ(gotB, pak.Files().at("images/noise.png"));
}

TEST(PakStreams, StreamsOnTwoThreadsGetTheirOwnBytes)
{
    PakFixture pak(KezPak::EPC_Auto);
    ASSERT_TRUE(pak.Open());
    std::string got[2];
    const char* paths[2] = {"images/noise.png", "music/ambient/space.ogg"};
    // Each thread opens and reads its file 20 times and keeps the last round. A failed open leaves
    // an empty string, so the comparison below fails.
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
    // Offset of the packed block of tweaks.lua; its first four bytes are the packed length, which
    // is halved here.
    const uint32_t data = GetU32(b, EntryOf(b, "tweaks.lua") + 9);
    PutU32(b, data, GetU32(b, data) / 2);  // the packed length now ends halfway
    pak.WriteArchive(b);
    ASSERT_TRUE(pak.Open());
    testing::internal::CaptureStdout();
    // The whole-file read fails and returns null. The stream still yields a correct prefix shorter
    // than the file, and after that further reads return 0.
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
    // A compressed stream allows a seek only as the measuring pair, end then start, before its
    // first read. After a read, or with any offset, the seek asserts.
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
    // Parentheses are escaped because EXPECT_DEATH matches the message as a regular expression.
    EXPECT_DEATH(s->Seek(5, SEEK_SET), "Assertion failed: \\(org == SEEK_SET && ofs == 0\\)");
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
    // The folder "Music/Ambient" is matched without regard to case. The names from disk and
    // archive are merged, .hidden.ogg is left out, and the expected order is byte order, with
    // upper case before lower case.
    IO::ListFiles(list, "Music/Ambient", "ogg");
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"Upper.ogg", "disk.ogg", "menu.ogg", "space.OGG", "space.ogg"}));
    for (const IO::SFileInfo& i : list)
        if (i.Name == "menu.ogg") {
            // 9 is the length of "disk copy", so the merged entry carries the disk file's size,
            // not the archive's.
            EXPECT_EQ(i.Size, 9u);
        }
}

}  // namespace
