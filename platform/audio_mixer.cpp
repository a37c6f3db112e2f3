// The mixer, static buffers with their voices, the master volume and the SDL audio device.
#include "platform/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Platform {
namespace {

constexpr uint64_t kOne = uint64_t(1) << 32;  // one source frame in 32.32 fixed point

// 65535 until changed, as the system mixer's wave-out control starts at full volume here.
std::atomic<uint32_t> gMasterLevel{65535};

// 10^(hundredths of dB / 2000); the floor is silence, not a tiny gain.
float GainOf(int32_t hundredthsDb)
{
    if (hundredthsDb <= kVolumeMin)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// The limiter on the final sum. Samples within +-kLimitThreshold pass unchanged (so a mix that stays below it
// plays bit for bit); above it the excess d is squeezed into the headroom left below full scale as
// headroom * d / (headroom + d), which leaves the threshold with slope 1 and nears full scale without
// reaching it, so loud sums are rounded off instead of clipped flat. It holds no state: the sound never
// depends on what played before.
constexpr float kThreshold = static_cast<float>(kLimitThreshold);
constexpr float kLimitHeadroom = 32767.0f - kThreshold;

float Limit(float v)
{
    const float size = std::fabs(v);
    if (!(size > kThreshold))
        return v;
    const float excess = size - kThreshold;
    // headroom - headroom^2 / (headroom + d) is the same curve, and stays finite for any excess.
    return std::copysign(kThreshold + kLimitHeadroom - kLimitHeadroom * kLimitHeadroom / (kLimitHeadroom + excess), v);
}

template <int Bits>
inline float SampleAt(const uint8_t* p)
{
    if constexpr (Bits == 8)
        return static_cast<float>((int(p[0]) - 128) * 256);
    else
        return static_cast<float>(static_cast<int16_t>(uint16_t(p[0] | p[1] << 8)));
}

}  // namespace

bool SWaveFormat::IsValid() const
{
    return (mChannels == 1 || mChannels == 2) && (mBitsPerSample == 8 || mBitsPerSample == 16) &&
           mSamplesPerSec >= kFrequencyMin && mSamplesPerSec <= kFrequencyMax;
}

// ---- Mixer ----

std::shared_ptr<AudioMixer> AudioMixer::Create() { return std::shared_ptr<AudioMixer>(new AudioMixer()); }

AudioMixer::~AudioMixer() = default;

void AudioMixer::Attach(MixerVoice* voice)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (voice->mAttached)
        return;
    voice->mPrev = nullptr;
    voice->mNext = mFirst;
    if (mFirst)
        mFirst->mPrev = voice;
    mFirst = voice;
    voice->mAttached = true;
}

void AudioMixer::Detach(MixerVoice* voice)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (voice->mAttached)
        Unlink(voice);
}

void AudioMixer::Unlink(MixerVoice* voice)
{
    if (voice->mPrev)
        voice->mPrev->mNext = voice->mNext;
    else
        mFirst = voice->mNext;
    if (voice->mNext)
        voice->mNext->mPrev = voice->mPrev;
    voice->mPrev = voice->mNext = nullptr;
    voice->mAttached = false;
}

bool AudioMixer::IsAttached(const MixerVoice* voice)
{
    std::lock_guard<std::mutex> hold(mLock);
    return voice->mAttached;
}

void AudioMixer::Render(int16_t* out, uint32_t frames)
{
    const float master = static_cast<float>(GetMasterVolumeLevel()) / 65535.0f;
    std::lock_guard<std::mutex> hold(mLock);
    while (frames > 0) {
        const uint32_t n = std::min(frames, kChunkFrames);
        std::fill(mMix, mMix + n * kMixChannels, 0.0f);
        for (MixerVoice* voice = mFirst; voice;) {
            MixerVoice* next = voice->mNext;
            if (!voice->MixInto(mMix, n))
                Unlink(voice);  // ended
            voice = next;
        }
        for (uint32_t i = 0; i < n * kMixChannels; ++i) {
            const float v = std::nearbyint(Limit(mMix[i] * master));
            out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
        }
        out += n * kMixChannels;
        frames -= n;
    }
}

