// The streaming voice over an offline mixer: frames come out in order across the ring's wrap, with the
// gain, silence while the buffer is short, leaving the mixer once an ending stream drains, and a
// producer thread feeding the mixing thread.
#include "platform/audio_stream.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Platform::AudioMixer;
using Platform::StreamVoice;

class AudioStreamTest : public ::testing::Test {
protected:
    // The master level is set through a free function, not per mixer, and other tests change it.
    // Setting full scale here keeps the expected samples unscaled.
    AudioStreamTest() { Platform::SetMasterVolumeLevel(65535); }

    std::vector<int16_t> Render(uint32_t frames)
    {
        // The output is interleaved stereo, so left samples sit at even indices.
        std::vector<int16_t> out(size_t(frames) * 2);
        mMixer->Render(out.data(), frames);
        return out;
    }
    // Frames first, first + 1, ... as left samples; right is the negated value.
    static std::vector<int16_t> Ramp(int first, uint32_t frames)
    {
        std::vector<int16_t> ramp;
        for (uint32_t i = 0; i < frames; ++i)
            ramp.insert(ramp.end(), {int16_t(first + int(i)), int16_t(-first - int(i))});
        return ramp;
    }

    std::shared_ptr<AudioMixer> mMixer = AudioMixer::Create();
};

TEST_F(AudioStreamTest, FramesComeOutInOrderAcrossTheWrapAndTheRoomIsKept)
{
    // The ring holds 100 frames. Each round offers 130, takes 100 and renders them all, so the 30
    // refused frames start the next round's ramp.
    StreamVoice voice(mMixer, 100);
    voice.Play();
    int next = 1;
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(voice.Writable(), 100u);
        // Offering more than fits takes only the room.
        EXPECT_EQ(voice.Write(Ramp(next, 130).data(), 130), 100u);
        EXPECT_EQ(voice.Writable(), 0u);
        const std::vector<int16_t> out = Render(70);
        for (int i = 0; i < 70; ++i)
            ASSERT_EQ(out[size_t(i) * 2], next + i);
        EXPECT_EQ(out[1], -next);
        Render(30);
        next += 100;
    }
    // Five rounds of 100 rendered frames make 500.
    EXPECT_EQ(voice.FramesMixed(), 500u);
}

TEST_F(AudioStreamTest, ShortBufferPlaysSilenceAndAnEndingStreamLeavesOnceDrained)
{
    StreamVoice voice(mMixer, 1000);
    voice.Write(Ramp(1, 10).data(), 10);
    voice.Play();
    std::vector<int16_t> out = Render(20);
    // Frame 9 (out[18]) is the last written value, 10; frame 10 (out[20]) is already silence.
    EXPECT_EQ(out[18], 10);
    EXPECT_EQ(out[20], 0);
    EXPECT_TRUE(voice.IsAttached());  // starved, not ended

    voice.Write(Ramp(1, 10).data(), 10);
    // With ending set, the voice stays attached until the 10 buffered frames are rendered, and
    // leaves the mixer once they are drained.
    voice.SetEnding(true);
    Render(5);
    EXPECT_TRUE(voice.IsAttached());
    Render(5);
    EXPECT_FALSE(voice.IsAttached());
}

TEST_F(AudioStreamTest, GainScalesAndFlushDropsBufferedFrames)
{
    StreamVoice voice(mMixer, 1000);
    // The 200 samples are 100 stereo frames of 10000.
    voice.Write(std::vector<int16_t>(200, 10000).data(), 100);
    voice.SetGain(0.25f);
    voice.Play();
    // A gain of 0.25 scales 10000 to 2500.
    EXPECT_EQ(Render(10)[0], 2500);
    voice.Stop();
    // Flush empties the ring, restoring all 1000 frames of room and zeroing the mixed count.
    // Playing again therefore gives silence.
    voice.Flush();
    EXPECT_EQ(voice.Writable(), 1000u);
    EXPECT_EQ(voice.FramesMixed(), 0u);
    voice.Play();
    EXPECT_EQ(Render(10)[0], 0);
}

TEST_F(AudioStreamTest, ThreadProducerFeedsTheMixerWithoutLosingOrder)
{
    constexpr uint32_t kTotal = 20000;
    // The 512-frame ring is smaller than the 20000 frames sent, so the producer must wait on the
    // mixer. Each Write advances `sent` only by what was accepted.
    StreamVoice voice(mMixer, 512);
    voice.Play();
    std::thread producer([&voice] {
        const std::vector<int16_t> ramp = Ramp(1, kTotal);
        for (uint32_t sent = 0; sent < kTotal;) {
            sent += voice.Write(ramp.data() + size_t(sent) * 2, std::min<uint32_t>(kTotal - sent, 300));
            std::this_thread::yield();
        }
        voice.SetEnding(true);
    });
    std::vector<int16_t> heard;
    while (voice.IsAttached()) {
        const std::vector<int16_t> out = Render(256);
        // Zero samples are skipped as starvation silence; the ramp runs from 1 to 20000, which has
        // no zero and fits int16. Every heard sample is therefore a stream frame, and their order
        // must be the ramp's.
        for (size_t i = 0; i < out.size(); i += 2)
            if (out[i] != 0)
                heard.push_back(out[i]);
    }
    producer.join();
    ASSERT_EQ(heard.size(), kTotal);
    for (uint32_t i = 0; i < kTotal; ++i)
        ASSERT_EQ(heard[i], int16_t(i + 1)) << i;
}

}  // namespace
