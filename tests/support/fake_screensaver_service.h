// A private session message bus (dbus-daemon --session) with a stand-in for the desktop's screensaver service
// (org.freedesktop.ScreenSaver) that answers Inhibit with a new cookie and records every call, for the tests of
// the program's hold on the desktop's screensaver.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DBusConnection;

namespace KitTest {

class FakeScreenSaverService {
public:
    // Starts the bus and points DBUS_SESSION_BUS_ADDRESS at it; with `serve`, the stand-in takes the
    // service's name on it. Ready() tells whether it all came up.
    explicit FakeScreenSaverService(bool serve = true);
    // Stops the stand-in and the bus and puts the environment back.
    ~FakeScreenSaverService();
    FakeScreenSaverService(const FakeScreenSaverService&) = delete;
    FakeScreenSaverService& operator=(const FakeScreenSaverService&) = delete;

    bool Ready() const { return mReady; }
    // Why it did not come up.
    const std::string& Problem() const { return mProblem; }
    // The calls so far: "Inhibit <application> -> <cookie>", "UnInhibit <cookie>"; a refused one ends in
    // " refused" instead of its answer.
    std::vector<std::string> Calls() const;
    void ClearCalls();
    // From now on every call is answered with an error (true) or served again (false).
    void Refuse(bool refuse) { mRefuse = refuse; }

    // The bus thread's handler: records a call, hands out the next cookie.
    void Record(const std::string& call);
    unsigned TakeCookie() { return mNextCookie++; }
    bool Refusing() const { return mRefuse; }

private:
    void Serve();

    bool mReady = false;
    std::string mProblem;
    int mDaemonPid = 0;
    std::string mPreviousAddress;
    bool mHadAddress = false;
    DBusConnection* mConnection = nullptr;
    std::filesystem::path mDir;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mRefuse{false};
    mutable std::mutex mMutex;
    std::vector<std::string> mCalls;
    unsigned mNextCookie = 1;
};

// Whether dbus-daemon is installed.
bool DBusDaemonInstalled();

}  // namespace KitTest
