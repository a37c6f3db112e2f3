// The built program, run as a player runs it in folders of its own, next to what else may be in its folders:
// a second copy on the same saves, links and FIFOs planted under the names of its own files (and of the file
// server's), a file-size limit, a stack limit too small for it, a damaged or oversized settings file, closed
// standard streams, and an address-space limit with large settings and demo files. Nothing of the running copy's
// or outside the folders changes, nothing holds up its start, no pilot is lost, and the player is told.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/memory_use.h"
#include "support/test_support.h"
#include "support/xvfb_run.h"
#include "tests/gamedata/installation.h"

namespace {

namespace fs = std::filesystem;

using GameDataTest::InodeOf;
using GameDataTest::Installation;
using GameDataTest::ReadFile;
using GameDataTest::WriteFile;

// A pilot the player made, with a high score that must survive.
const std::string kProfile = "Users =\n{\n\tLastActive = 0;\n\t{\n\t\tName = \"Ann\";\n\t}\n};\n"
                             "Hiscores =\n{\n\t{\n\t\tLevel = \"c01_first_light\";\n"
                             "\t\t{\n\t\t\tName = \"Ann\";\n\t\t\tScore = 100989;\n\t\t},\n\t},\n};\n";

}  // namespace

// A second copy on the same saves ends at its start and changes no file of the running copy: with the same
// runtime folder it brings the running copy forward; with another one it says why it does not start.
TEST(SharedFoldersRun, ASecondCopyOnTheSameSavesChangesNothingOfTheRunningOne)
{
    struct SCase {
        const char* Name;
        const char* Runtime;
        int Status;
        const char* Told;  // a part of its standard error ("" for nothing to say)
    };
    const SCase cases[] = {
        {"same runtime folder", "run", 0, ""},
        {"another runtime folder", "run2", 1, "Another copy of Zorvandel is running with the same saves folder"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Installation install;
        install.RunOnce();
        const fs::path saves = install.WriteFolder();
        ASSERT_FALSE(saves.empty());
        WriteFile(saves / "profile.lua", kProfile);

        Installation::Run first(install, "run", "first", RLIM_INFINITY);
        ASSERT_TRUE(first.WaitFor(Installation::kReady)) << first.Errors();
        const std::string log = ReadFile(saves / "space_log.txt");
        ASSERT_NE(log.find("Write folder"), std::string::npos) << log;
        const ino_t profile = InodeOf(saves / "profile.lua");
        const ino_t settings = InodeOf(install.SettingsFile());

        Installation::Run second(install, c.Runtime, "second", RLIM_INFINITY);
        EXPECT_EQ(second.WaitExit(), c.Status) << second.Errors();
        EXPECT_NE(second.Errors().find(c.Told), std::string::npos) << second.Errors();
        // The running copy's log goes on from where it was; its profile and settings are the same files.
        EXPECT_EQ(ReadFile(saves / "space_log.txt").substr(0, log.size()), log);
        EXPECT_EQ(InodeOf(saves / "profile.lua"), profile);
        EXPECT_EQ(InodeOf(install.SettingsFile()), settings);

        EXPECT_EQ(first.Stop(), 0) << first.Errors();
        const std::string saved = ReadFile(saves / "profile.lua");
        EXPECT_NE(saved.find("Ann"), std::string::npos) << saved;
        EXPECT_NE(saved.find("100989"), std::string::npos) << saved;
    }
}

// A second start on the same folders says what it did: a plain one brings the running copy to the front and
// says so in one line, nothing else; one asked for a playback, a recording (a numbered one too) or the level
// thumbnails, which only a run of its own does, is told on standard error (where its log goes: the log file is the
// running copy's) that another copy runs on these folders, ends with status 1 and records nothing. Both used to end
// with status 0 and nothing done, the plain one after a warning that no log file followed. None changes a file of
// the running copy's: the thumbnails' start stored "Is3D" 0 in its settings and the numbered recording deleted its
// oldest numbered demo before they were refused.
TEST(SharedFoldersRun, ASecondStartSaysWhatItDid)
{
    Installation install;
    install.RunOnce();
    Installation::Run first(install, "run", "first", RLIM_INFINITY);
    ASSERT_TRUE(first.WaitFor(Installation::kReady)) << first.Errors();
    const fs::path saves = install.WriteFolder();
    ASSERT_FALSE(saves.empty());
    // A numbered demo the running copy recorded.
    WriteFile(saves / "kitapp1.dmo", "recorded");
    const std::string settings = ReadFile(install.SettingsFile());
    const ino_t settingsInode = InodeOf(install.SettingsFile());
    const fs::path demo = install.Dir() / "second.dmo";
    struct SCase {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
        std::string Told;  // the whole of its standard error for a plain start, else a part of it
        fs::path Demo;     // what it would have recorded
    };
    const std::string refused = "Another copy of Zorvandel runs on these folders, so this one cannot ";
    const SCase cases[] = {
        {"plain", {}, 0, "Zorvandel is running already: its window was brought to the front.\n", demo},
        {"playback", {"-play", "-demofile=" + demo.string()}, 1, refused + "play the demo " + demo.string(), demo},
        {"recording", {"-record", "-demofile=" + demo.string()}, 1, refused + "record the demo " + demo.string(), demo},
        {"numbered recording", {"-recnum=1"}, 1, refused + "record the demo " + (saves / "kitapp2.dmo").string(),
         saves / "kitapp2.dmo"},
        {"thumbnails", {"-shots"}, 1, refused + "write the level thumbnails", demo},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Installation::Run second(install, "run", "second", RLIM_INFINITY, c.Args, {}, {{"KIT_DEBUG_OUTPUT", ""}});
        EXPECT_EQ(second.WaitExit(), c.Status) << second.Errors();
        if (c.Args.empty())
            EXPECT_EQ(second.Errors(), c.Told);
        else
            EXPECT_NE(second.Errors().find(c.Told), std::string::npos) << second.Errors();
        EXPECT_FALSE(fs::exists(c.Demo));
        EXPECT_EQ(ReadFile(install.SettingsFile()), settings);
        EXPECT_EQ(InodeOf(install.SettingsFile()), settingsInode);
        EXPECT_EQ(ReadFile(saves / "kitapp1.dmo"), "recorded");
    }
    EXPECT_EQ(first.Stop(), 0) << first.Errors();
    // The running copy's own exit saves no "Is3D" either.
    EXPECT_EQ(ReadFile(install.SettingsFile()).find("Is3D"), std::string::npos) << ReadFile(install.SettingsFile());
}

// A second start whose profile load would write into the running copy's folder changes nothing there: the running
// copy's profile.lua damaged or removed while it runs (with or without an earlier data revision's profile to copy
// in), a second start that hands over (status 0) or is refused a playback (status 1) leaves the profile files of
// both revisions' folders as they were. It used to keep the damaged file aside as profile.lua.bad and save a fresh
// profile in its place, or save a fresh or copied one where none was, and then exit. The running copy's exit saves
// its pilots as always.
TEST(SharedFoldersRun, ASecondStartChangesNothingOfTheRunningCopysProfile)
{
    Installation install;
    install.RunOnce();
    const fs::path saves = install.WriteFolder();
    ASSERT_FALSE(saves.empty());
    WriteFile(saves / "profile.lua", kProfile);
    // The data revision's folder is "v4701-<revision>"; the one before it holds an earlier profile to copy.
    const std::string folderName = saves.filename().string();
    const size_t digits = folderName.find_first_not_of("0123456789", 6);
    const int revision = std::stoi(folderName.substr(6, digits - 6));
    ASSERT_GT(revision, 0) << folderName;
    const fs::path earlier = saves.parent_path() /
                             ("v4701-" + std::to_string(revision - 1) +
                              (digits == std::string::npos ? std::string() : folderName.substr(digits)));

    Installation::Run first(install, "run", "first", RLIM_INFINITY);
    ASSERT_TRUE(first.WaitFor(Installation::kReady)) << first.Errors();
    // Every profile file of both folders, by name, with its contents.
    const auto profileFiles = [&saves, &earlier] {
        std::map<std::string, std::string> files;
        for (const fs::path& folder : {saves, earlier}) {
            std::error_code error;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
                if (entry.path().filename().string().rfind("profile", 0) == 0)
                    files[entry.path().string()] = ReadFile(entry.path());
        }
        return files;
    };
    const fs::path demo = install.Dir() / "second.dmo";
    struct SCase {
        const char* Name;
        const char* Profile;  // the running copy's profile.lua as the second start meets it; null: removed
        bool Earlier;         // the earlier revision's folder holds a profile
        std::vector<std::string> Args;
        int Status;
        const char* Told;  // a part of its standard error
    };
    const std::vector<std::string> playback = {"-play", "-demofile=" + demo.string()};
    const char* const handedOver = "Zorvandel is running already: its window was brought to the front.";
    const char* const refused = "Another copy of Zorvandel runs on these folders, so this one cannot play the demo";
    const char* const damaged = "Users =\n{\n\tLastActive = 0;\n\t{\n\t\tName = \"Ann";
    const SCase cases[] = {
        {"damaged, handing over", damaged, false, {}, 0, handedOver},
        {"damaged, refused a playback", damaged, false, playback, 1, refused},
        {"removed, handing over", nullptr, false, {}, 0, handedOver},
        {"removed, refused a playback", nullptr, false, playback, 1, refused},
        {"removed with an earlier revision's, handing over", nullptr, true, {}, 0, handedOver},
        {"removed with an earlier revision's, refused a playback", nullptr, true, playback, 1, refused},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(saves / "profile.lua");
        if (c.Profile)
            WriteFile(saves / "profile.lua", c.Profile);
        fs::remove_all(earlier);
        if (c.Earlier)
            WriteFile(earlier / "profile.lua", "Users =\n{\n\tLastActive = 0;\n\t{\n\t\tName = \"Old\";\n\t}\n};\n");
        const std::map<std::string, std::string> before = profileFiles();

        Installation::Run second(install, "run", "second", RLIM_INFINITY, c.Args, {}, {{"KIT_DEBUG_OUTPUT", ""}});
        EXPECT_EQ(second.WaitExit(), c.Status) << second.Errors();
        EXPECT_NE(second.Errors().find(c.Told), std::string::npos) << second.Errors();
        EXPECT_EQ(profileFiles(), before);
    }
    // The running copy's exit saves the pilot and the score it holds, in place of what the last case left.
    EXPECT_EQ(first.Stop(), 0) << first.Errors();
    const std::string saved = ReadFile(saves / "profile.lua");
    EXPECT_NE(saved.find("Ann"), std::string::npos) << saved;
    EXPECT_NE(saved.find("100989"), std::string::npos) << saved;
    EXPECT_FALSE(fs::exists(saves / "profile.lua.bad"));
}

// A screen saver started beside the game skips the one-copy refusal and runs, but on the game's saves: it
// writes no profile and no settings, not even at its exit, and says why in its log (standard error, as the game
// holds the log file), whichever runtime folder it has and whichever of the two ends first. Ending while the
// game runs, it would mark the game's run as ended; ending after it, it would set back what the game saved.
TEST(SharedFoldersRun, AScreenSaverBesideTheGameLeavesItsSavesAlone)
{
    const struct {
        const char* Runtime;
        bool GameEndsFirst;
    } cases[] = {{"run", false}, {"run2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Runtime) + (c.GameEndsFirst ? ", the game ends first" : ", the saver ends first"));
        Installation install;
        install.RunOnce();
        const fs::path saves = install.WriteFolder();
        ASSERT_FALSE(saves.empty());
        WriteFile(saves / "profile.lua", kProfile);

        Installation::Run game(install, "run", "game", RLIM_INFINITY);
        ASSERT_TRUE(game.WaitFor(Installation::kReady)) << game.Errors();
        Installation::Run saver(install, c.Runtime, "saver", RLIM_INFINITY, {"-screensaver"});
        ASSERT_TRUE(saver.WaitFor(Installation::kReady)) << saver.Errors();
        if (c.GameEndsFirst) {
            ASSERT_EQ(game.Stop(), 0) << game.Errors();
            // What the game saved at its exit holds something new: the window the player moved.
            std::string settings = ReadFile(install.SettingsFile());
            const std::string x = "\"PreferredX\"=dword:";
            const size_t at = settings.find(x);
            ASSERT_NE(at, std::string::npos) << settings;
            settings.replace(at + x.size(), 8, "0000007b");
            WriteFile(install.SettingsFile().string() + ".new", settings);
            fs::rename(install.SettingsFile().string() + ".new", install.SettingsFile());
        }
        const ino_t profile = InodeOf(saves / "profile.lua");
        const std::string profileText = ReadFile(saves / "profile.lua");
        const ino_t settings = InodeOf(install.SettingsFile());
        const std::string settingsText = ReadFile(install.SettingsFile());

        EXPECT_EQ(saver.Stop(), 0) << saver.Errors();
        for (const char* told : {"Not saving the profiles: another copy of Zorvandel runs on the same saves folder",
                                 "The settings are not saved in this run: another copy of Zorvandel runs on the same "
                                 "saves folder"})
            EXPECT_NE(saver.Errors().find(told), std::string::npos) << saver.Errors();
        EXPECT_EQ(InodeOf(saves / "profile.lua"), profile);
        EXPECT_EQ(ReadFile(saves / "profile.lua"), profileText);
        EXPECT_EQ(InodeOf(install.SettingsFile()), settings);
        EXPECT_EQ(ReadFile(install.SettingsFile()), settingsText);

        if (!c.GameEndsFirst) {
            EXPECT_EQ(game.Stop(), 0) << game.Errors();
        }
        EXPECT_NE(ReadFile(saves / "profile.lua").find("100989"), std::string::npos);
    }
}

// Links planted in the saves and settings folders under the names of the program's own files: a whole run
// (start, play's loop, exit save) writes nothing through them.
TEST(SharedFoldersRun, PlantedLinksAreNotFollowed)
{
    struct SCase {
        const char* Name;  // the link's name
        bool InSettings;   // in the settings folder, else in the saves folder
        bool Dangling;     // pointing at a name that does not exist
        const char* Result;  // the program's own file that must end up a plain file ("" for none)
    };
    const SCase cases[] = {
        {"profile.lua.tmp", false, false, "profile.lua"},
        {"profile.lua.lock", false, true, "profile.lua"},
        {"space_log.txt", false, false, ""},
        {"settings.ini.tmp", true, false, "settings.ini"},
        {"settings.ini.lock", true, true, "settings.ini"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Installation install;
        install.RunOnce();
        const fs::path folder = c.InSettings ? install.SettingsFile().parent_path() : install.WriteFolder();
        ASSERT_FALSE(folder.empty());
        const fs::path victim = install.Dir() / "elsewhere" / "victim";
        fs::create_directories(victim.parent_path());
        if (!c.Dangling)
            WriteFile(victim, "someone else's file\n");
        fs::remove(folder / c.Name);  // the first run's own file of that name
        fs::create_symlink(victim, folder / c.Name);

        Installation::Run run(install, "run", "planted", RLIM_INFINITY);
        ASSERT_TRUE(run.WaitFor(Installation::kReady)) << run.Errors();
        EXPECT_EQ(run.Stop(), 0) << run.Errors();

        if (c.Dangling)
            EXPECT_FALSE(fs::exists(fs::symlink_status(victim))) << "the link's target was made";
        else
            EXPECT_EQ(ReadFile(victim), "someone else's file\n");
        if (*c.Result) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / c.Result)));
            EXPECT_FALSE(ReadFile(folder / c.Result).empty());
        }
    }
}

