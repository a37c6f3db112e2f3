// Files the program names itself in its own folders (temporary files, locks, the log, the kept copy of a
// damaged settings file, the files and folders made through CreateOwnFile) are never opened through a link
// that someone planted there, nothing the program reads or writes waits on a FIFO planted there, and a second
// copy of the program leaves the running copy's log alone.
#include "platform/atomic_file.h"
#include "platform/debug_output.h"
#include "platform/file_search.h"
#include "platform/own_files.h"
#include "platform/settings_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kKey = "SOFTWARE\\Maker\\Game";

bool SetDword(Platform::SettingsStore& store, const char* name, uint32_t value)
{
    return store.SetValue(kKey, name, Platform::ERVT_Dword, &value, sizeof value);
}

}  // namespace

// Each case plants a link under a name the program makes in its folder, pointing outside it (at a file of
// someone else's, or at a name that does not exist yet), and then does what the program does there.
TEST(PlantedLinks, NothingOutsideTheFolderChanges)
{
    struct SCase {
        const char* Planted;  // the link's name in the folder
        bool Dangling;        // the link points at a file that does not exist
        std::function<void(const fs::path& folder)> Act;
        const char* Result;  // a file of the folder that must be a plain file afterwards ("" for none)
    };
    const SCase cases[] = {
        {"profile.lua.tmp", false,
         [](const fs::path& folder) {
             std::string error;
             EXPECT_TRUE(Platform::WriteFileAtomically((folder / "profile.lua").string(), "Users = {}\n", &error))
                 << error;
         },
         "profile.lua"},
        {"profile.lua.lock", true, [](const fs::path& folder) { Platform::FileLock lock((folder / "profile.lua").string()); },
         ""},
        {"settings.ini.tmp", false,
         [](const fs::path& folder) {
             Platform::SettingsStore store(folder / "settings.ini");
             EXPECT_TRUE(store.CreateKey(kKey));
             EXPECT_TRUE(SetDword(store, "MusicVolume", 50));
         },
         "settings.ini"},
        {"settings.ini.lock", true,
         [](const fs::path& folder) {
             Platform::SettingsStore store(folder / "settings.ini");
             EXPECT_TRUE(store.CreateKey(kKey));
         },
         "settings.ini"},
        {"settings.ini.broken", false,
         [](const fs::path& folder) {
             std::FILE* f = std::fopen((folder / "settings.ini").c_str(), "wb");
             ASSERT_NE(f, nullptr);
             std::fputs("[SOFTWARE\\Maker\\Game]\n\"Bad\"=dword:xyz\n", f);
             std::fclose(f);
             Platform::SettingsStore store(folder / "settings.ini");
             EXPECT_TRUE(store.KeyExists(kKey));
         },
         "settings.ini.broken"},
        {"space_log.txt", false,
         [](const fs::path& folder) {
             Platform::ScopedStandardOutput keep;
             EXPECT_FALSE(Platform::RedirectStandardOutput((folder / "space_log.txt").string()));
         },
         ""},
        {"cinematic", false,
         [](const fs::path& folder) { EXPECT_LT(Platform::CreateOwnFile(folder.string(), "cinematic"), 0); }, ""},
        {"cached", true,
         [](const fs::path& folder) {
             EXPECT_FALSE(Platform::MakeOwnFolders(folder.string(), "cached/sound"));
             EXPECT_FALSE(Platform::CreateOwnFileStream(folder.string(), "cached/sound/x.wav"));
         },
         ""},
        {"_screenshots", false,
         [](const fs::path& folder) {
             EXPECT_FALSE(Platform::CreateOwnFileStream(folder.string(), "_screenshots/image1.png"));
         },
         ""},
        {"space_log.txt", true,
         [](const fs::path& folder) {
             Platform::ScopedStandardOutput keep;
             EXPECT_FALSE(Platform::RedirectStandardOutput((folder / "space_log.txt").string()));
         },
         ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.Planted) + (c.Dangling ? " (dangling)" : ""));
        KitTest::TempDir dir;
        const fs::path folder = dir.Path() / "home";
        fs::create_directories(folder);
        const fs::path target = dir.Path() / "elsewhere" / "victim";
        if (c.Dangling)
            fs::create_directories(target.parent_path());
        else
            dir.Write("elsewhere/victim", "someone else's file\n");
        fs::create_symlink(target, folder / c.Planted);

        c.Act(folder);

        if (c.Dangling)
            EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "the link's target was created";
        else
            EXPECT_EQ(dir.Read("elsewhere/victim"), "someone else's file\n");
        if (*c.Result) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / c.Result))) << c.Result;
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder / (std::string(c.Result) + ".tmp"))));
        }
    }
}

