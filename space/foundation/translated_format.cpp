// Formats values into translated texts only where the translation asks for what the fallback asks for.
#include "space/foundation/translated_format.h"

#include "space/foundation/base/log.h"
#include "space/foundation/localize.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace {

constexpr const char* kFlags = "-+ #0'";
constexpr const char* kLetters = "diouxXcsfFeEgGaAp";
// Length modifiers, longest first so that "ll" is not read as "l".
constexpr const char* kLengths[] = {"hh", "ll", "h", "l", "j", "z", "t", "L"};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits of a width or precision the game's texts never exceed: "%0001962252195d" would have every call
// format almost 2 GB into its bounded buffer.
constexpr int kMaxNumberDigits = 4;

// Width or precision: up to four digits, or '*' which takes an int value of its own. False for more digits.
bool SkipNumber(const char*& p, std::vector<std::string>& out)
{
    if (*p == '*') {
        out.emplace_back("d");
        ++p;
        return true;
    }
    int digits = 0;
    for (; IsDigit(*p); ++p)
        if (++digits > kMaxNumberDigits)
            return false;
    return true;
}

// The "$$" that closes the identifier of a "$$ID$$fallback" text, or null for any other form.
const char* IdEnd(const char* text)
{
    if (std::strncmp(text, "$$", 2) != 0)
        return nullptr;
    return std::strstr(text + 2, "$$");
}

}  // namespace

std::optional<std::vector<std::string>> FormatConversions(const char* format)
{
    std::vector<std::string> out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // "%1$s": values by position are never handed to these texts.
        const char* digits = p;
        while (IsDigit(*digits))
            ++digits;
        if (digits != p && *digits == '$')
            return std::nullopt;
        while (*p && std::strchr(kFlags, *p))
            ++p;
        if (!SkipNumber(p, out))
            return std::nullopt;
        if (*p == '.') {
            ++p;
            if (!SkipNumber(p, out))
                return std::nullopt;
        }
        std::string length;
        for (const char* candidate : kLengths)
            if (std::strncmp(p, candidate, std::strlen(candidate)) == 0) {
                length = candidate;
                p += length.size();
                break;
            }
        if (!*p || !std::strchr(kLetters, *p))
            return std::nullopt;
        out.push_back(length + (*p == 'i' ? 'd' : *p));
    }
    return out;
}

std::string TranslationFallback(const char* text)
{
    const char* end = IdEnd(text);
    return end ? std::string(end + 2) : std::string(text);
}

std::string TranslationId(const char* text)
{
    const char* end = IdEnd(text);
    return end ? std::string(text + 2, end) : std::string();
}

std::string FormatTranslated(const char* text, ...)
{
    const std::string fallback = TranslationFallback(text);
    const char* translated = Localize(text);
    const char* format = fallback.c_str();
    if (translated != text) {
        const auto wanted = FormatConversions(fallback.c_str());
        if (wanted && FormatConversions(translated) == wanted) {
            format = translated;
        } else {
            static std::mutex gWarnedLock;
            static std::set<std::string> gWarned;
            const std::string id = TranslationId(text);
            std::lock_guard<std::mutex> lock(gWarnedLock);
            if (gWarned.insert(id).second)
                LogWarn("The translation of %s asks for other values than \"%s\"; the English text is shown\n",
                        id.c_str(), fallback.c_str());
        }
    }
    char buffer[kTranslatedFormatBytes];
    va_list args;
    va_start(args, text);
    // The format is the fallback or a translation that asks for the same values: both checked above.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    va_end(args);
    return written < 0 ? std::string() : std::string(buffer);
}