// A file-size limit too small for the exit save: the save fails as on a full disk, the player is told, the
// old profile stays whole and no temporary file is left.
TEST(SharedFoldersRun, AFileSizeLimitFailsTheExitSaveWithoutEndingTheProgram)
{
    Installation install;
    install.RunOnce();
    const fs::path saves = install.WriteFolder();
    ASSERT_FALSE(saves.empty());
    const std::string before = ReadFile(saves / "profile.lua");
    ASSERT_GT(before.size(), 200u);

    Installation::Run run(install, "run", "limited", before.size() / 2);
    ASSERT_TRUE(run.WaitFor(Installation::kReady)) << run.Errors();
    EXPECT_EQ(run.Stop(), 0) << run.Errors();
    // Told in the game's box during play or in the system's box at exit; the log itself may have gone to
    // standard error at the limit.
    const std::string told = run.Errors() + ReadFile(saves / "space_log.txt");
    EXPECT_NE(told.find("Your progress cannot be saved: the disk is full."), std::string::npos) << told;
    EXPECT_EQ(ReadFile(saves / "profile.lua"), before);
    EXPECT_FALSE(fs::exists(saves / "profile.lua.tmp"));
}

// A settings file that cannot be read whole (an unreadable line, a value longer than any setting, a key deeper
// than any) is kept aside, the log says what was wrong, the player is told once, and the readable settings are
// used and saved.
TEST(SharedFoldersRun, ADamagedSettingsFileIsKeptAsideLoggedAndTold)
{
    // The key the program's values are kept under, as its first run wrote it.
    std::string key;
    {
        Installation first;
        first.RunOnce();
        const std::string written = ReadFile(first.SettingsFile());
        const size_t value = written.find("\"MusicVolume\"");
        ASSERT_NE(value, std::string::npos) << written;
        const size_t open = written.rfind('[', value);
        key = written.substr(open, written.find('\n', open) + 1 - open);
    }
    std::string deepKey = "A";
    for (int level = 1; level < 50000; ++level)
        deepKey += "\\A";
    struct SCase {
        const char* Name;
        std::string Bytes;
        const char* Logged;
    };
    const SCase cases[] = {
        {"unreadable line", key + "\"MusicVolume\"=dword:00000021\n\"SfxVolume\"=dword:zz\n", "line 3: bad dword"},
        {"1 MiB value", key + "\"MusicVolume\"=dword:00000021\n\"Note\"=\"" + std::string(1 << 20, 'n') + "\"\n",
         "line 3: value longer than 65536 bytes"},
        // Each level of it used to be a key with its whole path: every start ended in a stack overflow.
        {"100 KB key line of 50,000 levels", key + "\"MusicVolume\"=dword:00000021\n[" + deepKey + "]\n",
         "line 3: key path longer than 4096 bytes"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Installation install;
        install.RunOnce();
        WriteFile(install.SettingsFile(), c.Bytes);

        Installation::Run run(install, "run", "settings", RLIM_INFINITY);
        ASSERT_TRUE(run.WaitFor(Installation::kReady)) << run.Errors();
        const fs::path log = install.WriteFolder() / "space_log.txt";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ReadFile(log).find("Message to the player: Your settings file was damaged") == std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(run.Stop(), 0) << run.Errors();
        const std::string logText = ReadFile(log);
        EXPECT_NE(logText.find(c.Logged), std::string::npos) << logText;
        EXPECT_NE(logText.find("Message to the player: Your settings file was damaged. It is kept as settings.ini.broken"),
                  std::string::npos)
            << logText;
        EXPECT_EQ(ReadFile(install.SettingsFile().string() + ".broken"), c.Bytes);
        const std::string saved = ReadFile(install.SettingsFile());
        EXPECT_NE(saved.find("\"MusicVolume\"=dword:00000021"), std::string::npos) << saved;
        EXPECT_LT(saved.size(), 4096u);
    }
}

// Under a stack limit too small for its start (64 KiB: the settings were read through a buffer of that size on
// the stack, and the system's font library goes deeper still) the program says why and ends with status 1,
// without a crash report.
TEST(SharedFoldersRun, ASmallStackLimitIsToldWithoutACrashReport)
{
    Installation install;
    const std::function<void()> smallStack = [] {
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_STACK, &limit) != 0)
            ::_exit(126);
    };
    Installation::Run run(install, "run", "small_stack", RLIM_INFINITY, {}, smallStack);
    EXPECT_EQ(run.WaitExit(), 1) << run.Errors();
    EXPECT_NE(run.Errors().find("Zorvandel cannot start: The stack size limit (ulimit -s) is 64 KiB; Zorvandel "
                                "needs at least 128 KiB. Raise the limit and start it again."),
              std::string::npos)
        << run.Errors();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(install.Dir()))
        EXPECT_NE(entry.path().filename(), "crashdumps") << entry.path();
}

