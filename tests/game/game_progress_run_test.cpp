// The whole program around the player's progress: a damaged profile (one far too large, one with a NUL byte among
// them) kept aside with one message in the game's own box (at a playback's end, in the system's) and a clean next
// start, one the program may not read told and left alone, a profile whose load the program's end stops kept as it
// is, a pilot kept when the program is killed right after making it, the level select's speed kept when the
// program ends while the screen is open, a new data revision starting from the pilots of the one before, saves
// into a read-only folder and onto a full disk told to the player once, one the game would write back past its bound
// kept and told, and a file server's block that is not this user's own ignored.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/widgets/button_widget.h"
#include "framework/widgets/list_widget.h"
#include "framework/widgets/widget.h"
#include "game_fixture.h"
#include "platform/end_session.h"
#include "platform/window_test_hooks.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/level_load.h"
#include "space/flow/player_profile.h"
#include "space/foundation/file_server.h"
#include "space/ui/custom_widget.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_slider.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/main_menu.h"
#include "support/colliding_strings.h"
#include "support/fake_file_server.h"
#include "support/test_support.h"
#include "support/watchdog.h"
#include "support/window_inject.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

constexpr int kReturn = 0x0D;
const char* const kToldPrefix = "Message to the player: ";

using KitTest::ReadFile;

// A profile with one pilot, as the game writes its first block.
std::string ProfileWith(const std::string& pilot)
{
    return "Users =\n{\n\tLastActive = 0;\n\t{\n\t\tName = \"" + pilot + "\";\n\t}\n};";
}

fs::path ProductFolder(const GameHarness& game)
{
    return game.UserDataFolder() / "KezGames" / "Zorvandel";
}

// The write folder of the fixture's revision "12 beta".
fs::path WriteFolderOf(const GameHarness& game)
{
    return ProductFolder(game) / "v4701-12-beta";
}

void WriteGame(GameHarness& game)
{
    GameTest::WriteMinimalGame(game);
    game.WriteData("messagebox.xml", GameTest::RepositoryData("messagebox.xml"));
}

// What one run showed: the game's message boxes opened (each counted once) and the pilots at its end.
struct SSeen {
    int Boxes = 0;
    int Users = -1;
    std::string FirstUser;
};

// Closes the run `length` updates after the main menu is up over the live menu level; `atMenu` runs at
// each update from then on with the updates since. A message box of the game is answered with its "ok"
// button 5 updates after it opens, as a player reading it would.
void RunMenu(GameHarness& game, SSeen& seen, int length, std::function<void(CGameApp&, int)> atMenu = {})
{
    auto menuAt = std::make_shared<int>(-1);
    auto lastBox = std::make_shared<Kit::Widget*>(nullptr);
    auto boxAt = std::make_shared<int>(-1);
    game.CloseWhen([&seen, menuAt, lastBox, boxAt, length, atMenu](CGameApp& app) {
        auto* box = dynamic_cast<CCustomDialog*>(app.GetDialog(EDI_MessageBox));
        if (box && box != *lastBox) {
            ++seen.Boxes;
            *boxAt = app.Clock().UpdateCount();
        }
        *lastBox = box;
        if (box && app.Clock().UpdateCount() == *boxAt + 5)
            if (Kit::ButtonWidget* ok = box->GetButton("ok"))
                GameHarness::ClickMiddleOf(app, *ok);
        if (*menuAt < 0 && app.mMainMenu && app.GetBoard()->GetLoadState() == ELS_Live)
            *menuAt = app.Clock().UpdateCount();
        if (*menuAt < 0)
            return false;
        const int since = app.Clock().UpdateCount() - *menuAt;
        if (atMenu)
            atMenu(app, since);
        seen.Users = PlayerProfile::GetUserCount();
        seen.FirstUser = seen.Users > 0 ? PlayerProfile::GetUser(0).User->Name : std::string();
        return since >= length;
    });
    game.SetUpdateLimit(3000);
}

