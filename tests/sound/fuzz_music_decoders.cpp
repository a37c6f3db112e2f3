// Fuzz target: the music decoders (WAV, Ogg Vorbis, MP3, modules) on arbitrary bytes open or refuse, and an
// opened one decodes, jumps and decodes again without crashing or reading outside its input.
#include "framework/sound/music_decoders.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (auto open :
         {MusicDecoders::OpenWav, MusicDecoders::OpenOgg, MusicDecoders::OpenMp3, MusicDecoders::OpenModule}) {
        MusicDecoders::DecoderPtr decoder = open(std::vector<uint8_t>(data, data + size), "fuzz");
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
