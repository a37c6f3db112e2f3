// What the music interfaces over the music player share: the songs by id with their volumes and fades,
// one lock for every entry point (the game switches tracks from its loader thread too), and the
// operations that both interfaces do alike.
#pragma once

#include "framework/sound/music_interface.h"
#include "framework/sound/music_player.h"

#include <map>
#include <memory>
#include <mutex>

namespace Kit {

class PlayerMusicInterface : public MusicInterface {
public:
    explicit PlayerMusicInterface(std::shared_ptr<MusicPlayer> player);
    // Frees every song.
    ~PlayerMusicInterface() override;

    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void StopAllMusic() override;
    void FadeOut(int songId, bool stopSong, double speed) override;
    void FadeOutAll(bool stopSongs, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    // The player's own switch: neither this interface's lock nor the player's is taken.
    void Silence() override { mPlayer->Silence(); }

    // For tests and the debug overlay: the song's volume, or -1 when it is not loaded.
    double GetSongVolume(int songId);
    // For tests: the frames the song has played since it was last started from its start or moved; 0 when it
    // is not loaded.
    uint64_t GetSongFramesPlayed(int songId);
    MusicPlayer& Player() { return *mPlayer; }

protected:
    using Lock = std::lock_guard<std::recursive_mutex>;
    struct SSong {
        MusicPlayer::Handle mHandle = 0;
        bool mModule = false;
        double mVolume = 0.0;
        double mVolumeAdd = 0.0;  // added by every Update
        double mVolumeCap = 1.0;
        bool mStopOnFade = false;
        bool mRepeat = false;  // samples of the FMOD option: whether it loops
    };
    virtual void ApplyVolume(const SSong& song) = 0;
    SSong* Find(int songId);
    bool HasSong(int songId);
    // Stores a song opened without the lock held. When another thread stored the id meanwhile, its song
    // stays and this one is freed. False only when nothing was opened (handle 0).
    bool AddSong(int songId, MusicPlayer::Handle handle, bool module, bool repeat);
    // One update of the song's fade: the volume moves by its step and stops at the cap or at 0, where the
    // step ends. True when the volume went below 0, a fade-out that has ended.
    static bool StepFade(SSong& song);
    bool IsPlayingLocked(const SSong& song);

    std::shared_ptr<MusicPlayer> mPlayer;
    std::recursive_mutex mLock;
    std::map<int, SSong> mSongs;
};

}  // namespace Kit
