// The demo session on its own, with a clock of its own: events recorded at their updates come back at the same
// updates with the same payloads, the answers consumed in place replay in step, a cut stream stops the playback
// once, and the file keeps the seed, markers, length and stream.
#include "framework/app/demo_file.h"
#include "framework/app/demo_session.h"
#include "framework/app/loop_clock.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Kit::DemoEvent;
using Kit::DemoSession;
using Kit::LoopClock;

// A recording session and a playing one, each on its own clock.
struct Sessions {
    LoopClock recordClock;
    DemoSession recorder{recordClock};
    LoopClock playClock;
    DemoSession player{playClock};
    // Every text passed to the player's stop handler, in order. The tests expect it to stay empty
    // for a good stream and to hold exactly one entry after a stop.
    std::vector<std::string> stops;

    Sessions()
    {
        recorder.Record();
        // Record() must come first: the test below shows that a session that is not recording
        // leaves its stream at zero bits, whatever it is asked to record.
        player.SetStopHandler([this](const std::string& text) { stops.push_back(text); });
    }
    // The player takes what was recorded, less `dropBytes` at its end.
    void Replay(size_t dropBytes = 0)
    {
        std::vector<uint8_t> bytes = recorder.Stream().Bytes();
        // dropBytes must be at most the stream's byte count, because the subtraction is unsigned.
        bytes.resize(bytes.size() - dropBytes);
        // The recorder's current update count goes to PlayStream along with the bytes.
        player.PlayStream(bytes, recordClock.UpdateCount());
    }
};

// An event as the test writes it: the update, how it is recorded, and what playback gives.
struct RecordedEvent {
    // The update the event is stamped with when recorded, and the one it must come back at during
    // playback.
    int update;
    void (*record)(DemoSession&);
    bool isShort;
    int type;
    // The position playback reports. A later non-pointer event carries the last pointer position,
    // as the button at update 4 reports 131, 69.
    int x, y;
    bool flag;
    int value;
};

TEST(DemoSessionTest, EventsReplayAtTheirUpdatesWithTheirPayloads)
{
    // The table order is the expected replay order. At update 3, the first pointer (100, 100)
    // comes back as a long MousePosition and the second (131, 69) as a short MouseMove. At update
    // 44, y 5000 comes back as 2047.
    const RecordedEvent events[] = {
        {3, [](DemoSession& d) { d.RecordPointer(100, 100); }, false, Kit::EDLE_MousePosition, 100, 100, false, 0},
        {3, [](DemoSession& d) { d.RecordPointer(131, 69); }, true, Kit::EDSE_MouseMove, 131, 69, false, 0},
        {4, [](DemoSession& d) { d.RecordButton(true, -2); }, true, Kit::EDSE_MouseButton, 131, 69, true, -2},
        // 40 updates later: bridged by fillers, which replay as events that do nothing.
        // Positions are held to 12-bit fields.
        {44, [](DemoSession& d) { d.RecordPointer(-5, 5000); }, false, Kit::EDLE_MousePosition, -5, 2047, false, 0},
        {45, [](DemoSession& d) { d.RecordChar('z'); }, false, Kit::EDLE_KeyChar, -5, 2047, false, 'z'},
        {45, [](DemoSession& d) { d.RecordByte(Kit::EDLE_KeyDown, 0x1B); }, false, Kit::EDLE_KeyDown, -5, 2047, false,
         0x1B},
        {46, [](DemoSession& d) { d.RecordByte(Kit::EDLE_MouseWheel, -3); }, false, Kit::EDLE_MouseWheel, -5, 2047,
         false, -3},
        {46, [](DemoSession& d) { d.RecordBit(Kit::EDLE_Activate, true); }, false, Kit::EDLE_Activate, -5, 2047, true,
         0},
        {47, [](DemoSession& d) { d.RecordByte(Kit::EDLE_Minimize, 1); }, false, Kit::EDLE_Minimize, -5, 2047, true, 0},
        {47, [](DemoSession& d) { d.RecordScreenMode(true, 75); }, false, Kit::EDLE_ScreenMode, -5, 2047, true, 75},
        {48, [](DemoSession& d) { d.RecordEvent(Kit::EDLE_Close); }, false, Kit::EDLE_Close, -5, 2047, false, 0},
    };
    Sessions s;
    for (const RecordedEvent& e : events) {
        // The clock is set before each record call, so each event is stamped with its row's
        // update.
        s.recordClock.SetUpdateCount(e.update);
        e.record(s.recorder);
    }
    s.Replay();

    std::vector<std::string> seen;
    size_t next = 0;
    // Plays updates 0 to 50, past the last recorded update 48. The play clock advances only after
    // each update's events are drained.
    for (int update = 0; update <= 50; ++update, s.playClock.CountUpdate()) {
        DemoEvent event;
        // Events are drained one update at a time, so each can be matched against its expected
        // update.
        while (s.player.TakeDueEvent(event)) {
            // Long fillers are skipped. They bridge the 40-update gap between updates 4 and 44.
            if (!event.mShort && event.mType == Kit::EDLE_Filler)
                continue;
            // ASSERT rather than EXPECT, so an extra event never indexes past the table.
            ASSERT_LT(next, std::size(events)) << "an event too many at update " << update;
            const RecordedEvent& e = events[next++];
            SCOPED_TRACE("event " + std::to_string(next));
            EXPECT_EQ(update, e.update);
            EXPECT_EQ(event.mShort, e.isShort);
            EXPECT_EQ(event.mType, e.type);
            EXPECT_EQ(event.mX, e.x);
            EXPECT_EQ(event.mY, e.y);
            EXPECT_EQ(event.mFlag, e.flag);
            EXPECT_EQ(event.mValue, e.value);
        }
    }
    // All rows were seen, the stream is fully consumed, and no stop was raised.
    EXPECT_EQ(next, std::size(events));
    EXPECT_TRUE(s.player.StreamDone());
    EXPECT_TRUE(s.stops.empty());
}

