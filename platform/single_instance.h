// One running copy per user: an exclusive lock on a file named product + "Mutex", and a UNIX socket named
// product + "Notify" through which a later copy asks the running one to come to the front.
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

    // Takes the lock "<folder>/<product>Mutex". Returns true when this process is the first copy; it
    // then listens on "<folder>/<product>Notify". False when another copy holds the lock (or the lock
    // file cannot be made, in which case the program runs on as the first copy would not be known).
    [[nodiscard]] bool Acquire(const std::filesystem::path& folder, const std::string& product);
    bool AlreadyRunning() const { return mAlreadyRunning; }

    // Sends (type, parameter) to the copy that holds the lock; false when nobody listens.
    bool NotifyRunningInstance(int type, int parameter);
    // The notifications that arrived since the last call, in order; never blocks.
    std::vector<std::pair<int, int>> PollNotifications();

    // Releases the lock and stops listening.
    void Release();

private:
    std::filesystem::path mSocketPath;
    int mLockFd = -1;
    int mListenFd = -1;
    bool mAlreadyRunning = false;
};

}  // namespace Platform
