// File-backed store of named settings under key paths (the registry's role): one text file, keys and value
// names compared without regard to case, DWORD, string and binary values, every change (or batch of
// changes) saved atomically. The file is read once and again only when another program has replaced it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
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

// One key: its own name, its parent and its values in file order. A value is found by its name, without regard
// to ASCII case, through an index, so that a file of many values reads in time linear in its size.
class SSettingKey {
public:
    // The parent of a key at the top.
    static constexpr size_t kNoParent = static_cast<size_t>(-1);

    SSettingKey(std::string name, size_t parent) : mName(std::move(name)), mParent(parent) {}

    // The last level of the key's path: "Product" of "SOFTWARE\Company\Product".
    const std::string& Name() const { return mName; }
    // The parent's place in SSettingsData::Keys(), or kNoParent.
    size_t Parent() const { return mParent; }
    // Whether the file holds a line for the key even when it has no values: a key line of the file named it, or
    // CreateKey made it. A key that only holds others is there through their lines.
    bool Listed() const { return mListed; }
    void List() { mListed = true; }
    const std::vector<SSettingValue>& Values() const { return mValues; }
    SSettingValue* FindValue(const std::string& name);
    const SSettingValue* FindValue(const std::string& name) const;
    // The value takes the place of the one of the same name (whose case it replaces too), or comes last.
    void PutValue(SSettingValue value);
    // False when there is no value of that name.
    bool EraseValue(const std::string& name);

private:
    std::string mName;
    size_t mParent;
    bool mListed = false;
    std::vector<SSettingValue> mValues;
    std::unordered_map<std::string, size_t> mIndex;  // lower-case name -> place in mValues
};

// The whole contents of a settings file: keys in file order, each after its parent, found level by level
// through an index of their names under their parents. Each key keeps its own name only, so that a key of n
// levels costs time and memory linear in the length of its path, however deep.
class SSettingsData {
public:
    // How AddKey lists what it makes (SSettingKey::Listed): a key line of a file lists the key it names, while
    // its parents come from the line; CreateKey lists every level it makes, as each is a key of its own.
    enum EListing { EL_KeyOnly, EL_EveryNewLevel };

    const std::vector<SSettingKey>& Keys() const { return mKeys; }
    // "SOFTWARE\Company\Product": the names of the key's levels from the top, separated by backslashes.
    std::string PathOf(const SSettingKey& key) const;
    SSettingKey* FindKey(const std::string& path);
    const SSettingKey* FindKey(const std::string& path) const;
    // Creates the key and every missing parent key; returns it (valid until the next AddKey), or null for a path
    // that is empty or longer than kMaxSettingKeyPathBytes once normalised.
    SSettingKey* AddKey(const std::string& path, EListing listing);

private:
    // A key's name under its parent, lower-case: what the index finds it by.
    struct SChildName {
        size_t mParent;
        std::string mFolded;
        bool operator==(const SChildName&) const = default;
    };
    struct SChildNameHash {
        size_t operator()(const SChildName& child) const noexcept;
    };

    std::vector<SSettingKey> mKeys;
    std::unordered_map<SChildName, size_t, SChildNameHash> mIndex;  // -> place in mKeys
};

// The longest value the store keeps, in bytes of data: no setting needs more, and a longer one would make
// every start and save of the file slow. A longer value is refused when set and unreadable in a file.
inline constexpr uint32_t kMaxSettingValueBytes = 64 * 1024;

// The longest key path the store keeps, in bytes of its normalised form: the program's own keys are some tens of
// bytes. A path this long of one-letter levels (2,048 of them) made by CreateKey, every level a line of its own,
// still writes a file of about 4 MB. A longer path is refused when a key is made and unreadable in a file.
inline constexpr size_t kMaxSettingKeyPathBytes = 4 * 1024;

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
bool SameName(const std::string& a, const std::string& b);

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

    // While held, the store saves nothing: its changes stay in memory, where this process reads them back, and
    // every change answers as a saved one would (another copy of the program owns the file, and what demos
    // record of each write stays the same). Letting go drops the changes kept so; the file is read again at
    // the next use.
    void HoldSaves(bool hold);
    bool SavesHeld();

    // The problems met by the last load or save, one line each; empty when all went well.
    const std::vector<std::string>& LastErrors() const { return mErrors; }

    // Once per file that was found damaged and kept aside: the name it was kept under and its problems
    // (for the log and the player). False when there is nothing new to tell.
    bool TakeBrokenFileReport(std::string& keptAs, std::vector<std::string>& problems);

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
    // Moves what stands under the file's name and is no file aside as a damaged file is kept.
    void KeepNonFileAside(const std::string& notAFile);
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
    bool mBrokenFileKept = false;
    std::string mBrokenKeptAs;  // set when a damaged file was kept and nobody was told yet
    std::vector<std::string> mBrokenProblems;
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