TEST(DemoSessionTest, NothingIsRecordedWhileNotRecording)
{
    LoopClock clock;
    DemoSession session(clock);
    // Each of these calls is made without Record(), and none of them adds a bit.
    session.RecordPointer(50, 50);
    session.RecordButton(true, 1);
    session.RecordChar('a');
    session.RecordEvent(Kit::EDLE_Close);
    session.RecordSettingsWrite(true);
    Kit::Buffer buffer;
    buffer.WriteByte(1);
    session.RecordSync(buffer);
    EXPECT_EQ(session.Stream().BitSize(), 0);
}

TEST(DemoSessionTest, AnswersConsumedInPlaceReplayInStepAndNotWhileClosing)
{
    Sessions s;
    const char big[] = "0123456789";
    // A successful read of type 3 with a 10-byte reply, then a failed read with no data.
    s.recorder.RecordSettingsRead(true, 3, big, 10);
    s.recorder.RecordSettingsRead(false, 0, nullptr, 0);
    s.recordClock.SetUpdateCount(5);
    s.recorder.RecordSettingsWrite(false);
    Kit::Buffer synced;
    synced.WriteText("recorded");
    s.recorder.RecordSync(synced);
    // This read comes after the update-5 write and sync, so playback must reach it in that order.
    s.recorder.RecordSettingsRead(true, 4, "abc", 4);
    s.Replay();

    // A reply larger than the caller's buffer is cut to it; the stream stays in step.
    char small[4] = {};
    // size goes in as the buffer's capacity and comes out as the bytes copied: a 10-byte reply
    // into 4 bytes gives 4 and "0123".
    uint32_t type = 0, size = sizeof small;
    ASSERT_TRUE(s.player.ReplaySettingsRead(type, small, size));
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(small, "0123", 4), 0);
    size = sizeof small;
    // The second recorded read failed, so its replay fails too.
    EXPECT_FALSE(s.player.ReplaySettingsRead(type, small, size));
    // The play clock is moved to the update the write was recorded at. The write was recorded as
    // failed, so its replay returns false.
    s.playClock.SetUpdateCount(5);
    EXPECT_FALSE(s.player.ReplaySettingsWrite());
    Kit::Buffer live;
    live.WriteText("live");
    // ReplaySync replaces the live buffer's contents with the recorded "recorded". Rewinding the
    // read position lets the text be read from the start.
    s.player.ReplaySync(live);
    live.SetReadPosition(0);
    EXPECT_EQ(live.ReadText(), "recorded");
    char out[8] = {};
    size = sizeof out;
    ASSERT_TRUE(s.player.ReplaySettingsRead(type, out, size));
    EXPECT_EQ(std::string(out), "abc");
    EXPECT_TRUE(s.stops.empty());

    // Once closing, nothing is read: reads fail, writes succeed, synchronised values stay live.
    s.player.Close();
    size = sizeof out;
    EXPECT_FALSE(s.player.ReplaySettingsRead(type, out, size));
    EXPECT_TRUE(s.player.ReplaySettingsWrite());
    live.Clear();
    live.WriteText("live");
    s.player.ReplaySync(live);
    live.SetReadPosition(0);
    EXPECT_EQ(live.ReadText(), "live");
    DemoEvent event;
    // Even the read still left in the stream is no longer handed out.
    EXPECT_FALSE(s.player.TakeDueEvent(event));
}

