// Folder-search masks: "*" and "?" wildcards without regard to letter case, and "*.*" for every name; the read
// faults tests give the files opened by name.
#include <gtest/gtest.h>

#include "platform/file_search.h"
#include "support/test_support.h"

#include <cerrno>
#include <cstdio>

namespace {

TEST(FileMask, MatchesAsTheFolderSearchDoes)
{
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "readme", true},       {"*.*", "a.b.c", true},        {"*.*", ".", true},
        {"*.ogg", "menu.ogg", true},   {"*.ogg", "MENU.OGG", true},   {"*.ogg", "ogg", false},
        {"*.ogg", "menu.ogg.bak", false}, {"*.ogg", ".ogg", true},    {"level?.lev", "level1.lev", true},
        {"level?.lev", "level10.lev", false}, {"*a*b", "xaYab", true}, {"*", "", true},
        {"a", "", false},               {"*.lua", "tweaks.lu", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::MatchFileMask(c.mask, c.name), c.match) << c.mask << " / " << c.name;
}

// The seam other tests stand on: a refused open is null with the system's reason, and a read that fails part
// way hands out the bytes before the fault and then reports an error, not the end of the file.
TEST(ReadFault, RefusesTheOpenOrFailsTheReadsPartWayOnlyForTheNamedFile)
{
    KitTest::TempDir dir;
    const std::string named = dir.Write("settings.ini", std::string(10000, 'x')).string();
    const std::string other = dir.Write("other.ini", "abc").string();
    {
        KitTest::ScopedReadFault refused("settings.ini", {EACCES});
        errno = 0;
        EXPECT_EQ(Platform::OpenFileForReading(named.c_str()), nullptr);
        EXPECT_EQ(errno, EACCES);
        Platform::FilePtr untouched(Platform::OpenFileForReading(other.c_str()));
        EXPECT_NE(untouched, nullptr);
    }
    KitTest::ScopedReadFault partWay("settings.ini", {0, 4096, EIO});
    Platform::FilePtr file(Platform::OpenFileForReading(named.c_str()));
    ASSERT_NE(file, nullptr);
    std::string text(10000, '\0');
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file.get()), 4096u);
    EXPECT_NE(std::ferror(file.get()), 0);
    EXPECT_EQ(std::feof(file.get()), 0);
    // Seeking back and reading again meets the same fault: the file's bytes were handed out once.
    std::clearerr(file.get());
    ASSERT_EQ(std::fseek(file.get(), 0, SEEK_SET), 0);
    EXPECT_EQ(std::fread(text.data(), 1, 1, file.get()), 0u);
    EXPECT_NE(std::ferror(file.get()), 0);
}

}  // namespace
