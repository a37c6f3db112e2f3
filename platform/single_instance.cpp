// flock-based single-instance lock and the notify socket of the running copy.
#include "platform/single_instance.h"

#include "platform/unique_fd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {
namespace {

// A notification is two little-endian 32-bit numbers: type and parameter.
constexpr size_t kMessageSize = 8;

// A socket's address holds a path of at most 107 bytes: a socket in a deeper folder is named through the
// folder's descriptor (`folder`, to be kept open while the address is used), as /proc/self/fd/<n>/<name>,
// which the system resolves to the same place.
bool MakeAddress(const std::filesystem::path& path, sockaddr_un& address, UniqueFd& folder)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::string p = path.native();
    if (!p.empty() && p.size() >= sizeof address.sun_path) {
        folder.Reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder.Get() < 0)
            return false;
        p = "/proc/self/fd/" + std::to_string(folder.Get()) + "/" + path.filename().native();
    }
    if (p.empty() || p.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
    return true;
}

// Opens the path with the flags and takes its lock without waiting. The descriptor, or -1 when nothing is
// locked; `held` tells whether that is because another process holds the lock.
int TakeLock(const std::filesystem::path& path, int openFlags, bool& held)
{
    held = false;
    const int fd = ::open(path.c_str(), openFlags | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        held = errno == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    return fd;
}

// The lock file is never opened through a link; the write folder is locked as the folder itself, so that
// nothing is written into it (a folder that does not exist yet is not locked).
constexpr int kLockFileFlags = O_RDWR | O_CREAT | O_NOFOLLOW;
constexpr int kFolderLockFlags = O_RDONLY | O_DIRECTORY;

}  // namespace

SingleInstance::~SingleInstance()
{
    Release();
}

bool SingleInstance::Acquire(const std::filesystem::path& folder, const std::string& product,
                             const std::filesystem::path& writeFolder)
{
    Release();
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    mSocketPath = folder / (product + "Notify");
    bool held = false;
    mLockFd = TakeLock(folder / (product + "Mutex"), kLockFileFlags, held);
    if (held) {
        mAlreadyRunning = true;
        // Whether the running copy shares the saves: it holds their folder too unless it runs on others.
        // A free write folder is kept locked, as the first copy of those saves would keep it.
        if (!writeFolder.empty())
            mWriteFolderLockFd = TakeLock(writeFolder, kFolderLockFlags, mWriteFolderHeld);
        return false;
    }
    if (!writeFolder.empty()) {
        mWriteFolderLockFd = TakeLock(writeFolder, kFolderLockFlags, held);
        if (held) {
            Release();
            mAlreadyRunning = true;
            mRunningElsewhere = true;
            mWriteFolderHeld = true;
            return false;
        }
    }
    if (mLockFd < 0)
        return true;
    // We hold the lock, so a socket file left behind by a copy that died is stale.
    sockaddr_un address;
    UniqueFd folderFd;
    if (!MakeAddress(mSocketPath, address, folderFd))
        return true;
    ::unlink(mSocketPath.c_str());
    mListenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (mListenFd >= 0 &&
        (::bind(mListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
         ::listen(mListenFd, 8) != 0)) {
        ::close(mListenFd);
        mListenFd = -1;
    }
    return true;
}

bool SingleInstance::NotifyRunningInstance(int type, int parameter)
{
    sockaddr_un address;
    UniqueFd folderFd;
    if (!MakeAddress(mSocketPath, address, folderFd))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (ok) {
        unsigned char message[kMessageSize];
        for (int i = 0; i < 4; ++i) {
            message[i] = static_cast<unsigned char>(static_cast<unsigned>(type) >> (8 * i));
            message[4 + i] = static_cast<unsigned char>(static_cast<unsigned>(parameter) >> (8 * i));
        }
        ok = ::send(fd, message, sizeof message, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof message);
    }
    ::close(fd);
    return ok;
}

std::vector<std::pair<int, int>> SingleInstance::PollNotifications()
{
    std::vector<std::pair<int, int>> out;
    if (mListenFd < 0)
        return out;
    for (;;) {
        int fd = ::accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            break;
        // The sender writes its 8 bytes before closing; wait at most 100 ms for them.
        timeval timeout{0, 100'000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        unsigned char message[kMessageSize];
        size_t got = 0;
        while (got < kMessageSize) {
            ssize_t n = ::recv(fd, message + got, kMessageSize - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        ::close(fd);
        if (got != kMessageSize)
            continue;
        unsigned type = 0, parameter = 0;
        for (int i = 0; i < 4; ++i) {
            type |= static_cast<unsigned>(message[i]) << (8 * i);
            parameter |= static_cast<unsigned>(message[4 + i]) << (8 * i);
        }
        out.emplace_back(static_cast<int>(type), static_cast<int>(parameter));
    }
    return out;
}

void SingleInstance::StopAnswering()
{
    const int listening = mListenFd;
    if (listening < 0)
        return;
    // A socket bound to nothing takes the listening one's place under the same number, which closes it (a later
    // copy's connect is refused) while the number stays this object's: another thread may be opening files.
    const int standIn = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (standIn < 0) {
        ::shutdown(listening, SHUT_RDWR);
        return;
    }
    ::dup3(standIn, listening, O_CLOEXEC);
    ::close(standIn);
}

void SingleInstance::Release()
{
    if (mListenFd >= 0) {
        ::close(mListenFd);
        mListenFd = -1;
        ::unlink(mSocketPath.c_str());
    }
    if (mLockFd >= 0) {
        ::close(mLockFd);
        mLockFd = -1;
    }
    if (mWriteFolderLockFd >= 0) {
        ::close(mWriteFolderLockFd);
        mWriteFolderLockFd = -1;
    }
    mAlreadyRunning = false;
    mRunningElsewhere = false;
    mWriteFolderHeld = false;
}

}  // namespace Platform
