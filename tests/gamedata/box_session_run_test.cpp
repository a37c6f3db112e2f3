// The built program while a box waits for the player, and as it reports a crash: a box of the running game (a level
// that does not load tells so, a failed check asks what to do) or the crash's box after a fault off the main
// thread. The session's end (SIGTERM, SIGHUP) ends the run at once and takes the box with it; a healthy run saves
// as it ends, a crashed one saves nothing and ends by its fault. A crashed copy, whose window is gone, answers no
// later start's hand-over. Faults on two threads at once, or one while the crash's box waits, end in the first
// one's whole report and its box, answered by the player. A box gives the player's answer whatever the program was
// started with, and nothing of it stays on the screen when its process ends.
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

using KitTest::WaitUntil;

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

// The crash reports in the installation's folder crashdumps.
std::vector<fs::path> CrashReports(const Installation& install)
{
    std::vector<fs::path> reports;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(install.Dir() / "crashdumps", error))
        reports.push_back(entry.path());
    return reports;
}

// What a crashed run left: one report, whole, told once on standard error with its path.
void ExpectOneWholeReport(const Installation& install, const std::string& errors)
{
    const std::string told = "Sorry, a serious error has occurred and game needs to shut down\nCrash dump saved to ";
    EXPECT_EQ(KitTest::Occurrences(errors, told), 1u) << errors;
    const std::vector<fs::path> reports = CrashReports(install);
    ASSERT_EQ(reports.size(), 1u) << errors;
    EXPECT_NE(errors.find(told + reports[0].string() + "\n"), std::string::npos) << errors;
    const std::string report = ReadFile(reports[0]);
    EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report;
    const size_t trace = report.find("Backtrace:\n");
    ASSERT_NE(trace, std::string::npos) << report;
    EXPECT_NE(report.find("zorvandel", trace), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with("\nEnd of report\n")) << report;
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

// SIGSEGV sent to two threads of the running program microseconds apart (the main thread and the sound thread, in
// both orders), with the box answering itself: the first fault's report is written whole and told, and the run ends
// by the signal. The second fault used to end the process at once, most runs with no report, a cut one or no word
// on standard error.
TEST(CrashRun, FaultsOnTwoThreadsAtOnceEndInTheFirstOnesWholeReport)
{
    for (const bool mainFirst : {true, false}) {
        SCOPED_TRACE(mainFirst ? "the main thread first" : "the sound thread first");
        Installation install;
        Installation::Run run(install, "run", "game", RLIM_INFINITY);
        ASSERT_TRUE(run.WaitFor(Installation::kReady)) << run.Errors();
        pid_t sound = 0;
        ASSERT_TRUE(WaitUntil([&] { return (sound = SoundDeviceThread(run.Pid())) != 0; })) << "no sound thread";
        const pid_t first = mainFirst ? run.Pid() : sound;
        const pid_t second = mainFirst ? sound : run.Pid();
        EXPECT_EQ(syscall(SYS_tgkill, run.Pid(), first, SIGSEGV), 0);
        EXPECT_EQ(syscall(SYS_tgkill, run.Pid(), second, SIGSEGV), 0);
        EXPECT_EQ(run.WaitExit(kEndBound), 128 + SIGSEGV) << run.Errors();
        ExpectOneWholeReport(install, run.Errors());
    }
}

// A second fault while the crash's box waits for the player: on the main thread, or another fault signal sent to the
// thread whose report the box tells. The box stays until the player closes it, and the run then ends by the first
// fault's signal, with one report. The second SIGSEGV ended the run at once and the box vanished; the SIGBUS stopped
// the reporting thread for good, and the run waited on after its box was closed.
TEST(BoxRun, ASecondFaultWhileTheCrashBoxWaitsLeavesTheBoxToThePlayer)
{
    KitTest::TempDir dir;
    if (!KitTest::UnderXvfb(dir.Path(), "BoxRun.ASecondFaultWhileTheCrashBoxWaitsLeavesTheBoxToThePlayer", false))
        return;
    KitTest::AdoptOrphans();
    const auto faultTwice = [](bool onTheReportingThread) {
        Installation install;
        Installation::Run run(install, "run", "game", RLIM_INFINITY, {}, {}, kOnTheScreen);
        ASSERT_TRUE(run.WaitFor(Installation::kReady)) << run.Errors();
        const pid_t reporting = SoundDeviceThread(run.Pid());
        CrashOffTheMainThread(run);
        if (onTheReportingThread)
            EXPECT_EQ(syscall(SYS_tgkill, run.Pid(), reporting, SIGBUS), 0);
        else
            EXPECT_EQ(syscall(SYS_tgkill, run.Pid(), run.Pid(), SIGSEGV), 0);
        // A second into the box, as the player reads it, the run and its box are still there.
        EXPECT_EQ(run.WaitExit(std::chrono::seconds(1)), -1) << run.Errors();
        const std::vector<std::string> boxes = KitTest::ServerWindowsTitled("Crash");
        ASSERT_EQ(boxes.size(), 1u) << run.Errors();
        EXPECT_TRUE(KitTest::PressKeyIn(boxes[0], "Return"));
        const int status = run.WaitExit(kEndBound);
        EXPECT_EQ(status, 128 + SIGSEGV) << run.Errors();
        if (status < 0) {
            kill(run.Pid(), SIGKILL);
            run.WaitExit();
        }
        ExpectOneWholeReport(install, run.Errors());
    };
    for (const bool onTheReportingThread : {false, true}) {
        SCOPED_TRACE(onTheReportingThread ? "SIGBUS to the reporting thread" : "SIGSEGV on the main thread");
        faultTwice(onTheReportingThread);
        ExpectNothingLeft();
    }
}

// A failed check of the running game asks the player in the "Fatal error" box (after the crash's box of its report),
// and the player's Ignore (its button is Escape's) goes on with the run: also when the program was started with
// SIGCHLD ignored, as a launcher may leave it (the kernel reaps the box's process, its exit status lost), or with
// every signal it can block blocked but the session's end. With SIGCHLD ignored the answer was the first button,
// Abort, which ended the run with status 1.
TEST(BoxRun, ThePlayersAnswerComesBackWhateverTheProgramWasStartedWith)
{
    KitTest::TempDir dir;
    if (!KitTest::UnderXvfb(dir.Path(), "BoxRun.ThePlayersAnswerComesBackWhateverTheProgramWasStartedWith", false))
        return;
    KitTest::AdoptOrphans();
    const auto answerIgnore = [](const std::function<void()>& inherited) {
        Installation install;
        const fs::path data = install.Dir() / "data";
        WriteFile(data / "user_tweaks.lua",
                  "Tweaks = { Language = \"english\", SkipMainMenu = true, StartupLevel = \"failed_check\" }\n");
        WriteFile(data / "levels" / "failed_check.lev", "Script = \"failed_check\",\n");
        WriteFile(data / "levels" / "failed_check.ld",
                  "Spheres = {},\n"
                  "Splines = { { Name = 'coll_wall', Lines = { { {-500,-500,0}, {500,-500,0}, {500,500,0}, "
                  "{-500,500,0}, Ids = {1,1,1,1} } } } }\n");
        // The check fails in play, some ticks after the level went live (a failure while it loads fails the start).
        WriteFile(data / "levels" / "failed_check.lua",
                  "function LevelScript()\n  for i = 1, 50 do\n    Update()\n  end\n  SetGameDifficulty(42)\n"
                  "  while true do\n    Update()\n  end\nend\n");
        Installation::Run run(install, "run", "game", RLIM_INFINITY, {}, inherited, kOnTheScreen);
        for (const char* caption : {"Crash", "Fatal error"}) {
            ASSERT_TRUE(run.WaitUntil([caption] { return KitTest::ServerWindowsTitled(caption).size() == 1; }))
                << caption << "\n" << run.Errors();
            const std::string box = KitTest::ServerWindowsTitled(caption)[0];
            const std::string key = std::string(caption) == "Crash" ? "Return" : "Escape";
            EXPECT_TRUE(KitTest::PressKeyIn(box, key));
            ASSERT_TRUE(run.WaitUntil([caption] { return KitTest::ServerWindowsTitled(caption).empty(); }))
                << caption << "\n" << run.Errors();
        }
        // The run goes on (Abort would end it with status 1) and ends as a session's end ends it.
        EXPECT_EQ(run.WaitExit(std::chrono::seconds(1)), -1) << run.Errors();
        EXPECT_EQ(run.Stop(), 0) << run.Errors();
        // A box the player answered is not printed as one that answered itself or was closed from outside.
        EXPECT_EQ(run.Errors().find("[message box] Fatal error"), std::string::npos) << run.Errors();
    };
    const struct {
        const char* Name;
        std::function<void()> Inherited;
    } starts[] = {
        {"SIGCHLD ignored", [] { ::signal(SIGCHLD, SIG_IGN); }},
        {"signals blocked",
         [] {
             sigset_t blocked;
             sigfillset(&blocked);
             sigdelset(&blocked, SIGTERM);
             ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
         }},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.Name);
        answerIgnore(start.Inherited);
        ExpectNothingLeft();
    }
}

