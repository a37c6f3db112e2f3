// Settings file reading, writing and the atomic save (temporary file, fsync, rename) under a file lock.
#include "platform/settings_store.h"

#include "platform/ascii_case.h"
#include "platform/atomic_file.h"
#include "platform/crash_handler.h"
#include "platform/file_search.h"
#include "platform/folders.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

void (*gSaveInterruptHook)() = nullptr;

std::string Trim(const std::string& s)
{
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// Quotes a text with \\, \" and \xHH for control and non-ASCII bytes, so a line holds any bytes.
std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads a quoted text starting at `pos` (which holds the opening quote); `pos` ends past the closing one.
bool Unquote(const std::string& line, size_t& pos, std::string& out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size())
            return false;
        char e = line[pos];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x' && pos + 2 < line.size() && HexDigit(line[pos + 1]) >= 0 &&
                   HexDigit(line[pos + 2]) >= 0) {
            out += static_cast<char>(HexDigit(line[pos + 1]) * 16 + HexDigit(line[pos + 2]));
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& out)
{
    out.clear();
    std::string t = Trim(text);
    if (t.empty())
        return true;
    size_t pos = 0;
    for (;;) {
        while (pos < t.size() && t[pos] == ' ')
            ++pos;
        if (pos + 1 >= t.size() || HexDigit(t[pos]) < 0 || HexDigit(t[pos + 1]) < 0)
            return false;
        out.push_back(static_cast<uint8_t>(HexDigit(t[pos]) * 16 + HexDigit(t[pos + 1])));
        pos += 2;
        while (pos < t.size() && t[pos] == ' ')
            ++pos;
        if (pos == t.size())
            return true;
        if (t[pos] != ',')
            return false;
        ++pos;
    }
}

// Parses the part after '=' into a typed value.
bool ParseValueData(const std::string& text, SSettingValue& value, std::string& why)
{
    std::string t = Trim(text);
    if (t.rfind("dword:", 0) == 0) {
        std::string digits = t.substr(6);
        if (digits.empty() || digits.size() > 8) {
            why = "bad dword";
            return false;
        }
        uint32_t v = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0) {
                why = "bad dword";
                return false;
            }
            v = v * 16 + static_cast<uint32_t>(d);
        }
        value.mType = ERVT_Dword;
        value.mData = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                       static_cast<uint8_t>(v >> 24)};
        return true;
    }
    if (!t.empty() && t[0] == '"') {
        size_t pos = 0;
        std::string s;
        if (!Unquote(t, pos, s) || pos != t.size()) {
            why = "bad quoted text";
            return false;
        }
        value.mType = ERVT_String;
        value.mData.assign(s.begin(), s.end());
        value.mData.push_back(0);
        return true;
    }
    std::string bytes;
    if (t.rfind("hex:", 0) == 0) {
        value.mType = ERVT_Binary;
        bytes = t.substr(4);
    } else if (t.rfind("hex(", 0) == 0) {
        size_t close = t.find("):");
        if (close == std::string::npos || close == 4) {
            why = "bad value type";
            return false;
        }
        uint64_t type = 0;
        for (size_t i = 4; i < close; ++i) {
            if (t[i] < '0' || t[i] > '9' || type > 0xFFFFFFFFull / 10) {
                why = "bad value type";
                return false;
            }
            type = type * 10 + static_cast<uint64_t>(t[i] - '0');
        }
        if (type > 0xFFFFFFFFull) {
            why = "bad value type";
            return false;
        }
        value.mType = static_cast<uint32_t>(type);
        bytes = t.substr(close + 2);
    } else {
        why = "unknown value form";
        return false;
    }
    if (!ParseHexBytes(bytes, value.mData)) {
        why = "bad hex bytes";
        return false;
    }
    return true;
}

