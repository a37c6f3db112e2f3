// The shared-memory file server client against a stand-in for the serving tool: served files only,
// the tool's lock held while files are open (and a lock never given back not waited on for good), and a
// table walk that stays inside the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/shared_memory.h"
#include "space/foundation/file_io.h"
#include "space/foundation/file_server.h"
#include "space/foundation/file_server_test_hooks.h"
#include "space/foundation/math_helpers.h"
#include "support/data_folder.h"
#include "support/fake_file_server.h"

namespace {

using KitTest::FakeServer;
using KitTest::Wide;

std::string ReadAll(Stream::IStream& s)
{
    std::string out;
    char chunk[9];
    while (uint32_t n = s.Read(chunk, sizeof(chunk)))
        out.append(chunk, n);
    return out;
}

class FileServerTest : public ::testing::Test {
protected:
    ~FileServerTest() override
    {
        // Back to the state of every other test: the fixed names, where no server runs.
        IO::CloseFileServer();
        IO::OpenFileServer();
    }
    // True when the tool could take the lock now (it is then given back).
    bool LockIsFree()
    {
        Platform::NamedLock lock;
        if (!lock.Open(mServer.LockName()) || !lock.TryAcquire())
            return false;
        lock.Release();
        return true;
    }

    KitTest::ScopedDataFolder mData;
    FakeServer mServer;
    const std::string mHundred = std::string(50, 'a') + std::string(50, 'z');
};

TEST_F(FileServerTest, ServesTheTableFilesAndNothingElse)
{
    mServer.Add(0, "data.txt", "served from the tool", mHundred);
    mServer.Add(1, "levels\\one.lua", "", "Level = 1");
    mData.Write("disk_only.txt", "on disk");
    mData.Write("data.txt", "disk copy");
    ASSERT_TRUE(mServer.Connect());
    EXPECT_TRUE(IO::IsFileServerConnected());

    for (const char* path : {"data.txt", "Data.TXT"}) {
        Stream::StreamPtr s(IO::OpenFile(path));
        ASSERT_TRUE(s) << path;
        EXPECT_EQ(ReadAll(*s), mHundred);
    }
    Stream::StreamPtr lua(IO::OpenFile("Levels/One.lua"));
    ASSERT_TRUE(lua);
    EXPECT_EQ(ReadAll(*lua), "Level = 1");
    EXPECT_FALSE(Stream::StreamPtr(IO::OpenFile("disk_only.txt")));
    EXPECT_FALSE(Stream::StreamPtr(IO::OpenFile("levels")));
}

// The server holds the data folder only: the player's profile in the write folder (an absolute path outside
// the data) is read from the disk while the tool runs, or a healthy profile would look damaged.
TEST_F(FileServerTest, AbsolutePathsOutsideTheDataComeFromTheDisk)
{
    KitTest::TempDir writeFolder;
    const std::string profile = writeFolder.Write("profile.lua", "Users = {}").string();
    mServer.Add(0, "data.txt", "", "served");
    ASSERT_TRUE(mServer.Connect());
    Stream::StreamPtr s(IO::OpenFile(profile.c_str()));
    ASSERT_TRUE(s);
    EXPECT_EQ(ReadAll(*s), "Users = {}");
    EXPECT_FALSE(IO::OpenFile((writeFolder.Path() / "missing.lua").string().c_str()));
    Stream::StreamPtr served(IO::OpenFile("data.txt"));
    ASSERT_TRUE(served);
    EXPECT_EQ(ReadAll(*served), "served");
}

TEST_F(FileServerTest, LockIsHeldFromTheFirstOpenToTheLastClose)
{
    mServer.Add(0, "a.txt", "", "A");
    mServer.Add(1, "b.txt", "", "B");
    ASSERT_TRUE(mServer.Connect());
    ASSERT_TRUE(LockIsFree());

    Stream::StreamPtr a(IO::OpenFile("a.txt"));
    ASSERT_TRUE(a);
    EXPECT_FALSE(LockIsFree());
    Stream::StreamPtr b(IO::OpenFile("b.txt"));
    ASSERT_TRUE(b);
    EXPECT_FALSE(IO::OpenFile("missing.txt"));  // a failed lookup leaves the others' lock alone
    a.reset();
    EXPECT_FALSE(LockIsFree());
    b.reset();
    EXPECT_TRUE(LockIsFree());

    EXPECT_FALSE(IO::OpenFile("missing.txt"));  // a failed lookup alone gives the lock back at once
    EXPECT_TRUE(LockIsFree());
}

// The level loader and the main thread open and close served files at once: each sees its own file whole,
// and the tool's lock is given back when the last one closes.
TEST_F(FileServerTest, TwoThreadsOpenAndCloseServedFiles)
{
    mServer.Add(0, "a.txt", "", mHundred);
    mServer.Add(1, "b.txt", "", "B");
    ASSERT_TRUE(mServer.Connect());
    auto work = [](const char* name, const std::string& expected, int& wrong) {
        for (int i = 0; i < 2000; ++i) {
            Stream::StreamPtr s(IO::OpenFile(name));
            if (!s || ReadAll(*s) != expected)
                ++wrong;
            EXPECT_FALSE(IO::OpenFile("missing.txt"));
        }
    };
    int wrongA = 0, wrongB = 0;
    std::thread loader(work, "a.txt", std::cref(mHundred), std::ref(wrongA));
    work("b.txt", "B", wrongB);
    loader.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
    EXPECT_TRUE(LockIsFree());
}

TEST_F(FileServerTest, ServedStreamSeeksFromItsEnd)
{
    mServer.Add(0, "data.txt", "", mHundred);
    ASSERT_TRUE(mServer.Connect());
    Stream::StreamPtr s(IO::OpenFile("data.txt"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Size(), 100u);
    s->Seek(-4, SEEK_END);
    EXPECT_EQ(s->Tell(), 96u);
    char b[10];
    EXPECT_EQ(s->Read(b, 10), 4u);
    EXPECT_EQ(std::string(b, 4), "zzzz");
    EXPECT_TRUE(s->Eof());
    s->Seek(-10, SEEK_CUR);
    s->Seek(3, SEEK_CUR);
    EXPECT_EQ(s->Tell(), 93u);
}

TEST_F(FileServerTest, TableWalkStopsAtItsEndAndAtTheRoot)
{
    // Entry slot by slot: a match in the last slot of the table is served, one behind the root's text
    // (where an unbounded walk would go on) is not, nor one behind an end marker.
    const uint32_t behindRoot =
        (IO::kFileServerRootOffset + mServer.RootBytes() + IO::kFileServerEntrySize - 1) / IO::kFileServerEntrySize;
    for (uint32_t i = 0; i < IO::kFileServerMaxEntries; ++i)
        mServer.SetEntry(i, {0x12345678, 0, 0x20000, 2, 0, 0});  // nonzero name length, no match
    mServer.Add(IO::kFileServerMaxEntries - 1, "last.txt", "", "last");
    // Bytes after the root's NUL are free; nonzero there, an unbounded walk would read on into them.
    mServer.Fill(IO::kFileServerRootOffset + mServer.RootBytes(), behindRoot * IO::kFileServerEntrySize, 1);
    mServer.Add(behindRoot, "beyond.txt", "", "beyond");
    ASSERT_TRUE(mServer.Connect());
    EXPECT_TRUE(Stream::StreamPtr(IO::OpenFile("last.txt")));
    EXPECT_FALSE(Stream::StreamPtr(IO::OpenFile("beyond.txt")));

    mServer.SetEntry(10, {0, 0, 0, 0, 0, 0});  // end of the table
    EXPECT_FALSE(Stream::StreamPtr(IO::OpenFile("last.txt")));
}

TEST_F(FileServerTest, EntriesReachingOutsideTheBlockAreNotServed)
{
    mServer.Add(2, "ok.txt", "", "fine");
    ASSERT_TRUE(mServer.Connect());
    // Two entries for big.txt: one claims more data than the block holds, the other's name starts at
    // the block's last char and would run past it.
    std::u16string name = Wide("big.txt");
    std::string bytes;
    for (char16_t c : name) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    const uint32_t bigHash = JenkinsHash(bytes.data(), bytes.size());
    mServer.SetEntry(0, {bigHash, 0, 0x20000, 16, 0, IO::kFileServerViewSize});
    mServer.SetEntry(1, {bigHash, 0, IO::kFileServerViewSize - 2, 16, 0, 0});
    EXPECT_FALSE(Stream::StreamPtr(IO::OpenFile("big.txt")));
    EXPECT_TRUE(Stream::StreamPtr(IO::OpenFile("ok.txt")));
}

TEST_F(FileServerTest, FirstEntryEndingTheTableServesNothing)
{
    mData.Write("a.txt", "disk");
    ASSERT_TRUE(mServer.Connect());
    EXPECT_FALSE(Stream::StreamPtr(IO::OpenFile("a.txt")));
}

TEST_F(FileServerTest, DumpListsOpenFilesWithTheirDescriptions)
{
    mServer.Add(0, "a.txt", "first", "A");
    mServer.Add(1, "sub\\b.txt", "second", "B");
    ASSERT_TRUE(mServer.Connect());
    Stream::StreamPtr b(IO::OpenFile("sub/b.txt"));
    Stream::StreamPtr a(IO::OpenFile("a.txt"));
    testing::internal::CaptureStdout();
    IO::DumpServedFiles();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-- sub\\b.txt (second)\n-- a.txt (first)\n");
}

TEST(FileServerAbsent, FilesComeFromTheDiskWhenNoBlockExists)
{
    KitTest::ScopedDataFolder data;
    data.Write("a.txt", "disk");
    const std::string lock = "kittest-fs-nolock-" + std::to_string(getpid());
    EXPECT_FALSE(IO::OpenFileServer(lock.c_str(), "kittest-fs-no-such-block"));
    EXPECT_FALSE(IO::IsFileServerConnected());
    EXPECT_TRUE(Stream::StreamPtr(IO::OpenFile("a.txt")));
    // The lock exists all the same.
    Platform::NamedLock probe;
    EXPECT_TRUE(probe.Open(lock));
    EXPECT_TRUE(probe.TryAcquire());
    probe.Release();
    IO::CloseFileServer();
    Platform::NamedLock::Remove(lock);
    IO::OpenFileServer();
}

}  // namespace

// Another user's block could serve any file (tweaks.lua runs with every Lua library), so the client
// uses only a block of this user that nobody else may write, and joins only this user's lock; else
// the files come from the disk, and the refusal says why.
TEST_F(FileServerTest, ABlockOrLockNotThisUsersOwnIsIgnored)
{
    constexpr unsigned kNobody = 65534;
    struct SCase {
        const char* Name;
        bool (*Make)(FakeServer&);
        bool NeedsRoot;
        const char* Reason;
    };
    const SCase cases[] = {
        {"others may write", [](FakeServer& s) { return s.Block().SetMode(0622); }, false,
         "is writable by other users (mode 0622)"},
        {"group may write", [](FakeServer& s) { return s.Block().SetMode(0660); }, false,
         "is writable by other users (mode 0660)"},
        {"another owner", [](FakeServer& s) { return s.Block().SetOwner(kNobody); }, true,
         "is owned by user 65534, not by this user (0)"},
        {"another user's lock",
         [](FakeServer& s) {
             Platform::NamedLock made;
             return made.Open(s.LockName()) &&
                    ::chown(Platform::NamedLock::SystemFile(s.LockName()).c_str(), kNobody, static_cast<gid_t>(-1)) == 0;
         },
         true, "lock /kittest-fs-lock-"},
    };
    mServer.Add(0, "data.txt", "", "served");
    mData.Write("data.txt", "disk copy");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && ::geteuid() != 0) {
            std::printf("skipped '%s': only root can give a named object to another user\n", c.Name);
            continue;
        }
        FakeServer server("-hostile");
        server.Add(0, "data.txt", "", "served");
        ASSERT_TRUE(c.Make(server));
        EXPECT_FALSE(server.Connect());
        EXPECT_FALSE(IO::IsFileServerConnected());
        EXPECT_NE(IO::FileServerRefusal().find(c.Reason), std::string::npos) << IO::FileServerRefusal();
        Stream::StreamPtr s(IO::OpenFile("data.txt"));
        ASSERT_TRUE(s);
        EXPECT_EQ(ReadAll(*s), "disk copy");
        IO::CloseFileServer();
        Platform::NamedLock::Remove(server.LockName());
    }
    // The same block as this user's own and closed to others is used.
    ASSERT_TRUE(mServer.Connect());
    EXPECT_TRUE(IO::FileServerRefusal().empty());
    Stream::StreamPtr s(IO::OpenFile("data.txt"));
    ASSERT_TRUE(s);
    EXPECT_EQ(ReadAll(*s), "served");
}