// The process of a box of the running game (a level that does not load is told so) is killed or faults: the box goes
// from the screen and nothing of its process group is left; the game takes the box's close answer and runs on. SDL's
// box process stayed on the screen, an orphan whose buttons answered nobody, after the game had gone on and ended.
TEST(BoxRun, ABoxWhoseProcessEndsLeavesNothingOnTheScreen)
{
    KitTest::TempDir dir;
    if (!KitTest::UnderXvfb(dir.Path(), "BoxRun.ABoxWhoseProcessEndsLeavesNothingOnTheScreen", false))
        return;
    KitTest::AdoptOrphans();
    for (const int signal : {SIGKILL, SIGSEGV}) {
        SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGSEGV");
        Installation install;
        WriteFile(install.Dir() / "data" / "user_tweaks.lua",
                  "Tweaks = { Language = \"english\", SkipMainMenu = true, StartupLevel = \"no_such_level\" }\n");
        Installation::Run run(install, "run", "game", RLIM_INFINITY, {}, {}, kOnTheScreen);
        // The game's window and the box, both captioned with the game's name.
        ASSERT_TRUE(run.WaitUntil([] { return KitTest::ServerWindowsTitled("Zorvandel").size() == 2; }))
            << run.Errors();
        const int box = KitTest::BoxProcessOf(run.Pid());
        ASSERT_NE(box, 0);
        ASSERT_EQ(kill(box, signal), 0);
        EXPECT_TRUE(WaitUntil([] { return KitTest::ServerWindowsTitled("Zorvandel").size() == 1; }))
            << "the box stayed on the screen";
        // Nothing but the program: an orphan of the box would be this process's child now.
        const auto othersThanTheProgram = [&run] {
            std::vector<int> children = KitTest::ChildProcesses();
            std::erase(children, run.Pid());
            return children;
        };
        WaitUntil([&] { return othersThanTheProgram().empty(); }, std::chrono::seconds(10));
        EXPECT_EQ(othersThanTheProgram(), std::vector<int>{});
        EXPECT_EQ(run.Stop(), 0) << run.Errors();
        ExpectNothingLeft();
    }
}
