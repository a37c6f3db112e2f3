// The music interface over the music player, and the music of the audio device.
#include "framework/sound/bass_music_interface.h"

#include "framework/sound/fmod_music_interface.h"
#include "platform/audio_mixer.h"
#include "space/foundation/base/log.h"

namespace Kit {
namespace {

// Volumes go to the player in whole hundredths, truncated toward zero.
int Hundredths(double volume) { return static_cast<int>(volume * 100.0); }

}  // namespace

std::shared_ptr<MusicInterface> MakeDeviceMusicInterface(bool useFMod)
{
    std::string error;
    std::shared_ptr<Platform::AudioDevice> device = Platform::AudioDevice::Acquire(&error);
    if (!device) {
        LogWarn("Music: no audio device (%s); music is silent\n", error.c_str());
        // A default-constructed MusicInterface is returned instead, so callers get a working
        // object rather than null.
        return std::make_shared<MusicInterface>();
    }
    // The player holds the device's mixer; the device itself stays open while the player lives.
    std::shared_ptr<MusicPlayer> player(new MusicPlayer(device->Mixer()), [device](MusicPlayer* p) { delete p; });
    if (useFMod)
        return std::make_shared<FModMusicInterface>(std::move(player));
    return std::make_shared<BassMusicInterface>(std::move(player));
}

BassMusicInterface::BassMusicInterface(std::shared_ptr<MusicPlayer> player) : PlayerMusicInterface(std::move(player)) {}

// A volume of 0.755 reaches the player as 75; no master level is multiplied in here, since
// SetVolume goes to the player's global volume instead.
void BassMusicInterface::ApplyVolume(const SSong& song) { mPlayer->SetVolume(song.mHandle, Hundredths(song.mVolume)); }

bool BassMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    // The game loads on every track switch: a song already there is kept and nothing is opened.
    if (HasSong(songId))
        return true;
    // Opening runs unlocked, so a loader thread does not hold up the main thread's fades.
    bool module = false;
    // The player reports through `module` whether it opened the file as a module, which later
    // picks the order-based start in PlayMusic and FadeIn.
    const MusicPlayer::Handle handle = mPlayer->LoadByName(fileName, &module);
    return AddSong(songId, handle, module, false);
}

void BassMusicInterface::StartModuleAt(const SSong& song, int order, bool looping)
{
    mPlayer->Stop(song.mHandle);
    // Only the low 16 bits of the order are passed: order 70000 becomes 4464, and an offset of -1
    // becomes 65535.
    mPlayer->SetPosition(song.mHandle, order & 0xFFFF);
    mPlayer->SetLooping(song.mHandle, looping);
    mPlayer->Play(song.mHandle, false);
}

void BassMusicInterface::StartStream(const SSong& song, int offset, bool looping)
{
    // Play's second argument is true for every offset but -1; only a positive offset is then set
    // as the position, after playing has started.
    mPlayer->SetLooping(song.mHandle, looping);
    mPlayer->Play(song.mHandle, offset != -1);
    if (offset > 0)
        mPlayer->SetPosition(song.mHandle, offset);
}

void BassMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    Lock hold(mLock);
    SSong* song = Find(songId);
    if (!song)
        return;
    // Playing cancels any fade and starts at the song's cap; noLoop also sets mStopOnFade, which
    // Update consults when a later fade finishes.
    song->mVolume = song->mVolumeCap;
    song->mVolumeAdd = 0.0;
    song->mStopOnFade = noLoop;
    ApplyVolume(*song);
    // The stream path relies on this stop, since StartStream does not stop the song itself.
    mPlayer->Stop(song->mHandle);
    if (song->mModule)
        StartModuleAt(*song, offset, !noLoop);
    else
        StartStream(*song, offset, !noLoop);
}

void BassMusicInterface::ResumeMusic(int songId)
{
    Lock hold(mLock);
    // Play is issued without checking the state, unlike FModMusicInterface::ResumeMusic, which
    // acts only on a paused song.
    if (SSong* song = Find(songId))
        mPlayer->Play(song->mHandle, false);
}

