// Small helpers shared by the tests: temporary folders, scoped environment variables, read faults and files that
// cost their readers most.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <sys/types.h>

#include "platform/file_read_test_hooks.h"

namespace KitTest {

// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// The inode of what stands under the path (a link itself, not its target); 0 when nothing does. A file replaced
// by a save's rename has another one.
ino_t InodeOf(const std::filesystem::path& path);
// How often `part` stands in `text`, one after another (a log's told lines).
size_t Occurrences(const std::string& text, const std::string& part);

// The stem followed by the number ("n", 7: "n7"). Built out of line: gcc 12 at -O3 warns about a bound in
// the inlined copies of `"n" + std::to_string(i)`.
std::string Numbered(const std::string& stem, int number);

// A fresh folder under the system's temporary folder, removed with everything in it at scope end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    // Writes a file (creating its folders) relative to the folder; returns its full path.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path mPath;
};

// A folder path below `base` that is exactly `length` characters long, `base` included, in names of at most
// 200 characters (the system takes 255 a name); its folders are not made. `length` must leave room for one name.
std::filesystem::path PathOfLength(const std::filesystem::path& base, size_t length);

// Sets (or with a null value unsets) an environment variable and restores it at scope end.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::string mOld;
    bool mHadOld = false;
};

// Makes every open for reading by name (Platform::OpenFileForReading: the settings file, a demo to play, a disk
// file of the game's file layer, the profile among them) of a path ending in `name` meet `fault` while it lives:
// a file the system refuses to open, or one whose reads fail part way.
class ScopedReadFault {
public:
    ScopedReadFault(std::string name, Platform::SReadFault fault);
    ~ScopedReadFault();
    ScopedReadFault(const ScopedReadFault&) = delete;
    ScopedReadFault& operator=(const ScopedReadFault&) = delete;
};

// A file the program may not read, as the system makes one: another user's (its open refused) and one on a
// failing disk (its reads fail after 10 bytes), each with the reason the system gives for it.
struct SUnreadableFile {
    const char* Name;
    Platform::SReadFault Fault;
    const char* Reason;
};
inline constexpr SUnreadableFile kUnreadableFiles[] = {
    {"open refused", {EACCES, -1, EIO}, "Permission denied"},
    {"read failing part way", {0, 10, EIO}, "Input/output error"},
};

// The text of a settings file of `keys` keys, each a path of up to 4,096 bytes in one-letter levels
// ("[K10000\a\a...]", two bytes of the file a level) with one value: what costs a settings reader most for its
// size (about 4 KB a key). `levels` (when given) becomes the number of keys the levels make.
std::string DeepSettingsKeys(int keys, size_t* levels = nullptr);

// Makes a FIFO at the path and watches over the test that hands it to the code under test: should that code
// still wait in its open after `patience` (the fault), the watchdog opens the FIFO's other end and closes it
// again (a writer's reading end stays open until the watchdog goes), so that the open returns and the test
// fails instead of hanging. Fired() says whether it had to.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::filesystem::path path, std::chrono::seconds patience = std::chrono::seconds(60));
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool Fired() const;

private:
    std::filesystem::path mPath;
    mutable std::mutex mMutex;
    std::condition_variable mDone;
    bool mStopping = false;
    bool mFired = false;
    int mReader = -1;
    std::thread mThread;
};

// This process's environment with the changes made (an empty value unsets the variable), as the
// "NAME=value" texts a spawned program gets.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes);

// Makes this process the parent of every process below it whose own parent ends (a subreaper), so that what a
// program it started leaves running when it ends shows among ChildProcesses.
void AdoptOrphans();
// The live processes whose parent is this one, or the given process (ended ones waiting to be reaped left out).
std::vector<int> ChildProcesses(int parent = 0);
// A file of a process or a thread under /proc ("/proc/<pid>/stat", ".../task/<tid>/comm"); empty when it cannot be
// read, as when the process ended after its folder was listed (its read then fails with ESRCH, which a stream
// would throw).
std::string ReadProcFile(const std::filesystem::path& file);

// Waits until the condition holds, looked at every 50 ms of real time; false when it did not within the patience.
// The patience is for a failing test only: what a test waits for comes in seconds at most, also on a slow, busy
// machine, and the wait ends as soon as it has come.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds patience = std::chrono::seconds(60));

}  // namespace KitTest
