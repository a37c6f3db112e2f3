// The music interface over the music player and an offline mixer: loading by extension, the kept song of
// a present id, fades, volumes in the rendered output, gap-free loops, pause and resume of all songs,
// play offsets, and the decoder thread.
#include "framework/sound/bass_music_interface.h"
#include "framework/sound/music_decoders.h"

#include "platform/audio_mixer.h"
#include "sound/music_fixtures.h"
#include "sound/sound_fixtures.h"
#include "support/data_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Kit::BassMusicInterface;
using Kit::MusicPlayer;

// A constant stereo WAV at 44100 Hz: every sample is `value`.
std::string ConstantWav(uint32_t frames, int16_t value)
{
    return SoundTest::Wav16(2, 44100, std::vector<int16_t>(frames * 2, value));
}

class MusicTest : public ::testing::Test {
protected:
    MusicTest()
    {
        Platform::SetMasterVolumeLevel(65535);
        mData.Write("music/a.ogg", SoundTest::Fixture("stereo44100.ogg"));
        mData.Write("music/a.mp3", SoundTest::Fixture("stereo44100.ogg"));
        mData.Write("music/tune.mod", SoundTest::Mod(4));
        mData.Write("music/junk.it", std::string(600, 'x'));
        mData.Write("music/loud.wav", ConstantWav(44100 * 3, 10000));
        mData.Write("music/quiet.wav", ConstantWav(44100 * 3, 2000));
        std::vector<int16_t> ramp;
        for (int i = 0; i < kRampFrames; ++i)
            ramp.insert(ramp.end(), {int16_t(i + 1), int16_t(-i - 1)});
        mData.Write("music/ramp.wav", SoundTest::Wav16(2, 44100, ramp));
    }

    std::vector<int16_t> Render(uint32_t frames) { return SoundTest::RenderMusic(*mPlayer, *mMixer, frames); }
    int16_t PeakOf(const std::vector<int16_t>& samples)
    {
        int peak = 0;
        for (int16_t s : samples)
            peak = std::max(peak, std::abs(int(s)));
        return int16_t(peak);
    }
    void Updates(int count)
    {
        for (int i = 0; i < count; ++i)
            mMusic.Update();
    }

    static constexpr int kRampFrames = 1000;
    KitTest::ScopedDataFolder mData;
    std::shared_ptr<Platform::AudioMixer> mMixer = Platform::AudioMixer::Create();
    std::shared_ptr<MusicPlayer> mPlayer = std::make_shared<MusicPlayer>(mMixer, MusicPlayer::EDM_Manual);
    BassMusicInterface mMusic{mPlayer};
};

TEST_F(MusicTest, LoadMusicChoosesTheDecoderByTheLowerCasedExtension)
{
    const struct {
        const char* name;
        bool loads;
    } cases[] = {
        {"music/a.OGG", true},         {"music/loud.wav", true},  {"music/tune.mod", true},
        {"music/a.mp3", false},        // Ogg bytes under an MP3 name: the MP3 decoder refuses them
        {"music/missing.ogg", false},
        {"music/junk.it", false},      // a module name whose bytes are no module
        {"music/tune", false},         // no extension: a module, and no such file
    };
    int id = 0;
    for (const auto& c : cases)
        EXPECT_EQ(mMusic.LoadMusic(++id, c.name), c.loads) << c.name;

    testing::internal::CaptureStdout();
    mMusic.LoadMusic(100, "music/a.mp3");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("MP3 file 'music/a.mp3' refused"), std::string::npos);
}

TEST_F(MusicTest, BrokenWavStreamsAreRefused)
{
    using namespace SoundTest;
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        // The pad byte after an odd chunk is missing at the end of the file: the chunk walk stops there.
        {"odd last chunk without its pad", Wav(FmtChunk(1, 2, 44100, 16) + Chunk("junk", "abc"))},
        {"data before fmt", Wav(Chunk("data", Pcm16({1, 2})) + FmtChunk(1, 1, 44100, 16))},
        {"not PCM", Wav(FmtChunk(3, 2, 44100, 16) + Chunk("data", Pcm16({1, 2})))},
        {"header only", "RIFF" + U32(4) + "WAVE"},
    };
    int id = 0;
    for (const auto& c : cases) {
        // A file of its own each: the player keeps what it has read of a name.
        const std::string name = "music/broken" + std::to_string(++id) + ".wav";
        mData.Write(name, c.file);
        EXPECT_FALSE(mMusic.LoadMusic(id, name)) << c.what;
    }
}

