// File-backed store of named settings under key paths (the registry's role): one text file, keys and value
// names compared without regard to case, DWORD, string and binary values, every change (or batch of
// changes) saved atomically. The file is read once and again only when another program has replaced it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Value types; the numbers are the ones demo files store with each recorded registry answer.
enum ERegValueType : uint32_t {
    ERVT_None = 0,
    ERVT_String = 1,  // text with its terminating zero byte
    ERVT_Binary = 3,
    ERVT_Dword = 4,   // 32-bit little-endian number
};

struct SSettingValue {
    std::string mName;
    uint32_t mType = ERVT_None;
    std::vector<uint8_t> mData;
};

// An index of places in a list (keys, values) by a name without regard to ASCII case: open addressing over
// 32-bit places, each beside 32 bits of its name's hash, so that an entry costs 11 to 21 bytes whatever its name
// and a search looks at another entry's name only when those bits match. The caller hands the hash of what it
// looks for and says whether a place with that hash holds it.
class SettingsNameIndex {
public:
    // What Find answers when no place matches.
    static constexpr uint32_t kNone = UINT32_MAX;

    template <typename Matches>
    uint32_t Find(uint64_t hash, Matches matches) const;
    // Adds a place that is not in the index yet.
    void Add(uint64_t hash, uint32_t place);
    void Clear();

private:
    struct SSlot {
        uint32_t mPlace = kNone;
        uint32_t mHash = 0;
    };
    void Put(SSlot entry);

    std::vector<SSlot> mSlots;  // a power of two of them, at most three quarters taken
    size_t mCount = 0;
};

// One key: where its name lies in its data's names, its parent and its values in file order. A value is found by
// its name, without regard to ASCII case, through an index, so that a file of many values reads in time linear in
// its size. A key without values costs 24 bytes: a file of many one-letter levels ("[a\a\a...]", two bytes of
// the file each) makes one for each of them.
class SSettingKey {
public:
    // The parent of a key at the top.
    static constexpr size_t kNoParent = static_cast<size_t>(-1);

    SSettingKey(uint32_t nameAt, uint16_t nameLength, size_t parent);
    ~SSettingKey();
    SSettingKey(SSettingKey&&) noexcept;
    SSettingKey& operator=(SSettingKey&&) noexcept;

    // The parent's place in SSettingsData::Keys(), or kNoParent.
    size_t Parent() const { return mParent == kTop ? kNoParent : mParent; }
    // Whether the file holds a line for the key even when it has no values: a key line of the file named it, or
    // CreateKey made it. A key that only holds others is there through their lines.
    bool Listed() const { return mListed; }
    void List() { mListed = true; }
    const std::vector<SSettingValue>& Values() const;
    SSettingValue* FindValue(std::string_view name);
    const SSettingValue* FindValue(std::string_view name) const;
    // The value takes the place of the one of the same name (whose case it replaces too), or comes last.
    void PutValue(SSettingValue value);
    // False when there is no value of that name.
    bool EraseValue(std::string_view name);

private:
    friend class SSettingsData;
    static constexpr uint32_t kTop = UINT32_MAX;
    struct SValues;

    std::unique_ptr<SValues> mValues;  // null while the key has none
    uint32_t mNameAt;
    uint32_t mParent;
    uint16_t mNameLength;
    bool mListed = false;
};

// The whole contents of a settings file: keys in file order, each after its parent, found level by level
// through an index of their names under their parents. Each key keeps its own name only, once, among the names
// of all, so that a key of n levels costs time and memory linear in the length of its path, however deep.
class SSettingsData {
public:
    // How AddKey lists what it makes (SSettingKey::Listed): a key line of a file lists the key it names, while
    // its parents come from the line; CreateKey lists every level it makes, as each is a key of its own.
    enum EListing { EL_KeyOnly, EL_EveryNewLevel };

    // A deque: a key stays where it is while others are added, and a growing list of them is never copied.
    const std::deque<SSettingKey>& Keys() const { return mKeys; }
    // The last level of the key's path: "Product" of "SOFTWARE\Company\Product".
    std::string_view NameOf(const SSettingKey& key) const;
    // "SOFTWARE\Company\Product": the names of the key's levels from the top, separated by backslashes.
    std::string PathOf(const SSettingKey& key) const;
    SSettingKey* FindKey(const std::string& path);
    const SSettingKey* FindKey(const std::string& path) const;
    // Creates the key and every missing parent key; returns it (it stays valid while the data lives), or null
    // for a path that is empty or longer than kMaxSettingKeyPathBytes once normalised.
    SSettingKey* AddKey(const std::string& path, EListing listing);

private:
    // The place of the key of that name under the parent's place (SSettingKey::kTop for the top), `hash` being
    // FoldedHash(name, parent); SettingsNameIndex::kNone when there is none.
    uint32_t FindChild(uint32_t parent, std::string_view name, uint64_t hash) const;

