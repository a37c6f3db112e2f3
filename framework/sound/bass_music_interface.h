// The music interface over the music player: songs by id with fades driven by Update, and the
// application's maker for it.
#pragma once

#include "framework/sound/player_music_interface.h"

#include <memory>

namespace Kit {

class BassMusicInterface : public PlayerMusicInterface {
public:
    explicit BassMusicInterface(std::shared_ptr<MusicPlayer> player);

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void ResumeMusic(int songId) override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void SetSongMaxVolume(int songId, double maxVolume) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(int songId, double amp) override;
    // Songs faded out with stop are stopped and unloaded.
    void Update() override;

    // For tests: the song's decoder position (decoded bytes of a stream), 0 when it is not loaded.
    uint64_t GetSongPosition(int songId);

protected:
    void ApplyVolume(const SSong& song) override;
    // Starts a module at an order, from row 0.
    void StartModuleAt(const SSong& song, int order, bool looping);
    void StartStream(const SSong& song, int offset, bool looping);
    void UnloadLocked(int songId);
};

// The application's music: the player on the audio device under this interface, or under the FMOD
// option's interface when `useFMod` is set; the silent base when no device opens.
std::shared_ptr<MusicInterface> MakeDeviceMusicInterface(bool useFMod);

}  // namespace Kit
