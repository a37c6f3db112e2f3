// Named system objects shared with other processes: a named lock (the Win32 named mutex's role, a POSIX
// named semaphore) and a read-only view of a named shared-memory block (the named file mapping's role).
// Each name is per user: the system object of name N is "/N.<effective user number>" (the semaphore's
// file /dev/shm/sem.N.<uid>, the block's /dev/shm/N.<uid>), so different users never share one.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace Platform {

// A lock by name, created when missing, free at creation. Unlike a Win32 mutex it does not belong
// to a thread: whoever holds it releases it.
class NamedLock {
public:
    NamedLock() = default;
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Creates or opens the lock; the name is a plain word without "/" (the layer adds the
    // system's prefix and the user number). A lock that another user made, or anything but a file under its
    // name, is not joined: false, with the reason in `refusal` (when given). False with `refusal` left empty
    // when the system refuses.
    [[nodiscard]] bool Open(const std::string& name, std::string* refusal = nullptr);
    bool IsOpen() const { return mHandle != nullptr; }
    // Waits until the lock is owned, at most `limit`: false when it was not given within that time (a holder
    // that was killed while it held the lock never gives it back) or the lock is not open.
    [[nodiscard]] bool Acquire(std::chrono::milliseconds limit);
    // Takes the lock when it is free; false when someone else holds it.
    [[nodiscard]] bool TryAcquire();
    void Release();
    void Close();
    // Removes the name from the system (tests and the serving tool clean up with it).
    static void Remove(const std::string& name);
    // The file in which the system keeps this user's lock of that name (tests change its owner).
    static std::string SystemFile(const std::string& name);

private:
    void* mHandle = nullptr;
};

// A read-only view of the first bytes of a named shared-memory block.
class SharedMemoryView {
public:
    SharedMemoryView() = default;
    ~SharedMemoryView();
    SharedMemoryView(const SharedMemoryView&) = delete;
    SharedMemoryView& operator=(const SharedMemoryView&) = delete;

    // Opens the block for reading, never waiting on it. False when no block of that name exists, and also
    // when what stands under the name is no file (a FIFO, a folder, a link), or the block is not this user's
    // own, or another user may write it: then with the reason in `refusal` (when given), as another user's
    // block could feed this program whatever it likes.
    [[nodiscard]] bool OpenBlock(const std::string& name, std::string* refusal = nullptr);
    bool IsBlockOpen() const { return mFd >= 0; }
    // Maps its first size bytes for reading. False (and nothing mapped) when the block is smaller
    // than that or the system refuses.
    [[nodiscard]] bool MapView(size_t size);
    const unsigned char* Data() const { return mData; }
    size_t Size() const { return mSize; }
    void Unmap();
    void CloseBlock();
    // The file in which the system keeps this user's block of that name.
    static std::string SystemFile(const std::string& name);

private:
    int mFd = -1;
    const unsigned char* mData = nullptr;
    size_t mSize = 0;
};

// A writable named shared-memory block, as the serving tool makes it; tests use it to stand in for
// the tool. Created fresh (an old block of the same name is replaced) with the given size in bytes,
// zero-filled, and removed from the system by the destructor.
class SharedMemoryBlock {
public:
    SharedMemoryBlock() = default;
    ~SharedMemoryBlock();
    SharedMemoryBlock(const SharedMemoryBlock&) = delete;
    SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;

    [[nodiscard]] bool Create(const std::string& name, size_t size);
    // The block's access bits (such as 0600) and its owner by user number; false when refused.
    [[nodiscard]] bool SetMode(unsigned mode);
    [[nodiscard]] bool SetOwner(unsigned userId);
    unsigned char* Data() { return mData; }
    size_t Size() const { return mSize; }

private:
    std::string mName;
    unsigned char* mData = nullptr;
    size_t mSize = 0;
};

}  // namespace Platform
