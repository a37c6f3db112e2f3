// The sound-effect layer over the framework's sound manager.
#include "space/world/sound.h"

#include "framework/app/kit_app_base.h"
#include "framework/sound/sound_manager.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/file_io.h"
#include "space/foundation/game_random.h"
#include "platform/parallel_for.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <vector>

namespace Sound {

namespace {

struct SGroup {
    int Priority;      // smaller is more important
    float MinInterval; // seconds between starts of the group's sounds
};

constexpr std::array<SGroup, kGroupCount> kGroups = {{
    {500, 0.0f},
    {300, 0.03f},
    {700, 0.03f},
    {1000, 0.2f},
    {300, 0.03f},
    {0, 0.0f},
    {300, 0.0f},
    {500, 0.0f},
    {500, 0.2f},
}};

// Seconds a stolen voice takes to fade out.
constexpr float kStealFadeTime = 0.1f;

enum EVolumeFade : int { EVF_None = 0, EVF_Down = 1, EVF_Up = 2 };
enum EGlobalFade : int { EGF_None = 0, EGF_Down = 1, EGF_Up = 2 };

// Releases an instance that has not been released yet, so the manager can reuse it.
struct SInstanceRelease {
    void operator()(Kit::SoundInstance* instance) const
    {
        if (!instance->IsReleased())
            instance->Release();
    }
};
using InstancePtr = std::unique_ptr<Kit::SoundInstance, SInstanceRelease>;

struct SVoice {
    InstancePtr Instance; // null while the slot is free
    bool Looping = false;
    int Key = -1;
    int Group = 0;
    float Age = 0.0f; // seconds playing
    bool FadingOut = false;
    float FadeOutRate = 0.0f;     // volume per second
    float FadeOutTimeLeft = 0.0f; // seconds
    int VolumeFade = EVF_None;
    float VolumeFadeTimeLeft = 0.0f; // seconds
    float VolumeFadeRate = 0.0f;     // volume per second
    float SavedVolume = 0.0f;        // what a fade up returns to
    float BaseVolume = 1.0f;
};

struct SLayer {
    std::recursive_mutex Lock;
    Kit::SoundManager* Override = nullptr;
    std::map<std::string, int> Registry;
    int NextId = 0;
    bool FullLogged = false;
    // Sounds whose load failed and was logged: a name is tried again on each use but named once.
    std::set<std::string> FailedLogged;
    std::array<SVoice, kSlotCount> Voices;
    // Unsigned so that it wraps without overflow; keys are its values read as int.
    uint32_t KeyCounter = 0;
    int FrameCounter = 0;
    int GlobalFade = EGF_None;
    float GlobalFadeTime = 0.0f;
    std::function<void(const SPlayRecord&)> PlayHook;
};

SLayer& Layer()
{
    static SLayer layer;
    return layer;
}

using Guard = std::lock_guard<std::recursive_mutex>;

Kit::SoundManager* Manager(SLayer& layer)
{
    if (layer.Override)
        return layer.Override;
    return Kit::gKitAppBase ? Kit::gKitAppBase->GetSoundManager().get() : nullptr;
}

SVoice* FindVoice(SLayer& layer, int key)
{
    if (key == -1)
        return nullptr;
    for (SVoice& voice : layer.Voices)
        if (voice.Instance && voice.Key == key)
            return &voice;
    return nullptr;
}

void FreeSlot(SVoice& voice) { voice = SVoice(); }

void StartFadeOut(SVoice& voice, float time)
{
    if (!voice.Instance || voice.FadingOut)
        return;
    voice.FadingOut = true;
    voice.FadeOutTimeLeft = time;
    voice.FadeOutRate = time > 0.0f ? static_cast<float>(voice.Instance->GetVolume()) / time : 0.0f;
}

// Moves the voice of a playing slot into a fade slot, fading out over `time` unless it fades already; the
// slot it left is free afterwards.
void MoveToFadeSlot(SLayer& layer, SVoice& voice, float time)
{
    SVoice* target = nullptr;
    for (int s = kPlaySlots; s < kSlotCount && !target; ++s)
        if (!layer.Voices[s].Instance)
            target = &layer.Voices[s];
    if (!target) {
        SVoice& a = layer.Voices[kPlaySlots];
        SVoice& b = layer.Voices[kPlaySlots + 1];
        target = b.FadeOutTimeLeft < a.FadeOutTimeLeft ? &b : &a;
        if (voice.FadingOut && voice.FadeOutTimeLeft < target->FadeOutTimeLeft) {
            FreeSlot(voice);
            return;
        }
    }
    *target = std::move(voice);
    StartFadeOut(*target, time);
    FreeSlot(voice);
}

// Names a sound that did not load, once per name.
void NameFailedLoad(SLayer& layer, const std::string& name)
{
    if (layer.FailedLogged.insert(name).second)
        LogError("Sound: cannot load 'sound/%s': no readable file of that name\n", name.c_str());
}

int GetSoundIdLocked(SLayer& layer, const std::string& asked)
{
    // Names fold as data file names do: "Start" is the file, and so the sound, that "start" is.
    const std::string name = IO::FoldDataName(asked);
    if (auto it = layer.Registry.find(name); it != layer.Registry.end())
        return it->second;
    if (layer.NextId >= kMaxSoundIds) {
        if (!layer.FullLogged)
            LogError("Sound: all %d sound ids are used; '%s' and later new sounds do not play", kMaxSoundIds,
                     name.c_str());
        layer.FullLogged = true;
        return -1;
    }
    Kit::SoundManager* manager = Manager(layer);
    // A failed load takes no id, so the name is tried again on its next use.
    if (!manager)
        return -1;
    if (!manager->LoadSound(static_cast<unsigned>(layer.NextId), "sound/" + name)) {
        NameFailedLoad(layer, name);
        return -1;
    }
    layer.Registry.emplace(name, layer.NextId);
    return layer.NextId++;
}

// The slot a new voice of group g goes to, or -1 when the start is refused.
int ChooseSlot(SLayer& layer, int g)
{
    // The youngest playing voice of the group sets the interval.
    const SVoice* youngest = nullptr;
    for (const SVoice& voice : layer.Voices)
        if (voice.Instance && voice.Group == g && (!youngest || voice.Age < youngest->Age))
            youngest = &voice;
    if (youngest && youngest->Age < kGroups[g].MinInterval)
        return -1;

    for (int s = 0; s < kPlaySlots; ++s)
        if (!layer.Voices[s].Instance)
            return s;

    int fading = -1;
    for (int s = 0; s < kPlaySlots; ++s)
        if (layer.Voices[s].FadingOut &&
            (fading < 0 || layer.Voices[s].FadeOutTimeLeft < layer.Voices[fading].FadeOutTimeLeft))
            fading = s;
    if (fading >= 0) {
        MoveToFadeSlot(layer, layer.Voices[fading], layer.Voices[fading].FadeOutTimeLeft);
        return fading;
    }

    int victim = -1;
    for (int s = 0; s < kPlaySlots; ++s)
        if (!layer.Voices[s].Looping &&
            (victim < 0 || kGroups[layer.Voices[s].Group].Priority > kGroups[layer.Voices[victim].Group].Priority))
            victim = s;
    if (victim < 0 || kGroups[layer.Voices[victim].Group].Priority <= kGroups[g].Priority)
        return -1;
    MoveToFadeSlot(layer, layer.Voices[victim], kStealFadeTime);
    return victim;
}

int PlayLocked(SLayer& layer, const std::string& name, int group, bool looping)
{
    if (group < 0 || group >= kGroupCount) {
        LogError("Sound: '%s' asked for group %d, which does not exist", name.c_str(), group);
        return -1;
    }
    const int id = GetSoundIdLocked(layer, name);
    if (id < 0)
        return -1;
    const int slot = ChooseSlot(layer, group);
    if (slot < 0)
        return -1;
    Kit::SoundManager* manager = Manager(layer);
    InstancePtr instance(manager ? manager->GetSoundInstance(static_cast<unsigned>(id)) : nullptr);
    if (!instance)
        return -1;

    SVoice& voice = layer.Voices[slot];
    voice = SVoice();
    voice.Instance = std::move(instance);
    voice.Looping = looping;
    voice.Key = static_cast<int>(layer.KeyCounter);
    // -1 means "no voice" to the callers, so it is never a key.
    layer.KeyCounter = layer.KeyCounter == UINT32_MAX - 1 ? 0 : layer.KeyCounter + 1;
    voice.Group = group;
    voice.Instance->Play(looping, false);
    voice.Instance->SetVolume(1.0);
    return voice.Key;
}

void ApplyGlobalFade(SLayer& layer)
{
    const float t = layer.GlobalFadeTime;
    for (int s = 0; s < kPlaySlots; ++s) {
        SVoice& voice = layer.Voices[s];
        if (!voice.Instance)
            continue;
        if (layer.GlobalFade == EGF_Down && voice.Looping && voice.VolumeFade == EVF_None) {
            voice.SavedVolume = static_cast<float>(voice.Instance->GetVolume());
            voice.VolumeFade = EVF_Down;
        } else if (layer.GlobalFade == EGF_Up && voice.VolumeFade == EVF_Down) {
            voice.VolumeFade = EVF_Up;
        } else {
            continue;
        }
        voice.VolumeFadeTimeLeft = t;
        // A fade of no time jumps to its end in this update.
        voice.VolumeFadeRate = t > 0.0f ? voice.SavedVolume / t : 0.0f;
    }
    layer.GlobalFade = EGF_None;
}

void UpdateVoice(SVoice& voice, float dt)
{
    if (!voice.Instance->IsPlaying()) {
        FreeSlot(voice);
        return;
    }
    voice.Age += dt;
    if (voice.VolumeFade == EVF_Down) {
        if (voice.VolumeFadeTimeLeft > 0.0f) {
            voice.VolumeFadeTimeLeft -= dt;
            voice.Instance->SetVolume(std::max(0.0f, voice.VolumeFadeTimeLeft * voice.VolumeFadeRate));
        } else {
            voice.Instance->SetVolume(0.0);
        }
    } else if (voice.VolumeFade == EVF_Up) {
        if (voice.VolumeFadeTimeLeft > 0.0f) {
            voice.VolumeFadeTimeLeft -= dt;
            voice.Instance->SetVolume(voice.SavedVolume - voice.VolumeFadeTimeLeft * voice.VolumeFadeRate);
        } else {
            voice.Instance->SetVolume(voice.SavedVolume);
            voice.VolumeFade = EVF_None;
        }
    } else if (voice.FadingOut) {
        voice.FadeOutTimeLeft -= dt;
        if (voice.FadeOutTimeLeft < 0.0f)
            FreeSlot(voice);
        else
            voice.Instance->SetVolume(voice.FadeOutTimeLeft * voice.FadeOutRate);
    }
}

void RequestGlobalFade(int request, float time)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    layer.GlobalFade = request;
    layer.GlobalFadeTime = time;
}

} // namespace

