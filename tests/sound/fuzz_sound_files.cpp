// Fuzz target: every sound-effect reader of the sound formats' table, on arbitrary bytes, gives a buffer or null
// and never crashes, leaks or allocates more than the input can fill.
#include "framework/sound/sound_formats.h"
#include "platform/audio_mixer.h"
#include "space/foundation/base/memory_stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::shared_ptr<Platform::AudioMixer> mixer = Platform::AudioMixer::Create();
    for (const SoundFormats::SFormat& format : SoundFormats::All()) {
        if (!format.mReadEffect)
            continue;
        auto buffer = format.mReadEffect(std::make_unique<Stream::MemoryStream>(data, size), mixer, "fuzz");
        if (buffer) {
            // Touch the first and the last byte, so that a short sample array shows under ASan.
            volatile uint8_t sink = buffer->Bytes()[0] ^ buffer->Bytes()[buffer->GetSize() - 1];
            (void)sink;
        }
    }
    return 0;
}
