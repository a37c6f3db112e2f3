// The sound manager over an offline mixer: volume and pitch conversions, the 32 instance slots and their
// reclaiming, ids handed out from 255 down, base and effects volumes, and the silent manager.
#include "framework/sound/dsound_manager.h"

#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "sound/sound_fixtures.h"
#include "support/data_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Kit::DSoundInstance;
using Kit::DSoundManager;

// Each test gets a virtual clock made current, a temporary data folder as the current folder, and
// a manager over an offline mixer that plays only when the test calls Render. The clock and the
// folder are declared first, so they are built before the mixer and manager and outlive them.
class SoundManagerTest : public ::testing::Test {
protected:
    // The WAVs are written before LoadSound because the loader reads them from the current data
    // folder; the name is given without its ".wav".
    SoundManagerTest()
    {
        // 0.1 s of a constant 16-bit mono sample at 22050 Hz, and one of 10 frames.
        mData.Write("sound/hum.wav", SoundTest::Wav16(1, 22050, std::vector<int16_t>(2205, 8000)));
        // Ten frames at 22050 Hz last about 0.45 ms, so this sound ends within one short render.
        mData.Write("sound/tick.wav", SoundTest::Wav16(1, 22050, std::vector<int16_t>(10, 8000)));
        EXPECT_TRUE(mManager.LoadSound(kHum, "sound/hum"));
        EXPECT_TRUE(mManager.LoadSound(kTick, "sound/tick"));
    }

    // Returns null when the manager refuses an instance; the cast is only to reach the voice
    // through GetBuffer.
    DSoundInstance* Instance(unsigned id)
    {
        return static_cast<DSoundInstance*>(mManager.GetSoundInstance(id));
    }
    // Two samples per frame: the mixer's output is interleaved stereo, so out[0] is the first
    // frame's left sample.
    std::vector<int16_t> Render(uint32_t frames)
    {
        std::vector<int16_t> out(frames * 2);
        mMixer->Render(out.data(), frames);
        return out;
    }

    static constexpr unsigned kHum = 3;
    static constexpr unsigned kTick = 4;
    Platform::VirtualClock mClock;
    Platform::ScopedClock mUseClock{mClock};
    KitTest::ScopedDataFolder mData;
    std::shared_ptr<Platform::AudioMixer> mMixer = Platform::AudioMixer::Create();
    DSoundManager mManager{mMixer};
};

// The table shows a cutoff between 0.0432 (-2000) and 0.04, below which the result is -10000;
// zero, negative and NaN volumes give the same silence.
TEST(SoundVolume, ProductsBecomeHundredthsOfDecibels)
{
    const struct {
        double volume;
        int hundredths;
    } cases[] = {
        {1.0, 0},     {0.5, -605},    {0.1, -1682},   {0.0432, -2000}, {0.05, -1956},
        {0.04, -10000}, {0.0, -10000}, {-0.5, -10000}, {-1e300, -10000}, {NAN, -10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DSoundManager::VolumeToHundredthsDb(c.volume), c.hundredths) << c.volume;
    // Above full volume the result is positive; the voice takes at most 0 dB.
    EXPECT_GT(DSoundManager::VolumeToHundredthsDb(2.0), 0);
    // Even a huge volume stays positive rather than wrapping negative.
    EXPECT_GT(DSoundManager::VolumeToHundredthsDb(1e300), 0);
}

TEST_F(SoundManagerTest, InstanceVolumeIsTheProductOfItsOwnBaseAndEffectsVolumes)
{
    DSoundInstance* a = Instance(kHum);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetBuffer()->GetVolume(), 0);
    a->SetVolume(0.5);
    EXPECT_EQ(a->GetBuffer()->GetVolume(), -605);
    EXPECT_DOUBLE_EQ(a->GetVolume(), 0.5);
    a->SetVolume(4.0);  // 4 x 1 x 1 would be positive: the voice stays at full volume
    EXPECT_EQ(a->GetBuffer()->GetVolume(), 0);
    a->SetVolume(1.0);

    // A base volume reaches only instances made afterwards; the effects volume reaches all at once.
    EXPECT_TRUE(mManager.SetBaseVolume(kHum, 0.1));
    // Made after the base volume changed, so it alone takes 0.1 (-1682).
    DSoundInstance* b = Instance(kHum);
    EXPECT_EQ(a->GetBuffer()->GetVolume(), 0);
    EXPECT_EQ(b->GetBuffer()->GetVolume(), -1682);
    // 0.5 now multiplies both: a is 1 x 1 x 0.5 = -605.
    mManager.SetVolume(0.5);
    EXPECT_EQ(a->GetBuffer()->GetVolume(), -605);
    EXPECT_EQ(b->GetBuffer()->GetVolume(), -1956);  // 1 x 0.1 x 0.5
    // Ids run from 0 to 255, so 256 is refused.
    EXPECT_FALSE(mManager.SetBaseVolume(256, 1.0));
    EXPECT_FALSE(mManager.SetBasePan(256, 0));
}

