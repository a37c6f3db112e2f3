// The resource manager's way to the sound manager: numbered sounds loaded, tuned and released.
#pragma once

#include "framework/app/resource_manager.h"

namespace Kit {

class SoundManager;

class ResourceSounds : public IResourceSounds {
public:
    // The manager must outlive this adapter.
    explicit ResourceSounds(SoundManager& sounds) : mSounds(sounds) {}

    int GetFreeSoundId() override;
    bool LoadSound(int id, const std::string& path) override;
    void SetBaseVolume(int id, double volume) override;
    void SetBasePan(int id, int pan) override;
    void ReleaseSound(int id) override;

private:
    SoundManager& mSounds;
};

}  // namespace Kit
