// The framework's free functions for texts, numbers, paths, folders and debugger output, and the lock
// holder Kit::CritSect.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>

// Lets the compiler check printf-style arguments (format's argument index, first value's index).
#if defined(__GNUC__) || defined(__clang__)
#define KIT_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KIT_PRINTF_FORMAT(fmt, args)
#endif

namespace Kit {

// Texts and numbers.
std::string StrFormat(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
// Formats into a 160-byte buffer first, then into doubling heap buffers until the text fits.
std::string VFormat(const char* format, va_list args);
// Sends the formatted text to the debugger channel: into the log (LogDebugText), and to standard error only
// when the environment asks (Platform::kDebugOutputVariable).
void DebugOutput(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
std::string Upper(const std::string& text);
std::string Lower(const std::string& text);
// Without leading and trailing white space.
std::string Trim(const std::string& text);
// Every byte becomes one wide character of the same value.
std::wstring NarrowToWide(const std::string& text);
// Through the current locale; a text that cannot be converted gives an empty text.
std::string WideToNarrow(const std::wstring& text);
// Case-insensitive ordering (maps whose keys ignore case).
bool StringLessNoCase(const std::string& a, const std::string& b);
struct StringLessNoCaseCompare {
    bool operator()(const std::string& a, const std::string& b) const { return StringLessNoCase(a, b); }
};
// Position of the first case-insensitive occurrence of the pattern, or -1.
int StrFindNoCase(const char* text, const char* pattern);
// Decimal, or hexadecimal after "0x"; a leading "-" negates. False (value 0) for any other character.
[[nodiscard]] bool StringToInt(const std::string& text, int& value);
// Digits with an optional "-" and an optional fraction; no exponent.
[[nodiscard]] bool StringToDouble(const std::string& text, double& value);
// Digits with a comma before every group of three ("1,234,567"); a negative number gives "".
std::string FormatThousands(int value);

// Paths, folders and files. Separators may be "\" or "/"; every path handed to the file system has "/".
// The per-user write folder; empty until set, else ending in a separator.
std::string GetAppDataFolder();
// Stores the write folder, adding a separator when it is not empty and ends in none.
void SetAppDataFolder(const std::string& folder);
// The part before the last separator; empty when there is none.
std::string GetFileDir(const std::string& path);
// The name after the last separator without its extension.
std::string GetFileNameNoExt(const std::string& path);
std::string RemoveTrailingSlash(const std::string& path);
// Adds "/" unless the path is empty or already ends in one.
std::string AddTrailingSlash(const std::string& path);
// Resolves a path relative to a base folder (leading "." and ".." components only).
std::string GetPathFrom(const std::string& path, const std::string& baseFolder);
// Creates every level of the folder; existing levels and errors are ignored.
void MkDir(const std::string& path);
// Removes a folder with everything in it; false when anything could not be removed or nothing was found.
[[nodiscard]] bool RemoveFolderTree(const std::string& folder);
// Gives everyone access to a file on systems that need it; files here keep the permissions they were
// created with, so this does nothing and reports false.
bool AllowAllAccess(const std::string& path);
// Last-write time in seconds since 1 January 1970 UTC; 0 when the file does not exist.
int64_t GetFileModifiedSeconds(const std::string& path);
// A path with every "\" turned into "/", the form the file system takes.
std::string ToSystemPath(const std::string& path);

// Operating system. Both answer false: the program runs on Linux, where neither Windows family applies.
bool IsWindows9x();
bool IsVistaOrLater();

// A recursive lock held as a member by its owner.
class CritSect {
public:
    CritSect() = default;
    ~CritSect() = default;
    CritSect(const CritSect&) = delete;
    CritSect& operator=(const CritSect&) = delete;

    void Enter() { mMutex.lock(); }
    void Leave() { mMutex.unlock(); }
    // The standard lockable form, for std::lock_guard and std::unique_lock.
    void lock() { mMutex.lock(); }
    void unlock() { mMutex.unlock(); }
    bool try_lock() { return mMutex.try_lock(); }

private:
    std::recursive_mutex mMutex;
};

// Holds a CritSect for the lifetime of the object.
class AutoCrit {
public:
    explicit AutoCrit(CritSect& crit) : mCrit(crit) { mCrit.Enter(); }
    ~AutoCrit() { mCrit.Leave(); }
    AutoCrit(const AutoCrit&) = delete;
    AutoCrit& operator=(const AutoCrit&) = delete;

private:
    CritSect& mCrit;
};

}  // namespace Kit