// Started with standard output closed (`zorvandel >&-`, as a launcher script may) or with all three standard
// streams closed, headless and in a real window: the program reaches its menu level, logs to space_log.txt, shows
// its window's pictures and ends at SIGTERM with its exit saves. The data archive took standard output's number
// and the log's redirection replaced it ("entry tweaks.lua is damaged"); with all three closed the log closed
// itself again, and under X the server's connections took the numbers 1 and 2 and the log's lines, the screen
// stayed black and SIGTERM went unanswered.
namespace {

void StartWithClosedStreams(const std::string& videoDriver)
{
    struct SCase {
        const char* Name;
        int First, Last;  // the standard descriptors closed
    };
    const SCase cases[] = {{"standard output closed", 1, 1}, {"all three closed", 0, 2}};
    const char* frameBuffer = std::getenv("KIT_XVFB_FBDIR");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Installation install;
        const std::function<void()> closeStreams = [&c] {
            for (int fd = c.First; fd <= c.Last; ++fd)
                ::close(fd);
        };
        const auto log = [&install] {
            const fs::path saves = install.WriteFolder();
            return saves.empty() ? std::string() : ReadFile(saves / "space_log.txt");
        };
        // An empty driver is the environment's (the X server's under Xvfb).
        const char* own = std::getenv("SDL_VIDEODRIVER");
        const std::map<std::string, std::string> driver = {
            {"SDL_VIDEODRIVER", !videoDriver.empty() ? videoDriver : own ? own : ""}};
        Installation::Run run(install, "run", "closed", RLIM_INFINITY, {}, closeStreams, driver);
        ASSERT_TRUE(run.WaitUntil([&log] { return log().find("(INFO) Level loaded") != std::string::npos; }))
            << log() << run.Errors();
        if (frameBuffer) {
            // Some of the screen shows the game's pictures (the logos or the menu), not the black of an unfilled
            // window.
            const auto drawn = [frameBuffer] {
                int width = 0, height = 0;
                std::vector<uint32_t> rgb;
                if (!KitTest::ReadXvfbScreen(fs::path(frameBuffer) / "Xvfb_screen0", width, height, rgb))
                    return false;
                return std::count_if(rgb.begin(), rgb.end(), [](uint32_t p) { return p != 0; }) > width * height / 100;
            };
            EXPECT_TRUE(run.WaitUntil(drawn)) << log();
        }
        EXPECT_EQ(run.Stop(), 0) << log();
        const std::string text = log();
        for (const char* part : {"Write folder: ", "Version: code 4701", "(INFO) Level loaded", "Seconds       = "})
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        EXPECT_EQ(text.find("cannot start"), std::string::npos) << text;
        const std::string settings = ReadFile(install.SettingsFile());
        EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
        EXPECT_NE(settings.find("\"MusicVolume\""), std::string::npos) << settings;
        EXPECT_TRUE(fs::is_regular_file(install.WriteFolder() / "profile.lua"));
    }
}

}  // namespace