std::string FormatValueData(const SSettingValue& value)
{
    const std::vector<uint8_t>& d = value.mData;
    if (value.mType == ERVT_Dword && d.size() == 4) {
        char text[32];
        uint32_t v = static_cast<uint32_t>(d[0]) | static_cast<uint32_t>(d[1]) << 8 |
                     static_cast<uint32_t>(d[2]) << 16 | static_cast<uint32_t>(d[3]) << 24;
        std::snprintf(text, sizeof text, "dword:%08x", v);
        return text;
    }
    if (value.mType == ERVT_String && !d.empty() && d.back() == 0 &&
        std::memchr(d.data(), 0, d.size() - 1) == nullptr)
        return Quote(std::string(d.begin(), d.end() - 1));
    std::string out;
    if (value.mType == ERVT_Binary)
        out = "hex:";
    else
        out = "hex(" + std::to_string(value.mType) + "):";
    for (size_t i = 0; i < d.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", d[i]);
        if (i != 0)
            out += ',';
        out += hex;
    }
    return out;
}

// A hash of a name without regard to ASCII case (FNV-1a over the lower-case bytes, then mixed), under `seed`
// (a key's parent): names the same for SameName hash alike.
uint64_t FoldedHash(std::string_view name, uint64_t seed)
{
    uint64_t hash = 0xcbf29ce484222325ull ^ (seed * 0x9E3779B97F4A7C15ull);
    for (char c : name) {
        hash ^= static_cast<unsigned char>(LowerAscii(c));
        hash *= 0x100000001b3ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

// Calls level(name) for each level of a key path from the top, skipping the empty ones that repeated, leading
// and trailing separators make, while it returns true; false when it stopped.
template <typename Level>
bool ForEachKeyLevel(const std::string& path, Level level)
{
    for (size_t start = 0; start < path.size();) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start && !level(std::string_view(path).substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

// Why a normalised key path cannot be kept, or empty.
std::string KeyPathProblem(const std::string& path)
{
    if (path.empty())
        return "empty key path";
    if (path.size() > kMaxSettingKeyPathBytes)
        return "key path longer than " + std::to_string(kMaxSettingKeyPathBytes) + " bytes";
    return {};
}

// Gives the plain file `from` the second name `to`, replacing whatever was there (a link included, never
// its target); false, with nothing changed, where that cannot be done.
bool LinkOver(const std::string& from, const std::string& to)
{
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const std::string temp = to + ".tmp";
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
        return false;
    if (::link(from.c_str(), temp.c_str()) != 0)
        return false;
    if (std::rename(temp.c_str(), to.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::string NormaliseKeyPath(const std::string& path)
{
    size_t begin = path.find_first_not_of('\\');
    if (begin == std::string::npos)
        return {};
    size_t end = path.find_last_not_of('\\');
    std::string out;
    // Repeated separators collapse into one, as empty key names do not exist.
    for (size_t i = begin; i <= end; ++i)
        if (path[i] != '\\' || path[i - 1] != '\\')
            out += path[i];
    return out;
}

template <typename Matches>
uint32_t SettingsNameIndex::Find(uint64_t hash, Matches matches) const
{
    if (mSlots.empty())
        return kNone;
    const uint32_t bits = static_cast<uint32_t>(hash);
    const size_t mask = mSlots.size() - 1;
    for (size_t slot = bits & mask;; slot = (slot + 1) & mask) {
        const SSlot& entry = mSlots[slot];
        if (entry.mPlace == kNone || (entry.mHash == bits && matches(entry.mPlace)))
            return entry.mPlace;
    }
}

void SettingsNameIndex::Add(uint64_t hash, uint32_t place)
{
    // At most three quarters of the slots are taken, so that a search soon meets an empty one; growing, the
    // entries move by the hash bits they keep, without a look at their names.
    if ((mCount + 1) * 4 > mSlots.size() * 3) {
        std::vector<SSlot> old(std::max<size_t>(16, mSlots.size() * 2));
        old.swap(mSlots);
        for (const SSlot& entry : old)
            if (entry.mPlace != kNone)
                Put(entry);
    }
    Put({place, static_cast<uint32_t>(hash)});
    ++mCount;
}

void SettingsNameIndex::Put(SSlot entry)
{
    const size_t mask = mSlots.size() - 1;
    size_t slot = entry.mHash & mask;
    while (mSlots[slot].mPlace != kNone)
        slot = (slot + 1) & mask;
    mSlots[slot] = entry;
}

void SettingsNameIndex::Clear()
{
    mSlots.clear();
    mCount = 0;
}

// A key's values in file order and their index by name.
struct SSettingKey::SValues {
    std::vector<SSettingValue> mList;
    SettingsNameIndex mIndex;

    uint32_t Find(std::string_view name) const
    {
        return mIndex.Find(FoldedHash(name, 0), [&](uint32_t place) { return SameName(mList[place].mName, name); });
    }
    void Index(uint32_t place) { mIndex.Add(FoldedHash(mList[place].mName, 0), place); }
};

SSettingKey::SSettingKey(uint32_t nameAt, uint16_t nameLength, size_t parent)
    : mNameAt(nameAt), mParent(parent == kNoParent ? kTop : static_cast<uint32_t>(parent)), mNameLength(nameLength)
{
}

SSettingKey::~SSettingKey() = default;
SSettingKey::SSettingKey(SSettingKey&&) noexcept = default;
SSettingKey& SSettingKey::operator=(SSettingKey&&) noexcept = default;

const std::vector<SSettingValue>& SSettingKey::Values() const
{
    static const std::vector<SSettingValue> none;
    return mValues ? mValues->mList : none;
}

SSettingValue* SSettingKey::FindValue(std::string_view name)
{
    const uint32_t place = mValues ? mValues->Find(name) : SettingsNameIndex::kNone;
    return place == SettingsNameIndex::kNone ? nullptr : &mValues->mList[place];
}

const SSettingValue* SSettingKey::FindValue(std::string_view name) const
{
    return const_cast<SSettingKey*>(this)->FindValue(name);
}

void SSettingKey::PutValue(SSettingValue value)
{
    if (SSettingValue* existing = FindValue(value.mName)) {
        *existing = std::move(value);
        return;
    }
    if (!mValues)
        mValues = std::make_unique<SValues>();
    mValues->mList.push_back(std::move(value));
    mValues->Index(static_cast<uint32_t>(mValues->mList.size() - 1));
}

bool SSettingKey::EraseValue(std::string_view name)
{
    const uint32_t place = mValues ? mValues->Find(name) : SettingsNameIndex::kNone;
    if (place == SettingsNameIndex::kNone)
        return false;
    mValues->mList.erase(mValues->mList.begin() + static_cast<std::ptrdiff_t>(place));
    // The places after it moved: the index is made again, as long as the erase itself takes.
    mValues->mIndex.Clear();
    for (uint32_t i = 0; i < mValues->mList.size(); ++i)
        mValues->Index(i);
    return true;
}

std::string_view SSettingsData::NameOf(const SSettingKey& key) const
{
    return std::string_view(mNames).substr(key.mNameAt, key.mNameLength);
}

std::string SSettingsData::PathOf(const SSettingKey& key) const
{
    std::vector<std::string_view> names;
    size_t length = 0;
    for (const SSettingKey* level = &key;; level = &mKeys[level->Parent()]) {
        names.push_back(NameOf(*level));
        length += names.back().size() + 1;
        if (level->Parent() == SSettingKey::kNoParent)
            break;
    }
    std::string path;
    path.reserve(length);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty())
            path += '\\';
        path += *name;
    }
    return path;
}

uint32_t SSettingsData::FindChild(uint32_t parent, std::string_view name, uint64_t hash) const
{
    return mIndex.Find(hash, [&](uint32_t candidate) {
        const SSettingKey& key = mKeys[candidate];
        return key.mParent == parent && SameName(NameOf(key), name);
    });
}

SSettingKey* SSettingsData::FindKey(const std::string& path)
{
    uint32_t place = SSettingKey::kTop;
    const bool found = ForEachKeyLevel(path, [&](std::string_view name) {
        place = FindChild(place, name, FoldedHash(name, place));
        return place != SettingsNameIndex::kNone;
    });
    return found && place != SSettingKey::kTop ? &mKeys[place] : nullptr;
}

const SSettingKey* SSettingsData::FindKey(const std::string& path) const
{
    return const_cast<SSettingsData*>(this)->FindKey(path);
}

SSettingKey* SSettingsData::AddKey(const std::string& path, EListing listing)
{
    // Places and name offsets are 32-bit: a store that would pass them (some 4 GB of names) takes no more keys.
    if (!KeyPathProblem(NormaliseKeyPath(path)).empty() || mKeys.size() >= SettingsNameIndex::kNone - 1 ||
        mNames.size() + path.size() > UINT32_MAX)
        return nullptr;
    // Level by level from the top, each looked up once under its parent: no level stores or indexes the path
    // above it, and no call nests per level.
    uint32_t place = SSettingKey::kTop;
    ForEachKeyLevel(path, [&](std::string_view name) {
        const uint32_t parent = place;
        const uint64_t hash = FoldedHash(name, parent);
        place = FindChild(parent, name, hash);
        if (place == SettingsNameIndex::kNone) {
            place = static_cast<uint32_t>(mKeys.size());
            mKeys.emplace_back(static_cast<uint32_t>(mNames.size()), static_cast<uint16_t>(name.size()),
                               parent == SSettingKey::kTop ? SSettingKey::kNoParent : parent);
            mNames += name;
            if (listing == EL_EveryNewLevel)
                mKeys.back().List();
            mIndex.Add(hash, place);
        }
        return true;
    });
    if (listing == EL_KeyOnly)
        mKeys[place].List();
    return &mKeys[place];
}

SSettingsData ParseSettings(const std::string& text, std::vector<std::string>* errors)
{
    SSettingsData data;
    SSettingKey* current = nullptr;
    // A UTF-8 byte order mark, which some editors put before the first line, is no part of it.
    size_t lineStart = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        if (errors)
            errors->push_back("line " + std::to_string(lineNumber) + ": " + why);
    };
    while (lineStart < text.size()) {
        // LF, CR LF and CR alone each end a line.
        size_t lineEnd = text.find_first_of("\r\n", lineStart);
        size_t next = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        else if (text[lineEnd] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        std::string line = Trim(text.substr(lineStart, lineEnd - lineStart));
        lineStart = next;
        ++lineNumber;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            if (line.back() != ']') {
                fail("key line without ']'");
                current = nullptr;
                continue;
            }
            const std::string path = NormaliseKeyPath(line.substr(1, line.size() - 2));
            if (const std::string why = KeyPathProblem(path); !why.empty()) {
                fail(why);
                current = nullptr;
                continue;
            }
            // Keys keep the order of the file; a repeated key continues the first one.
            current = data.AddKey(path, SSettingsData::EL_KeyOnly);
            continue;
        }
        if (!current) {
            fail("value outside a key");
            continue;
        }
        SSettingValue value;
        size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!Unquote(line, pos, value.mName)) {
            fail("bad value name");
            continue;
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= line.size() || line[pos] != '=') {
            fail("missing '='");
            continue;
        }
        std::string why;
        if (!ParseValueData(line.substr(pos + 1), value, why)) {
            fail(why);
            continue;
        }
        if (value.mData.size() > kMaxSettingValueBytes) {
            fail("value longer than " + std::to_string(kMaxSettingValueBytes) + " bytes");
            continue;
        }
        // Only a key line adds keys (and may move them), and it sets `current` again.
        current->PutValue(std::move(value));
    }
    return data;
}

std::string FormatSettings(const SSettingsData& data)
{
    std::string out = "; Settings. Keys and value names ignore case. Values: dword:hex, \"text\", hex:bytes.\n";
    for (const SSettingKey& key : data.Keys()) {
        // A key that only holds others comes back from their lines: a line for each level of a deep key would
        // repeat its path once per level.
        if (!key.Listed() && key.Values().empty())
            continue;
        out += "\n[" + data.PathOf(key) + "]\n";
        for (const SSettingValue& value : key.Values()) {
            out += value.mName.empty() ? std::string("@") : Quote(value.mName);
            out += "=" + FormatValueData(value) + "\n";
        }
    }
    return out;
}

SettingsStore::SettingsStore(std::filesystem::path file) : mFile(std::move(file)) {}

void SettingsStore::SetFile(std::filesystem::path file)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (file == mFile)
        return;
    mBrokenFileKept = false;
    mKeepAsideWhenLetGo = false;
    mLoaded = false;
    // An unreadable file's hold, and what was kept back from it, belong to that file.
    mUnreadable = false;
    if (mBatchDepth == 0)
        mBatchDirty = false;
    mFile = std::move(file);
}

void SettingsStore::SetSaveInterruptHook(void (*hook)())
{
    gSaveInterruptHook = hook;
}

SettingsStore::SFileStamp SettingsStore::StampOfFile() const
{
    struct stat st {};
    if (::stat(mFile.c_str(), &st) != 0)
        return {};
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, true};
}

bool SettingsStore::Refresh()
{
    // Changes not saved yet (a batch's, or held ones) are the store's newest state.
    if (mBatchDirty)
        return false;
    const SFileStamp stamp = StampOfFile();
    if (mLoaded && stamp == mStamp)
        return false;
    mStamp = stamp;
    Load();
    mLoaded = true;
    return true;
}

void SettingsStore::Load()
{
    mErrors.clear();
    mData = {};
    mRewriteFile = false;
    std::string notAFile;
    FilePtr file(OpenFileForReading(mFile.c_str(), &notAFile));
    if (!file) {
        const int code = errno;
        // A FIFO (which would hold the start until someone writes into it), a folder or a device under the
        // name is no settings file: it goes aside as a damaged file does, and the settings start afresh.
        if (!notAFile.empty())
            KeepUnreadAside(mFile.string() + " is " + notAFile);
        // Missing is the one refusal that means no file: the first start. Any other (no right to read it, an
        // I/O error, a name the system takes no longer) leaves a file of the player's that must not be replaced.
        else if (code != ENOENT && code != ENOTDIR)
            LeaveUnread(std::strerror(code));
        return;
    }
    std::string text;
    // A file read whole can still be too much to hold, parsed: that is this file's failure, kept aside as a
    // damaged one, never the program's end.
    try {
        if (!ReadText(file.get(), text))
            return;
        file.reset();
        mData = ParseSettings(text, &mErrors);
    } catch (const std::bad_alloc&) {
        mData = {};
        mErrors.clear();
        const size_t size = text.size();
        text = std::string();
        KeepUnreadAside(mFile.string() + " cannot be held in memory (" + std::to_string(size) + " bytes read)");
        return;
    }
    // A damaged file is replaced by what could be read at the next change, even one that sets what it holds.
    mRewriteFile = !mErrors.empty();
    if (mErrors.empty())
        return;
    for (std::string& e : mErrors)
        e = mFile.string() + " " + e;
    if (mBrokenFileKept)
        return;
    if (mSavesHeld) {
        mKeepAsideWhenLetGo = true;
        return;
    }
    // Keep the unreadable original beside the store before a save can replace it; a link planted under
    // that name is replaced, not written through. A second name for the file itself costs no copy and no
    // flush (a large file kept by a copy would wait for the disk at every such start).
    const std::string keptAs = mFile.string() + ".broken";
    std::string error;
    mBrokenFileKept = LinkOver(mFile.string(), keptAs) || WriteFileAtomically(keptAs, text, &error);
    if (!mBrokenFileKept) {
        mErrors.push_back(error);
        return;
    }
    Tell(keptAs, {});
}

bool SettingsStore::ReadText(FILE* file, std::string& text)
{
    // The size is looked at before anything is read: a file of hundreds of megabytes was read whole first.
    uint64_t size = 0;
    const std::string bound = std::to_string(kMaxSettingsFileBytes);
    if (GetOpenFileSize(file, size) && size > kMaxSettingsFileBytes) {
        KeepUnreadAside(mFile.string() + " has " + std::to_string(size) + " bytes, more than the " + bound +
                        " a settings file may have: it is not read");
        return false;
    }
    // Read straight into the text, 64 KiB at a time: a buffer of that size on the stack alone would
    // overflow the main thread's stack under a small stack limit (ulimit -s 64). One byte past the bound
    // shows a file that grew while it was read.
    constexpr size_t kReadPiece = 64 * 1024;
    text.reserve(static_cast<size_t>(size) + kReadPiece);
    while (text.size() <= kMaxSettingsFileBytes) {
        const size_t before = text.size();
        text.resize(before + kReadPiece);
        const size_t n = std::fread(text.data() + before, 1, kReadPiece, file);
        const int code = errno;
        text.resize(before + n);
        // A read that fails part way is no end of the file: what was read is not all the player's settings.
        if (std::ferror(file)) {
            LeaveUnread(std::strerror(code), " after " + std::to_string(text.size()) + " bytes");
            return false;
        }
        if (n == 0)
            return true;
    }
    KeepUnreadAside(mFile.string() + " grew past the " + bound + " bytes a settings file may have while it was read: "
                    "it is not read");
    return false;
}

void SettingsStore::KeepUnreadAside(std::string problem)
{
    mErrors.push_back(std::move(problem));
    if (mBrokenFileKept)
        return;
    if (mSavesHeld) {
        mKeepAsideWhenLetGo = true;
        return;
    }
    // Moved, not copied: nothing is read from it, and the name is free for the next save.
    const std::string keptAs = mFile.string() + ".broken";
    if (std::rename(mFile.c_str(), keptAs.c_str()) != 0) {
        mErrors.push_back("cannot keep it as " + keptAs + ": " + std::strerror(errno));
        return;
    }
    mBrokenFileKept = true;
    Tell(keptAs, {});
}

void SettingsStore::LeaveUnread(const std::string& reason, const std::string& where)
{
    mErrors.push_back(mFile.string() + " cannot be read: " + reason + where);
    // Told once: the file stays unread, and unsaved, for as long as the store keeps it.
    if (mUnreadable)
        return;
    mUnreadable = true;
    Tell({}, reason);
}

void SettingsStore::Tell(std::string keptAs, std::string unreadableReason)
{
    mTell = SSettingsFileReport{std::move(keptAs), std::move(unreadableReason), mErrors};
}

bool SettingsStore::TakeFileReport(SSettingsFileReport& report)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (!mTell)
        return false;
    report = std::move(*mTell);
    mTell.reset();
    return true;
}

