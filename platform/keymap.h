// Translation of SDL keyboard input into virtual-key codes and 8-bit characters with the control
// characters (Backspace 8, Tab 9, Enter 13, Escape 27, Ctrl+A..Z 1..26), as demo files store them.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// Virtual-key code of an SDL key (SDL_Keycode, SDL_Scancode); 0 when the key has none.
int VirtualKeyFromSdl(int32_t keycode, int32_t scancode);

// The control character a key press produces by itself (text input never reports these), or -1.
// ctrl: a Ctrl key is held (without Alt, since Ctrl+Alt is AltGr on many layouts).
int ControlCharFromKey(int virtualKey, bool ctrl);

// UTF-8 text from SDL's text input as Windows-1252/Latin-1 bytes; characters outside 0..255 are dropped.
std::string Latin1FromUtf8(const char* utf8);

// The reverse, for the clipboard: 8-bit text to UTF-8.
std::string Utf8FromLatin1(const std::string& text);

}  // namespace Platform
