// Crash handling (the unhandled-exception filter's role): handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT on an alternate stack, and the async-signal-safe pieces a crash report is written with.
#pragma once

#include <cstddef>

namespace Platform {

// What a crash handler is told. Null where a report is written without a crash (a forced report).
struct CrashContext {
    int signal = 0;
    int code = 0;
    const void* faultAddress = nullptr;
};

// Called on the alternate stack of the crashing thread. After it returns the process ends by the signal.
using CrashCallback = void (*)(const CrashContext* context);
// The application's last words before the report (silence the music, hide the window): called once, on the
// crashing thread, before the crash callback. A fault inside it ends it and the report follows all the same.
using CrashHook = void (*)();

// Installs the handlers for the five signals, an alternate stack for the calling thread (with the five let
// through on it), and warms up the backtrace machinery so the handler does not load libraries. Any number of
// faults, on any threads, at once or while the first one's box waits: the first one's report is written and
// told, the others wait, and the process ends by the first one's signal. False when a handler cannot be
// installed.
[[nodiscard]] bool InstallCrashHandler(CrashCallback callback);
// Puts the previous handlers back.
void UninstallCrashHandler();
// Installs (or with null removes) the hook the crash handler runs before its report.
void SetCrashHook(CrashHook hook);
// Gives the calling thread its own alternate signal stack, so a stack overflow on it is still reported, and
// unblocks the five signals on it (a fault whose signal is blocked ends the process without a report).
void PrepareThreadForCrashes();
// True from the moment a fault reaches the handler on some thread until the process ends (which the handler sees
// to). Nothing is saved from then on: what the run holds may be what the fault broke. Async-signal-safe.
bool CrashBeingReported();
// Called on any thread but the crashed one: while a crash is being reported the thread stops here for good (the
// handler ends the process once its box is closed or the session ends), so that the run neither goes on nor ends
// as a healthy one does; returns at once otherwise.
void StopIfCrashBeingReported();

// The name of a signal ("SIGSEGV"); "signal" for others. Async-signal-safe.
const char* SignalName(int signal);

// Calendar time in UTC. Async-signal-safe.
struct UtcTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
UtcTime UtcNow();

// Creates one folder level. Async-signal-safe.
enum ECreateFolder { ECF_Created, ECF_Exists, ECF_Failed };
ECreateFolder CreateFolder(const char* path);

// Writes the whole NUL-terminated text to a file descriptor, retrying short writes. Async-signal-safe.
void WriteToFd(int fd, const char* text);

// Creates (or empties) the file and writes a text report: the header text, the signal and fault address
// when a context is given, the calling thread's backtrace and the line "End of report". Async-signal-safe. False
// when the file cannot be created.
[[nodiscard]] bool WriteCrashReport(const char* path, const char* header, const CrashContext* context);

// Bounded, async-signal-safe text building into a fixed buffer that always stays NUL-terminated.
class FixedText {
public:
    FixedText(char* buffer, size_t size);
    FixedText& Add(const char* text);
    // Decimal with at least the given number of digits (zero-padded).
    FixedText& AddInt(long long value, int minDigits = 1);
    FixedText& AddHex(unsigned long long value);
    const char* Text() const { return mBuffer; }

private:
    char* mBuffer;
    size_t mSize;
    size_t mLength = 0;
};

}  // namespace Platform
