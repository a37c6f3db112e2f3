// The system clipboard for 8-bit (Windows-1252) texts: SDL's clipboard in UTF-8 when SDL video runs a
// real driver, an in-process clipboard otherwise (dummy driver, video not started).
#pragma once

#include <string>

namespace Platform {

// Replaces the clipboard's contents with the text; false when the clipboard cannot be opened.
[[nodiscard]] bool SetClipboardText(const std::string& cp1252);
// The clipboard's text as Windows-1252 (characters without a code there become '?'); false when the
// clipboard cannot be opened. An empty clipboard gives true and an empty text.
bool GetClipboardText(std::string& cp1252);

// Conversions between Windows-1252 and UTF-8. The five undefined codes (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// pass through as the control characters of the same number, so every byte round-trips.
std::string Utf8FromWindows1252(const std::string& text);
std::string Windows1252FromUtf8(const std::string& utf8);

// Test hook: true makes the clipboard refuse to open (as when another program holds it).
void SetClipboardUnavailable(bool unavailable);

}  // namespace Platform