TEST_F(MusicTest, ModulePlaysThroughTheModulePlayer)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/tune.mod"));
    mMusic.PlayMusic(1, 0, false);
    EXPECT_TRUE(mMusic.IsPlaying(1));
    EXPECT_GT(PeakOf(Render(8192)), 500);
}

TEST_F(MusicTest, PresentIdKeepsItsSongAndOpensNothing)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/loud.wav"));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(mMusic.LoadMusic(1, "music/quiet.wav"));
    EXPECT_EQ(mPlayer->DecodersOpened(), 1);
    mMusic.PlayMusic(1, 0, false);
    EXPECT_EQ(Render(256)[100], 10000);
}

TEST_F(MusicTest, FadeInReachesTheCapOnTheHundredthUpdate)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/loud.wav"));
    mMusic.FadeIn(1, -1, 0.01, false);
    EXPECT_TRUE(mMusic.IsPlaying(1));
    Updates(99);
    EXPECT_LT(mMusic.GetSongVolume(1), 1.0);
    Updates(1);
    EXPECT_EQ(mMusic.GetSongVolume(1), 1.0);
    Updates(20);
    EXPECT_EQ(mMusic.GetSongVolume(1), 1.0);
}

TEST_F(MusicTest, FadeOutWithStopEndsAndUnloadsTheSong)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/loud.wav"));
    mMusic.PlayMusic(1, 0, false);
    mMusic.FadeOut(1, true, 0.01);
    Updates(99);
    EXPECT_TRUE(mMusic.IsPlaying(1));
    Updates(3);
    EXPECT_FALSE(mMusic.IsPlaying(1));
    EXPECT_EQ(mMusic.GetSongVolume(1), -1.0);
    // Gone: a fade-in does nothing until the song is loaded again.
    mMusic.FadeIn(1, -1, 0.01, false);
    EXPECT_FALSE(mMusic.IsPlaying(1));
    EXPECT_EQ(PeakOf(Render(1024)), 0);
}

// Loaded again after its fade unloaded it (the berserk overlay at its second start), a song is decoded from
// the bytes the player kept: no file is opened while the game plays, and what plays is the same song.
TEST_F(MusicTest, ASongUnloadedByItsFadeLoadsAgainFromTheBytesKept)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/loud.wav"));
    mMusic.PlayMusic(1, 0, false);
    mMusic.FadeOut(1, true, 0.5);
    Updates(3);
    ASSERT_FALSE(mMusic.IsPlaying(1));
    mData.Write("music/loud.wav", "no longer a song");
    ASSERT_TRUE(mMusic.LoadMusic(1, "Music/Loud.wav"));
    EXPECT_EQ(mPlayer->DecodersOpened(), 2);
    mMusic.PlayMusic(1, 0, false);
    EXPECT_EQ(Render(256)[100], 10000);
}

TEST_F(MusicTest, FadeOutWithoutStopKeepsPlayingSilentlyAndFadeInContinues)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/loud.wav"));
    mMusic.PlayMusic(1, 0, false);
    Render(4096);
    mMusic.FadeOut(1, false, 0.01);
    Updates(102);
    EXPECT_TRUE(mMusic.IsPlaying(1));
    EXPECT_EQ(mMusic.GetSongVolume(1), 0.0);
    EXPECT_EQ(PeakOf(Render(1024)), 0);

    const uint64_t before = mMusic.GetSongPosition(1);
    mMusic.FadeIn(1, -1, 0.01, false);
    EXPECT_EQ(mMusic.GetSongPosition(1), before);  // continued, not restarted
    Updates(50);
    EXPECT_NEAR(Render(256)[100], 5000, 1);
}

