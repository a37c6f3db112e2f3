// Whole-file saves through a flushed temporary file and a rename, and renames that keep existing files.
#include "platform/atomic_file.h"
#include "platform/atomic_file_test_hooks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Platform {

namespace {

bool (*gAtomicWriteHook)() = nullptr;

struct SFailure {
    std::string* Error;
    EWriteFailure* Kind;
};

void SetError(const SFailure& failure, const std::string& what)
{
    const int code = errno;
    if (failure.Error)
        *failure.Error = what + ": " + std::strerror(code);
    if (failure.Kind) {
        switch (code) {
        case EROFS:
        case EACCES:
        case EPERM:
            *failure.Kind = EWF_ReadOnly;
            break;
        // A file-size limit stops a write as a full disk does.
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            *failure.Kind = EWF_DiskFull;
            break;
        case ENAMETOOLONG:
            *failure.Kind = EWF_PathTooLong;
            break;
        default:
            *failure.Kind = EWF_Other;
            break;
        }
    }
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int CreateTemporaryBeside(const std::string& path, unsigned mode)
{
    const std::string temp = path + ".tmp";
    // O_EXCL never opens an existing name, a link included. Two rounds: the second after removing what a
    // killed save left (or what someone planted) under the name.
    for (int round = 0; round < 2; ++round) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EEXIST || round == 1)
            return fd;
        if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
            return -1;
    }
    return -1;
}

void SyncFolderOf(const std::string& path)
{
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool WriteAllBytes(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void SetAtomicWriteHook(bool (*hook)())
{
    gAtomicWriteHook = hook;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* errorText,
                         EWriteFailure* kind)
{
    const SFailure error{errorText, kind};
    if (kind)
        *kind = EWF_None;
    const std::string temp = path + ".tmp";
    const int fd = CreateTemporaryBeside(path, 0644);
    if (fd < 0) {
        SetError(error, "cannot create " + temp);
        return false;
    }
    bool ok = WriteAllBytes(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!ok)
        SetError(error, "cannot write " + temp);
    if (::close(fd) != 0 && ok) {
        SetError(error, "cannot close " + temp);
        ok = false;
    }
    if (ok && gAtomicWriteHook && !gAtomicWriteHook()) {
        errno = EIO;
        SetError(error, "save stopped before the rename of " + temp);
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        SetError(error, "cannot rename " + temp + " to " + path);
        ok = false;
    }
    if (!ok) {
        // A half-written temporary file holds nothing anyone wants; the error above stays the reason.
        const int code = errno;
        ::unlink(temp.c_str());
        errno = code;
        return false;
    }
    // Make the rename itself durable.
    SyncFolderOf(path);
    return true;
}

FileLock::FileLock(const std::string& path)
{
    const std::string lockPath = path + ".lock";
    mFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (mFd >= 0) {
        while (::flock(mFd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

FileLock::~FileLock()
{
    if (mFd >= 0)
        ::close(mFd);
}

bool RenameIfFree(const std::string& from, const std::string& to)
{
    // A hard link fails when the new name exists, so no existing file is ever replaced.
    if (::link(from.c_str(), to.c_str()) == 0)
        return ::unlink(from.c_str()) == 0;
    if (errno == EEXIST)
        return false;
    // File systems without hard links: test, then rename (one user's own folder, nobody races us).
    if (::access(to.c_str(), F_OK) == 0)
        return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace Platform