    std::deque<SSettingKey> mKeys;
    std::string mNames;         // every key's name, one after another
    SettingsNameIndex mIndex;   // keys by their parent and their name
};

// The longest value the store keeps, in bytes of data: no setting needs more, and a longer one would make
// every start and save of the file slow. A longer value is refused when set and unreadable in a file.
inline constexpr uint32_t kMaxSettingValueBytes = 64 * 1024;

// The longest key path the store keeps, in bytes of its normalised form: the program's own keys are some tens of
// bytes. A path this long of one-letter levels (2,048 of them) made by CreateKey, every level a line of its own,
// still writes a file of about 4 MB. A longer path is refused when a key is made and unreadable in a file.
inline constexpr size_t kMaxSettingKeyPathBytes = 4 * 1024;

// The largest settings file the store reads, in bytes: the program writes about 1 KB, and the largest key CreateKey
// makes about 4 MB. Reading costs at most some 20 bytes of memory per byte of the file (a file of one-letter key
// levels), so about 160 MB at this size. A larger file is not read but kept aside as a damaged one is, and a save
// that would write one fails, so that what the store saves it reads back.
inline constexpr uint64_t kMaxSettingsFileBytes = 8 * 1024 * 1024;

// Parses a settings file's text. Lines end at LF, CR LF or CR alone, as editors write them, and a UTF-8 byte
// order mark before the first line is skipped. Lines that cannot be read (values longer than
// kMaxSettingValueBytes and key paths longer than kMaxSettingKeyPathBytes too) are skipped and described in
// `errors` ("line N: reason"); everything readable is kept.
SSettingsData ParseSettings(const std::string& text, std::vector<std::string>* errors);
// The text of a settings file, lines ending in LF: a key line for each key that is listed or has values, in
// the data's order, then its values.
std::string FormatSettings(const SSettingsData& data);

// Key paths are trimmed of separators at both ends and compared without regard to ASCII case.
std::string NormaliseKeyPath(const std::string& path);
// Whether two names are the same without regard to ASCII case, as keys and values are found.
bool SameName(std::string_view a, std::string_view b);

// What became of a settings file that could not be used: found damaged (or larger than kMaxSettingsFileBytes, or
// too large to hold in memory) and kept aside, or there but unreadable and left where it is, its saves held.
struct SSettingsFileReport {
    std::string mKeptAs;            // the name a damaged file was kept under; empty for an unreadable one
    std::string mUnreadableReason;  // the system's reason the file could not be read; empty for a damaged one
    std::vector<std::string> mProblems;  // what was wrong, one line each, naming the file
};

class SettingsStore {
public:
    enum EQueryResult { EQR_Ok, EQR_NotFound, EQR_MoreData };

    explicit SettingsStore(std::filesystem::path file);

    const std::filesystem::path& File() const { return mFile; }
    void SetFile(std::filesystem::path file);

    // Opening a key succeeds only when it exists (RegOpenKeyEx's role).
    bool KeyExists(const std::string& keyPath);
    // Creates the key with every missing level (RegCreateKeyEx's role); false when the path is empty or longer
    // than kMaxSettingKeyPathBytes, or the file cannot be written.
    [[nodiscard]] bool CreateKey(const std::string& keyPath);
    // Sets a value of an existing key; false when the key is missing, the value is longer than
    // kMaxSettingValueBytes or the file cannot be written.
    [[nodiscard]] bool SetValue(const std::string& keyPath, const std::string& name, uint32_t type, const void* data,
                  uint32_t size);
    // Copies the value into `data` (capacity `size` bytes). `size` becomes the value's size; when the
    // buffer is too small (or null) nothing is copied and EQR_MoreData is returned.
    EQueryResult QueryValue(const std::string& keyPath, const std::string& name, uint32_t& type, void* data,
                            uint32_t& size);
    [[nodiscard]] bool DeleteValue(const std::string& keyPath, const std::string& name);

