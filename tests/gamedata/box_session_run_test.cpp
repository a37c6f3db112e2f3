// The built program on a virtual X server while a box waits for the player: a box of the running game (a level
// that does not load tells so) or the crash's box after a fault off the main thread. The session's end (SIGTERM,
// SIGHUP) ends the run at once and takes the box with it; a healthy run saves as it ends, a crashed one saves
// nothing and ends by its fault. A crashed copy, whose window is gone, answers no later start's hand-over.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "support/xvfb_run.h"
#include "tests/gamedata/installation.h"

namespace {

namespace fs = std::filesystem;

using GameDataTest::InodeOf;
using GameDataTest::Installation;
using GameDataTest::ReadFile;
using GameDataTest::WriteFile;

// A session's end is answered within this (the exit saves and the teardown of a sanitized build included).
constexpr auto kEndBound = std::chrono::seconds(60);

// The program on the X server's screen, its boxes shown to the player.
const std::map<std::string, std::string> kOnTheScreen = {{"SDL_VIDEODRIVER", "x11"}, {"KIT_MESSAGEBOX_ANSWER", ""}};

// Waits until the condition holds (checked every 50 ms); false when it did not within the patience.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::seconds patience = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The kernel's id of the program's sound device thread (SDL names it "SDLAudioP<n>"): a thread off the main one
// that runs as long as the program; 0 while there is none.
pid_t SoundDeviceThread(pid_t program)
{
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(program) + "/task", error))
        if (KitTest::ReadProcFile(task.path() / "comm").rfind("SDLAudioP", 0) == 0)
            return static_cast<pid_t>(std::stol(task.path().filename().string()));
    return 0;
}

// Faults the running program off its main thread, as a fault on its sound thread does, and waits for the crash's
// box on the screen.
void CrashOffTheMainThread(const Installation::Run& program)
{
    pid_t thread = 0;
    ASSERT_TRUE(WaitUntil([&] { return (thread = SoundDeviceThread(program.Pid())) != 0; })) << "no sound thread";
    ASSERT_EQ(syscall(SYS_tgkill, program.Pid(), thread, SIGSEGV), 0);
    ASSERT_TRUE(WaitUntil([] { return !KitTest::ServerWindowsTitled("Crash").empty(); })) << program.Errors();
}

// Nothing of the program is left: no box on the screen, no process it started (what goes with the program's end
// may take a moment, more on a busy machine).
void ExpectNothingLeft()
{
    WaitUntil([] {
        return KitTest::ChildProcesses().empty() && KitTest::ServerWindowsTitled("Crash").empty() &&
               KitTest::ServerWindowsTitled("Zorvandel").empty();
    });
    for (const int left : KitTest::ChildProcesses()) {
        ADD_FAILURE() << "a process outlived the program: " << KitTest::ReadProcFile("/proc/" + std::to_string(left) + "/cmdline");
        kill(left, SIGKILL);
    }
    EXPECT_TRUE(KitTest::ServerWindowsTitled("Crash").empty());
    EXPECT_TRUE(KitTest::ServerWindowsTitled("Zorvandel").empty());
}

}  // namespace

