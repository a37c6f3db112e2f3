// Test seams of the desktop: the web-page opener replaced by a function that is handed the address, so that
// a test sees what would open and no program starts; the time the session bus's screensaver service has to
// answer. For tests only.
#pragma once

#include <functional>
#include <string>

namespace Platform {

// While set, OpenWebPage hands the address to the hook and returns its answer instead of starting the
// opener (an empty address still fails first). An empty function puts the opener back.
void SetWebPageHook(std::function<bool(const std::string& address)> hook);

// How long (ms) a call of the session bus's screensaver service may go unanswered before the service counts as
// silent, which is also the longest the program's end waits for an answer: 1000 ms, or the test's own while
// set (0 puts the 1000 back). A test whose service answers late sets a limit no slow machine reaches.
void SetSessionScreenSaverAnswerLimit(int milliseconds);

}  // namespace Platform
