// Translated texts used as printf formats: a translation is only trusted as a format when it asks for the
// same values as the English fallback it replaces.
#pragma once

#include "space/foundation/base/kit_utils.h"

#include <optional>
#include <string>
#include <vector>

// Longest text a formatted translation gives, bytes with the terminating NUL.
constexpr size_t kTranslatedFormatBytes = 128;

// The conversions of a printf format in order, each as its length modifier and conversion letter ("d", "ld",
// "s"; "i" counts as "d", a '*' width or precision as "d"); "%%" converts nothing. Nothing for a format the
// game never formats with: "%n", positional arguments, a width or precision of more than four digits, an
// unknown or unfinished conversion.
std::optional<std::vector<std::string>> FormatConversions(const char* format);

// The fallback of a "$$ID$$fallback" text (the text itself for any other form) and its identifier (empty
// for any other form).
std::string TranslationFallback(const char* text);
std::string TranslationId(const char* text);

// Translates "$$ID$$fallback" and formats the values into it when its conversions equal the fallback's;
// otherwise formats them into the fallback and logs one warning per identifier. The result is cut at
// kTranslatedFormatBytes - 1 bytes. The compiler checks the values against the fallback.
std::string FormatTranslated(const char* text, ...) KIT_PRINTF_FORMAT(1, 2);