int GetSoundId(const std::string& name)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    return GetSoundIdLocked(layer, name);
}

std::optional<int> LoadSounds(const std::vector<std::string>& names, const std::function<bool()>& keepGoing)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    Kit::SoundManager* manager = Manager(layer);
    // The names not registered yet, each once, in their order.
    std::vector<std::string> fresh;
    std::set<std::string> seen;
    for (const std::string& asked : names) {
        std::string name = IO::FoldDataName(asked);
        if (!layer.Registry.count(name) && seen.insert(name).second)
            fresh.push_back(std::move(name));
    }
    // Each takes the id it would take after all before it had loaded, and the loads run side by side: the
    // manager keeps the sounds of distinct ids apart.
    const int first = layer.NextId;
    const size_t parallel =
        manager ? std::min(fresh.size(), static_cast<size_t>(std::max(0, kMaxSoundIds - first))) : 0;
    std::vector<char> loaded(parallel, 0);
    std::atomic<bool> going{true};
    Platform::ParallelFor(parallel, [&](size_t i) {
        if (!going.load(std::memory_order_acquire) || !keepGoing()) {
            going.store(false, std::memory_order_release);
            return;
        }
        loaded[i] = manager->LoadSound(static_cast<unsigned>(first + static_cast<int>(i)), "sound/" + fresh[i]) ? 1 : 0;
    });
    size_t i = 0;
    for (; i < parallel && loaded[i]; ++i)
        layer.Registry.emplace(fresh[i], layer.NextId++);
    // A failed load takes no id, so the sounds after it would move down: those load again one by one (a failed
    // one only named, not read again), as do the names beyond the last id (refused there with one log line).
    for (size_t j = i; j < parallel; ++j)
        if (loaded[j])
            manager->ReleaseSound(static_cast<unsigned>(first + static_cast<int>(j)));
    // A stop asked for while the loads ran ends the pass here, as the loader one by one ends it before its next
    // sound: each worker may have looked before the stop and loaded on.
    if (!going.load(std::memory_order_acquire) || (parallel > 0 && !keepGoing()))
        return std::nullopt;
    for (; i < fresh.size(); ++i) {
        if (!keepGoing())
            return std::nullopt;
        if (i < parallel && !loaded[i])
            NameFailedLoad(layer, fresh[i]);
        else
            static_cast<void>(GetSoundIdLocked(layer, fresh[i]));
    }
    int registered = 0;
    for (const std::string& asked : names)
        registered += layer.Registry.count(IO::FoldDataName(asked)) ? 1 : 0;
    return registered;
}

