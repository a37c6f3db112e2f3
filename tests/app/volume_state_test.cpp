// The volume part's mute counting: user and automatic mutes, taking back more than there were, and the
// volume a player receives while muted.
#include "framework/app/volume_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MuteStep {
    enum Kind { kMute, kUnmute } kind;
    bool automatic;
    bool taken;  // Unmute only: whether a mute was taken back
    int mutes;
    int userMutes;
};

TEST(VolumeStateTest, MutesAreCountedWithTheAutomaticOnesApart)
{
    const std::vector<MuteStep> steps = {
        {MuteStep::kUnmute, false, false, 0, 0},  // nothing to take back: the counts stay at 0
        {MuteStep::kMute, true, true, 1, 0},      // focus lost
        {MuteStep::kMute, false, true, 2, 1},     // the user's mute
        {MuteStep::kUnmute, true, true, 1, 1},    // focus back: the user's mute stays
        {MuteStep::kUnmute, false, true, 0, 0},
        {MuteStep::kUnmute, true, false, 0, 0},   // an automatic unmute with none left changes nothing
    };
    Kit::VolumeState volumes;
    for (size_t i = 0; i < steps.size(); ++i) {
        const MuteStep& step = steps[i];
        if (step.kind == MuteStep::kMute)
            volumes.AddMute(step.automatic);
        else
            EXPECT_EQ(volumes.RemoveMute(step.automatic), step.taken) << "step " << i;
        EXPECT_EQ(volumes.mMuteCount, step.mutes) << "step " << i;
        EXPECT_EQ(volumes.UserMuteCount(), step.userMutes) << "step " << i;
        EXPECT_EQ(volumes.IsMuted(), step.mutes > 0) << "step " << i;
        EXPECT_GE(volumes.mAutoMuteCount, 0) << "step " << i;
    }
}

TEST(VolumeStateTest, AMutedPlayerReceivesSilenceAndTheStoredVolumeStays)
{
    Kit::VolumeState volumes;
    volumes.mMusicVolume = 0.4;
    EXPECT_DOUBLE_EQ(volumes.Applied(volumes.mMusicVolume), 0.4);
    volumes.AddMute(false);
    EXPECT_DOUBLE_EQ(volumes.Applied(volumes.mMusicVolume), 0.0);
    EXPECT_DOUBLE_EQ(volumes.mMusicVolume, 0.4);
    ASSERT_TRUE(volumes.RemoveMute(false));
    EXPECT_DOUBLE_EQ(volumes.Applied(volumes.mMusicVolume), 0.4);
}

}  // namespace
