// The application object's life: a normal run, a second copy, shut-down from another thread, crash texts,
// loading progress and the demo file.
#include "support/window_inject.h"
#include "app_fixture.h"
#include "framework/app/random.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/window.h"
#include "platform/window_test_hooks.h"
#include "framework/graphics/dd_interface.h"
#include "framework/sound/bass_music_interface.h"
#include "framework/sound/music_player.h"
#include "platform/audio_mixer.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"
#include "space/foundation/crash_dump.h"

#include <gmock/gmock.h>


#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

using KitTest::AppTest;
using KitTest::TestApp;

// Requests shut-down from the loading thread, as a game whose loader ends the program would.
class RunOnceApp : public TestApp {
public:
    uint32_t mInProgressDuringRun = 99;
    std::vector<std::string> mOrder;
    void PreInitHook() override { mOrder.push_back("PreInit"); }
    void InitHook() override
    {
        mOrder.push_back("Init");
        uint32_t type = 0, size = 4;
        EXPECT_TRUE(RegistryRead("InProgress", type, &mInProgressDuringRun, size));
    }
    void LoadingThreadProc() override { Shutdown(); }
    void LoadingThreadCompleted() override { mOrder.push_back("Completed"); }
    void ShutdownHook() override { mOrder.push_back("Shutdown"); }
    void PreTerminate() override { mOrder.push_back("PreTerminate"); }
};

// Says on standard error what the crash hook left, and faults again inside it when asked.
class CrashingApp : public TestApp {
public:
    bool mFaultInHook = false;
    void HandleCrash() override
    {
        TestApp::HandleCrash();
        const bool visible = GetMainWindow() != nullptr && (GetMainWindow()->GetStyle() & Platform::WS_VISIBLE) != 0;
        std::fprintf(stderr, "HandleCrash: music %g, window %s, crashed %d\n", GetMusicVolume(),
                     visible ? "shown" : "hidden", Run().HasCrashed() ? 1 : 0);
        if (mFaultInHook)
            Fault();
    }
    // A store to an unmapped low address: a real segmentation fault, not a raised signal.
    static void Fault()
    {
        volatile uintptr_t address = 16;
        *reinterpret_cast<volatile int*>(address) = 1;
    }
};

// A song whose first piece faults: on the player's decoder thread, which holds the player's lock while it decodes.
class FaultingDecoder : public MusicDecoders::IDecoder {
public:
    uint32_t Read(int16_t*, uint32_t) override
    {
        CrashingApp::Fault();
        return 0;
    }
    bool Seek(int64_t) override { return true; }
    uint64_t Position() const override { return 0; }
};

}  // namespace

TEST_F(AppTest, NormalRunPrintsStatisticsAndClearsInProgress)
{
    std::string data = (mDir.Path() / "data").string();
    Kit::SetupAppDataFolder("Game", "1.0", "Maker", false);
    EXPECT_EQ(Kit::GetAppDataFolder(), data + "/Maker/Game/1.0/");
    EXPECT_TRUE(std::filesystem::is_directory(data + "/Maker/Game/1.0"));

    {
        RunOnceApp app;
        app.Init();
        EXPECT_TRUE(app.Run().IsInitialized());
        EXPECT_EQ(app.mWindowsMade, 1);
        EXPECT_EQ(app.mInProgressDuringRun, 1u);
        // The statistics are the debugger channel's, on standard error when the environment asks for it.
        std::string out;
        {
            KitTest::ScopedEnv debugOutput(Platform::kDebugOutputVariable, "1");
            ::testing::internal::CaptureStderr();
            app.Start();
            out = ::testing::internal::GetCapturedStderr();
        }
        auto counted = [](const char* label, int value) { return label + std::to_string(value) + "\r\n"; };
        for (const std::string& line :
             {std::string("Seconds       = "), counted("Sleep Count   = ", app.Clock().SleepCount()),
              counted("Update Count  = ", app.Clock().UpdateCount()), counted("Draw Count    = ", app.Clock().DrawCount()),
              counted("Draw Time     = ", app.Clock().DrawTimeTotal()),
              counted("Screen Blt    = ", app.Clock().LastPresentTime()),
              std::string("Resource Loading Time: ")})
            EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
        // The average needs time spent drawing or presenting.
        EXPECT_EQ(out.find("Avg FPS") != std::string::npos,
                  app.Clock().DrawTimeTotal() + app.Clock().LastPresentTime() > 0);
        EXPECT_TRUE(app.Run().IsShutdown());
        EXPECT_FALSE(app.Run().IsRunning());
        // The loop may run an update (and handle the loader's completion) before the request arrives.
        std::erase(app.mOrder, "Completed");
        EXPECT_EQ(app.mOrder, (std::vector<std::string>{"PreInit", "Init", "Shutdown", "PreTerminate"}));
    }
    uint32_t inProgress = 99;
    ASSERT_TRUE(StoredDword("SOFTWARE\\Maker\\Game", "InProgress", inProgress));
    EXPECT_EQ(inProgress, 0u);
    EXPECT_EQ(Kit::gKitAppBase, nullptr);
}

