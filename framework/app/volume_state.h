// The application's volumes (0 to 1) and mutes: what the music interface and the sound manager are given.
#pragma once

namespace Kit {

class VolumeState {
public:
    // Counts one more mute (an automatic one also apart).
    void AddMute(bool autoMute);
    // Takes one mute back; false when there was none.
    bool RemoveMute(bool autoMute);
    bool IsMuted() const { return mMuteCount > 0; }
    // The mutes the user asked for (the settings store these, not the automatic ones).
    int UserMuteCount() const { return mMuteCount - mAutoMuteCount; }
    // The volume a player is given: 0 while muted.
    double Applied(double volume) const { return IsMuted() ? 0.0 : volume; }

    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    // The volumes before a played demo's own, put back at shut-down.
    double mDemoMusicVolume = 0.0;
    double mDemoSfxVolume = 0.0;
    int mMuteCount = 0;
    // Mutes from focus loss, minimising and fast-forward, counted within mMuteCount.
    int mAutoMuteCount = 0;
    bool mMuteOnFastForward = false;
    // The FMOD option: the music interface with samples and intro-and-loop songs, and the same option
    // for the sound manager. Off unless the application sets it before Init.
    bool mUseFMod = false;
};

}  // namespace Kit
