// Asks the X server of a test (DISPLAY) what it shows as the pointer: SDL hides the system cursor by giving its
// windows an empty one, so what the server shows tells a hidden system cursor from a shown one.
#pragma once

#include <string>

namespace KitTest {

// The server's pointer picture where the pointer is now has a pixel that is not fully transparent. False, with
// `why` set, when the server or its cursor extension cannot be asked.
bool ServerCursorShown(std::string& why);

}  // namespace KitTest
