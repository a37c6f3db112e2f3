// Runs one test of this program again under a virtual X server (xvfb-run) with SDL's X11 driver, for the
// tests that need a real window, with or without a window manager. The child sees KIT_XVFB_FBDIR, where the
// server keeps its frame buffer, which ReadXvfbScreen reads back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window.h"
#include "support/test_support.h"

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

struct SXvfbOptions {
    std::string mScreen = "1024x768x24";  // width x height x depth of the server's one screen
    // Runs openbox beside the test (a small window manager that frames windows and acts on full-screen
    // requests); the test starts once it is up.
    bool mWindowManager = false;
    // Without leak checks the child skips the leak scan at exit, which can fault while the X client's
    // threads are still alive.
    bool mLeakChecks = true;
    std::string mServerArguments;  // more arguments for the server (such as "-extension GLX": no OpenGL)
};

// Runs the test named by the filter in a child under the server; returns its exit code and its output.
// The child runs that one test whatever share of the program's cases this process runs; with a window manager it
// sees KIT_XVFB_WINDOW_MANAGER (UnderWindowManager).
inline int RunSelfUnderXvfb(const std::filesystem::path& dir, const std::string& filter, std::string& output,
                            const SXvfbOptions& options)
{
    const std::string d = dir.string();
    // The X client libraries keep a few allocations for the whole process: not ours to report (the session
    // bus library's are passed by the program itself, platform/sdl_video.cpp).
    std::ofstream(dir / "lsan.supp") << "leak:libX11.so\nleak:libxcb.so\n";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    {
        std::ofstream script(dir / "child.sh");
        if (options.mWindowManager) {
            // openbox runs its start-up command once it manages the screen.
            script << "rm -f '" << d << "/wm_ready'\n"
                   << "openbox --startup \"touch '" << d << "/wm_ready'\" > '" << d << "/wm.log' 2>&1 &\n"
                   << "for i in $(seq 100); do [ -e '" << d << "/wm_ready' ] && break; sleep 0.1; done\n";
        }
        script << "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX SDL_VIDEODRIVER=x11 "
               << (options.mWindowManager ? "KIT_XVFB_WINDOW_MANAGER=openbox " : "") << "LSAN_OPTIONS=suppressions='"
               << d << "/lsan.supp" << (options.mLeakChecks ? "" : ":detect_leaks=0") << "' KIT_XVFB_FBDIR='" << d
               << "' '" << self << "' --gtest_filter='" << filter << "'\n";
    }
    // -noreset: the server would reset each time its last client leaves (between two steps of a test nothing
    // may hold a connection), and a client that connects while it resets finds no display.
    const std::string command = "xvfb-run -a -s '-noreset -screen 0 " + options.mScreen + " -fbdir " + d + " " +
                                options.mServerArguments + "' sh '" + d + "/child.sh' > '" + d + "/child.log' 2>&1";
    const int rc = std::system(command.c_str());
    std::ifstream log(dir / "child.log");
    output.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    return rc;
}

inline int RunSelfUnderXvfb(const std::filesystem::path& dir, const std::string& filter, std::string& output,
                            bool leakChecks = true)
{
    SXvfbOptions options;
    options.mLeakChecks = leakChecks;
    return RunSelfUnderXvfb(dir, filter, output, options);
}

// Whether this process runs under a virtual server beside a window manager (RunSelfUnderXvfb started one).
inline bool UnderWindowManager() { return std::getenv("KIT_XVFB_WINDOW_MANAGER") != nullptr; }

// Runs the test named by the filter under the server without a window manager and with openbox (where it is
// installed); each run must pass with status 0 and no X error in its output. Without Xvfb or xdotool the calling
// test is skipped.
inline void RunSelfWithAndWithoutWindowManager(const std::string& filter)
{
    if (!XvfbInstalled() || !OnPath("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "with openbox" : "without a window manager");
        if (windowManager && !OnPath("openbox"))
            continue;
        TempDir dir;
        SXvfbOptions options;
        options.mWindowManager = windowManager;
        options.mLeakChecks = false;
        std::string text;
        const int rc = RunSelfUnderXvfb(dir.Path(), filter, text, options);
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
        EXPECT_EQ(text.find("X Error"), std::string::npos) << text;
    }
}

// The X server's screen as 0xRRGGBB pixels, read from its frame buffer file (KIT_XVFB_FBDIR/Xvfb_screen0,
// XWD layout: big-endian header fields, colour entries of 12 bytes, then the rows of 16- or 32-bit pixels).
// False when it cannot be read. The file is read in one go and each channel's place is found once: a test that
// samples the screen while the program starts gets a sample every few hundred milliseconds of a sanitizer
// build on a busy machine, where a byte-wise read took seconds.
inline bool ReadXvfbScreen(const std::filesystem::path& file, int& width, int& height, std::vector<uint32_t>& rgb)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 100)
        return false;
    std::string data(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(data.data(), size))
        return false;
    auto field = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(data[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(data[at + 3]));
    };
    const uint32_t headerSize = field(0);
    const uint32_t w = field(16);
    const uint32_t h = field(20);
    const uint32_t byteOrder = field(28);  // 0: least significant byte first
    const uint32_t bitsPerPixel = field(44);
    const uint32_t bytesPerLine = field(48);
    const uint32_t masks[3] = {field(56), field(60), field(64)};
    const uint32_t colors = field(76);
    const size_t offset = static_cast<size_t>(headerSize) + static_cast<size_t>(colors) * 12;
    if ((bitsPerPixel != 32 && bitsPerPixel != 16) || w == 0 || h == 0 ||
        offset + static_cast<size_t>(bytesPerLine) * h > data.size())
        return false;
    const size_t bytes = bitsPerPixel / 8;
    // Each channel to 8 bits at its place in 0xRRGGBB: where its mask starts and its largest value.
    struct SChannel {
        uint32_t mMask = 0;
        int mShift = 0;
        uint32_t mTop = 0;
    };
    SChannel channels[3];
    for (int c = 0; c < 3; ++c) {
        channels[c].mMask = masks[c];
        while (masks[c] != 0 && !((masks[c] >> channels[c].mShift) & 1))
            ++channels[c].mShift;
        channels[c].mTop = masks[c] >> channels[c].mShift;
    }
    auto channel = [](uint32_t v, const SChannel& c) {
        if (c.mTop == 0)
            return 0u;
        if (c.mTop == 255)
            return (v & c.mMask) >> c.mShift;
        return static_cast<uint32_t>((static_cast<uint64_t>((v & c.mMask) >> c.mShift) * 255 + c.mTop / 2) / c.mTop);
    };
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    rgb.assign(static_cast<size_t>(w) * h, 0);
    const auto* bits = reinterpret_cast<const unsigned char*>(data.data());
    for (uint32_t y = 0; y < h; ++y) {
        const unsigned char* row = bits + offset + static_cast<size_t>(y) * bytesPerLine;
        uint32_t* out = rgb.data() + static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x, row += bytes) {
            uint32_t v = 0;
            for (size_t i = 0; i < bytes; ++i)
                v |= byteOrder == 0 ? uint32_t{row[i]} << (8 * i) : uint32_t{row[i]} << (8 * (bytes - 1 - i));
            out[x] = channel(v, channels[0]) << 16 | channel(v, channels[1]) << 8 | channel(v, channels[2]);
        }
    }
    return true;
}

