// The game's sound-effect layer: sounds by name, 30 voices plus 2 fade-out slots, group priorities and
// minimum intervals, keys for the callers, and the fade of looping sounds while the game is paused.
// One lock guards it all, as the level loader thread plays and loads sounds while the main thread updates.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Kit {
class SoundManager;
}

namespace Sound {

constexpr int kGroupCount = 9;
// Voices 0 to 29 play; 30 and 31 hold stolen voices while they fade out.
constexpr int kPlaySlots = 30;
constexpr int kSlotCount = 32;
// The sound manager holds sounds under ids 0 to 255.
constexpr int kMaxSoundIds = 256;
// Updates before the frame counter comes back to 0.
constexpr int kFrameCounterPeriod = 6000;

// The id of the name, loading "sound/" + name into the next free id on first use; -1 when it does not load
// (nothing is registered then, so a later call tries again) or no id is left. Names fold as data file names
// do (IO::FoldDataName): "Start" and "start" are one sound.
int GetSoundId(const std::string& name);
// GetSoundId for each name in turn, with the same ids as those calls would give, the sounds read and decoded on
// every processor there is (the start-up precache); the number of the names that hold an id afterwards. keepGoing
// is asked (on any of those threads) before each sound starts; once it answers false no further sound starts and
// the call returns nothing, leaving the names it did not get to unregistered.
std::optional<int> LoadSounds(const std::vector<std::string>& names, const std::function<bool()>& keepGoing);
// The base name followed by one digit drawn from the game's generator between minDigit and maxDigit
// (inclusive). Bounds other than 0 <= minDigit < maxDigit <= 9 are a failed check and give the base name
// followed by minDigit (kept within 0 to 9), drawing nothing.
std::string RandomVariant(const std::string& base, int minDigit, int maxDigit);
// Starts the sound in group 0 to 8; the key of the new voice, or -1 when the start was refused.
int Play(const std::string& name, int group, bool looping);
// Starts the fade-out of the voice holding the key over `time` seconds, unless it is fading out already.
void FadeOut(int key, float time);
// Fades out every voice of slots 0 to 29 that is not fading out yet.
void FadeOutAll(float time);
// Volume of the voice (base volume x volume); during a pause fade it is the volume the fade up returns to.
void SetVolume(int key, float volume);
bool IsPlaying(int key);
// Semitones from the sound's own pitch.
void SetPitch(int key, float semitones);
// Releases the voices of all 32 slots at once.
void StopAll();
// Once per application update with the elapsed seconds (0.01).
void Update(float dt);
// Asks the next Update to fade every looping voice down to silence, or back up, over `time` seconds.
void FadeAllDown(float time);
void FadeAllUp(float time);
// The request the next Update carries out: 0 none, 1 fade down, 2 fade up.
int GetPendingGlobalFade();
// Forgets every name (at program exit); the next free id stays where it is.
void ClearSoundIds();
// Updates counted from 0 to 5999, then from 0 again.
int GetFrameCounter();

// Which sound manager the layer uses: the application's, unless a test put its own in place.
class ScopedManager {
public:
    explicit ScopedManager(Kit::SoundManager* manager);
    ~ScopedManager();
    ScopedManager(const ScopedManager&) = delete;
    ScopedManager& operator=(const ScopedManager&) = delete;

private:
    Kit::SoundManager* mPrevious;
};

// Everything a Play call asked and answered, for tests that record the sounds of the game.
struct SPlayRecord {
    std::string Name;
    int Group = 0;
    bool Looping = false;
    int Key = -1;
    int Frame = 0; // the layer's frame counter at the play
};
// Called under the layer's lock for every Play (it must not call the layer); an empty function removes it.
void SetPlayHook(std::function<void(const SPlayRecord&)> hook);

} // namespace Sound
