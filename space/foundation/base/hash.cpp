// The one-at-a-time hash of names (archive lookup, string table).
#include "space/foundation/base/hash.h"

// Each byte is added, then mixed by shift-add and shift-xor, all wrapping modulo 2^32.
uint32_t JenkinsHash(const void* bytes, size_t length)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i) {
        h += p[i];
        h += h << 10;
        h ^= h >> 6;
    }
    // An empty input returns 0: every final step keeps 0.
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

uint32_t JenkinsHash(const std::string& text) { return JenkinsHash(text.data(), text.size()); }
