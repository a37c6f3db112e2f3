// Builders of music files for the tests and the fuzz seeds (a small ProTracker module), and the offline
// render of a music player.
#pragma once

#include "framework/sound/music_player.h"
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

// Decodes ahead and mixes `frames` stereo frames, as the decoder thread and the device would.
inline std::vector<int16_t> RenderMusic(Kit::MusicPlayer& player, Platform::AudioMixer& mixer, uint32_t frames)
{
    std::vector<int16_t> out(size_t(frames) * 2);
    for (uint32_t done = 0; done < frames;) {
        const uint32_t piece = std::min<uint32_t>(frames - done, 4096);
        player.Pump();
        mixer.Render(out.data() + size_t(done) * 2, piece);
        done += piece;
    }
    return out;
}

}  // namespace SoundTest