TEST_F(AppTest, SecondCopyExitsBeforeItsWindowAndRaisesTheFirst)
{
    TestApp first;
    first.Init();
    EXPECT_TRUE(std::filesystem::exists(mDir.Path() / "run" / "GameMutex"));
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            TestApp second;
            second.Init();
            // Reached only when the second copy was not stopped; a distinct code shows it.
            std::_Exit(second.mWindowsMade > 0 ? 3 : 4);
        },
        ::testing::ExitedWithCode(0), "");
    first.PollNotifyMessages();
    EXPECT_EQ(first.mNotifications, (std::vector<std::pair<int, int>>{{0, 0}}));

    // In screensaver mode both copies run.
    EXPECT_EXIT(
        {
            Platform::SetCommandLineArgs({"game", "-screensaver"});
            TestApp saver;
            saver.Init();
            std::_Exit(saver.mWindowsMade == 1 && saver.Run().IsInitialized() ? 5 : 6);
        },
        ::testing::ExitedWithCode(5), "");
    first.Shutdown();
}

TEST_F(AppTest, ShutdownFromAnotherThreadOnlyAsks)
{
    TestApp app;
    app.Init();
    std::thread worker([&] { app.Shutdown(); });
    worker.join();
    EXPECT_FALSE(app.Run().IsShutdown());
    EXPECT_TRUE(app.Run().mShutdownRequested);
    app.Start();  // the loop serves the request
    EXPECT_TRUE(app.Run().IsShutdown());
    app.Shutdown();  // a second call changes nothing
    app.Start();     // and a shut-down application does not run again
    EXPECT_FALSE(app.Run().IsRunning());
}

TEST_F(AppTest, CrashInfoAndLoadingProgress)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock use(clock);
    TestApp app;
    app.Run().mPrimaryThreadNumber = 0x1a2b;
    app.Screen().mIsWindowed = true;
    clock.AdvanceMs(3723'999);
    EXPECT_EQ(app.GetCrashInfo(), "Product: Game\r\nVersion: 1.0\r\nTime Loaded: 01:02:03\r\nFullscreen: No\r\n"
                                  "Primary ThreadId: 1A2B\r\n");
    app.Screen().mIsWindowed = false;
    EXPECT_NE(app.GetCrashInfo().find("Fullscreen: Yes"), std::string::npos);
    app.HandleCrash();
    EXPECT_TRUE(app.Run().HasCrashed());
    EXPECT_EQ(app.GetMusicVolume(), 0.0);

    EXPECT_EQ(app.GetLoadingThreadProgress(), 0.0);
    app.Loader().mLoadingThreadStarted = true;
    EXPECT_EQ(app.GetLoadingThreadProgress(), 0.0);  // no tasks reported
    app.Loader().mNumLoadingThreadTasks = 4;
    app.Loader().mCompletedLoadingThreadTasks = 1;
    EXPECT_EQ(app.GetLoadingThreadProgress(), 0.25);
    app.Loader().mCompletedLoadingThreadTasks = 9;
    EXPECT_EQ(app.GetLoadingThreadProgress(), 1.0);
    app.Loader().mLoadingThreadStarted = false;
    app.Loader().mLoadingThreadCompletedHandled = true;
    EXPECT_EQ(app.GetLoadingThreadProgress(), 1.0);
}