TEST_F(SoundManagerTest, PanIsBasePlusOwnAndClampedByTheVoice)
{
    // The base pan is copied into instances made afterwards.
    EXPECT_TRUE(mManager.SetBasePan(kHum, 3000));
    DSoundInstance* a = Instance(kHum);
    EXPECT_EQ(a->GetBuffer()->GetPan(), 3000);
    // The voice gets base plus own: 3000 + -5000 = -2000.
    a->SetPan(-5000);
    EXPECT_EQ(a->GetBuffer()->GetPan(), -2000);
    // 3000 + 9000 = 12000, clamped by the voice to 10000.
    a->SetPan(9000);
    EXPECT_EQ(a->GetBuffer()->GetPan(), 10000);
    // INT32_MAX plus the own 9000 must not wrap round to a negative pan.
    a->SetBasePan(INT32_MAX);
    EXPECT_EQ(a->GetBuffer()->GetPan(), 10000);
    // Both at INT32_MIN: the sum would overflow an int32, yet the voice ends at -10000.
    a->SetBasePan(INT32_MIN);
    a->SetPan(INT32_MIN);
    EXPECT_EQ(a->GetBuffer()->GetPan(), -10000);
}

TEST_F(SoundManagerTest, PitchIsAbsoluteFromTheSoundsOwnFrequency)
{
    DSoundInstance* a = Instance(kHum);
    // Each call sets the pitch afresh from 22050 Hz, so 12 twice gives 44100 both times; results
    // are clamped to 100..100000 Hz, and NaN gives the floor.
    const struct {
        double steps;
        uint32_t hz;
    } cases[] = {{12, 44100}, {12, 44100}, {0, 22050}, {200, 100000}, {-200, 100}, {-12, 11024}, {NAN, 100}};
    // -12 gives 11024.99999... Hz, truncated.
    for (const auto& c : cases) {
        a->AdjustPitch(c.steps);
        EXPECT_EQ(a->GetBuffer()->GetFrequency(), c.hz) << c.steps;
    }
    // Twelve semitones up doubles the step through the sound.
    a->AdjustPitch(0);
    // At 0 steps, 100 output frames advance 50 source frames (100 bytes), so the mixer runs at
    // twice 22050 Hz.
    a->Play(false, false);
    Render(100);
    EXPECT_EQ(a->GetBuffer()->GetCurrentPosition(), 50u * 2);
    // Doubled frequency: 100 more output frames advance 100 source frames, ending at frame 150,
    // byte 300.
    a->AdjustPitch(12);
    Render(100);
    EXPECT_EQ(a->GetBuffer()->GetCurrentPosition(), 150u * 2);
}

