// The music interface of the application's FMOD option over the music player: modules, and songs decoded
// whole into samples (one file, or an intro followed by a looping part) with a cache of the decoded PCM.
#pragma once

#include "framework/sound/music_interface.h"
#include "framework/sound/music_player.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Kit {

class FModMusicInterface : public MusicInterface {
public:
    explicit FModMusicInterface(std::shared_ptr<MusicPlayer> player);
    ~FModMusicInterface() override;

    // Every file goes to the module player, whatever its extension.
    bool LoadMusic(int songId, const std::string& fileName) override;
    // A sample song ignores the offset and the no-loop flag: its repeat flag decides.
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopSong, double speed) override;
    void FadeOutAll(bool stopSongs, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    // Songs faded out with stop are stopped and stay loaded.
    void Update() override;

    // `name` + ".ogg" decoded whole; `repeat` makes it loop. The name carries no extension.
    bool LoadSample(int songId, const std::string& name, bool repeat);
    // The intro, then the loop part over and over when `repeat` is set; false when the two differ in rate,
    // channels or sample size.
    bool LoadSampleWithIntro(int songId, const std::string& introName, const std::string& loopName, bool repeat);

    // For tests: the song's volume, or -1 when it is not loaded.
    double GetSongVolume(int songId);
    MusicPlayer& Player() { return *mPlayer; }

private:
    struct SSong {
        MusicPlayer::Handle mHandle = 0;
        bool mSample = false;  // else a module
        double mVolume = 0.0;
        double mVolumeAdd = 0.0;  // added by every Update
        double mVolumeCap = 1.0;
        bool mStopOnFade = false;
        bool mRepeat = false;  // samples only: whether it loops
    };
    // Interleaved little-endian PCM as the sample loaders hand it on.
    struct SPcm {
        std::vector<uint8_t> mBytes;
        uint32_t mChannels = 0;
        uint32_t mRate = 0;
        uint32_t mBits = 0;
        uint64_t Frames() const { return mBytes.size() / (mChannels * mBits / 8); }
    };
    // The decoded cache file of `name` when it is newer than its source, else `name` + ".ogg" decoded
    // (and written to the cache).
    std::optional<SPcm> LoadSampleFile(const std::string& name);
    bool HasSong(int songId);
    bool AddSample(int songId, SPcm pcm, uint64_t loopStartFrame, bool repeat);
    SSong* Find(int songId);
    void ApplyVolume(const SSong& song);
    void StartSample(const SSong& song);

    std::shared_ptr<MusicPlayer> mPlayer;
    std::recursive_mutex mLock;
    std::map<int, SSong> mSongs;
    double mMasterVolume = 1.0;
    int mModuleVolumeScale = 100;  // a module's volume in the player's hundredths
    int mSampleVolumeScale = 100;
};

}  // namespace Kit
