// Crash reports: a crashing child leaves a report with a backtrace, an unwritable or overlong folder gives way
// to the other or the reason, and the fatal-error box's answers.
#include "space/foundation/crash_dump.h"

#include "platform/message_box.h"
#include "space/foundation/base/error_report.h"
#include "support/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using ::testing::HasSubstr;

// The report files in a folder.
std::vector<std::filesystem::path> Reports(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    // The error_code overload turns a missing folder into an empty list instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        found.push_back(entry.path());
    }
    return found;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

[[noreturn]] void CrashBySegfault()
{
    // A store to an unmapped low address: a real segmentation fault, not a raised signal.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
    // The function never returns even if the store does not fault, which keeps the [[noreturn]]
    // promise.
    std::abort();
}

// Recurses until the stack runs out; the frame's array keeps the recursion from becoming a loop.
int Recurse(int depth, volatile bool* stop)
{
    volatile char frame[512];
    frame[depth % 512] = static_cast<char>(depth);
    // The flag is read through a volatile pointer on each level and is never set, so only running
    // out of stack ends the recursion.
    if (*stop) {
        return 0;
    }
    return Recurse(depth + 1, stop) + frame[(depth + 1) % 512];
}

class CrashDump : public ::testing::Test {
protected:
    // The "fast" style forks a child that runs the death statement directly, so handlers and
    // folders set inside it exist only in that child.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    KitTest::TempDir mDir;
};

TEST_F(CrashDump, FileNameFollowsThePattern)
{
    Platform::UtcTime time;
    time.year = 2008;
    time.month = 3;
    time.day = 7;
    time.hour = 4;
    time.minute = 5;
    time.second = 9;
    // After "mdmp-" comes the code version 4701 (the report text names it), then two digits each
    // for year, month, day, hour, minute and second: 2008-03-07 04:05:09 gives 080307040509.
    EXPECT_EQ(CrashDumpFileName(time), "mdmp-4701-080307040509.dmp");
}

TEST_F(CrashDump, CrashingChildLeavesReportWithBacktrace)
{
    const std::filesystem::path folder = mDir.Path() / "crashdumps";
    // The child must still die by SIGSEGV, so the handler writes the report and the message to
    // stderr and the process then ends by the signal.
    EXPECT_EXIT(
        {
            SetCrashDumpFolders(folder.string(), "");
            ASSERT_TRUE(InstallCrashDumpHandler());
            SErrorContext context("loading level '%s'", "deep_space");
            CrashBySegfault();
        },
        ::testing::KilledBySignal(SIGSEGV),
        HasSubstr("Sorry, a serious error has occurred and game needs to shut down\nCrash dump saved to " +
                  folder.string() + "/mdmp-4701-"));
    // The parent counts the files the dead child left behind in the folder.
    const auto reports = Reports(folder);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(std::regex_match(reports[0].filename().string(), std::regex(R"(mdmp-4701-\d{12}\.dmp)")))
        << reports[0];
    const std::string text = ReadFile(reports[0]);
    EXPECT_THAT(text, HasSubstr("Crash report, code version 4701"));
    EXPECT_THAT(text, HasSubstr("Signal: 11 (SIGSEGV)"));
    // 0x10 is the address 16 that CrashBySegfault stores to.
    EXPECT_THAT(text, HasSubstr("address 0x10"));
    // The error context pushed in the child appears in the report's history.
    EXPECT_THAT(text, HasSubstr("Error history:\nloading level 'deep_space'\nPress retry to debug"));
    const size_t trace = text.find("Backtrace:\n");
    ASSERT_NE(trace, std::string::npos);
    // Several frames, each naming the binary it comes from.
    EXPECT_GE(std::count(text.begin() + static_cast<long>(trace), text.end(), '\n'), 4);
    // Frames name the test binary itself.
    EXPECT_THAT(text.substr(trace), HasSubstr("test_foundation"));
}

TEST_F(CrashDump, StackOverflowIsReportedFromTheAlternateStack)
{
    const std::filesystem::path folder = mDir.Path() / "crashdumps";
    EXPECT_EXIT(
        {
            SetCrashDumpFolders(folder.string(), "");
            ASSERT_TRUE(InstallCrashDumpHandler());
            volatile bool stop = false;
            std::exit(Recurse(0, &stop));
        },
        ::testing::KilledBySignal(SIGSEGV), HasSubstr("Crash dump saved to"));
    // The recursion exhausted the normal stack, yet a report was still written.
    ASSERT_EQ(Reports(folder).size(), 1u);
}

TEST_F(CrashDump, AbortIsReportedToo)
{
    const std::filesystem::path folder = mDir.Path() / "crashdumps";
    EXPECT_EXIT(
        {
            SetCrashDumpFolders(folder.string(), "");
            ASSERT_TRUE(InstallCrashDumpHandler());
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), HasSubstr("Crash dump saved to"));
    ASSERT_EQ(Reports(folder).size(), 1u);
    EXPECT_THAT(ReadFile(Reports(folder)[0]), HasSubstr("(SIGABRT)"));
}

