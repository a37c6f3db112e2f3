// Runs one test of this program again under a virtual X server (xvfb-run) with SDL's X11 driver, for the
// tests that need a real window. The child sees KIT_XVFB_FBDIR, where the server keeps its frame buffer.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace KitTest {

inline bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / program))
            return true;
    return false;
}

inline bool XvfbInstalled() { return OnPath("xvfb-run") && OnPath("Xvfb") && OnPath("xauth"); }

// Runs the test named by the filter in a child under the server; returns its exit code and its output.
// The child runs that one test whatever share of the program's cases this process runs.
// Without leak checks the child skips the leak scan at exit, which can fault while the X client's
// threads are still alive.
inline int RunSelfUnderXvfb(const std::filesystem::path& dir, const std::string& filter, std::string& output,
                            bool leakChecks = true)
{
    std::string d = dir.string();
    // The X client libraries keep a few allocations for the whole process: not ours to report.
    std::ofstream(dir / "lsan.supp") << "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\n";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string command = "xvfb-run -a -s '-screen 0 1024x768x24 -fbdir " + d +
                          "' env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX SDL_VIDEODRIVER=x11 LSAN_OPTIONS=suppressions='" + d + "/lsan.supp" +
                          (leakChecks ? "" : ":detect_leaks=0") + "' KIT_XVFB_FBDIR='" +
                          d + "' '" + self + "' --gtest_filter=" + filter + " > '" + d + "/child.log' 2>&1";
    int rc = std::system(command.c_str());
    std::ifstream log(dir / "child.log");
    output.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    return rc;
}

}  // namespace KitTest