// Types a new pilot's name into the menu as a player does, starting `at` updates after the menu is up:
// a click on the new-pilot row, the name, Return. The pilot exists from at + 15 on. The fixture's font
// has the letters of "Hello" only; the name box refuses the others.
void TypePilot(CGameApp& app, int since, int at, const std::string& name)
{
    if (since == at) {
        auto* menu = dynamic_cast<CMainMenu2*>(app.GetDialog(EDI_MainMenu));
        Kit::ListWidget* list = menu ? menu->ProfileList() : nullptr;
        if (!list)
            return;
        const Kit::Point corner = list->GetAbsPos();
        const int row = PlayerProfile::GetUserCount();
        GameHarness::ClickAt(app, corner.mX + list->mWidth / 2, corner.mY + 10 + row * FrontEnd::RowHeight(list));
    }
    if (since == at + 5)
        Platform::Inject::PushText(app.GetMainWindow(), name);
    if (since == at + 10) {
        Platform::Inject::PushKey(app.GetMainWindow(), kReturn, true);
        Platform::Inject::PushKey(app.GetMainWindow(), kReturn, false);
    }
}

// A fork of this process runs `body` with its standard error into a pipe; gives the exit status (128 + the
// signal for a killed child) and what it wrote there. The child never returns into the test.
struct SChild {
    int Status = -1;
    std::string Errors;
};

SChild RunInChild(const std::function<int()>& body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[1]);
        std::_Exit(body());
    }
    ::close(pipeFds[1]);
    SChild child;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        if (n > 0)
            child.Errors.append(chunk, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return child;
    child.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return child;
}

TEST(GameProgressRun, ADamagedProfileIsKeptAsideToldOnceAndTheNextStartIsClean)
{
    const std::string whole = ProfileWith("Ann");
    struct SCase {
        const char* Name;
        std::string Bytes;
    };
    static const char kGarbage[] = "\x89PNG\r\n\x1a\n\0\0\xff\xfe garbage";
    const SCase cases[] = {
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"garbage", std::string(kGarbage, sizeof kGarbage - 1)},
        {"syntax error", whole + "\nDelUsers = { ,, };"},
        {"empty", ""},
        // A few bytes that crashed every start (the pattern matcher recursing until the stack overflows), hung
        // it (its exponential backtracking) or took gigabytes, through the string methods.
        {"pattern recursion", "local p=(\"a?\"):rep(1000000) local s=(\"a\"):rep(1000000) local r=s:find(p)"},
        {"pattern backtracking", "local s=(\"a\"):rep(40) local p=(\"a?\"):rep(40)..s local r=s:find(p)"},
        {"huge string", "local s=(\"x\"):rep(2147483647)"},
        // 13.6 MB of string constants that Lua's string hash cannot tell apart: its parse alone held the start for
        // minutes, and a termination request was answered only after it.
        {"colliding constants", whole + "\nlocal t = {" + KitTest::CollidingStringConstants(200000) + "}"},
        // Read up to the NUL, it loaded without its score tables, and the exit save dropped the player's best.
        {"a NUL byte", whole + std::string(1, '\0') + "\nHiscores =\n{\n};"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        KitTest::Watchdog watchdog(60, std::string("the starts with the damaged profile of ") + c.Name);
        GameHarness game;
        WriteGame(game);
        const fs::path folder = WriteFolderOf(game);
        fs::create_directories(folder);
        std::ofstream(folder / "profile.lua", std::ios::binary) << c.Bytes;

        SSeen seen;
        RunMenu(game, seen, 20);
        EXPECT_EQ(game.Run(), 0);
        EXPECT_TRUE(ReadFile(folder / "profile.lua.bad") == c.Bytes) << "kept aside changed";
        EXPECT_EQ(seen.Boxes, 1);
        EXPECT_EQ(seen.Users, 0);
        const std::string told = std::string(kToldPrefix) +
                                 "Your profile file was damaged. It is kept as profile.lua.bad, and a fresh profile starts.";
        EXPECT_EQ(KitTest::Occurrences(game.Log(), told), 1u) << game.Log();
        // No crash box, no fatal box, no failed check, no crash report.
        EXPECT_TRUE(game.MessageBoxes().empty()) << game.MessageBoxes().front();
        EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
        EXPECT_FALSE(fs::exists(folder / "crashdumps"));

        // The next start reads the fresh profile: nothing is told and nothing more kept aside.
        game.ClearScript();
        SSeen next;
        RunMenu(game, next, 20);
        EXPECT_EQ(game.Run(), 0);
        EXPECT_EQ(next.Boxes, 0);
        EXPECT_EQ(game.Log().find(kToldPrefix), std::string::npos) << game.Log();
        EXPECT_FALSE(fs::exists(folder / "profile.lua.bad1"));
        EXPECT_TRUE(ReadFile(folder / "profile.lua.bad") == c.Bytes) << "kept aside changed";
    }
}

