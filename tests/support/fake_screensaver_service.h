// A private session message bus (dbus-daemon --session) with a stand-in for the desktop's screensaver service
// (org.freedesktop.ScreenSaver) that answers Inhibit with a new cookie (or refuses, or answers late or never)
// and records every call, for the tests of the program's hold on the desktop's screensaver.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DBusConnection;
struct DBusMessage;

namespace KitTest {

class FakeScreenSaverService {
public:
    // The time the program gives a call to be answered while the stand-in lives
    // (Platform::SetSessionScreenSaverAnswerLimit): far more than any machine takes to answer and to run a few loop
    // steps, so that on a busy machine only a service a test keeps silent is given up. The program's own, a
    // second, is for a desktop's service.
    static constexpr int kAnswerLimitMs = 30000;

    // Starts the bus and points DBUS_SESSION_BUS_ADDRESS at it; with `serve`, the stand-in takes the
    // service's name on it. Ready() tells whether it all came up. Sets the program's answer limit.
    explicit FakeScreenSaverService(bool serve = true);
    // Stops the stand-in and the bus and puts the environment and the program's answer limit back.
    ~FakeScreenSaverService();
    FakeScreenSaverService(const FakeScreenSaverService&) = delete;
    FakeScreenSaverService& operator=(const FakeScreenSaverService&) = delete;

    bool Ready() const { return mReady; }
    // Why it did not come up.
    const std::string& Problem() const { return mProblem; }
    // The calls so far: "Inhibit <application> -> <cookie>", "UnInhibit <cookie>"; a refused one ends in
    // " refused" instead of its answer, a withheld one in " withheld" (and is recorded again when answered).
    std::vector<std::string> Calls() const;
    // The calls once there are at least `count` (the program does not wait for the service's answers, so a call
    // arrives a moment after it was made), or as they are after 30 s.
    std::vector<std::string> WaitForCalls(size_t count) const;
    void ClearCalls();
    // From now on every call is answered with an error (true) or served again (false).
    void Refuse(bool refuse) { mRefuse = refuse; }
    // From now on every call is kept unanswered (true: a hung service) or answered again (false).
    void Withhold(bool withhold) { mWithhold = withhold; }
    // Answers the calls kept so far, as they are answered now.
    void AnswerWithheld();

    // The bus thread's handler: records a call, hands out the next cookie, keeps a withheld call.
    void Record(const std::string& call);
    unsigned TakeCookie() { return mNextCookie++; }
    bool Refusing() const { return mRefuse; }
    bool Withholding() const { return mWithhold; }
    void Keep(DBusMessage* call);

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
    std::atomic<bool> mWithhold{false};
    mutable std::mutex mMutex;
    std::vector<std::string> mCalls;
    std::vector<DBusMessage*> mWithheld;  // referenced
    std::atomic<unsigned> mNextCookie{1};
};

// Whether dbus-daemon is installed.
bool DBusDaemonInstalled();

}  // namespace KitTest
