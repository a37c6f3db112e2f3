// The sound-effect interfaces: the manager that loads numbered sounds and hands out instances, and the
// instance that plays one copy of a sound with its own volume, pan and pitch.
#pragma once

#include <string>

namespace Platform {
class Window;
}

namespace Kit {

// One playing copy of a loaded sound. The manager owns it; a caller uses it until it calls Release (or,
// for an auto-release instance, until it has finished).
class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    virtual void Release() = 0;
    // Volumes are linear factors (1.0 full); pans run from -10000 (left) to 10000 (right).
    virtual void SetBaseVolume(double volume) = 0;
    virtual void SetBasePan(int pan) = 0;
    // Semitones from the sound's own frequency (absolute, not cumulative).
    virtual void AdjustPitch(double steps) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int pan) = 0;
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsReleased() = 0;
    virtual double GetVolume() = 0;
};

// Sounds are loaded under ids 0 to 255; at most 32 instances live at a time.
class SoundManager {
public:
    virtual ~SoundManager() = default;
    // True when sound output exists.
    virtual bool Initialized() = 0;
    // The id that holds the name (loading it into the highest free id first); -1 when none.
    virtual int GetSoundId(const std::string& fileName) = 0;
    // Loads the name (without extension) under the id; true when some form of it loaded.
    virtual bool LoadSound(unsigned int id, const std::string& fileName) = 0;
    virtual void ReleaseSound(unsigned int id) = 0;
    // The effects volume, applied to every instance.
    virtual void SetVolume(double volume) = 0;
    virtual bool SetBaseVolume(unsigned int id, double volume) = 0;
    virtual bool SetBasePan(unsigned int id, int pan) = 0;
    virtual SoundInstance* GetSoundInstance(unsigned int id) = 0;
    virtual void ReleaseSounds() = 0;
    virtual void ReleaseChannels() = 0;
    // The process's master output volume, 0 to 1.
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void Flush() = 0;
    virtual void SetCooperativeWindow(Platform::Window* window, bool windowed) = 0;
    virtual void StopAllSounds() = 0;
    virtual int GetFreeSoundId() = 0;
    virtual int GetNumSounds() = 0;
};

}  // namespace Kit
