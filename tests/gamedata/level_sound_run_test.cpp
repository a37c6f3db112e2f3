// A campaign level as a player hears it at the default volumes: a kept demo replayed to its level end while
// the game's effects and its music selection play into an offline mixer, 10 ms mixed for every update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "campaign_run.h"
#include "framework/sound/bass_music_interface.h"
#include "framework/sound/dsound_manager.h"
#include "framework/sound/music_player.h"
#include "platform/audio_mixer.h"
#include "space/flow/game_app.h"
#include "space/flow/music_selection.h"
#include "space/world/sound.h"
#include "support/game/run_state_resets.h"
#include "support/global_resets.h"

namespace {

namespace fs = std::filesystem;

// A short level of the fourth chapter: its whole replay is some 1700 updates.
const char* const kLevel = "c10_creeper_hunt";
// One update of sound: 10 ms at the mixer's rate.
constexpr uint32_t kFramesPerUpdate = Platform::kMixRate / 100;

// The offline output: the game's effects through a sound manager of their own and its music through the
// music player over one mixer, every volume at its default; what the mix held, sample by sample.
class OfflineOutput {
public:
    OfflineOutput()
        : mMixer(Platform::AudioMixer::Create()), mEffects(mMixer),
          mPlayer(std::make_shared<Kit::MusicPlayer>(mMixer, Kit::MusicPlayer::EDM_Manual)), mMusic(mPlayer),
          mUseEffects(&mEffects)
    {
        Sound::ResetForTesting();
        MusicSelection::Reset();
        MusicSelection::SetInterface(&mMusic);
    }
    ~OfflineOutput()
    {
        MusicSelection::SetInterface(nullptr);
        MusicSelection::Reset();
        Sound::ResetForTesting();
    }
    OfflineOutput(const OfflineOutput&) = delete;
    OfflineOutput& operator=(const OfflineOutput&) = delete;

    // The updates up to this one: for each the music's fades move on, its decoder fills and 10 ms are mixed.
    void UpdateTo(int update)
    {
        for (; mUpdate < update; ++mUpdate)
            Mix();
    }

    Kit::MusicInterface& Music() { return mMusic; }
    int Peak() const { return mPeak; }
    size_t Limited() const { return mLimited; }
    double RmsDb() const { return mSamples ? 10.0 * std::log10(mEnergy / mSamples / (32768.0 * 32768.0)) : -200; }
    double Seconds() const { return static_cast<double>(mSamples) / Platform::kMixChannels / Platform::kMixRate; }

private:
    void Mix()
    {
        mMusic.Update();
        mPlayer->Pump();
        int16_t out[kFramesPerUpdate * Platform::kMixChannels];
        mMixer->Render(out, kFramesPerUpdate);
        for (int16_t s : out) {
            const int size = std::abs(static_cast<int>(s));
            mPeak = std::max(mPeak, size);
            mLimited += size > Platform::kLimitThreshold;
            mEnergy += static_cast<double>(s) * s;
        }
        mSamples += kFramesPerUpdate * Platform::kMixChannels;
    }

    std::shared_ptr<Platform::AudioMixer> mMixer;
    Kit::DSoundManager mEffects;
    std::shared_ptr<Kit::MusicPlayer> mPlayer;
    Kit::BassMusicInterface mMusic;
    Sound::ScopedManager mUseEffects;
    int mUpdate = 0;
    int mPeak = 0;
    size_t mLimited = 0, mSamples = 0;
    double mEnergy = 0;
};

TEST(LevelSoundRun, AWholeLevelWithItsMusicAndEffectsAtDefaultVolumesNeverReachesFullScale)
{
    const fs::path demo = fs::path(KIT_TEST_DATA_DIR) / "demos" / (std::string(kLevel) + ".dmo");
    GameDataTest::SCampaignRun kept;
    ASSERT_TRUE(GameDataTest::ReadTicks(fs::path(demo).replace_extension(".ticks"), kept));
    OfflineOutput output;
    // The kept demos start from a fresh program and end it at their recorded close.
    GameDataTest::CampaignGame replay(kLevel, GameDataTest::EStart::Fresh);
    replay.Game().SetUpdateLimit(kept.Updates + 200);
    bool chaptersTrack = false;
    const GameDataTest::SCampaignRun run = replay.Run({"-play", "-demofile=" + demo.string()}, [&](CGameApp& app) {
        output.UpdateTo(app.Clock().UpdateCount());
        // find, not []: a name looked up before the game loads its track must not be given id 0.
        const auto chapter = gMusicIds.find("chapter4");
        chaptersTrack = chaptersTrack || (gCurrentMusic != 0 && chapter != gMusicIds.end() &&
                                          gCurrentMusic == chapter->second && output.Music().IsPlaying(gCurrentMusic));
        return app.Clock().UpdateCount() >= kept.Updates;
    });
    EXPECT_EQ(run.EndedAt, kept.EndedAt) << "the replay did not reach the level end";
    EXPECT_TRUE(chaptersTrack) << "the level's Music setting did not play its chapter's track";
    EXPECT_FALSE(replay.Game().Sounds().empty());
    // A full mix, not silence: the music and the effects were heard.
    EXPECT_GT(output.RmsDb(), -40.0);
    EXPECT_LT(output.Peak(), 32767) << "a sample at full scale in " << output.Seconds() << " s";
    std::printf("%s: %.1f s mixed, peak %d, RMS %.1f dBFS, %zu samples limited\n", kLevel, output.Seconds(),
                output.Peak(), output.RmsDb(), output.Limited());
}

}  // namespace