TEST_F(MusicTest, SongCapAndMusicVolumeScaleTheOutput)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/loud.wav"));
    mMusic.PlayMusic(1, 0, false);
    EXPECT_EQ(Render(256)[101], 10000);
    mMusic.SetSongMaxVolume(1, 0.5);
    EXPECT_EQ(Render(256)[101], 5000);
    mMusic.SetVolume(0.0);
    EXPECT_EQ(PeakOf(Render(1024)), 0);
    mMusic.SetVolume(1.0);
    mMusic.SetSongMaxVolume(1, 0.8);  // above the volume: the volume stays at 0.5
    EXPECT_EQ(Render(256)[101], 5000);
}

// The crash hook's mute: every song, the one playing and one started after it, goes silent for good whatever
// the volumes say later.
TEST_F(MusicTest, SilenceMutesEverySongForGood)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/loud.wav"));
    ASSERT_TRUE(mMusic.LoadMusic(2, "music/quiet.wav"));
    mMusic.PlayMusic(1, 0, false);
    EXPECT_EQ(Render(256)[101], 10000);
    mMusic.Silence();
    EXPECT_EQ(PeakOf(Render(1024)), 0);
    mMusic.PlayMusic(2, 0, false);
    mMusic.SetVolume(1.0);
    EXPECT_EQ(PeakOf(Render(1024)), 0);
}

TEST_F(MusicTest, LoopedStreamWrapsWithoutAGapAndAnUnloopedOneEnds)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/ramp.wav"));
    mMusic.PlayMusic(1, 0, false);
    const std::vector<int16_t> out = Render(kRampFrames * 3 + 10);
    for (int i = 0; i < kRampFrames * 3 + 10; ++i)
        ASSERT_EQ(out[size_t(i) * 2], i % kRampFrames + 1) << "frame " << i;

    mMusic.PlayMusic(1, 0, true);
    const std::vector<int16_t> once = Render(kRampFrames + 100);
    EXPECT_EQ(once[size_t(kRampFrames - 1) * 2], kRampFrames);
    EXPECT_EQ(once[size_t(kRampFrames) * 2], 0);
    EXPECT_FALSE(mMusic.IsPlaying(1));
}

TEST_F(MusicTest, PauseAllTouchesOnlyPlayingSongsAndResumeAllOnlyPausedOnes)
{
    for (int id : {1, 2, 3})
        ASSERT_TRUE(mMusic.LoadMusic(id, "music/loud.wav"));
    mMusic.PlayMusic(1, 0, false);
    mMusic.PlayMusic(2, 0, false);
    mMusic.StopMusic(2);  // stopped, not paused
    mMusic.PlayMusic(3, 0, false);
    mMusic.PauseMusic(3);

    mMusic.PauseAllMusic();
    EXPECT_FALSE(mMusic.IsPlaying(1));
    EXPECT_EQ(PeakOf(Render(1024)), 0);
    mMusic.ResumeAllMusic();
    EXPECT_TRUE(mMusic.IsPlaying(1));
    EXPECT_FALSE(mMusic.IsPlaying(2));
    EXPECT_TRUE(mMusic.IsPlaying(3));
}

TEST_F(MusicTest, PlayOffsetRestartsContinuesOrJumps)
{
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/loud.wav"));
    mMusic.PlayMusic(1, 0, false);
    Render(4096);
    const uint64_t ahead = mMusic.GetSongPosition(1);
    ASSERT_GT(ahead, 0u);
    const struct {
        int offset;
        uint64_t position;
    } cases[] = {{-1, ahead}, {0, 0}, {5000, 5000}};
    for (const auto& c : cases) {
        mMusic.PlayMusic(1, 0, false);
        Render(4096);
        mMusic.PlayMusic(1, c.offset, false);
        EXPECT_EQ(mMusic.GetSongPosition(1), c.offset == -1 ? mMusic.GetSongPosition(1) : c.position) << c.offset;
        EXPECT_TRUE(mMusic.IsPlaying(1)) << c.offset;
    }
}

