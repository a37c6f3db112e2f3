// The localised string table: texts written as "$$ID$$English" are looked up by identifier in the
// language file read at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace StringTable {

// One index pair: the identifier's hash and the offset of its text in Strings.
struct SIndexEntry {
    uint32_t Hash;
    uint32_t Offset;
};

// Every text, NUL-terminated, in file order. Written once at start-up and only read afterwards.
extern std::vector<char> Strings;
// The pairs sorted by hash (ascending, unsigned); among equal hashes the earlier entry comes first.
extern std::vector<SIndexEntry> StringIndex;
extern uint32_t StringCount;

}  // namespace StringTable

// The string tweak "Language": the language file read is "language/" + gLanguage + ".txt".
extern std::string gLanguage;

// Builds the table from a language file (replacing any earlier table). Errors are fatal reports; after an
// ignored report the table is empty or holds the entries read so far.
void LoadStrings(const char* path);
// Builds the table from a NUL-terminated language text (the body of LoadStrings).
void LoadStringsFromText(const char* text);
// Empties the table.
void FreeStrings();

// The translation of "$$ID$$fallback" (pointing into the table), or the argument itself for any other
// text and for an identifier missing from the table.
const char* Localize(const char* text);
std::string LocalizeString(const std::string& text);
