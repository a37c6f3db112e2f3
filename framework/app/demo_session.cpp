// The demo session: the event stream written while recording and read back while playing, the events consumed in
// place (settings answers, synchronised values, the first screen mode), and the demo file.
#include "framework/app/demo_session.h"

#include "framework/app/demo_file.h"
#include "framework/app/loop_clock.h"
#include "platform/file_search.h"
#include "platform/own_files.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace Kit {

void DemoSession::Record()
{
    mRecording = true;
    mPlaying = false;
}

void DemoSession::Play()
{
    mPlaying = true;
    mRecording = false;
}

void DemoSession::End()
{
    mPlaying = false;
    mRecording = false;
}

void DemoSession::Stop(const std::string& why)
{
    if (!mPlaying || mClosing)
        return;
    mClosing = true;
    // After a data file this run could not read, the stream's event only shows where the run, short of a file
    // that the recorded run read, went another way: the file is the cause (the log keeps the event too).
    const bool unreadable = !mUnreadableData.empty();
    const std::string cause =
        unreadable ? "the run left its recording after a data file could not be read:\n" + mUnreadableData : why;
    const std::string text = StrFormat("The demo stopped at update %d: %s.", mClock.UpdateCount(), cause.c_str());
    LogError("%s (demo file '%s'%s)\n", text.c_str(), mFileName.c_str(), unreadable ? ("; " + why).c_str() : "");
    if (mStopHandler)
        mStopHandler(text);
}

void DemoSession::NoteUnreadableData(const std::string& told)
{
    if (mPlaying && !mClosing && mUnreadableData.empty())
        mUnreadableData = told;
}

// ---- the file ----

bool DemoSession::Load(const std::string& productVersion, uint32_t& seed, std::string& error)
{
    SDemoFile demo;
    if (!ReadDemoFileParts(mFileName, &productVersion, demo, error)) {
        // The player is shown the error; the log also names the file.
        LogError("Cannot play the demo file '%s': %s\n", mFileName.c_str(), error.c_str());
        return false;
    }
    seed = demo.mSeed;
    mMarkers = std::move(demo.mMarkers);
    mLength = demo.mLength;
    mStream.TakeBytes(std::move(demo.mStream));
    return true;
}

void DemoSession::PlayStream(std::vector<uint8_t> bytes, int length)
{
    Play();
    mLength = length;
    mStream.TakeBytes(std::move(bytes));
    Rewind();
}

void DemoSession::Rewind()
{
    mStream.SetReadPosition(0);
    mLastUpdate = 0;
    mNeedsHeader = true;
    mClosing = false;
    mUnreadableData.clear();
}

bool DemoSession::WriteFile(uint32_t seed, const std::string& productVersion, std::string& error) const
{
    if (!mRecording)
        return true;
    // The whole file is made in memory first, so that one write and its close say whether it was kept.
    std::vector<uint8_t> bytes;
    auto put32 = [&bytes](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    };
    auto putBytes = [&bytes](const uint8_t* data, size_t count) { bytes.insert(bytes.end(), data, data + count); };
    put32(kDemoMagic);
    put32(kDemoVersion);
    put32(seed);
    const size_t length = productVersion.size() & 0xFFFF;
    bytes.push_back(static_cast<uint8_t>(length));
    bytes.push_back(static_cast<uint8_t>(length >> 8));
    putBytes(reinterpret_cast<const uint8_t*>(productVersion.data()), length);
    Buffer markers;
    markers.WriteInt32(static_cast<int32_t>(mMarkers.size()));
    for (const auto& [name, update] : mMarkers) {
        markers.WriteText(name);
        markers.WriteInt32(update);
    }
    put32(static_cast<uint32_t>(markers.DataSize()));
    putBytes(markers.Bytes().data(), static_cast<size_t>(markers.DataSize()));
    put32(static_cast<uint32_t>(mClock.UpdateCount()));
    putBytes(mStream.Bytes().data(), static_cast<size_t>(mStream.DataSize()));

    const std::string path = ToSystemPath(mFileName);
    const std::string ownFolder = ToSystemPath(mOwnFolder);
    // A name of the program's own is made without following a link; one the user gave is taken as given.
    Platform::FilePtr file = mOwnName ? Platform::CreateOwnFileStream(ownFolder, path.substr(ownFolder.size()))
                                      : Platform::FilePtr(std::fopen(path.c_str(), "wb"));
    bool ok = file != nullptr;
    if (ok) {
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() && std::fflush(file.get()) == 0;
        // The reason of a failed write is kept over that of the close.
        const int code = errno;
        if (std::fclose(file.release()) != 0 && ok)
            ok = false;
        else if (!ok)
            errno = code;
    }
    if (!ok)
        error = StrFormat("The demo cannot be recorded in '%s': %s.", mFileName.c_str(), std::strerror(errno));
    return ok;
}

