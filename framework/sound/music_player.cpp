// The music player: songs with a decoder and a streaming voice each, filled ahead on a decoder thread.
#include "framework/sound/music_player.h"

#include "framework/sound/sound_formats.h"
#include "space/foundation/base/kit_utils.h"
#include "platform/audio_mixer.h"
#include "platform/audio_stream.h"
#include "platform/crash_handler.h"
#include "space/foundation/file_io.h"
#include "space/foundation/base/log.h"

#include <algorithm>
#include <chrono>

namespace Kit {
namespace {

// About 2 s of output is decoded ahead of the callback.
constexpr uint32_t kRingFrames = Platform::kMixRate * 2;
// Frames decoded at a time (about 23 ms of output); the lock is held for one such piece.
constexpr uint32_t kPieceFrames = 1024;
// How often the decoder thread looks at the buffers when nobody wakes it (ms).
constexpr int kPumpIntervalMs = 20;
// The decoder thread's rest between two slices while a ring has room (ms). A slice is one piece per song,
// some 0.05 ms of Ogg decoding: on a machine of one core a game tick then waits for one slice at most,
// where filling a whole ring at once (some 4 ms) held up the tick behind it. Resting 1 ms per 23 ms of output
// still fills an empty ring about 20 times faster than it plays.
constexpr int kSliceRestMs = 1;

}  // namespace

struct MusicPlayer::SSong {
    MusicDecoders::DecoderPtr mDecoder;
    std::unique_ptr<Platform::StreamVoice> mVoice;
    bool mModule = false;
    bool mLooping = false;
    bool mEnded = false;   // the decoder has delivered its last frame
    EChannelState mState = ECS_Stopped;
    int mVolume = 100;
};

MusicPlayer::MusicPlayer(std::shared_ptr<Platform::AudioMixer> mixer, EDecodeMode mode) : mMixer(std::move(mixer))
{
    if (mode == EDM_Thread)
        mThread = std::thread([this] { RunDecoder(); });
}

MusicPlayer::~MusicPlayer()
{
    {
        std::lock_guard<std::mutex> hold(mLock);
        mQuit = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

MusicPlayer::Handle MusicPlayer::LoadStream(const std::string& fileName) { return Load(fileName, false); }

MusicPlayer::Handle MusicPlayer::LoadModule(const std::string& fileName) { return Load(fileName, true); }

MusicPlayer::Handle MusicPlayer::Load(const std::string& fileName, bool module)
{
    // Reading and parsing happen outside the songs' lock: the decoder thread keeps playing meanwhile.
    std::vector<uint8_t> bytes;
    if (!ReadSongFile(fileName, bytes))
        return 0;
    const SoundFormats::MusicOpener open = SoundFormats::MusicFormatFor(bytes, fileName, module).mOpenMusic;
    return Add(open(std::move(bytes), fileName), module);
}

bool MusicPlayer::ReadSongFile(const std::string& fileName, std::vector<uint8_t>& bytes)
{
    const std::string key = IO::FoldDataName(fileName);
    {
        std::lock_guard<std::mutex> hold(mFilesLock);
        if (auto it = mFiles.find(key); it != mFiles.end()) {
            bytes = it->second;
            return true;
        }
    }
    Stream::StreamPtr stream = IO::OpenFile(fileName.c_str());
    if (!stream) {
        LogWarn("Music: '%s' not found\n", fileName.c_str());
        return false;
    }
    bytes.resize(stream->Size());
    if (stream->Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) {
        LogWarn("Music: '%s' could not be read in full\n", fileName.c_str());
        return false;
    }
    std::lock_guard<std::mutex> hold(mFilesLock);
    mFiles.emplace(key, bytes);
    return true;
}

MusicPlayer::Handle MusicPlayer::LoadByName(const std::string& fileName, bool* module)
{
    const bool isModule = SoundFormats::IsModuleName(fileName);
    if (module)
        *module = isModule;
    return isModule ? LoadModule(fileName) : LoadStream(fileName);
}

MusicPlayer::Handle MusicPlayer::LoadPcm(std::vector<uint8_t> pcm, uint32_t channels, uint32_t rate, uint32_t bits,
                                         uint64_t loopStartFrame)
{
    return Add(MusicDecoders::OpenPcm(std::move(pcm), channels, rate, bits, loopStartFrame), false);
}

MusicPlayer::Handle MusicPlayer::Add(MusicDecoders::DecoderPtr decoder, bool module)
{
    if (!decoder)
        return 0;
    ++mDecodersOpened;
    auto song = std::make_unique<SSong>();
    song->mDecoder = std::move(decoder);
    song->mVoice = std::make_unique<Platform::StreamVoice>(mMixer, kRingFrames, &mSilenced);
    song->mModule = module;
    std::lock_guard<std::mutex> hold(mLock);
    const Handle handle = mNextHandle++;
    ApplyGain(*song);
    mSongs[handle] = std::move(song);
    return handle;
}

void MusicPlayer::Free(Handle handle)
{
    std::unique_ptr<SSong> gone;
    {
        std::lock_guard<std::mutex> hold(mLock);
        auto it = mSongs.find(handle);
        if (it == mSongs.end())
            return;
        gone = std::move(it->second);
        mSongs.erase(it);
    }
    gone->mVoice->Stop();
}

MusicPlayer::SSong* MusicPlayer::Find(Handle handle)
{
    auto it = mSongs.find(handle);
    return it == mSongs.end() ? nullptr : it->second.get();
}

void MusicPlayer::ApplyGain(SSong& song)
{
    song.mVoice->SetGain(float(song.mVolume) / 100.0f * float(mGlobalVolume) / 100.0f);
}

void MusicPlayer::Play(Handle handle, bool restart)
{
    {
        std::lock_guard<std::mutex> hold(mLock);
        SSong* song = Find(handle);
        if (!song)
            return;
        if (restart) {
            song->mVoice->Stop();
            song->mVoice->Flush();
            song->mDecoder->Seek(0);
            song->mEnded = false;
        }
        song->mState = ECS_Playing;
        song->mVoice->Play();
    }
    mWake.notify_all();
}

void MusicPlayer::Stop(Handle handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (SSong* song = Find(handle)) {
        song->mVoice->Stop();
        song->mState = ECS_Stopped;
    }
}

void MusicPlayer::Pause(Handle handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (SSong* song = Find(handle); song && song->mState == ECS_Playing) {
        song->mVoice->Stop();
        song->mState = ECS_Paused;
    }
}

MusicPlayer::EChannelState MusicPlayer::GetState(Handle handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    SSong* song = Find(handle);
    if (!song)
        return ECS_Stopped;
    // A song that played to its end has left the mixer by itself.
    if (song->mState == ECS_Playing && !song->mVoice->IsAttached())
        song->mState = ECS_Stopped;
    return song->mState;
}

void MusicPlayer::SetVolume(Handle handle, int volume)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (SSong* song = Find(handle)) {
        song->mVolume = std::clamp(volume, 0, 100);
        ApplyGain(*song);
    }
}

void MusicPlayer::SetLooping(Handle handle, bool looping)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (SSong* song = Find(handle))
        song->mLooping = looping;
}

bool MusicPlayer::SetPosition(Handle handle, int64_t position)
{
    std::lock_guard<std::mutex> hold(mLock);
    SSong* song = Find(handle);
    if (!song)
        return false;
    const bool attached = song->mVoice->IsAttached();
    song->mVoice->Stop();
    // A position the song does not have (a module's order past its last, as "from where it is" asks with
    // order 65535) leaves it where it was, with the sound already decoded ahead (about 2 s) still to play.
    const bool moved = song->mDecoder->Seek(position);
    if (moved) {
        song->mVoice->Flush();
        song->mEnded = false;
    }
    if (attached)
        song->mVoice->Play();
    mWake.notify_all();
    return moved;
}

uint64_t MusicPlayer::GetPosition(Handle handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    SSong* song = Find(handle);
    return song ? song->mDecoder->Position() : 0;
}

uint64_t MusicPlayer::GetFramesPlayed(Handle handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    SSong* song = Find(handle);
    return song ? song->mVoice->FramesMixed() : 0;
}

void MusicPlayer::SetAmplify(Handle handle, int amplify)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (SSong* song = Find(handle); song && song->mModule)
        song->mDecoder->SetAmplify(std::clamp(amplify, 0, 100) / 50.0);
}

