// ASCII case folding for the platform's name comparisons (file masks, settings keys), whatever the locale.
#pragma once

namespace Platform {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace Platform
