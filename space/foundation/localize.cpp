// The localised string table: reading the language file and looking texts up by identifier.
#include "space/foundation/localize.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "space/foundation/base/error_report.h"
#include "space/foundation/file_io.h"
#include "space/foundation/math_helpers.h"

namespace StringTable {
std::vector<char> Strings;
std::vector<SIndexEntry> StringIndex;
uint32_t StringCount = 0;
}  // namespace StringTable

std::string gLanguage = "english";

namespace {

// One entry while the file is read.
struct SLocalizedString {
    std::string Id;
    std::string Text;
    uint32_t Hash = 0;
};

bool IsSeparator(char c)
{
    return c == ' ' || c == '\n';
}

// Lays the entries out as the table: one block of texts and the index sorted by hash.
void BuildTable(const std::vector<SLocalizedString>& strings, size_t total_size)
{
    std::vector<char> block(total_size);
    std::vector<StringTable::SIndexEntry> index;
    index.reserve(strings.size());
    char* const Strings = block.data();
    char* ptr = Strings;
    for (const SLocalizedString& entry : strings) {
        index.push_back({entry.Hash, static_cast<uint32_t>(ptr - Strings)});
        std::memcpy(ptr, entry.Text.c_str(), entry.Text.size() + 1);
        ptr += entry.Text.size() + 1;
    }
    CHECK(ptr == Strings+total_size);
    // Stable, so that after an ignored duplicate-hash report the earlier entry is the one found.
    std::stable_sort(index.begin(), index.end(), [](const StringTable::SIndexEntry& a, const StringTable::SIndexEntry& b) {
        return a.Hash < b.Hash;
    });
    StringTable::Strings = std::move(block);
    StringTable::StringIndex = std::move(index);
    StringTable::StringCount = static_cast<uint32_t>(StringTable::StringIndex.size());
}

}  // namespace

void FreeStrings()
{
    StringTable::Strings.clear();
    StringTable::StringIndex.clear();
    StringTable::StringCount = 0;
}

void LoadStringsFromText(const char* text)
{
    FreeStrings();
    std::vector<SLocalizedString> strings;
    // Entries by hash, to find the earlier entries that share a new entry's hash.
    std::unordered_map<uint32_t, std::vector<size_t>> byHash;
    // The line of each entry (from 1), for the messages about the file.
    std::vector<int> lines;
    int line = 1;
    size_t total_size = 0;
    const char* p = text;
    for (;;) {
        for (; IsSeparator(*p); ++p)
            line += *p == '\n' ? 1 : 0;
        if (*p == 0)
            break;
        // The identifier runs up to the first blank; a line feed does not end it.
        const char* id = p;
        const int idLine = line;
        for (; *p != ' ' && *p != 0; ++p)
            line += *p == '\n' ? 1 : 0;
        if (*p == 0) {
            ReportError("Unexpected end of file\nLine %d: the identifier '%.40s' has no text", idLine, id);
            break;  // keep the entries read so far
        }
        SLocalizedString entry;
        entry.Id.assign(id, p);
        ++p;  // the one blank
        const char* body = p;
        while (*p != '\n' && *p != 0)
            ++p;
        entry.Text.assign(body, p);
        entry.Hash = JenkinsHash(entry.Id);
        const uint32_t hash = entry.Hash;
        std::vector<size_t>& same = byHash[hash];
        for (size_t i : same) {
            if (hash == strings[i].Hash)
                ReportError("Line %d: the identifier '%s' has the same hash as '%s' in line %d", idLine,
                            entry.Id.c_str(), strings[i].Id.c_str(), lines[i]);
        }
        same.push_back(strings.size());
        lines.push_back(idLine);
        total_size += entry.Text.size() + 1;
        strings.push_back(std::move(entry));
    }
    BuildTable(strings, total_size);
}

void LoadStrings(const char* path)
{
    SErrorContext context("Loading strings from '%s'", path);
    FreeStrings();
    // Each failure names the file and, when it cannot be read, where it was looked for.
    Stream::StreamPtr file(IO::OpenFile(path));
    if (!file) {
        ReportError("%s", IO::DescribeUnreadable(path).c_str());
        return;
    }
    const uint32_t sz = file->Size();
    if (!sz) {
        ReportError("%s is empty", path);
        return;
    }
    // Zero-filled, so that after an ignored short read the text simply ends where the data did.
    std::unique_ptr<char[]> mem(new char[size_t(sz) + 1]());
    if (file->Read(mem.get(), sz) != sz) {
        file.reset();
        ReportError("%s", IO::DescribeUnreadable(path).c_str());
    }
    file.reset();
    LoadStringsFromText(mem.get());
}

const char* Localize(const char* text)
{
    using namespace StringTable;
    if (!text || text[0] != '$' || text[1] != '$')
        return text;
    const char* id = text + 2;
    const char* end = std::strchr(id, '$');
    if (!end || end[1] != '$')
        return text;
    const uint32_t hash = JenkinsHash(id, static_cast<size_t>(end - id));
    const auto it = std::lower_bound(StringIndex.begin(), StringIndex.end(), hash,
                                     [](const SIndexEntry& entry, uint32_t h) { return entry.Hash < h; });
    if (it == StringIndex.end() || it->Hash != hash)
        return text;
    return Strings.data() + it->Offset;
}

std::string LocalizeString(const std::string& text)
{
    return Localize(text.c_str());
}
