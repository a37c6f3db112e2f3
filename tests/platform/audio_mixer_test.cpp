// The sound output: buffers refused and accepted, volume and pan gains, resampling, looping and ending,
// duplicates outliving their source, the limiter on the sum, the master volume, the device's callback and
// rendering on one thread while voices change on another.
#include "platform/audio_mixer.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Platform::SoundBuffer;
using Platform::SWaveFormat;

// A buffer filled with 16-bit samples (interleaved when stereo).
std::unique_ptr<SoundBuffer> Buffer16(const std::shared_ptr<Platform::AudioMixer>& mixer, uint16_t channels,
                                      uint32_t rate, const std::vector<int16_t>& samples)
{
    // The byte count is samples.size() * 2 because each 16-bit sample takes two bytes; three
    // stereo samples would ask for 6 bytes, which the format table below refuses as half a frame.
    auto buffer = SoundBuffer::Create(mixer, SWaveFormat{channels, rate, 16},
                                      static_cast<uint32_t>(samples.size() * 2));
    void* data = nullptr;
    // The && short-circuits, so a refused buffer is never locked and data stays null. The helper
    // then returns null instead of copying through a null pointer.
    EXPECT_TRUE(buffer && buffer->Lock(0, buffer->GetSize(), &data));
    if (!data)
        return nullptr;
    std::memcpy(data, samples.data(), samples.size() * 2);
    EXPECT_TRUE(buffer->Unlock());
    return buffer;
}

// The output is interleaved stereo, two int16 per frame, so 16 frames fill 32 samples. It is
// prefilled with 12345 so that any sample the mixer leaves unwritten stands out against the
// expected values.
std::vector<int16_t> Render(Platform::AudioMixer& mixer, uint32_t frames)
{
    std::vector<int16_t> out(frames * 2, 12345);
    mixer.Render(out.data(), frames);
    return out;
}

// By these cases, a buffer is made only for 1 or 2 channels at 8 or 16 bits, with a rate from 100
// to 100000 inclusive. Its size must be a nonzero whole number of frames and no larger than
// kBufferBytesMax. For example, 3 bytes of mono 16-bit and 6 bytes of stereo 16-bit are refused.
TEST(AudioMixer, BuffersOutsideTheFormatsAndSizesAreRefused)
{
    auto mixer = Platform::AudioMixer::Create();
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        uint32_t bytes;
        bool made;
    } cases[] = {
        {1, 22050, 16, 2, true},        {2, 44100, 8, 2, true},          {2, 100, 16, 4, true},
        {1, 100000, 8, 1, true},        {0, 22050, 16, 2, false},        {3, 22050, 16, 6, false},
        {6, 22050, 16, 12, false},      {1, 22050, 12, 2, false},        {1, 22050, 24, 3, false},
        {1, 99, 16, 2, false},          {1, 100001, 16, 2, false},       {1, 0, 16, 2, false},
        {1, 22050, 16, 0, false},       {1, 22050, 16, 3, false},        {2, 22050, 16, 6, false},
        {1, 22050, 8, Platform::kBufferBytesMax + 1, false},
    };
    for (const Case& c : cases) {
        // The streamed message names the case, so a failure shows which row broke.
        auto buffer = SoundBuffer::Create(mixer, SWaveFormat{c.channels, c.rate, c.bits}, c.bytes);
        EXPECT_EQ(buffer != nullptr, c.made) << c.channels << " ch " << c.rate << " Hz " << c.bits << " bits "
                                             << c.bytes << " bytes";
    }
}