// The session ends (SIGTERM: a logout; SIGHUP: the terminal closed) while a box waits, on the game's main thread or
// as the crash's box: the run ends within the bound and its box with it. The healthy run writes its exit saves
// ("InProgress" 0); the crashed one writes no settings and no profile (the crash's mute never reaches the
// settings, "InProgress" stays 1) and ends by its fault's signal. Each used to wait for the box: the main thread's
// box held the signal unanswered, the crashed run saved the mute and then waited for its faulted thread.
TEST(BoxRun, ASessionEndWhileABoxWaitsEndsTheRunAndItsBox)
{
    KitTest::TempDir dir;
    if (!KitTest::UnderXvfb(dir.Path(), "BoxRun.ASessionEndWhileABoxWaitsEndsTheRunAndItsBox", false))
        return;
    KitTest::AdoptOrphans();
    // One case; a failed step ends the case alone. The program is gone when it returns: what it left is looked
    // for, and taken away, before the next.
    const auto endWhileABoxWaits = [](bool crash, int signal) {
        Installation install;
        // A level that does not load is told in a box on the main thread, and the player is back at the menu.
        if (!crash)
            WriteFile(install.Dir() / "data" / "user_tweaks.lua",
                      "Tweaks = { Language = \"english\", SkipMainMenu = true, StartupLevel = \"no_such_level\" }\n");
        Installation::Run run(install, "run", "game", RLIM_INFINITY, {}, {}, kOnTheScreen);
        ASSERT_TRUE(run.WaitFor(Installation::kReady)) << run.Errors();
        const fs::path profile = install.WriteFolder() / "profile.lua";
        std::string settingsBefore;
        std::string profileBefore;
        ino_t settingsInode = 0;
        ino_t profileInode = 0;
        if (crash) {
            CrashOffTheMainThread(run);
            settingsBefore = ReadFile(install.SettingsFile());
            settingsInode = InodeOf(install.SettingsFile());
            profileBefore = ReadFile(profile);
            profileInode = InodeOf(profile);
        } else {
            // The game's window and the box, both captioned with the game's name.
            ASSERT_TRUE(WaitUntil([] { return KitTest::ServerWindowsTitled("Zorvandel").size() == 2; }))
                << run.Errors();
        }
        kill(run.Pid(), signal);
        const int status = run.WaitExit(kEndBound);
        EXPECT_EQ(status, crash ? 128 + SIGSEGV : 0) << run.Errors();
        if (status < 0) {
            kill(run.Pid(), SIGKILL);
            run.WaitExit();
        }
        const std::string settings = ReadFile(install.SettingsFile());
        if (crash) {
            EXPECT_EQ(settings, settingsBefore);
            EXPECT_EQ(InodeOf(install.SettingsFile()), settingsInode);
            EXPECT_NE(settings.find("\"InProgress\"=dword:00000001"), std::string::npos) << settings;
            EXPECT_EQ(ReadFile(profile), profileBefore);
            EXPECT_EQ(InodeOf(profile), profileInode);
            EXPECT_NE(run.Errors().find("Crash dump saved to"), std::string::npos) << run.Errors();
        } else {
            EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
        }
    };
    for (const bool crash : {false, true}) {
        for (const int signal : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(crash ? "the crash's box" : "a box of the game") + ", " +
                         (signal == SIGTERM ? "SIGTERM" : "SIGHUP"));
            endWhileABoxWaits(crash, signal);
            ExpectNothingLeft();
        }
    }
}

// While the crash's box of a fault off the main thread is up (the window gone), the player starts the program
// again: the crashed copy never shows its window again, and the new start is told that the other copy does not
// answer, with status 1. The crashed copy used to take the hand-over: the new start ended with status 0 and the
// crashed window came back over the box, frozen.
TEST(BoxRun, ACrashedCopyTakesNoHandOver)
{
    KitTest::TempDir dir;
    if (!KitTest::UnderXvfb(dir.Path(), "BoxRun.ACrashedCopyTakesNoHandOver", false))
        return;
    KitTest::AdoptOrphans();
    Installation install;
    Installation::Run crashed(install, "run", "crashed", RLIM_INFINITY, {}, {}, kOnTheScreen);
    ASSERT_TRUE(crashed.WaitFor(Installation::kReady)) << crashed.Errors();
    CrashOffTheMainThread(crashed);
    const std::string visible = "xdotool search --onlyvisible --pid " + std::to_string(crashed.Pid());
    ASSERT_EQ(KitTest::CommandOutput(visible), "");

    // The new start's own box answers itself: its words are on standard error.
    std::map<std::string, std::string> again = kOnTheScreen;
    again["KIT_MESSAGEBOX_ANSWER"] = "ok";
    Installation::Run second(install, "run", "second", RLIM_INFINITY, {}, {}, again);
    EXPECT_EQ(second.WaitExit(), 1) << second.Errors();
    EXPECT_NE(second.Errors().find("Another copy of Zorvandel holds these folders but does not answer"),
              std::string::npos)
        << second.Errors();
    // The crashed copy's loop would have shown its window within a pass.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(KitTest::CommandOutput(visible), "");

    EXPECT_EQ(crashed.Stop(), 128 + SIGSEGV) << crashed.Errors();
    ExpectNothingLeft();
}
