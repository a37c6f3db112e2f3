// The framework's text, number, path and folder functions, and its debugger output.
#include "space/foundation/base/kit_utils.h"

#include "platform/debug_output.h"
#include "space/foundation/base/log.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace Kit {
namespace {

// The per-user write folder; set once during start-up, read by every thread afterwards.
std::mutex gAppDataLock;
std::string gAppDataFolder;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Position of the last "\" or "/", or npos.
size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

}  // namespace

std::string VFormat(const char* format, va_list args)
{
    // Texts above this size are not formatted: the result is the text cut at this size.
    constexpr size_t kMaxSize = 1'310'720;
    // Most messages fit here, so the heap is used only when vsnprintf reports 160 or more
    // characters.
    char small[160];
    va_list copy;
    // vsnprintf consumes a va_list, and args may be formatted a second time below, so each pass
    // works on its own copy.
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (needed < 0) {
        return std::string();
    }
    if (static_cast<size_t>(needed) < sizeof(small)) {
        return std::string(small, static_cast<size_t>(needed));
    }
    // Doubling from 160 until the size exceeds the needed count, capped at kMaxSize: 500
    // characters go 160, 320, 640; exactly 160 characters take 320.
    size_t size = sizeof(small);
    while (size <= static_cast<size_t>(needed) && size < kMaxSize) {
        size = std::min(size * 2, kMaxSize);
    }
    std::vector<char> buffer(size);
    va_copy(copy, args);
    std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    // vsnprintf writes at most size - 1 characters and a NUL, so a capped text keeps 1,310,719
    // characters.
    return std::string(buffer.data(), std::min(static_cast<size_t>(needed), size - 1));
}

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    return text;
}

void DebugOutput(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    // Into the log, where a developer reads it and a player does not see it; on standard error only when asked.
    LogDebugText(text);
    Platform::DebugOutput(text.c_str());
}