// A profile edited by hand that the game reads, being within the bound, but that it writes back past the bound: the
// records of its one pilot's 10,000 levels, written compactly, take some 250 KB, and 1.2 MB as the game writes
// them, and there is no deleted pilot to forget. The exit save fails and the player is told so once, the file stays
// as it was, and the next start reads the pilot from it. That save wrote the text past the bound and told nothing,
// and the next start called the profile damaged and kept it aside.
TEST(GameProgressRun, AProfileTheGameCannotWriteBackWithinItsBoundIsKeptAndTold)
{
    std::string edited = "Users={LastActive=0;{Name=\"Ann\";";
    for (int i = 0; i < 10000; ++i)
        edited += "{Level=\"l" + std::to_string(100000 + i) + "\";Score=1},";
    edited += "}}";
    ASSERT_LT(edited.size(), PlayerProfile::kMaxProfileBytes);
    const std::string told = "Zorvandel: Your progress cannot be saved.";
    GameHarness game;
    WriteGame(game);
    const fs::path folder = WriteFolderOf(game);
    fs::create_directories(folder);
    std::ofstream(folder / "profile.lua", std::ios::binary) << edited;
    for (const char* run : {"the first start", "the next start"}) {
        SCOPED_TRACE(run);
        game.ClearScript();
        SSeen seen;
        RunMenu(game, seen, 5);
        EXPECT_EQ(game.Run(), 0);
        EXPECT_EQ(seen.Boxes, 0);
        EXPECT_EQ(seen.FirstUser, "Ann");
        EXPECT_TRUE(ReadFile(folder / "profile.lua") == edited) << "the profile changed";
        EXPECT_FALSE(fs::exists(folder / "profile.lua.bad"));
        EXPECT_EQ(game.MessageBoxes(), std::vector<std::string>{told});
        EXPECT_NE(game.Log().find("Cannot save the profiles: the live pilots, the tables and the level information "
                                  "alone are larger than any profile the game reads back"),
                  std::string::npos)
            << game.Log();
    }
}

// A profile the program may not read (another user's file: its open refused; a failing disk: a read that fails
// part way) is told once in the game's box with the system's reason, and left as it is: neither kept aside nor
// replaced by the exit save. The start after the fault reads its pilot.
TEST(GameProgressRun, AProfileThatCannotBeReadIsToldAndKept)
{
    for (const KitTest::SUnreadableFile& c : KitTest::kUnreadableFiles) {
        SCOPED_TRACE(c.Name);
        GameHarness game;
        WriteGame(game);
        const fs::path folder = WriteFolderOf(game);
        fs::create_directories(folder);
        std::ofstream(folder / "profile.lua", std::ios::binary) << ProfileWith("Ann");
        {
            KitTest::ScopedReadFault fault("profile.lua", c.Fault);
            SSeen seen;
            RunMenu(game, seen, 20);
            EXPECT_EQ(game.Run(), 0);
            EXPECT_EQ(seen.Boxes, 1);
            EXPECT_EQ(seen.Users, 0);
            const std::string told = std::string(kToldPrefix) + "Your profile profile.lua cannot be read (" + c.Reason +
                                     "). It stays as it is; nothing is saved in this game.";
            EXPECT_EQ(KitTest::Occurrences(game.Log(), told), 1u) << game.Log();
            EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
        }
        EXPECT_EQ(ReadFile(folder / "profile.lua"), ProfileWith("Ann"));
        EXPECT_FALSE(fs::exists(folder / "profile.lua.bad"));

        game.ClearScript();
        SSeen next;
        RunMenu(game, next, 20);
        EXPECT_EQ(game.Run(), 0);
        EXPECT_EQ(next.Boxes, 0);
        EXPECT_EQ(next.FirstUser, "Ann");
    }
}

