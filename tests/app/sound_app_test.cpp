// The sound manager in the application: made by Init on the dummy audio device, samples and volumes
// through the application's services, shut-down while voices play, and a loader thread loading while the
// main thread plays.
#include "framework/sound/dsound_manager.h"

#include "framework/app/resource_manager.h"
#include "framework/sound/bass_music_interface.h"
#include "framework/sound/fmod_music_interface.h"

#include "app/app_fixture.h"
#include "platform/audio_mixer.h"
#include "sound/sound_fixtures.h"
#include "support/data_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using KitTest::AppTest;
using KitTest::TestApp;

// Fixture for the tests that build a whole TestApp: it installs the shell's part makers and writes
// the beep sample that several tests load as "sound/beep", without the .wav extension.
class SoundAppTest : public AppTest {
protected:
    SoundAppTest()
    {
        // The shell's own sound manager and music, on the dummy audio device.
        Kit::GetAppPartMakers() = mShellMakers;
        // The beep is mono, 22050 Hz, 2205 samples of constant 9000, so it lasts 0.1 s; the
        // constant value lets a rendered sample be checked as 9000 times a gain.
        mData.Write("sound/beep.wav", SoundTest::Wav16(1, 22050, std::vector<int16_t>(2205, 9000)));
    }
    KitTest::ScopedDataFolder mData;
    // Never the machine's speakers, however the test is started.
    KitTest::ScopedEnv mDriver{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(SoundAppTest, DeviceThreadPlaysReleasesAndShutsDownWhileVoicesPlay)
{
    TestApp app;
    app.mRealWindow = true;
    app.Screen().mIsWindowed = true;
    app.Init();
    auto* manager = dynamic_cast<Kit::DSoundManager*>(app.GetSoundManager().get());
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->Initialized());
    const int id = manager->GetSoundId("sound/beep");
    // The first sound loaded gets id 255; the loader test below expects later ones to count down
    // from there.
    ASSERT_EQ(id, 255);
    for (int i = 0; i < 100; ++i) {
        Kit::SoundInstance* instance = manager->GetSoundInstance(id);
        ASSERT_TRUE(instance) << i;
        EXPECT_TRUE(instance->Play(false, false));
        // Pans run from -10000 at i = 0 to 9800 at i = 99 in steps of 200.
        instance->SetPan(i * 200 - 10000);
        // Each instance is released straight after Play, so the test covers releasing instances
        // whose voices are still sounding.
        instance->Release();
    }
    for (int i = 0; i < 8; ++i) {
        Kit::SoundInstance* loop = manager->GetSoundInstance(id);
        ASSERT_TRUE(loop);
        // Pitch adjustments run from -4 to 3 over the eight loops.
        loop->AdjustPitch(i - 4);
        EXPECT_TRUE(loop->Play(true, false));
        // Pans run from 0 to 7000 in steps of 1000.
        app.PlaySample(id, i * 1000);
    }
    // Only one sample is loaded, so the count stays 1 however many instances play.
    EXPECT_NE(app.GetVideoStatsText().find("Num Sounds: 1\r\n"), std::string::npos);
    // The application goes with eight loops and some shots still playing on the device's thread.
}

TEST_F(SoundAppTest, SamplesAndVolumesGoThroughTheManager)
{
    auto mixer = Platform::AudioMixer::Create();
    // The part makers are global, so they are saved here and restored only after the inner block
    // has destroyed the app.
    Kit::AppPartMakers saved = Kit::GetAppPartMakers();
    // The lambda shares the test's mixer with the manager the application builds, so the test can
    // render what that manager plays.
    Kit::GetAppPartMakers().mSoundManager = [mixer](Kit::KitAppBase&) {
        return std::make_shared<Kit::DSoundManager>(mixer);
    };
    {
        TestApp app;
        app.Init();
        auto* manager = dynamic_cast<Kit::DSoundManager*>(app.GetSoundManager().get());
        ASSERT_TRUE(manager);
        const int id = manager->GetSoundId("sound/beep");
        app.PlaySample(id, 10000);
        std::vector<int16_t> out(8);
        // Four stereo frames fill eight interleaved samples, left channel first.
        mixer->Render(out.data(), 4);
        // A pan of 10000 puts the sample fully right, so the left channel of the first frame is
        // silent.
        EXPECT_EQ(out[0], 0);
        // At the default effects volume of 0.85.
        const double gain = std::pow(10.0, Kit::DSoundManager::VolumeToHundredthsDb(0.85) / 2000.0);
        // The manager's volume is in hundredths of a decibel, and dividing by 2000 gives dB / 20,
        // so 10 raised to it is the amplitude gain; the tolerance of 1 allows for rounding to
        // int16.
        EXPECT_NEAR(out[1], 9000 * gain, 1);
        app.PlaySample(id);

        app.SetSfxVolume(0.5);
        EXPECT_DOUBLE_EQ(manager->GetEffectsVolume(), 0.5);
        app.Mute(false);
        // Muting zeroes the effects volume the manager holds, and unmuting brings back the 0.5 set
        // before.
        EXPECT_DOUBLE_EQ(manager->GetEffectsVolume(), 0.0);
        app.Unmute(false);
        EXPECT_DOUBLE_EQ(manager->GetEffectsVolume(), 0.5);

        app.SetMasterVolume(0.25);
        EXPECT_NEAR(app.GetMasterVolume(), 0.25, 1e-4);
        app.SetMasterVolume(1.0);
    }
    Kit::GetAppPartMakers() = saved;
}

TEST_F(SoundAppTest, WithoutAManagerNothingPlaysAndTheMasterVolumeIsZero)
{
    Kit::AppPartMakers saved = Kit::GetAppPartMakers();
    // With no sound-manager maker the application has no manager, so PlaySample and
    // SetMasterVolume must do nothing and the master volume reads as 0.
    Kit::GetAppPartMakers().mSoundManager = nullptr;
    {
        TestApp app;
        app.Init();
        EXPECT_FALSE(app.GetSoundManager());
        app.PlaySample(3);
        app.PlaySample(3, 100);
        app.SetMasterVolume(0.5);
        EXPECT_EQ(app.GetMasterVolume(), 0.0);
    }
    Kit::GetAppPartMakers() = saved;
}

TEST(SoundManagerThreadTest, LevelLoaderLoadsWhileTheMainThreadPlays)
{
    KitTest::ScopedDataFolder data;
    KitTest::TempDir write;
    // The write folder is a temporary directory, so the cache files written for the decoded .au
    // sounds land there; it is reset at the end of the test.
    Kit::SetAppDataFolder(write.Path().string());
    constexpr int kSounds = 40;
    for (int i = 0; i < kSounds; ++i) {
        const std::string name = "sound/s" + std::to_string(i);
        // Even indices become .wav files of 500 + i samples valued i * 100; odd ones become .au
        // files.
        if (i % 2 == 0)
            data.Write(name + ".wav", SoundTest::Wav16(1, 22050, std::vector<int16_t>(500 + i, int16_t(i * 100))));
        else  // decoded, so a cache file is written as well
            data.Write(name + ".au", SoundTest::Au(24, 600, 1, 8000, 1, std::string(600, char(i))));
    }
    auto mixer = Platform::AudioMixer::Create();
    Kit::DSoundManager manager(mixer);
    std::atomic<bool> stop{false};
    std::atomic<int> loaded{0};
    // Renders 256 stereo frames at a time until stop is set, so mixing runs at the same time as
    // loading and playing.
    std::thread device([&] {
        std::vector<int16_t> out(256 * 2);
        while (!stop)
            mixer->Render(out.data(), 256);
    });
    // Loads the sounds in order, expecting ids 255, 254, and so on; the release store of the count
    // pairs with the main thread's acquire loads, so every id below the count is fully loaded
    // before the main thread uses it.
    std::thread loader([&] {
        for (int i = 0; i < kSounds; ++i) {
            EXPECT_EQ(manager.GetSoundId("sound/s" + std::to_string(i)), 255 - i);
            loaded.store(i + 1, std::memory_order_release);
        }
    });
    int played = 0;
    // Play goes on until every sound is loaded and at least 200 plays have started, so playing
    // overlaps loading.
    while (loaded.load(std::memory_order_acquire) < kSounds || played < 200) {
        const int count = loaded.load(std::memory_order_acquire);
        for (int i = 0; i < count; ++i) {
            // Sound i has id 255 - i; a null instance is skipped without counting a play.
            if (Kit::SoundInstance* instance = manager.GetSoundInstance(static_cast<unsigned>(255 - i))) {
                // Volumes cycle from 0.5 to 0.9 and pitch adjustments from 0 to 6 across the
                // sounds.
                instance->SetVolume(0.5 + (i % 5) / 10.0);
                instance->AdjustPitch(i % 7);
                instance->Play(false, true);
                ++played;
            }
        }
        // The manager's volume flips between 0.9 and 0.7 with the parity of the play count, so it
        // changes while the device thread mixes.
        manager.SetVolume(played % 2 ? 0.9 : 0.7);
        (void)manager.GetNumSounds();
    }
    // The loader is joined before the device thread is stopped, so rendering continues through
    // every load; both threads end before the manager and mixer go out of scope.
    loader.join();
    stop = true;
    device.join();
    // Each of the 40 files counts once.
    EXPECT_EQ(manager.GetNumSounds(), kSounds);
    Kit::SetAppDataFolder("");
}

TEST_F(SoundAppTest, TheFModOptionChoosesTheMusicInterface)
{
    // A fresh application is built for each setting, with the flag set before Init.
    for (bool useFMod : {false, true}) {
        TestApp app;
        app.Volumes().mUseFMod = useFMod;
        app.Init();
        Kit::MusicInterface* music = app.GetMusicInterface().get();
        EXPECT_EQ(dynamic_cast<Kit::FModMusicInterface*>(music) != nullptr, useFMod) << useFMod;
        EXPECT_EQ(dynamic_cast<Kit::BassMusicInterface*>(music) != nullptr, !useFMod) << useFMod;
    }
}

TEST_F(SoundAppTest, ResourceSoundsAndMusicVolumesReachTheirParts)
{
    // Stereo, 44100 Hz, 88200 samples of constant 10000: one second of music.
    mData.Write("music/hum.wav", SoundTest::Wav16(2, 44100, std::vector<int16_t>(44100 * 2, 10000)));
    auto mixer = Platform::AudioMixer::Create();
    // The render lambda below pumps this player before each mix.
    auto player = std::make_shared<Kit::MusicPlayer>(mixer, Kit::MusicPlayer::EDM_Manual);
    Kit::AppPartMakers saved = Kit::GetAppPartMakers();
    Kit::GetAppPartMakers().mSoundManager = [mixer](Kit::KitAppBase&) {
        return std::make_shared<Kit::DSoundManager>(mixer);
    };
    Kit::GetAppPartMakers().mMusicInterface = [player](Kit::KitAppBase&) {
        return std::make_shared<Kit::BassMusicInterface>(player);
    };
    {
        TestApp app;
        app.Init();
        // Sound entries of the resource file load into the sound manager and leave it when unloaded.
        Kit::ResourceManager& res = *app.GetResourceManager();
        ASSERT_TRUE(res.ParseResourcesBuffer(
            "<Resources id=\"g\"><Sound id=\"BEEP\" path=\"sound/beep\" volume=\"0.5\"/></Resources>", "res.xml"));
        // Loading the group adds its one sound to the manager, and unloading takes it out again.
        ASSERT_TRUE(res.LoadGroup("g")) << res.GetErrorText();
        EXPECT_EQ(app.GetSoundManager()->GetNumSounds(), 1);
        EXPECT_GE(res.FindSoundOrThrow("BEEP"), 0);
        res.UnloadGroup("g");
        EXPECT_EQ(app.GetSoundManager()->GetNumSounds(), 0);

        // The music volume (0.85 by default, 0 while muted) reaches the music, and updates drive fades.
        auto* music = dynamic_cast<Kit::BassMusicInterface*>(app.GetMusicInterface().get());
        ASSERT_TRUE(music);
        ASSERT_TRUE(music->LoadMusic(1, "music/hum.wav"));
        music->FadeIn(1, -1, 0.5, false);
        // After two frame updates the test expects the fade-in to have reached full song volume.
        app.UpdateFrames();
        app.UpdateFrames();
        EXPECT_EQ(music->GetSongVolume(1), 1.0);
        // Pumps the player, mixes 256 stereo frames into 512 samples and returns sample 101, the
        // right channel of frame 50.
        auto render = [&] {
            std::vector<int16_t> out(512);
            player->Pump();
            mixer->Render(out.data(), 256);
            return out[101];
        };
        // 10000 × music volume 0.85 × song volume 1.0 = 8500; muted it is 0, and at a music volume
        // of 0.5 it is 5000, so the music volume scales the samples linearly.
        EXPECT_EQ(render(), 8500);
        app.Mute(false);
        EXPECT_EQ(render(), 0);
        app.Unmute(false);
        app.SetMusicVolume(0.5);
        EXPECT_EQ(render(), 5000);
    }
    Kit::GetAppPartMakers() = saved;
}

}  // namespace
