// The log: standard output redirected to the write folder, and the prefixed line writers.
#include "space/foundation/base/log.h"

#include "space/foundation/base/kit_utils.h"
#include "platform/debug_output.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

// Set once the log has given up its file for standard error; a new log file clears it.
std::atomic<bool> gLogOnError{false};

void WriteLine(const char* prefix, const char* format, va_list args)
{
    std::string line = prefix;
    line += Kit::VFormat(format, args);
    if (std::fwrite(line.data(), 1, line.size(), stdout) == line.size())
        return;
    // The file takes no more (a full disk, a size limit): the rest of the log goes where someone may
    // read it, this line first.
    if (!gLogOnError.exchange(true) && Platform::StandardOutputToError())
        std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

bool RedirectLog()
{
    // Without a write folder the log stays on standard error rather than landing in the current folder.
    const std::string folder = Kit::GetAppDataFolder();
    const std::string path = folder + kLogFileName;
    std::string notAFile;
    const bool redirected = !folder.empty() && Platform::RedirectStandardOutput(Kit::ToSystemPath(path), &notAFile);
    gLogOnError.store(!redirected);
    if (!redirected && Platform::StandardOutputToError() && !notAFile.empty())
        LogWarn("The log file '%s' is %s: the log goes to standard error\n", path.c_str(), notAFile.c_str());
    if (redirected && Kit::IsVistaOrLater()) {
        Kit::AllowAllAccess(path);
    }
    return redirected;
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
