// Program and user folders from /proc/self/exe, the environment and the password database.
#include "platform/folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Platform {
namespace {

// An environment variable's value when it is set to an absolute path (the XDG rule), else empty.
std::string AbsoluteFromEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::string();
    }
    std::string path = value;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string UnderHome(const char* relative)
{
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/" + relative;
}

}  // namespace

std::string ProgramPath()
{
    // readlink does not say how long the path is: a result that fills the buffer may be cut, so the
    // buffer grows until the path fits.
    for (size_t size = 4096; size <= (size_t{1} << 24); size *= 2) {
        std::vector<char> buffer(size);
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0) {
            return std::string();
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(length));
        }
    }
    return std::string();
}

std::string ProgramFolder()
{
    const std::string path = ProgramPath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string HomeFolder()
{
    std::string home = AbsoluteFromEnv("HOME");
    if (!home.empty()) {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return std::string();
}

std::string DataHome()
{
    const std::string value = AbsoluteFromEnv("XDG_DATA_HOME");
    return value.empty() ? UnderHome(".local/share") : value;
}

std::string ConfigHome()
{
    const std::string value = AbsoluteFromEnv("XDG_CONFIG_HOME");
    return value.empty() ? UnderHome(".config") : value;
}

std::string RuntimeFolder() { return AbsoluteFromEnv("XDG_RUNTIME_DIR"); }

}  // namespace Platform