std::string RandomVariant(const std::string& base, int minDigit, int maxDigit)
{
    if (!(minDigit >= 0 && minDigit < maxDigit && maxDigit <= 9)) {
        ReportError("Failed check at '%s' line %d\r\nCondition: %s", "sound", __LINE__,
                    "min >=0 && min < max && max <= 9");
        // The range would be empty (a modulo by zero): the lowest digit asked for stands in.
        return base + static_cast<char>('0' + std::clamp(minDigit, 0, 9));
    }
    return base + static_cast<char>('0' + minDigit + GameRandom::Next() % (maxDigit - minDigit + 1));
}

int Play(const std::string& name, int group, bool looping)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    const int key = PlayLocked(layer, name, group, looping);
    if (layer.PlayHook)
        layer.PlayHook({name, group, looping, key, layer.FrameCounter});
    return key;
}

void FadeOut(int key, float time)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    if (SVoice* voice = FindVoice(layer, key))
        StartFadeOut(*voice, time);
}

void FadeOutAll(float time)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    for (int s = 0; s < kPlaySlots; ++s)
        StartFadeOut(layer.Voices[s], time);
}

void SetVolume(int key, float volume)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    SVoice* voice = FindVoice(layer, key);
    if (!voice || voice->FadingOut)
        return;
    const float v = voice->BaseVolume * volume;
    if (voice->VolumeFade != EVF_None)
        voice->SavedVolume = v;
    else
        voice->Instance->SetVolume(v);
}

