// Demo recording and playback in the shell: a scripted recording as the listing shows it, the playback
// keys, the jump and marker dialogs, and the values kept in step (clipboard, 3D test).
#include "framework/app/demo_file.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/edit_widget.h"
#include "framework/widgets/list_widget.h"
#include "framework/widgets/widget_manager.h"
#include "loop_fixture.h"
#include "platform/message_box.h"
#include "platform/window_test_hooks.h"
#include "framework/widgets/app_widget_port.h"
#include "support/window_inject.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <sstream>

namespace {

using KitTest::LoopApp;
using KitTest::LoopTest;
using Platform::Inject::PushKey;
using Platform::Inject::PushMouseButton;
using Platform::Inject::PushMouseMove;

// Runs an action after a given update.
class ScriptApp : public LoopApp {
public:
    std::map<int, std::function<void()>> mAt;
    void UpdateFrames() override
    {
        LoopApp::UpdateFrames();
        auto it = mAt.find(Clock().UpdateCount());
        if (it != mAt.end())
            it->second();
    }
    // Writes a typed character (19 bits) or a close (10 bits) into the recording at the given update.
    void RecordCharAt(int update, int ch)
    {
        Clock().SetUpdateCount(update);
        Demo().RecordChar(ch);
    }
    void RecordCloseAt(int update)
    {
        Clock().SetUpdateCount(update);
        Demo().RecordEvent(Kit::EDLE_Close);
    }
};

class DemoTest : public LoopTest {
protected:
    // With `logInput` the widgets are replaced by a port that logs what they are given; otherwise the
    // real widget manager takes it (for the dialogs).
    ScriptApp& MakeScriptApp(bool logInput = true)
    {
        auto app = std::make_unique<ScriptApp>();
        ScriptApp& ref = *app;
        mApp = std::move(app);
        mPort = nullptr;
        if (logInput) {
            mPort = new KitTest::RecordingPort;
            mApp->InstallParts({.mWidgetPort = std::unique_ptr<Kit::AppWidgetPort>(mPort)});
        }
        return ref;
    }
    // Runs loop steps until the application shuts down (or a minute of virtual time has passed).
    void RunToEnd()
    {
        for (int i = 0; i < 200000 && !mApp->Run().IsShutdown() && mApp->Clock().UpdateCount() < 6000; ++i)
            mApp->UpdateAppStep(nullptr);
    }
    // Starts playing the demo file: the loader counts as done in both runs.
    void InitPlaying()
    {
        InitAndShow();
        ASSERT_TRUE(mApp->Demo().IsPlaying());
        mApp->Demo().SetLoadingDoneSeen(true);
    }
    // Records a start-up, writes it as a demo of `length` updates (10 000: 100 s) with the markers, and plays it.
    void TestAppWithDemo(const std::list<std::pair<std::string, int>>& markers = {}, bool logInput = true,
                         int length = 10000)
    {
        Platform::SetCommandLineArgs({"game", "-record", "-demofile=long.dmo"});
        MakeScriptApp(logInput);
        InitAndShow();
        Steps(10);
        int updates = mApp->Clock().UpdateCount();
        mApp->Clock().SetUpdateCount(length);
        for (const auto& [name, update] : markers)
            mApp->Demo().AddMarker(name, update);
        ASSERT_TRUE(mApp->FinishDemoRecording());
        mApp->Clock().SetUpdateCount(updates);
        mApp->Demo().End();
        EndApp();
        Platform::SetCommandLineArgs({"game", "-play", "-demofile=long.dmo"});
        MakeScriptApp(logInput);
        InitPlaying();
        ASSERT_EQ(mApp->Demo().Length(), length);
    }
    // Opens the marker list with its key; its list, or null.
    Kit::ListWidget* OpenMarkerList()
    {
        mApp->WindowProc(mApp->GetMainWindow(), Platform::WM_CHAR, 'l', 0);
        Kit::Dialog* dialog = mApp->GetDialog(0x7F02);
        Kit::ListWidget* list = nullptr;
        for (Kit::Widget* w : dialog ? dialog->mWidgets : std::list<Kit::Widget*>())
            if (auto* l = dynamic_cast<Kit::ListWidget*>(w))
                list = l;
        return list;
    }
    std::vector<std::string> EventLines(const std::string& file)
    {
        Kit::SDemoFile demo;
        std::string error;
        EXPECT_TRUE(Kit::ReadDemoFileParts(WritePath(file).string(), nullptr, demo, error)) << error;
        std::vector<std::string> lines;
        std::istringstream in(Kit::DescribeDemoFile(demo));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(DemoTest, AScriptedRecordingListsItsFillersMovesAndButtons)
{
    Platform::SetCommandLineArgs({"game", "-record", "-demofile=script.dmo"});
    ScriptApp& app = MakeScriptApp();
    InitAndShow();
    ASSERT_TRUE(app.Demo().IsRecording());
    // The script starts a little after start-up, with a key that sets the reference update.
    const int u = app.Clock().UpdateCount() + 5;
    app.mAt[u] = [&] { PushKey(app.GetMainWindow(), 'A', true); };
    app.mAt[u + 40] = [&] { PushKey(app.GetMainWindow(), 'B', true); };  // 40 idle updates
    app.mAt[u + 41] = [&] { PushMouseMove(app.GetMainWindow(), 100, 100); };
    app.mAt[u + 42] = [&] { PushMouseMove(app.GetMainWindow(), 131, 69); };               // (31, -31): short
    app.mAt[u + 43] = [&] { PushMouseMove(app.GetMainWindow(), 163, 69); };               // (32, 0): long
    app.mAt[u + 44] = [&] { PushMouseButton(app.GetMainWindow(), 3, true, 163, 69, 2); };  // right double click
    app.mAt[u + 45] = [&] { PushMouseButton(app.GetMainWindow(), 3, false, 163, 69); };
    app.mCloseAtUpdate = u + 46;
    RunToEnd();
    ASSERT_TRUE(app.Run().IsShutdown());
    EndApp();

    std::vector<std::string> lines = EventLines("script.dmo");
    auto at = [&](int update) {
        std::vector<std::string> out;
        std::string prefix = "  update " + std::to_string(update) + " ";
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l.substr(prefix.size()));
        return out;
    };
    EXPECT_EQ(at(u + 15), std::vector<std::string>{"delta 15 long filler"});
    EXPECT_EQ(at(u + 30), std::vector<std::string>{"delta 15 long filler"});
    EXPECT_EQ(at(u + 40), std::vector<std::string>{"delta 10 long key down 66"});
    for (int between = u + 1; between < u + 40; ++between)
        if (between != u + 15 && between != u + 30) {
            EXPECT_TRUE(at(between).empty()) << between;
        }
    EXPECT_EQ(at(u + 41),
              (std::vector<std::string>{"delta 1 long pointer at (100,100)", "delta 0 long pointer enters"}));
    EXPECT_EQ(at(u + 42), std::vector<std::string>{"delta 1 short move by (31,-31)"});
    EXPECT_EQ(at(u + 43), std::vector<std::string>{"delta 1 long pointer at (163,69)"});
    EXPECT_EQ(at(u + 44), std::vector<std::string>{"delta 1 short button down count -2"});
    EXPECT_EQ(at(u + 45), std::vector<std::string>{"delta 1 short button up count -1"});
    // The settings written at shut-down follow the close.
    EXPECT_EQ(at(u + 46).front(), "delta 1 long close");
}

// A later copy's hand-over while the window is minimised passes through the recording as the player's restore
// does: the minimise and the restore are recorded where they happened, the input the minimised window got is not
// (it was handed to nothing), and the playback updates the widgets exactly as often as the recorded run did.
TEST_F(DemoTest, AHandOversRestoreIsRecordedAndReplayed)
{
    Platform::SetCommandLineArgs({"game", "-record", "-demofile=handover.dmo"});
    ScriptApp& app = MakeScriptApp();
    InitAndShow();
    const int u = app.Clock().UpdateCount() + 5;
    app.mAt[u] = [&] {
        Platform::Inject::PushWindowEvent(app.GetMainWindow(), Platform::Inject::WindowEvent::Minimized);
    };
    app.mAt[u + 10] = [&] {
        PushMouseButton(app.GetMainWindow(), 1, true, 40, 30);
        PushMouseButton(app.GetMainWindow(), 1, false, 40, 30);
        PushKey(app.GetMainWindow(), 'P', true);
    };
    app.mAt[u + 20] = [&] {
        Platform::PostMessage(app.GetMainWindow(), app.GetWindowInput().GetNotifyMessage(), 0, 0);
    };
    app.mCloseAtUpdate = u + 40;
    RunToEnd();
    ASSERT_TRUE(app.Run().IsShutdown());
    const int recordedUpdates = mPort->mUpdates;
    EXPECT_EQ(mPort->Count("MouseDown"), 0);
    EndApp();

    std::vector<std::string> events;
    for (const std::string& line : EventLines("handover.dmo"))
        if (line.rfind("  update ", 0) == 0)
            events.push_back(line.substr(line.find(' ', 9) + 1));
    const auto find = [&](const std::string& what) {
        return std::find_if(events.begin(), events.end(),
                            [&](const std::string& e) { return e.find(what) != std::string::npos; });
    };
    const auto minimise = find("long minimise");
    const auto restore = find("long restore");
    ASSERT_NE(minimise, events.end());
    ASSERT_NE(restore, events.end());
    EXPECT_LT(minimise, restore);
    EXPECT_EQ(find("button"), events.end());
    EXPECT_EQ(find("key down"), events.end());

    Platform::SetCommandLineArgs({"game", "-play", "-demofile=handover.dmo"});
    MakeScriptApp();
    InitPlaying();
    RunToEnd();
    EXPECT_TRUE(mApp->Run().IsShutdown());
    EXPECT_EQ(mApp->Clock().UpdateCount(), u + 40);
    EXPECT_EQ(mPort->mUpdates, recordedUpdates);
    EXPECT_FALSE(mApp->GetWindowInput().IsMinimized());
    EXPECT_EQ(mPort->Count("MouseDown"), 0);
}

TEST_F(DemoTest, APointerOutsideTheWindowIsRecordedWithItsSign)
{
    // A drag out of the left edge gives negative logical coordinates; they come back as they were.
    Platform::SetCommandLineArgs({"game", "-record", "-demofile=drag.dmo"});
    ScriptApp& app = MakeScriptApp();
    InitAndShow();
    const int u = app.Clock().UpdateCount() + 2;
    app.mAt[u] = [&] {
        PushMouseMove(app.GetMainWindow(), 50, 300);
        PushMouseButton(app.GetMainWindow(), 1, true, 50, 300);
    };
    app.mAt[u + 1] = [&] { PushMouseMove(app.GetMainWindow(), -60, 300); };
    // Beyond the 12-bit fields a demo keeps, the widgets are given the pointer held to that range, in play as
    // in the replay.
    app.mAt[u + 2] = [&] { PushMouseMove(app.GetMainWindow(), -3000, 300); };
    app.mAt[u + 3] = [&] { PushMouseMove(app.GetMainWindow(), 5000, 2600); };
    app.mAt[u + 4] = [&] { PushMouseButton(app.GetMainWindow(), 1, false, 5000, 2600); };
    app.mCloseAtUpdate = u + 5;
    const std::vector<std::string> expected = {"MouseMove 50,300", "MouseMove -60,300", "MouseMove -2048,300",
                                               "MouseMove 2047,2047"};
    // Where the pointer went (play also hands a button's position to the widgets as a move).
    auto moves = [&] {
        std::vector<std::string> out;
        for (const std::string& l : mPort->mLog)
            if (l.rfind("MouseMove", 0) == 0 && (out.empty() || out.back() != l))
                out.push_back(l);
        return out;
    };
    RunToEnd();
    EXPECT_EQ(moves(), expected);
    EndApp();

    Platform::SetCommandLineArgs({"game", "-play", "-demofile=drag.dmo"});
    MakeScriptApp();
    InitPlaying();
    RunToEnd();
    EXPECT_TRUE(mApp->Run().IsShutdown());
    EXPECT_EQ(moves(), expected);
}

// The stream is stored in whole bytes; the unused bits of the last one (0 to 7 of them, all zero) are no event.
// A demo that ends with a typed character replays it and then nothing (zero bits would read as a pointer move
// to (0, 0)); one that ends with a close replays the close at its update, also where the close fills the last
// byte to its end.
TEST_F(DemoTest, PlaybackStopsAtTheLastRecordedEvent)
{
    for (const bool closeLast : {false, true})
        for (int unused = 0; unused < 8; ++unused) {
            SCOPED_TRACE(std::string(closeLast ? "close" : "character") + " last, unused bits " +
                         std::to_string(unused));
            Platform::SetCommandLineArgs({"game", "-record", "-demofile=end.dmo"});
            ScriptApp& recording = MakeScriptApp();
            InitAndShow();
            Steps(5);
            const int u = recording.Clock().UpdateCount() + 1;
            // Characters of 19 bits (3 modulo 8) until the last event leaves `unused` bits of its byte.
            const int lastBits = closeLast ? 10 : 19;
            int chars = 0;
            while ((recording.Demo().Stream().BitSize() + lastBits + unused) % 8 != 0) {
                recording.RecordCharAt(u, 'a');
                ++chars;
            }
            if (closeLast) {
                recording.RecordCloseAt(u + 5);
            } else {
                recording.RecordCharAt(u, 'b');
                ++chars;
            }
            ASSERT_EQ(recording.Demo().Stream().DataSize() * 8 -
                          recording.Demo().Stream().BitSize(),
                      unused);
            recording.Clock().SetUpdateCount(u + 20);
            ASSERT_TRUE(recording.FinishDemoRecording());
            recording.Demo().End();
            EndApp();

            Platform::SetCommandLineArgs({"game", "-play", "-demofile=end.dmo"});
            MakeScriptApp();
            InitPlaying();
            for (int i = 0; i < 20000 && !mApp->Run().IsShutdown() && mApp->Clock().UpdateCount() < u + 40; ++i)
                mApp->UpdateAppStep(nullptr);
            EXPECT_EQ(mApp->Run().IsShutdown(), closeLast);
            EXPECT_EQ(mApp->Clock().UpdateCount(), closeLast ? u + 5 : u + 40);
            EXPECT_EQ(mPort->Count("KeyChar"), chars);
            EXPECT_EQ(mPort->Count("MouseMove"), 0);
            EndApp();
        }
}

// A stream cut inside an event (here in a typed character's payload) or one that ends without the loader's
// recorded completion, or a settings answer that this run never asks for ends the playback with one message
// naming the update where it stopped, and the run ends with exit code 1; the events up to the cut were played
// (the cut one with what was left of it).
TEST_F(DemoTest, APlaybackThatCannotGoOnStopsWithAMessageAndExitCodeOne)
{
    struct SCase {
        const char* name;
        bool cut;         // the last event loses its last byte
        bool loaderDone;  // the loader finished but the stream never says so
        bool unasked;     // a settings write where the second character was, which this run never asks for
        const char* why;
        int chars;        // the typed characters played
    };
    const SCase cases[] = {
        {"cut in an event", true, false, false, "the demo file ends in the middle of an event", 2},
        {"no loading done", false, true, false, "the demo file ends before its loading is done", 2},
        {"a settings write not asked for", false, false, true,
         "the recorded run asked for a settings write here, where this run did not", 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::SetCommandLineArgs({"game", "-record", "-demofile=cut.dmo"});
        ScriptApp& recording = MakeScriptApp();
        InitAndShow();
        Steps(5);
        const int u = recording.Clock().UpdateCount() + 1;
        recording.RecordCharAt(u, 'a');
        if (c.unasked) {
            recording.Clock().SetUpdateCount(u + 3);
            recording.Demo().RecordSettingsWrite(true);
            recording.RecordCharAt(u + 6, 'b');
        } else {
            recording.RecordCharAt(u + 3, 'b');
        }
        recording.Clock().SetUpdateCount(u + 20);
        ASSERT_TRUE(recording.FinishDemoRecording());
        recording.Demo().End();
        EndApp();
        if (c.cut)
            std::filesystem::resize_file(WritePath("cut.dmo"), std::filesystem::file_size(WritePath("cut.dmo")) - 1);

        std::vector<Platform::MessageBoxRequest> shown;
        Platform::ScopedMessageBoxAnswerer answerer([&](const Platform::MessageBoxRequest& r) {
            shown.push_back(r);
            return Platform::IDOK;
        });
        Platform::SetCommandLineArgs({"game", "-play", "-demofile=cut.dmo"});
        MakeScriptApp();
        InitPlaying();
        if (c.loaderDone) {
            mApp->Demo().SetLoadingDoneSeen(false);
            mApp->Loader().mLoadingThreadCompletedHandled = false;
            mApp->Loader().mLoadingThreadFinished = true;
        }
        testing::internal::CaptureStdout();
        for (int i = 0; i < 20000 && !mApp->Run().IsShutdown() && mApp->Clock().UpdateCount() < u + 40; ++i)
            mApp->UpdateAppStep(nullptr);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(mApp->Run().IsShutdown());
        EXPECT_EQ(mApp->Run().GetExitCode(), 1);
        // Each stops where the second character was due: the cut one is read to the stream's end and stops there;
        // the whole one is the last event, and the loader's completion can then no longer come; the write there
        // was never asked for (read on, its payload would have been taken for the next events).
        const std::string text = "The demo stopped at update " + std::to_string(u + 3) + ": " + c.why + ".";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, text);
        EXPECT_NE(log.find(text + " (demo file '"), std::string::npos) << log;
        EXPECT_NE(log.find("cut.dmo')"), std::string::npos) << log;
        EXPECT_EQ(mPort->Count("KeyChar"), c.chars);
        EndApp();
    }
}

// A file that is no demo shows the player the short error and names the file in the log.
TEST_F(DemoTest, AnInvalidDemoFileIsNamedInTheLog)
{
    std::filesystem::create_directories(WritePath(""));
    std::ofstream(WritePath("garbage.dmo"), std::ios::binary) << "not a demo at all";
    MakeScriptApp();
    mApp->Demo().SetFileName(WritePath("garbage.dmo").string());
    testing::internal::CaptureStdout();
    std::string error;
    EXPECT_FALSE(mApp->ReadDemoFile(error));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "Invalid demo file.");
    EXPECT_NE(log.find("Cannot play the demo file '"), std::string::npos) << log;
    EXPECT_NE(log.find("garbage.dmo': Invalid demo file."), std::string::npos) << log;
}

// A demo that cannot be opened is "not found" only where nothing is there: a path the system refuses (a name
// over 255 bytes) is told as such.
TEST(DemoFile, AnUnopenedFileIsToldWhyItDidNotOpen)
{
    KitTest::TempDir dir;
    const std::string missing = (dir.Path() / "missing.dmo").string();
    const std::string overlong = (dir.Path() / (std::string(256, 'n') + ".dmo")).string();
    for (const auto& [path, told] : {std::pair{missing, "Demo file not found: " + missing},
                                     std::pair{overlong, "Cannot open the demo file " + overlong +
                                                             ": File name too long"}}) {
        Kit::SDemoFile demo;
        std::string error;
        EXPECT_FALSE(Kit::ReadDemoFileParts(path, nullptr, demo, error));
        EXPECT_EQ(error, told);
    }
}

// A file that holds more markers or events than a playback takes (sparse here: a damaged or hand-made file may
// claim gigabytes) is invalid, and the log says how much it holds; a marker block at the bound reads. Both were
// allocated whole and read first, with nothing but the file's size to bound them.
TEST(DemoFile, AFileHoldingMoreThanAPlaybackTakesIsInvalid)
{
    KitTest::TempDir dir;
    const std::string path = (dir.Path() / "large.dmo").string();
    // The header (version 2, product version "1.0"), a marker block of `markerBytes` zero bytes (no markers),
    // the update count and `streamBytes` bytes of events; the zeros are left to the file system.
    auto write = [&path](uint64_t markerBytes, uint64_t streamBytes) {
        std::string header;
        for (uint32_t field : {Kit::kDemoMagic, Kit::kDemoVersion, 7u})
            for (int shift = 0; shift < 32; shift += 8)
                header += static_cast<char>(field >> shift);
        header += std::string("\x03\x00", 2) + "1.0";
        for (int shift = 0; shift < 32; shift += 8)
            header += static_cast<char>(markerBytes >> shift);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << header;
        file.seekp(static_cast<std::streamoff>(header.size() + markerBytes));
        file << std::string("\x64\x00\x00\x00\x01", 5);
        file.close();
        std::filesystem::resize_file(path, header.size() + markerBytes + 4 + streamBytes);
    };
    struct SCase {
        const char* Name;
        uint64_t MarkerBytes, StreamBytes;
        const char* Logged;  // null for a file that reads
    };
    const SCase cases[] = {
        {"markers at the bound", Kit::kMaxDemoMarkerBytes, 1, nullptr},
        {"markers past the bound", Kit::kMaxDemoMarkerBytes + 1, 1,
         "has 1048577 bytes of markers, more than the 1048576 a demo may have"},
        {"events past the bound", 4, Kit::kMaxDemoStreamBytes + 1,
         "has 67108865 bytes of events, more than the 67108864 a demo may have"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        write(c.MarkerBytes, c.StreamBytes);
        Kit::SDemoFile demo;
        std::string error;
        testing::internal::CaptureStdout();
        const bool read = Kit::ReadDemoFileParts(path, nullptr, demo, error);
        const std::string log = testing::internal::GetCapturedStdout();
        if (!c.Logged) {
            EXPECT_TRUE(read) << error;
            EXPECT_EQ(demo.mStream.size(), c.StreamBytes);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(error, "Invalid demo file.");
        EXPECT_NE(log.find("The demo file '" + path + "' " + c.Logged), std::string::npos) << log;
    }
}

// A playback held up for good (here the loader's recorded completion never comes) rests between its passes
// instead of taking a core, and a window close or SIGTERM still ends it: during playback they are the user's.
TEST_F(DemoTest, AWaitingPlaybackRestsAndEndsOnCloseOrTheEndOfTheSession)
{
    for (const bool signal : {false, true}) {
        SCOPED_TRACE(signal ? "SIGTERM" : "window close");
        TestAppWithDemo();
        mApp->Demo().SetLoadingDoneSeen(false);
        Steps(20);
        const int updates = mApp->Clock().UpdateCount();
        const uint32_t before = Platform::TimeMs();
        Steps(400);
        EXPECT_EQ(mApp->Clock().UpdateCount(), updates);
        EXPECT_GE(Platform::TimeMs() - before, 100u) << "the waiting loop spins";
        ASSERT_FALSE(mApp->Run().IsShutdown());
        if (signal)
            std::raise(SIGTERM);
        else
            Platform::Inject::PushWindowEvent(mApp->GetMainWindow(), Platform::Inject::WindowEvent::Close);
        Steps(10);
        EXPECT_TRUE(mApp->Run().IsShutdown());
        EndApp();
    }
}

// The playback keys, typed while a demo of 10 000 updates (100 s) plays.
TEST_F(DemoTest, PlaybackKeysSetSpeedTargetsPauseAndSound)
{
    TestAppWithDemo();
    Kit::KitAppBase& app = *mApp;
    struct Case {
        const char* keys;
        double multiplier;
        int target;
        bool fastForward;
        bool paused;
    };
    const Case cases[] = {
        {"+", 1.5, 0, false, false},
        {"++-", 1.5, 0, false, false},
        {"+=", 1.0, 0, false, false},
        {"0", 1.0, 10000, false, false},
        {"4", 1.0, 10000 - 12000, false, false},
        {"9", 1.0, 10000 - 500, false, false},
        {"7", 1.0, 10000 - 3000, false, false},
        {"m", 1.0, 0, true, false},
        {"P", 1.0, 0, false, true},
        {"pP", 1.0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        app.Clock().SetMultiplier(1.0);
        app.Clock().FastForwardTo(0);
        app.Clock().StopFastForwardToEnd();
        app.Clock().SetPaused(false);
        for (const char* k = c.keys; *k; ++k)
            app.WindowProc(app.GetMainWindow(), Platform::WM_CHAR, static_cast<uintptr_t>(*k), 0);
        EXPECT_DOUBLE_EQ(app.Clock().Multiplier(), c.multiplier);
        EXPECT_EQ(app.Clock().FastForwardTarget(), c.target);
        EXPECT_EQ(app.Clock().IsFastForwardingToEnd(), c.fastForward);
        EXPECT_EQ(app.Clock().IsPaused(), c.paused);
    }
    app.Clock().SetPaused(false);
}

TEST_F(DemoTest, SingleStepsRunOneUpdateAndOneDrawEach)
{
    TestAppWithDemo();
    LoopApp& app = *mApp;
    app.Clock().SetPaused(true);
    Steps(20);
    int updates = app.Clock().UpdateCount();
    for (int press = 1; press <= 3; ++press) {
        size_t draws = app.mDrawAtUpdate.size();
        app.WindowProc(app.GetMainWindow(), Platform::WM_CHAR, 'n', 0);
        Steps(20);
        EXPECT_EQ(app.Clock().UpdateCount(), updates + press);
        ASSERT_EQ(app.mDrawAtUpdate.size(), draws + 1);
        EXPECT_EQ(app.mDrawAtUpdate.back(), updates + press);
    }
}

// While the loader runs, a recording's updates (the start-up logos count them) come as often as a normal run's,
// although a demo draws after every update. The loader's yield of twice each pass's work made every update of a
// recording cost three draws' time: the first logo stayed 20 s instead of 2.3 s.
TEST_F(DemoTest, WhileTheLoaderRunsARecordingUpdatesAsOftenAsANormalRun)
{
    // Every draw takes 6 ms of (virtual) time, as a full frame may on a slow machine.
    class SlowDrawApp : public ScriptApp {
    public:
        bool DrawDirtyStuff() override
        {
            Platform::SleepMs(6);
            return ScriptApp::DrawDirtyStuff();
        }
    };
    auto timeFor100Updates = [this](bool record) {
        Platform::SetCommandLineArgs(record ? std::vector<std::string>{"game", "-record", "-demofile=load.dmo"}
                                            : std::vector<std::string>{"game"});
        mApp = std::make_unique<SlowDrawApp>();
        mPort = new KitTest::RecordingPort;
        mApp->InstallParts({.mWidgetPort = std::unique_ptr<Kit::AppWidgetPort>(mPort)});
        InitAndShow();
        EXPECT_EQ(mApp->Demo().IsRecording(), record);
        auto& loader = mApp->Loader();
        loader.mLoadingThreadStarted = true;
        loader.mLoadingThreadRunning = true;
        loader.mLoadingThreadCompletedHandled = false;
        const int first = mApp->Clock().UpdateCount();
        const uint32_t start = Platform::TimeMs();
        for (int i = 0; i < 100000 && mApp->Clock().UpdateCount() < first + 100; ++i)
            mApp->UpdateAppStep(nullptr);
        const uint32_t took = Platform::TimeMs() - start;
        // No thread ran: the application must not wait for one when it goes.
        loader.mLoadingThreadRunning = false;
        loader.mLoadingThreadStarted = false;
        loader.mLoadingThreadFinished = true;
        loader.mLoadingThreadCompletedHandled = true;
        mApp->Demo().End();
        EndApp();
        return took;
    };
    const uint32_t normal = timeFor100Updates(false);
    const uint32_t recording = timeFor100Updates(true);
    // 100 updates are 1 s of game time.
    EXPECT_GE(normal, 950u);
    EXPECT_LE(normal, 1300u);
    EXPECT_LE(recording, normal * 12 / 10) << "normal run " << normal << " ms";
}

TEST_F(DemoTest, FastForwardMutesUntilTheTargetAndSoundToggles)
{
    TestAppWithDemo();
    auto& app = static_cast<ScriptApp&>(*mApp);
    app.WindowProc(app.GetMainWindow(), Platform::WM_CHAR, '9', 0);  // 5 s before the end
    int target = app.Clock().FastForwardTarget();
    bool mutedOnTheWay = false;
    app.mAt[target / 2] = [&] { mutedOnTheWay = app.Volumes().mAutoMuteCount > 0; };
    for (int i = 0; i < 50000 && app.Clock().UpdateCount() < target; ++i)
        app.UpdateAppStep(nullptr);
    Steps(10);
    EXPECT_GE(app.Clock().UpdateCount(), target);
    EXPECT_TRUE(mutedOnTheWay);
    EXPECT_EQ(app.Volumes().mAutoMuteCount, 0);
    // Every update of the run ahead was drawn.
    for (int u = 1; u <= target; ++u)
        ASSERT_EQ(std::count(app.mDrawAtUpdate.begin(), app.mDrawAtUpdate.end(), u), 1) << u;

    app.SetMusicVolume(0.6);
    app.SetSfxVolume(0.3);
    app.WindowProc(app.GetMainWindow(), Platform::WM_CHAR, 's', 0);
    EXPECT_EQ(app.GetMusicVolume(), 0.0);
    EXPECT_EQ(app.GetSfxVolume(), 0.0);
    app.WindowProc(app.GetMainWindow(), Platform::WM_CHAR, 'S', 0);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.6);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.3);
}

TEST_F(DemoTest, JumpTimesFoldMinutesAndSeconds)
{
    struct Case {
        const char* text;
        int seconds;
    } cases[] = {{"1:30", 90},
                 {"45", 45},
                 {"1:0:5", 3605},
                 {"", 0},
                 {"x:10", 10},
                 {"2:", 120},
                 {" -1:30", -30},
                 // Beyond any demo: held at 100 000 000 s, never overflowing on the way.
                 {"99999:99999:99999:99999", 100000000},
                 {"-99999:99999:99999:99999", -100000000},
                 {"99999999999999999999999", 100000000}};
    for (const Case& c : cases)
        EXPECT_EQ(Kit::KitAppBase::ParseJumpTime(c.text), c.seconds) << c.text;
}

TEST_F(DemoTest, TheJumpDialogKeepsItsTextAndSetsTheTarget)
{
    TestAppWithDemo({}, false);
    LoopApp& app = *mApp;
    app.WindowProc(app.GetMainWindow(), Platform::WM_CHAR, 'j', 0);
    ASSERT_TRUE(app.DemoControlDialogOpen());
    auto* edit = dynamic_cast<Kit::EditWidget*>(app.GetWidgetManager()->mFocusWidget);
    ASSERT_NE(edit, nullptr);
    // The key that opened the dialog is not typed into it.
    Steps(5);
    EXPECT_EQ(edit->mString, "");
    // While the dialog is up the run waits, and playback keys are the dialog's.
    int updates = app.Clock().UpdateCount();
    app.WindowProc(app.GetMainWindow(), Platform::WM_CHAR, '0', 0);
    EXPECT_EQ(app.Clock().FastForwardTarget(), 0);
    mClock.AdvanceMs(500);
    Steps(30);
    EXPECT_EQ(app.Clock().UpdateCount(), updates);
    edit->SetText("1:30");
    edit->KeyDown(Platform::VK_RETURN);
    EXPECT_FALSE(app.DemoControlDialogOpen());
    // 91 s (the second in progress counts) before the end of the 100 s demo.
    EXPECT_EQ(app.Clock().FastForwardTarget(), 10000 - 9100);
    Steps(5);

    // The text comes back, all selected, the next time.
    app.WindowProc(app.GetMainWindow(), Platform::WM_CHAR, 'J', 0);
    edit = dynamic_cast<Kit::EditWidget*>(app.GetWidgetManager()->mFocusWidget);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->mString, "1:30");
    EXPECT_EQ(edit->mHilitePos, 0);
    EXPECT_EQ(edit->mCursorPos, 4);
    Kit::Dialog* dialog = app.GetDialog(0x7F01);
    ASSERT_NE(dialog, nullptr);
    app.Clock().FastForwardTo(0);
    dialog->ButtonDepress(Kit::Dialog::ID_CANCEL);
    EXPECT_FALSE(app.DemoControlDialogOpen());
    EXPECT_EQ(app.Clock().FastForwardTarget(), 0);
}

TEST_F(DemoTest, TheMarkerListShowsMarkersAheadAndJumpsToOne)
{
    TestAppWithDemo({{"start", 10}, {"boss", 4000}, {"end", 9000}}, false);
    LoopApp& app = *mApp;
    for (int i = 0; i < 1000 && app.Clock().UpdateCount() <= 10; ++i)
        app.UpdateAppStep(nullptr);
    ASSERT_GT(app.Clock().UpdateCount(), 10);
    Kit::ListWidget* list = OpenMarkerList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(app.DemoControlDialogOpen());
    // Time from each marker to the end: 60 s and 10 s.
    EXPECT_EQ(list->mLines, (std::vector<std::string>{"boss (00:01:00)", "end (00:00:10)"}));
    list->mListListener->ListClicked(list->mId, 0, 1); // a single click does nothing
    EXPECT_TRUE(app.DemoControlDialogOpen());
    list->mListListener->ListClicked(list->mId, 0, 2);
    EXPECT_FALSE(app.DemoControlDialogOpen());
    EXPECT_EQ(app.Clock().FastForwardTarget(), 4000);
}

// A damaged file's markers and length cannot overflow the times the list shows.
TEST_F(DemoTest, TheMarkerListHoldsTheTimesOfADamagedFile)
{
    TestAppWithDemo({{"far", 20}, {"near", std::numeric_limits<int>::max() - 1}}, false,
                    std::numeric_limits<int>::max());
    LoopApp& app = *mApp;
    for (int i = 0; i < 1000 && app.Clock().UpdateCount() <= 10; ++i)
        app.UpdateAppStep(nullptr);
    Kit::ListWidget* list = OpenMarkerList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(app.DemoControlDialogOpen());
    // (2^31 - 1 - 20) updates of 10 ms, and one update.
    EXPECT_EQ(list->mLines, (std::vector<std::string>{"far (5965:13:56)", "near (00:00:00)"}));
}

TEST_F(DemoTest, TheThreeDTestOutcomeIsKeptInTheDemo)
{
    {
        // A stored 3D choice makes the display run the test at start-up.
        KitTest::TestApp setter;
        uint32_t one = 1;
        ASSERT_TRUE(setter.RegistryWrite("Is3D", Platform::ERVT_Dword, &one, 4));
    }
    Platform::SetCommandLineArgs({"game", "-record", "-demofile=3d.dmo"});
    MakeScriptApp();
    InitAndShow();
    ASSERT_TRUE(mApp->GetDisplay()->Tested3D());
    bool failed = mApp->GetDisplay()->Failed3DTest();
    int refresh = mApp->Screen().mRefreshRate;
    mApp->mCloseAtUpdate = mApp->Clock().UpdateCount() + 2;
    RunToEnd();
    EndApp();
    std::vector<std::string> lines = EventLines("3d.dmo");
    auto sync = std::find(lines.begin(), lines.end(), std::string("  update 0 delta 0 long synced 1 bytes: 01"));
    auto mode = std::find_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("screen mode") != std::string::npos; });
    EXPECT_LT(sync, mode) << "the outcome is taken before the first screen mode";

    // Playback takes the outcome from the stream and stays in step up to the recorded close.
    Platform::SetCommandLineArgs({"game", "-play", "-demofile=3d.dmo"});
    MakeScriptApp();
    InitPlaying();
    EXPECT_EQ(mApp->GetDisplay()->Failed3DTest(), failed);
    EXPECT_EQ(mApp->Screen().mRefreshRate, refresh);
    RunToEnd();
    EXPECT_TRUE(mApp->Run().IsShutdown());
    EXPECT_FALSE(mApp->Demo().IsClosing());
}

} // namespace
