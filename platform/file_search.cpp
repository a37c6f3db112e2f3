// Folder search, file times and positioned reads over POSIX.
#include "platform/file_search.h"

#include "platform/ascii_case.h"
#include "platform/file_read_test_hooks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// Seconds from 1 January 1601 to 1 January 1970.
constexpr uint64_t kEpochDifferenceSeconds = 11644473600ull;

uint64_t ToFileTime(const struct timespec& ts)
{
    if (ts.tv_sec < 0)
        return 0;
    return (static_cast<uint64_t>(ts.tv_sec) + kEpochDifferenceSeconds) * 10'000'000ull +
           static_cast<uint64_t>(ts.tv_nsec) / 100u;
}

bool MatchFrom(const char* mask, const char* name)
{
    // Iterative wildcard match with one back-track point for the last "*".
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*mask == '*') {
            starMask = ++mask;
            starName = name;
        } else if (*mask == '?' || (*mask && LowerAscii(*mask) == LowerAscii(*name))) {
            ++mask;
            ++name;
        } else if (starMask) {
            mask = starMask;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*mask == '*')
        ++mask;
    return *mask == 0;
}


std::mutex gReadFaultMutex;
ReadFaultHook gReadFaultHook;

SReadFault ReadFaultFor(const char* path)
{
    ReadFaultHook hook;
    {
        std::lock_guard<std::mutex> lock(gReadFaultMutex);
        hook = gReadFaultHook;
    }
    return hook ? hook(path) : SReadFault{};
}

// A file whose reads hand out the first bytes, then fail: a stdio stream over the descriptor whose read
// function counts what it handed out.
struct SFailingReads {
    int mFd = -1;
    int64_t mLeft = 0;
    int mError = EIO;
};

ssize_t FailingRead(void* cookie, char* buffer, size_t size)
{
    auto* reads = static_cast<SFailingReads*>(cookie);
    if (reads->mLeft <= 0) {
        errno = reads->mError;
        return -1;
    }
    const size_t want = std::min(size, static_cast<size_t>(reads->mLeft));
    const ssize_t got = ::read(reads->mFd, buffer, want);
    if (got > 0)
        reads->mLeft -= got;
    return got;
}

int FailingSeek(void* cookie, off64_t* offset, int whence)
{
    const off_t to = ::lseek(static_cast<SFailingReads*>(cookie)->mFd, static_cast<off_t>(*offset), whence);
    if (to < 0)
        return -1;
    *offset = to;
    return 0;
}

int FailingClose(void* cookie)
{
    auto* reads = static_cast<SFailingReads*>(cookie);
    const int result = ::close(reads->mFd);
    delete reads;
    return result;
}

FILE* OpenFailingReads(int fd, const SReadFault& fault)
{
    auto* reads = new SFailingReads{fd, fault.mReadFailsAfter, fault.mReadError};
    FILE* file = ::fopencookie(reads, "rb", cookie_io_functions_t{FailingRead, nullptr, FailingSeek, FailingClose});
    if (!file)
        FailingClose(reads);
    return file;
}

}  // namespace

bool MatchFileMask(const char* mask, const char* name)
{
    if (MatchFrom(mask, name))
        return true;
    const std::string m(mask);
    if (m.size() >= 2 && m.compare(m.size() - 2, 2, ".*") == 0)
        return MatchFrom(m.substr(0, m.size() - 2).c_str(), name);
    return false;
}

bool FindFiles(const std::string& pattern, std::vector<SFindEntry>& entries)
{
    entries.clear();
    std::string p = pattern;
    std::replace(p.begin(), p.end(), '\\', '/');
    const size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : p.substr(0, slash);
    if (folder.empty())
        folder = "/";
    const std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);

    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    const int dirFd = dirfd(dir);
    while (dirent* e = readdir(dir)) {
        if (!MatchFileMask(mask.c_str(), e->d_name))
            continue;
        SFindEntry entry;
        entry.Name = e->d_name;
        struct stat st {};
        if (fstatat(dirFd, e->d_name, &st, 0) == 0) {
            entry.IsDirectory = S_ISDIR(st.st_mode);
            entry.Size = entry.IsDirectory ? 0 : static_cast<uint64_t>(st.st_size);
            entry.WriteTime = ToFileTime(st.st_mtim);
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const SFindEntry& a, const SFindEntry& b) { return a.Name < b.Name; });
    return true;
}

bool GetFileWriteTime(const char* path, uint64_t& writeTime)
{
    struct stat st {};
    // Windows does not open a folder as a file for its times, so a folder gives false as well.
    if (stat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    writeTime = ToFileTime(st.st_mtim);
    return true;
}

namespace {

// What stands at a path that is no regular file, as a refusal says it.
std::string NotAFile(mode_t mode)
{
    const char* kind = S_ISFIFO(mode) ? "a FIFO"
                       : S_ISDIR(mode) ? "a folder"
                       : S_ISLNK(mode) ? "a link"
                       : S_ISSOCK(mode) ? "a socket"
                       : (S_ISCHR(mode) || S_ISBLK(mode)) ? "a device"
                                                          : "something else";
    return std::string(kind) + ", not a file";
}

}  // namespace

int OpenRegularFile(const char* path, int flags, unsigned mode, std::string* refusal)
{
    if (refusal)
        refusal->clear();
    // With O_NONBLOCK a FIFO opens at once (or, for writing without a reader, fails with ENXIO) and a device
    // does not wait; what was opened is then looked at on the descriptor itself, so what is checked is what
    // gets read.
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
    struct stat st {};
    if (fd < 0) {
        // Say what stands there when it is no file: a link that O_NOFOLLOW refused, a folder opened for
        // writing, a FIFO without a reader.
        const int code = errno;
        const int looked = (flags & O_NOFOLLOW) != 0 ? ::lstat(path, &st) : ::stat(path, &st);
        if (looked == 0 && !S_ISREG(st.st_mode) && refusal)
            *refusal = NotAFile(st.st_mode);
        errno = code;
        return -1;
    }
    return KeepRegularFile(fd, refusal);
}

int KeepRegularFile(int fd, std::string* refusal)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = errno;
        const bool known = st.st_mode != 0;
        ::close(fd);
        if (known && refusal)
            *refusal = NotAFile(st.st_mode);
        errno = !known ? code : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int code = errno;
        ::close(fd);
        errno = code;
        return -1;
    }
    return fd;
}

FILE* OpenFileForReading(const char* path, std::string* refusal)
{
    const SReadFault fault = ReadFaultFor(path);
    if (fault.mOpenError != 0) {
        errno = fault.mOpenError;
        return nullptr;
    }
    const int fd = OpenRegularFile(path, O_RDONLY, 0, refusal);
    if (fd < 0)
        return nullptr;
    if (fault.mReadFailsAfter >= 0)
        return OpenFailingReads(fd, fault);
    FILE* file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

size_t ReadFileAt(FILE* file, uint64_t offset, void* buffer, size_t count)
{
    const int fd = fileno(file);
    if (fd < 0 || offset > static_cast<uint64_t>(INT64_MAX))
        return 0;
    size_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < count) {
        const ssize_t got = pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void SetReadFaultHook(ReadFaultHook hook)
{
    std::lock_guard<std::mutex> lock(gReadFaultMutex);
    gReadFaultHook = std::move(hook);
}

bool GetOpenFileSize(FILE* file, uint64_t& size)
{
    struct stat st {};
    const int fd = fileno(file);
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < 0)
        return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

}  // namespace Platform
