// The demo session: whether a demo records or plays, its event stream, the recording of input and of the
// answers of settings reads and synchronised values, their replay at the recorded update numbers, and the file.
#pragma once

#include "framework/app/bit_buffer.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace Kit {

class LoopClock;

// One replayed event, its payload taken from the stream; the application applies it.
struct DemoEvent {
    bool mShort = false;
    int mType = 0;
    // The pointer position after the event (moves, and where buttons and leaving happen).
    int mX = 0;
    int mY = 0;
    // Button down, activation, minimised, windowed; or the key, character, wheel delta, click count,
    // refresh rate.
    bool mFlag = false;
    int mValue = 0;
};

class DemoSession {
public:
    using Markers = std::list<std::pair<std::string, int>>;

    // Events are stamped with the clock's update count.
    explicit DemoSession(const LoopClock& clock) : mClock(clock) {}
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    bool IsRecording() const { return mRecording; }
    bool IsPlaying() const { return mPlaying; }
    bool IsActive() const { return mRecording || mPlaying; }
    void Record();
    void Play();
    // Ends recording or playing; the stream stays as it is.
    void End();
    // After the window's close or a stop: nothing more is read from the stream, also by the settings and sync
    // answers asked during the shut-down.
    void Close() { mClosing = true; }
    bool IsClosing() const { return mClosing; }
    // Ends a playback that cannot go on: closes it and hands `handler` of SetStopHandler the text
    // "The demo stopped at update N: <why>." (logged with the file's name), or, after NoteUnreadableData, one
    // that names that file instead of `why`. Nothing while not playing or closing.
    void Stop(const std::string& why);
    void SetStopHandler(std::function<void(const std::string& text)> handler) { mStopHandler = std::move(handler); }
    // A data file this playback could not read, as the player was told it (the file and why): the recorded run
    // read it, so a stop after it names it as the cause, not the stream's event. The first one counts; nothing
    // while not playing.
    void NoteUnreadableData(const std::string& told);

    const std::string& FileName() const { return mFileName; }
    // A file the user named (-demofile): written through a link as given.
    void SetFileName(const std::string& name)
    {
        mFileName = name;
        mOwnName = false;
    }
    // A file the program names itself (the numbered demos; the default name is one too): `name` under `folder`,
    // written without following a link there (Platform::CreateOwnFile).
    void SetOwnFileName(const std::string& folder, const std::string& name)
    {
        mFileName = folder + name;
        mOwnFolder = folder;
        mOwnName = true;
    }
    // The numbered demos' file name prefix.
    const std::string& Prefix() const { return mPrefix; }
    // The recorded run's number of updates, and the named update numbers of the file.
    int Length() const { return mLength; }
    const Markers& MarkerList() const { return mMarkers; }
    void AddMarker(const std::string& name, int update) { mMarkers.emplace_back(name, update); }
    // The event stream as recorded, or as read from the file.
    const Buffer& Stream() const { return mStream; }

    // The file: the stream, markers and length of a file of this product version (false with the player's
    // error text, nothing taken), and writing the recording with the run's seed and update count.
    [[nodiscard]] bool Load(const std::string& productVersion, uint32_t& seed, std::string& error);
    // A playback of a stream given whole (the bytes after a file's length field), from its start.
    void PlayStream(std::vector<uint8_t> bytes, int length);
    // Back to the stream's start for another playback: no event pending, not closing.
    void Rewind();
    // Writes the recording with the run's seed and update count: true when nothing is recorded or every byte
    // reached the file, else false with the reason (for the player, naming the file) in `error`.
    [[nodiscard]] bool WriteFile(uint32_t seed, const std::string& productVersion, std::string& error) const;

    // Recording (each does nothing while not recording). The header of an event at the current update
    // (with the fillers a long gap needs), and the events input makes as it reaches the widgets.
    void WriteTimingBlock();
    void WriteEventHeader(int type);
    // Pointer position (logical): a short move, a long absolute one, or nothing when unchanged.
    void RecordPointer(int x, int y);
    void RecordButton(bool down, int clicks);
    // A long event with one 8-bit payload (keys, minimise, wheel), with a 1-bit payload (activation), with
    // none (close, pointer entering and leaving, loading done); a typed character (narrow).
    void RecordByte(int type, int value);
    void RecordBit(int type, bool bit);
    void RecordEvent(int type);
    void RecordChar(int ch);
    void RecordScreenMode(bool windowed, int refreshRate);
    // The answers of a settings read (the type, size and bytes when it succeeded) and of a write.
    void RecordSettingsRead(bool ok, uint32_t type, const void* data, uint32_t size);
    void RecordSettingsWrite(bool ok);
    void RecordSync(const Buffer& buffer);

    // Playback. The next event due at the current update, its payload read (false when none is due, the
    // stream is done or the session is closing); a stream that ran out inside the event then stops the
    // playback (CheckEventEnd).
    bool TakeDueEvent(DemoEvent& event);
    void CheckEventEnd();
    // Whether the update must wait for an event read but not yet played, and whether the stream has no
    // event left to read.
    bool EventDueNow() const;
    bool StreamDone() const;
    // The header of the next event: true when it is due at the current update.
    bool ReadTimingBlock();
    // Whether the loader's completion has been replayed (or, for tests, set so).
    bool LoadingDoneSeen() const { return mLoadingDone; }
    void SetLoadingDoneSeen(bool seen) { mLoadingDone = seen; }
    // Events consumed in place, at the same point of the run as they were recorded: the answers of a settings
    // read (false: failed, or closing) and write (closing: true), a synchronised buffer (closing: left as it
    // is), and the screen mode of the first display initialisation.
    bool ReplaySettingsRead(uint32_t& type, void* data, uint32_t& size);
    bool ReplaySettingsWrite();
    void ReplaySync(Buffer& buffer);
    void ReplayScreenMode(bool& windowed, int& refreshRate);

private:
    void ReadHeaderIfNeeded();
    // Marks the pending header consumed before an in-place event's payload. False (the playback stopped) when the
    // stream holds another event there than `type`.
    bool BeginInPlace(int type);
    // What the program asks for with an event consumed in place, for the stop's text ("a settings read");
    // null for the other types.
    static const char* InPlaceEventName(int type);

    const LoopClock& mClock;
    bool mRecording = false;
    bool mPlaying = false;
    bool mClosing = false;
    Buffer mStream;
    int mLength = 0;
    // The update number of the last event written or read.
    int mLastUpdate = 0;
    // The header read last: short or long, its type; and whether an event is pending (read, not played).
    bool mPendingShort = false;
    int mPendingType = 0;
    bool mNeedsHeader = true;
    // Whether the event whose header was read last began inside the stream (a header read past the last
    // event takes zero bits, which is no error).
    bool mEventInStream = false;
    bool mLoadingDone = false;
    int mMouseX = 0;
    int mMouseY = 0;
    Markers mMarkers;
    std::string mPrefix = "kitapp";
    std::string mFileName = "kitapp.dmo";
    // Whether the program named the file (then it lies under mOwnFolder, "" for the current folder).
    bool mOwnName = true;
    std::string mOwnFolder;
    std::function<void(const std::string&)> mStopHandler;
    // What NoteUnreadableData told; empty while every data file read.
    std::string mUnreadableData;
};

}  // namespace Kit
