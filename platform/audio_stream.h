// A streaming voice of the mixer: a ring buffer of 44100 Hz stereo frames that a decoder thread fills
// ahead of the audio callback, which drains it with a gain.
#pragma once

#include "platform/audio_mixer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

class StreamVoice : public MixerVoice {
public:
    // `capacityFrames` frames of kMixRate stereo are buffered at most (about 2 s is usual). While `silenced`
    // (when given; it must outlive the voice) holds true the voice mixes in nothing and drains as before: the
    // mixer reads it without a lock, so a crash handler can mute the voice whoever holds the locks.
    StreamVoice(std::shared_ptr<AudioMixer> mixer, uint32_t capacityFrames,
                const std::atomic<bool>* silenced = nullptr);
    ~StreamVoice() override;

    // Producer side (one thread at a time): free room in frames, and copying interleaved stereo in.
    // Write answers the frames taken, at most the free room.
    uint32_t Writable() const;
    uint32_t Write(const int16_t* frames, uint32_t count);
    // Marks that no more frames will come: once the buffer runs dry the voice leaves the mixer.
    void SetEnding(bool ending);
    // Frames buffered and not yet mixed.
    uint32_t Buffered() const;

    // Starts or resumes mixing; Pause keeps the buffered frames; Stop leaves the mixer.
    void Play();
    void Stop();
    bool IsAttached();
    // Drops every buffered frame (before a jump to another position); the voice must not be attached.
    void Flush();
    // Linear gain, 1 for full scale.
    void SetGain(float gain);
    // Frames mixed since construction (or the last Flush).
    uint64_t FramesMixed() const { return mMixed.load(std::memory_order_acquire); }

private:
    bool MixInto(float* mix, uint32_t frames) override;

    std::shared_ptr<AudioMixer> mMixer;
    std::vector<int16_t> mRing;  // interleaved stereo, capacity + 1 frames (one slot stays empty)
    uint32_t mSlots;
    std::atomic<uint32_t> mRead{0};   // frame slot the mixer takes next
    std::atomic<uint32_t> mWrite{0};  // frame slot the producer fills next
    std::atomic<bool> mEnding{false};
    std::atomic<uint64_t> mMixed{0};
    float mGain = 1.0f;  // under the mixer's lock
    const std::atomic<bool>* mSilenced;
};

}  // namespace Platform
