// The music interface over the music player: songs by id with fades driven by Update, and the
// application's maker for it.
#pragma once

#include "framework/sound/music_interface.h"
#include "framework/sound/music_player.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Kit {

class BassMusicInterface : public MusicInterface {
public:
    explicit BassMusicInterface(std::shared_ptr<MusicPlayer> player);
    ~BassMusicInterface() override;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopSong, double speed) override;
    void FadeOutAll(bool stopSongs, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    void SetSongMaxVolume(int songId, double maxVolume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(int songId, double amp) override;
    void Update() override;

    // For tests and the debug overlay: the song's volume, or -1 when it is not loaded.
    double GetSongVolume(int songId);
    // The song's decoder position (decoded bytes of a stream), 0 when it is not loaded.
    uint64_t GetSongPosition(int songId);
    MusicPlayer& Player() { return *mPlayer; }

protected:
    struct SSong {
        MusicPlayer::Handle mHandle = 0;
        bool mModule = false;
        double mVolume = 0.0;
        double mVolumeAdd = 0.0;  // added by every Update
        double mVolumeCap = 1.0;
        bool mStopOnFade = false;
    };
    SSong* Find(int songId);
    void ApplyVolume(const SSong& song);
    // Starts a module at an order, from row 0.
    void StartModuleAt(const SSong& song, int order, bool looping);
    void StartStream(const SSong& song, int offset, bool looping);
    void UnloadLocked(int songId);

    std::shared_ptr<MusicPlayer> mPlayer;
    std::recursive_mutex mLock;  // the game switches tracks from its loader thread too
    std::map<int, SSong> mSongs;
};

// The application's music: the player on the audio device under this interface, or under the FMOD
// option's interface when `useFMod` is set; the silent base when no device opens.
std::shared_ptr<MusicInterface> MakeDeviceMusicInterface(bool useFMod);

}  // namespace Kit