// ---- Static buffers ----

std::unique_ptr<SoundBuffer> SoundBuffer::Create(std::shared_ptr<AudioMixer> mixer, const SWaveFormat& format,
                                                 uint32_t bytes)
{
    if (!mixer || !format.IsValid() || bytes == 0 || bytes > kBufferBytesMax || bytes % format.BlockAlign() != 0)
        return nullptr;
    std::shared_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[bytes]());
    if (!data)
        return nullptr;
    return std::unique_ptr<SoundBuffer>(new (std::nothrow) SoundBuffer(std::move(mixer), std::move(data), format, bytes));
}

SoundBuffer::SoundBuffer(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<uint8_t[]> data, const SWaveFormat& format,
                         uint32_t size)
    : mMixer(std::move(mixer)), mData(std::move(data)), mFormat(format), mSize(size),
      mFrames(size / format.BlockAlign()), mFrequency(format.mSamplesPerSec)
{
    UpdateStep();
}

SoundBuffer::~SoundBuffer() { mMixer->Detach(this); }

std::unique_ptr<SoundBuffer> SoundBuffer::Duplicate()
{
    std::unique_ptr<SoundBuffer> copy(new (std::nothrow) SoundBuffer(mMixer, mData, mFormat, mSize));
    if (copy) {
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        copy->mFrequency = mFrequency;
        copy->UpdateStep();
    }
    return copy;
}

bool SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** data)
{
    if (offset > mSize || bytes > mSize - offset || mLocked.exchange(true))
        return false;
    *data = mData.get() + offset;
    return true;
}

bool SoundBuffer::Unlock() { return mLocked.exchange(false); }

const uint8_t* SoundBuffer::Bytes() const { return mData.get(); }

bool SoundBuffer::Play(bool looping)
{
    {
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        mPlaying = true;
        mLooping = looping;
    }
    mMixer->Attach(this);
    return true;
}

void SoundBuffer::Stop()
{
    mMixer->Detach(this);
    std::lock_guard<std::mutex> hold(mMixer->Lock());
    mPlaying = false;
}

bool SoundBuffer::SetCurrentPosition(uint32_t bytes)
{
    if (bytes >= mSize && bytes != 0)
        return false;
    std::lock_guard<std::mutex> hold(mMixer->Lock());
    mPosition = uint64_t(bytes / mFormat.BlockAlign()) << 32;
    return true;
}

uint32_t SoundBuffer::GetCurrentPosition()
{
    std::lock_guard<std::mutex> hold(mMixer->Lock());
    return static_cast<uint32_t>(mPosition >> 32) * mFormat.BlockAlign();
}

uint32_t SoundBuffer::GetStatus()
{
    std::lock_guard<std::mutex> hold(mMixer->Lock());
    if (!mPlaying)
        return 0;
    return kStatusPlaying | (mLooping ? kStatusLooping : 0);
}

void SoundBuffer::SetVolume(int32_t volume)
{
    UnderLock([&] {
        mVolume = std::clamp(volume, kVolumeMin, kVolumeMax);
        UpdateGains();
    });
}

int32_t SoundBuffer::GetVolume() { return UnderLock([this] { return mVolume; }); }

void SoundBuffer::SetPan(int32_t pan)
{
    UnderLock([&] {
        mPan = std::clamp(pan, kPanLeft, kPanRight);
        UpdateGains();
    });
}

int32_t SoundBuffer::GetPan() { return UnderLock([this] { return mPan; }); }

void SoundBuffer::SetFrequency(uint32_t frequency)
{
    UnderLock([&] {
        mFrequency = std::clamp(frequency, kFrequencyMin, kFrequencyMax);
        UpdateStep();
    });
}

uint32_t SoundBuffer::GetFrequency() { return UnderLock([this] { return mFrequency; }); }

void SoundBuffer::UpdateGains()
{
    const float gain = GainOf(mVolume);
    // The side away from the pan is attenuated; the other keeps the full volume.
    mGainLeft = gain * (mPan > 0 ? GainOf(-mPan) : 1.0f);
    mGainRight = gain * (mPan < 0 ? GainOf(mPan) : 1.0f);
}

