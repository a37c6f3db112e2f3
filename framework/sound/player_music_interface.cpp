// The songs, fades and shared operations of the music interfaces over the music player.
#include "framework/sound/player_music_interface.h"

namespace Kit {

PlayerMusicInterface::PlayerMusicInterface(std::shared_ptr<MusicPlayer> player) : mPlayer(std::move(player)) {}

PlayerMusicInterface::~PlayerMusicInterface()
{
    Lock hold(mLock);
    for (auto& [id, song] : mSongs)
        mPlayer->Free(song.mHandle);
    mSongs.clear();
}

PlayerMusicInterface::SSong* PlayerMusicInterface::Find(int songId)
{
    auto it = mSongs.find(songId);
    return it == mSongs.end() ? nullptr : &it->second;
}

bool PlayerMusicInterface::HasSong(int songId)
{
    Lock hold(mLock);
    return Find(songId) != nullptr;
}

// A zero handle returns false before the lock is taken. When the id already exists, the new handle
// is freed and true is still returned, so the caller sees success either way. A new song starts at
// volume 0.0 and is pushed to the player through ApplyVolume.
bool PlayerMusicInterface::AddSong(int songId, MusicPlayer::Handle handle, bool module, bool repeat)
{
    if (handle == 0)
        return false;
    Lock hold(mLock);
    if (Find(songId)) {
        mPlayer->Free(handle);
        return true;
    }
    SSong& song = mSongs[songId];
    song.mHandle = handle;
    song.mModule = module;
    song.mRepeat = repeat;
    ApplyVolume(song);
    return true;
}

// Example: volume 0.2 with step -0.3 gives -0.1, which is clamped to 0, the step is cleared, and
// it returns true. Volume 0.9 with step 0.2 gives 1.1, which is clamped to a cap of 1.0, the step
// is cleared, and it returns false.
bool PlayerMusicInterface::StepFade(SSong& song)
{
    song.mVolume += song.mVolumeAdd;
    if (song.mVolume > song.mVolumeCap) {
        song.mVolume = song.mVolumeCap;
        song.mVolumeAdd = 0.0;
    } else if (song.mVolume < 0.0) {
        song.mVolume = 0.0;
        song.mVolumeAdd = 0.0;
        return true;
    }
    return false;
}

bool PlayerMusicInterface::IsPlayingLocked(const SSong& song)
{
    return mPlayer->GetState(song.mHandle) == MusicPlayer::ECS_Playing;
}

void PlayerMusicInterface::StopMusic(int songId)
{
    Lock hold(mLock);
    // The stored volume drops to 0 and the player stops the channel; the song stays in mSongs.
    if (SSong* song = Find(songId)) {
        song->mVolume = 0.0;
        mPlayer->Stop(song->mHandle);
    }
}

void PlayerMusicInterface::PauseMusic(int songId)
{
    Lock hold(mLock);
    if (SSong* song = Find(songId))
        mPlayer->Pause(song->mHandle);
}

void PlayerMusicInterface::StopAllMusic()
{
    Lock hold(mLock);
    // The mutex is recursive, so StopMusic can take the lock again here. StopMusic never erases
    // from mSongs, so the loop's iterators stay valid.
    for (auto& [id, song] : mSongs)
        StopMusic(id);
}

void PlayerMusicInterface::FadeOut(int songId, bool stopSong, double speed)
{
    Lock hold(mLock);
    // The speed becomes a negative per-update step for StepFade. Whether the song stops when the
    // fade ends is only recorded here.
    if (SSong* song = Find(songId)) {
        song->mVolumeAdd = -speed;
        song->mStopOnFade = stopSong;
    }
}

void PlayerMusicInterface::FadeOutAll(bool stopSongs, double speed)
{
    // Every song, not only the lowest id: a second track left playing would be heard over what follows.
    Lock hold(mLock);
    for (auto& [id, song] : mSongs)
        FadeOut(id, stopSongs, speed);
}

void PlayerMusicInterface::SetSongVolume(int songId, double volume)
{
    Lock hold(mLock);
    // The volume is stored without clamping to mVolumeCap before it is applied.
    if (SSong* song = Find(songId)) {
        song->mVolume = volume;
        ApplyVolume(*song);
    }
}

bool PlayerMusicInterface::IsPlaying(int songId)
{
    // Modules, streams and samples alike ask their own channel.
    Lock hold(mLock);
    SSong* song = Find(songId);
    return song && IsPlayingLocked(*song);
}

double PlayerMusicInterface::GetSongVolume(int songId)
{
    Lock hold(mLock);
    SSong* song = Find(songId);
    return song ? song->mVolume : -1.0;
}

uint64_t PlayerMusicInterface::GetSongFramesPlayed(int songId)
{
    Lock hold(mLock);
    SSong* song = Find(songId);
    return song ? mPlayer->GetFramesPlayed(song->mHandle) : 0;
}

}  // namespace Kit
