// The marker table of live-tweakable constants and the reparse of their source files.
#include "framework/app/marked_values.h"

#include "space/foundation/base/kit_utils.h"
#include "platform/message_box.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace Kit {

namespace {

// One marker known in a source file, and the line its text names.
struct SMarkerEntry {
    SModMarker* mMarker = nullptr;
    int mLine = 0;
};

// Per source file: whether any of its markers registered, which is what makes the reparse read the
// file.
struct SFileEntry {
    bool mHasRegistered = false;
    std::map<int, SMarkerEntry> mMarkers;  // by number
};

// Process-wide table: the files to reparse, the value slots handed to markers, and the newest
// modification time seen so far.
struct SModValState {
    std::map<std::string, SFileEntry> mFiles;
    std::vector<std::unique_ptr<SModValue>> mValues;
    SModMarker* mFirstRegistered = nullptr;
    int64_t mNewestChange = 0;  // seconds since 1 January 1970; 0 before the first reparse
};

SModValState& State()
{
    static auto* state = new SModValState;  // marked values may be read by static destructors
    return *state;
}

// Shows the text with only an OK button and the given icon.
void ShowError(const std::string& text, const std::string& caption, unsigned icon)
{
    Platform::MessageBox(text, caption, Platform::MB_OK | icon);
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The value inside a marker's parentheses, starting at `at`: a string, else an integer (named constant,
// decimal or hexadecimal) followed by ")", else a real number followed by ")" or "f)".
bool ParseMarkedValue(const std::string& line, size_t at, SModValue& out)
{
    size_t n = line.size();
    // A string literal: only the escapes \", \\, \n and \t are accepted; any other escape, or a
    // line ending before the closing quote, fails.
    if (at < n && line[at] == '"') {
        std::string text;
        size_t i = at + 1;
        for (;; ++i) {
            if (i >= n)
                return false;
            char c = line[i];
            if (c == '"')
                break;
            if (c == '\\') {
                if (++i >= n)
                    return false;
                switch (line[i]) {
                case '"': text.push_back('"'); break;
                case '\\': text.push_back('\\'); break;
                case 'n': text.push_back('\n'); break;
                case 't': text.push_back('\t'); break;
                default: return false;
                }
                continue;
            }
            text.push_back(c);
        }
        out = SModValue{true, 0, 0.0, text};
        return true;
    }

    size_t i = at;
    // An identifier counts only if ModValNamedConstants holds it and ")" follows directly; an
    // unknown name fails.
    if (i < n && IsIdentStart(line[i])) {
        size_t end = i;
        while (end < n && IsIdentChar(line[end]))
            ++end;
        auto& constants = ModValNamedConstants();
        auto it = constants.find(line.substr(i, end - i));
        if (it != constants.end() && end < n && line[end] == ')') {
            out = SModValue{true, it->second, 0.0, {}};
            return true;
        }
    } else {
        // A leading '-' is kept out of the digits and applied after masking, so "-5)" reads 5,
        // then 0u - 5, which is -5 as an int.
        bool negative = i < n && line[i] == '-';
        size_t digits = negative ? i + 1 : i;
        size_t end = digits;
        long long value = 0;
        bool any = false;
        if (end + 1 < n && line[end] == '0' && (line[end + 1] == 'x' || line[end + 1] == 'X')) {
            end += 2;
            while (end < n && std::isxdigit(static_cast<unsigned char>(line[end]))) {
                char h = static_cast<char>(std::tolower(static_cast<unsigned char>(line[end])));
                // Both bases keep only the low 32 bits, so 0xFFFFFFFF reads as -1 and larger
                // literals wrap instead of overflowing.
                value = (value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10)) & 0xFFFFFFFFll;
                ++end;
                any = true;
            }
        } else {
            while (end < n && std::isdigit(static_cast<unsigned char>(line[end]))) {
                value = (value * 10 + (line[end] - '0')) & 0xFFFFFFFFll;
                ++end;
                any = true;
            }
        }
        // An integer needs ")" right after its digits: "3)" is taken here, while "3.0)" falls
        // through to the real-number pass.
        if (any && end < n && line[end] == ')') {
            auto v = static_cast<int>(static_cast<uint32_t>(value));
            out = SModValue{true, negative ? static_cast<int>(0u - static_cast<uint32_t>(v)) : v, 0.0, {}};
            return true;
        }
        // A real number: digits, an optional fraction, then ")" or "f)".
        end = digits;
        any = false;
        while (end < n && std::isdigit(static_cast<unsigned char>(line[end]))) {
            ++end;
            any = true;
        }
        if (end < n && line[end] == '.') {
            ++end;
            while (end < n && std::isdigit(static_cast<unsigned char>(line[end]))) {
                ++end;
                any = true;
            }
        }
        // A trailing f is allowed before ")", but it is left out of the text strtod sees.
        size_t close = end < n && line[end] == 'f' ? end + 1 : end;
        if (any && close < n && line[close] == ')') {
            // The text starts at i, so a leading minus is included: "-2.5f)" gives -2.5.
            out = SModValue{true, 0, std::strtod(line.substr(i, end - i).c_str(), nullptr), {}};
            return true;
        }
    }
    return false;
}

// Reads one source file and applies the values of its markers; false (after a message box) on a problem.
bool ReparseFile(const std::string& fileName, SFileEntry& entry)
{
    std::ifstream in(ToSystemPath(fileName));
    if (!in) {
        ShowError("ERROR: Unable to open " + fileName + " for reparsing.", "MODVAL ERROR!", Platform::MB_ICONERROR);
        return false;
    }
    // Markers are walked in number order alongside the file; __COUNTER__ rises through a file, so
    // number order follows source order.
    auto next = entry.mMarkers.begin();
    auto fail = [&](int lineNum, const char* format) {
        ShowError(StrFormat(format, fileName.c_str(), lineNum), "MODVAL ERROR", Platform::MB_ICONERROR);
        return false;
    };
    // The lexer state carries over from line to line, so markers inside comments and literals are
    // never matched.
    enum { EInCode, EInString, EInChar, EInLineComment, EInBlockComment } state = EInCode;
    int lineNum = 0;
    std::string line;
    // A source line is read whole, however long: a marker far along a generated or minified line is still
    // matched, and the lines after it keep their numbers.
    while (std::getline(in, line)) {
        ++lineNum;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A trailing backslash splices the next line on, which keeps a // comment going into it.
        bool continued = !line.empty() && line.back() == '\\';
        // Inside a spliced line comment the whole line is skipped; the comment ends with the first
        // line that is not continued.
        if (state == EInLineComment) {
            if (!continued)
                state = EInCode;
            continue;
        }
        size_t n = line.size();
        for (size_t i = 0; i < n;) {
            if (state == EInBlockComment) {
                size_t end = line.find("*/", i);
                if (end == std::string::npos)
                    break;
                state = EInCode;
                i = end + 2;
                continue;
            }
            if (state == EInString || state == EInChar) {
                // Only the matching quote kind ends the literal, so a ' inside a string is plain
                // text.
                char quote = state == EInString ? '"' : '\'';
                if (line[i] == '\\') {
                    i += 2;  // an escape, or the continuation at the end of the line
                    continue;
                }
                if (line[i] == quote)
                    state = EInCode;
                ++i;
                continue;
            }
            char c = line[i];
            if (c == '"' || c == '\'') {
                // A quote after a digit is a digit separator (1'000), not a character literal.
                if (c == '\'' && i > 0 && std::isdigit(static_cast<unsigned char>(line[i - 1]))) {
                    ++i;
                    continue;
                }
                state = c == '"' ? EInString : EInChar;
                ++i;
                continue;
            }
            // A line comment ends the scan of this line; it goes on into the next line only when
            // this one is spliced.
            if (c == '/' && i + 1 < n && line[i + 1] == '/') {
                state = continued ? EInLineComment : EInCode;
                break;
            }
            if (c == '/' && i + 1 < n && line[i + 1] == '*') {
                state = EInBlockComment;
                i += 2;
                continue;
            }
            // A use is M, or M1 to M9, not preceded by a letter and followed straight by "(", so a
            // name such as SUM( is passed over.
            if (c == 'M' && (i == 0 || !std::isalpha(static_cast<unsigned char>(line[i - 1])))) {
                size_t open = i + 1;
                if (open < n && line[open] >= '1' && line[open] <= '9')
                    ++open;
                if (open < n && line[open] == '(') {
                    // Markers on earlier lines that this pass did not meet are skipped; the next
                    // one must sit on this very line to be applied.
                    while (next != entry.mMarkers.end() && next->second.mLine < lineNum)
                        ++next;
                    if (next != entry.mMarkers.end() && next->second.mLine == lineNum) {
                        SModMarker* marker = next->second.mMarker;
                        ++next;
                        SModValue parsed;
                        // A value the parser rejects stops the whole file, with a message naming
                        // the line.
                        if (!ParseMarkedValue(line, open + 1, parsed))
                            return fail(lineNum, "ERROR in %s on line %d.  Parsing Error.");
                        // Registering first gives the marker its value slot before the slot is
                        // written.
                        if (marker->mUnregistered)
                            RegisterMarker(marker);
                        *marker->mValue = parsed;
                    }
                    // Scanning resumes just inside the parenthesis, so a string value's quotes
                    // enter the string state and its contents are not matched.
                    i = open + 1;
                    continue;
                }
            }
            ++i;
        }
        // A character literal ends with its line; a string only with a continuation backslash.
        if (state == EInChar && !continued)
            state = EInCode;
    }
    // Reaching the end inside a string, a spliced line comment or a block comment is reported
    // against the last line read.
    switch (state) {
    case EInString: return fail(lineNum, "ERROR in %s on line %d: Error parsing quotes");
    case EInLineComment: return fail(lineNum, "ERROR in %s on line %d: Error parsing c++ comment");
    case EInBlockComment: return fail(lineNum, "ERROR in %s on line %d: Error parsing c comment");
    default: return true;
    }
}

}  // namespace

