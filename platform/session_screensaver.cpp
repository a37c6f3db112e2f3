// The desktop screensaver that listens on the session message bus (org.freedesktop.ScreenSaver): held off
// with Inhibit and let go with UnInhibit, over a connection of our own.
#include "platform/desktop.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace Platform {

namespace {

constexpr const char* kSaverService = "org.freedesktop.ScreenSaver";
constexpr const char* kSaverPath = "/org/freedesktop/ScreenSaver";
// A desktop that does not answer within this long (ms) is taken as having no such service.
constexpr int kSaverCallTimeoutMs = 1000;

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
using SessionPtr = std::unique_ptr<DBusConnection, SessionCloser>;
using MessagePtr = std::unique_ptr<DBusMessage, MessageUnref>;

class BusError {
public:
    BusError() { dbus_error_init(&mError); }
    ~BusError() { dbus_error_free(&mError); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    DBusError* operator&() { return &mError; }
    const char* Message() const { return dbus_error_is_set(&mError) ? mError.message : "no answer"; }

private:
    DBusError mError;
};

std::mutex gSessionMutex;
SessionPtr gSession;
bool gSessionHeld = false;
uint32_t gSessionCookie = 0;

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

// Our connection to the session bus, made at the first hold; null without a bus. A lost connection is made
// again at the next hold.
DBusConnection* SessionBus()
{
    if (gSession && dbus_connection_get_is_connected(gSession.get()))
        return gSession.get();
    gSession.reset();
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
    gSession = std::move(session);
    return gSession.get();
}

// Calls a method of the service and waits for its answer; null, with `failure` saying why, when it fails.
MessagePtr CallSaver(DBusConnection* bus, MessagePtr call, const char* what, std::string& failure)
{
    if (!call)
        return nullptr;
    BusError error;
    MessagePtr reply(dbus_connection_send_with_reply_and_block(bus, call.get(), kSaverCallTimeoutMs, &error));
    if (!reply)
        failure = CallFailure(what, error.Message());
    return reply;
}

}  // namespace

// Declared for tests in tests/support/global_resets.h.
void ResetSessionScreenSaverForTest()
{
    std::lock_guard<std::mutex> lock(gSessionMutex);
    gSession.reset();
    gSessionHeld = false;
    gSessionCookie = 0;
}

std::string HoldSessionScreenSaver(bool hold, const std::string& application)
{
    std::lock_guard<std::mutex> lock(gSessionMutex);
    std::string failure;
    if (hold == gSessionHeld)
        return failure;
    if (!hold) {
        gSessionHeld = false;
        DBusConnection* bus = gSession && dbus_connection_get_is_connected(gSession.get()) ? gSession.get() : nullptr;
        // A lost connection took the hold with it.
        if (!bus)
            return failure;
        MessagePtr call(dbus_message_new_method_call(kSaverService, kSaverPath, kSaverService, "UnInhibit"));
        const dbus_uint32_t cookie = gSessionCookie;
        if (call && dbus_message_append_args(call.get(), DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID))
            CallSaver(bus, std::move(call), "UnInhibit", failure);
        return failure;
    }
    DBusConnection* bus = SessionBus();
    if (!bus)
        return failure;
    // Asked first, so that a session without the service starts none and waits for nothing.
    BusError error;
    if (!dbus_bus_name_has_owner(bus, kSaverService, &error))
        return failure;
    MessagePtr call(dbus_message_new_method_call(kSaverService, kSaverPath, kSaverService, "Inhibit"));
    const std::string name = application.empty() ? "program" : application;
    const char* nameText = name.c_str();
    const char* reason = "Playing";
    if (!call ||
        !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &nameText, DBUS_TYPE_STRING, &reason, DBUS_TYPE_INVALID))
        return failure;
    MessagePtr reply = CallSaver(bus, std::move(call), "Inhibit", failure);
    dbus_uint32_t cookie = 0;
    BusError replyError;
    if (!reply || !dbus_message_get_args(reply.get(), &replyError, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID)) {
        if (reply)
            failure = CallFailure("Inhibit", replyError.Message());
        return failure;
    }
    gSessionCookie = cookie;
    gSessionHeld = true;
    return failure;
}

}  // namespace Platform
