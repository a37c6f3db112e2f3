// The music interface: numbered songs loaded from files, played, faded and stopped. This base class is
// the silent form: every operation does nothing, LoadMusic and IsPlaying answer false.
#pragma once

#include <string>

namespace Kit {

class MusicInterface {
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    virtual bool LoadMusic(int /*songId*/, const std::string& /*fileName*/) { return false; }
    // `offset`: a module's order or a stream's byte position; -1 plays on from where the song is.
    virtual void PlayMusic(int /*songId*/, int /*offset*/, bool /*noLoop*/) {}
    virtual void StopMusic(int /*songId*/) {}
    virtual void PauseMusic(int /*songId*/) {}
    virtual void ResumeMusic(int /*songId*/) {}
    virtual void StopAllMusic() {}
    virtual void UnloadMusic(int /*songId*/) {}
    virtual void UnloadAllMusic() {}
    virtual void PauseAllMusic() {}
    virtual void ResumeAllMusic() {}
    // Volumes change by `speed` per Update (every 10 ms), up to the song's cap or down below 0.
    virtual void FadeIn(int /*songId*/, int /*offset*/, double /*speed*/, bool /*noLoop*/) {}
    virtual void FadeOut(int /*songId*/, bool /*stopSong*/, double /*speed*/) {}
    virtual void FadeOutAll(bool /*stopSongs*/, double /*speed*/) {}
    virtual void SetSongVolume(int /*songId*/, double /*volume*/) {}
    virtual void SetSongMaxVolume(int /*songId*/, double /*maxVolume*/) {}
    virtual bool IsPlaying(int /*songId*/) { return false; }
    // The music volume of the whole program, 0 to 1.
    virtual void SetVolume(double /*volume*/) {}
    // Mutes all music for good without taking a lock another thread may hold: the crash hook calls it from a
    // signal handler.
    virtual void Silence() {}
    virtual void SetMusicAmplify(int /*songId*/, double /*amp*/) {}
    virtual void Update() {}
};

}  // namespace Kit
