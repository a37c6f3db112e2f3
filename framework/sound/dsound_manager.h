// The sound manager over the platform's mixer: 256 loaded sounds, 32 instance slots reclaimed when their
// auto-release instances have finished, and the loaders with their decoded-sound cache.
#pragma once

#include "framework/sound/sound_formats.h"
#include "framework/sound/sound_manager.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Platform {
class AudioDevice;
class AudioMixer;
class SoundBuffer;
}  // namespace Platform

namespace Kit {

class DSoundManager;

// One copy of a loaded sound on a voice of its own; silent (no voice) without sound output.
class DSoundInstance : public SoundInstance {
public:
    // Duplicates the source buffer; a null source makes a silent instance.
    DSoundInstance(DSoundManager* manager, Platform::SoundBuffer* source);
    ~DSoundInstance() override;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void AdjustPitch(double steps) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override;

    // The voice (null for a silent instance or when duplicating failed).
    Platform::SoundBuffer* GetBuffer() const { return mBuffer.get(); }
    bool IsAutoRelease() const { return mAutoRelease; }
    void SetAutoRelease(bool autoRelease) { mAutoRelease = autoRelease; }
    // Re-applies volume times base volume times the manager's effects volume.
    void ApplyVolume();

private:
    void ApplyPan();

    DSoundManager* mManager;
    std::unique_ptr<Platform::SoundBuffer> mBuffer;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int mBasePan = 0;
    double mBaseVolume = 1.0;
    int mPan = 0;
    double mVolume = 1.0;
    uint32_t mDefaultFrequency = 44100;  // Hz
};

class DSoundManager : public SoundManager {
public:
    static constexpr unsigned kMaxSounds = 256;
    static constexpr int kMaxInstances = 32;

    // Opens the audio device when a window is given; without one, or when the device cannot open, the
    // manager runs without sound output. With the FMOD option, effects are also looked for as ".mp3".
    DSoundManager(Platform::Window* window, bool useFmod);
    // Over a mixer of the caller's (rendered offline by tests and benchmarks); null: no sound output.
    explicit DSoundManager(std::shared_ptr<Platform::AudioMixer> mixer, bool useFmod = false);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool Initialized() override { return mMixer != nullptr; }
    int GetSoundId(const std::string& fileName) override;
    bool LoadSound(unsigned int id, const std::string& fileName) override;
    void ReleaseSound(unsigned int id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(unsigned int id, double volume) override;
    bool SetBasePan(unsigned int id, int pan) override;
    SoundInstance* GetSoundInstance(unsigned int id) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void Flush() override {}
    void SetCooperativeWindow(Platform::Window* window, bool windowed) override;
    void StopAllSounds() override;
    int GetFreeSoundId() override;
    int GetNumSounds() override;

    // The loaders: each reads one form of a sound into the id's source buffer (sound_files.cpp).
    bool ReadWavFile(unsigned int id, const std::string& fileName);
    bool DecodeWithFmod(unsigned int id, const std::string& fileName);
    bool DecodeOggFile(unsigned int id, const std::string& fileName);
    bool ReadAuFile(unsigned int id, const std::string& fileName);
    // Any effect reader of the sound formats' table, on a file of its format.
    bool ReadWith(SoundFormats::EffectReader reader, unsigned int id, const std::string& fileName);
    // Writes the id's PCM as a cache file recording the source's name and last-write time.
    bool WriteCacheFile(unsigned int id, const std::string& cacheName, const std::string& sourceName);
    // The source's last-write time on disk; false (time 0) when it is not on disk.
    static bool GetSourceFileTime(const std::string& fileName, uint64_t& time);

    // An instance's volume product as the voice's hundredths of a decibel (below -2000: silent).
    static int VolumeToHundredthsDb(double volume);
    // The effects volume set by SetVolume.
    double GetEffectsVolume() const { return mMasterVolume.load(); }
    const std::shared_ptr<Platform::AudioMixer>& Mixer() const { return mMixer; }
    // The id's loaded buffer (null when none), and the byte count of its PCM data.
    Platform::SoundBuffer* GetSourceBuffer(unsigned int id);
    uint32_t GetSourceDataSize(unsigned int id);

private:
    // Makes the buffer the id's source; false when the id is out of range or the buffer is null.
    bool InstallBuffer(unsigned int id, std::unique_ptr<Platform::SoundBuffer> buffer);
    // The free or reclaimed instance slot, or -1; under the lock.
    int FindInstanceSlot();

    std::shared_ptr<Platform::AudioDevice> mDevice;
    std::shared_ptr<Platform::AudioMixer> mMixer;  // null: no sound output
    // Guards the tables and the slots: the level loader loads while the main thread plays.
    std::recursive_mutex mLock;
    std::shared_ptr<Platform::SoundBuffer> mSourceBuffers[kMaxSounds];  // shared while a cache file is written
    std::string mSourceFileNames[kMaxSounds];
    uint32_t mSourceDataSizes[kMaxSounds] = {};
    double mBaseVolumes[kMaxSounds];
    int mBasePans[kMaxSounds] = {};
    std::unique_ptr<SoundInstance> mPlayingSounds[kMaxInstances];
    std::atomic<double> mMasterVolume{1.0};
    bool mLoading[kMaxSounds] = {};  // taken by GetSoundId while its load runs
    uint32_t mLastReleaseTick = 0;  // ms of the tick count
    bool mUseFmod = false;
};

}  // namespace Kit