TEST(SharedFoldersRun, ClosedStandardStreamsStartHeadless)
{
    StartWithClosedStreams("dummy");
}

TEST(SharedFoldersRun, ClosedStandardStreamsStartInAWindow)
{
    KitTest::TempDir dir;
    if (!KitTest::UnderXvfb(dir.Path(), "SharedFoldersRun.ClosedStandardStreamsStartInAWindow", false))
        return;
    StartWithClosedStreams("");
}

// FIFOs planted under the names of the program's own files (the profile, the settings file, the log, a demo
// to play) held the start until someone opened their other end. None is waited on: the profile is kept aside
// as a damaged one and a fresh one starts, the settings file goes aside as a broken one, the log goes to
// standard error, and a FIFO given as the demo to play is no demo; each time the log says what was there.
TEST(SharedFoldersRun, FifosUnderTheProgramsOwnFilesHoldUpNothing)
{
    Installation install;
    install.RunOnce();
    const fs::path saves = install.WriteFolder();
    ASSERT_FALSE(saves.empty());
    for (const fs::path& file : {saves / "profile.lua", install.SettingsFile(), saves / "space_log.txt"}) {
        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
    }
    {
        Installation::Run run(install, "run", "fifos", RLIM_INFINITY);
        ASSERT_TRUE(run.WaitFor(Installation::kReady)) << run.Errors();
        // The game's box tells of one kept file in play; the other is told in the system's box at the exit.
        EXPECT_TRUE(run.WaitFor("Message to the player: Your ")) << run.Errors();
        EXPECT_EQ(run.Stop(), 0) << run.Errors();
        const std::string told = run.Errors();
        for (const std::string& part :
             {"The log file '" + (saves / "space_log.txt").string() + "' is a FIFO, not a file: warnings and errors follow here",
              "The profile file '" + (saves / "profile.lua").string() + "' is damaged: it is a FIFO, not a file",
              std::string("Your profile file was damaged. It is kept as profile.lua.bad, and a fresh profile starts."),
              install.SettingsFile().string() + " is a FIFO, not a file",
              std::string("Your settings file was damaged. It is kept as settings.ini.broken")})
            EXPECT_NE(told.find(part), std::string::npos) << part << "\n" << told;
    }
    // The FIFOs are kept aside, unread; the fresh profile and the settings are files again.
    EXPECT_EQ(fs::symlink_status(saves / "profile.lua.bad").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::symlink_status(install.SettingsFile().string() + ".broken").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(saves / "profile.lua")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(install.SettingsFile())));

    // The demo's path is the player's: followed through a link, but a FIFO at its end is no demo.
    const fs::path fifo = install.Dir() / "demo.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, install.Dir() / "demo.dmo");
    Installation::Run play(install, "run", "play", RLIM_INFINITY,
                           {"-play", "-demofile=" + (install.Dir() / "demo.dmo").string()});
    EXPECT_EQ(play.WaitExit(), 1) << play.Errors();
    const std::string told = play.Errors();
    EXPECT_NE(told.find("Invalid demo file."), std::string::npos) << told;
    EXPECT_NE(told.find("demo.dmo' is a FIFO, not a file"), std::string::npos) << told;
    EXPECT_EQ(told.find("Demo file not found"), std::string::npos) << told;
}

