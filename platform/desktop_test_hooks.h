// Test seam of the desktop: the web-page opener replaced by a function that is handed the address, so that
// a test sees what would open and no program starts. For tests only.
#pragma once

#include <functional>
#include <string>

namespace Platform {

// While set, OpenWebPage hands the address to the hook and returns its answer instead of starting the
// opener (an empty address still fails first). An empty function puts the opener back.
void SetWebPageHook(std::function<bool(const std::string& address)> hook);

}  // namespace Platform
