// The music player on the shared mixer: streams (WAV, Ogg Vorbis, MP3) and modules, each on a streaming voice
// that a decoder thread keeps about 2 s ahead of the audio callback. Every entry point is thread-safe.
#pragma once

#include "framework/sound/music_decoders.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform {
class AudioMixer;
class StreamVoice;
}  // namespace Platform

namespace Kit {

class MusicPlayer {
public:
    // EDM_Thread decodes on the player's own thread; EDM_Manual only when Pump is called (offline tests).
    enum EDecodeMode { EDM_Thread, EDM_Manual };
    // A channel's state as asked by GetState.
    enum EChannelState { ECS_Stopped = 0, ECS_Playing = 1, ECS_Paused = 3 };
    using Handle = uint32_t;  // 0: no song

    explicit MusicPlayer(std::shared_ptr<Platform::AudioMixer> mixer, EDecodeMode mode = EDM_Thread);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Opens a file through the file layer: a stream (a WAV by its "RIFF" start, an MP3 by the name's
    // extension "mp3", Ogg Vorbis otherwise), or a module. 0 when the file is missing or refused (with a log
    // line). A file is read once: its bytes stay for the player's life, and a later load decodes them.
    Handle LoadStream(const std::string& fileName);
    Handle LoadModule(const std::string& fileName);
    // By the lower-cased extension: "wav", "ogg" and "mp3" are streams, any other name is a module. `module` (when given) tells which it became.
    Handle LoadByName(const std::string& fileName, bool* module);
    // Decoded PCM that loops from `loopStartFrame`; 0 when the format is not playable.
    Handle LoadPcm(std::vector<uint8_t> pcm, uint32_t channels, uint32_t rate, uint32_t bits,
                   uint64_t loopStartFrame);
    // A song over a decoder the caller opened (a format of its own); 0 for null.
    Handle Add(MusicDecoders::DecoderPtr decoder, bool module);
    void Free(Handle handle);

    // Plays from where the song is, or with `restart` from its start.
    void Play(Handle handle, bool restart);
    void Stop(Handle handle);
    void Pause(Handle handle);
    EChannelState GetState(Handle handle);
    // 0 to 100, linear.
    void SetVolume(Handle handle, int volume);
    void SetLooping(Handle handle, bool looping);
    // Streams: a decoded byte position; modules: an order. False when it cannot be reached: the song stays
    // where it was, the sound decoded ahead still to play.
    bool SetPosition(Handle handle, int64_t position);
    uint64_t GetPosition(Handle handle);
    // Frames the song has played since it was last started from its start or moved.
    uint64_t GetFramesPlayed(Handle handle);
    // Modules: amplification 0 to 100, 50 being the player's default loudness.
    void SetAmplify(Handle handle, int amplify);
    // The volume of all music, 0 to 100.
    void SetGlobalVolume(int volume);
    // Mutes every song, now and later, for good. It takes no lock (the mixer reads an atomic switch), so a
    // crash handler may call it on a thread that holds the player's lock, such as the decoder thread.
    void Silence() { mSilenced.store(true, std::memory_order_relaxed); }

    // Fills every song's buffer as far as it goes; with EDM_Manual tests call this.
    void Pump();
    // Decodes one piece (about 23 ms of output) into each song's buffer that has room, as the decoder thread
    // does between its rests; true while a buffer has room for another piece. The stream is the same as Pump's.
    bool PumpSlice();
    // The mixer the songs play on.
    const std::shared_ptr<Platform::AudioMixer>& Mixer() const { return mMixer; }
    // Decoders opened since construction.
    int DecodersOpened() const { return mDecodersOpened.load(); }

private:
    struct SSong;
    Handle Load(const std::string& fileName, bool module);
    // The file's bytes: read once, then kept for the player's life, so that a song loaded again (one faded
    // out with stop is unloaded) opens no file while the game plays. False when it cannot be read.
    bool ReadSongFile(const std::string& fileName, std::vector<uint8_t>& bytes);
    SSong* Find(Handle handle);
    void ApplyGain(SSong& song);
    // Decodes up to `pieces` pieces into the song's buffer (all it takes when negative); true when the buffer
    // has room for another piece after them.
    bool Fill(SSong& song, int pieces);
    bool FillSongs(int pieces);
    void RunDecoder();

    std::shared_ptr<Platform::AudioMixer> mMixer;
    std::mutex mLock;  // guards the songs and their decoders
    std::atomic<bool> mSilenced{false};  // read by every song's voice; outlives them
    std::map<Handle, std::unique_ptr<SSong>> mSongs;
    Handle mNextHandle = 1;
    int mGlobalVolume = 100;
    std::atomic<int> mDecodersOpened{0};
    std::mutex mFilesLock;  // guards mFiles
    // Every song file read, by its folded data name.
    std::map<std::string, std::vector<uint8_t>> mFiles;

    std::condition_variable mWake;
    bool mQuit = false;
    std::thread mThread;
};

}  // namespace Kit
