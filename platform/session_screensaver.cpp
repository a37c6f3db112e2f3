// The desktop screensaver that listens on the session message bus (org.freedesktop.ScreenSaver): held off
// with Inhibit and let go with UnInhibit, over a connection of our own, never waiting for the service's answer
// while the program runs.
#include "platform/desktop.h"
#include "platform/desktop_test_hooks.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kSaverService = "org.freedesktop.ScreenSaver";
constexpr const char* kSaverPath = "/org/freedesktop/ScreenSaver";
// A call the service has not answered within this long (ms) marks it as hung: it is asked nothing more in the
// run. Its answers are never waited for while the program runs; only its end waits, this long at most. Tests
// set their own (SetSessionScreenSaverAnswerLimit).
constexpr int kSaverAnswerLimitMs = 1000;
std::atomic<int> gAnswerLimitMs{kSaverAnswerLimitMs};

int AnswerLimitMs() { return gAnswerLimitMs.load(std::memory_order_relaxed); }

struct SessionCloser {
    void operator()(DBusConnection* connection) const
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
// A call given up before its answer is cancelled, so that a late answer is dropped.
struct PendingUnref {
    void operator()(DBusPendingCall* pending) const
    {
        if (!dbus_pending_call_get_completed(pending))
            dbus_pending_call_cancel(pending);
        dbus_pending_call_unref(pending);
    }
};
using SessionPtr = std::unique_ptr<DBusConnection, SessionCloser>;
using MessagePtr = std::unique_ptr<DBusMessage, MessageUnref>;
using PendingPtr = std::unique_ptr<DBusPendingCall, PendingUnref>;

class BusError {
public:
    BusError() { dbus_error_init(&mError); }
    ~BusError() { dbus_error_free(&mError); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    DBusError* operator&() { return &mError; }
    bool IsSet() const { return dbus_error_is_set(&mError); }
    bool Is(const char* name) const { return dbus_error_has_name(&mError, name); }
    const char* Message() const { return IsSet() ? mError.message : "no answer"; }

private:
    DBusError mError;
};

enum class ECall { Inhibit, UnInhibit };

const char* CallName(ECall call) { return call == ECall::Inhibit ? "Inhibit" : "UnInhibit"; }

// A call sent to the service whose answer has not been taken yet.
struct CallInFlight {
    ECall mCall;
    PendingPtr mPending;
    SteadyClock::time_point mSent;
};

// The hold and our side of the conversation with the service. Only the program's thread that keeps the
// window calls in; the lock keeps a test's reset apart.
struct SessionHold {
    SessionPtr mBus;
    bool mWanted = false;  // what the program asked for last
    bool mHeld = false;    // the service answered an Inhibit with mCookie, not yet given back
    uint32_t mCookie = 0;
    std::vector<CallInFlight> mInFlight;
    bool mSilent = false;  // a call went unanswered: the service is asked nothing more in this run
    std::vector<std::string> mFailures;
};

std::mutex gSessionMutex;
SessionHold gHold;

// What a failed call on a bus that has the service tells its caller; no bus or no service says nothing.
std::string CallFailure(const char* what, const char* why) { return std::string(what) + " failed: " + why; }

// The session bus's address: the one the session names, else the per-user bus in the runtime folder. Never
// libdbus's own fallback, which would start a bus of its own for the X display.
std::string SessionBusAddress()
{
    const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (named && *named)
        return named;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st {};
    if (lstat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return {};
    char* escaped = dbus_address_escape_value(socket.c_str());
    if (!escaped)
        return {};
    const std::string address = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return address;
}

// Lets go of the connection and of all that went with it: the calls in flight, and the hold, which the service
// ends for a client that leaves the bus.
void DropConnection(SessionHold& hold)
{
    hold.mInFlight.clear();
    hold.mBus.reset();
    hold.mHeld = false;
}

// Our connection to the session bus, made at the first hold; null without a bus. A lost connection is made
// again at the next hold.
DBusConnection* SessionBus(SessionHold& hold)
{
    if (hold.mBus && dbus_connection_get_is_connected(hold.mBus.get()))
        return hold.mBus.get();
    DropConnection(hold);
    const std::string address = SessionBusAddress();
    if (address.empty())
        return nullptr;
    BusError error;
    SessionPtr session(dbus_connection_open_private(address.c_str(), &error));
    if (!session)
        return nullptr;
    // The bus going away must not end the program.
    dbus_connection_set_exit_on_disconnect(session.get(), FALSE);
    if (!dbus_bus_register(session.get(), &error))
        return nullptr;
    hold.mBus = std::move(session);
    return hold.mBus.get();
}

// Sends a call of the service and leaves its answer for later.
void Send(SessionHold& hold, DBusConnection* bus, MessagePtr call, ECall what)
{
    if (!call)
        return;
    // A session without the service starts none: the bus answers at once that there is nobody to call.
    dbus_message_set_auto_start(call.get(), FALSE);
    DBusPendingCall* pending = nullptr;
    if (!dbus_connection_send_with_reply(bus, call.get(), &pending, DBUS_TIMEOUT_INFINITE) || !pending)
        return;
    // Out to the bus now: the program may not come back to this connection for a second.
    dbus_connection_flush(bus);
    hold.mInFlight.push_back({what, PendingPtr(pending), SteadyClock::now()});
}

void SendInhibit(SessionHold& hold, const std::string& application)
{
    DBusConnection* bus = SessionBus(hold);
    if (!bus)
        return;
    MessagePtr call(dbus_message_new_method_call(kSaverService, kSaverPath, kSaverService, "Inhibit"));
    const std::string name = application.empty() ? "program" : application;
    const char* nameText = name.c_str();
    const char* reason = "Playing";
    if (call &&
        dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &nameText, DBUS_TYPE_STRING, &reason, DBUS_TYPE_INVALID))
        Send(hold, bus, std::move(call), ECall::Inhibit);
}

// Gives the held cookie back; the hold counts as let go from now on, whatever the answer.
void SendUnInhibit(SessionHold& hold)
{
    hold.mHeld = false;
    MessagePtr call(dbus_message_new_method_call(kSaverService, kSaverPath, kSaverService, "UnInhibit"));
    const dbus_uint32_t cookie = hold.mCookie;
    if (call && dbus_message_append_args(call.get(), DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID))
        Send(hold, hold.mBus.get(), std::move(call), ECall::UnInhibit);
}

// Takes one call's answer: a failure is kept for the caller, a cookie is held, or given back at once when
// the program let go while the call was in flight.
void TakeAnswer(SessionHold& hold, ECall call, DBusMessage* reply)
{
    const char* what = CallName(call);
    BusError error;
    if (!reply) {
        hold.mFailures.push_back(CallFailure(what, "no answer"));
        return;
    }
    if (dbus_set_error_from_message(&error, reply)) {
        // A bus without the service says so at once; that is no failure.
        if (!error.Is(DBUS_ERROR_SERVICE_UNKNOWN) && !error.Is(DBUS_ERROR_NAME_HAS_NO_OWNER))
            hold.mFailures.push_back(CallFailure(what, error.Message()));
        return;
    }
    if (call != ECall::Inhibit)
        return;
    dbus_uint32_t cookie = 0;
    if (!dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID)) {
        hold.mFailures.push_back(CallFailure(what, error.Message()));
        return;
    }
    hold.mCookie = cookie;
    hold.mHeld = true;
    if (!hold.mWanted)
        SendUnInhibit(hold);
}

// Reads what the bus has sent without waiting (or up to `waitMs` for something to arrive), takes the answers
// that came and gives up on a service that let a call go unanswered past the limit.
void TakeAnswers(SessionHold& hold, int waitMs = 0)
{
    if (!hold.mBus)
        return;
    DBusConnection* bus = hold.mBus.get();
    dbus_connection_read_write(bus, waitMs);
    while (dbus_connection_dispatch(bus) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    // A lost connection took the hold with it, and the calls in flight are answered by nobody.
    if (!dbus_connection_get_is_connected(bus)) {
        DropConnection(hold);
        return;
    }
    // Answered calls leave the list before their answers are taken: an answer may send a call.
    std::vector<CallInFlight> answered;
    const auto firstOpen =
        std::stable_partition(hold.mInFlight.begin(), hold.mInFlight.end(), [](const CallInFlight& call) {
            return dbus_pending_call_get_completed(call.mPending.get()) != 0;
        });
    std::move(hold.mInFlight.begin(), firstOpen, std::back_inserter(answered));
    hold.mInFlight.erase(hold.mInFlight.begin(), firstOpen);
    for (CallInFlight& call : answered) {
        MessagePtr reply(dbus_pending_call_steal_reply(call.mPending.get()));
        TakeAnswer(hold, call.mCall, reply.get());
    }
    const SteadyClock::time_point now = SteadyClock::now();
    for (const CallInFlight& call : hold.mInFlight) {
        const int limitMs = AnswerLimitMs();
        if (now - call.mSent < std::chrono::milliseconds(limitMs))
            continue;
        hold.mFailures.push_back(std::string(CallName(call.mCall)) + " was not answered within " +
                                 std::to_string(limitMs) + " ms: the service is not asked again in this run");
        hold.mSilent = true;
        // Leaving the bus also ends a hold that the service may still grant.
        DropConnection(hold);
        return;
    }
}

}  // namespace

void SetSessionScreenSaverAnswerLimit(int milliseconds)
{
    gAnswerLimitMs.store(milliseconds > 0 ? milliseconds : kSaverAnswerLimitMs, std::memory_order_relaxed);
}

// Declared for tests in tests/support/global_resets.h.
void ResetSessionScreenSaverForTest()
{
    std::lock_guard<std::mutex> lock(gSessionMutex);
    DropConnection(gHold);
    gHold = SessionHold();
}

std::vector<std::string> HoldSessionScreenSaver(bool hold, const std::string& application)
{
    std::lock_guard<std::mutex> lock(gSessionMutex);
    TakeAnswers(gHold);
    if (hold != gHold.mWanted) {
        gHold.mWanted = hold;
        const bool inhibitInFlight = std::any_of(gHold.mInFlight.begin(), gHold.mInFlight.end(),
                                                 [](const CallInFlight& call) { return call.mCall == ECall::Inhibit; });
        // An Inhibit in flight is given back, or kept, once its answer comes.
        if (!gHold.mSilent && hold && !gHold.mHeld && !inhibitInFlight)
            SendInhibit(gHold, application);
        else if (!hold && gHold.mHeld)
            SendUnInhibit(gHold);
    }
    return std::exchange(gHold.mFailures, {});
}

std::vector<std::string> EndSessionScreenSaverHold()
{
    std::lock_guard<std::mutex> lock(gSessionMutex);
    TakeAnswers(gHold);
    gHold.mWanted = false;
    if (gHold.mHeld)
        SendUnInhibit(gHold);
    // The answers still to come are waited for, each up to the limit from its sending (a late cookie is given
    // back meanwhile); a service that keeps silent is left when the limit passes.
    while (gHold.mBus && !gHold.mInFlight.empty()) {
        const int limitMs = AnswerLimitMs();
        const SteadyClock::time_point due = gHold.mInFlight.front().mSent + std::chrono::milliseconds(limitMs);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - SteadyClock::now()).count();
        TakeAnswers(gHold, static_cast<int>(std::clamp<long long>(left, 1, limitMs)));
    }
    DropConnection(gHold);
    return std::exchange(gHold.mFailures, {});
}

}  // namespace Platform
