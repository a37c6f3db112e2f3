// A private session bus with a stand-in for the desktop's screensaver service that records the calls made to it.
#include "support/fake_screensaver_service.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/desktop_test_hooks.h"
#include "support/global_resets.h"
#include "support/xvfb_run.h"

// Handed to posix_spawnp so that dbus-daemon runs with the test process's environment.
extern char** environ;

namespace KitTest {

namespace {

constexpr const char* kFakeSaverName = "org.freedesktop.ScreenSaver";

// The stand-in's answer to a call of the service (an error for one it cannot read); null for a call it
// withholds now, or for no call of the service.
DBusMessage* AnswerCall(FakeScreenSaverService& self, DBusMessage* message, bool mayWithhold)
{
    DBusMessage* reply = nullptr;
    DBusError error;
    dbus_error_init(&error);
    std::string call;
    dbus_uint32_t cookie = 0;
    // Inhibit carries an application and a reason string, and only the application goes into the
    // record: application "kit" gives "Inhibit kit".
    if (dbus_message_is_method_call(message, kFakeSaverName, "Inhibit")) {
        const char* application = "";
        const char* reason = "";
        if (dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &application, DBUS_TYPE_STRING, &reason,
                                  DBUS_TYPE_INVALID))
            call = "Inhibit " + std::string(application);
    } else if (dbus_message_is_method_call(message, kFakeSaverName, "UnInhibit")) {
        // UnInhibit carries one 32-bit cookie: cookie 3 gives "UnInhibit 3".
        if (dbus_message_get_args(message, &error, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID))
            call = "UnInhibit " + std::to_string(cookie);
    } else {
        // Any other call gets no answer from here, and HandleSaverCall leaves it to libdbus.
        dbus_error_free(&error);
        return nullptr;
    }
    // The text stays empty only when the arguments could not be read, so the caller gets
    // InvalidArgs with libdbus's own message.
    if (call.empty()) {
        reply = dbus_message_new_error(message, DBUS_ERROR_INVALID_ARGS, error.message ? error.message : "bad call");
    } else if (mayWithhold && self.Withholding()) {
        self.Record(call + " withheld");
        self.Keep(message);
    } else if (self.Refusing()) {
        self.Record(call + " refused");
        reply = dbus_message_new_error(message, DBUS_ERROR_FAILED, "refused by the test's service");
    } else if (call.rfind("Inhibit", 0) == 0) {
        cookie = self.TakeCookie();
        self.Record(call + " -> " + std::to_string(cookie));
        reply = dbus_message_new_method_return(message);
        dbus_message_append_args(reply, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
    } else {
        self.Record(call);
        reply = dbus_message_new_method_return(message);
    }
    dbus_error_free(&error);
    return reply;
}

void SendAnswer(DBusConnection* connection, DBusMessage* reply)
{
    // A null reply means there is nothing to send. A non-null one is owned here and unreferenced
    // after sending.
    if (!reply)
        return;
    dbus_connection_send(connection, reply, nullptr);
    // Flushed so that the reply leaves before the bus loop goes back to waiting.
    dbus_connection_flush(connection);
    dbus_message_unref(reply);
}

DBusHandlerResult HandleSaverCall(DBusConnection* connection, DBusMessage* message, void* data)
{
    auto* self = static_cast<FakeScreenSaverService*>(data);
    // Anything else is returned as not yet handled, so that libdbus deals with it in its own way.
    if (!dbus_message_is_method_call(message, kFakeSaverName, "Inhibit") &&
        !dbus_message_is_method_call(message, kFakeSaverName, "UnInhibit"))
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    SendAnswer(connection, AnswerCall(*self, message, true));
    return DBUS_HANDLER_RESULT_HANDLED;
}

}  // namespace

bool DBusDaemonInstalled() { return OnPath("dbus-daemon"); }

FakeScreenSaverService::FakeScreenSaverService(bool serve)
{
    // Set before any step that can fail, so the destructor's reset to 0 always undoes it.
    Platform::SetSessionScreenSaverAnswerLimit(kAnswerLimitMs);
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        mHadAddress = true;
        mPreviousAddress = address;
    }
    // libdbus is used from the serving thread and also from the test's thread (AnswerWithheld
    // sends on mConnection), so its thread support is switched on first.
    dbus_threads_init_default();
    // mkdtemp replaces the XXXXXX. With unix:dir= the daemon makes its socket inside this folder,
    // which the destructor removes.
    char pattern[] = "/tmp/kit_session_bus_XXXXXX";
    if (!mkdtemp(pattern)) {
        mProblem = "no temporary folder";
        return;
    }
    mDir = pattern;
    // The bus writes its address into the pipe once it listens.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        mProblem = "no pipe";
        return;
    }
    const std::string listen = "--address=unix:dir=" + mDir.string();
    // With --print-address=<fd>, the daemon writes its address and a newline to the pipe's write
    // end.
    const std::string printAddress = "--print-address=" + std::to_string(pipeFds[1]);
    std::vector<std::string> args = {"dbus-daemon", "--session", "--nofork", "--nopidfile", listen, printAddress};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Its complaints (a file limit it may not raise) are no test's business.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Redirects fd 2 (stderr) of the daemon to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "dbus-daemon", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so the read below sees end of file if the daemon exits
    // without printing.
    close(pipeFds[1]);
    std::string address;
    if (spawned == 0) {
        mDaemonPid = pid;
        char c = 0;
        // Reads one byte at a time up to the first newline, blocking until the daemon prints or
        // every write end is closed.
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
            address += c;
    }
    close(pipeFds[0]);
    // mDaemonPid is already set, so the destructor still stops a daemon that started but printed
    // nothing.
    if (address.empty()) {
        mProblem = "dbus-daemon did not start";
        return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // Without `serve`, only the bus runs and nobody owns the service's name on it.
    if (!serve) {
        mReady = true;
        return;
    }
    DBusError error;
    dbus_error_init(&error);
    // A private connection, so the destructor can close and drop it without touching any shared
    // one.
    mConnection = dbus_connection_open_private(address.c_str(), &error);
    if (mConnection) {
        // Keeps the test process alive when the daemon is killed and this connection drops.
        dbus_connection_set_exit_on_disconnect(mConnection, FALSE);
        // The order is register, request the name (failing at once instead of queueing if it is
        // taken), then add the filter. The thread starts only after all three succeed.
        if (dbus_bus_register(mConnection, &error) &&
            dbus_bus_request_name(mConnection, kFakeSaverName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER &&
            dbus_connection_add_filter(mConnection, HandleSaverCall, this, nullptr)) {
            mReady = true;
            mThread = std::thread([this] { Serve(); });
        }
    }
    // If only adding the filter failed, no DBusError is set and the text after the colon is empty.
    if (!mReady)
        mProblem = std::string("the stand-in could not take the name: ") + (error.message ? error.message : "");
    dbus_error_free(&error);
}

FakeScreenSaverService::~FakeScreenSaverService()
{
    // Serve checks mStop on each turn, and its 50 ms wait bounds how long the join can take.
    mStop = true;
    if (mThread.joinable())
        mThread.join();
    // Unreferenced only after the join, so the handler can no longer keep new calls.
    for (DBusMessage* call : mWithheld)
        dbus_message_unref(call);
    if (mConnection) {
        dbus_connection_close(mConnection);
        dbus_connection_unref(mConnection);
    }
    if (mDaemonPid > 0) {
        // SIGTERM, then waitpid to reap the daemon before its folder is removed.
        kill(mDaemonPid, SIGTERM);
        int status = 0;
        waitpid(mDaemonPid, &status, 0);
    }
    if (!mDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mDir, ignored);
    }
    // The program's connection went with the bus.
    Platform::ResetSessionScreenSaverForTest();
    Platform::SetSessionScreenSaverAnswerLimit(0);
    if (mHadAddress)
        setenv("DBUS_SESSION_BUS_ADDRESS", mPreviousAddress.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void FakeScreenSaverService::Serve()
{
    // Also ends once read_write_dispatch returns false, which it does after the connection is
    // disconnected.
    while (!mStop && dbus_connection_read_write_dispatch(mConnection, 50)) {
    }
}

void FakeScreenSaverService::Record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back(call);
}

std::vector<std::string> FakeScreenSaverService::Calls() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

void FakeScreenSaverService::ClearCalls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

std::vector<std::string> FakeScreenSaverService::WaitForCalls(size_t count) const
{
    // Polls every millisecond under the lock until the 30 s deadline.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < end;) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mCalls.size() >= count)
                return mCalls;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // On timeout this can hold fewer than `count` calls.
    return Calls();
}

void FakeScreenSaverService::Keep(DBusMessage* call)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The extra reference is dropped in AnswerWithheld or in the destructor.
    dbus_message_ref(call);
    mWithheld.push_back(call);
}

void FakeScreenSaverService::AnswerWithheld()
{
    std::vector<DBusMessage*> calls;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The list is taken out under the lock and answered without it, because AnswerCall calls
        // Record, which locks the same non-recursive mutex.
        calls.swap(mWithheld);
    }
    for (DBusMessage* call : calls) {
        // The second pass records again, so "Inhibit kit withheld" is followed by "Inhibit kit ->
        // 2", or by " refused" if refusal is on now.
        SendAnswer(mConnection, AnswerCall(*this, call, false));
        dbus_message_unref(call);
    }
}

}  // namespace KitTest