void SoundBuffer::UpdateStep() { mStep = (uint64_t(mFrequency) << 32) / kMixRate; }

bool SoundBuffer::MixInto(float* mix, uint32_t frames)
{
    if (mFormat.mChannels == 1)
        return mFormat.mBitsPerSample == 8 ? MixFrames<1, 8>(mix, frames) : MixFrames<1, 16>(mix, frames);
    return mFormat.mBitsPerSample == 8 ? MixFrames<2, 8>(mix, frames) : MixFrames<2, 16>(mix, frames);
}

// Linear interpolation between neighbouring source frames; the frame after the last is the first one
// when looping, else the last one again.
template <int Channels, int Bits>
bool SoundBuffer::MixFrames(float* mix, uint32_t frames)
{
    constexpr uint32_t kBlock = Channels * Bits / 8;
    constexpr uint32_t kSampleBytes = Bits / 8;
    const uint8_t* bytes = mData.get();
    const uint64_t end = uint64_t(mFrames) << 32;
    const float gl = mGainLeft;
    const float gr = mGainRight;
    for (uint32_t f = 0; f < frames; ++f) {
        const uint32_t index = static_cast<uint32_t>(mPosition >> 32);
        const uint32_t nextIndex = index + 1 < mFrames ? index + 1 : (mLooping ? 0 : index);
        const float t = static_cast<float>(mPosition & (kOne - 1)) * (1.0f / 4294967296.0f);
        const uint8_t* a = bytes + size_t(index) * kBlock;
        const uint8_t* b = bytes + size_t(nextIndex) * kBlock;
        const float l0 = SampleAt<Bits>(a);
        const float l1 = SampleAt<Bits>(b);
        const float left = l0 + (l1 - l0) * t;
        float right = left;
        if constexpr (Channels == 2) {
            const float r0 = SampleAt<Bits>(a + kSampleBytes);
            const float r1 = SampleAt<Bits>(b + kSampleBytes);
            right = r0 + (r1 - r0) * t;
        }
        mix[2 * f] += left * gl;
        mix[2 * f + 1] += right * gr;
        mPosition += mStep;
        if (mPosition >= end) {
            if (!mLooping) {
                mPlaying = false;
                mPosition = 0;
                return false;
            }
            mPosition %= end;
        }
    }
    return true;
}

// ---- Master volume ----

void SetMasterVolumeLevel(uint32_t level) { gMasterLevel.store(std::min<uint32_t>(level, 65535)); }

uint32_t GetMasterVolumeLevel() { return gMasterLevel.load(); }

// ---- Device ----

namespace {

std::mutex gDeviceLock;
std::weak_ptr<AudioDevice> gDevice;

void SDLCALL AudioCallback(void* userdata, Uint8* stream, int len)
{
    static_cast<AudioMixer*>(userdata)->Render(reinterpret_cast<int16_t*>(stream),
                                               static_cast<uint32_t>(len) / (kMixChannels * sizeof(int16_t)));
}

}  // namespace

std::shared_ptr<AudioDevice> AudioDevice::Acquire(std::string* error)
{
    std::lock_guard<std::mutex> hold(gDeviceLock);
    if (std::shared_ptr<AudioDevice> device = gDevice.lock())
        return device;
    std::shared_ptr<AudioDevice> device(new AudioDevice());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    device->mSubsystem = true;
    device->mMixer = AudioMixer::Create();
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = static_cast<int>(kMixRate);
    want.format = AUDIO_S16SYS;
    want.channels = kMixChannels;
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = device->mMixer.get();
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the hardware takes.
    device->mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->mDevice == 0) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    SDL_PauseAudioDevice(device->mDevice, 0);
    gDevice = device;
    return device;
}

AudioDevice::~AudioDevice()
{
    // Closing waits for a running callback, so the mixer is no longer in use afterwards.
    if (mDevice != 0)
        SDL_CloseAudioDevice(mDevice);
    if (mSubsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace Platform