void BassMusicInterface::UnloadLocked(int songId)
{
    StopMusic(songId);
    auto it = mSongs.find(songId);
    if (it == mSongs.end())
        return;
    mPlayer->Free(it->second.mHandle);
    mSongs.erase(it);
}

void BassMusicInterface::UnloadMusic(int songId)
{
    Lock hold(mLock);
    UnloadLocked(songId);
}

void BassMusicInterface::UnloadAllMusic()
{
    Lock hold(mLock);
    StopAllMusic();
    for (auto& [id, song] : mSongs)
        mPlayer->Free(song.mHandle);
    mSongs.clear();
}

void BassMusicInterface::PauseAllMusic()
{
    Lock hold(mLock);
    // Only playing songs are paused, so stopped songs do not become paused ones that
    // ResumeAllMusic would start.
    for (auto& [id, song] : mSongs)
        if (mPlayer->GetState(song.mHandle) == MusicPlayer::ECS_Playing)
            mPlayer->Pause(song.mHandle);
}

void BassMusicInterface::ResumeAllMusic()
{
    Lock hold(mLock);
    for (auto& [id, song] : mSongs)
        if (mPlayer->GetState(song.mHandle) == MusicPlayer::ECS_Paused)
            mPlayer->Play(song.mHandle, false);
}

void BassMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    Lock hold(mLock);
    SSong* song = Find(songId);
    if (!song)
        return;
    // The volume rises from where it is: 0 after loading, stopping or a finished fade-out.
    song->mVolumeAdd = speed;
    song->mStopOnFade = noLoop;
    mPlayer->Stop(song->mHandle);
    ApplyVolume(*song);
    // A module with offset -1 skips StartModuleAt, so neither its position nor its looping flag is
    // set; any other offset restarts it at that order.
    if (!song->mModule)
        StartStream(*song, offset, !noLoop);
    else if (offset == -1)
        mPlayer->Play(song->mHandle, true);
    else
        StartModuleAt(*song, offset, !noLoop);
}

void BassMusicInterface::SetSongMaxVolume(int songId, double maxVolume)
{
    Lock hold(mLock);
    if (SSong* song = Find(songId)) {
        song->mVolumeCap = maxVolume;
        // A new cap only lowers the volume: 0.5 over 0.8 makes it 0.5, while 0.9 leaves 0.8 as it
        // is.
        if (maxVolume <= song->mVolume)
            song->mVolume = maxVolume;
        ApplyVolume(*song);
    }
}

void BassMusicInterface::SetVolume(double volume) { mPlayer->SetGlobalVolume(Hundredths(volume)); }

void BassMusicInterface::SetMusicAmplify(int songId, double amp)
{
    Lock hold(mLock);
    // Amplification goes in hundredths too: 1.5 becomes 150.
    if (SSong* song = Find(songId))
        mPlayer->SetAmplify(song->mHandle, Hundredths(amp));
}

uint64_t BassMusicInterface::GetSongPosition(int songId)
{
    Lock hold(mLock);
    SSong* song = Find(songId);
    return song ? mPlayer->GetPosition(song->mHandle) : 0;
}

void BassMusicInterface::Update()
{
    Lock hold(mLock);
    // Finished ids are unloaded after the loop, because UnloadLocked erases from mSongs and would
    // invalidate the iteration.
    std::vector<int> finished;
    for (auto& [id, song] : mSongs) {
        if (song.mVolumeAdd == 0.0)
            continue;
        // Only a song marked mStopOnFade is stopped and unloaded when StepFade reports true; any
        // other stays loaded at its new level.
        if (StepFade(song) && song.mStopOnFade) {
            mPlayer->Stop(song.mHandle);
            finished.push_back(id);
        }
        ApplyVolume(song);
    }
    for (int id : finished)
        UnloadLocked(id);
}

}  // namespace Kit