// The program is asked to end (SIGTERM) while it loads a profile that would run for minutes within the limits
// of data: the run ends at its first message pump, and the profile stays as it was, neither kept aside nor
// replaced by the exit save.
TEST(GameProgressRun, ATerminationWhileTheProfileLoadsEndsTheRunAndKeepsTheProfile)
{
    GameHarness game;
    WriteGame(game);
    const fs::path folder = WriteFolderOf(game);
    fs::create_directories(folder);
    const std::string slow = ProfileWith("Ann") +
                             "\nlocal s = \"x\" for i = 1, 20 do s = s .. s end for i = 1, 1e9 do local t = s .. s end";
    std::ofstream(folder / "profile.lua", std::ios::binary) << slow;
    SSeen seen;
    RunMenu(game, seen, 20);
    Platform::WindowTestSeam::RaiseEndSession();
    EXPECT_EQ(game.Run(), 0);
    EXPECT_FALSE(Platform::EndSessionRequested());
    EXPECT_EQ(seen.Users, -1);  // the menu never came
    EXPECT_EQ(ReadFile(folder / "profile.lua"), slow);
    EXPECT_FALSE(fs::exists(folder / "profile.lua.bad"));
    EXPECT_NE(game.Log().find("The program was asked to end while the profile file"), std::string::npos) << game.Log();
    EXPECT_TRUE(game.MessageBoxes().empty()) << game.MessageBoxes().front();
    EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
}

TEST(GameProgressRun, APilotMadeInTheMenuSurvivesTheProgramKilledRightAfter)
{
    GameHarness game;
    WriteGame(game);
    const SChild child = RunInChild([&game] {
        SSeen seen;
        RunMenu(game, seen, 100, [](CGameApp& app, int since) {
            TypePilot(app, since, 10, "Hello");
            // Killed in the update after the pilot appeared: no exit save, no clean-up.
            if (since > 10 && PlayerProfile::GetUserCount() == 1)
                std::_Exit(0);
        });
        static_cast<void>(game.Run());
        return 1;
    });
    ASSERT_EQ(child.Status, 0) << child.Errors;

    SSeen seen;
    RunMenu(game, seen, 5);
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(seen.Users, 1);
    EXPECT_EQ(seen.FirstUser, "Hello");
}

// Clicks the main menu's "play" (the active pilot's level select) as the mouse does; false without it.
bool ClickPlay(CGameApp& app)
{
    auto* menu = dynamic_cast<CCustomDialog*>(app.GetDialog(EDI_MainMenu));
    Kit::Widget* play = menu ? menu->FindControl("play") : nullptr;
    if (!play)
        return false;
    GameHarness::ClickMiddleOf(app, *play);
    return true;
}

// The level select's speed slider, null while the screen is not open.
CSlider* LevelSelectSpeed(CGameApp& app)
{
    auto* select = dynamic_cast<CLevelSelectDialog*>(app.GetDialog(EDI_LevelSelect));
    return select ? select->SpeedSlider() : nullptr;
}

// The speed slider of the level select clicked at 60 % of its width (the thumb jumps there), and the
// program ended while the screen is still open: its window closed (the window manager's close button), or killed
// at once (no exit save at all). The next start's slider shows the speed chosen. Stored only when the screen
// ended, the speed was lost either way: the new pilot's slowest step came back.
TEST(GameProgressRun, TheSpeedChosenInTheLevelSelectIsKeptHoweverTheProgramEnds)
{
    struct SCase {
        const char* Name;
        bool Killed;
    };
    for (const SCase& c : {SCase{"window closed", false}, SCase{"killed", true}}) {
        SCOPED_TRACE(c.Name);
        GameHarness game;
        WriteGame(game);
        // The child's exit status is the step the slider showed once moved (0 when something failed).
        const SChild child = RunInChild([&game, &c] {
            SSeen seen;
            int chosen = 0;
            RunMenu(game, seen, 90, [&chosen, &c](CGameApp& app, int since) {
                TypePilot(app, since, 10, "Hello");
                if (since == 40)
                    ClickPlay(app);
                CSlider* slider = LevelSelectSpeed(app);
                // Still open as the window closes.
                if (since == 90 && !slider)
                    chosen = 0;
                if (!slider)
                    return;
                if (since == 60) {
                    const Kit::Point at = slider->GetAbsPos();
                    GameHarness::ClickAt(app, at.mX + slider->mWidth * 6 / 10, at.mY + slider->mHeight / 2);
                }
                if (since == 70) {
                    chosen = slider->GetStep();
                    if (c.Killed)
                        std::_Exit(chosen);
                }
            });
            return game.Run() == 0 ? chosen : 0;
        });
        const int chosen = child.Status;
        ASSERT_GT(chosen, 1) << child.Errors;
        ASSERT_LT(chosen, CLevelSelectDialog::kSpeedSteps) << child.Errors;

        SSeen seen;
        int shown = -1;
        RunMenu(game, seen, 30, [&shown](CGameApp& app, int since) {
            if (since == 5)
                ClickPlay(app);
            if (CSlider* slider = LevelSelectSpeed(app))
                shown = slider->GetStep();
        });
        EXPECT_EQ(game.Run(), 0);
        EXPECT_EQ(shown, chosen);
    }
}

