// Fuzz target: the settings store over a file of arbitrary bytes. Reading answers what the text holds; a
// change keeps an unreadable original byte for byte as "<file>.broken", saves everything readable plus the
// change, and leaves no temporary file behind.
#include "platform/settings_store.h"
#include "tests/support/fuzz_folder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The change the target makes, applied to the parsed text as the store applies it to the loaded data.
void ApplyChange(Platform::SSettingsData& data, const std::string& key, const std::string& name,
                 const std::vector<uint8_t>& bytes)
{
    data.AddKey(key, Platform::SSettingsData::EL_EveryNewLevel)->PutValue({name, Platform::ERVT_Binary, bytes});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In memory: every change is saved and synced.
    static const fs::path folder = FuzzLua::MemoryFolder("settings_store");
    static const fs::path file = folder / "settings.ini";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    std::vector<std::string> errors;
    Platform::SSettingsData expected = Platform::ParseSettings(text, &errors);
    Platform::SettingsStore store(file);

    // The values of the first keys read back (a long file would only slow every input down): asked for
    // their size first, then read into a buffer large enough.
    for (size_t k = 0; k < std::min<size_t>(expected.Keys().size(), 4); ++k) {
        const Platform::SSettingKey& key = expected.Keys()[k];
        const std::string path = expected.PathOf(key);
        if (!store.KeyExists(path))
            __builtin_trap();
        for (const Platform::SSettingValue& value : key.Values()) {
            uint32_t type = 0;
            uint32_t bytes = 0;
            if (store.QueryValue(path, value.mName, type, nullptr, bytes) == Platform::SettingsStore::EQR_NotFound)
                __builtin_trap();
            std::vector<uint8_t> buffer(bytes + 1);
            bytes = uint32_t(buffer.size());
            if (store.QueryValue(path, value.mName, type, buffer.data(), bytes) != Platform::SettingsStore::EQR_Ok)
                __builtin_trap();
        }
    }

    // A change: the store loads, keeps a broken original aside, applies it and saves.
    const std::string keyPath = "Software\\Fuzz";
    const std::vector<uint8_t> change(data, data + std::min<size_t>(size, 8));
    const bool created = store.CreateKey(keyPath);
    const bool set = created && store.SetValue(keyPath, "Last", Platform::ERVT_Binary, change.data(), uint32_t(change.size()));
    if (!set)
        __builtin_trap();  // the folder is writable: a change to it is saved
    ApplyChange(expected, keyPath, "Last", change);
    if (ReadFile(file) != Platform::FormatSettings(expected))
        __builtin_trap();
    const fs::path broken = file.string() + ".broken";
    if (!errors.empty() && ReadFile(broken) != text)
        __builtin_trap();
    if (errors.empty() && fs::exists(broken))
        __builtin_trap();
    if (fs::exists(file.string() + ".tmp"))
        __builtin_trap();
    return 0;
}
