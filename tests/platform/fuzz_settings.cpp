// Fuzz target: any settings file parses without crashing, what it keeps survives a save and reload, and the
// saved text grows at most linearly with the file (each byte of a value at most fourfold, as \xHH).
#include "platform/settings_store.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const size_t header = Platform::FormatSettings({}).size();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    Platform::SSettingsData first = Platform::ParseSettings(text, &errors);
    std::string saved = Platform::FormatSettings(first);
    // A deep key written once per level of its path grew with the square of its length.
    if (saved.size() > header + 4 * size + 8)
        std::abort();
    std::vector<std::string> again;
    Platform::SSettingsData second = Platform::ParseSettings(saved, &again);
    if (!again.empty() || Platform::FormatSettings(second) != saved)
        std::abort();
    return 0;
}