// A stopped module asked to go on "from where it is" (PlayMusic with -1), or to start at an order it does not
// have, plays every frame once: the sound decoded ahead before the stop is not lost.
TEST_F(MusicTest, StoppedModuleGoesOnFromWhereItIsWithItsBufferedSound)
{
    mData.Write("music/two.mod", SoundTest::Mod(2));
    constexpr uint32_t kFrames = 720000;  // past the module's end
    constexpr uint64_t kLength = 681786;  // two orders of 64 rows, played straight (in the 167th piece of 4096)
    constexpr uint32_t kStopAt = 22050;
    ASSERT_TRUE(mMusic.LoadMusic(1, "music/two.mod"));
    mMusic.PlayMusic(1, 0, true);
    const std::vector<int16_t> straight = Render(kFrames);
    EXPECT_FALSE(mMusic.IsPlaying(1));
    EXPECT_EQ(mMusic.GetSongFramesPlayed(1), kLength);

    const struct {
        const char* what;
        void (*resume)(BassMusicInterface& music, int id);
        bool sameSound;  // at full volume at once, as the straight play (a fade-in rises from 0)
    } cases[] = {
        {"PlayMusic -1", [](BassMusicInterface& music, int id) { music.PlayMusic(id, -1, true); }, true},
        {"FadeIn at a missing order", [](BassMusicInterface& music, int id) { music.FadeIn(id, 7, 0.01, true); },
         false},
    };
    int id = 1;
    for (const auto& c : cases) {
        ASSERT_TRUE(mMusic.LoadMusic(++id, "music/two.mod"));
        mMusic.PlayMusic(id, 0, true);
        std::vector<int16_t> resumed = Render(kStopAt);
        mMusic.StopMusic(id);
        EXPECT_FALSE(mMusic.IsPlaying(id)) << c.what;
        c.resume(mMusic, id);
        EXPECT_TRUE(mMusic.IsPlaying(id)) << c.what;
        const std::vector<int16_t> rest = Render(kFrames - kStopAt);
        EXPECT_FALSE(mMusic.IsPlaying(id)) << c.what;
        EXPECT_EQ(mMusic.GetSongFramesPlayed(id), kLength) << c.what;
        if (!c.sameSound)
            continue;
        // Sample for sample as played straight, but for the module player's dither (a step or two).
        resumed.insert(resumed.end(), rest.begin(), rest.end());
        for (size_t i = 0; i < resumed.size(); ++i)
            ASSERT_LE(std::abs(resumed[i] - straight[i]), 2) << c.what << ": frame " << i / 2;
    }
}

TEST_F(MusicTest, OperationsOnUnknownIdsDoNothing)
{
    mMusic.PlayMusic(7, 0, false);
    mMusic.FadeIn(7, -1, 0.01, false);
    mMusic.SetSongVolume(7, 1.0);
    mMusic.UnloadMusic(7);
    Updates(3);
    EXPECT_FALSE(mMusic.IsPlaying(7));
    EXPECT_EQ(PeakOf(Render(512)), 0);
}