TEST(AudioMixer, VolumeAndPanSetTheGainOfEachSide)
{
    // 22050 Hz mono played at 44100 Hz: even output frames fall on source frames, odd ones halfway.
    const std::vector<int16_t> source = {0, 1000, -2000, 30000, -30000, 77, 5, -5};
    // A gain is 10^(value / 2000); for example, -605 gives about 0.498. A positive pan lowers the
    // left side by the same law and a negative pan the right. The volume and the opposite side's
    // pan add, so {-1000, -2000} leaves the right at 10^(-3000 / 2000), about 0.032. A volume of
    // -10000 is expected to give exact silence.
    struct Case {
        int32_t volume;
        int32_t pan;
        double left;
        double right;
    } cases[] = {
        {0, 0, 1.0, 1.0},
        {-605, 10000, 0.0, std::pow(10.0, -605 / 2000.0)},
        {-605, -10000, std::pow(10.0, -605 / 2000.0), 0.0},
        {0, 605, std::pow(10.0, -605 / 2000.0), 1.0},
        {-1000, -2000, std::pow(10.0, -1000 / 2000.0), std::pow(10.0, -3000 / 2000.0)},
        {-10000, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        auto mixer = Platform::AudioMixer::Create();
        auto buffer = Buffer16(mixer, 1, 22050, source);
        buffer->SetVolume(c.volume);
        buffer->SetPan(c.pan);
        ASSERT_TRUE(buffer->Play(false));
        const std::vector<int16_t> out = Render(*mixer, 16);
        // For odd frame 3, k is 1 and the expected value is (1000 + -2000) / 2 = -500. The
        // tolerance of 1.0 allows for rounding after the gain.
        for (size_t f = 0; f < 16; ++f) {
            const size_t k = f / 2;
            // At f = 15, k is 7 and there is no source[8], so the last sample -5 is used as its
            // own neighbour.
            const double next = k + 1 < source.size() ? source[k + 1] : source[k];  // held at the end
            const double s = f % 2 == 0 ? source[k] : (source[k] + next) / 2.0;
            EXPECT_NEAR(out[2 * f], s * c.left, 1.0) << "volume " << c.volume << " pan " << c.pan << " frame " << f;
            EXPECT_NEAR(out[2 * f + 1], s * c.right, 1.0) << "volume " << c.volume << " pan " << c.pan << " frame " << f;
        }
    }
}

TEST(AudioMixer, ControlsAreClampedToTheirRanges)
{
    auto mixer = Platform::AudioMixer::Create();
    auto buffer = Buffer16(mixer, 1, 22050, {1, 2});
    // The cases run in sequence on one buffer, so each row's setters overwrite the previous row's
    // values. Volume is clamped to [-10000, 0], pan to [-10000, 10000] and frequency to [100,
    // 100000]. A frequency of 0 is expected to clamp to 100 like any other low value.
    struct Case {
        int32_t volume, pan;
        uint32_t frequency;
        int32_t volumeGot, panGot;
        uint32_t frequencyGot;
    } cases[] = {
        {-605, -300, 22050, -605, -300, 22050},
        {1200, 20000, 200000, 0, 10000, 100000},
        {-20000, -20000, 50, -10000, -10000, 100},
        {INT32_MIN, INT32_MAX, 0, -10000, 10000, 100},
    };
    for (const Case& c : cases) {
        buffer->SetVolume(c.volume);
        buffer->SetPan(c.pan);
        buffer->SetFrequency(c.frequency);
        EXPECT_EQ(buffer->GetVolume(), c.volumeGot);
        EXPECT_EQ(buffer->GetPan(), c.panGot);
        EXPECT_EQ(buffer->GetFrequency(), c.frequencyGot);
    }
}

TEST(AudioMixer, LoopingVoiceWrapsAndAOnceVoiceEndsAtPositionZero)
{
    auto mixer = Platform::AudioMixer::Create();
    auto loop = Buffer16(mixer, 1, 44100, {100, 200, 300, 400});
    ASSERT_TRUE(loop->Play(true));
    EXPECT_EQ(loop->GetStatus(), Platform::kStatusPlaying | Platform::kStatusLooping);
    // The buffer rate equals the output rate, so each output frame takes one source frame. After
    // 10 frames the four-frame loop has wrapped twice and stands at frame 2.
    std::vector<int16_t> out = Render(*mixer, 10);
    const int16_t looped[] = {100, 200, 300, 400, 100, 200, 300, 400, 100, 200};
    for (int f = 0; f < 10; ++f)
        EXPECT_EQ(out[2 * f], looped[f]) << f;
    // Positions are in bytes: frame 2 times 2 bytes per mono 16-bit frame.
    EXPECT_EQ(loop->GetCurrentPosition(), 2u * 2);
    // Stopping the loop first leaves `once` as the only voice, so the right channel below carries
    // its samples alone.
    loop->Stop();

    auto once = Buffer16(mixer, 1, 44100, {100, 200, 300, 400});
    ASSERT_TRUE(once->Play(false));
    out = Render(*mixer, 6);
    const int16_t ended[] = {100, 200, 300, 400, 0, 0};
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(out[2 * f + 1], ended[f]) << f;
    // A voice that plays once and reaches its end is expected to clear its status, rewind to byte
    // 0 and leave the mixer.
    EXPECT_EQ(once->GetStatus(), 0u);
    EXPECT_EQ(once->GetCurrentPosition(), 0u);
    EXPECT_FALSE(mixer->IsAttached(once.get()));
}

TEST(AudioMixer, FrequencySetsTheStepThroughTheSource)
{
    auto mixer = Platform::AudioMixer::Create();
    // The buffer holds 1000 silent frames, enough that none of the 350 frames stepped through
    // below reaches the end.
    auto buffer = Buffer16(mixer, 1, 22050, std::vector<int16_t>(1000, 0));
    ASSERT_TRUE(buffer->Play(false));
    // At 22050 Hz against 44100 Hz output, 100 output frames advance 50 source frames, or 100
    // bytes. The next renders add 100 and then 200 frames, ending at frame 350, byte 700.
    Render(*mixer, 100);
    EXPECT_EQ(buffer->GetCurrentPosition(), 50u * 2);
    buffer->SetFrequency(44100);
    Render(*mixer, 100);
    EXPECT_EQ(buffer->GetCurrentPosition(), 150u * 2);
    buffer->SetFrequency(88200);
    Render(*mixer, 100);
    EXPECT_EQ(buffer->GetCurrentPosition(), 350u * 2);
}

TEST(AudioMixer, EightBitAndStereoVoicesMix)
{
    auto mixer = Platform::AudioMixer::Create();
    // 8-bit samples are offset by 128: 192 is +64, i.e. +16384 at 16 bits.
    auto eight = SoundBuffer::Create(mixer, SWaveFormat{2, 44100, 8}, 4);
    void* data = nullptr;
    ASSERT_TRUE(eight->Lock(0, 4, &data));
    const uint8_t bytes[] = {192, 64, 192, 64};
    std::memcpy(data, bytes, 4);
    ASSERT_TRUE(eight->Unlock());
    auto stereo = Buffer16(mixer, 2, 44100, {10000, -1000, 10000, -1000});
    eight->Play(true);
    stereo->Play(true);
    // Both voices loop, so frame 1 repeats frame 0 and out[2] checks that the sum holds on the
    // second frame too.
    const std::vector<int16_t> out = Render(*mixer, 2);
    EXPECT_EQ(out[0], 16384 + 10000);  // left channels add
    EXPECT_EQ(out[1], -16384 - 1000);  // right channels add
    EXPECT_EQ(out[2], 16384 + 10000);
}

// The final sum's limiter: every sum up to the threshold comes out exact, a louder one comes out below full
// scale, louder for a louder sum, the same on both sides of zero, however many voices pile up.
TEST(AudioMixer, TheLimiterKeepsSumsUpToItsThresholdAndRoundsOffLouderOnesBelowFullScale)
{
    const int32_t threshold = Platform::kLimitThreshold;
    struct Case {
        int voices;
        int16_t sample;  // each voice's, so the sum is voices x sample
    } cases[] = {{1, 29999}, {2, 15000}, {1, 32767}, {2, 16384}, {2, 20000}, {3, 30000}, {8, 32767}, {32, 32767}};
    // The variable carries over between cases, so each limited output must be no quieter than the
    // one before; for the first case it starts at 0.
    int32_t previous = 0;
    for (const Case& c : cases) {
        auto mixer = Platform::AudioMixer::Create();
        std::vector<std::unique_ptr<SoundBuffer>> voices;
        for (int v = 0; v < c.voices; ++v) {
            // Each voice loops {s, -s}, so frame 0 sums to +sum and frame 1 (out[2]) to -sum.
            voices.push_back(Buffer16(mixer, 1, 44100, {c.sample, static_cast<int16_t>(-c.sample)}));
            voices.back()->Play(true);
        }
        const std::vector<int16_t> out = Render(*mixer, 2);
        const int32_t sum = c.voices * c.sample;
        const std::string what = std::to_string(c.voices) + " x " + std::to_string(c.sample);
        // A mono voice at centre pan feeds both sides alike.
        EXPECT_EQ(out[0], out[1]) << what;
        EXPECT_EQ(out[2], -out[0]) << what << ": the negative side is limited alike";
        if (sum <= threshold) {
            EXPECT_EQ(out[0], sum) << what;
        } else {
            EXPECT_GT(out[0], threshold) << what;
            EXPECT_LT(out[0], 32767) << what << " reaches full scale";
            EXPECT_GE(out[0], previous) << what << " comes out quieter than a smaller sum";
        }
        previous = out[0];
    }
}

TEST(AudioMixer, DuplicatesShareTheBytesAndOutliveTheirSource)
{
    auto mixer = Platform::AudioMixer::Create();
    auto source = Buffer16(mixer, 1, 44100, {7000, 8000, 9000});
    source->SetFrequency(22050);
    auto first = source->Duplicate();
    auto second = source->Duplicate();
    ASSERT_TRUE(first && second);
    // A duplicate takes its source's current frequency.
    EXPECT_EQ(first->GetFrequency(), 22050u);
    source.reset();  // released while the duplicates play on
    first->SetFrequency(44100);
    second->SetFrequency(44100);
    second->SetPan(-10000);
    first->Play(false);
    second->Play(false);
    const std::vector<int16_t> out = Render(*mixer, 3);
    // The second voice is panned full left and silences its right side. So the left is 7000 +
    // 7000, and the right carries only the first voice.
    EXPECT_EQ(out[0], 14000);  // both on the left
    EXPECT_EQ(out[1], 7000);   // only the first on the right
    // out[4] is frame 2's left: 9000 from each voice.
    EXPECT_EQ(out[4], 18000);
}

TEST(AudioMixer, LockCoversOnlyTheBufferAndOneHolderAtATime)
{
    auto mixer = Platform::AudioMixer::Create();
    // The buffer is 8 bytes, that is 4 mono 16-bit frames.
    auto buffer = SoundBuffer::Create(mixer, SWaveFormat{1, 22050, 16}, 8);
    void* data = nullptr;
    // 4 + 6 runs past the 8 bytes, and offset 9 starts past the end, so both locks are refused. An
    // unlock without a lock is refused too.
    EXPECT_FALSE(buffer->Lock(4, 6, &data));
    EXPECT_FALSE(buffer->Lock(9, 0, &data));
    EXPECT_FALSE(buffer->Unlock());
    // The range from 2 to 8 ends exactly at the size, so this lock is granted. The pointer it
    // gives is the offset into the buffer's own bytes.
    EXPECT_TRUE(buffer->Lock(2, 6, &data));
    EXPECT_EQ(static_cast<uint8_t*>(data), buffer->Bytes() + 2);
    // A second lock while the first is held is refused.
    EXPECT_FALSE(buffer->Lock(0, 2, &data));
    EXPECT_TRUE(buffer->Unlock());
    // A position equal to the size is refused. Position 5 rounds down to the start of its 2-byte
    // frame.
    EXPECT_FALSE(buffer->SetCurrentPosition(8));
    EXPECT_TRUE(buffer->SetCurrentPosition(5));
    EXPECT_EQ(buffer->GetCurrentPosition(), 4u);  // whole blocks
}

TEST(AudioMixer, MasterVolumeScalesTheOutput)
{
    auto mixer = Platform::AudioMixer::Create();
    auto buffer = Buffer16(mixer, 1, 44100, {30000, -30000});
    buffer->Play(true);
    // The master level is set through a free function, not on the mixer. Half of 65535 scales
    // 30000 to about 15000.
    Platform::SetMasterVolumeLevel(32767);
    std::vector<int16_t> out = Render(*mixer, 2);
    // The level is raised again before the checks so later renders, and later tests, play at full
    // scale. 70000 is clamped to 65535.
    Platform::SetMasterVolumeLevel(70000);
    EXPECT_EQ(Platform::GetMasterVolumeLevel(), 65535u);
    EXPECT_NEAR(out[0], 15000, 1);
    EXPECT_NEAR(out[3], -15000, 1);
    out = Render(*mixer, 2);
    EXPECT_EQ(out[0], 30000);
}

TEST(AudioDeviceThreadTest, TheDummyDriversThreadRunsTheCallback)
{
    // Never the machine's speakers, however the test is started.
    KitTest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    // The scoped variable makes SDL use its dummy audio driver. Acquire is expected to return the
    // same device on every call.
    auto device = Platform::AudioDevice::Acquire();
    ASSERT_TRUE(device);
    EXPECT_EQ(Platform::AudioDevice::Acquire(), device);  // one device for the process
    // 441 frames at 44100 Hz is 10 ms of sound. The loop polls every 5 ms for up to 20 s until the
    // device's thread has played it through.
    auto buffer = Buffer16(device->Mixer(), 1, 44100, std::vector<int16_t>(441, 1000));
    buffer->Play(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (buffer->GetStatus() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(buffer->GetStatus(), 0u);  // played to its end by the device's own thread
}

TEST(AudioMixerThreadTest, VoicesChangeWhileAnotherThreadRenders)
{
    auto mixer = Platform::AudioMixer::Create();
    auto source = Buffer16(mixer, 1, 22050, std::vector<int16_t>(300, 500));
    // The test has no expectations of its own: it passes when both threads run to the end without
    // a crash.
    std::atomic<bool> stop{false};
    std::thread renderer([&] {
        std::vector<int16_t> out(512 * 2);
        while (!stop)
            mixer->Render(out.data(), 512);
    });
    // Each pass makes a voice that is destroyed at the end of the pass, possibly mid-render. Its
    // settings vary with i: volume from 0 to -490, pan from -1500 to 1490, frequency from 11025 to
    // 40925.
    for (int i = 0; i < 300; ++i) {
        auto voice = source->Duplicate();
        voice->SetVolume(-(i % 50) * 10);
        voice->SetPan(i * 10 - 1500);
        voice->SetFrequency(11025 + i * 100);
        // Even passes loop and odd ones play once. Every fifth voice is also stopped explicitly
        // before it is destroyed.
        voice->Play(i % 2 == 0);
        if (i % 3 == 0)
            source = voice->Duplicate();  // the old source goes while its duplicates may play
        (void)voice->GetStatus();
        if (i % 5 == 0)
            voice->Stop();
    }
    stop = true;
    renderer.join();
}

}  // namespace
