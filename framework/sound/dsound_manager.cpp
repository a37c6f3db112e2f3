// The sound manager and its instances over the platform's mixer.
#include "framework/sound/dsound_manager.h"

#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "space/foundation/base/log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kit {
namespace {

// Pans add up as ints of any size; the voice clamps them, so only the sum's range needs care.
int32_t PanSum(int a, int b)
{
    // Widened to 64 bits first, so INT_MAX plus 1 clamps to INT32_MAX instead of overflowing.
    const int64_t sum = int64_t(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---- Instance ----

DSoundInstance::DSoundInstance(DSoundManager* manager, Platform::SoundBuffer* source) : mManager(manager)
{
    // With no source mBuffer stays null and every setter below does nothing, leaving a silent
    // instance.
    if (!source)
        return;
    // Each instance plays its own duplicate, so one sound can be heard several times at once with
    // separate volume, pan and pitch.
    mBuffer = source->Duplicate();
    if (mBuffer) {
        // The duplicate's frequency is the base for AdjustPitch, so repeated adjustments never
        // compound.
        mDefaultFrequency = mBuffer->GetFrequency();
        ApplyVolume();
    }
}

DSoundInstance::~DSoundInstance() = default;

void DSoundInstance::Release()
{
    Stop();
    // Stop has cleared auto-release; mReleased lets FindInstanceSlot reclaim the slot.
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(double volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    mBasePan = pan;
    ApplyPan();
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    ApplyPan();
}

void DSoundInstance::ApplyVolume()
{
    // Volume 0.5, base 1.0 and effects volume 0.8 give 0.4, which VolumeToHundredthsDb turns into
    // -786.
    if (mBuffer)
        mBuffer->SetVolume(DSoundManager::VolumeToHundredthsDb(mVolume * mBaseVolume * mManager->GetEffectsVolume()));
}

void DSoundInstance::ApplyPan()
{
    if (mBuffer)
        mBuffer->SetPan(PanSum(mBasePan, mPan));
}

void DSoundInstance::AdjustPitch(double steps)
{
    if (!mBuffer)
        return;
    // The twelfth root of 2 per semitone, always from the sound's own frequency.
    double frequency = mDefaultFrequency * std::pow(1.0594630943592953, steps);
    // Written as !(>=) so that a NaN also falls to the minimum; 44100 Hz raised 12 steps gives
    // 88200 before the upper clamp.
    if (!(frequency >= Platform::kFrequencyMin))
        frequency = Platform::kFrequencyMin;
    if (frequency > Platform::kFrequencyMax)
        frequency = Platform::kFrequencyMax;
    mBuffer->SetFrequency(static_cast<uint32_t>(frequency));
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    // Stop rewinds to 0, so each Play starts from the beginning; mHasPlayed is set even without a
    // buffer, so a silent auto-release instance is released at its next IsReleased check.
    Stop();
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    return mBuffer && mBuffer->Play(looping);
}

void DSoundInstance::Stop()
{
    if (mBuffer) {
        mBuffer->Stop();
        mBuffer->SetCurrentPosition(0);
    }
    // A stopped instance therefore keeps its slot until Release; StopAllSounds restores the flag
    // around this call.
    mAutoRelease = false;
}

bool DSoundInstance::IsPlaying()
{
    // mHasPlayed keeps a never-played instance from counting as playing.
    return mHasPlayed && mBuffer && (mBuffer->GetStatus() & Platform::kStatusPlaying) != 0;
}

bool DSoundInstance::IsReleased()
{
    // Auto-release happens lazily here, on the first query after playing has ended.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    return mReleased;
}

double DSoundInstance::GetVolume() { return mVolume; }

// ---- Manager ----

DSoundManager::DSoundManager(Platform::Window* window, bool useFmod)
    : DSoundManager(std::shared_ptr<Platform::AudioMixer>(), useFmod)
{
    // The delegated constructor has set the base volumes and the flag with no mixer, so each early
    // return leaves a manager without sound output.
    if (!window)
        return;
    std::string error;
    mDevice = Platform::AudioDevice::Acquire(&error);
    if (!mDevice) {
        LogWarn("No sound output: %s\n", error.c_str());
        return;
    }
    // mDevice is kept alongside its mixer, so the device stays open for the manager's lifetime.
    mMixer = mDevice->Mixer();
}

DSoundManager::DSoundManager(std::shared_ptr<Platform::AudioMixer> mixer, bool useFmod)
    : mMixer(std::move(mixer)), mUseFmod(useFmod)
{
    std::fill(std::begin(mBaseVolumes), std::end(mBaseVolumes), 1.0);
}

DSoundManager::~DSoundManager()
{
    // Instances and sources go before the mixer and device they were made from.
    ReleaseChannels();
    ReleaseSounds();
    // The voices are gone; the device (and its callback) stops when its last holder lets go.
    mMixer.reset();
    mDevice.reset();
}

int DSoundManager::VolumeToHundredthsDb(double volume)
{
    // Logarithmic in the volume: 1 gives 0, 0.1 gives -1682, and 0 gives -2333, which is silence.
    const double v = std::trunc((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
    // NaN (a negative product past -1/9) and anything below -2000 are silence; the voice clamps the top.
    if (!(v >= -2000.0))
        return Platform::kVolumeMin;
    return v > -Platform::kVolumeMin ? -Platform::kVolumeMin : static_cast<int>(v);
}

int DSoundManager::GetSoundId(const std::string& fileName)
{
    int id = -1;
    {
        std::lock_guard<std::recursive_mutex> hold(mLock);
        for (unsigned i = 0; i < kMaxSounds; ++i)
            if (mSourceFileNames[i] == fileName)
                return static_cast<int>(i);
        // Searched downward from 255, so new ids come from the top while GetFreeSoundId hands out
        // the lowest.
        for (int i = kMaxSounds - 1; i >= 0 && id < 0; --i)
            if (!mSourceBuffers[i] && !mLoading[i])
                id = i;
        if (id < 0)
            return -1;
        // Reserved while it loads, so that a lookup on another thread takes another id.
        mLoading[id] = true;
    }
    // Decoding takes time: the lock is not held meanwhile, so the main thread plays on.
    const bool loaded = LoadSound(static_cast<unsigned>(id), fileName);
    // Only the reservation is dropped here; on failure the id is free again for the next lookup.
    std::lock_guard<std::recursive_mutex> hold(mLock);
    mLoading[id] = false;
    return loaded ? id : -1;
}

void DSoundManager::ReleaseSound(unsigned int id)
{
    // Declared before the guard, so the buffer is destroyed after mLock is released.
    std::shared_ptr<Platform::SoundBuffer> gone;
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (id >= kMaxSounds || !mSourceBuffers[id])
        return;
    gone = std::move(mSourceBuffers[id]);
    mSourceFileNames[id].clear();
}

bool DSoundManager::InstallBuffer(unsigned int id, std::unique_ptr<Platform::SoundBuffer> buffer)
{
    if (id >= kMaxSounds || !buffer)
        return false;
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // The size is read before the move, while `buffer` still owns the object.
    mSourceDataSizes[id] = buffer->GetSize();
    mSourceBuffers[id] = std::move(buffer);
    return true;
}

Platform::SoundBuffer* DSoundManager::GetSourceBuffer(unsigned int id)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // The pointer outlives the lock, so it is valid only until the id's buffer is released or
    // replaced.
    return id < kMaxSounds ? mSourceBuffers[id].get() : nullptr;
}

uint32_t DSoundManager::GetSourceDataSize(unsigned int id)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    return id < kMaxSounds ? mSourceDataSizes[id] : 0;
}

void DSoundManager::SetVolume(double volume)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // Atomic because instances read it through GetEffectsVolume; existing instances are updated at
    // once, new ones in their constructor.
    mMasterVolume.store(volume);
    for (std::unique_ptr<SoundInstance>& slot : mPlayingSounds)
        if (slot)
            static_cast<DSoundInstance*>(slot.get())->ApplyVolume();
}

bool DSoundManager::SetBaseVolume(unsigned int id, double volume)
{
    if (id >= kMaxSounds)
        return false;
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // Only instances made later get the new base volume; playing ones keep theirs.
    mBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(unsigned int id, int pan)
{
    if (id >= kMaxSounds)
        return false;
    std::lock_guard<std::recursive_mutex> hold(mLock);
    mBasePans[id] = pan;
    return true;
}

int DSoundManager::FindInstanceSlot()
{
    // Unsigned subtraction keeps the one-second test right when the tick count wraps.
    const uint32_t now = Platform::TickCount();
    if (now - mLastReleaseTick > 1000) {
        // At most once a second every released slot is swept; between sweeps only the first
        // reclaimable slot is freed, on demand.
        for (std::unique_ptr<SoundInstance>& slot : mPlayingSounds)
            if (slot && slot->IsReleased())
                slot.reset();
        mLastReleaseTick = now;
    }
    for (int i = 0; i < kMaxInstances; ++i) {
        std::unique_ptr<SoundInstance>& slot = mPlayingSounds[i];
        if (!slot)
            return i;
        if (slot->IsReleased()) {
            slot.reset();
            return i;
        }
    }
    return -1;
}

SoundInstance* DSoundManager::GetSoundInstance(unsigned int id)
{
    if (id >= kMaxSounds)
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(mLock);
    const int slot = FindInstanceSlot();
    if (slot < 0)
        return nullptr;
    std::unique_ptr<DSoundInstance> instance;
    // With a mixer an unloaded id gives null; without one a silent instance is still handed out,
    // so callers need no special case.
    if (mMixer) {
        if (!mSourceBuffers[id])
            return nullptr;
        instance = std::make_unique<DSoundInstance>(this, mSourceBuffers[id].get());
        if (!instance->GetBuffer()) {
            // Like a full set of slots: the sound is not heard.
            LogError("Cannot duplicate the buffer of sound %u ('%s'): out of memory\n", id,
                     mSourceFileNames[id].c_str());
            return nullptr;
        }
    } else {
        instance = std::make_unique<DSoundInstance>(this, nullptr);
    }
    // Base pan and volume come from the id's tables, so every new instance of a sound starts from
    // them.
    instance->SetBasePan(mBasePans[id]);
    instance->SetBaseVolume(mBaseVolumes[id]);
    mPlayingSounds[slot] = std::move(instance);
    return mPlayingSounds[slot].get();
}

void DSoundManager::ReleaseSounds()
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    for (std::shared_ptr<Platform::SoundBuffer>& buffer : mSourceBuffers)
        buffer.reset();
}

void DSoundManager::ReleaseChannels()
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    for (std::unique_ptr<SoundInstance>& slot : mPlayingSounds)
        slot.reset();
}

// The process's master level is a 16-bit control, as the system mixer's wave-out volume is.
double DSoundManager::GetMasterVolume() { return Platform::GetMasterVolumeLevel() / 65535.0; }

void DSoundManager::SetMasterVolume(double volume)
{
    // NaN becomes 0 and the level is held in 0..1, so 0.5 sets 32767.
    const double v = std::clamp(std::isnan(volume) ? 0.0 : volume, 0.0, 1.0);
    Platform::SetMasterVolumeLevel(static_cast<uint32_t>(v * 65535.0));
}

// The audio device belongs to no window here: there is no cooperative level to set.
void DSoundManager::SetCooperativeWindow(Platform::Window* /*window*/, bool /*windowed*/) {}

void DSoundManager::StopAllSounds()
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    for (std::unique_ptr<SoundInstance>& slot : mPlayingSounds) {
        if (!slot)
            continue;
        auto* instance = static_cast<DSoundInstance*>(slot.get());
        // Stop clears auto-release; keep it, so that the slot is reclaimed afterwards.
        const bool autoRelease = instance->IsAutoRelease();
        instance->Stop();
        instance->SetAutoRelease(autoRelease);
    }
}

int DSoundManager::GetFreeSoundId()
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // Counts up from 0, the opposite end from the ids GetSoundId reserves.
    for (unsigned id = 0; id < kMaxSounds; ++id)
        if (!mSourceBuffers[id])
            return static_cast<int>(id);
    return -1;
}

int DSoundManager::GetNumSounds()
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    int count = 0;
    // An id whose load is still running counts only once its buffer is installed.
    for (const std::shared_ptr<Platform::SoundBuffer>& buffer : mSourceBuffers)
        count += buffer ? 1 : 0;
    return count;
}

}  // namespace Kit
