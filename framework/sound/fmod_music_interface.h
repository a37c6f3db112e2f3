// The music interface of the application's FMOD option over the music player: modules, and songs decoded
// whole into samples (one file, or an intro followed by a looping part) with a cache of the decoded PCM.
#pragma once

#include "framework/sound/player_music_interface.h"

#include <memory>
#include <optional>
#include <vector>

namespace Kit {

class FModMusicInterface : public PlayerMusicInterface {
public:
    explicit FModMusicInterface(std::shared_ptr<MusicPlayer> player);

    // Every file goes to the module player, whatever its extension.
    bool LoadMusic(int songId, const std::string& fileName) override;
    // A sample song ignores the offset and the no-loop flag: its repeat flag decides.
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void ResumeMusic(int songId) override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void SetVolume(double volume) override;
    // Songs faded out with stop are stopped and stay loaded.
    void Update() override;

    // `name` + ".ogg" decoded whole; `repeat` makes it loop. The name carries no extension.
    bool LoadSample(int songId, const std::string& name, bool repeat);
    // The intro, then the loop part over and over when `repeat` is set; false when the two differ in rate,
    // channels or sample size.
    bool LoadSampleWithIntro(int songId, const std::string& introName, const std::string& loopName, bool repeat);

private:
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
    bool AddSample(int songId, SPcm pcm, uint64_t loopStartFrame, bool repeat);
    void ApplyVolume(const SSong& song) override;
    void StartSample(const SSong& song);

    double mMasterVolume = 1.0;
    int mModuleVolumeScale = 100;  // a module's volume in the player's hundredths
    int mSampleVolumeScale = 100;
};

}  // namespace Kit
