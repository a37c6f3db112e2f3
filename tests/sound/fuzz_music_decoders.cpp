// Fuzz target: every music decoder of the sound formats' table on arbitrary bytes open or refuse, and an
// opened one decodes, jumps and decodes again without crashing or reading outside its input.
#include "framework/sound/sound_formats.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const SoundFormats::SFormat& format : SoundFormats::All()) {
        if (!format.mOpenMusic)
            continue;
        MusicDecoders::DecoderPtr decoder = format.mOpenMusic(std::vector<uint8_t>(data, data + size), "fuzz");
        if (!decoder)
            continue;
        int16_t frames[1024 * 2];
        decoder->Read(frames, 1024);
        decoder->Seek(size > 0 ? data[0] * 4 : 1);
        decoder->Read(frames, 1024);
        decoder->Seek(0);
        decoder->Read(frames, 512);
    }
    return 0;
}