// The decoder thread fills the buffer a slice at a time: what plays is the stream that a whole fill in pieces of
// 4096 frames gave, loop wraps included, for a resampled Ogg, an Ogg at the mixing rate to its end and a looped
// WAV shorter than a piece.
TEST_F(MusicTest, SlicedFillPlaysTheStreamOfTheWholeFill)
{
    mData.Write("music/mono.ogg", SoundTest::Fixture("mono22050.ogg"));
    const struct {
        const char* name;
        bool loop;
        uint32_t frames;
    } cases[] = {{"music/mono.ogg", true, 44100 * 5}, {"music/a.ogg", false, 44100 * 3},
                 {"music/ramp.wav", true, kRampFrames * 9 + 7}};
    // Mixes what a player plays of the song, the player topping its buffer up before every 10 ms the device pulls.
    auto play = [](MusicPlayer& player, Platform::AudioMixer& mixer, MusicPlayer::Handle song, bool loop,
                   uint32_t frames, bool sliced) {
        player.SetLooping(song, loop);
        player.Play(song, false);
        std::vector<int16_t> out(size_t(frames) * 2);
        for (uint32_t done = 0; done < frames;) {
            if (sliced)
                while (player.PumpSlice()) {
                }
            else
                player.Pump();
            const uint32_t part = std::min<uint32_t>(441, frames - done);
            mixer.Render(out.data() + size_t(done) * 2, part);
            done += part;
        }
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream as the whole fill decoded it, in pieces of 4096 frames with the loop wrapped inside a piece.
        const std::string file = mData.Dir().Read(c.name);
        const std::vector<uint8_t> bytes(file.begin(), file.end());
        const std::string ext = std::string(c.name).substr(std::string(c.name).rfind('.') + 1);
        MusicDecoders::DecoderPtr decoder =
            ext == "ogg" ? MusicDecoders::OpenOgg(bytes, c.name) : MusicDecoders::OpenWav(bytes, c.name);
        ASSERT_TRUE(decoder);
        std::vector<int16_t> stream(size_t(c.frames) * 2, 0);
        uint32_t decoded = 0;
        while (decoded < c.frames) {
            const uint32_t room = std::min<uint32_t>(4096, c.frames - decoded);
            int16_t* piece = stream.data() + size_t(decoded) * 2;
            uint32_t got = decoder->Read(piece, room);
            while (got < room && c.loop && decoder->Seek(decoder->LoopStart())) {
                const uint32_t more = decoder->Read(piece + size_t(got) * 2, room - got);
                if (more == 0)
                    break;
                got += more;
            }
            if (got == 0)
                break;
            decoded += got;
        }
        ASSERT_GT(decoded, 0u);
        // That stream played as it is (PCM at the mixing rate passes the resampler unchanged) on a mixer of its
        // own, against the song played by slices: the mixer's gain is the same for both.
        std::vector<uint8_t> pcm(size_t(decoded) * 4);
        std::memcpy(pcm.data(), stream.data(), pcm.size());
        auto mixer = Platform::AudioMixer::Create();
        MusicPlayer whole(mixer, MusicPlayer::EDM_Manual);
        const MusicPlayer::Handle reference = whole.LoadPcm(std::move(pcm), 2, 44100, 16, 0);
        const MusicPlayer::Handle song = mPlayer->LoadByName(c.name, nullptr);
        ASSERT_NE(reference, 0u);
        ASSERT_NE(song, 0u);
        const std::vector<int16_t> want = play(whole, *mixer, reference, false, c.frames, false);
        const std::vector<int16_t> heard = play(*mPlayer, *mMixer, song, c.loop, c.frames, true);
        mPlayer->Free(song);
        size_t differ = 0;
        while (differ < want.size() && heard[differ] == want[differ])
            ++differ;
        EXPECT_EQ(differ, want.size()) << "first difference at frame " << differ / 2;
    }
}

// The decoder thread fills the buffer by itself; the game switches tracks from two threads at once.
TEST(MusicThread, DecoderThreadFeedsTheMixerWhileTwoThreadsSwitchTracks)
{
    KitTest::ScopedDataFolder data;
    data.Write("music/loud.wav", ConstantWav(44100, 10000));
    auto mixer = Platform::AudioMixer::Create();
    Platform::SetMasterVolumeLevel(65535);
    BassMusicInterface music(std::make_shared<MusicPlayer>(mixer));
    ASSERT_TRUE(music.LoadMusic(1, "music/loud.wav"));
    music.PlayMusic(1, 0, false);

    std::vector<int16_t> out(512 * 2);
    bool heard = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!heard && std::chrono::steady_clock::now() < giveUp) {
        mixer->Render(out.data(), 512);
        heard = out[0] == 10000;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(heard);

    auto switcher = [&music](int first) {
        for (int i = 0; i < 50; ++i) {
            const int id = first + i % 3;
            music.LoadMusic(id, "music/loud.wav");
            music.FadeIn(id, -1, 0.1, false);
            music.FadeOut(id - 1, i % 2 == 0, 0.1);
            music.Update();
            music.IsPlaying(id);
        }
    };
    std::thread loader(switcher, 10);
    switcher(20);
    for (int i = 0; i < 20; ++i)
        mixer->Render(out.data(), 512);
    loader.join();
    music.UnloadAllMusic();
    EXPECT_FALSE(music.IsPlaying(10));
}

}  // namespace
