// The built program installed in a folder of its own, as a player installs it, and its runs as processes: the
// saves, settings and runtime folders are the folder's too, each run's standard error goes to a file of its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace GameDataTest {

using KitTest::InodeOf;
using KitTest::ReadFile;

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The program and its data installed in a folder of their own; the saves, settings and runtime folders are
// the folder's too (the runtime folder can be changed per run).
class Installation {
public:
    Installation()
    {
        const std::filesystem::path runDir = KIT_GAME_RUN_DIR;
        for (const char* file : {"zorvandel", "data.pak"}) {
            std::error_code error;
            std::filesystem::create_hard_link(runDir / file, Dir() / file, error);
            if (error)
                std::filesystem::copy_file(runDir / file, Dir() / file);
        }
        std::filesystem::create_directories(Dir() / "data");
    }

    std::filesystem::path Dir() const { return mDir.Path(); }
    std::filesystem::path SettingsFile() const { return Dir() / "config" / "settings.ini"; }
    std::filesystem::path ProductFolder() const { return Dir() / "user" / "KezGames" / "Zorvandel"; }
    // The write folder of the data's revision: made by the first run.
    std::filesystem::path WriteFolder() const
    {
        std::error_code error;
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(ProductFolder(), error))
            if (entry.is_directory() && entry.path().filename().string().rfind("v4701-", 0) == 0)
                return entry.path();
        return {};
    }

    // Sanitized builds on a busy machine start slowly; a start that takes this long has hung.
    static constexpr auto kPatience = std::chrono::seconds(240);

    // One running program under the dummy drivers (or what `environment` changes: an empty value unsets the
    // variable), its boxes answering themselves: standard error goes to a file of its own. `inChild` (when
    // given) runs in the new process before the program starts; it must only make system calls.
    class Run {
    public:
        Run(const Installation& install, const std::string& runtime, const std::string& name, rlim_t fileLimit,
            std::vector<std::string> args = {}, const std::function<void()>& inChild = {},
            const std::map<std::string, std::string>& environment = {})
            : mErrPath(install.Dir() / (name + ".err"))
        {
            const std::string home = install.Dir().string();
            std::map<std::string, std::string> changes = {
                {"SDL_VIDEODRIVER", "dummy"},
                {"SDL_AUDIODRIVER", "dummy"},
                {"KIT_MESSAGEBOX_ANSWER", "ok"},
                {"XDG_DATA_HOME", home + "/user"},
                {"XDG_CONFIG_HOME", home + "/xdgconfig"},
                {"XDG_RUNTIME_DIR", home + "/" + runtime},
                {"KIT_SETTINGS_FILE", install.SettingsFile().string()},
                // The debugger channel on standard error: its start-up lines tell when the program is ready.
                {"KIT_DEBUG_OUTPUT", "1"},
            };
            for (const auto& [variable, value] : environment)
                changes[variable] = value;
            std::vector<std::string> envText = KitTest::EnvironmentWith(changes);
            std::filesystem::create_directories(home + "/" + runtime);
            std::vector<char*> envp;
            for (std::string& e : envText)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            args.insert(args.begin(), (install.Dir() / "zorvandel").string());
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            mPid = ::fork();
            if (mPid == 0) {
                const int err = ::open(mErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                const int out = ::open("/dev/null", O_WRONLY);
                ::dup2(err, STDERR_FILENO);
                ::dup2(out, STDOUT_FILENO);
                if (fileLimit != RLIM_INFINITY) {
                    const rlimit limit{fileLimit, fileLimit};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                // The program starts with the signal dispositions a shell gives it.
                ::signal(SIGXFSZ, SIG_DFL);
                if (inChild)
                    inChild();
                ::execve(argv[0], argv.data(), envp.data());
                ::_exit(127);
            }
        }
        ~Run()
        {
            if (mPid > 0 && mStatus < 0) {
                ::kill(mPid, SIGKILL);
                ::waitpid(mPid, nullptr, 0);
            }
        }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        pid_t Pid() const { return mPid; }
        std::string Errors() const { return ReadFile(mErrPath); }
        // Waits until standard error holds the text; false when the program ended or the wait ran out first.
        bool WaitFor(const std::string& text)
        {
            return WaitUntil([this, &text] { return Errors().find(text) != std::string::npos; });
        }
        // Waits until the condition holds; false when the program ended or the wait ran out first.
        bool WaitUntil(const std::function<bool()>& done)
        {
            const auto end = std::chrono::steady_clock::now() + kPatience;
            while (std::chrono::steady_clock::now() < end) {
                if (done())
                    return true;
                if (Ended())
                    return done();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return false;
        }
        // The exit status (128 + signal for a killed program); -1 when it did not end within `patience`.
        int WaitExit(std::chrono::seconds patience = kPatience)
        {
            const auto end = std::chrono::steady_clock::now() + patience;
            while (!Ended() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return mStatus;
        }
        // Ends the program as a session's end does (its exit save runs) and waits for it.
        int Stop()
        {
            ::kill(mPid, SIGTERM);
            return WaitExit();
        }

    private:
        bool Ended()
        {
            if (mStatus >= 0)
                return true;
            int status = 0;
            if (::waitpid(mPid, &status, WNOHANG) != mPid)
                return false;
            mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }

        std::filesystem::path mErrPath;
        pid_t mPid = -1;
        int mStatus = -1;
    };

    // Starts the program, waits for its loop and its loading, and ends it: the first run makes the folders.
    void RunOnce(const std::string& runtime = "run")
    {
        Run run(*this, runtime, "once", RLIM_INFINITY);
        ASSERT_TRUE(run.WaitFor(kReady)) << run.Errors();
        ASSERT_EQ(run.Stop(), 0) << run.Errors();
    }

    static constexpr const char* kReady = "Resource Loading Time";

private:
    KitTest::TempDir mDir;
};

}  // namespace GameDataTest