// ---- recording ----

void DemoSession::WriteTimingBlock()
{
    const int update = mClock.UpdateCount();
    while (update - mLastUpdate > kDemoMaxDelta) {
        mStream.WriteBits(kDemoMaxDelta, 4);
        mLastUpdate += kDemoMaxDelta;
        mStream.WriteBits(0, 1);
        mStream.WriteBits(EDLE_Filler, 5);
    }
    mStream.WriteBits(static_cast<uint32_t>(update - mLastUpdate), 4);
    mLastUpdate = update;
}

void DemoSession::WriteEventHeader(int type)
{
    WriteTimingBlock();
    mStream.WriteBits(0, 1);
    mStream.WriteBits(static_cast<uint32_t>(type), 5);
}

void DemoSession::RecordPointer(int x, int y)
{
    if (!mRecording)
        return;
    x = ClampDemoPosition(x);
    y = ClampDemoPosition(y);
    int dx = x - mMouseX;
    int dy = y - mMouseY;
    if (dx == 0 && dy == 0)
        return;
    if (std::abs(dx) < kDemoShortMoveLimit && std::abs(dy) < kDemoShortMoveLimit) {
        WriteTimingBlock();
        mStream.WriteBits(1, 1);
        mStream.WriteBits(EDSE_MouseMove, 1);
        mStream.WriteBits(static_cast<uint32_t>(dx) & 0x3F, 6);
        mStream.WriteBits(static_cast<uint32_t>(dy) & 0x3F, 6);
    } else {
        WriteEventHeader(EDLE_MousePosition);
        mStream.WriteBits(static_cast<uint32_t>(x) & 0xFFF, 12);
        mStream.WriteBits(static_cast<uint32_t>(y) & 0xFFF, 12);
    }
    mMouseX = x;
    mMouseY = y;
}

void DemoSession::RecordButton(bool down, int clicks)
{
    if (!mRecording)
        return;
    WriteTimingBlock();
    mStream.WriteBits(1, 1);
    mStream.WriteBits(EDSE_MouseButton, 1);
    mStream.WriteBits(down ? 1 : 0, 1);
    mStream.WriteBits(static_cast<uint32_t>(clicks) & 0x7, 3);
}

void DemoSession::RecordByte(int type, int value)
{
    if (!mRecording)
        return;
    WriteEventHeader(type);
    mStream.WriteBits(static_cast<uint32_t>(value) & 0xFF, 8);
}

void DemoSession::RecordBit(int type, bool bit)
{
    if (!mRecording)
        return;
    WriteEventHeader(type);
    mStream.WriteBits(bit ? 1 : 0, 1);
}

void DemoSession::RecordEvent(int type)
{
    if (mRecording)
        WriteEventHeader(type);
}

void DemoSession::RecordChar(int ch)
{
    if (!mRecording)
        return;
    WriteEventHeader(EDLE_KeyChar);
    mStream.WriteBits(0, 1);  // narrow
    mStream.WriteBits(static_cast<uint32_t>(ch) & 0xFF, 8);
}

void DemoSession::RecordScreenMode(bool windowed, int refreshRate)
{
    if (!mRecording)
        return;
    WriteEventHeader(EDLE_ScreenMode);
    mStream.WriteBits(windowed ? 1 : 0, 8);
    mStream.WriteBits(static_cast<uint32_t>(refreshRate) & 0xFF, 8);
}