std::map<std::string, int>& ModValNamedConstants()
{
    // Heap-allocated and never freed, like State().
    static auto* constants = new std::map<std::string, int>;
    return *constants;
}

bool SplitMarkerText(const std::string& text, std::string& file, int& number, int& line)
{
    size_t i = text.size();
    bool comma = false;
    while (i > 0) {
        char c = text[i - 1];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            --i;
        } else if (c == ',' && !comma) {
            comma = true;
            --i;
        } else {
            break;
        }
    }
    // No trailing digits, or nothing left for the file name, fails; sscanf then needs both
    // numbers, so text without a comma fails too.
    if (i == text.size() || i == 0)
        return false;
    if (std::sscanf(text.c_str() + i, "%d,%d", &number, &line) != 2)
        return false;
    file = text.substr(0, i);
    return true;
}

void RegisterMarker(SModMarker* marker)
{
    SModValState& s = State();
    if (!s.mFirstRegistered)
        s.mFirstRegistered = marker;
    const char* text = marker->mText;
    size_t prefix = std::strlen(kModValPrefix);
    std::string file;
    int number = 0;
    int line = 0;
    // Only texts that start with kModValPrefix and split cleanly join a file's table; every marker
    // still gets a value slot.
    if (std::strncmp(text, kModValPrefix, prefix) == 0 && SplitMarkerText(text + prefix, file, number, line)) {
        SFileEntry& entry = s.mFiles[file];
        entry.mHasRegistered = true;
        // Registering the same number again replaces that entry.
        entry.mMarkers[number] = {marker, line};
    }
    // Each slot is a separate heap object, so the pointer a marker holds stays valid as the vector
    // grows.
    s.mValues.push_back(std::make_unique<SModValue>());
    marker->mValue = s.mValues.back().get();
    marker->mUnregistered = false;
}

