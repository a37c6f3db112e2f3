// A file descriptor owned by one object and closed when it goes.
#pragma once

#include <cerrno>
#include <unistd.h>

namespace Platform {

// Owns a descriptor (-1: none). The close keeps errno as it was, so that a failed call's reason survives the
// clean-up on its way out.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : mFd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return mFd; }
    // Gives the descriptor up to the caller.
    int Release()
    {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }
    // Closes the owned descriptor and takes this one.
    void Reset(int fd = -1)
    {
        if (mFd >= 0) {
            const int code = errno;
            ::close(mFd);
            errno = code;
        }
        mFd = fd;
    }

private:
    int mFd;
};

}  // namespace Platform
