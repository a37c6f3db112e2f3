// Signal handlers on an alternate stack that hand a crash to the program, and the async-signal-safe
// writers of the crash report.
#include "platform/crash_handler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <setjmp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = static_cast<int>(sizeof(kSignals) / sizeof(kSignals[0]));
// Large enough for the report writer, the backtrace and a sanitizer's own handler.
constexpr size_t kAltStackSize = 256 * 1024;

std::atomic<CrashCallback> gCallback{nullptr};
std::atomic<CrashHook> gHook{nullptr};
// Where a fault inside the hook leads back to, and the thread that runs the hook. Another thread that faults while
// the hook runs reads the hook thread's id in the escape handler: the id is stored before that handler is set.
sigjmp_buf gHookEscape;
std::atomic<pthread_t> gHookThread{};
struct sigaction gPrevious[kSignalCount];
bool gInstalled = false;
// Set by the first crashing thread; a second one waits for the first to end the process.
std::atomic<bool> gHandling{false};

// A thread's alternate signal stack, switched off and freed when the thread ends.
class AltStack {
public:
    AltStack() = default;
    ~AltStack()
    {
        if (mMemory == nullptr) {
            return;
        }
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        delete[] mMemory;
    }
    AltStack(const AltStack&) = delete;
    AltStack& operator=(const AltStack&) = delete;

    void Install()
    {
        if (mMemory != nullptr) {
            return;
        }
        mMemory = new char[kAltStackSize];
        stack_t stack{};
        stack.ss_sp = mMemory;
        stack.ss_size = kAltStackSize;
        stack.ss_flags = 0;
        if (sigaltstack(&stack, nullptr) != 0) {
            delete[] mMemory;
            mMemory = nullptr;
        }
    }

private:
    char* mMemory = nullptr;
};

thread_local AltStack tAltStack;

sigset_t FaultSignals()
{
    sigset_t faults;
    sigemptyset(&faults);
    for (const int signal : kSignals) {
        sigaddset(&faults, signal);
    }
    return faults;
}

void OnFaultInHook(int, siginfo_t*, void*)
{
    if (pthread_equal(pthread_self(), gHookThread.load(std::memory_order_acquire)) == 0) {
        // Another thread crashed meanwhile: the hook's thread writes the report and ends the process.
        for (;;) {
            pause();
        }
    }
    siglongjmp(gHookEscape, 1);
}

// Runs the hook at most once. While it runs, a fault signal on this thread jumps back here instead of
// recursing into the crash handler, which the kernel would otherwise answer by killing the process
// without a report (the fault signals are blocked inside the handler).
void RunCrashHook()
{
    const CrashHook hook = gHook.exchange(nullptr);
    if (hook == nullptr) {
        return;
    }
    gHookThread.store(pthread_self(), std::memory_order_release);
    struct sigaction escape {};
    escape.sa_sigaction = OnFaultInHook;
    sigemptyset(&escape.sa_mask);
    escape.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    struct sigaction saved[kSignalCount];
    const sigset_t faults = FaultSignals();
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], &escape, &saved[i]);
    }
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    // The mask saved here (the crashing signal blocked) comes back with a jump out of the hook.
    if (sigsetjmp(gHookEscape, 1) == 0) {
        pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
        hook();
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], &saved[i], nullptr);
    }
}