// A program killed while it held the tool's lock (between its first served open and the last close) leaves the
// lock taken for good. The next start's first served open waits a while for it, then gives the server up, says
// so in the log, and reads that file and every later one from the disk as when no server runs.
TEST_F(FileServerTest, ALockNeverGivenBackGivesTheServerUp)
{
    mServer.Add(0, "data.txt", "", "served");
    mData.Write("data.txt", "disk copy");
    mData.Write("other.txt", "other disk file");
    ASSERT_TRUE(mServer.Connect());
    Platform::NamedLock killed;
    ASSERT_TRUE(killed.Open(mServer.LockName()));
    ASSERT_TRUE(killed.TryAcquire());  // and never given back
    IO::SetFileServerLockWait(std::chrono::milliseconds(50));

    // The open runs aside: should it wait for ever (the fault), the lock is given after a generous while so
    // that the test ends, failing.
    std::promise<std::string> read;
    std::future<std::string> result = read.get_future();
    testing::internal::CaptureStdout();
    std::thread opener([&read] {
        Stream::StreamPtr s(IO::OpenFile("data.txt"));
        read.set_value(s ? ReadAll(*s) : std::string("<not opened>"));
    });
    const bool ended = result.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!ended)
        killed.Release();
    opener.join();
    const std::string log = testing::internal::GetCapturedStdout();
    IO::SetFileServerLockWait(IO::kFileServerLockWait);
    ASSERT_TRUE(ended) << "the open waited for the lock for good";
    EXPECT_EQ(result.get(), "disk copy");
    EXPECT_FALSE(IO::IsFileServerConnected());
    EXPECT_NE(log.find("The file server's lock was not given within 50 ms"), std::string::npos) << log;
    // Given up for the run: the next file comes from the disk at once.
    Stream::StreamPtr other(IO::OpenFile("other.txt"));
    ASSERT_TRUE(other);
    EXPECT_EQ(ReadAll(*other), "other disk file");
    killed.Release();
}