// A crashing program silences its music and hides its window before the crash report and its box, on the
// crashing thread; a fault inside that hook ends the hook, not the report.
TEST_F(AppTest, CrashRunsTheApplicationsHookBeforeTheReport)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const bool faultInHook : {false, true}) {
        const std::filesystem::path folder = mDir.Path() / (faultInHook ? "twice" : "once");
        EXPECT_EXIT(
            {
                CrashingApp app;
                app.mRealWindow = true;
                app.mFaultInHook = faultInHook;
                app.Screen().mIsWindowed = true;
                app.Init();
                app.GetMainWindow()->Show(false);
                SetCrashDumpFolders(folder.string(), "");
                if (!InstallCrashDumpHandler())
                    std::_Exit(3);
                CrashingApp::Fault();
            },
            ::testing::KilledBySignal(SIGSEGV),
            // Before the report: the crash box prints its text on standard error after the hook's line.
            ::testing::ContainsRegex("HandleCrash: music 0, window hidden, crashed 1\n.*Crash dump saved to"))
            << "fault in the hook: " << faultInHook;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
            << "fault in the hook: " << faultInHook;
    }
}

// The hook mutes the music without waiting for the player's lock: a fault on the thread that holds it (the
// decoder's) still gets its report, where waiting for the lock hung the process with none.
TEST_F(AppTest, CrashOnTheMusicDecoderThreadStillWritesTheReport)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    KitTest::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    const std::filesystem::path folder = mDir.Path() / "decoder";
    EXPECT_EXIT(
        {
            // A watchdog for the hang: the report comes within a second or so.
            alarm(60);
            auto player = std::make_shared<Kit::MusicPlayer>(Platform::AudioMixer::Create());
            Kit::GetAppPartMakers().mMusicInterface = [player](Kit::KitAppBase&) {
                return std::make_shared<Kit::BassMusicInterface>(player);
            };
            CrashingApp app;
            app.Init();
            SetCrashDumpFolders(folder.string(), "");
            if (!InstallCrashDumpHandler())
                std::_Exit(3);
            player->Play(player->Add(std::make_unique<FaultingDecoder>(), false), true);
            for (;;)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        },
        ::testing::KilledBySignal(SIGSEGV), ::testing::ContainsRegex("HandleCrash: music 0.*\n.*Crash dump saved to"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(AppTest, ConstructionDefaults)
{
    TestApp app;
    EXPECT_EQ(Kit::gKitAppBase, &app);
    // The default demo lies in the write folder, as the numbered ones do.
    EXPECT_EQ(app.Demo().FileName(), WritePath("kitapp.dmo").string());
    EXPECT_EQ(app.Identity().mProductVersion, "1.0");
    EXPECT_EQ(app.GetSaturatingAddTable()[255], 255);
    EXPECT_EQ(app.GetSaturatingAddTable()[256], 255);
    EXPECT_EQ(app.GetSaturatingAddTable()[100], 100);
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_CANCEL", "x"), "CANCEL");
    EXPECT_EQ(app.GetString("NO_SUCH_TEXT", "default"), "default");
    EXPECT_FALSE(app.Identity().mProgramFolder.empty());
    EXPECT_EQ(app.Screen().mWidth, 640);
    EXPECT_EQ(app.Screen().mBitsPerPixel, 16);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.85);
}

TEST_F(AppTest, RecordedDemoFilePlaysBack)
{
    {
        TestApp recorder;
        recorder.HandleCmdLineParam("-recnum", "");
        recorder.Run().mRandSeed = 1234;
        recorder.Demo().AddMarker("boss", 500);
        // The screen-mode event that the first display initialisation records.
        recorder.Demo().RecordScreenMode(true, 60);
        recorder.Clock().SetUpdateCount(777);
    }
    ASSERT_TRUE(std::filesystem::exists(WritePath("kitapp1.dmo")));
    Platform::SetCommandLineArgs({"game", "-playnum=1"});
    TestApp player;
    player.Identity().mRegKey = "";
    // A fixed seed gives way to the demo's.
    player.Run().FixRandSeed(99);
    player.Init();
    EXPECT_TRUE(player.Demo().IsPlaying());
    EXPECT_EQ(player.Run().mRandSeed, 1234);
    EXPECT_EQ(player.Demo().Length(), 777);
    EXPECT_EQ(player.Demo().MarkerList().size(), 1u);
    EXPECT_EQ(player.Demo().MarkerList().front(), (std::pair<std::string, int>{"boss", 500}));
    EXPECT_TRUE(player.Screen().mIsWindowed);
    EXPECT_EQ(player.Screen().mRefreshRate, 60);
    Kit::MersenneTwister seeded;
    seeded.Seed(1234);
    EXPECT_EQ(Kit::gRandomGenerator.State(), seeded.State());
    player.Demo().End();
}

TEST_F(AppTest, AFixedRandomSeedIsKeptByInit)
{
    Platform::SetCommandLineArgs({"game"});
    TestApp app;
    app.Identity().mRegKey = "";
    app.Run().FixRandSeed(4701);
    app.Init();
    EXPECT_EQ(app.Run().GetRandSeed(), 4701);
    Kit::MersenneTwister seeded;
    seeded.Seed(4701);
    EXPECT_EQ(Kit::gRandomGenerator.State(), seeded.State());
}

TEST_F(AppTest, BadDemoFilesGiveTheirErrors)
{
    const std::string header = std::string("\x78\xEF\xBE\x42\x02\0\0\0\x05\0\0\0", 12);
    const std::string longVersion(300, 'v');
    struct Case {
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"", "Invalid demo file."},
        {std::string("\x78\xEF\xBE\x43\x02\0\0\0", 8), "Invalid demo file."},
        {header + std::string("\x03\0", 2) + "2.0", "This demo file appears to be for '2.0'"},
        // A version text that is not the program's is shown cut to 255 characters.
        {header + std::string("\x2C\x01", 2) + longVersion,
         "This demo file appears to be for '" + longVersion.substr(0, 255) + "'"},
        {header + std::string("\x03\0", 2) + "1.0", "Invalid demo file."},  // no marker size
        // A marker block as large as the rest of the file.
        {header + std::string("\x03\0", 2) + "1.0" + std::string("\x08\0\0\0", 4) + std::string(8, '\0'),
         "Invalid demo file."},
        // Three markers announced, none there.
        {header + std::string("\x03\0", 2) + "1.0" + std::string("\x04\0\0\0\x03\0\0\0", 8) +
             std::string(9, '\0'),
         "Invalid demo file."},
        // No event byte after the total.
        {header + std::string("\x03\0", 2) + "1.0" + std::string("\x04\0\0\0\0\0\0\0", 8) + std::string(4, '\0'),
         "Invalid demo file."},
    };
    for (const Case& c : cases) {
        mDir.Write("write/bad.dmo", c.bytes);
        TestApp app;
        app.Demo().SetFileName(WritePath("bad.dmo").string());
        std::string error;
        EXPECT_FALSE(app.ReadDemoFile(error));
        EXPECT_EQ(error, c.error);
    }
    {
        // The whole long text is read, so that the fields after it are found: a program of that version
        // plays the file.
        mDir.Write("write/long.dmo", header + std::string("\x2C\x01", 2) + longVersion +
                                         std::string("\x04\0\0\0\0\0\0\0", 8) + std::string("\x39\x05\0\0\xAB", 5));
        TestApp app;
        app.Identity().mProductVersion = longVersion;
        app.Demo().SetFileName(WritePath("long.dmo").string());
        std::string error;
        ASSERT_TRUE(app.ReadDemoFile(error)) << error;
        EXPECT_EQ(app.Demo().Length(), 0x539);
        EXPECT_EQ(app.Demo().Stream().Bytes(), std::vector<uint8_t>{0xAB});
    }
    // A file that cannot be played ends the program before anything is written.
    for (const char* name : {"missing.dmo", "bad.dmo"}) {
        SCOPED_TRACE(name);
        mDir.Write("write/bad.dmo", header + std::string("\x03\0", 2) + "2.0");
        auto before = std::filesystem::directory_iterator(mDir.Path() / "write");
        std::vector<std::string> files;
        for (const auto& e : before)
            files.push_back(e.path().filename().string());
        Platform::SetCommandLineArgs({"game", "-play", std::string("-demofile=") + name});
        TestApp app;
        EXPECT_EXIT(
            {
                app.Init();
                std::exit(3);
            },
            ::testing::ExitedWithCode(1),
            name == std::string("bad.dmo") ? "appears to be for '2.0'" : "Demo file not found: .*missing.dmo");
        std::vector<std::string> after;
        for (const auto& e : std::filesystem::directory_iterator(mDir.Path() / "write"))
            after.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, files);
    }
}

