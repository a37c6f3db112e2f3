// Cost of the mixer per output frame: 32 looping voices of mixed formats (8/16 bits, mono/stereo, rates
// from 8000 to 48000 Hz, pitched), panned and attenuated, rendered into 44100 Hz stereo.
#include "platform/audio_mixer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_MixVoices(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    constexpr uint32_t kFrames = 1024;  // one device callback
    auto mixer = Platform::AudioMixer::Create();
    const uint32_t rates[] = {8000, 11025, 22050, 44100, 48000};
    std::vector<std::unique_ptr<Platform::SoundBuffer>> playing;
    for (int i = 0; i < voices; ++i) {
        const Platform::SWaveFormat format{static_cast<uint16_t>(1 + i % 2), rates[i % 5],
                                           static_cast<uint16_t>(i % 4 < 2 ? 16 : 8)};
        const uint32_t frames = 20000 + 977 * i;
        auto buffer = Platform::SoundBuffer::Create(mixer, format, frames * format.BlockAlign());
        void* data = nullptr;
        buffer->Lock(0, buffer->GetSize(), &data);
        auto* bytes = static_cast<uint8_t*>(data);
        for (uint32_t b = 0; b < buffer->GetSize(); ++b)
            bytes[b] = static_cast<uint8_t>(b * 37 + i);
        buffer->Unlock();
        buffer->SetVolume(-(i * 97 % 2000));
        buffer->SetPan(i * 613 % 20001 - 10000);
        buffer->SetFrequency(format.mSamplesPerSec + 150 * i);
        buffer->Play(true);
        playing.push_back(std::move(buffer));
    }
    std::vector<int16_t> out(kFrames * 2);
    for (auto _ : state) {
        mixer->Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are output frames: the report's time per item is the cost of one frame.
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_MixVoices)->Arg(1)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