bool SettingsStore::Save()
{
    // A run that crashed saves nothing (the crash hook's mute among it): what it holds may be what the fault
    // broke. The change stays in memory, as a held save's does.
    if (CrashBeingReported()) {
        mBatchDirty = true;
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(mFile.parent_path(), ec);
    FileLock fileLock(mFile.string());
    const std::string temp = mFile.string() + ".tmp";
    const std::string text = FormatSettings(mData);
    if (text.size() > kMaxSettingsFileBytes) {
        mErrors.push_back("cannot save " + mFile.string() + ": the settings take " + std::to_string(text.size()) +
                          " bytes, more than the " + std::to_string(kMaxSettingsFileBytes) + " it would read back");
        mLoaded = false;
        return false;
    }
    const int fd = CreateTemporaryBeside(mFile.string(), 0600);
    if (fd < 0) {
        mErrors.push_back("cannot write " + temp + ": " + std::strerror(errno));
        // What the file holds is read again at the next use: the change that failed is not kept.
        mLoaded = false;
        return false;
    }
    size_t half = text.size() / 2;
    bool ok = WriteAllBytes(fd, text.data(), half);
    if (ok && gSaveInterruptHook)
        gSaveInterruptHook();
    ok = ok && WriteAllBytes(fd, text.data() + half, text.size() - half);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), mFile.c_str()) != 0) {
        mErrors.push_back("cannot save " + mFile.string() + ": " + std::strerror(errno));
        ::unlink(temp.c_str());
        // What the file holds is read again at the next use: the change that failed is not kept.
        mLoaded = false;
        return false;
    }
    SyncFolderOf(mFile.string());
    mStamp = StampOfFile();
    mRewriteFile = false;
    return true;
}

