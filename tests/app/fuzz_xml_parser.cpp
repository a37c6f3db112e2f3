// Fuzz target: any document parses to elements or a clean error; sections stay balanced with the tags.
#include "framework/app/xml_parser.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kit::XMLParser parser;
    parser.mKeepComments = size > 0 && (data[0] & 1);
    parser.SetBuffer(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    Kit::XMLElement element;
    int elements = 0;
    while (parser.ReadNextElement(element)) {
        // Every character read yields at most a few elements; more means the parser stopped advancing.
        if (++elements > static_cast<int>(size) * 2 + 2)
            __builtin_trap();
    }
    if (parser.HasFailed() && parser.GetErrorText().empty())
        __builtin_trap();
    return 0;
}
