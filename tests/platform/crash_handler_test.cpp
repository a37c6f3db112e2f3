// The async-signal-safe pieces of the crash path: UTC time, folder creation and bounded text.
#include "platform/crash_handler.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

TEST(CrashHandler, UtcNowMatchesTheCalendar)
{
    // Read the clock between two readings of the same second (a few tries cover a boundary crossing).
    std::time_t before = 0;
    std::time_t after = 1;
    Platform::UtcTime now{};
    for (int attempt = 0; attempt < 5 && before != after; ++attempt) {
        before = std::time(nullptr);
        now = Platform::UtcNow();
        after = std::time(nullptr);
    }
    ASSERT_EQ(before, after);
    std::tm expected{};
    gmtime_r(&before, &expected);
    EXPECT_EQ(now.year, expected.tm_year + 1900);
    EXPECT_EQ(now.month, expected.tm_mon + 1);
    EXPECT_EQ(now.day, expected.tm_mday);
    EXPECT_EQ(now.hour, expected.tm_hour);
    EXPECT_EQ(now.minute, expected.tm_min);
    EXPECT_EQ(now.second, expected.tm_sec);
}

TEST(CrashHandler, CreateFolderTellsCreatedExistsAndFailed)
{
    KitTest::TempDir dir;
    const std::string folder = (dir.Path() / "crashdumps").string();
    EXPECT_EQ(Platform::CreateFolder(folder.c_str()), Platform::ECF_Created);
    EXPECT_EQ(Platform::CreateFolder(folder.c_str()), Platform::ECF_Exists);
    const std::string file = dir.Write("plain", "x").string();
    EXPECT_EQ(Platform::CreateFolder(file.c_str()), Platform::ECF_Failed);
    EXPECT_EQ(Platform::CreateFolder((file + "/sub").c_str()), Platform::ECF_Failed);
}

TEST(CrashHandler, FixedTextStaysBoundedAndTerminated)
{
    char small[8];
    Platform::FixedText text(small, sizeof(small));
    text.Add("ab").AddInt(-42).AddInt(7, 3).Add("overflowing");
    EXPECT_STREQ(small, "ab-4200");
    char hex[32];
    Platform::FixedText(hex, sizeof(hex)).AddHex(0).Add(" ").AddHex(0xDEADBEEFull);
    EXPECT_STREQ(hex, "0x0 0xdeadbeef");
    EXPECT_STREQ(Platform::SignalName(11), "SIGSEGV");
}

TEST(CrashHandler, ThreadsGetAndReleaseTheirOwnAlternateStack)
{
    // Run under the leak checker: the stack of an ended thread is freed.
    std::thread worker([] { Platform::PrepareThreadForCrashes(); });
    worker.join();
    SUCCEED();
}
