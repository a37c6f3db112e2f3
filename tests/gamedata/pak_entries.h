// Where an entry's bytes lie in a built data archive, for tests that damage one entry of a copy of it.
#pragma once

#include <cstdint>
#include <string>

#include "kezpak/pak.h"
#include "space/foundation/base/byte_order.h"
#include "space/foundation/base/hash.h"

namespace GameDataTest {

// The offset of the packed data of a compressed file in an archive's bytes (its packed length, 4 bytes, then
// the LZMA properties and the stream); 0 when the archive does not hold the path as a compressed file.
inline uint32_t CompressedDataOffset(const std::string& pak, const std::string& path)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(pak.data());
    const uint32_t slots = ReadLittleU32(bytes + 5);
    const uint32_t table = ReadLittleU32(bytes + 13);
    const uint32_t hash = JenkinsHash(path.data(), path.size());
    for (uint32_t i = 0; i < slots; ++i) {
        const uint8_t* slot = bytes + table + static_cast<size_t>(i) * KezPak::kSlotSize;
        if (ReadLittleU32(slot) != hash)
            continue;
        const uint8_t* entry = bytes + ReadLittleU32(slot + 4);
        return (entry[0] & KezPak::kFlagCompressed) != 0 ? ReadLittleU32(entry + 9) : 0;
    }
    return 0;
}

}  // namespace GameDataTest