TEST_F(CrashDump, UnwritableProgramFolderFallsBackToWriteFolder)
{
    // A file named "blocked" makes creating blocked/crashdumps fail, forcing the fallback.
    mDir.Write("blocked", "a file where a folder should be");
    const std::filesystem::path fallback = mDir.Path() / "write" / "crashdumps";
    // Only the fallback's parent exists; the crashdumps folder itself is created when the report
    // is written.
    std::filesystem::create_directories(fallback.parent_path());
    EXPECT_EXIT(
        {
            SetCrashDumpFolders((mDir.Path() / "blocked" / "crashdumps").string(), fallback.string());
            ASSERT_TRUE(InstallCrashDumpHandler());
            CrashBySegfault();
        },
        ::testing::KilledBySignal(SIGSEGV), HasSubstr("Crash dump saved to " + fallback.string()));
    EXPECT_EQ(Reports(fallback).size(), 1u);
}

// A program folder too long for the system (over 4,095 bytes) is not cut into a shorter one, which would make
// a stray folder beside it: the report goes to the write folder.
TEST_F(CrashDump, AFolderTooLongForTheSystemIsLeftOut)
{
    // At 4090 bytes, adding "/crashdumps" takes the folder past the 4,095-byte limit.
    const std::filesystem::path deep = KitTest::PathOfLength(mDir.Path(), 4090);
    std::filesystem::create_directories(deep);
    const std::filesystem::path fallback = mDir.Path() / "write" / "crashdumps";
    std::filesystem::create_directories(fallback.parent_path());
    SetCrashDumpFolders((deep / "crashdumps").string(), fallback.string());
    // This is called directly, outside any signal, so the test runs in-process.
    EXPECT_EQ(WriteCrashDump(nullptr), nullptr);
    EXPECT_EQ(Reports(fallback).size(), 1u);
    EXPECT_TRUE(Reports(deep).empty());
}

TEST_F(CrashDump, NoWritableFolderGivesTheReason)
{
    // Both folders lie under the file "blocked", so neither can be created and the message gives
    // the reason instead.
    mDir.Write("blocked", "a file where a folder should be");
    const std::string blocked = (mDir.Path() / "blocked").string();
    EXPECT_EXIT(
        {
            SetCrashDumpFolders(blocked + "/crashdumps", blocked + "/other/crashdumps");
            ASSERT_TRUE(InstallCrashDumpHandler());
            CrashBySegfault();
        },
        ::testing::KilledBySignal(SIGSEGV),
        HasSubstr("Sorry, a serious error has occurred and game needs to shut down\nNo crash dump saved\n"
                  "Reason: error opening crashdump folder"));
}

TEST_F(CrashDump, FatalErrorBoxShowsHistoryAndIgnoreReturns)
{
    const std::filesystem::path folder = mDir.Path() / "crashdumps";
    SetCrashDumpFolders(folder.string(), "");
    // The vector is static so the lambda, which captures nothing, can record into it. It is
    // cleared because statics outlive one run of the test.
    static std::vector<Platform::MessageBoxRequest> asked;
    asked.clear();
    Platform::ScopedMessageBoxAnswerer answerer([](const Platform::MessageBoxRequest& request) {
        asked.push_back(request);
        // Answering Ignore makes OnFatalError return, so execution continues past the failed
        // CHECK.
        return Platform::IDIGNORE;
    });
    ScopedErrorReportHandler handler(OnFatalError);
    int reached = 0;
    {
        SErrorContext context("WinMain");
        // This fails because reached is still 0. After Ignore, the next line runs, which the check
        // on reached confirms.
        CHECK(reached == 1);
        reached = 1;
    }
    EXPECT_EQ(reached, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Fatal error");
    // Masking keeps only the box-type bits of the flags.
    EXPECT_EQ(asked[0].flags & Platform::MB_TYPEMASK, Platform::MB_ABORTRETRYIGNORE);
    EXPECT_THAT(asked[0].text, HasSubstr("\r\nCondition: reached == 1\n...WinMain\nPress retry to debug"));
    // The dump of the moment was written first, with the history in it.
    const auto reports = Reports(folder);
    ASSERT_EQ(reports.size(), 1u);
    const std::string text = ReadFile(reports[0]);
    // "Signal: none" marks a report written without any signal.
    EXPECT_THAT(text, HasSubstr("Signal: none"));
    EXPECT_THAT(text, HasSubstr("Condition: reached == 1"));
}

TEST_F(CrashDump, FatalErrorAbortEndsWithCodeOne)
{
    SetCrashDumpFolders((mDir.Path() / "crashdumps").string(), "");
    // Abort ends the process with code 1, so it runs in a death-test child.
    EXPECT_EXIT(
        {
            Platform::SetMessageBoxAnswerer([](const Platform::MessageBoxRequest&) { return Platform::IDABORT; });
            SetErrorReportHandler(OnFatalError);
            ReportError("fatal");
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(CrashDump, FatalErrorRetryWithoutDebuggerReturns)
{
    SetCrashDumpFolders((mDir.Path() / "crashdumps").string(), "");
    Platform::ScopedMessageBoxAnswerer answerer([](const Platform::MessageBoxRequest&) { return Platform::IDRETRY; });
    ScopedErrorReportHandler handler(OnFatalError);
    ReportError("retry me");
    // Reaching this line shows the Retry answer returned control.
    SUCCEED();
}

}  // namespace
