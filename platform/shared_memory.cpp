// Named lock and shared-memory views over POSIX named semaphores and shm_open.
#include "platform/shared_memory.h"

#include "platform/file_search.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// Every name is this user's own: "<name>.<user number>", so that users never meet (one user's lock left in
// the system would otherwise refuse every other user's file server).
std::string UserName(const std::string& name) { return name + "." + std::to_string(static_cast<unsigned>(::geteuid())); }

std::string SystemName(const std::string& name) { return "/" + UserName(name); }

// Where the system keeps the named objects as files (glibc's semaphores and shm_open blocks).
// (A plain text: the file server connects during static initialisation.)
constexpr const char kSystemFolder[] = "/dev/shm/";

sem_t* Sem(void* handle) { return static_cast<sem_t*>(handle); }

// Why a named object that exists is not this user's to use; empty when it is. The block must also be
// closed to writers other than its owner; the lock is checked for its owner only.
std::string ForeignReason(const struct stat& st, bool checkWriters)
{
    char text[96];
    if (st.st_uid != ::geteuid()) {
        std::snprintf(text, sizeof text, "owned by user %u, not by this user (%u)", static_cast<unsigned>(st.st_uid),
                      static_cast<unsigned>(::geteuid()));
        return text;
    }
    if (checkWriters && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        std::snprintf(text, sizeof text, "writable by other users (mode %04o)", static_cast<unsigned>(st.st_mode & 07777));
        return text;
    }
    return {};
}

}  // namespace

NamedLock::~NamedLock() { Close(); }

bool NamedLock::Open(const std::string& name, std::string* refusal)
{
    Close();
    const std::string systemName = SystemName(name);
    // A few rounds, for a lock that its maker removes while this one looks at it.
    for (int round = 0; round < 3; ++round) {
        sem_t* s = sem_open(systemName.c_str(), O_CREAT | O_EXCL, 0600, 1u);
        if (s == SEM_FAILED && errno == EEXIST) {
            // Someone made it first: join only this user's own file. The folder of the system's named
            // objects is sticky, so nobody else can swap this user's file between this look and the open
            // below; whatever else stands there (a FIFO, a folder, a link) is refused without waiting on it.
            std::string reason;
            const int fd = OpenRegularFile(SystemFile(name).c_str(), O_RDONLY | O_NOFOLLOW, 0, &reason);
            struct stat st {};
            if (fd >= 0) {
                reason = ::fstat(fd, &st) == 0 ? ForeignReason(st, false) : "of unknown owner";
                ::close(fd);
            } else if (errno == ENOENT) {
                continue;
            } else if (reason.empty()) {
                // A file this user may not open (another user's, closed to others) is still looked at.
                if (::lstat(SystemFile(name).c_str(), &st) != 0)
                    return false;
                reason = ForeignReason(st, false);
                if (reason.empty())
                    return false;
            }
            if (!reason.empty()) {
                if (refusal)
                    *refusal = reason;
                return false;
            }
            s = sem_open(systemName.c_str(), 0);
            if (s == SEM_FAILED && errno == ENOENT)
                continue;
        }
        if (s == SEM_FAILED)
            return false;
        mHandle = s;
        return true;
    }
    return false;
}

