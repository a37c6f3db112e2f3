// The FMOD option's music interface over the music player and an offline mixer: songs decoded whole and
// cached by their relative name, the intro followed by a repeating loop part, refused intro and loop
// pairs, fades of every song, and volumes in the rendered output.
#include "framework/sound/fmod_music_interface.h"

#include "framework/sound/sound_files.h"
#include "platform/audio_mixer.h"
#include "sound/music_fixtures.h"
#include "sound/sound_fixtures.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/file_io.h"
#include "support/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using namespace SoundTest;
using Kit::FModMusicInterface;
using Kit::MusicPlayer;
namespace fs = std::filesystem;

// A constant 16-bit WAV: every sample is `value`.
std::string ConstantWav(uint16_t channels, uint32_t rate, uint32_t frames, int16_t value)
{
    return Wav16(channels, rate, std::vector<int16_t>(size_t(frames) * channels, value));
}

class FModMusicTest : public ::testing::Test {
protected:
    FModMusicTest()
    {
        Platform::SetMasterVolumeLevel(65535);
        Kit::SetAppDataFolder(mWrite.Path().string());
    }
    ~FModMusicTest() override { Kit::SetAppDataFolder(""); }

    // A decoded song placed in the cache, as an earlier run would have left it.
    void Cache(const std::string& name, const std::string& wav) { mWrite.Write("cached/" + name + ".wav", wav); }

    std::vector<int16_t> Render(uint32_t frames) { return SoundTest::RenderMusic(*mPlayer, *mMixer, frames); }
    void Updates(int count)
    {
        for (int i = 0; i < count; ++i)
            mMusic.Update();
    }

    KitTest::ScopedDataFolder mData;
    KitTest::TempDir mWrite;
    std::shared_ptr<Platform::AudioMixer> mMixer = Platform::AudioMixer::Create();
    std::shared_ptr<MusicPlayer> mPlayer = std::make_shared<MusicPlayer>(mMixer, MusicPlayer::EDM_Manual);
    FModMusicInterface mMusic{mPlayer};
};

TEST_F(FModMusicTest, SamplesAreCachedByRelativeNameAndDecodedAgainWhenTheirSourceChanges)
{
    // The same file name in two folders: two cache files, each of its own source.
    const fs::path source = mData.Write("music/a.ogg", Fixture("stereo44100.ogg"));
    mData.Write("other/a.ogg", Fixture("mono22050.ogg"));
    ASSERT_TRUE(mMusic.LoadSample(1, "music/a", true));
    ASSERT_TRUE(mMusic.LoadSample(2, "other/a", true));
    EXPECT_EQ(mWrite.Read("cached/music/a.wav").substr(22, 2), U16(2));
    EXPECT_EQ(mWrite.Read("cached/other/a.wav").substr(22, 2), U16(1));
    EXPECT_FALSE(mMusic.LoadSample(3, "music/missing", true));

    // A cache naming the source with its present time is taken as it is.
    const std::string name = "music/a.ogg";
    const uint64_t time = IO::GetFileWriteTime(name.c_str());
    const std::string planted =
        Wav(FmtChunk(1, 2, 44100, 16) + Chunk("dep ", U16(uint16_t(name.size())) + name + U32(uint32_t(time)) +
                                                           U32(uint32_t(time >> 32))) +
            Chunk("data", Pcm16(std::vector<int16_t>(2000, 7000))));
    Cache("music/a", planted);
    ASSERT_TRUE(mMusic.LoadSample(4, "music/a", false));
    mMusic.PlayMusic(4, 0, false);
    EXPECT_EQ(Render(256)[101], 7000);

    // A newer source is decoded again and the cache rewritten from it.
    fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(10));
    ASSERT_TRUE(mMusic.LoadSample(5, "music/a", false));
    const std::string rewritten = mWrite.Read("cached/music/a.wav");
    EXPECT_NE(rewritten, planted);
    const uint64_t newTime = IO::GetFileWriteTime(name.c_str());
    EXPECT_NE(rewritten.find(name + U32(uint32_t(newTime)) + U32(uint32_t(newTime >> 32))), std::string::npos);
}

