// Builders of music files for the tests and the fuzz seeds: a small ProTracker module.
#pragma once

#include <cstdint>
#include <string>

namespace SoundTest {

// A 4-channel "M.K." module with `orders` orders over one pattern that plays a looping square wave on
// channel 1 at row 0.
inline std::string Mod(int orders)
{
    auto bigEndian16 = [](uint32_t v) { return std::string{char(v >> 8 & 0xFF), char(v & 0xFF)}; };
    std::string mod(20, '\0');  // title
    const uint32_t sampleWords = 32;
    for (int s = 0; s < 31; ++s) {
        std::string header(22, '\0');
        if (s == 0)
            header += bigEndian16(sampleWords) + char(0) + char(64) + bigEndian16(0) + bigEndian16(sampleWords);
        else
            header += bigEndian16(0) + char(0) + char(0) + bigEndian16(0) + bigEndian16(1);
        mod += header;
    }
    mod += char(orders);
    mod += char(127);
    std::string orderTable(128, '\0');
    mod += orderTable + "M.K.";
    std::string pattern(64 * 4 * 4, '\0');
    const uint32_t period = 428;  // C-2
    pattern[0] = char((period >> 8) & 0x0F);
    pattern[1] = char(period & 0xFF);
    pattern[2] = char(1 << 4);  // sample 1, no effect
    mod += pattern;
    for (uint32_t i = 0; i < sampleWords * 2; ++i)
        mod += char(i < sampleWords ? 100 : -100);
    return mod;
}

}  // namespace SoundTest
