// The streaming voice: a single-producer, single-consumer ring of stereo frames mixed with a gain.
#include "platform/audio_stream.h"

#include <algorithm>
#include <mutex>

namespace Platform {

// The ring holds capacity + 1 slots, and one always stays empty so that read == write means empty
// rather than full; a capacity of 3 gives 4 slots, or 8 samples.
StreamVoice::StreamVoice(std::shared_ptr<AudioMixer> mixer, uint32_t capacityFrames,
                         const std::atomic<bool>* silenced)
    : mMixer(std::move(mixer)), mRing((size_t(capacityFrames) + 1) * kMixChannels), mSlots(capacityFrames + 1),
      mSilenced(silenced)
{
}

// Detach takes the mixer's lock, which Render holds while mixing, so the voice cannot be destroyed
// while the mixer is inside its MixInto.
StreamVoice::~StreamVoice() { mMixer->Detach(this); }

uint32_t StreamVoice::Buffered() const
{
    const uint32_t read = mRead.load(std::memory_order_acquire);
    const uint32_t write = mWrite.load(std::memory_order_acquire);
    // When write has wrapped behind read, the count crosses the end: with 4 slots, read 3 and
    // write 1 give 4 - 3 + 1 = 2 frames.
    return write >= read ? write - read : mSlots - read + write;
}

// The slot kept empty is not writable.
uint32_t StreamVoice::Writable() const { return mSlots - 1 - Buffered(); }

uint32_t StreamVoice::Write(const int16_t* frames, uint32_t count)
{
    count = std::min(count, Writable());
    uint32_t write = mWrite.load(std::memory_order_relaxed);
    for (uint32_t done = 0; done < count;) {
        // Each run stops at the end of the ring: with 4 slots, write at 3 and 2 frames, one frame
        // goes to slot 3 and the next to slot 0.
        const uint32_t run = std::min(count - done, mSlots - write);
        std::copy_n(frames + size_t(done) * kMixChannels, size_t(run) * kMixChannels,
                    mRing.begin() + ptrdiff_t(write) * kMixChannels);
        done += run;
        write = (write + run) % mSlots;
    }
    // The release store makes the copied frames visible before the mixer's acquire load of mWrite
    // counts them.
    mWrite.store(write, std::memory_order_release);
    return count;
}

void StreamVoice::SetEnding(bool ending) { mEnding.store(ending, std::memory_order_release); }

void StreamVoice::Play() { mMixer->Attach(this); }

void StreamVoice::Stop() { mMixer->Detach(this); }

bool StreamVoice::IsAttached() { return mMixer->IsAttached(this); }

void StreamVoice::Flush()
{
    std::lock_guard<std::mutex> hold(mMixer->Lock());
    // Under the mixer's lock MixInto cannot run, so moving read up to write empties the ring
    // without a race.
    mRead.store(mWrite.load(std::memory_order_acquire), std::memory_order_release);
    mEnding.store(false, std::memory_order_release);
    mMixed.store(0, std::memory_order_release);
}

void StreamVoice::SetGain(float gain)
{
    std::lock_guard<std::mutex> hold(mMixer->Lock());
    mGain = gain;
}

bool StreamVoice::MixInto(float* mix, uint32_t frames)
{
    // The end mark is read first: every frame written before it was set is then counted as available.
    const bool ending = mEnding.load(std::memory_order_acquire);
    uint32_t read = mRead.load(std::memory_order_relaxed);
    const uint32_t available = Buffered();
    const uint32_t count = std::min(frames, available);
    const float gain = mSilenced && mSilenced->load(std::memory_order_relaxed) ? 0.0f : mGain;
    for (uint32_t i = 0; i < count; ++i) {
        const int16_t* frame = &mRing[size_t(read) * kMixChannels];
        mix[i * 2] += frame[0] * gain;
        mix[i * 2 + 1] += frame[1] * gain;
        read = read + 1 == mSlots ? 0 : read + 1;
    }
    // Publishing the new read position hands the drained slots back to the producer.
    mRead.store(read, std::memory_order_release);
    mMixed.fetch_add(count, std::memory_order_acq_rel);
    // A short buffer plays silence until the decoder catches up; an ended stream leaves once drained.
    return !(count == available && ending);
}

}  // namespace Platform
