// One running copy per user and per write folder: an exclusive lock on a file named product + "Mutex" in
// the runtime folder and one on the write folder itself, and a UNIX socket named product + "Notify" in the
// runtime folder through which a later copy asks the running one to come to the front.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock "<folder>/<product>Mutex" and, when given, the lock of the write folder itself (a copy
    // started with another runtime folder still shares the saves there; the folder lock writes nothing into
    // it, and a folder that does not exist yet is not locked). Returns true when this process is the first
    // copy; it then listens on "<folder>/<product>Notify". False when another copy holds either lock (a lock
    // file that cannot be made, or a link in its place, locks nothing: the program then runs on, as the
    // first copy would not be known).
    [[nodiscard]] bool Acquire(const std::filesystem::path& folder, const std::string& product,
                               const std::filesystem::path& writeFolder = {});
    bool AlreadyRunning() const { return mAlreadyRunning; }
    // Set with AlreadyRunning when the running copy holds only the write folder's lock: it listens in
    // another runtime folder, so no notification reaches it.
    bool RunningElsewhere() const { return mRunningElsewhere; }
    // Set when another process holds the write folder's lock, whichever lock refused this copy: a copy that
    // runs on regardless (a screen saver) shares the saves with it and must not write them.
    bool WriteFolderHeld() const { return mWriteFolderHeld; }

    // Sends (type, parameter) to the copy that holds the lock; false when nobody listens.
    bool NotifyRunningInstance(int type, int parameter);
    // The notifications that arrived since the last call, in order; never blocks.
    std::vector<std::pair<int, int>> PollNotifications();
    // From now on a later copy's notification is refused (its NotifyRunningInstance fails), while both locks stay
    // held: the crash path calls it, so that a crashed copy never answers a hand-over. Async-signal-safe.
    void StopAnswering();

    // Releases the lock and stops listening.
    void Release();

private:
    std::filesystem::path mSocketPath;
    int mLockFd = -1;
    int mWriteFolderLockFd = -1;
    int mListenFd = -1;
    bool mAlreadyRunning = false;
    bool mRunningElsewhere = false;
    bool mWriteFolderHeld = false;
};

}  // namespace Platform