void DemoSession::RecordSettingsRead(bool ok, uint32_t type, const void* data, uint32_t size)
{
    if (!mRecording)
        return;
    WriteEventHeader(EDLE_RegistryRead);
    mStream.WriteBits(ok ? 1 : 0, 1);
    if (ok) {
        mStream.WriteBits(type, 32);
        mStream.WriteBits(size, 32);
        mStream.WriteByteBlock(static_cast<int>(size), static_cast<const uint8_t*>(data));
    }
}

void DemoSession::RecordSettingsWrite(bool ok)
{
    RecordBit(EDLE_RegistryWrite, ok);
}

void DemoSession::RecordSync(const Buffer& buffer)
{
    if (!mRecording)
        return;
    WriteEventHeader(EDLE_SyncBuffer);
    int count = buffer.DataSize();
    mStream.WriteBits(static_cast<uint32_t>(count), 32);
    mStream.WriteByteBlock(count, buffer.Bytes().data());
}

// ---- playback ----

bool DemoSession::ReadTimingBlock()
{
    mEventInStream = DemoEventsLeft(mStream);
    mStream.ClearReadPastEnd();
    mLastUpdate += mStream.ReadBits(4, false);
    mPendingShort = mStream.ReadBits(1, false) == 1;
    mPendingType = mStream.ReadBits(mPendingShort ? 1 : 5, false);
    mNeedsHeader = false;
    return mClock.UpdateCount() == mLastUpdate;
}

void DemoSession::ReadHeaderIfNeeded()
{
    if (mNeedsHeader)
        ReadTimingBlock();
}

const char* DemoSession::InPlaceEventName(int type)
{
    switch (type) {
    case EDLE_RegistryRead: return "a settings read";
    case EDLE_RegistryWrite: return "a settings write";
    case EDLE_SyncBuffer: return "a synchronised value";
    case EDLE_ScreenMode: return "the screen mode";
    default: return nullptr;
    }
}

bool DemoSession::BeginInPlace(int type)
{
    ReadHeaderIfNeeded();
    mNeedsHeader = true;
    // Past the stream's end every header reads as zero bits, which is no error here. Inside it, another event
    // where this one was recorded means the program asks in another order than the one that recorded the demo
    // (a setting added between the rows, say): everything after would be read shifted.
    if (!mEventInStream || (!mPendingShort && mPendingType == type))
        return true;
    Stop(StrFormat("the demo holds %s event %d where this program asks for %s; it was recorded by another version",
                   mPendingShort ? "short" : "long", mPendingType, InPlaceEventName(type)));
    return false;
}

void DemoSession::CheckEventEnd()
{
    // Past the last event the stream reads as zero bits; an event that began inside it and ran past its end
    // comes from a cut or damaged file, and what follows would be made up.
    if (mEventInStream && mStream.ReadPastEnd())
        Stop("the demo file ends in the middle of an event");
}

bool DemoSession::EventDueNow() const
{
    return !mNeedsHeader && mClock.UpdateCount() == mLastUpdate;
}

bool DemoSession::StreamDone() const
{
    return mNeedsHeader && !DemoEventsLeft(mStream);
}