bool IsPlaying(int key)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    return FindVoice(layer, key) != nullptr;
}

void SetPitch(int key, float semitones)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    if (SVoice* voice = FindVoice(layer, key))
        voice->Instance->AdjustPitch(semitones);
}

void StopAll()
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    for (SVoice& voice : layer.Voices)
        FreeSlot(voice);
}

void Update(float dt)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    if (layer.GlobalFade != EGF_None)
        ApplyGlobalFade(layer);
    for (SVoice& voice : layer.Voices)
        if (voice.Instance)
            UpdateVoice(voice, dt);
    layer.FrameCounter = (layer.FrameCounter + 1) % kFrameCounterPeriod;
}

void FadeAllDown(float time) { RequestGlobalFade(EGF_Down, time); }

void FadeAllUp(float time) { RequestGlobalFade(EGF_Up, time); }

int GetPendingGlobalFade()
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    return layer.GlobalFade;
}

void ClearSoundIds()
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    layer.Registry.clear();
    layer.FailedLogged.clear();
}

int GetFrameCounter()
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    return layer.FrameCounter;
}

ScopedManager::ScopedManager(Kit::SoundManager* manager)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    mPrevious = layer.Override;
    layer.Override = manager;
}

ScopedManager::~ScopedManager()
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    layer.Override = mPrevious;
}

void SetPlayHook(std::function<void(const SPlayRecord&)> hook)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    layer.PlayHook = std::move(hook);
}

// Declared for tests in tests/support/global_resets.h, as ResetForTesting.
void SetNextKeyForTesting(int key)
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    layer.KeyCounter = static_cast<uint32_t>(key);
}

void ResetForTesting()
{
    SLayer& layer = Layer();
    Guard hold(layer.Lock);
    for (SVoice& voice : layer.Voices)
        FreeSlot(voice);
    layer.Registry.clear();
    layer.NextId = 0;
    layer.FullLogged = false;
    layer.KeyCounter = 0;
    layer.FrameCounter = 0;
    layer.GlobalFade = EGF_None;
    layer.GlobalFadeTime = 0.0f;
}

} // namespace Sound
