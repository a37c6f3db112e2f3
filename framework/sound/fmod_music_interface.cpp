// The music interface of the FMOD option over the music player, and its cache of decoded samples.
#include "framework/sound/fmod_music_interface.h"

#include "framework/sound/sound_files.h"
#include "platform/audio_mixer.h"
#include "space/foundation/file_io.h"

namespace Kit {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

FModMusicInterface::FModMusicInterface(std::shared_ptr<MusicPlayer> player) : mPlayer(std::move(player)) {}

FModMusicInterface::~FModMusicInterface()
{
    Lock hold(mLock);
    for (auto& [id, song] : mSongs)
        mPlayer->Free(song.mHandle);
    mSongs.clear();
}

FModMusicInterface::SSong* FModMusicInterface::Find(int songId)
{
    auto it = mSongs.find(songId);
    return it == mSongs.end() ? nullptr : &it->second;
}

bool FModMusicInterface::HasSong(int songId)
{
    Lock hold(mLock);
    return Find(songId) != nullptr;
}

void FModMusicInterface::ApplyVolume(const SSong& song)
{
    // Player volumes are whole hundredths, truncated toward zero.
    const int scale = song.mSample ? mSampleVolumeScale : mModuleVolumeScale;
    mPlayer->SetVolume(song.mHandle, static_cast<int>(song.mVolume * mMasterVolume * scale));
}

bool FModMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    // A song already there is kept and nothing is opened.
    if (HasSong(songId))
        return true;
    const MusicPlayer::Handle handle = mPlayer->LoadModule(fileName);
    if (handle == 0)
        return false;
    Lock hold(mLock);
    if (Find(songId)) {
        mPlayer->Free(handle);  // another thread loaded the id meanwhile
        return true;
    }
    SSong& song = mSongs[songId];
    song.mHandle = handle;
    ApplyVolume(song);
    return true;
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
    const MusicPlayer::Handle handle =
        mPlayer->LoadPcm(std::move(pcm.mBytes), pcm.mChannels, pcm.mRate, pcm.mBits, loopStartFrame);
    if (handle == 0)
        return false;
    Lock hold(mLock);
    if (Find(songId)) {
        mPlayer->Free(handle);
        return true;
    }
    SSong& song = mSongs[songId];
    song.mHandle = handle;
    song.mSample = true;
    song.mRepeat = repeat;
    ApplyVolume(song);
    return true;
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
    if (song->mSample) {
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

void FModMusicInterface::StopMusic(int songId)
{
    Lock hold(mLock);
    if (SSong* song = Find(songId)) {
        song->mVolume = 0.0;
        mPlayer->Stop(song->mHandle);
    }
}

void FModMusicInterface::PauseMusic(int songId)
{
    Lock hold(mLock);
    if (SSong* song = Find(songId))
        mPlayer->Pause(song->mHandle);
}

void FModMusicInterface::ResumeMusic(int songId)
{
    // Only a paused song goes on: resuming starts nothing that was stopped.
    Lock hold(mLock);
    SSong* song = Find(songId);
    if (song && mPlayer->GetState(song->mHandle) == MusicPlayer::ECS_Paused)
        mPlayer->Play(song->mHandle, false);
}

void FModMusicInterface::StopAllMusic()
{
    Lock hold(mLock);
    for (auto& [id, song] : mSongs)
        StopMusic(id);
}

void FModMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    Lock hold(mLock);
    SSong* song = Find(songId);
    if (!song)
        return;
    song->mVolumeAdd = speed;  // from the volume the song has
    const bool playing = mPlayer->GetState(song->mHandle) == MusicPlayer::ECS_Playing;
    if (song->mSample) {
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

void FModMusicInterface::FadeOut(int songId, bool stopSong, double speed)
{
    Lock hold(mLock);
    if (SSong* song = Find(songId)) {
        song->mVolumeAdd = -speed;
        song->mStopOnFade = stopSong;
    }
}

void FModMusicInterface::FadeOutAll(bool stopSongs, double speed)
{
    Lock hold(mLock);
    for (auto& [id, song] : mSongs)
        FadeOut(id, stopSongs, speed);
}

void FModMusicInterface::SetSongVolume(int songId, double volume)
{
    Lock hold(mLock);
    if (SSong* song = Find(songId)) {
        song->mVolume = volume;
        ApplyVolume(*song);
    }
}

bool FModMusicInterface::IsPlaying(int songId)
{
    // Modules and samples alike ask their own channel.
    Lock hold(mLock);
    SSong* song = Find(songId);
    return song && mPlayer->GetState(song->mHandle) == MusicPlayer::ECS_Playing;
}

void FModMusicInterface::SetVolume(double volume)
{
    Lock hold(mLock);
    mMasterVolume = volume;
    for (auto& [id, song] : mSongs)
        ApplyVolume(song);
}

double FModMusicInterface::GetSongVolume(int songId)
{
    Lock hold(mLock);
    SSong* song = Find(songId);
    return song ? song->mVolume : -1.0;
}

void FModMusicInterface::Update()
{
    Lock hold(mLock);
    for (auto& [id, song] : mSongs) {
        if (song.mVolumeAdd == 0.0)
            continue;
        if (MusicFade::Step(song.mVolume, song.mVolumeAdd, song.mVolumeCap) && song.mStopOnFade)
            mPlayer->Stop(song.mHandle);  // it stays loaded
        ApplyVolume(song);
    }
}

}  // namespace Kit
