// The resource manager's sound adapter: ids pass through unchanged; a negative id names no sound.
#include "framework/app/resource_sounds.h"

#include "framework/sound/sound_manager.h"

namespace Kit {

int ResourceSounds::GetFreeSoundId() { return mSounds.GetFreeSoundId(); }

bool ResourceSounds::LoadSound(int id, const std::string& path)
{
    return id >= 0 && mSounds.LoadSound(static_cast<unsigned int>(id), path);
}

void ResourceSounds::SetBaseVolume(int id, double volume)
{
    if (id >= 0)
        mSounds.SetBaseVolume(static_cast<unsigned int>(id), volume);
}

void ResourceSounds::SetBasePan(int id, int pan)
{
    if (id >= 0)
        mSounds.SetBasePan(static_cast<unsigned int>(id), pan);
}

void ResourceSounds::ReleaseSound(int id)
{
    if (id >= 0)
        mSounds.ReleaseSound(static_cast<unsigned int>(id));
}

}  // namespace Kit