template <typename Change>
bool SettingsStore::Modify(Change change)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (!Refresh())
        mErrors.clear();
    const EChange result = change(mData);
    if (result == EC_Refused)
        return false;
    // A change to what the file holds already writes nothing: a copy of the program that only sets what
    // it read (and then ends at its single-copy check) leaves the running copy's file alone.
    if (result == EC_Same && !mRewriteFile)
        return true;
    if (mBatchDepth > 0 || SavesHeldForFile()) {
        mBatchDirty = true;
        return true;
    }
    return Save();
}

void SettingsStore::BeginBatch()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    ++mBatchDepth;
}

bool SettingsStore::EndBatch()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mBatchDepth == 0 || --mBatchDepth > 0 || !mBatchDirty || SavesHeldForFile())
        return true;
    mBatchDirty = false;
    return Save();
}

void SettingsStore::HoldSaves(bool hold)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (hold == mSavesHeld)
        return;
    mSavesHeld = hold;
    if (hold)
        return;
    // What was kept back is never saved: the file, as the other copy left it, is read again. An unreadable file
    // keeps its own hold, and with it what was kept back from it.
    if (mBatchDirty && !mUnreadable) {
        mBatchDirty = false;
        mLoaded = false;
    }
    // The damaged file met while held is read again and kept aside now, and told.
    if (mKeepAsideWhenLetGo) {
        mKeepAsideWhenLetGo = false;
        mLoaded = false;
        Refresh();
    }
}

