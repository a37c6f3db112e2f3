// The music interface of the FMOD option over the music player, and its cache of decoded samples.
#include "framework/sound/fmod_music_interface.h"

#include "framework/sound/sound_files.h"
#include "platform/audio_mixer.h"
#include "space/foundation/file_io.h"

namespace Kit {

FModMusicInterface::FModMusicInterface(std::shared_ptr<MusicPlayer> player) : PlayerMusicInterface(std::move(player)) {}

void FModMusicInterface::ApplyVolume(const SSong& song)
{
    // Player volumes are whole hundredths, truncated toward zero.
    const int scale = song.mModule ? mModuleVolumeScale : mSampleVolumeScale;
    mPlayer->SetVolume(song.mHandle, static_cast<int>(song.mVolume * mMasterVolume * scale));
}

bool FModMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    // A song already there is kept and nothing is opened.
    if (HasSong(songId))
        return true;
    return AddSong(songId, mPlayer->LoadModule(fileName), true, false);
}

std::optional<FModMusicInterface::SPcm> FModMusicInterface::LoadSampleFile(const std::string& name)
{
    const std::shared_ptr<Platform::AudioMixer>& mixer = mPlayer->Mixer();
    // The cache is keyed by the relative name and refused when its source has changed since.
    const std::string cacheName = SoundFiles::CacheFileFor(name);
    SoundFiles::BufferPtr buffer;
    if (!cacheName.empty())
        buffer = SoundFiles::ReadWav(Stream::StreamPtr(IO::OpenFile(cacheName.c_str())), mixer, cacheName);
    if (!buffer) {
        const std::string source = name + ".ogg";
        buffer = SoundFiles::DecodeOgg(Stream::StreamPtr(IO::OpenFile(source.c_str())), mixer, source);
        if (!buffer)
            return std::nullopt;
        if (!cacheName.empty())
            SoundFiles::WriteCache(*buffer, cacheName, source, SoundFiles::SourceFileTime(source));
    }
    SPcm pcm;
    const Platform::SWaveFormat& format = buffer->GetFormat();
    pcm.mChannels = format.mChannels;
    pcm.mRate = format.mSamplesPerSec;
    pcm.mBits = format.mBitsPerSample;
    pcm.mBytes.assign(buffer->Bytes(), buffer->Bytes() + buffer->GetSize());
    return pcm;
}

bool FModMusicInterface::AddSample(int songId, SPcm pcm, uint64_t loopStartFrame, bool repeat)
{
    return AddSong(songId, mPlayer->LoadPcm(std::move(pcm.mBytes), pcm.mChannels, pcm.mRate, pcm.mBits, loopStartFrame),
                   false, repeat);
}

bool FModMusicInterface::LoadSample(int songId, const std::string& name, bool repeat)
{
    if (HasSong(songId))
        return true;
    std::optional<SPcm> pcm = LoadSampleFile(name);
    return pcm && AddSample(songId, std::move(*pcm), 0, repeat);
}

bool FModMusicInterface::LoadSampleWithIntro(int songId, const std::string& introName, const std::string& loopName,
                                             bool repeat)
{
    if (HasSong(songId))
        return true;
    std::optional<SPcm> intro = LoadSampleFile(introName);
    std::optional<SPcm> loop = intro ? LoadSampleFile(loopName) : std::nullopt;
    if (!intro || !loop)
        return false;
    if (intro->mRate != loop->mRate || intro->mChannels != loop->mChannels || intro->mBits != loop->mBits)
        return false;
    // One sample: the intro, then the loop part, which is where a repeating song goes on after its end.
    const uint64_t loopStart = intro->Frames();
    intro->mBytes.insert(intro->mBytes.end(), loop->mBytes.begin(), loop->mBytes.end());
    loop.reset();
    return AddSample(songId, std::move(*intro), loopStart, repeat);
}

void FModMusicInterface::StartSample(const SSong& song)
{
    mPlayer->Play(song.mHandle, true);
    mPlayer->SetLooping(song.mHandle, song.mRepeat);
}

void FModMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    Lock hold(mLock);
    SSong* song = Find(songId);
    if (!song)
        return;
    song->mVolume = song->mVolumeCap;
    song->mVolumeAdd = 0.0;
    if (!song->mModule) {
        StartSample(*song);
        ApplyVolume(*song);
        return;
    }
    ApplyVolume(*song);
    mPlayer->SetLooping(song->mHandle, !noLoop);
    mPlayer->Play(song->mHandle, true);
    if (offset > 0)
        mPlayer->SetPosition(song->mHandle, offset);  // an order; playing starts at order 0
}

void FModMusicInterface::ResumeMusic(int songId)
{
    // Only a paused song goes on: resuming starts nothing that was stopped.
    Lock hold(mLock);
    SSong* song = Find(songId);
    if (song && mPlayer->GetState(song->mHandle) == MusicPlayer::ECS_Paused)
        mPlayer->Play(song->mHandle, false);
}

void FModMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    Lock hold(mLock);
    SSong* song = Find(songId);
    if (!song)
        return;
    song->mVolumeAdd = speed;  // from the volume the song has
    const bool playing = IsPlayingLocked(*song);
    if (!song->mModule) {
        if (!playing)
            StartSample(*song);
        ApplyVolume(*song);
        return;
    }
    ApplyVolume(*song);
    mPlayer->SetLooping(song->mHandle, !noLoop);
    if (!playing)
        mPlayer->Play(song->mHandle, true);
    if (offset != -1)
        mPlayer->SetPosition(song->mHandle, offset);
}

void FModMusicInterface::SetVolume(double volume)
{
    Lock hold(mLock);
    mMasterVolume = volume;
    for (auto& [id, song] : mSongs)
        ApplyVolume(song);
}

void FModMusicInterface::Update()
{
    Lock hold(mLock);
    for (auto& [id, song] : mSongs) {
        if (song.mVolumeAdd == 0.0)
            continue;
        if (StepFade(song) && song.mStopOnFade)
            mPlayer->Stop(song.mHandle);  // it stays loaded
        ApplyVolume(song);
    }
}

}  // namespace Kit
