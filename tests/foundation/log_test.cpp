// The log: redirection into the write folder survives a killed process, and a failed redirection sends
// the log to standard error.
#include "space/foundation/base/log.h"

#include "platform/debug_output.h"
#include "space/foundation/base/kit_utils.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

class Log : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    void TearDown() override { Kit::SetAppDataFolder(mOldFolder); }
    KitTest::TempDir mDir;
    std::string mOldFolder = Kit::GetAppDataFolder();
};

TEST_F(Log, LineBeforeKillIsInTheLogFile)
{
    EXPECT_EXIT(
        {
            Kit::SetAppDataFolder(mDir.Path().string());
            if (!RedirectLog()) {
                std::_Exit(3);
            }
            LogLine("Write folder: %s\n", "x");
            LogInfo("Level loaded\n");
            LogWarn("Unknown entity '%s'\n", "blob");
            LogError("Cannot read PAK header\n");
            std::printf("(TIME) Loaded '%s' in %d ms", "a", 12);
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(mDir.Read("space_log.txt"), "Write folder: x\n(INFO) Level loaded\n(WARN) Unknown entity 'blob'\n"
                                          "(ERROR) Cannot read PAK header\n(TIME) Loaded 'a' in 12 ms");
}

// Where no log file can be made (a read-only folder) the log goes where someone may read it.
TEST_F(Log, UnwritableWriteFolderSendsTheLogToStandardError)
{
    mDir.Write("blocked", "a file where the write folder should be");
    Kit::SetAppDataFolder((mDir.Path() / "blocked").string());
    testing::internal::CaptureStderr();
    bool redirected = true;
    {
        Platform::ScopedStandardOutput keep;
        redirected = RedirectLog();
        LogTime("Loaded '%s' in %d ms\n", "level", 5);
    }
    const std::string captured = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(redirected);
    EXPECT_EQ(captured, "(TIME) Loaded 'level' in 5 ms\n");
}

}  // namespace
