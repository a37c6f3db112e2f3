// Fuzz target: the language file reader on arbitrary bytes, then lookups in the table it built and values
// formatted into its translations.
#include <cstddef>
#include <cstdint>
#include <string>

#include "space/foundation/localize.h"
#include "space/foundation/translated_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    LoadStringsFromText(text.c_str());
    // Every identifier of the input must find a text inside the table.
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ' || text[i] == '\n') {
            const std::string query = "$$" + text.substr(start, i - start) + "$$";
            const char* result = Localize(query.c_str());
            if (result != query.c_str()) {
                const char* begin = StringTable::Strings.data();
                if (result < begin || result >= begin + StringTable::Strings.size())
                    __builtin_trap();
            }
            start = i + 1;
        }
    }
    // A translation that asks for other values than its fallback must never be handed them.
    const std::string counted = FormatTranslated("$$COUNT_OF$$%d/%d", 3, 7);
    const std::string named = FormatTranslated("$$OUT_WORLD_3$$%s met God", "pilot");
    if (counted.size() >= kTranslatedFormatBytes || named.size() >= kTranslatedFormatBytes)
        __builtin_trap();
    FreeStrings();
    return 0;
}