    // Between BeginBatch and the matching EndBatch, changes stay in memory and are saved once, at the end
    // (the batch's changes then count as made when the key exists). EndBatch is false when that save failed.
    void BeginBatch();
    [[nodiscard]] bool EndBatch();

    // While held, the store changes nothing of its file: its changes stay in memory, where this process reads
    // them back, and every change answers as a saved one would (another copy of the program owns the file, or
    // the program does not know yet whether it may run, and what demos record of each write stays the same); a
    // damaged file is read as far as it goes but not kept aside, and not told. Letting go drops the changes kept
    // so; the file is read again at the next use, or at once when a damaged one waits to be kept aside. A file
    // that is there but cannot be read (no right to read it, a read error part way) holds the saves the same way
    // by itself, for as long as the store keeps that file: it is never written over.
    void HoldSaves(bool hold);

    // Forgets what was read of the file and every change kept back from it (held saves, an unreadable file's
    // hold, a damaged file kept aside), as the end of the program does: the next use reads the file afresh.
    void Forget();

    // The problems met by the last load or save, one line each; empty when all went well.
    const std::vector<std::string>& LastErrors() const { return mErrors; }

    // Once per file that could not be used, what the log and the player hear of it; false when there is
    // nothing new to tell.
    bool TakeFileReport(SSettingsFileReport& report);

    // Test hook: called after the first half of a save has been written to the temporary file, so a test
    // can end the process in the middle of a write.
    static void SetSaveInterruptHook(void (*hook)());

private:
    // What tells one version of the file from another: a save replaces the file, so its inode changes.
    struct SFileStamp {
        uint64_t mDevice = 0, mInode = 0, mSize = 0;
        int64_t mModifiedNs = 0;
        bool mExists = false;
        bool operator==(const SFileStamp&) const = default;
    };
    SFileStamp StampOfFile() const;
    // Makes mData the file's contents, reading the file when it is new or changed; true when it read.
    bool Refresh();
    void Load();
    // Reads the open file whole into `text`; false with mErrors told when it cannot be read or is too large.
    bool ReadText(FILE* file, std::string& text);
    // Moves the file, unread, aside as a damaged file is kept: what stands under its name is no file, or it is
    // too large to read. `problem` names the file and says why.
    void KeepUnreadAside(std::string problem);
    // The file is there but cannot be read (the system's `reason`, and `where` a read failed part way): it stays
    // where it is and its saves are held.
    void LeaveUnread(const std::string& reason, const std::string& where = {});
    // The report TakeFileReport hands out next, with the problems met so far.
    void Tell(std::string keptAs, std::string unreadableReason);
    bool SavesHeldForFile() const { return mSavesHeld || mUnreadable; }
    [[nodiscard]] bool Save();
    // What a change did to the loaded data.
    enum EChange { EC_Refused, EC_Same, EC_Changed };
    template <typename Change>
    [[nodiscard]] bool Modify(Change change);

    std::filesystem::path mFile;
    std::recursive_mutex mMutex;
    std::vector<std::string> mErrors;
    SSettingsData mData;
    bool mLoaded = false;
    bool mRewriteFile = false;  // the file held lines that could not be read
    SFileStamp mStamp;
    int mBatchDepth = 0;
    bool mBatchDirty = false;  // changes in memory that the file does not have (a batch's or held ones)
    bool mSavesHeld = false;
    bool mUnreadable = false;  // the file is there but could not be read: it is not saved over
    bool mBrokenFileKept = false;
    bool mKeepAsideWhenLetGo = false;  // a damaged file was met while held and left where it is
    std::optional<SSettingsFileReport> mTell;  // a report made that nobody was told of yet
};

// Holds a batch of changes of a store open for its lifetime (BeginBatch / EndBatch).
class SettingsBatch {
public:
    explicit SettingsBatch(SettingsStore& store) : mStore(store) { mStore.BeginBatch(); }
    ~SettingsBatch() { static_cast<void>(mStore.EndBatch()); }
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

private:
    SettingsStore& mStore;
};

// Where the settings of an application with the given registry key ("Company\Product") live:
// $KIT_SETTINGS_FILE when set, else $XDG_CONFIG_HOME (default ~/.config) + "/Company/Product/settings.ini".
std::filesystem::path DefaultSettingsFile(const std::string& registryKey);

// The process's store; its file starts as DefaultSettingsFile("") and is moved by the application once
// its registry key is known.
SettingsStore& UserSettings();

}  // namespace Platform
