// Command-line arguments from the entry point, or from /proc/self/cmdline when none were given.
#include "platform/command_line.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace Platform {
namespace {

std::mutex gArgsMutex;
std::optional<std::vector<std::string>> gArgs;

}  // namespace

std::string JoinCommandLine(const std::vector<std::string>& args)
{
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i != 0)
            line += ' ';
        const std::string& a = args[i];
        // An empty argument becomes "" so that it still shows as one argument in the joined line.
        if (a.empty() || a.find_first_of(" \t") != std::string::npos)
            line += '"' + a + '"';
        else
            line += a;
    }
    return line;
}

std::vector<std::string> CommandLineArgs()
{
    {
        // The lock covers only the read of gArgs. The /proc fallback below needs no shared state.
        std::lock_guard<std::mutex> lock(gArgsMutex);
        if (gArgs)
            return *gArgs;
    }
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    // The file holds the arguments one after another, each ended by a NUL byte; an unreadable file
    // gives an empty text and so no arguments.
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    // For "prog\0-x\0" this yields "prog" and "-x". The final NUL moves start to the end, so no
    // empty argument follows it.
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

std::string CommandLine()
{
    return JoinCommandLine(CommandLineArgs());
}

void SetCommandLineArgs(std::vector<std::string> args)
{
    std::lock_guard<std::mutex> lock(gArgsMutex);
    // Later calls return copies of these, and the system's own arguments are no longer read.
    gArgs = std::move(args);
}

}  // namespace Platform
