// Debugger output (on standard error when asked), debugger detection through /proc, the standard descriptors
// and the standard-output redirection.
#include "platform/debug_output.h"

#include "platform/file_search.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

bool DebugOutputOnStandardError()
{
    const char* value = std::getenv(kDebugOutputVariable);
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void DebugOutput(const char* text)
{
    if (text == nullptr || !DebugOutputOnStandardError()) {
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

bool TakeStandardDescriptors()
{
    bool taken = true;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // Not close-on-exec: the program's children (the crash box, the 3D probe) get their standard
        // descriptors the same way. The lower numbers are open by now, so the open takes this one.
        int opened = open("/dev/null", O_RDWR);
        if (opened < 0)
            opened = open("/", O_PATH | O_DIRECTORY);
        if (opened != fd) {
            taken = false;
            if (opened >= 0)
                close(opened);
        }
    }
    return taken;
}

bool RedirectStandardOutput(const std::string& path, std::string* refusal)
{
    // Opened without emptying it, never through a link and never waiting on a FIFO: the file is emptied only
    // once this process holds its lock, so a second copy of the program that finds it held (and then ends at
    // its single-copy check) changes nothing of the running copy's file.
    const int fd = OpenRegularFile(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW, 0644, refusal);
    if (fd < 0) {
        return false;
    }
    struct stat opened {};
    struct stat current {};
    // This process may hold the lock already through standard output (the same file redirected again).
    const bool ours = fd != STDOUT_FILENO && fstat(fd, &opened) == 0 && fstat(STDOUT_FILENO, &current) == 0 &&
                      opened.st_dev == current.st_dev && opened.st_ino == current.st_ino;
    if ((!ours && flock(fd, LOCK_EX | LOCK_NB) != 0) || ftruncate(fd, 0) != 0) {
        // The caller tells by errno why (EWOULDBLOCK: another running copy holds the file).
        const int why = errno;
        close(fd);
        errno = why;
        return false;
    }
    std::fflush(stdout);
    bool ok = true;
    if (fd == STDOUT_FILENO) {
        // Standard output was closed and the file took its number: it stays there (inherited by the program's
        // children as standard output is), where a copy and a close would have closed it again.
        static_cast<void>(fcntl(fd, F_SETFD, 0));
    } else {
        ok = dup2(fd, STDOUT_FILENO) >= 0;
        close(fd);
    }
    if (ok) {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
    return ok;
}

bool StandardOutputToError()
{
    std::fflush(stdout);
    std::clearerr(stdout);
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        return false;
    }
    // Unbuffered as standard error itself is, so that each line is there at once (and none is lost to a crash).
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return true;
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
