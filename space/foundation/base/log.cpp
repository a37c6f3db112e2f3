// The log: standard output redirected to the write folder, and the prefixed line writers.
#include "space/foundation/base/log.h"

#include "space/foundation/base/kit_utils.h"
#include "platform/debug_output.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Set once the log has given up its file for standard error; a new log file clears it.
std::atomic<bool> gLogOnError{false};
// Set once the log has had its file: debugger text is then written, not held.
std::atomic<bool> gLogOpened{false};
// The debugger text written before the log had its file.
std::mutex gHeldDebugLock;
std::string gHeldDebugText;
constexpr size_t kMaxHeldDebugBytes = 64 * 1024;
// The warning that the log file is another running copy's, held until a line follows it on standard error: a
// second copy that only hands over to the running one has nothing to say of its log.
std::mutex gHeldWarningLock;
std::string gHeldWarning;
std::atomic<bool> gWarningHeld{false};

void HoldWarning(std::string warning)
{
    std::lock_guard<std::mutex> lock(gHeldWarningLock);
    gHeldWarning = std::move(warning);
    gWarningHeld.store(true);
}

void WriteHeldWarning()
{
    if (!gWarningHeld.exchange(false))
        return;
    std::string warning;
    {
        std::lock_guard<std::mutex> lock(gHeldWarningLock);
        warning.swap(gHeldWarning);
    }
    std::fwrite(warning.data(), 1, warning.size(), stdout);
}

// Whether a line of this kind goes to standard error when the log has no file: the warnings and errors, which a
// player may need; the rest is for whoever asked for the debugger channel.
bool ShownWithoutFile(const char* prefix)
{
    return std::strcmp(prefix, "(WARN) ") == 0 || std::strcmp(prefix, "(ERROR) ") == 0 ||
           Platform::DebugOutputOnStandardError();
}

void WriteText(const std::string& line, bool shownWithoutFile)
{
    if (gLogOnError.load() && !shownWithoutFile)
        return;
    if (gLogOnError.load())
        WriteHeldWarning();
    if (std::fwrite(line.data(), 1, line.size(), stdout) == line.size())
        return;
    // The file takes no more (a full disk, a size limit): from here on standard error says why, once, and then
    // takes what a player may need to read, this line first.
    if (gLogOnError.exchange(true) || !Platform::StandardOutputToError())
        return;
    std::fputs("(WARN) The log file stopped taking lines (is the disk full?): warnings and errors follow here\n",
               stdout);
    if (shownWithoutFile)
        std::fwrite(line.data(), 1, line.size(), stdout);
}

void WriteLine(const char* prefix, const char* format, va_list args)
{
    WriteText(prefix + Kit::VFormat(format, args), ShownWithoutFile(prefix));
}

// Debugger text without its carriage returns (the statistics end their lines with "\r\n").
std::string WithoutCarriageReturns(const std::string& text)
{
    std::string out = text;
    std::erase(out, '\r');
    return out;
}

}  // namespace

bool RedirectLog()
{
    // Without a write folder the log stays on standard error rather than landing in the current folder.
    const std::string folder = Kit::GetAppDataFolder();
    const std::string path = folder + kLogFileName;
    std::string notAFile;
    const bool redirected = !folder.empty() && Platform::RedirectStandardOutput(Kit::ToSystemPath(path), &notAFile);
    const bool tooLong = !redirected && errno == ENAMETOOLONG;
    const bool heldByAnotherCopy = !redirected && errno == EWOULDBLOCK;
    gWarningHeld.store(false);
    gLogOnError.store(!redirected);
    gLogOpened.store(true);
    if (!redirected) {
        static_cast<void>(Platform::StandardOutputToError());
        if (folder.empty())
            std::fputs("(WARN) There is no write folder, so no log file: warnings and errors follow here\n", stdout);
        else if (!notAFile.empty())
            std::fprintf(stdout, "(WARN) The log file '%s' is %s: warnings and errors follow here\n", path.c_str(),
                         notAFile.c_str());
        else if (heldByAnotherCopy)
            HoldWarning(Kit::StrFormat(
                "(WARN) The log file %s is another running copy's: warnings and errors follow here\n", path.c_str()));
        else if (tooLong)
            std::fprintf(stdout,
                         "(WARN) Cannot write the log file %s, as its path is too long for the system: warnings and "
                         "errors follow here\n",
                         path.c_str());
        else
            std::fprintf(stdout, "(WARN) Cannot write the log file %s: warnings and errors follow here\n",
                         path.c_str());
    }
    if (redirected && Kit::IsVistaOrLater()) {
        Kit::AllowAllAccess(path);
    }
    // The debugger text that waited for the file; without one it is dropped (the debugger channel put its own
    // copy on standard error if that was asked for).
    std::string held;
    {
        std::lock_guard<std::mutex> lock(gHeldDebugLock);
        held.swap(gHeldDebugText);
    }
    if (redirected && !held.empty())
        WriteText(held, ShownWithoutFile(""));
    return redirected;
}

void LogDebugText(const std::string& text)
{
    const std::string kept = WithoutCarriageReturns(text);
    if (!gLogOpened.load()) {
        std::lock_guard<std::mutex> lock(gHeldDebugLock);
        if (gHeldDebugText.size() + kept.size() <= kMaxHeldDebugBytes)
            gHeldDebugText += kept;
        return;
    }
    if (!gLogOnError.load())
        WriteText(kept, ShownWithoutFile(""));
}

void LogToldPlayer(const std::string& text)
{
    WriteText("(INFO) Message to the player: " + text + "\n", true);
}

#define KIT_LOG_WRITER(name, prefix)                                                                           \
    void name(const char* format, ...)                                                                         \
    {                                                                                                          \
        va_list args;                                                                                          \
        va_start(args, format);                                                                                \
        WriteLine(prefix, format, args);                                                                       \
        va_end(args);                                                                                          \
    }

KIT_LOG_WRITER(LogInfo, "(INFO) ")
KIT_LOG_WRITER(LogWarn, "(WARN) ")
KIT_LOG_WRITER(LogError, "(ERROR) ")
KIT_LOG_WRITER(LogTime, "(TIME) ")
KIT_LOG_WRITER(LogLine, "")

// Declared for tests in tests/support/global_resets.h.
void ResetLogForTest()
{
    gWarningHeld.store(false);
    gLogOnError.store(false);
    gLogOpened.store(false);
    std::lock_guard<std::mutex> lock(gHeldDebugLock);
    gHeldDebugText.clear();
}