TEST_F(FModMusicTest, IntroPlaysOnceThenTheLoopPartRepeatsWithoutAGap)
{
    constexpr uint32_t kIntro = 300;
    constexpr uint32_t kLoop = 200;
    Cache("music/intro", ConstantWav(2, 44100, kIntro, 1000));
    Cache("music/loop", ConstantWav(2, 44100, kLoop, 3000));
    ASSERT_TRUE(mMusic.LoadSampleWithIntro(1, "music/intro", "music/loop", true));
    ASSERT_TRUE(mMusic.LoadSampleWithIntro(2, "music/intro", "music/loop", false));

    // The offset and the no-loop flag mean nothing to a sample: its repeat flag decides.
    mMusic.PlayMusic(1, 5000, true);
    const std::vector<int16_t> out = Render(kIntro + kLoop * 4);
    for (uint32_t i = 0; i < kIntro + kLoop * 4; ++i)
        ASSERT_EQ(out[size_t(i) * 2], i < kIntro ? 1000 : 3000) << "frame " << i;
    EXPECT_TRUE(mMusic.IsPlaying(1));

    // Without repeat it ends, and the sample's own channel says so.
    mMusic.StopMusic(1);
    mMusic.PlayMusic(2, 0, false);
    EXPECT_TRUE(mMusic.IsPlaying(2));
    const std::vector<int16_t> once = Render(kIntro + kLoop + 100);
    EXPECT_EQ(once[size_t(kIntro + kLoop - 1) * 2], 3000);
    EXPECT_EQ(once[size_t(kIntro + kLoop) * 2], 0);
    EXPECT_FALSE(mMusic.IsPlaying(2));
}

TEST_F(FModMusicTest, IntroAndLoopThatDoNotMatchAreRefused)
{
    Cache("music/intro", ConstantWav(2, 44100, 100, 1000));
    const struct {
        const char* what;
        std::string loop;  // empty: no loop file at all
    } cases[] = {
        {"rate", ConstantWav(2, 22050, 100, 1000)},
        {"channels", ConstantWav(1, 44100, 100, 1000)},
        {"sample size", Wav(FmtChunk(1, 2, 44100, 8) + Chunk("data", std::string(200, '\x90')))},
        {"missing loop", ""},
    };
    int id = 0;
    for (const auto& c : cases) {
        fs::remove(mWrite.Path() / "cached/music/loop.wav");
        if (!c.loop.empty())
            Cache("music/loop", c.loop);
        EXPECT_FALSE(mMusic.LoadSampleWithIntro(++id, "music/intro", "music/loop", true)) << c.what;
        EXPECT_EQ(mMusic.GetSongVolume(id), -1.0) << c.what;
    }
    EXPECT_FALSE(mMusic.LoadSampleWithIntro(10, "music/none", "music/intro", true));
}

TEST_F(FModMusicTest, FadeOutAllFadesEverySongAndStoppedSongsStayLoaded)
{
    Cache("music/hum", ConstantWav(2, 44100, 44100, 10000));
    for (int id : {2, 5})
        ASSERT_TRUE(mMusic.LoadSample(id, "music/hum", true));
    for (int id : {2, 5})
        mMusic.PlayMusic(id, 0, false);
    mMusic.FadeOutAll(true, 0.01);
    Updates(99);
    for (int id : {2, 5})
        EXPECT_TRUE(mMusic.IsPlaying(id)) << id;
    Updates(3);
    for (int id : {2, 5}) {
        EXPECT_FALSE(mMusic.IsPlaying(id)) << id;
        EXPECT_EQ(mMusic.GetSongVolume(id), 0.0) << id;
    }
    EXPECT_EQ(Render(256)[101], 0);

    // Played again without loading.
    mMusic.PlayMusic(5, 0, false);
    EXPECT_TRUE(mMusic.IsPlaying(5));
    EXPECT_EQ(Render(256)[101], 10000);
}

TEST_F(FModMusicTest, ModulesLoadByAnyNameAndVolumesScaleTheOutput)
{
    mData.Write("music/tune.mod", Mod(4));
    mData.Write("music/a.ogg", Fixture("stereo44100.ogg"));
    EXPECT_TRUE(mMusic.LoadMusic(1, "music/tune.mod"));
    EXPECT_FALSE(mMusic.LoadMusic(2, "music/a.ogg"));  // the module player knows no Ogg Vorbis
    EXPECT_FALSE(mMusic.LoadMusic(3, "music/missing.it"));
    const int opened = mPlayer->DecodersOpened();
    EXPECT_TRUE(mMusic.LoadMusic(1, "music/a.ogg"));  // a present id keeps its song
    EXPECT_EQ(mPlayer->DecodersOpened(), opened);
    mMusic.PlayMusic(1, 0, false);
    EXPECT_TRUE(mMusic.IsPlaying(1));

    Cache("music/hum", ConstantWav(2, 44100, 44100, 10000));
    ASSERT_TRUE(mMusic.LoadSample(4, "music/hum", true));
    mMusic.FadeIn(4, -1, 0.01, false);
    Updates(100);
    EXPECT_EQ(mMusic.GetSongVolume(4), 1.0);
    mMusic.StopMusic(1);
    EXPECT_EQ(Render(256)[101], 10000);
    mMusic.SetVolume(0.5);
    EXPECT_EQ(Render(256)[101], 5000);
    mMusic.SetSongVolume(4, 0.3);
    EXPECT_EQ(Render(256)[101], 1500);
    mMusic.SetVolume(0.0);
    EXPECT_EQ(Render(256)[101], 0);
}

}  // namespace