// What a command writes on its standard output (empty when it cannot be started).
inline std::string CommandOutput(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    if (!pipe)
        return text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0;)
        text.append(chunk, n);
    return text;
}

// The value after the first "name" in a tool's output (-1 when it is not there).
inline int ValueAfter(const std::string& text, const std::string& name)
{
    const size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size());
}

// Where the X server has the pointer, in pixels of its screen ({-1, -1} when it cannot be asked).
inline Platform::IntPoint ServerPointer()
{
    const std::string text = CommandOutput("xdotool getmouselocation --shell");
    return {ValueAfter(text, "X="), ValueAfter(text, "Y=")};
}

// Where the X server shows the client area of the window with this title (a manager's frame left out).
inline Platform::IntPoint ServerClientOrigin(const std::string& title)
{
    const std::string text = CommandOutput("xwininfo -name '" + title + "'");
    return {ValueAfter(text, "Absolute upper-left X:"), ValueAfter(text, "Absolute upper-left Y:")};
}

// Whether the X server shows the window with this title (mapped, and its parents too), and where its client
// area then is on the screen (a manager's frame left out).
inline bool ServerShowsWindow(const std::string& title, Platform::IntRect& client)
{
    const std::string text = CommandOutput("xwininfo -name '" + title + "'");
    if (text.find("Map State: IsViewable") == std::string::npos)
        return false;
    client.left = ValueAfter(text, "Absolute upper-left X:");
    client.top = ValueAfter(text, "Absolute upper-left Y:");
    client.right = client.left + ValueAfter(text, "Width:");
    client.bottom = client.top + ValueAfter(text, "Height:");
    return true;
}

// The windows below the server's root (in a window manager's frames too) that carry this title, by the ids
// xwininfo gives them ("0x600002").
inline std::vector<std::string> ServerWindowsTitled(const std::string& title)
{
    std::vector<std::string> ids;
    std::istringstream lines(CommandOutput("xwininfo -root -tree"));
    const std::string named = " \"" + title + "\":";
    for (std::string line; std::getline(lines, line);) {
        if (line.find(named) == std::string::npos)
            continue;
        std::istringstream words(line);
        std::string id;
        words >> id;
        ids.push_back(id);
    }
    return ids;
}

// Presses a key ("Return", "Escape") in the window with this id (as xwininfo gives it), focused first; false when
// xdotool fails.
inline bool PressKeyIn(const std::string& window, const std::string& key)
{
    return std::system(("xdotool windowfocus --sync " + window + " key " + key).c_str()) == 0;
}

// The process that shows a box of the program (its child started with "--kit-box"); 0 while there is none.
inline int BoxProcessOf(int program)
{
    for (const int child : ChildProcesses(program)) {
        const std::string arguments = ReadProcFile("/proc/" + std::to_string(child) + "/cmdline");
        if (arguments.find(std::string("--kit-box") + '\0') != std::string::npos)
            return child;
    }
    return 0;
}

// The start of a test that needs a real X server: outside one it runs the named test again under xvfb-run,
// takes its outcome (skipped without Xvfb, or where the child skipped) and returns false, and the calling
// test ends; under the server (KIT_XVFB_FBDIR set) it returns true and the test goes on.
inline bool UnderXvfb(const std::filesystem::path& dir, const std::string& name, bool leakChecks = true)
{
    if (std::getenv("KIT_XVFB_FBDIR"))
        return true;
    [&] {
        if (!XvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        std::string text;
        const int rc = RunSelfUnderXvfb(dir, name, text, leakChecks);
        if (text.find("[  SKIPPED ] 1 test") != std::string::npos)
            GTEST_SKIP() << "under the X server: " << text;
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
    }();
    return false;
}

}  // namespace KitTest
