// The async-signal-safe pieces of the crash path (UTC time, folder creation and bounded text), and the handler
// with more than one fault at a time.
#include "platform/crash_handler.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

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

namespace {

// What happens while the crash callback of a faulted child writes its report.
enum ESecondFault {
    ESF_None,
    ESF_OtherThread,      // another thread faults and takes its signal before the report ends
    ESF_ReportingThread,  // another fault signal (SIGBUS) is sent to the thread that writes the report
};
ESecondFault gSecondFault = ESF_None;
std::atomic<pid_t> gOtherThread{0};

pid_t ThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Whether the signal waits on the thread itself ("SigPnd" in its status under /proc). Async-signal-safe.
bool PendingOn(pid_t thread, int signal)
{
    char path[64];
    Platform::FixedText(path, sizeof path).Add("/proc/self/task/").AddInt(thread).Add("/status");
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[4096];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    text[got > 0 ? got : 0] = '\0';
    const char* at = std::strstr(text, "SigPnd:");
    if (at == nullptr)
        return false;
    at += 7;
    while (*at == '\t' || *at == ' ')
        ++at;
    unsigned long long mask = 0;
    for (; (*at >= '0' && *at <= '9') || (*at >= 'a' && *at <= 'f'); ++at)
        mask = mask * 16 + static_cast<unsigned>(*at <= '9' ? *at - '0' : *at - 'a' + 10);
    return ((mask >> (signal - 1)) & 1) != 0;
}

// The report: a line as it begins, the second fault, a line as it ends.
void ReportWithASecondFault(const Platform::CrashContext*)
{
    Platform::WriteToFd(STDERR_FILENO, "report begun\n");
    if (gSecondFault == ESF_OtherThread) {
        syscall(SYS_tgkill, getpid(), gOtherThread.load(), SIGSEGV);
        while (PendingOn(gOtherThread.load(), SIGSEGV)) {
            const timespec rest{0, 1'000'000};
            nanosleep(&rest, nullptr);
        }
    } else if (gSecondFault == ESF_ReportingThread) {
        syscall(SYS_tgkill, getpid(), ThreadId(), SIGBUS);
    }
    Platform::WriteToFd(STDERR_FILENO, "report ended\n");
}

}  // namespace

// A fault while the first one's report is being written waits for it, on another thread or sent to the reporting
// thread itself, and a fault whose signal the program was started with blocked is reported: each report ends, and
// the process ends by the first fault's signal. The second fault ended the process at once (the report cut short
// and its box gone), the signal sent to the reporting thread stopped it for good, and the blocked fault ended the
// process without a report.
TEST(CrashHandler, EveryFaultIsReportedOnceWhateverComesWhileTheReportIsWritten)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    struct SCase {
        const char* Name;
        bool BlockedAtStart;  // the fault signals blocked as the program starts
        ESecondFault Second;
    };
    const SCase cases[] = {
        {"a fault signal blocked at the start", true, ESF_None},
        {"a second fault on another thread", false, ESF_OtherThread},
        {"another fault signal sent to the reporting thread", false, ESF_ReportingThread},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EXIT(
            {
                // A child that hangs ends by the alarm, which fails the case.
                alarm(60);
                if (c.BlockedAtStart) {
                    sigset_t faults;
                    sigemptyset(&faults);
                    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
                        sigaddset(&faults, signal);
                    pthread_sigmask(SIG_BLOCK, &faults, nullptr);
                }
                gSecondFault = c.Second;
                if (!Platform::InstallCrashHandler(ReportWithASecondFault))
                    std::_Exit(3);
                std::thread other([] {
                    gOtherThread = ThreadId();
                    for (;;)
                        pause();
                });
                other.detach();
                while (gOtherThread.load() == 0)
                    std::this_thread::yield();
                // A store to an unmapped low address: a real fault, not a raised signal.
                volatile uintptr_t address = 16;
                *reinterpret_cast<volatile int*>(address) = 1;
                std::_Exit(4);
            },
            ::testing::KilledBySignal(SIGSEGV), "^report begun\nreport ended\n$");
    }
}