std::string Upper(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        // Each byte goes through unsigned char because the ctype functions accept only EOF or
        // unsigned-char values.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Trim(const std::string& text)
{
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t begin = 0;
    while (begin < text.size() && space(text[begin])) {
        ++begin;
    }
    // An empty or all-white-space text leaves begin at the size, so this loop stops at once and
    // the result is empty.
    size_t end = text.size();
    while (end > begin && space(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::wstring NarrowToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string WideToNarrow(const std::wstring& text)
{
    // The null destination makes wcstombs only count the bytes, terminator excluded; -1 means some
    // character has no form in the current locale.
    const size_t length = std::wcstombs(nullptr, text.c_str(), 0);
    if (length == static_cast<size_t>(-1)) {
        return std::string();
    }
    std::string out(length, '\0');
    std::wcstombs(out.data(), text.c_str(), length + 1);
    return out;
}

bool StringLessNoCase(const std::string& a, const std::string& b)
{
    // Compares lowered bytes over the shorter length, then puts the shorter text first: "abc"
    // before "ABD", "ab" before "ABC"; "ABC" and "abc" are equivalent, neither less.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}

int StrFindNoCase(const char* text, const char* pattern)
{
    const size_t textLength = std::strlen(text);
    const size_t patternLength = std::strlen(pattern);
    // An empty text holds nothing, not even the empty pattern.
    if (textLength == 0 || patternLength > textLength) {
        return -1;
    }
    // Tries each start position: "Hello" with "LL" matches at 2; a non-empty text with an empty
    // pattern matches at 0, as the inner loop takes no steps.
    for (size_t i = 0; i + patternLength <= textLength; ++i) {
        size_t j = 0;
        while (j < patternLength && std::tolower(static_cast<unsigned char>(text[i + j])) ==
                                        std::tolower(static_cast<unsigned char>(pattern[j]))) {
            ++j;
        }
        if (j == patternLength) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool StringToInt(const std::string& text, int& value)
{
    value = 0;
    if (text.empty()) {
        return false;
    }
    // Unsigned arithmetic: digits accumulate modulo 2^32, so "0xFF000000" gives -16777216.
    uint32_t accumulated = 0;
    uint32_t base = 10;
    bool negative = false;
    size_t i = 0;
    // Only a leading "-" is taken; "-5" accumulates 5 and negation gives 2^32 - 5, which converts
    // to -5.
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else if ((c == 'x' || c == 'X') && i == 1 && accumulated == 0) {
            base = 16;
            continue;
        } else {
            value = 0;
            return false;
        }
        accumulated = accumulated * base + digit;
    }
    if (negative) {
        accumulated = 0u - accumulated;
    }
    value = static_cast<int>(accumulated);
    return true;
}

bool StringToDouble(const std::string& text, double& value)
{
    value = 0.0;
    if (text.empty()) {
        return false;
    }
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    // Integer digits shift the result left; after the dot each digit is scaled by a weight falling
    // tenfold, so "2.75" adds 0.7 then 0.05 to 2. A second dot, a later "-" or an exponent fails
    // with value 0.
    double result = 0.0;
    bool fraction = false;
    double weight = 0.1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (fraction) {
                result += (c - '0') * weight;
                weight /= 10.0;
            } else {
                result = result * 10.0 + (c - '0');
            }
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else {
            return false;
        }
    }
    value = negative ? -result : result;
    return true;
}

std::string FormatThousands(int value)
{
    if (value < 0) {
        return std::string();
    }
    // A comma goes before each digit whose count of digits from itself to the end is a multiple of
    // three: "1234567" gets commas before the 2 and the 5; "100" gets none.
    const std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out.push_back(',');
        }
        out.push_back(digits[i]);
    }
    return out;
}

std::string GetAppDataFolder()
{
    std::lock_guard<std::mutex> hold(gAppDataLock);
    return gAppDataFolder;
}

void SetAppDataFolder(const std::string& folder)
{
    std::string value = folder;
    // The separator is added before the lock is taken, so the lock covers only the assignment:
    // "/home/u/game" is stored as "/home/u/game/".
    if (!value.empty() && !IsSeparator(value.back())) {
        value.push_back('/');
    }
    std::lock_guard<std::mutex> hold(gAppDataLock);
    gAppDataFolder = value;
}

std::string GetFileDir(const std::string& path)
{
    // "a/b/c.txt" gives "a/b", "a/b/" gives "a/b", and "/x" gives an empty text because the
    // separator is at position 0.
    const size_t pos = LastSeparator(path);
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

std::string GetFileNameNoExt(const std::string& path)
{
    const size_t slash = LastSeparator(path);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is searched only in the name, so "v1.2/readme" gives "readme"; "pack.tar.gz" gives
    // "pack.tar" and ".hidden" gives an empty text.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSeparator(path.back())) {
        return path.substr(0, path.size() - 1);
    }
    return path;
}

std::string AddTrailingSlash(const std::string& path)
{
    if (path.empty() || IsSeparator(path.back())) {
        return path;
    }
    return path + "/";
}

std::string GetPathFrom(const std::string& path, const std::string& baseFolder)
{
    // A second character ":" marks a drive path, returned unchanged and without separator
    // normalizing.
    if (path.size() >= 2 && path[1] == ':') {
        return path;
    }
    char separator = '/';
    if (path.find('\\') != std::string::npos || baseFolder.find('\\') != std::string::npos) {
        separator = '\\';
    }
    std::string drive;
    std::string base = baseFolder;
    if (base.size() >= 2 && base[1] == ':') {
        drive = base.substr(0, 2);
        base = base.substr(2);
    }
    if (!base.empty() && !IsSeparator(base.back())) {
        base.push_back(separator);
    }
    std::string rest = path;
    // Only leading components are resolved: each ".." or "." is consumed, and the first ordinary
    // or empty component, or a last one with no separator after it, ends the loop. Base
    // "game/data" with "../sounds/a.wav" gives "game/sounds/a.wav".
    while (!base.empty()) {
        const size_t cut = rest.find_first_of("\\/");
        if (cut == std::string::npos) {
            break;
        }
        const std::string component = rest.substr(0, cut);
        if (component == "..") {
            // The base's last component: the text after the separator before its trailing one.
            const size_t before = base.find_last_of("\\/", base.size() - 2);
            const size_t start = before == std::string::npos ? 0 : before + 1;
            const std::string last = base.substr(start, base.size() - 1 - start);
            if (last == "..") {
                base += "..";
                base.push_back(separator);
            } else {
                base.erase(start);
            }
            rest.erase(0, cut + 1);
        } else if (component == ".") {
            rest.erase(0, cut + 1);
        } else if (component.empty()) {
            base = std::string(1, separator);
            rest.erase(0, cut + 1);
            break;
        } else {
            base += component;
            base.push_back(separator);
            rest.erase(0, cut + 1);
            break;
        }
    }
    std::string result = drive + base + rest;
    const char from = separator == '/' ? '\\' : '/';
    std::replace(result.begin(), result.end(), from, separator);
    return result;
}

std::string ToSystemPath(const std::string& path)
{
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

void MkDir(const std::string& path)
{
    const std::string system = ToSystemPath(path);
    std::error_code error;
    // Starting at 1 skips a leading "/", so "/a/b" creates "/a" and then "/a/b"; the error_code
    // overload makes failures no-ops rather than exceptions.
    for (size_t i = 1; i < system.size(); ++i) {
        if (system[i] == '/') {
            std::filesystem::create_directory(system.substr(0, i), error);
        }
    }
    if (!system.empty()) {
        std::filesystem::create_directory(system, error);
    }
}

bool RemoveFolderTree(const std::string& folder)
{
    // Refuses "" and one-character folders such as "/".
    if (folder.size() <= 1) {
        return false;
    }
    const std::filesystem::path root(RemoveTrailingSlash(ToSystemPath(folder)));
    std::error_code error;
    // symlink_status does not follow links, so a link to a folder is refused; inside, links to
    // folders are removed as entries, not descended.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(root, error))) {
        return false;
    }
    bool ok = true;
    std::filesystem::directory_iterator it(root, error);
    if (error) {
        return false;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::path entry = it->path();
        std::error_code entryError;
        if (it->is_directory(entryError) && !it->is_symlink(entryError)) {
            // The recursive call comes first so one failure does not stop the other subfolders
            // from being removed.
            ok = RemoveFolderTree(entry.string()) && ok;
        } else if (!std::filesystem::remove(entry, entryError)) {
            ok = false;
        }
    }
    if (error) {
        ok = false;
    }
    if (!std::filesystem::remove(root, error)) {
        ok = false;
    }
    return ok;
}

bool AllowAllAccess(const std::string& path) { return false; }

int64_t GetFileModifiedSeconds(const std::string& path)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(ToSystemPath(path), error);
    if (error) {
        return 0;
    }
    // file_clock's epoch is unspecified, so the time is converted to system_clock before counting
    // seconds; duration_cast truncates toward zero.
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

bool IsWindows9x() { return false; }

bool IsVistaOrLater() { return false; }

}  // namespace Kit