void SettingsStore::Forget()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mSavesHeld = false;
    mUnreadable = false;
    mBatchDirty = false;
    mBrokenFileKept = false;
    mKeepAsideWhenLetGo = false;
    mTell.reset();
    mLoaded = false;
    mData = {};
    mErrors.clear();
}

bool SettingsStore::KeyExists(const std::string& keyPath)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (NormaliseKeyPath(keyPath).empty())
        return false;
    Refresh();
    return mData.FindKey(keyPath) != nullptr;
}

bool SettingsStore::CreateKey(const std::string& keyPath)
{
    const std::string path = NormaliseKeyPath(keyPath);
    if (path.empty())
        return false;
    if (path.size() > kMaxSettingKeyPathBytes) {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        mErrors = {"key path of " + std::to_string(path.size()) + " bytes refused: the longest kept is " +
                   std::to_string(kMaxSettingKeyPathBytes) + " bytes"};
        return false;
    }
    return Modify([&](SSettingsData& data) {
        if (data.FindKey(path))
            return EC_Same;
        data.AddKey(path, SSettingsData::EL_EveryNewLevel);
        return EC_Changed;
    });
}

bool SettingsStore::SetValue(const std::string& keyPath, const std::string& name, uint32_t type, const void* data,
                             uint32_t size)
{
    if (size > 0 && !data)
        return false;
    if (size > kMaxSettingValueBytes) {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        mErrors = {"value " + name + " of " + std::to_string(size) + " bytes refused: the longest kept is " +
                   std::to_string(kMaxSettingValueBytes) + " bytes"};
        return false;
    }
    return Modify([&](SSettingsData& settings) {
        SSettingKey* key = settings.FindKey(keyPath);
        if (!key)
            return EC_Refused;
        SSettingValue value{name, type, {}};
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        if (size > 0)
            value.mData.assign(bytes, bytes + size);
        // A name written in another case is a change: the new case is kept.
        const SSettingValue* existing = key->FindValue(name);
        if (existing && existing->mName == name && existing->mType == type && existing->mData == value.mData)
            return EC_Same;
        key->PutValue(std::move(value));
        return EC_Changed;
    });
}