TEST_F(AppTest, NoVideoShowsTheMessageBeforeAnythingElseAndFails)
{
    // A fresh process, so that video has not been started by an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KitTest::ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
    class App : public TestApp {
    public:
        void PreInitHook() override { std::fputs("PreInit ran\n", stderr); }
    };
    App app;
    EXPECT_EXIT(app.Init(), ::testing::ExitedWithCode(1), "You need DirectX");
    GTEST_FLAG_SET(death_test_style, "fast");
}

// A display library that loads but no display to open: the video start-up's own line says why, and no box
// about a missing display library follows it.
TEST_F(AppTest, NoDisplayToOpenEndsWithOneMessageAndNoBox)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* driver : {"x11", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(driver ? driver : "no driver asked for");
        KitTest::ScopedEnv videoDriver("SDL_VIDEODRIVER", driver);
        KitTest::ScopedEnv display("DISPLAY", nullptr);
        KitTest::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        TestApp app;
        EXPECT_EXIT(app.Init(), ::testing::ExitedWithCode(1),
                    testing::AllOf(testing::HasSubstr("SDL video start-up failed"),
                                   testing::Not(testing::HasSubstr("You need DirectX")),
                                   testing::Not(testing::HasSubstr("requires DirectX"))));
    }
    GTEST_FLAG_SET(death_test_style, "fast");
}