void ScanForMarkers() {}

bool ReparseMarkedValues()
{
    SModValState& s = State();
    // On the first call the running executable's modification time becomes the baseline, so only
    // sources saved after it count as changed.
    if (s.mNewestChange == 0) {
        s.mNewestChange = GetFileModifiedSeconds("/proc/self/exe");
        ScanForMarkers();
    }
    bool changed = false;
    std::string parsed;
    // Every file with registered markers is reparsed, changed or not; a file newer than the
    // baseline raises the baseline.
    for (auto& [fileName, entry] : s.mFiles) {
        if (!entry.mHasRegistered)
            continue;
        int64_t modified = GetFileModifiedSeconds(fileName);
        if (modified > s.mNewestChange) {
            s.mNewestChange = modified;
            changed = true;
        }
        if (!parsed.empty())
            parsed += "\r\n  ";
        parsed += fileName;
        // The first file that fails stops the pass and leaves the later files unparsed.
        if (!ReparseFile(fileName, entry))
            return false;
    }
    // Values were already reapplied; without a newer file the call still warns and returns false.
    if (changed)
        return true;
    ShowError("WARNING: No file changes detected.  Files parsed: \r\n  " + (parsed.empty() ? "none" : parsed),
              "MODVAL WARNING!", Platform::MB_ICONWARNING);
    return false;
}

// Declared for tests in tests/support/global_resets.h.
void ResetMarkedValuesForTest()
{
    SModValState& s = State();
    for (auto& [name, entry] : s.mFiles)
        for (auto& [number, m] : entry.mMarkers)
            m.mMarker->mUnregistered = true, m.mMarker->mValue = nullptr;
    s.mFiles.clear();
    s.mFirstRegistered = nullptr;
    // Zero makes the next reparse take the executable's time as its baseline again.
    s.mNewestChange = 0;
}

}  // namespace Kit