TEST(GameProgressRun, ANewDataRevisionStartsFromACopyOfTheNewestEarlierProfile)
{
    GameHarness game;
    WriteGame(game);
    const fs::path product = ProductFolder(game);
    // Revision 11 of this profile text is the newest below 12; the others are another profile text, a later
    // revision, an older one, and a folder without a profile.
    const std::pair<const char*, const char*> folders[] = {
        {"v4701-9-beta", "Nine"}, {"v4701-11-beta", "Eleven"}, {"v4701-11", "Plain"},
        {"v4701-13-beta", "Thirteen"}, {"v4701-11-betamax", "Max"}};
    for (const auto& [name, pilot] : folders) {
        fs::create_directories(product / name);
        std::ofstream(product / name / "profile.lua", std::ios::binary) << ProfileWith(pilot);
    }
    fs::create_directories(product / "v4701-10-beta");

    SSeen seen;
    RunMenu(game, seen, 5);
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(seen.Users, 1);
    EXPECT_EQ(seen.FirstUser, "Eleven");
    EXPECT_NE(game.Log().find("(INFO) No profile for this data revision yet: copied the one of revision 11 from '" +
                              (product / "v4701-11-beta" / "profile.lua").string() + "'"),
              std::string::npos)
        << game.Log();
    // Copied, not moved: the earlier folder keeps its file as it was.
    EXPECT_EQ(ReadFile(product / "v4701-11-beta" / "profile.lua"), ProfileWith("Eleven"));

    // Once the folder has its own profile, nothing is copied again.
    std::ofstream(product / "v4701-11-beta" / "profile.lua", std::ios::binary) << ProfileWith("Changed");
    game.ClearScript();
    RunMenu(game, seen, 5);
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(seen.FirstUser, "Eleven");
    EXPECT_EQ(game.Log().find("No profile for this data revision yet"), std::string::npos);
}