bool NamedLock::Acquire(std::chrono::milliseconds limit)
{
    if (!mHandle)
        return false;
    // On the monotonic clock, so that a change of the wall clock neither ends the wait early nor drags it on.
    struct timespec until {};
    clock_gettime(CLOCK_MONOTONIC, &until);
    const long long ms = std::max<long long>(0, limit.count());
    until.tv_sec += static_cast<time_t>(ms / 1000);
    until.tv_nsec += static_cast<long>(ms % 1000) * 1'000'000L;
    if (until.tv_nsec >= 1'000'000'000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1'000'000'000L;
    }
    while (sem_clockwait(Sem(mHandle), CLOCK_MONOTONIC, &until) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool NamedLock::TryAcquire()
{
    if (!mHandle)
        return false;
    while (sem_trywait(Sem(mHandle)) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void NamedLock::Release()
{
    if (mHandle)
        sem_post(Sem(mHandle));
}

void NamedLock::Close()
{
    if (mHandle)
        sem_close(Sem(mHandle));
    mHandle = nullptr;
}

void NamedLock::Remove(const std::string& name) { sem_unlink(SystemName(name).c_str()); }

std::string NamedLock::SystemFile(const std::string& name) { return std::string(kSystemFolder) + "sem." + UserName(name); }

SharedMemoryView::~SharedMemoryView()
{
    Unmap();
    CloseBlock();
}

bool SharedMemoryView::OpenBlock(const std::string& name, std::string* refusal)
{
    CloseBlock();
    // The block's file itself (shm_open's), opened as a data file is: a FIFO or a device planted under the
    // name would otherwise hold this open, which runs before main, for ever; a link is not followed.
    std::string notAFile;
    mFd = OpenRegularFile(SystemFile(name).c_str(), O_RDONLY | O_NOFOLLOW, 0, &notAFile);
    if (mFd < 0) {
        if (!notAFile.empty() && refusal)
            *refusal = notAFile;
        return false;
    }
    // Checked on the open block itself, so what is checked is what gets mapped.
    struct stat st {};
    const std::string reason = ::fstat(mFd, &st) != 0 ? "of unknown owner" : ForeignReason(st, true);
    if (reason.empty())
        return true;
    if (refusal)
        *refusal = reason;
    CloseBlock();
    return false;
}

std::string SharedMemoryView::SystemFile(const std::string& name) { return std::string(kSystemFolder) + UserName(name); }

bool SharedMemoryView::MapView(size_t size)
{
    Unmap();
    struct stat st {};
    // Bytes past the end of the block would fault on access, so a short block is refused here.
    if (mFd < 0 || fstat(mFd, &st) != 0 || st.st_size < 0 || static_cast<uint64_t>(st.st_size) < size)
        return false;
    void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, mFd, 0);
    if (p == MAP_FAILED)
        return false;
    mData = static_cast<const unsigned char*>(p);
    mSize = size;
    return true;
}

void SharedMemoryView::Unmap()
{
    if (mData)
        munmap(const_cast<unsigned char*>(mData), mSize);
    mData = nullptr;
    mSize = 0;
}

void SharedMemoryView::CloseBlock()
{
    if (mFd >= 0)
        close(mFd);
    mFd = -1;
}

namespace {

// Runs change on a descriptor of the named block; false when it cannot be opened or change fails.
template <class Change>
bool ChangeBlock(const std::string& name, Change change)
{
    const int fd = shm_open(SystemName(name).c_str(), O_RDWR, 0);
    if (fd < 0)
        return false;
    const bool ok = change(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

bool SharedMemoryBlock::SetMode(unsigned mode)
{
    return !mName.empty() && ChangeBlock(mName, [mode](int fd) { return ::fchmod(fd, static_cast<mode_t>(mode)); });
}

bool SharedMemoryBlock::SetOwner(unsigned userId)
{
    return !mName.empty() &&
           ChangeBlock(mName, [userId](int fd) { return ::fchown(fd, static_cast<uid_t>(userId), static_cast<gid_t>(-1)); });
}

SharedMemoryBlock::~SharedMemoryBlock()
{
    if (mData)
        munmap(mData, mSize);
    if (!mName.empty())
        shm_unlink(SystemName(mName).c_str());
}

bool SharedMemoryBlock::Create(const std::string& name, size_t size)
{
    const std::string sys = SystemName(name);
    shm_unlink(sys.c_str());
    const int fd = shm_open(sys.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    mName = name;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return false;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED)
        return false;
    mData = static_cast<unsigned char*>(p);
    mSize = size;
    return true;
}

}  // namespace Platform
