// Idle provider default and the web page opener over posix_spawnp.
#include "platform/desktop.h"
#include "platform/desktop_test_hooks.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace Platform {

namespace {

std::mutex gMutex;
std::unique_ptr<IdleProvider> gProvider;
IdleProvider gDefaultProvider;
std::string gOpener;
std::function<bool(const std::string&)> gWebPageHook;

}  // namespace

IdleProvider::~IdleProvider() = default;

bool IdleProvider::GetScreenSaverTimeout(int& seconds, bool& active)
{
    seconds = 0;
    active = false;
    return true;
}

bool IdleProvider::GetLastInputTick(uint32_t&) { return false; }

bool IdleProvider::IsScreenSaverRunning() { return false; }

IdleProvider& GetIdleProvider()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gProvider ? *gProvider : gDefaultProvider;
}

std::unique_ptr<IdleProvider> SetIdleProvider(std::unique_ptr<IdleProvider> provider)
{
    std::lock_guard<std::mutex> lock(gMutex);
    std::swap(gProvider, provider);
    return provider;
}

void SetWebPageOpener(const std::string& program)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gOpener = program;
}

void SetWebPageHook(std::function<bool(const std::string& address)> hook)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gWebPageHook = std::move(hook);
}

bool OpenWebPage(const std::string& address)
{
    if (address.empty())
        return false;
    std::string program;
    std::function<bool(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        program = gOpener.empty() ? "xdg-open" : gOpener;
        hook = gWebPageHook;
    }
    if (hook)
        return hook(address);
    // The address is one argument vector entry: no shell sees it, so its characters mean nothing.
    std::vector<char> prog(program.begin(), program.end());
    prog.push_back('\0');
    std::vector<char> arg(address.begin(), address.end());
    arg.push_back('\0');
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog.data(), nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reap the opener when it ends so that it leaves no zombie; the program does not wait for it.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace Platform
