// MP3 sounds and music: an effect decodes (only with the FMOD option) and a music stream plays to the same
// samples as libmpg123's own decoding of the file, broken files are refused with a log line, and MP3 music
// loops, fades and stops as WAV and Ogg Vorbis music do.
#include "framework/sound/bass_music_interface.h"
#include "framework/sound/dsound_manager.h"

#include "platform/audio_mixer.h"
#include "sound/mp3_fixtures.h"
#include "sound/music_fixtures.h"
#include "sound/sound_fixtures.h"
#include "support/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace SoundTest;

// The largest difference between two sample runs over the first `count` samples of each.
int MaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t count)
{
    // Starting at 0 gives 0 when count is 0. Count must not exceed the size of either run.
    int worst = 0;
    for (size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

class Mp3EffectTest : public ::testing::Test {
protected:
    // Full master volume leaves the mixed samples unscaled.
    Mp3EffectTest() { Platform::SetMasterVolumeLevel(65535); }

    KitTest::ScopedDataFolder mData;
    std::shared_ptr<Platform::AudioMixer> mMixer = Platform::AudioMixer::Create();
};

TEST_F(Mp3EffectTest, DecodesToLibmpg123sSamplesOnlyWithTheFmodOption)
{
    const struct {
        uint32_t channels;
        uint32_t rate;
    } cases[] = {{1, 22050}, {2, 44100}, {2, 32000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) + " Hz");
        // A quarter second of frames, for example 5512 at 22050 Hz.
        const uint32_t frames = c.rate / 4;
        const std::string file = EncodeMp3(c.channels, c.rate, Tone(c.channels, c.rate, frames));
        ASSERT_FALSE(file.empty());
        mData.Write("sound/tone.mp3", file);
        const SDecoded reference = DecodeMp3WithLibrary(file);
        // The exact frame count shows that libmpg123 trimmed the encoder's delay and padding, so
        // an exact comparison with the reader's samples is fair.
        ASSERT_EQ(reference.mSamples.size(), size_t(frames) * c.channels) << "the encoder's delay is trimmed";

        // The same file with the second argument false must be refused, as the test name says.
        Kit::DSoundManager withoutOption(mMixer, false);
        EXPECT_FALSE(withoutOption.LoadSound(1, "sound/tone"));

        Kit::DSoundManager manager(mMixer, true);
        ASSERT_TRUE(manager.LoadSound(1, "sound/tone"));
        const Platform::SoundBuffer* buffer = manager.GetSourceBuffer(1);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetFormat().mChannels, c.channels);
        EXPECT_EQ(buffer->GetFormat().mSamplesPerSec, c.rate);
        EXPECT_EQ(buffer->GetFormat().mBitsPerSample, 16);
        // Exact equality holds the game's reader to libmpg123 sample for sample.
        EXPECT_EQ(Samples16(*buffer), reference.mSamples);
    }
}

TEST_F(Mp3EffectTest, PlayedEffectRendersTheDecodedSamples)
{
    constexpr uint32_t kFrames = 11025;
    const std::string file = EncodeMp3(2, 44100, Tone(2, 44100, kFrames));
    mData.Write("sound/tone.mp3", file);
    const SDecoded reference = DecodeMp3WithLibrary(file);
    Kit::DSoundManager manager(mMixer, true);
    ASSERT_TRUE(manager.LoadSound(1, "sound/tone"));
    Kit::SoundInstance* instance = manager.GetSoundInstance(1);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->Play(false, false));
    std::vector<int16_t> out(size_t(kFrames + 500) * 2);
    // The 500 frames past the end of the effect show what plays after it.
    mMixer->Render(out.data(), kFrames + 500);
    // Full volume, centred, at the mixer's own rate: the samples pass as they are, give or take the rounding
    // of the mixer's float sum.
    EXPECT_LE(MaxDifference(out, reference.mSamples, reference.mSamples.size()), 1);
    // Everything past the decoded length must be silent.
    for (size_t i = reference.mSamples.size(); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "after the end, sample " << i;
    instance->Release();
}

TEST_F(Mp3EffectTest, BrokenFilesAreRefusedWithALogLine)
{
    // The good encoding is used only for its length, so the zeroed case is as long as a real file.
    const std::string good = EncodeMp3(1, 22050, Tone(1, 22050, 4000));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", std::string(3000, 'x')},
        {"Ogg Vorbis bytes", Fixture("stereo44100.ogg")},
        {"a WAV", Wav16(1, 22050, std::vector<int16_t>(1000, 100))},
        {"zeroed frames", std::string(good.size(), '\0')},
        {"an ID3 tag and nothing else", std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, '\0')},
    };
    for (const auto& c : cases) {
        mData.Write("sound/broken.mp3", c.bytes);
        // A fresh manager for each case keeps an earlier case's load from affecting this one.
        Kit::DSoundManager manager(mMixer, true);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(manager.LoadSound(1, "sound/broken")) << c.what;
        const std::string log = testing::internal::GetCapturedStdout();
        // The log names the file with its .mp3 extension, though LoadSound was given the name
        // without it.
        EXPECT_NE(log.find("'sound/broken.mp3' not read as MP3"), std::string::npos) << c.what << "\n" << log;
        EXPECT_EQ(manager.GetSourceBuffer(1), nullptr) << c.what;
    }
}