// The log opens without emptying the file: a second copy that finds the running copy's lock on it leaves the
// file as it was (and logs to standard error); only a free file is emptied.
TEST(LogRedirection, AFileThatAnotherCopyHoldsIsLeftAlone)
{
    KitTest::TempDir dir;
    const fs::path log = dir.Write("space_log.txt", "the running copy's log\n");
    const int running = ::open(log.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
    {
        Platform::ScopedStandardOutput keep;
        EXPECT_FALSE(Platform::RedirectStandardOutput(log.string()));
    }
    EXPECT_EQ(dir.Read("space_log.txt"), "the running copy's log\n");
    ::close(running);

    Platform::ScopedStandardOutput keep;
    ASSERT_TRUE(Platform::RedirectStandardOutput(log.string()));
    std::fputs("first\n", stdout);
    // Redirected again to the same file by the process that holds it: emptied again, not refused.
    ASSERT_TRUE(Platform::RedirectStandardOutput(log.string()));
    std::fputs("second\n", stdout);
    std::fflush(stdout);
    EXPECT_EQ(dir.Read("space_log.txt"), "second\n");
}

// Started with standard output closed, the log's file takes its number: it stays there as standard output,
// under its lock. The redirection copied the file onto its own number and closed it, and every line was lost.
TEST(LogRedirection, AClosedStandardOutputKeepsTheLogFile)
{
    KitTest::TempDir dir;
    const fs::path log = dir.Path() / "space_log.txt";
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(STDOUT_FILENO);
        const bool redirected = Platform::RedirectStandardOutput(log.string());
        std::fputs("a line\n", stdout);
        std::fflush(stdout);
        const int other = ::open(log.c_str(), O_WRONLY | O_CLOEXEC);
        const bool locked = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) != 0;
        ::_exit((redirected ? 0 : 1) | (locked ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not redirected, 2: not locked";
    EXPECT_EQ(dir.Read("space_log.txt"), "a line\n");
}

// The program's own files: made with their folders under the given folder, an existing one emptied; a FIFO is
// refused at once (it would hold the program until someone read it), as are a folder in the file's place and a
// name that climbs out of the folder.
TEST(OwnFiles, MadeInTheirFoldersAndOnlyAsPlainFiles)
{
    KitTest::TempDir dir;
    const std::string base = dir.Path().string();
    {
        Platform::FilePtr file = Platform::CreateOwnFileStream(base, "a/b/./new.txt");
        ASSERT_TRUE(file);
        std::fputs("new", file.get());
    }
    EXPECT_EQ(dir.Read("a/b/new.txt"), "new");
    dir.Write("a/old.txt", "old contents");
    {
        Platform::FilePtr file = Platform::CreateOwnFileStream(base, "a/old.txt");
        ASSERT_TRUE(file);
    }
    EXPECT_EQ(dir.Read("a/old.txt"), "");
    EXPECT_TRUE(Platform::MakeOwnFolders(base, "a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "a/b/c"));

    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    errno = 0;
    EXPECT_LT(Platform::CreateOwnFile(base, "fifo"), 0);
    EXPECT_EQ(errno, ENXIO);
    EXPECT_LT(Platform::CreateOwnFile(base, "a/b"), 0);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_LT(Platform::CreateOwnFile(base, "a/../escape"), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(fs::exists(dir.Path() / "escape"));
    dir.Write("file", "x");
    EXPECT_FALSE(Platform::MakeOwnFolders(base, "file/sub"));
    EXPECT_EQ(errno, ENOTDIR);
}

// A FIFO (or a folder) under the name of a file the program reads or writes would hold its open until someone
// opens the other end, or take a save's place. Each is refused without waiting, with words that say what it
// is: a data file is not read, the log is not redirected, and the settings file goes aside as a damaged one
// does, after which the settings save as usual.
TEST(PlantedNonFiles, NothingWaitsOnThemAndEachIsRefused)
{
    enum EPlant { EP_Fifo, EP_Folder, EP_LinkToFifo };
    struct SCase {
        const char* Name;  // the file's name in the folder
        EPlant Plant;
        const char* Said;  // what the refusal says it is
        // Does what the program does with the file; returns the refusal or the problem it reported.
        std::function<std::string(const fs::path& file)> Act;
    };
    const auto read = [](const fs::path& file) {
        std::string refusal;
        Platform::FilePtr opened(Platform::OpenFileForReading(file.c_str(), &refusal));
        EXPECT_FALSE(opened);
        return refusal;
    };
    const auto log = [](const fs::path& file) {
        std::string refusal;
        Platform::ScopedStandardOutput keep;
        EXPECT_FALSE(Platform::RedirectStandardOutput(file.string(), &refusal));
        return refusal;
    };
    const auto settings = [](const fs::path& file) {
        Platform::SettingsStore store(file);
        EXPECT_FALSE(store.KeyExists(kKey));
        Platform::SSettingsFileReport report;
        EXPECT_TRUE(store.TakeFileReport(report));
        EXPECT_EQ(report.mKeptAs, file.string() + ".broken");
        EXPECT_TRUE(fs::exists(fs::symlink_status(report.mKeptAs)));
        // The name is free again: the settings are saved as a plain file.
        EXPECT_TRUE(store.CreateKey(kKey));
        EXPECT_TRUE(SetDword(store, "MusicVolume", 50));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        return report.mProblems.empty() ? std::string() : report.mProblems.front();
    };
    const SCase cases[] = {
        {"data.txt", EP_Fifo, "a FIFO, not a file", read},
        {"data.txt", EP_LinkToFifo, "a FIFO, not a file", read},
        {"data.txt", EP_Folder, "a folder, not a file", read},
        {"space_log.txt", EP_Fifo, "a FIFO, not a file", log},
        {"settings.ini", EP_Fifo, "a FIFO, not a file", settings},
        {"settings.ini", EP_Folder, "a folder, not a file", settings},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Said);
        KitTest::TempDir dir;
        const fs::path file = dir.Path() / c.Name;
        std::unique_ptr<KitTest::FifoWatchdog> watchdog;
        if (c.Plant == EP_Folder) {
            fs::create_directory(file);
        } else if (c.Plant == EP_Fifo) {
            watchdog = std::make_unique<KitTest::FifoWatchdog>(file);
        } else {
            watchdog = std::make_unique<KitTest::FifoWatchdog>(dir.Path() / "fifo");
            fs::create_symlink(dir.Path() / "fifo", file);
        }
        const std::string said = c.Act(file);
        EXPECT_NE(said.find(c.Said), std::string::npos) << said;
        if (watchdog) {
            EXPECT_FALSE(watchdog->Fired()) << "the open waited on the FIFO";
        }
    }
}