void MusicPlayer::SetGlobalVolume(int volume)
{
    std::lock_guard<std::mutex> hold(mLock);
    mGlobalVolume = std::clamp(volume, 0, 100);
    for (auto& [handle, song] : mSongs)
        ApplyGain(*song);
}

bool MusicPlayer::Fill(SSong& song, int pieces)
{
    int16_t piece[kPieceFrames * 2];
    for (; !song.mEnded; --pieces) {
        if (pieces == 0)
            return song.mVoice->Writable() >= kPieceFrames;
        const uint32_t room = std::min(song.mVoice->Writable(), kPieceFrames);
        if (room == 0)
            return false;
        uint32_t got = song.mDecoder->Read(piece, room);
        // Wrap at the end within the same piece, so the loop has no gap.
        while (got < room && song.mLooping && song.mDecoder->Seek(song.mDecoder->LoopStart())) {
            const uint32_t more = song.mDecoder->Read(piece + size_t(got) * 2, room - got);
            if (more == 0)
                break;
            got += more;
        }
        song.mVoice->Write(piece, got);
        if (got == 0) {
            song.mEnded = true;
            song.mVoice->SetEnding(true);
        }
    }
    return false;
}

bool MusicPlayer::FillSongs(int pieces)
{
    std::lock_guard<std::mutex> hold(mLock);
    bool room = false;
    for (auto& [handle, song] : mSongs)
        if (song->mState != ECS_Stopped || song->mVoice->IsAttached())
            room = Fill(*song, pieces) || room;
    return room;
}

void MusicPlayer::Pump()
{
    FillSongs(-1);
}

bool MusicPlayer::PumpSlice()
{
    return FillSongs(1);
}

void MusicPlayer::RunDecoder()
{
    Platform::PrepareThreadForCrashes();
    std::unique_lock<std::mutex> hold(mLock);
    while (!mQuit) {
        hold.unlock();
        const bool room = PumpSlice();
        hold.lock();
        if (!mQuit)
            mWake.wait_for(hold, std::chrono::milliseconds(room ? kSliceRestMs : kPumpIntervalMs));
    }
}

}  // namespace Kit