class Mp3MusicTest : public ::testing::Test {
protected:
    Mp3MusicTest()
    {
        Platform::SetMasterVolumeLevel(65535);
        // The same tone is written as MP3 and as WAV, and an Ogg fixture sits beside them, so each
        // stream type can be compared on the same fixture.
        const std::vector<int16_t> tone = Tone(2, 44100, kFrames);
        mMp3 = EncodeMp3(2, 44100, tone);
        mData.Write("music/tone.mp3", mMp3);
        mData.Write("music/tone.wav", Wav16(2, 44100, tone));
        mData.Write("music/tone.ogg", Fixture("stereo44100.ogg"));
    }

    std::vector<int16_t> Render(uint32_t frames) { return RenderMusic(*mPlayer, *mMixer, frames); }
    void Updates(int count)
    {
        for (int i = 0; i < count; ++i)
            mMusic.Update();
    }

    // Half a second at 44100 Hz.
    static constexpr uint32_t kFrames = 22050;
    std::string mMp3;
    KitTest::ScopedDataFolder mData;
    std::shared_ptr<Platform::AudioMixer> mMixer = Platform::AudioMixer::Create();
    std::shared_ptr<Kit::MusicPlayer> mPlayer = std::make_shared<Kit::MusicPlayer>(mMixer, Kit::MusicPlayer::EDM_Manual);
    Kit::BassMusicInterface mMusic{mPlayer};
};

TEST_F(Mp3MusicTest, StreamRendersLibmpg123sSamples)
{
    const SDecoded reference = DecodeMp3WithLibrary(mMp3);
    // 22050 stereo frames give 44100 samples.
    ASSERT_EQ(reference.mSamples.size(), size_t(kFrames) * 2);
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/tone.mp3"));
    // A true third argument plays once, so the frame ten frames past the end must be silent.
    mMusic.PlayMusic(1, 0, true);
    const std::vector<int16_t> out = Render(kFrames + 1000);
    EXPECT_LE(MaxDifference(out, reference.mSamples, reference.mSamples.size()), 1);
    EXPECT_EQ(out[size_t(kFrames + 10) * 2], 0);
}

TEST_F(Mp3MusicTest, LoopsFadesAndStopsAsTheOtherStreamsDo)
{
    for (const char* name : {"music/tone.wav", "music/tone.ogg", "music/tone.mp3"}) {
        SCOPED_TRACE(name);
        // Frees id 1 before the next file is loaded under it.
        mMusic.UnloadAllMusic();
        ASSERT_TRUE(mMusic.LoadMusic(1, name));

        // Unlooped: plays to its end, then the song has stopped.
        mMusic.PlayMusic(1, 0, true);
        // Three times the tone's length is long enough for every file to end; the bounds below
        // check this.
        const std::vector<int16_t> once = Render(kFrames * 3);
        EXPECT_FALSE(mMusic.IsPlaying(1));
        // Every file here is 16-bit stereo at the mixer's rate: the decoded bytes give the frames played.
        const size_t length = size_t(mMusic.GetSongPosition(1) / 4);
        ASSERT_GT(length, 1000u);
        ASSERT_LT(length, size_t(kFrames) * 3);

        // Looped: the start follows the end without a gap.
        mMusic.PlayMusic(1, 0, false);
        // The first 1000 frames after the loop point must match the unlooped run's opening.
        const std::vector<int16_t> looped = Render(uint32_t(length) + 1000);
        EXPECT_TRUE(mMusic.IsPlaying(1));
        for (size_t i = 0; i < 1000 * 2; ++i)
            ASSERT_EQ(looped[length * 2 + i], once[i]) << "sample " << i << " after the loop";

        // A fade-out that stops ends the song after a second of updates.
        mMusic.FadeOut(1, true, 0.01);
        // Fading at 0.01 a call from full volume takes about 100 updates, and 102 leaves a small
        // margin.
        Updates(102);
        EXPECT_FALSE(mMusic.IsPlaying(1));
    }
}

TEST_F(Mp3MusicTest, BrokenStreamIsRefusedWithALogLine)
{
    mData.Write("music/broken.mp3", std::string(5000, 'x'));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mMusic.LoadMusic(1, "music/broken.mp3"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("MP3 file 'music/broken.mp3' refused"), std::string::npos) << log;
    // Playing the refused id must produce nothing, so every rendered sample stays zero.
    mMusic.PlayMusic(1, 0, false);
    std::vector<int16_t> out = Render(2048);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), long(out.size()));
}

}  // namespace