bool DemoSession::TakeDueEvent(DemoEvent& event)
{
    // A header already read stays due however few bits follow it (a close may end the stream on a byte's
    // boundary); a new one is read only while an event is left.
    if (mClosing || mClock.UpdateCount() != mLastUpdate || (mNeedsHeader && !DemoEventsLeft(mStream)))
        return false;
    if (mNeedsHeader && !ReadTimingBlock())
        return false;
    // Settings answers and synchronised values are taken where the program asks for them, inside the update,
    // draw or input they were recorded in. One still here when its update has come was asked for by the
    // recorded run and not by this one, which has gone another way (a box shown in one run only, say): read
    // on, the stream would be out of step and the playback would go on with made-up input.
    const bool askedHere = mEventInStream && !mPendingShort && mPendingType != EDLE_ScreenMode;
    if (const char* what = askedHere ? InPlaceEventName(mPendingType) : nullptr) {
        Stop(StrFormat("the recorded run asked for %s here, where this run did not", what));
        return false;
    }
    mNeedsHeader = true;
    event = DemoEvent{};
    event.mShort = mPendingShort;
    event.mType = mPendingType;
    if (mPendingShort) {
        if (mPendingType == EDSE_MouseMove) {
            int dx = mStream.ReadBits(6, true);
            int dy = mStream.ReadBits(6, true);
            mMouseX += dx;
            mMouseY += dy;
        } else {
            event.mFlag = mStream.ReadBits(1, false) != 0;
            event.mValue = mStream.ReadBits(3, true);
        }
    } else {
        switch (mPendingType) {
        case EDLE_MousePosition:
            mMouseX = mStream.ReadBits(12, true);
            mMouseY = mStream.ReadBits(12, true);
            break;
        case EDLE_Activate:
            event.mFlag = mStream.ReadBits(1, false) != 0;
            break;
        case EDLE_Minimize:
            event.mFlag = mStream.ReadBits(8, false) != 0;
            break;
        case EDLE_KeyDown:
        case EDLE_KeyUp:
            event.mValue = mStream.ReadBits(8, false);
            break;
        case EDLE_KeyChar: {
            bool wide = mStream.ReadBits(1, false) != 0;
            event.mValue = mStream.ReadBits(wide ? 16 : 8, false);
            break;
        }
        case EDLE_LoadingDone:
            mLoadingDone = true;
            break;
        case EDLE_MouseWheel:
            event.mValue = mStream.ReadBits(8, true);
            break;
        case EDLE_ScreenMode:
            event.mFlag = mStream.ReadBits(8, false) != 0;
            event.mValue = mStream.ReadBits(8, false);
            break;
        default:
            // Fillers and payload-free events; the events consumed in place carry nothing read here.
            break;
        }
    }
    event.mX = mMouseX;
    event.mY = mMouseY;
    return true;
}

bool DemoSession::ReplaySettingsRead(uint32_t& type, void* data, uint32_t& size)
{
    if (mClosing || !BeginInPlace(EDLE_RegistryRead))
        return false;
    if (mStream.ReadBits(1, false) == 0) {
        CheckEventEnd();
        return false;
    }
    type = static_cast<uint32_t>(mStream.ReadBits(32, false));
    uint32_t recorded = static_cast<uint32_t>(mStream.ReadBits(32, false));
    // Only what fits goes into the caller's buffer; the rest of the recorded reply is skipped.
    uint32_t copied = recorded < size ? recorded : size;
    uint8_t* out = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < copied; ++i)
        out[i] = mStream.ReadByte();
    uint64_t left = static_cast<uint64_t>(mStream.Bytes().size()) * 8 - static_cast<uint64_t>(mStream.ReadPosition());
    uint64_t skip = recorded - copied;
    if (skip > left / 8 + 1)
        skip = left / 8 + 1;
    for (uint64_t i = 0; i < skip; ++i)
        mStream.ReadByte();
    size = copied;
    CheckEventEnd();
    return true;
}

bool DemoSession::ReplaySettingsWrite()
{
    if (mClosing)
        return true;
    // A write whose answer cannot be replayed counts as done, as after the close.
    if (!BeginInPlace(EDLE_RegistryWrite))
        return true;
    const bool written = mStream.ReadBits(1, false) != 0;
    CheckEventEnd();
    return written;
}

void DemoSession::ReplaySync(Buffer& buffer)
{
    if (mClosing || !BeginInPlace(EDLE_SyncBuffer))
        return;
    uint32_t count = static_cast<uint32_t>(mStream.ReadBits(32, false));
    // A count beyond the stream's end takes only what is there.
    uint64_t left =
        (static_cast<uint64_t>(mStream.Bytes().size()) * 8 - static_cast<uint64_t>(mStream.ReadPosition())) / 8;
    if (count > left)
        count = static_cast<uint32_t>(left);
    buffer.Clear();
    for (uint32_t i = 0; i < count; ++i)
        buffer.WriteByte(mStream.ReadByte());
    CheckEventEnd();
}

void DemoSession::ReplayScreenMode(bool& windowed, int& refreshRate)
{
    if (!BeginInPlace(EDLE_ScreenMode))
        return;
    windowed = mStream.ReadBits(8, false) != 0;
    refreshRate = mStream.ReadBits(8, false);
    CheckEventEnd();
}

}  // namespace Kit
