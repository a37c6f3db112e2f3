// The sound output (DirectSound's role): a mixer of voices into 44100 Hz signed 16-bit stereo, static
// sample buffers with duplicates, the process's master volume and the one SDL audio device.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Platform {

// The output format of the mixer and the device.
constexpr uint32_t kMixRate = 44100;
constexpr int kMixChannels = 2;

// Limits of the per-voice controls: hundredths of a decibel, pan units, Hz.
constexpr int32_t kVolumeMin = -10000;  // silence
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 100000;
// The mixer's limiter: output samples up to this size are exact, louder sums are rounded off below full
// scale (about -0.8 dBFS).
constexpr int32_t kLimitThreshold = 30000;
// Largest static buffer in bytes.
constexpr uint32_t kBufferBytesMax = 0x0FFFFFFF;

// Status bits of a voice (GetStatus).
constexpr uint32_t kStatusPlaying = 1;
constexpr uint32_t kStatusLooping = 4;

// PCM layout of a static buffer.
struct SWaveFormat {
    uint16_t mChannels = 0;
    uint32_t mSamplesPerSec = 0;
    uint16_t mBitsPerSample = 0;

    uint32_t BlockAlign() const { return uint32_t(mChannels) * mBitsPerSample / 8; }
    uint32_t BytesPerSec() const { return BlockAlign() * mSamplesPerSec; }
    // 1 or 2 channels, 8 or 16 bits, kFrequencyMin..kFrequencyMax samples per second.
    bool IsValid() const;
};

class AudioMixer;

// Something the mixer adds into its output: a static buffer's voice, later a stream. Attached voices are
// called from the mixing thread under the mixer's lock; everything a voice's MixInto reads is changed
// only under that lock.
class MixerVoice {
public:
    MixerVoice() = default;
    virtual ~MixerVoice() = default;
    MixerVoice(const MixerVoice&) = delete;
    MixerVoice& operator=(const MixerVoice&) = delete;

protected:
    friend class AudioMixer;
    // Adds `frames` stereo frames (left, right, full scale 32768) into `mix`; false when the voice has
    // ended and leaves the mixer. Must neither allocate nor block.
    virtual bool MixInto(float* mix, uint32_t frames) = 0;

private:
    MixerVoice* mPrev = nullptr;
    MixerVoice* mNext = nullptr;
    bool mAttached = false;
};

// Mixes the attached voices. One mixer feeds the audio device; tests and benchmarks make their own and
// render offline. Shared by the device and every buffer made from it, so it outlives them all.
class AudioMixer {
public:
    static std::shared_ptr<AudioMixer> Create();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Mixes `frames` frames of interleaved stereo into `out`, scaled by the master volume and limited: a
    // sample up to kLimitThreshold in size is exact, a louder sum is rounded off below full scale. The device's
    // callback calls this; tests call it to mix without a device.
    void Render(int16_t* out, uint32_t frames);

    // Adds or removes a voice; both are no-ops when the voice already is where it is asked to be.
    void Attach(MixerVoice* voice);
    void Detach(MixerVoice* voice);
    bool IsAttached(const MixerVoice* voice);
    // The lock that guards the voices' mixing state.
    std::mutex& Lock() { return mLock; }

private:
    AudioMixer() = default;
    // Takes the voice out of the list; the lock is held.
    void Unlink(MixerVoice* voice);
    // Frames mixed at a time: the accumulator is this large, so mixing never allocates.
    static constexpr uint32_t kChunkFrames = 1024;

    std::mutex mLock;
    MixerVoice* mFirst = nullptr;
    float mMix[kChunkFrames * kMixChannels] = {};
};

// A static buffer with its own voice (a DirectSound secondary buffer's role). Duplicates share the sample
// bytes, which live until the last buffer sharing them is gone.
class SoundBuffer : public MixerVoice {
public:
    // A buffer of `bytes` bytes (zeroed) in `format`; null when the format is not valid, the size is 0,
    // above kBufferBytesMax or not a whole number of blocks, or the memory cannot be had.
    static std::unique_ptr<SoundBuffer> Create(std::shared_ptr<AudioMixer> mixer, const SWaveFormat& format,
                                               uint32_t bytes);
    ~SoundBuffer() override;

    // A new buffer over the same sample bytes, stopped at position 0 with this buffer's format and
    // frequency, full volume and centred; null when the memory cannot be had.
    std::unique_ptr<SoundBuffer> Duplicate();

    // Write access to [offset, offset + bytes); false when the range is outside the buffer or a lock is
    // already held. Bytes of a buffer whose duplicates play must not be changed.
    bool Lock(uint32_t offset, uint32_t bytes, void** data);
    bool Unlock();
    // Read access to all bytes, for copying them out.
    const uint8_t* Bytes() const;

    const SWaveFormat& GetFormat() const { return mFormat; }
    uint32_t GetSize() const { return mSize; }

    bool Play(bool looping);
    void Stop();
    // Sets the play position (bytes; rounded down to a whole block, past the end gives false).
    bool SetCurrentPosition(uint32_t bytes);
    uint32_t GetCurrentPosition();
    uint32_t GetStatus();
    // Hundredths of a decibel, clamped to kVolumeMin..kVolumeMax (gain 10^(v/2000), kVolumeMin silent).
    void SetVolume(int32_t volume);
    int32_t GetVolume();
    // kPanLeft..kPanRight (clamped); a positive pan attenuates the left channel by pan/100 dB.
    void SetPan(int32_t pan);
    int32_t GetPan();
    // Playback rate in Hz, clamped to kFrequencyMin..kFrequencyMax; resampled to kMixRate.
    void SetFrequency(uint32_t frequency);
    uint32_t GetFrequency();

private:
    SoundBuffer(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<uint8_t[]> data, const SWaveFormat& format,
                uint32_t size);
    bool MixInto(float* mix, uint32_t frames) override;
    template <int Channels, int Bits>
    bool MixFrames(float* mix, uint32_t frames);
    void UpdateGains();
    void UpdateStep();
    // Runs f with the mixer's lock held and returns its result.
    template <typename F>
    auto UnderLock(F f)
    {
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        return f();
    }

    std::shared_ptr<AudioMixer> mMixer;
    std::shared_ptr<uint8_t[]> mData;  // the shared sample bytes (written only through Lock)
    SWaveFormat mFormat;
    uint32_t mSize;
    uint32_t mFrames;
    std::atomic<bool> mLocked{false};

    // Mixing state, under the mixer's lock. The position is in source frames, 32.32 fixed point.
    bool mPlaying = false;
    bool mLooping = false;
    uint64_t mPosition = 0;
    uint64_t mStep = 0;
    uint32_t mFrequency;
    int32_t mVolume = 0;
    int32_t mPan = 0;
    float mGainLeft = 1.0f;
    float mGainRight = 1.0f;
};

// The process's master output volume (the system mixer's wave-out volume): 0..65535, 65535 full.
void SetMasterVolumeLevel(uint32_t level);
uint32_t GetMasterVolumeLevel();

// The one audio device, opened on first use and closed when its last holder lets go. Its callback runs
// the mixer; SDL's dummy driver is a device like any other.
class AudioDevice {
public:
    // The open device, or null (with the reason in `error`) when none can be opened.
    static std::shared_ptr<AudioDevice> Acquire(std::string* error = nullptr);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    const std::shared_ptr<AudioMixer>& Mixer() const { return mMixer; }

private:
    AudioDevice() = default;
    uint32_t mDevice = 0;
    bool mSubsystem = false;
    std::shared_ptr<AudioMixer> mMixer;
};

}  // namespace Platform