void OnSignal(int signal, siginfo_t* info, void*)
{
    bool expected = false;
    if (!gHandling.compare_exchange_strong(expected, true)) {
        // Another thread is writing its report and will end the process.
        for (;;) {
            pause();
        }
    }
    CrashContext context;
    context.signal = signal;
    context.code = info != nullptr ? info->si_code : 0;
    context.faultAddress = info != nullptr ? info->si_addr : nullptr;
    RunCrashHook();
    CrashCallback callback = gCallback.load();
    if (callback != nullptr) {
        callback(&context);
    }
    // End the process by the same signal with its default action.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(long long days, int& year, int& month, int& day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

void WriteToFd(int fd, const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

FixedText::FixedText(char* buffer, size_t size) : mBuffer(buffer), mSize(size)
{
    if (mSize > 0) {
        mBuffer[0] = '\0';
    }
}

FixedText& FixedText::Add(const char* text)
{
    while (text != nullptr && *text != '\0' && mLength + 1 < mSize) {
        mBuffer[mLength++] = *text++;
    }
    if (mSize > 0) {
        mBuffer[mLength] = '\0';
    }
    return *this;
}

FixedText& FixedText::AddInt(long long value, int minDigits)
{
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && count < 20);
    while (count < minDigits && count < 20) {
        digits[count++] = '0';
    }
    char text[24];
    int length = 0;
    if (negative) {
        text[length++] = '-';
    }
    while (count > 0) {
        text[length++] = digits[--count];
    }
    text[length] = '\0';
    return Add(text);
}

FixedText& FixedText::AddHex(unsigned long long value)
{
    char text[20];
    int length = 0;
    text[length++] = '0';
    text[length++] = 'x';
    bool started = false;
    for (int shift = 60; shift >= 0; shift -= 4) {
        const unsigned digit = static_cast<unsigned>((value >> shift) & 0xF);
        if (digit != 0 || started || shift == 0) {
            text[length++] = "0123456789abcdef"[digit];
            started = true;
        }
    }
    text[length] = '\0';
    return Add(text);
}

bool InstallCrashHandler(CrashCallback callback)
{
    gCallback.store(callback);
    PrepareThreadForCrashes();
    // backtrace() loads its unwinder on first use; do that now, outside any signal handler.
    void* frames[4];
    backtrace(frames, 4);
    if (gInstalled) {
        return true;
    }
    // The handler stays for every fault: a second crashing thread reaches it and waits there for the first, which
    // ends the process once its report is written and told. Reset to the default action, the second fault ended
    // the process at once, the report cut short and its box gone. While a thread handles a fault the other fault
    // signals wait on it, so that none enters the handler again on that thread and waits there for good.
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    action.sa_mask = FaultSignals();
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    bool ok = true;
    for (int i = 0; i < kSignalCount; ++i) {
        if (sigaction(kSignals[i], &action, &gPrevious[i]) != 0) {
            ok = false;
        }
    }
    gInstalled = true;
    return ok;
}

void UninstallCrashHandler()
{
    if (!gInstalled) {
        return;
    }
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
    gInstalled = false;
    gCallback.store(nullptr);
}

void SetCrashHook(CrashHook hook) { gHook.store(hook); }

void PrepareThreadForCrashes()
{
    tAltStack.Install();
    // A fault signal blocked on the faulting thread (a launcher may start the program with them blocked, and
    // threads inherit the mask) ends the process by the kernel's default action, without a report.
    const sigset_t faults = FaultSignals();
    pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
}

bool CrashBeingReported() { return gHandling.load(); }

void StopIfCrashBeingReported()
{
    if (!CrashBeingReported()) {
        return;
    }
    for (;;) {
        pause();
    }
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

UtcTime UtcNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = static_cast<long long>(now.tv_sec);
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    UtcTime time;
    CivilFromDays(days, time.year, time.month, time.day);
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest / 60 % 60);
    time.second = static_cast<int>(rest % 60);
    return time;
}

ECreateFolder CreateFolder(const char* path)
{
    if (mkdir(path, 0755) == 0) {
        return ECF_Created;
    }
    if (errno == EEXIST) {
        struct stat info {};
        if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
            return ECF_Exists;
        }
    }
    return ECF_Failed;
}

bool WriteCrashReport(const char* path, const char* header, const CrashContext* context)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    char line[256];
    WriteToFd(fd, header);
    WriteToFd(fd, "\n");
    const UtcTime now = UtcNow();
    FixedText time(line, sizeof(line));
    time.Add("Time (UTC): ").AddInt(now.year, 4).Add("-").AddInt(now.month, 2).Add("-").AddInt(now.day, 2);
    time.Add(" ").AddInt(now.hour, 2).Add(":").AddInt(now.minute, 2).Add(":").AddInt(now.second, 2).Add("\n");
    WriteToFd(fd, line);
    FixedText process(line, sizeof(line));
    process.Add("Process: ").AddInt(getpid()).Add("\n");
    WriteToFd(fd, line);
    if (context != nullptr) {
        FixedText signal(line, sizeof(line));
        signal.Add("Signal: ").AddInt(context->signal).Add(" (").Add(SignalName(context->signal)).Add("), code ");
        signal.AddInt(context->code).Add(", address ");
        signal.AddHex(reinterpret_cast<unsigned long long>(context->faultAddress)).Add("\n");
        WriteToFd(fd, line);
    } else {
        WriteToFd(fd, "Signal: none (report written on request)\n");
    }
    WriteToFd(fd, "Backtrace:\n");
    void* frames[128];
    const int count = backtrace(frames, 128);
    backtrace_symbols_fd(frames, count, fd);
    // The last line: a report without it was cut short.
    WriteToFd(fd, "End of report\n");
    close(fd);
    return true;
}

}  // namespace Platform
