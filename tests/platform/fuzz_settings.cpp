// Fuzz target: any settings file parses without crashing, and what it keeps survives a save and reload.
#include "platform/settings_store.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    Platform::SSettingsData first = Platform::ParseSettings(text, &errors);
    std::string saved = Platform::FormatSettings(first);
    std::vector<std::string> again;
    Platform::SSettingsData second = Platform::ParseSettings(saved, &again);
    if (!again.empty() || Platform::FormatSettings(second) != saved)
        std::abort();
    return 0;
}
