// Disk side of the file layer: case-insensitive opens, disk streams, whole-file reads, listings,
// folder iteration, file times and the framework's file hooks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "space/foundation/base/error_report.h"
#include "space/foundation/file_io.h"
#include "space/foundation/base/text_buffer.h"
#include "support/data_folder.h"

namespace {

std::string ReadAll(Stream::IStream& s)
{
    std::string out;
    // Seven bytes is smaller than the test files, so several reads and a short last read are
    // exercised. The loop ends when Read returns 0.
    char chunk[7];
    while (uint32_t n = s.Read(chunk, sizeof(chunk)))
        out.append(chunk, n);
    return out;
}

class FileIoTest : public ::testing::Test {
protected:
    // Relative names in these tests open against this folder, and Write creates files under it.
    KitTest::ScopedDataFolder mData;
};

TEST_F(FileIoTest, OpensDataPathsWhateverTheirCaseOrSeparator)
{
    mData.Write("levels/intro.lua", "Level = {}");
    // Case differences and backslash separators still reach the one file.
    for (const char* path : {"levels/intro.lua", "Levels/INTRO.lua", "levels\\Intro.LUA"}) {
        SCOPED_TRACE(path);
        Stream::StreamPtr s(IO::OpenFile(path));
        ASSERT_TRUE(s);
        EXPECT_EQ(ReadAll(*s), "Level = {}");
    }
    EXPECT_FALSE(Stream::StreamPtr(IO::OpenFile("levels/missing.lua")));
    EXPECT_FALSE(Stream::StreamPtr(IO::OpenFile("levels")));  // a folder is not a file
    EXPECT_EQ(IO::ReadWholeFile("levels"), nullptr);
}

// The key under which caches of things loaded by name keep them: spellings that open one data file give one
// key; absolute paths, whose case the file system keeps, stay apart.
TEST_F(FileIoTest, FoldedNamesAreOneKeyPerDataFile)
{
    mData.Write("sound/start.wav", "s");
    // The key is the folded form of the exact spelling.
    const std::string key = IO::FoldDataName("sound/start.wav");
    for (const char* name : {"Sound/Start.wav", "SOUND/START.WAV"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Stream::StreamPtr(IO::OpenFile(name)));
        EXPECT_EQ(IO::FoldDataName(name), key);
    }
    // Absolute paths are not folded, so these two keys differ.
    EXPECT_NE(IO::FoldDataName("/Saves/Profile.lua"), IO::FoldDataName("/saves/profile.lua"));
}

// Opens are counted while the installed check says play, one that finds no file too, and not otherwise.
TEST_F(FileIoTest, OpensDuringPlayAreCountedWhileTheCheckSaysPlay)
{
    mData.Write("sound/start.wav", "s");
    // The flag is static so the capture-less lambda can read it.
    static bool playing = false;
    IO::ResetOpensDuringPlay();
    IO::SetPlayCheck([] { return playing; });
    // On any exit from the test, this removes the check and zeroes the count so later tests start
    // clean.
    struct SRemove {
        ~SRemove()
        {
            IO::SetPlayCheck(nullptr);
            IO::ResetOpensDuringPlay();
        }
    } remove;
    EXPECT_TRUE(Stream::StreamPtr(IO::OpenFile("sound/start.wav")));
    // The check says not playing, so the open is not counted.
    EXPECT_EQ(IO::OpensDuringPlay(), 0);
    playing = true;
    EXPECT_TRUE(Stream::StreamPtr(IO::OpenFile("sound/start.wav")));
    EXPECT_FALSE(Stream::StreamPtr(IO::OpenFile("sound/missing.wav")));
    TextBuffer whole(IO::ReadWholeFile("sound/start.wav"));
    // Three were counted: the open, the failed open and the whole-file read.
    EXPECT_EQ(IO::OpensDuringPlay(), 3);
    // With no check installed nothing is counted, even though the flag is still true.
    IO::SetPlayCheck(nullptr);
    EXPECT_TRUE(Stream::StreamPtr(IO::OpenFile("sound/start.wav")));
    EXPECT_EQ(IO::OpensDuringPlay(), 3);
    playing = false;
}

TEST_F(FileIoTest, AbsolutePathsKeepTheirCase)
{
    const auto path = mData.Write("Saves/Profile.LUA", "p");
    // The absolute path opens with its case exactly as written.
    Stream::StreamPtr s(IO::OpenFile(path.string().c_str()));
    ASSERT_TRUE(s);
    EXPECT_EQ(ReadAll(*s), "p");
}

// A path opens at any length the system takes (4,095 bytes, 255 a name), the profile's in a deep write folder
// among them; where the system refuses one, the message about it says so rather than "not found".
TEST_F(FileIoTest, PathsOpenAtAnyLengthTheSystemTakes)
{
    namespace fs = std::filesystem;
    const fs::path root = mData.Dir().Path();
    struct SCase {
        std::string Path;
        bool Opens;
    };
    // The longest path that opens is 4,095 bytes; 4,096 is refused. A 256-byte name is refused
    // under a relative or an absolute folder alike.
    const SCase cases[] = {
        {KitTest::PathOfLength("levels", 300).string(), true},
        {KitTest::PathOfLength(root, 300).string(), true},
        {KitTest::PathOfLength(root, 4000).string(), true},
        {KitTest::PathOfLength(root, 4095).string(), true},
        {KitTest::PathOfLength(root, 4096).string(), false},
        {(root / std::string(256, 'n')).string(), false},
        {"levels/" + std::string(256, 'n'), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Path.size());
        // Relative cases live under the data folder's root.
        const fs::path file = fs::path(c.Path).is_absolute() ? fs::path(c.Path) : root / c.Path;
        std::error_code error;
        // The error_code overload keeps an overlong path from throwing.
        fs::create_directories(file.parent_path(), error);
        if (c.Opens)
            mData.Write(fs::relative(file, root).string(), "x");
        Stream::StreamPtr s(IO::OpenFile(c.Path.c_str()));
        TextBuffer whole(IO::ReadWholeFile(c.Path.c_str()));
        EXPECT_EQ(s != nullptr, c.Opens);
        EXPECT_EQ(whole ? std::string(whole.Get()) : std::string("(none)"), c.Opens ? "x" : "(none)");
        if (!c.Opens) {
            const std::string why = IO::DescribeUnreadable(c.Path.c_str());
            EXPECT_NE(why.find(": the path is too long for the system"), std::string::npos) << why;
        }
    }
}

TEST_F(FileIoTest, DiskStreamSeeksTellsAndMeasures)
{
    mData.Write("a.bin", "0123456789");
    Stream::StreamPtr s(IO::OpenFile("a.bin"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Size(), 10u);
    EXPECT_EQ(s->Tell(), 0u);  // measuring does not move the stream
    // Four bytes back from the end is position 6, so a read of 8 returns the last 4 and reaches
    // the end.
    s->Seek(-4, SEEK_END);
    char b[8] = {};
    EXPECT_EQ(s->Read(b, 8), 4u);
    EXPECT_STREQ(b, "6789");
    EXPECT_TRUE(s->Eof());
    s->Seek(2, SEEK_SET);
    // SEEK_CUR adds to the current 2, giving 3.
    s->Seek(1, SEEK_CUR);
    EXPECT_EQ(s->Tell(), 3u);
    s->Seek(0, SEEK_END);
    EXPECT_EQ(s->Tell(), 10u);
    EXPECT_EQ(s->Size(), 10u);
}

TEST_F(FileIoTest, ReadWholeFileAddsTheNul)
{
    // An empty file still gives a buffer, holding just the added NUL.
    mData.Write("empty.txt", "");
    mData.Write("text.txt", std::string("a\0b", 3));
    TextBuffer empty(IO::ReadWholeFile("empty.txt"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.Get()[0], 0);
    TextBuffer text(IO::ReadWholeFile("TEXT.txt"));
    ASSERT_TRUE(text);
    // The embedded NUL is kept, and one more NUL follows the three bytes.
    EXPECT_EQ(std::memcmp(text.Get(), "a\0b\0", 4), 0);
    EXPECT_EQ(IO::ReadWholeFile("nothing.txt"), nullptr);
}

TEST_F(FileIoTest, KitFileHooksCountWholeElements)
{
    mData.Write("ten.bin", "0123456789");
    void* h = KitFileOpen("ten.bin", "rb");
    ASSERT_NE(h, nullptr);
    char b[16];
    EXPECT_EQ(KitFileRead(b, 4, 3, h), 2u);  // 10 bytes are two whole 4-byte elements
    // All ten bytes were consumed even though only two whole elements were counted.
    EXPECT_EQ(KitFileTell(h), 10);
    // A zero element size reads nothing, and so does a read at the end of the file.
    EXPECT_EQ(KitFileRead(b, 0, 3, h), 0u);
    EXPECT_EQ(KitFileRead(b, 1, 3, h), 0u);
    EXPECT_EQ(KitFileClose(h), 0);
    // Closing a null handle is accepted and returns 0.
    EXPECT_EQ(KitFileClose(nullptr), 0);
    EXPECT_EQ(KitFileOpen("absent.bin", "r"), nullptr);
}

TEST_F(FileIoTest, ListFilesSortsHidesDotFilesAndFiltersByExtension)
{
    for (const char* f : {"music/b.ogg", "music/a.ogg", "music/ogg", "music/.hidden.ogg", "music/c.wav",
                          "music/Z.ogg", "music/sub/d.ogg", "music/x.ogg.bak"})
        mData.Write(f, "12345");
    // A folder whose name ends in ".ogg" passes the extension filter.
    std::filesystem::create_directories(mData.Dir().Path() / "music/folder.ogg");

    struct Case {
        const char* extension;
        std::vector<std::string> names;
    };
    // Names sort by bytes, so "Z" comes before "a". Dot files are hidden, and the filter needs the
    // ".ogg" suffix, so "ogg" and "x.ogg.bak" are out. The subfolder is listed but not entered,
    // and "Music" matches despite its case.
    for (const Case& c : {Case{"ogg", {"Z.ogg", "a.ogg", "b.ogg", "folder.ogg"}},
                          Case{nullptr, {"Z.ogg", "a.ogg", "b.ogg", "c.wav", "folder.ogg", "ogg", "sub", "x.ogg.bak"}}}) {
        SCOPED_TRACE(c.extension ? c.extension : "(all)");
        std::vector<IO::SFileInfo> list;
        IO::ListFiles(list, "Music", c.extension);
        std::vector<std::string> names;
        for (const IO::SFileInfo& i : list)
            names.push_back(i.Name);
        EXPECT_EQ(names, c.names);
        for (const IO::SFileInfo& i : list) {
            EXPECT_EQ(i.IsDirectory, i.Name == "sub" || i.Name == "folder.ogg") << i.Name;
            // Folders report size 0, files their five bytes.
            EXPECT_EQ(i.Size, i.IsDirectory ? 0u : 5u) << i.Name;
        }
    }
    std::vector<IO::SFileInfo> missing;
    // A missing folder gives an empty list rather than an error.
    IO::ListFiles(missing, "nowhere", nullptr);
    EXPECT_TRUE(missing.empty());
}

TEST_F(FileIoTest, ListFilesOfTheEmptyFolderListsTheDataFolder)
{
    mData.Write("tweaks.lua", "");
    std::vector<IO::SFileInfo> list;
    // An empty folder name lists the data folder itself.
    IO::ListFiles(list, "", "lua");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, "tweaks.lua");
}

TEST(FileInfoOrder, ByNameBytesThenLargerSizeFirst)
{
    using I = IO::SFileInfo;
    // Uppercase sorts before lowercase by byte value, and a prefix sorts before the longer name.
    EXPECT_TRUE(I::Less(I{"Z", false, 0}, I{"a", false, 0}));
    EXPECT_TRUE(I::Less(I{"ab", false, 0}, I{"abc", false, 0}));
    // For the same name the larger size comes first, and equal entries are not less.
    EXPECT_TRUE(I::Less(I{"a", false, 9}, I{"a", false, 0}));
    EXPECT_FALSE(I::Less(I{"a", false, 0}, I{"a", false, 0}));
    // 0xE9 compares as 233, after 'a', not as a negative char.
    EXPECT_TRUE(I::Less(I{"a", false, 0}, I{"\xe9", false, 0}));  // bytes compare unsigned
}

TEST_F(FileIoTest, FindIteratorReportsEveryEntryLowerCased)
{
    mData.Write("dir/.dot", "");
    mData.Write("dir/Upper.TXT", "");
    std::filesystem::create_directories(mData.Dir().Path() / "dir/sub");
    // "*.*" matches every entry, even names without a dot such as "sub". The "." and ".." entries
    // are reported, and names come out in lower case.
    std::unique_ptr<IO::IFindIterator> it = IO::CreateFindIterator("dir/*.*");
    std::vector<std::pair<std::string, bool>> seen;
    for (; !it->IsEnd(); it->Next()) {
        seen.emplace_back(it->GetName(), it->IsDirectory());
        // Every entry, "." and ".." included, has a nonzero write time.
        EXPECT_GT(it->GetWriteTime(), 0u);
    }
    const std::vector<std::pair<std::string, bool>> expected{
        {".", true}, {"..", true}, {".dot", false}, {"upper.txt", false}, {"sub", true}};  // in disk-name order
    EXPECT_EQ(seen, expected);

    std::unique_ptr<IO::IFindIterator> none = IO::CreateFindIterator("dir/*.png");
    // When nothing matches, the iterator is at its end from the start.
    EXPECT_TRUE(none->IsEnd());
}

TEST_F(FileIoTest, WriteTimeIsInHundredNanosecondsSince1601)
{
    const auto path = mData.Write("t.txt", "x");
    using namespace std::chrono;
    const sys_seconds when{seconds{1234567890}};  // 2009-02-13 23:31:30 UTC
    std::filesystem::last_write_time(path, file_clock::from_sys(when));
    // 1234567890 seconds since 1970 plus the 11644473600 seconds from 1601 to 1970, times
    // 10,000,000 hundred-nanosecond units per second. "T.txt" still finds "t.txt".
    EXPECT_EQ(IO::GetFileWriteTime("T.txt"), (1234567890ull + 11644473600ull) * 10'000'000ull);
    EXPECT_EQ(IO::GetFileWriteTime("absent.txt"), 0u);
    // Only files are opened for their times; a folder gives 0 like a missing file.
    mData.Write("sub/t.txt", "x");
    EXPECT_EQ(IO::GetFileWriteTime("sub"), 0u);
}

}  // namespace

namespace {

// Only the last report's history is kept here.
std::string gReported;
void RecordReport(int)
{
    char history[kErrorHistorySize];
    GetErrorHistory(history);
    gReported = history;
}

TEST_F(FileIoTest, KitFileOpenReportsAWriteModeAndOpensForReadingAnyway)
{
    mData.Write("f.txt", "abc");
    ScopedErrorReportHandler handler(RecordReport);
    struct Case {
        const char* mode;
        bool reported;
    };
    // Only "r" and "rb" satisfy the condition: "rt" fails because its second character is neither
    // 'b' nor NUL. A handle comes back in every case.
    for (const Case& c : {Case{"r", false}, Case{"rb", false}, Case{"w", true}, Case{"rt", true}, Case{"r+", true}}) {
        SCOPED_TRACE(c.mode);
        // Clearing this before each case keeps an earlier mode's report from counting.
        gReported.clear();
        void* h = KitFileOpen("f.txt", c.mode);
        EXPECT_NE(h, nullptr);
        KitFileClose(h);
        // This is the condition text KitFileOpen's check reports for a refused mode.
        EXPECT_EQ(gReported.find("Condition: acc[0] == 'r' && (acc[1] == 'b' || acc[1] == 0)") != std::string::npos,
                  c.reported)
            << gReported;
    }
}

}  // namespace
