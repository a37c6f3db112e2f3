// A fault on the music decoder's, the sound device's or the main loop's thread of an application with a real
// window on a virtual X server ends, every time, in the crash report and death by the signal: while the main
// loop runs, and while the main thread holds the lock of SDL's X connection (as it does inside every X call).
#include "app_fixture.h"
#include "loop_fixture.h"
#include "framework/sound/bass_music_interface.h"
#include "framework/sound/music_player.h"
#include "platform/audio_mixer.h"
#include "platform/thread_info.h"
#include "platform/window.h"
#include "space/foundation/crash_dump.h"
#include "support/xvfb_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using KitTest::AppTest;

// The runs per thread: enough to catch a hang that came about once in ten faults.
constexpr int kRunsPerTarget = 20;
// A run that has not ended this long after its fault hangs (it ends within a few milliseconds, a few seconds on a
// busy machine). The longest wait for anything else the child or the server is to do, too.
constexpr auto kEndBound = std::chrono::seconds(60);

// An endless quiet tone that tells on which thread the player decodes.
class TellingDecoder : public MusicDecoders::IDecoder {
public:
    explicit TellingDecoder(std::atomic<uint32_t>& thread) : mThread(thread) {}
    uint32_t Read(int16_t* out, uint32_t frames) override
    {
        mThread.store(Platform::CurrentThreadId());
        for (uint32_t i = 0; i < frames * 2; ++i)
            out[i] = static_cast<int16_t>(((mPosition + i) / 100) % 2 == 0 ? 300 : -300);
        mPosition += frames * 2;
        return frames;
    }
    bool Seek(int64_t) override { return true; }
    uint64_t Position() const override { return mPosition * 2; }

private:
    std::atomic<uint32_t>& mThread;
    uint64_t mPosition = 0;
};

// The kernel's id of the sound device's thread (SDL names it "SDLAudioP<n>"); 0 while there is none.
uint32_t SoundDeviceThread()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("SDLAudioP", 0) == 0)
            return static_cast<uint32_t>(std::stoul(task.path().filename().string()));
    }
    return 0;
}

// What the main thread does while the fault comes.
enum EMainThread {
    EMT_Loop,         // runs the application's main loop
    EMT_HoldDisplay,  // holds the lock of SDL's X connection, as inside an X call
};

// The child: an application with a real window of the game's size that draws every frame, the shell's sound
// manager on the (dummy) audio device and a song on the device's music player; tells its main, decoder and
// sound threads through `ready`, then runs its main loop (or holds the display) until the fault ends it.
[[noreturn]] void RunFaultedApplication(const Kit::AppPartMakers& shell, const std::filesystem::path& dumps, int ready,
                                        EMainThread main, bool realBox)
{
    Kit::GetAppPartMakers() = shell;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The crash box prints its text and answers itself, or shows on the screen.
    if (realBox)
        unsetenv("KIT_MESSAGEBOX_ANSWER");
    else
        setenv("KIT_MESSAGEBOX_ANSWER", "ok", 1);
    std::shared_ptr<Kit::MusicPlayer> player;
    Kit::GetAppPartMakers().mMusicInterface = [&player](Kit::KitAppBase&) -> std::shared_ptr<Kit::MusicInterface> {
        std::shared_ptr<Platform::AudioDevice> device = Platform::AudioDevice::Acquire();
        if (!device)
            std::_Exit(4);
        player.reset(new Kit::MusicPlayer(device->Mixer()), [device](Kit::MusicPlayer* p) { delete p; });
        return std::make_shared<Kit::BassMusicInterface>(player);
    };
    auto* port = new KitTest::RecordingPort;
    port->mDrawSomething = true;
    auto* app = new KitTest::LoopApp;
    app->InstallParts({.mWidgetPort = std::unique_ptr<Kit::AppWidgetPort>(port)});
    app->Init();
    // Ten updates, each drawn, and a pass of the message pump to the game's one: the pump is what takes an event
    // off another thread that waits for it.
    app->Clock().SetMultiplier(10.0);
    if (!app->GetMainWindow() || !player)
        std::_Exit(5);
    SetCrashDumpFolders(dumps.string(), "");
    if (!InstallCrashDumpHandler())
        std::_Exit(3);
    std::atomic<uint32_t> decoder{0};
    const Kit::MusicPlayer::Handle song = player->Add(std::make_unique<TellingDecoder>(decoder), false);
    player->SetLooping(song, true);
    player->Play(song, true);
    uint32_t sound = 0;
    for (const auto until = std::chrono::steady_clock::now() + kEndBound;
         std::chrono::steady_clock::now() < until && (decoder.load() == 0 || (sound = SoundDeviceThread()) == 0);)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const uint32_t threads[3] = {Platform::CurrentThreadId(), decoder.load(), sound};
    Display* display = nullptr;
    if (main == EMT_HoldDisplay) {
        // Shown and mapped as the loop's start leaves it.
        app->GetMainWindow()->Show(true);
        app->Run().mRunning = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until)
            app->UpdateAppStep(nullptr);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(app->GetMainWindow()->GetNativeHandle()), &info) ||
            info.subsystem != SDL_SYSWM_X11)
            std::_Exit(9);
        display = info.info.x11.display;
        XLockDisplay(display);
    }
    if (write(ready, threads, sizeof threads) != static_cast<ssize_t>(sizeof threads))
        std::_Exit(6);
    close(ready);
    if (display) {
        for (;;)
            pause();
    }
    app->Start();
    std::_Exit(7);
}

