// The desktop around the program: the system screensaver's settings and the user's idle time (for idle
// blanking), and handing a web address to the desktop's browser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// What the system says about its screensaver and the user's input. The default provider reads the X
// server's screensaver timeout and the user's idle time there (its screensaver extension) while SDL's video
// driver is X11 (no X server, another driver or a timeout of 0: not active, and idle blanking never starts;
// without the extension only input to the program's own window counts); tests install their own.
class IdleProvider {
public:
    virtual ~IdleProvider();
    // The screensaver's timeout in seconds and whether it is active; false when it cannot be read.
    virtual bool GetScreenSaverTimeout(int& seconds, bool& active);
    // The tick count (ms) of the user's last input; false when the system cannot tell.
    virtual bool GetLastInputTick(uint32_t& tick);
    // True while the system screensaver is running.
    virtual bool IsScreenSaverRunning();
};

IdleProvider& GetIdleProvider();
// Installs a provider (null puts the default back); returns the previous one.
std::unique_ptr<IdleProvider> SetIdleProvider(std::unique_ptr<IdleProvider> provider);

// Lets the desktop's screensaver start (true) or holds it off (false) while the program runs: on X the
// server's own screensaver, elsewhere through SDL; nothing before the video subsystem is up.
void AllowDesktopScreenSaver(bool allow);
// Holds off (true) or lets go (false) the desktop screensaver that listens on the session message bus
// (org.freedesktop.ScreenSaver), the hold named for the application. Nothing without a session bus or
// without that service there. The calls are sent and their answers never waited for: each call also takes
// the answers that have come since (a cookie that came after the program let go is given back then), so it
// is made at every idle poll as well; a change only is sent on. A service that leaves a call unanswered for
// a second is asked nothing more in the run. Returns what failed since the last call, for the caller to log:
// a call the service failed ("Inhibit failed: <why>") or left unanswered ("Inhibit was not answered ...").
[[nodiscard]] std::vector<std::string> HoldSessionScreenSaver(bool hold, const std::string& application);
// At the program's end: lets go of the hold, waits for the answers still to come (a second at most after each
// call went) and leaves the bus. Returns what failed, as HoldSessionScreenSaver does.
[[nodiscard]] std::vector<std::string> EndSessionScreenSaverHold();

// Starts the desktop's opener ("xdg-open") with the address as its one argument, never through a
// shell, and does not wait for it. False when the address is empty or the program cannot be started.
[[nodiscard]] bool OpenWebPage(const std::string& address);
// Test hook: the program started instead of "xdg-open" (looked up in PATH; empty puts it back).
void SetWebPageOpener(const std::string& program);

}  // namespace Platform
