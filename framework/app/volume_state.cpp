// The mute counts of the application's volumes.
#include "framework/app/volume_state.h"

namespace Kit {

void VolumeState::AddMute(bool autoMute)
{
    ++mMuteCount;
    if (autoMute)
        ++mAutoMuteCount;
}

bool VolumeState::RemoveMute(bool autoMute)
{
    if (mMuteCount <= 0)
        return false;
    --mMuteCount;
    if (autoMute)
        --mAutoMuteCount;
    return true;
}

}  // namespace Kit