TEST_F(SoundManagerTest, ThirtyThreeHeldInstancesDoNotFit)
{
    std::vector<Kit::SoundInstance*> held;
    for (int i = 0; i < 32; ++i) {
        held.push_back(mManager.GetSoundInstance(kHum));
        ASSERT_TRUE(held.back()) << i;
        held.back()->Play(false, false);
    }
    // All 32 slots are held, so a 33rd instance is refused.
    EXPECT_EQ(mManager.GetSoundInstance(kHum), nullptr);
    // Finished but held: still refused, also after a sweep a second later.
    Render(10000);
    // 1.5 s passes so any sweep on a one-second period has come due.
    mClock.AdvanceMs(1500);
    EXPECT_FALSE(held[7]->IsPlaying());
    EXPECT_EQ(mManager.GetSoundInstance(kHum), nullptr);
    // Only releasing a held instance frees its slot.
    held[7]->Release();
    EXPECT_TRUE(held[7]->IsReleased());
    EXPECT_NE(mManager.GetSoundInstance(kHum), nullptr);
}

TEST_F(SoundManagerTest, FinishedAutoReleaseSlotIsReclaimedWithinTheSameSecond)
{
    // 31 held hums plus one auto-release tick fill all 32 slots.
    for (int i = 0; i < 31; ++i)
        ASSERT_TRUE(mManager.GetSoundInstance(kHum));
    Kit::SoundInstance* shot = mManager.GetSoundInstance(kTick);
    ASSERT_TRUE(shot->Play(false, true));
    EXPECT_EQ(mManager.GetSoundInstance(kHum), nullptr);  // still playing
    Render(64);                                           // 10 frames at 22050 Hz end within 20 output frames
    // The finished shot's slot is reclaimed without the clock moving; the next request is refused
    // because all 32 are taken again.
    EXPECT_NE(mManager.GetSoundInstance(kHum), nullptr);
    EXPECT_EQ(mManager.GetSoundInstance(kHum), nullptr);
}

TEST_F(SoundManagerTest, StopAllSoundsKeepsAutoReleaseSoStoppedShotsAreReclaimed)
{
    std::vector<Kit::SoundInstance*> loops;
    for (int i = 0; i < 30; ++i) {
        loops.push_back(mManager.GetSoundInstance(kHum));
        loops.back()->Play(true, false);
    }
    Kit::SoundInstance* shot1 = mManager.GetSoundInstance(kHum);
    Kit::SoundInstance* shot2 = mManager.GetSoundInstance(kHum);
    shot1->Play(true, true);
    shot2->Play(true, true);
    // Stops all 32; the two shots keep auto-release, so their slots come free, while the 30 held
    // loops still fill theirs.
    mManager.StopAllSounds();
    EXPECT_FALSE(loops[0]->IsPlaying());
    EXPECT_FALSE(loops[0]->IsReleased());  // held ones stay theirs
    EXPECT_NE(mManager.GetSoundInstance(kHum), nullptr);
    EXPECT_NE(mManager.GetSoundInstance(kHum), nullptr);
    // 30 held plus the 2 new instances make 32.
    EXPECT_EQ(mManager.GetSoundInstance(kHum), nullptr);
}

TEST_F(SoundManagerTest, StoppedAutoReleaseInstanceStaysUntilReleased)
{
    Kit::SoundInstance* a = mManager.GetSoundInstance(kHum);
    a->Play(false, true);
    a->Stop();  // clears auto-release
    // Rendered past its end, but with auto-release cleared it is not reclaimed.
    Render(10000);
    EXPECT_FALSE(a->IsReleased());
    a->Play(false, true);
    EXPECT_TRUE(a->IsPlaying());
    // Release also stops the voice.
    a->Release();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(a->IsReleased());
}