std::atomic<bool> gLoaderStarted{false};
std::atomic<bool> gLoaderDone{false};
std::atomic<bool> gLoaderDoneWhenPartsWent{false};

TEST_F(AppTest, DestructionWaitsForTheLoadingThreadBeforeDeletingTheParts)
{
    // The loader still works when the game deletes the application; the owned parts must outlive it.
    class SlowLoader : public TestApp {
    public:
        void LoadingThreadProc() override
        {
            gLoaderStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            gLoaderDone = true;
        }
    };
    Kit::AppPartMakers saved = Kit::GetAppPartMakers();
    Kit::GetAppPartMakers().mWidgetManager = [](Kit::KitAppBase&) {
        // A stand-in part that notes, when it goes, whether the loader had finished.
        std::shared_ptr<int> token(new int(0), [](int* p) {
            gLoaderDoneWhenPartsWent = gLoaderDone.load();
            delete p;
        });
        return std::shared_ptr<Kit::WidgetManager>(token, nullptr);
    };
    {
        SlowLoader app;
        app.LaunchLoadingThread();
        app.LaunchLoadingThread();  // only one thread
        while (!gLoaderStarted)
            std::this_thread::yield();
    }
    Kit::GetAppPartMakers() = saved;
    EXPECT_TRUE(gLoaderDone);
    EXPECT_TRUE(gLoaderDoneWhenPartsWent);
}

TEST_F(AppTest, WindowAsLargeAsTheDesktopStartsFullScreen)
{
    struct Case {
        int width, height;
        bool windowed;
    };
    const Case cases[] = {{800, 500, false}, {700, 560, false}, {799, 559, true}};
    for (const Case& c : cases) {
        Platform::Inject::SetScreen(800, 600, Platform::IntRect{0, 0, 800, 560});
        TestApp app;
        app.Identity().mRegKey = "";  // no stored screen mode
        app.Screen().mWidth = c.width;
        app.Screen().mHeight = c.height;
        app.Screen().mIsWindowed = true;
        app.Init();
        EXPECT_EQ(app.Screen().mIsWindowed, c.windowed) << c.width << "x" << c.height;
        EXPECT_EQ(app.Screen().mWindowedModeFailed, !c.windowed);
        Platform::Inject::SetScreen(0, 0, Platform::IntRect{});
    }
}
