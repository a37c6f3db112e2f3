// Debugger output, the debugger break, immediate process exit, the standard descriptors and the standard-output
// redirection.
#pragma once

#include <string>

namespace Platform {

// The environment variable that asks for the debugger channel on standard error (any value but "" or "0").
inline constexpr const char* kDebugOutputVariable = "KIT_DEBUG_OUTPUT";
// True when the environment asks for the debugger channel on standard error.
bool DebugOutputOnStandardError();
// The debugger output channel (OutputDebugString's role), which a player never sees: the text goes to standard
// error as it is only when the environment asks for it (kDebugOutputVariable), and nowhere otherwise.
void DebugOutput(const char* text);
// True when a debugger (a tracer) is attached to the process.
bool IsDebuggerPresent();
// Stops in the attached debugger (DebugBreak's role); without a debugger it only notes the request on
// standard error and returns, so the program goes on.
void DebugBreak();
// Ends the process at once with the exit code, running no clean-up (TerminateProcess's role).
[[noreturn]] void TerminateNow(int exitCode);
// Opens the null device on each of the standard descriptors 0, 1 and 2 that is closed (a launcher may start
// the program with `>&-`), so that no file the program opens later takes that number: the log's redirection
// of standard output would replace it, and what goes to standard error would land in it. Where the null
// device cannot be opened, the root folder opened for its path only (read and written by nothing) holds the
// number. The program does this before anything else runs (space/main.cpp). False when a number stays free.
bool TakeStandardDescriptors();
// Points standard output at the file (created or emptied) and makes it unbuffered, so every line reaches the
// file at once; the file is never opened through a link, and standard output holds an advisory lock on it
// for as long as it points there. False, with standard output and the file left as they were, when the file
// cannot be opened or another process holds its lock; when something other than a file (a FIFO, a folder, a
// link) stands at the path, it is not waited on, and `refusal` (when given) says what it is.
[[nodiscard]] bool RedirectStandardOutput(const std::string& path, std::string* refusal = nullptr);
// Points standard output at standard error (where output goes when its file cannot be written), unbuffered,
// and clears its error state. False when the system refuses.
bool StandardOutputToError();

// Keeps where standard output goes and puts it back when it goes (around a run that redirects it).
class ScopedStandardOutput {
public:
    ScopedStandardOutput();
    ~ScopedStandardOutput();
    ScopedStandardOutput(const ScopedStandardOutput&) = delete;
    ScopedStandardOutput& operator=(const ScopedStandardOutput&) = delete;

private:
    int mSaved = -1;
};

}  // namespace Platform