// The top-level window captioned "Crash" (the crash box; its name is UTF-8, which xdotool's name search does not
// read), or 0.
Window FindCrashBox()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    Window root = 0, parent = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XTextProperty name{};
            if (XGetWMName(display, children[i], &name) && name.value) {
                if (std::string(reinterpret_cast<const char*>(name.value), name.nitems) == "Crash")
                    found = children[i];
                XFree(name.value);
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

// Waits for the crash box on the screen and closes it with its OK button's key; false when none came.
bool CloseCrashBox()
{
    for (const auto until = std::chrono::steady_clock::now() + kEndBound; std::chrono::steady_clock::now() < until;) {
        if (const Window box = FindCrashBox())
            return KitTest::PressKeyIn(std::to_string(box), "Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// One run: a child as above, the fault sent to one of its threads (an index into those it tells), and what
// it left: death by the signal within the bound, the report's line and its file (and its box on the screen,
// closed by the test, when `realBox`).
void FaultOnce(const Kit::AppPartMakers& shell, const std::filesystem::path& folder, EMainThread main, int target,
               int run, bool realBox = false)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path errors = folder / "stderr.txt";
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || dup2(err, STDERR_FILENO) < 0)
            std::_Exit(8);
        RunFaultedApplication(shell, folder / "dumps", pipeFds[1], main, realBox);
    }
    close(pipeFds[1]);
    uint32_t threads[3] = {0, 0, 0};
    pollfd wait{pipeFds[0], POLLIN, 0};
    const bool told = poll(&wait, 1, static_cast<int>(std::chrono::milliseconds(kEndBound).count())) == 1 &&
                      read(pipeFds[0], threads, sizeof threads) == static_cast<ssize_t>(sizeof threads);
    close(pipeFds[0]);
    const uint32_t thread = threads[target];
    EXPECT_TRUE(told && thread != 0) << "the child did not tell its threads";
    if (told && thread != 0) {
        // Into the running loop, at a different moment each run.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 7 * run));
        EXPECT_EQ(syscall(SYS_tgkill, child, static_cast<pid_t>(thread), SIGSEGV), 0);
        if (realBox) {
            EXPECT_TRUE(CloseCrashBox()) << "no crash box on the screen";
        }
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kEndBound;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the process hung after the fault";
        return;
    }
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "status " << status << "\n" << text;
    EXPECT_NE(text.find("Crash dump saved to"), std::string::npos) << text;
    std::error_code missing;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "dumps", missing),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(AppTest, AFaultOnTheDecoderSoundOrMainLoopEndsInTheReportEveryTime)
{
    if (!KitTest::UnderXvfb(mDir.Path(), "AppTest.AFaultOnTheDecoderSoundOrMainLoopEndsInTheReportEveryTime", false))
        return;
    const struct {
        const char* mName;
        int mIndex;  // into the threads the child tells
    } targets[] = {{"music decoder", 1}, {"sound device", 2}, {"main", 0}};
    // The loop's runs are many: a hide through SDL hung in a few of them. With the display's lock held by the
    // main thread such a hide hangs every time, on any thread: one run each.
    const struct {
        EMainThread mMain;
        const char* mName;
        int mRuns;
    } mains[] = {{EMT_Loop, "the main loop runs", kRunsPerTarget}, {EMT_HoldDisplay, "the display's lock is held", 1}};
    // The box a player sees, while the main thread holds the display's lock (an SDL box in the crashed
    // process waited for it).
    {
        SCOPED_TRACE("music decoder thread while the display's lock is held, with the crash box on the screen");
        FaultOnce(mShellMakers, mDir.Path() / "run-box", EMT_HoldDisplay, 1, 0, true);
    }
    for (const auto& main : mains) {
        for (const auto& target : targets) {
            for (int run = 0; run < main.mRuns; ++run) {
                SCOPED_TRACE(std::string(target.mName) + " thread while " + main.mName + ", run " +
                             std::to_string(run));
                FaultOnce(mShellMakers,
                          mDir.Path() / ("run-" + std::to_string(main.mMain) + "-" + std::to_string(target.mIndex) +
                                         "-" + std::to_string(run)),
                          main.mMain, target.mIndex, run);
            }
        }
    }
}

}  // namespace
