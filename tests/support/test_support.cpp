// Temporary folders, scoped environment variables and spawned programs' environments for the tests.
#include "support/test_support.h"

#include "platform/settings_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KitTest {

// mkdtemp rewrites the XXXXXX in the string's own buffer and creates the folder for its owner
// only; on failure the constructor throws, so every TempDir that exists has its folder.
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kittest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

TempDir::~TempDir()
{
    // Every step below passes an error_code, so a folder that cannot be cleaned up is left behind
    // without the destructor throwing.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable so removal succeeds. Only real folders
    // need it (removing an entry asks nothing of the entry itself): a symbolic link would hand the change to
    // whatever it points at, and a hard-linked file shares its mode with the build's own copy.
    for (auto it = std::filesystem::recursive_directory_iterator(mPath, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // A folder is made writable before the walk enters it.
        std::error_code entryError;
        if (it->symlink_status(entryError).type() == std::filesystem::file_type::directory)
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, entryError);
    }
    // The walk never yields its start folder, so that folder's own permissions are widened here
    // before removal.
    std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(mPath, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& bytes) const
{
    std::filesystem::path p = mPath / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

// A missing or unreadable file gives an empty string, because the failed stream ends the iterator
// range at once.
std::string TempDir::Read(const std::string& relative) const
{
    std::ifstream in(mPath / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScopedReadFault::ScopedReadFault(std::string name, Platform::SReadFault fault)
{
    // Matches on the path's ending only, so the name "settings.ini" hits both ".../settings.ini"
    // and ".../oldsettings.ini"; other paths get a value-initialized SReadFault.
    Platform::SetReadFaultHook([name = std::move(name), fault](const char* path) {
        const std::string_view p(path);
        return p.size() >= name.size() && p.substr(p.size() - name.size()) == name ? fault : Platform::SReadFault{};
    });
}

ScopedReadFault::~ScopedReadFault()
{
    Platform::SetReadFaultHook({});
}

std::string DeepSettingsKeys(int keys, size_t* levels)
{
    std::string text;
    size_t made = 0;
    for (int i = 0; i < keys; ++i) {
        // Each key is "K" followed by 10000 + i, so the names differ and share one length while i
        // stays below 90000; made counts each key's name plus every level added, over all keys.
        std::string path = Numbered("K", 10000 + i);
        // Adds two-byte levels while one more still fits the limit: were it 10, "K10000" (6 bytes)
        // grows to 8 and then 10 bytes, and made rises by 3.
        for (++made; path.size() + 2 <= Platform::kMaxSettingKeyPathBytes; ++made)
            path += "\\a";
        text += "[" + path + "]\n\"V\"=dword:00000001\n";
    }
    if (levels)
        *levels = made;
    return text;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : mName(name)
{
    if (const char* old = std::getenv(name)) {
        mOld = old;
        mHadOld = true;
    }
    // A null value unsets the variable, while an empty string sets it to empty.
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    // A variable that did not exist before is removed again, even when the test has set it since.
    if (mHadOld)
        setenv(mName.c_str(), mOld.c_str(), 1);
    else
        unsetenv(mName.c_str());
}

FifoWatchdog::FifoWatchdog(std::filesystem::path path, std::chrono::seconds patience) : mPath(std::move(path))
{
    // mkfifo fails when anything already stands at the path, so each watchdog needs a path of its
    // own.
    if (::mkfifo(mPath.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed: " + mPath.string());
    mThread = std::thread([this, patience] {
        std::unique_lock<std::mutex> lock(mMutex);
        // True only when the destructor set mStopping before the patience ran out; the lock stays
        // held through the opens below.
        if (mDone.wait_for(lock, patience, [this] { return mStopping; }))
            return;
        // Both ends, each without waiting: whichever one the code under test waits in its open for. The
        // reading end stays open, so that a writer let through is not ended by SIGPIPE at its first line.
        mFired = true;
        // A reader blocked in its open now has a writer and goes on, reading end of file after the
        // close; with no reader waiting, this non-blocking open fails with ENXIO and does nothing.
        const int writer = ::open(mPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
        // A non-blocking read open of a FIFO succeeds without a writer, and it releases a writer
        // waiting in its open.
        mReader = ::open(mPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    });
}

FifoWatchdog::~FifoWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Set under the lock so that the thread either sees it in its predicate or is woken by the
        // notify, never missing it.
        mStopping = true;
    }
    mDone.notify_all();
    // Joined before mReader is looked at, since the thread may still be setting it.
    mThread.join();
    if (mReader >= 0)
        ::close(mReader);
}

bool FifoWatchdog::Fired() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mFired;
}

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> env;
    // Entries without '=' are dropped and of repeated names the last wins; std::map also puts the
    // result in name order, not the environment's.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t equals = entry.find('=');
        if (equals != std::string::npos)
            env[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    for (const auto& [name, value] : changes) {
        if (value.empty())
            env.erase(name);
        else
            env[name] = value;
    }
    std::vector<std::string> text;
    for (const auto& [name, value] : env)
        text.push_back(name + "=" + value);
    return text;
}

void AdoptOrphans()
{
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        throw std::runtime_error("cannot adopt orphaned processes");
}

std::vector<int> ChildProcesses(int parent)
{
    if (parent == 0)
        parent = getpid();
    std::vector<int> children;
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only numeric entries of /proc are processes; "self" and the like are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses, so the fields follow its last ')'.
        const std::string stat = ReadProcFile(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        // Needs a character at close + 4, the first digit of the parent: in "12 (a b) S 7" the ')'
        // is at 7, the state at 9 and the parent at 11.
        if (close == std::string::npos || close + 4 >= stat.size())
            continue;
        const char state = stat[close + 2];
        // Zombies are left out; a process that vanished gives empty text and was skipped above.
        if (state != 'Z' && std::atoi(stat.c_str() + close + 4) == parent)
            children.push_back(std::atoi(name.c_str()));
    }
    return children;
}

std::string ReadProcFile(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[4096];
    for (;;) {
        // Reads until end of file, retrying after a signal; any other error empties the text, so a
        // part read never passes as the whole.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            if (got < 0)
                text.clear();
            break;
        }
    }
    ::close(fd);
    return text;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ino_t InodeOf(const std::filesystem::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // Each search starts after the previous match, so matches do not overlap: "aa" occurs twice in
    // "aaaaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

std::string Numbered(const std::string& stem, int number)
{
    std::string text = stem;
    text += std::to_string(number);
    return text;
}

std::filesystem::path PathOfLength(const std::filesystem::path& base, size_t length)
{
    std::string path = base.string();
    if (length < path.size() + 2)
        throw std::invalid_argument("no room for a name below " + path);
    while (path.size() < length) {
        // "/" and a name; a last name of one character is left room for, as an empty one does not exist.
        const size_t left = length - path.size() - 1;
        size_t name = std::min<size_t>(200, left);
        // Base "/t" and length 204: left is 201, so 199 n are taken instead of 200 (202
        // characters), then "/n" makes 204; taking 200 would have left room for only a "/".
        if (left - name == 1)
            --name;
        path += "/" + std::string(name, 'n');
    }
    return path;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds patience)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    // Checked before any sleep, so a condition already true returns at once; after the deadline
    // passes it is checked once more before false.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace KitTest