SettingsStore::EQueryResult SettingsStore::QueryValue(const std::string& keyPath, const std::string& name,
                                                      uint32_t& type, void* data, uint32_t& size)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    Refresh();
    SSettingKey* key = mData.FindKey(keyPath);
    const SSettingValue* value = key ? key->FindValue(name) : nullptr;
    if (!value)
        return EQR_NotFound;
    uint32_t capacity = size;
    type = value->mType;
    size = static_cast<uint32_t>(value->mData.size());
    if (capacity < size || (size > 0 && !data))
        return EQR_MoreData;
    if (size > 0)
        std::memcpy(data, value->mData.data(), size);
    return EQR_Ok;
}

bool SettingsStore::DeleteValue(const std::string& keyPath, const std::string& name)
{
    return Modify([&](SSettingsData& settings) {
        SSettingKey* key = settings.FindKey(keyPath);
        return key && key->EraseValue(name) ? EC_Changed : EC_Refused;
    });
}

std::filesystem::path DefaultSettingsFile(const std::string& registryKey)
{
    if (const char* file = std::getenv("KIT_SETTINGS_FILE"); file && *file)
        return file;
    std::filesystem::path base = ConfigHome();
    if (base.empty())
        base = ".config";
    std::string key = NormaliseKeyPath(registryKey);
    if (key.empty())
        return base / "kitapp" / "settings.ini";
    // Each key level is one folder; ".." and "." levels are not allowed to leave the config folder.
    size_t start = 0;
    while (start <= key.size()) {
        size_t sep = key.find('\\', start);
        if (sep == std::string::npos)
            sep = key.size();
        std::string part = key.substr(start, sep - start);
        if (part != "." && part != ".." && part.find('/') == std::string::npos)
            base /= part;
        start = sep + 1;
    }
    return base / "settings.ini";
}

SettingsStore& UserSettings()
{
    static SettingsStore store(DefaultSettingsFile(""));
    return store;
}

}  // namespace Platform