TEST_F(SoundManagerTest, SoundIdsAreHandedOutFrom255Down)
{
    mData.Write("sound/a.wav", SoundTest::Wav16(1, 22050, {1, 2}));
    mData.Write("sound/b.wav", SoundTest::Wav16(1, 22050, {1, 2}));
    EXPECT_EQ(mManager.GetSoundId("sound/a"), 255);
    EXPECT_EQ(mManager.GetSoundId("sound/b"), 254);
    EXPECT_EQ(mManager.GetSoundId("sound/a"), 255);
    // A name that loads nothing keeps its id, and asking again does not load again.
    EXPECT_EQ(mManager.GetSoundId("sound/none"), -1);
    EXPECT_EQ(mManager.GetSoundId("sound/none"), 253);
    // The lowest unused id is 0; ids 3 and 4 hold the fixture's sounds.
    EXPECT_EQ(mManager.GetFreeSoundId(), 0);
    // hum, tick, a and b; the failed name adds no sound.
    EXPECT_EQ(mManager.GetNumSounds(), 4);
    mManager.ReleaseSound(255);
    EXPECT_EQ(mManager.GetNumSounds(), 3);
    EXPECT_EQ(mManager.GetSoundId("sound/b"), 254);
    EXPECT_EQ(mManager.GetSoundId("sound/a"), 255);  // loaded again into the freed id
    EXPECT_EQ(mManager.GetSoundInstance(253), nullptr);  // nothing loaded there
    EXPECT_EQ(mManager.GetSoundInstance(256), nullptr);
    EXPECT_FALSE(mManager.LoadSound(256, "sound/a"));

    // Filling every id from 0 to 255 leaves none for a new name.
    for (unsigned id = 0; id < 256; ++id)
        mManager.LoadSound(id, "sound/a");
    EXPECT_EQ(mManager.GetSoundId("sound/c"), -1);
    EXPECT_EQ(mManager.GetFreeSoundId(), -1);
}

TEST_F(SoundManagerTest, InstancesPlayOnAfterTheirSoundIsReleased)
{
    Kit::SoundInstance* a = mManager.GetSoundInstance(kHum);
    a->Play(true, false);
    // The sounds go, but the playing instance keeps rendering.
    mManager.ReleaseSounds();
    EXPECT_EQ(mManager.GetNumSounds(), 0);
    const std::vector<int16_t> out = Render(8);
    // The constant 8000 sample comes out unchanged at full volume.
    EXPECT_EQ(out[0], 8000);
    EXPECT_TRUE(a->IsPlaying());
    mManager.ReleaseChannels();  // deletes the instance
    // With the instance deleted the output is silent.
    EXPECT_EQ(Render(8)[0], 0);
}

TEST_F(SoundManagerTest, MasterVolumeIsTheProcesssOutputLevel)
{
    mManager.SetMasterVolume(0.5);
    // 0.5 reads back as 32767/65535: the level goes through a 0..65535 scale and the half loses
    // its fraction.
    EXPECT_DOUBLE_EQ(mManager.GetMasterVolume(), 32767 / 65535.0);
    mManager.SetMasterVolume(7.0);
    EXPECT_DOUBLE_EQ(mManager.GetMasterVolume(), 1.0);
    mManager.SetMasterVolume(-1.0);
    EXPECT_DOUBLE_EQ(mManager.GetMasterVolume(), 0.0);
    // Full volume is set back because the level belongs to the whole process, not to this test's
    // mixer.
    mManager.SetMasterVolume(1.0);
}

TEST(SilentSoundManager, EveryOperationSucceedsQuietly)
{
    KitTest::ScopedDataFolder data;
    // No mixer: the manager runs uninitialized.
    DSoundManager manager(nullptr, false);
    EXPECT_FALSE(manager.Initialized());
    // Reports success even though nothing is loaded, so the count stays 0.
    EXPECT_TRUE(manager.LoadSound(5, "sound/none"));
    EXPECT_EQ(manager.GetNumSounds(), 0);
    // A name that loads nothing still gets id 255.
    EXPECT_EQ(manager.GetSoundId("sound/none"), 255);
    std::vector<Kit::SoundInstance*> instances;
    for (int i = 0; i < 32; ++i)
        instances.push_back(manager.GetSoundInstance(5));
    EXPECT_TRUE(instances[0]);
    // The 32-slot limit holds even with no mixer.
    EXPECT_EQ(manager.GetSoundInstance(5), nullptr);
    // Play fails and nothing plays, but settings such as the volume are still kept.
    EXPECT_FALSE(instances[0]->Play(false, true));
    instances[0]->SetVolume(0.3);
    instances[0]->AdjustPitch(3);
    EXPECT_FALSE(instances[0]->IsPlaying());
    EXPECT_DOUBLE_EQ(instances[0]->GetVolume(), 0.3);
}

}  // namespace