TEST(DemoSessionTest, AStreamCutInsideAnEventStopsThePlaybackOnce)
{
    struct Case {
        const char* name;
        void (*record)(DemoSession&);
        // The clock is passed in for the pointer case, which steps the updates itself.
        void (*play)(DemoSession&, LoopClock&);
    };
    const Case cases[] = {
        {"settings read", [](DemoSession& d) { d.RecordSettingsRead(true, 3, "0123456789", 10); },
         [](DemoSession& d, LoopClock&) {
             char out[16];
             uint32_t type = 0, size = sizeof out;
             // The result is discarded: only the stop that the cut causes is checked.
             static_cast<void>(d.ReplaySettingsRead(type, out, size));
         }},
        {"screen mode", [](DemoSession& d) { d.RecordScreenMode(true, 60); },
         [](DemoSession& d, LoopClock&) {
             bool windowed = false;
             int refresh = 0;
             d.ReplayScreenMode(windowed, refresh);
         }},
        {"pointer",
         [](DemoSession& d) {
             // Two pointer events are recorded, and dropping the final byte leaves the stream
             // ending inside them.
             d.RecordPointer(1000, 1000);
             d.RecordPointer(900, 900);
         },
         [](DemoSession& d, LoopClock& clock) {
             // As the loop delivers events: from the start, at every update.
             for (clock.SetUpdateCount(0); clock.UpdateCount() <= 7; clock.CountUpdate()) {
                 DemoEvent event;
                 while (d.TakeDueEvent(event))
                     d.CheckEventEnd();
                 // Stops stepping once the playback closed, so no later update runs.
                 if (d.IsClosing())
                     break;
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sessions s;
        // Recording and playing at update 7 is what puts "update 7" into the expected message.
        s.recordClock.SetUpdateCount(7);
        c.record(s.recorder);
        // One byte short: the stream ends inside the recorded event.
        s.Replay(1);
        s.playClock.SetUpdateCount(7);
        c.play(s.player, s.playClock);
        ASSERT_EQ(s.stops.size(), 1u);
        EXPECT_EQ(s.stops[0], "The demo stopped at update 7: the demo file ends in the middle of an event.");
        EXPECT_TRUE(s.player.IsClosing());
        // A second Stop after the first does not reach the handler again.
        s.player.Stop("again");
        EXPECT_EQ(s.stops.size(), 1u);
    }
}

// A program that asks in another order than the one that recorded the demo (a settings row added before the
// others, a value synchronised where none was) meets another event where it reads in place: the playback stops
// there with the reason, instead of reading on shifted.
TEST(DemoSessionTest, AnInPlaceReadThatMeetsAnotherEventStopsThePlayback)
{
    struct Case {
        const char* name;
        void (*record)(DemoSession&);
        // Replays as the later program would; what it gives back when the playback stopped.
        void (*play)(DemoSession&);
        const char* why;
    };
    const Case cases[] = {
        {"a read added before the recorded ones",
         [](DemoSession& d) {
             // The program replays two reads. The second meets the recorded write, which the
             // expected text names long event 12. A read is long event 11, as the next case shows.
             d.RecordSettingsRead(true, 4, "abc", 4);
             d.RecordSettingsWrite(true);
         },
         [](DemoSession& d) {
             char out[8] = {};
             uint32_t type = 0, size = sizeof out;
             EXPECT_TRUE(d.ReplaySettingsRead(type, out, size));
             size = sizeof out;
             EXPECT_FALSE(d.ReplaySettingsRead(type, out, size));
             // A failed in-place read leaves size at the capacity passed in.
             EXPECT_EQ(size, sizeof out);
         },
         "the demo holds long event 12 where this program asks for a settings read"},
        {"a write where a read was recorded", [](DemoSession& d) { d.RecordSettingsRead(false, 0, nullptr, 0); },
         [](DemoSession& d) { EXPECT_TRUE(d.ReplaySettingsWrite()); },
         "the demo holds long event 11 where this program asks for a settings write"},
        {"a synchronised value where a key was recorded", [](DemoSession& d) { d.RecordByte(Kit::EDLE_KeyDown, 65); },
         [](DemoSession& d) {
             Kit::Buffer live;
             live.WriteText("live");
             d.ReplaySync(live);
             live.SetReadPosition(0);
             // A sync that meets another event keeps the live value.
             EXPECT_EQ(live.ReadText(), "live");
         },
         "the demo holds long event 3 where this program asks for a synchronised value"},
        {"the screen mode where a pointer move was recorded", [](DemoSession& d) { d.RecordButton(true, 1); },
         [](DemoSession& d) {
             bool windowed = true;
             int refresh = 75;
             d.ReplayScreenMode(windowed, refresh);
             // The outputs keep the values the caller passed in.
             EXPECT_TRUE(windowed);
             EXPECT_EQ(refresh, 75);
         },
         "the demo holds short event 1 where this program asks for the screen mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sessions s;
        s.recordClock.SetUpdateCount(7);
        c.record(s.recorder);
        s.Replay();
        s.playClock.SetUpdateCount(7);
        c.play(s.player);
        ASSERT_EQ(s.stops.size(), 1u);
        // Each expected message is built as the update prefix, the case's reason, and a fixed
        // ending about the recording version.
        EXPECT_EQ(s.stops[0], std::string("The demo stopped at update 7: ") + c.why +
                                  "; it was recorded by another version.");
        EXPECT_TRUE(s.player.IsClosing());
    }
}

TEST(DemoSessionTest, TheFileKeepsSeedMarkersLengthAndStreamForItsVersionOnly)
{
    KitTest::TempDir dir;
    // The file goes into a temporary directory that belongs to this test.
    const std::string path = (dir.Path() / "session.dmo").string();
    Sessions s;
    s.recorder.SetFileName(path);
    s.recorder.AddMarker("boss", 500);
    s.recordClock.SetUpdateCount(3);
    s.recorder.RecordChar('q');
    // The update count at the time of writing is read back as Length, 777 here.
    s.recordClock.SetUpdateCount(777);
    std::string error;
    // Seed 1234 and version "1.0" are written into the file.
    ASSERT_TRUE(s.recorder.WriteFile(1234, "1.0", error)) << error;

    s.player.SetFileName(path);
    uint32_t seed = 0;
    // A version mismatch fails the load and leaves both the length and the stream empty.
    EXPECT_FALSE(s.player.Load("2.0", seed, error));
    EXPECT_EQ(error, "This demo file appears to be for '1.0'");
    EXPECT_EQ(s.player.Length(), 0);
    EXPECT_EQ(s.player.Stream().BitSize(), 0);

    ASSERT_TRUE(s.player.Load("1.0", seed, error)) << error;
    EXPECT_EQ(seed, 1234u);
    EXPECT_EQ(s.player.Length(), 777);
    EXPECT_EQ(s.player.MarkerList(), DemoSession::Markers({{"boss", 500}}));
    // The loaded stream is byte for byte the one recorded, with its 'q' at update 3.
    EXPECT_EQ(s.player.Stream().Bytes(), s.recorder.Stream().Bytes());

    // Only a recording is written.
    std::filesystem::remove(path);
    // A session that is only playing reports success, but no file appears.
    EXPECT_TRUE(s.player.WriteFile(1, "1.0", error));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
