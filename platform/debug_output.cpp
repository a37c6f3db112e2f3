// Debugger output on standard error, debugger detection through /proc, and the standard-output redirection.
#include "platform/debug_output.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

void DebugOutput(const char* text)
{
    if (text == nullptr) {
        return;
    }
    std::fputs(text, stderr);
    std::fflush(stderr);
}

bool IsDebuggerPresent()
{
    FILE* file = std::fopen("/proc/self/status", "r");
    if (file == nullptr) {
        return false;
    }
    char line[256];
    int tracer = 0;
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::atoi(line + 10);
            break;
        }
    }
    std::fclose(file);
    return tracer != 0;
}

void DebugBreak()
{
    if (IsDebuggerPresent()) {
        std::raise(SIGTRAP);
        return;
    }
    DebugOutput("Debugger break requested, but no debugger is attached\n");
}

void TerminateNow(int exitCode) { _exit(exitCode); }

bool RedirectStandardOutput(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    std::fflush(stdout);
    const bool ok = dup2(fd, STDOUT_FILENO) >= 0;
    close(fd);
    if (ok) {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
    return ok;
}

bool StandardOutputToError()
{
    std::fflush(stdout);
    std::clearerr(stdout);
    return dup2(STDERR_FILENO, STDOUT_FILENO) >= 0;
}

ScopedStandardOutput::ScopedStandardOutput()
{
    std::fflush(stdout);
    mSaved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
}

ScopedStandardOutput::~ScopedStandardOutput()
{
    if (mSaved < 0) {
        return;
    }
    std::fflush(stdout);
    dup2(mSaved, STDOUT_FILENO);
    close(mSaved);
}

}  // namespace Platform