// Any user may make files in the system's shared-memory folder, under this user's names of the file server's
// lock and block too, and the client connects before main. A FIFO, a folder or a link made there by another
// user holds up no start: each is refused as another user's block is, and the log says what was there. The
// names are planted in a mount namespace of the program's own, over a shared-memory folder of its own.
TEST(SharedFoldersRun, NoFileUnderTheFileServersNamesHoldsUpTheStart)
{
    // The namespace takes root (or the right to make one); without it the case cannot be set up here.
    const pid_t probe = ::fork();
    if (probe == 0)
        ::_exit(::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                        ::mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0
                    ? 0
                    : 1);
    int probeStatus = 0;
    ::waitpid(probe, &probeStatus, 0);
    if (!WIFEXITED(probeStatus) || WEXITSTATUS(probeStatus) != 0)
        GTEST_SKIP() << "no private mount namespace with its own /dev/shm can be made here (it takes root)";

    constexpr uid_t kOtherUser = 65534;
    const std::string uid = std::to_string(::geteuid());
    const std::string block = "/dev/shm/{523C66D1-F575-4348-B378-44CC4C522E05}." + uid;
    const std::string lock = "/dev/shm/sem.{F6466F86-9878-4bbf-A7A2-84F25702CDB3}." + uid;
    enum EPlant { EP_Fifo, EP_Folder, EP_Link };
    struct SCase {
        const char* Name;
        EPlant Block, Lock;
        const char* Said;  // what the log says the block's name holds
    };
    // Each kind under each name, two at a time.
    const SCase cases[] = {
        {"FIFO block, folder lock", EP_Fifo, EP_Folder, "a FIFO, not a file"},
        {"folder block, link lock", EP_Folder, EP_Link, "a folder, not a file"},
        {"link block, FIFO lock", EP_Link, EP_Fifo, "a link, not a file"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Installation install;
        const std::string target = (install.Dir() / "data.pak").string();
        // Runs in the new process: only system calls, on texts made before.
        const auto plant = [&target](const std::string& path, EPlant kind) {
            const int made = kind == EP_Fifo     ? ::mkfifo(path.c_str(), 0666)
                             : kind == EP_Folder ? ::mkdir(path.c_str(), 0777)
                                                 : ::symlink(target.c_str(), path.c_str());
            if (made != 0 || ::lchown(path.c_str(), kOtherUser, kOtherUser) != 0)
                ::_exit(126);
        };
        const std::function<void()> inNamespace = [&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
                ::_exit(125);
            plant(block, c.Block);
            plant(lock, c.Lock);
        };
        Installation::Run run(install, "run", "planted", RLIM_INFINITY, {}, inNamespace);
        ASSERT_TRUE(run.WaitFor(Installation::kReady)) << run.Errors();
        EXPECT_EQ(run.Stop(), 0) << run.Errors();
        const std::string log = ReadFile(install.WriteFolder() / "space_log.txt");
        EXPECT_NE(log.find("Not using the file server: the file server's shared block /{523C66D1-F575-4348-B378-"
                           "44CC4C522E05} is " +
                           std::string(c.Said)),
                  std::string::npos)
            << log;
    }
}

// Under an address-space limit of 1,000 MiB, as a player may start it, the program reads a settings file at the
// store's bound (2,000 keys, each a path of 4,096 bytes in one-letter levels, 8 MB) and saves it back, and refuses
// without holding them a settings file of 600 MB (kept aside as settings.ini.broken and told; the next start is
// clean) and a demo with 1.5 GB of events behind the first kept demo ("Invalid demo file.", status 1). Each ended
// every start in an allocation failure, a crash report and status 134: the first held some 140 bytes for each
// byte of the file, the others were allocated whole. A sanitizer's allocator cannot run under such a limit: this
// runs in the campaign tree, whose program has none.
TEST(MemoryLimitRun, LargeFilesAreReadOrRefusedUnderAnAddressSpaceLimit)
{
    if (KitTest::kSanitizedHeap)
        GTEST_SKIP() << "a sanitizer's allocator cannot run under an address-space limit (the campaign tree runs this)";
    const std::function<void()> limited = [] {
        const rlimit limit{1000ull << 20, 1000ull << 20};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(126);
    };
    const auto noCrashReport = [](const Installation& install) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(install.Dir()))
            EXPECT_NE(entry.path().filename(), "crashdumps") << entry.path();
    };
    const std::string told = "Message to the player: Your settings file was damaged. It is kept as settings.ini.broken";
    {
        SCOPED_TRACE("settings at the bound");
        Installation install;
        WriteFile(install.SettingsFile(), KitTest::DeepSettingsKeys(2000));
        Installation::Run run(install, "run", "bound", RLIM_INFINITY, {}, limited);
        ASSERT_TRUE(run.WaitFor(Installation::kReady)) << run.Errors();
        EXPECT_EQ(run.Stop(), 0) << run.Errors();
        EXPECT_EQ(ReadFile(install.WriteFolder() / "space_log.txt").find("Message to the player"), std::string::npos);
        const std::string saved = ReadFile(install.SettingsFile());
        EXPECT_NE(saved.find("\"MusicVolume\"="), std::string::npos);
        EXPECT_NE(saved.find("\\a]\n\"V\"=dword:00000001\n"), std::string::npos);
        EXPECT_FALSE(fs::exists(install.SettingsFile().string() + ".broken"));
        noCrashReport(install);
    }
    {
        SCOPED_TRACE("600 MB of settings");
        Installation install;
        WriteFile(install.SettingsFile(), "[SOFTWARE\\KezGames\\Zorvandel]\n");
        fs::resize_file(install.SettingsFile(), 600'000'000);
        for (const bool first : {true, false}) {
            Installation::Run run(install, "run", first ? "large" : "next", RLIM_INFINITY, {}, limited);
            ASSERT_TRUE(run.WaitFor(Installation::kReady)) << run.Errors();
            const fs::path log = install.WriteFolder() / "space_log.txt";
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(first ? 60 : 2);
            while (ReadFile(log).find(told) == std::string::npos && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(run.Stop(), 0) << run.Errors();
            EXPECT_EQ(ReadFile(log).find(told) != std::string::npos, first) << ReadFile(log);
            EXPECT_EQ(fs::file_size(install.SettingsFile().string() + ".broken"), 600'000'000u);
            EXPECT_LT(fs::file_size(install.SettingsFile()), 4096u);
        }
        noCrashReport(install);
    }
    {
        SCOPED_TRACE("1.5 GB of events");
        Installation install;
        install.RunOnce();
        const fs::path demo = install.Dir() / "long.dmo";
        fs::copy_file(fs::path(KIT_TEST_DATA_DIR) / "demos" / "c01_first_light.dmo", demo);
        fs::resize_file(demo, fs::file_size(demo) + 1'500'000'000);
        Installation::Run play(install, "run", "play", RLIM_INFINITY, {"-play", "-demofile=" + demo.string()},
                               limited);
        EXPECT_EQ(play.WaitExit(), 1) << play.Errors();
        EXPECT_NE(play.Errors().find("Invalid demo file."), std::string::npos) << play.Errors();
        const std::string log = ReadFile(install.WriteFolder() / "space_log.txt");
        EXPECT_NE(log.find("long.dmo' has 15"), std::string::npos) << log;
        noCrashReport(install);
    }
}