// Makes the folder and what is in it read-only for this process: a read-only view of it in a mount namespace
// of its own for root (whom file modes do not stop), the modes for anyone else. Call in a child only.
bool MakeReadOnly(const fs::path& folder)
{
    if (::geteuid() != 0) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::remove);
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
        return true;
    }
    const char* path = folder.c_str();
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(path, path, nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Runs the game in a child until the menu has been up 80 updates, two pilots typed on the way (a message box
// that comes is answered before the next typing): the game's exit
// code, or 77 when `prepare` failed. The child's standard error ends with "boxes=<message boxes opened>
// users=<pilots>".
SChild RunMakingTwoPilots(GameHarness& game, const std::function<bool()>& prepare)
{
    return RunInChild([&game, &prepare] {
        if (!prepare())
            return 77;
        game.ClearScript();
        SSeen seen;
        RunMenu(game, seen, 80, [](CGameApp& app, int since) {
            TypePilot(app, since, 15, "Hello");
            TypePilot(app, since, 50, "Hole");
        });
        const int code = game.Run();
        std::fprintf(stderr, "boxes=%d users=%d\n", seen.Boxes, seen.Users);
        return code;
    });
}

TEST(GameProgressRun, SavesIntoAReadOnlyFolderAreToldOnceAndTheLogGoesToStandardError)
{
    GameHarness game;
    WriteGame(game);
    SSeen first;
    RunMenu(game, first, 5);
    ASSERT_EQ(game.Run(), 0);
    const fs::path folder = WriteFolderOf(game);
    const std::string before = ReadFile(folder / "profile.lua");
    ASSERT_FALSE(before.empty());

    const SChild child = RunMakingTwoPilots(game, [&folder] { return MakeReadOnly(folder); });
    if (child.Status == 77)
        GTEST_SKIP() << "no read-only view of the write folder can be made here";
    EXPECT_EQ(child.Status, 0) << child.Errors;
    EXPECT_NE(child.Errors.find("Cannot write the log file " + (folder / "space_log.txt").string()), std::string::npos)
        << child.Errors;
    EXPECT_EQ(KitTest::Occurrences(child.Errors, std::string(kToldPrefix) + "Your progress cannot be saved: its folder is read-only."), 1u)
        << child.Errors;
    EXPECT_GE(KitTest::Occurrences(child.Errors, "(ERROR) Cannot save the profiles"), 3u) << child.Errors;
    EXPECT_NE(child.Errors.find("boxes=1 users=2"), std::string::npos) << child.Errors;
    if (::geteuid() != 0)
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(ReadFile(folder / "profile.lua"), before);
}

// A file-size limit of nothing stands for a full disk: every write that would grow a file fails (SIGXFSZ
// ignored, as its default ends the process).
TEST(GameProgressRun, SavesOntoAFullDiskAreToldOnceAndTheLogGoesToStandardError)
{
    GameHarness game;
    WriteGame(game);
    const SChild child = RunMakingTwoPilots(game, [] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
        limit.rlim_cur = 0;
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    });
    ASSERT_NE(child.Status, 77) << "no file-size limit can be set";
    EXPECT_EQ(child.Status, 0) << child.Errors;
    EXPECT_NE(child.Errors.find("The log file stopped taking lines"), std::string::npos) << child.Errors;
    EXPECT_EQ(KitTest::Occurrences(child.Errors, std::string(kToldPrefix) + "Your progress cannot be saved: the disk is full."), 1u)
        << child.Errors;
    EXPECT_GE(KitTest::Occurrences(child.Errors, "(ERROR) Cannot save the profiles"), 3u) << child.Errors;
    EXPECT_NE(child.Errors.find("boxes=1 users=2"), std::string::npos) << child.Errors;
    EXPECT_FALSE(fs::exists(WriteFolderOf(game) / "profile.lua"));
}

// A demo recorded where the progress was saved, played where it cannot be (the data home is a file): the
// playback shows no box that the recorded run did not have, so that the recorded clicks make the second pilot
// as they did, and it follows its recording to its close with status 0; the log keeps the notice. The box took
// the second pilot's clicks, and the playback went on away from its recording (with the kept demos it stopped
// advancing at the main menu for good).
TEST(GameProgressRun, APlaybackWhoseProgressCannotBeSavedFollowsItsRecording)
{
    GameHarness game;
    WriteGame(game);
    const fs::path demo = game.UserDataFolder().parent_path() / "pilots.dmo";
    SSeen recorded;
    RunMenu(game, recorded, 80, [](CGameApp& app, int since) {
        TypePilot(app, since, 15, "Hello");
        TypePilot(app, since, 50, "Hole");
    });
    ASSERT_EQ(game.Run({"-record", "-demofile=" + demo.string()}), 0);
    ASSERT_EQ(recorded.Users, 2);
    const int updates = game.Updates();

    const SChild child = RunInChild([&game, &demo, updates] {
        fs::rename(game.UserDataFolder(), game.UserDataFolder().string() + " saved");
        std::ofstream(game.UserDataFolder()) << "not a folder";
        game.ClearScript();
        SSeen played;
        RunMenu(game, played, 10000);
        const int code = game.Run({"-play", "-demofile=" + demo.string()});
        std::fprintf(stderr, "boxes=%d users=%d ended=%d\n", played.Boxes, played.Users,
                     game.Updates() == updates ? 1 : 0);
        return code;
    });
    EXPECT_EQ(child.Status, 0) << child.Errors;
    EXPECT_NE(child.Errors.find("boxes=0 users=2 ended=1"), std::string::npos) << child.Errors;
    EXPECT_EQ(KitTest::Occurrences(child.Errors, "Not shown while a demo plays: Your progress cannot be saved."), 1u) << child.Errors;
    EXPECT_EQ(child.Errors.find("The demo stopped"), std::string::npos) << child.Errors;
}

// A damaged profile met by a demo's playback is kept aside as at any start, and the playback follows its recording
// (made on a fresh profile, as the one kept aside leaves) without a box of the game; the player is told when it
// ends, in the system's box, and no later start tells it again. The notice was only logged: no start ever said
// that the profile had been set aside.
TEST(GameProgressRun, ADamagedProfileMetByAPlaybackIsToldWhenItEnds)
{
    GameHarness game;
    WriteGame(game);
    const fs::path demo = game.UserDataFolder().parent_path() / "menu.dmo";
    SSeen recorded;
    RunMenu(game, recorded, 40);
    ASSERT_EQ(game.Run({"-record", "-demofile=" + demo.string()}), 0);
    const int updates = game.Updates();

    const fs::path folder = WriteFolderOf(game);
    const std::string damaged = ProfileWith("Ann").substr(0, 20);
    std::ofstream(folder / "profile.lua", std::ios::binary | std::ios::trunc) << damaged;
    game.ClearScript();
    SSeen played;
    RunMenu(game, played, 10000);
    EXPECT_EQ(game.Run({"-play", "-demofile=" + demo.string()}), 0);
    EXPECT_EQ(played.Boxes, 0);
    EXPECT_EQ(game.Updates(), updates) << "the playback left its recording";
    EXPECT_EQ(ReadFile(folder / "profile.lua.bad"), damaged);
    const std::string notice = "Your profile file was damaged. It is kept as profile.lua.bad, and a fresh profile starts.";
    EXPECT_EQ(KitTest::Occurrences(game.Log(), "Not shown while a demo plays: " + notice), 1u) << game.Log();
    ASSERT_EQ(game.MessageBoxes().size(), 1u);
    EXPECT_NE(game.MessageBoxes()[0].find(notice), std::string::npos) << game.MessageBoxes()[0];

    game.ClearScript();
    SSeen next;
    RunMenu(game, next, 20);
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(next.Boxes, 0);
    EXPECT_TRUE(game.MessageBoxes().empty()) << game.MessageBoxes().front();
}

// A block that another user may write (or that another user made) could serve a tweaks.lua that runs anything:
// the game ignores it, says why in its log, and reads its files from the data folder.
TEST(GameProgressRun, AFileServerBlockNotThisUsersOwnIsIgnored)
{
    struct SCase {
        const char* Name;
        bool NeedsRoot;
        const char* Reason;
    };
    const SCase cases[] = {
        {"others may write", false, "is writable by other users (mode 0666)"},
        {"another owner", true, "is owned by user 65534, not by this user (0)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && ::geteuid() != 0) {
            std::printf("skipped '%s': only root can give a block to another user\n", c.Name);
            continue;
        }
        GameHarness game;
        WriteGame(game);
        const fs::path marker = game.UserDataFolder().parent_path() / "served_tweaks_ran";
        KitTest::FakeServer server("-game");
        server.Add(0, "tweaks.lua", "hostile", "os.execute('touch \"" + marker.string() + "\"')\nTweaks = {}\n");
        ASSERT_TRUE(c.NeedsRoot ? server.Block().SetOwner(65534) : server.Block().SetMode(0666));
        EXPECT_FALSE(server.Connect());

        SSeen seen;
        RunMenu(game, seen, 5);
        EXPECT_EQ(game.Run(), 0);
        // Back to the fixed names, where no server runs.
        IO::CloseFileServer();
        IO::OpenFileServer();
        EXPECT_FALSE(fs::exists(marker));
        EXPECT_NE(game.Log().find("(WARN) Not using the file server: the file server's shared block /" +
                                  server.BlockName() + " " + c.Reason),
                  std::string::npos)
            << game.Log();
        EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
    }
}

}  // namespace
