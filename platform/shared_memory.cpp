// Named lock and shared-memory views over POSIX named semaphores and shm_open.
#include "platform/shared_memory.h"

#include <cerrno>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

std::string SystemName(const std::string& name) { return "/" + name; }

sem_t* Sem(void* handle) { return static_cast<sem_t*>(handle); }

}  // namespace

NamedLock::~NamedLock() { Close(); }

bool NamedLock::Open(const std::string& name)
{
    Close();
    sem_t* s = sem_open(SystemName(name).c_str(), O_CREAT, 0600, 1u);
    if (s == SEM_FAILED)
        return false;
    mHandle = s;
    return true;
}

void NamedLock::Acquire()
{
    if (!mHandle)
        return;
    while (sem_wait(Sem(mHandle)) != 0 && errno == EINTR) {
    }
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

SharedMemoryView::~SharedMemoryView()
{
    Unmap();
    CloseBlock();
}

bool SharedMemoryView::OpenBlock(const std::string& name)
{
    CloseBlock();
    mFd = shm_open(SystemName(name).c_str(), O_RDONLY, 0);
    return mFd >= 0;
}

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
