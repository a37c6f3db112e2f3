// The log: redirection into the write folder survives a killed process, a failed redirection says so (and why,
// for a path too long) on standard error, and the debugger channel's text goes into the log.
#include "space/foundation/base/log.h"

#include "platform/debug_output.h"
#include "space/foundation/base/kit_utils.h"
#include "support/global_resets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

namespace {

class Log : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    void TearDown() override
    {
        Kit::SetAppDataFolder(mOldFolder);
        ResetLogForTest();
    }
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

// Where no log file can be made (a read-only folder) standard error says so in one line and then takes the
// warnings and errors, and what the player is told, which a player may need; every line when the debugger
// channel is asked for.
TEST_F(Log, UnwritableWriteFolderSendsOneLineAndTheWarningsToStandardError)
{
    mDir.Write("blocked", "a file where the write folder should be");
    const std::string folder = (mDir.Path() / "blocked").string() + "/";
    const std::string told = "(WARN) Cannot write the log file " + folder + "space_log.txt: warnings and errors "
                             "follow here\n";
    const std::string shown = "(INFO) Message to the player: Your progress cannot be saved.\n";
    const struct {
        const char* mDebugOutput;
        std::string mExpected;
    } cases[] = {
        {"", told + "(WARN) Unknown entity 'blob'\n(ERROR) Cannot read PAK header\n" + shown},
        {"0", told + "(WARN) Unknown entity 'blob'\n(ERROR) Cannot read PAK header\n" + shown},
        {"1", told + "Write folder: x\n(TIME) Loaded 'level' in 5 ms\n(INFO) Level loaded\n"
                     "(WARN) Unknown entity 'blob'\n(ERROR) Cannot read PAK header\n" + shown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mDebugOutput);
        KitTest::ScopedEnv debugOutput(Platform::kDebugOutputVariable, c.mDebugOutput);
        ResetLogForTest();
        Kit::SetAppDataFolder(folder);
        // The debugger text, before the log has its place and after, stays off standard error: only the debugger
        // channel's own copy goes there, when the variable asks for it.
        LogDebugText("Debugger text\r\n");
        testing::internal::CaptureStderr();
        bool redirected = true;
        {
            Platform::ScopedStandardOutput keep;
            redirected = RedirectLog();
            LogLine("Write folder: %s\n", "x");
            LogTime("Loaded '%s' in %d ms\n", "level", 5);
            LogInfo("Level loaded\n");
            LogWarn("Unknown entity '%s'\n", "blob");
            LogError("Cannot read PAK header\n");
            LogToldPlayer("Your progress cannot be saved.");
            LogDebugText("Debugger text later\n");
        }
        const std::string captured = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(redirected);
        EXPECT_EQ(captured, c.mExpected);
    }
}

// A write folder too deep for its log's path (over 4,095 bytes): the line on standard error says why.
TEST_F(Log, ALogPathTooLongForTheSystemIsToldSo)
{
    const std::string folder = KitTest::PathOfLength(mDir.Path(), 4090).string() + "/";
    std::filesystem::create_directories(folder);
    ResetLogForTest();
    Kit::SetAppDataFolder(folder);
    testing::internal::CaptureStderr();
    bool redirected = true;
    {
        Platform::ScopedStandardOutput keep;
        redirected = RedirectLog();
    }
    const std::string captured = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(redirected);
    EXPECT_EQ(captured, "(WARN) Cannot write the log file " + folder +
                            "space_log.txt, as its path is too long for the system: warnings and errors follow here\n");
}

// The debugger channel's text never reaches standard error unless asked for: it goes into the log file, the
// text written before the file was there first.
TEST_F(Log, DebuggerTextGoesIntoTheLogFileAndNotToStandardError)
{
    EXPECT_EXIT(
        {
            KitTest::ScopedEnv debugOutput(Platform::kDebugOutputVariable, "");
            ResetLogForTest();
            Kit::SetAppDataFolder(mDir.Path().string() + "/");
            Kit::DebugOutput("Data home is %s\n", "here");
            if (!RedirectLog())
                std::_Exit(3);
            LogLine("Write folder: %s\n", "x");
            Kit::DebugOutput("Update Count  = %d\r\n", 12);
            std::fflush(stdout);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
    EXPECT_EQ(mDir.Read("space_log.txt"), "Data home is here\nWrite folder: x\nUpdate Count  = 12\n");
}

}  // namespace
