// Reading the player's files when memory runs out: under an address-space limit just above what this process
// holds, a settings file within the store's bound and a demo within a playback's cannot be held, and each is that
// file's failure (the settings kept aside and told, the demo invalid), never an allocation failure that ends the
// program with a crash report. A sanitizer's allocator cannot run under such a limit: this runs in the campaign
// tree, whose programs have none.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "framework/app/demo_file.h"
#include "platform/settings_store.h"
#include "support/memory_use.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The address space this process has mapped, in bytes (VmSize).
size_t MappedBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Runs `body` in a fresh copy of this test program, whose address space may grow by `headroom` bytes beyond what
// it holds when the body starts, and expects it to end with status 0 and standard error matching `told`. A fresh
// copy (a death test run "threadsafe", which starts the program again and runs this case alone up to here): a
// fork of this process would inherit the free memory that earlier cases left in its heap, which an allocation
// takes without asking the system, so that no limit would hold it.
void RunLimited(size_t headroom, const std::function<int()>& body, const std::string& told)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto limited = [&headroom, &body] {
        const rlim_t limit = MappedBytes() + headroom;
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_AS, &rl) != 0)
            ::_exit(126);
        // Nothing leaves the copy but its status: an allocation failure let through is what would end the program
        // with a crash report.
        int code = 4;
        try {
            code = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the reader let %s through\n", e.what());
        }
        std::fflush(nullptr);
        ::_exit(code);
    };
    EXPECT_EXIT(limited(), testing::ExitedWithCode(0), told);
    GTEST_FLAG_SET(death_test_style, style);
}

// 32 MiB more than the process holds: far less than either file needs, enough for what telling it takes.
constexpr size_t kHeadroom = 32u << 20;

}  // namespace

// A settings file of 2,000 keys, each a path of 4,096 bytes in one-letter levels (8 MB, within the bound), needs
// some 160 MB held: with less, it is kept aside as a damaged file is, and told once.
TEST(MemoryLimit, ASettingsFileThatCannotBeHeldIsKeptAsideAndTold)
{
    if (KitTest::kSanitizedHeap)
        GTEST_SKIP() << "a sanitizer's allocator cannot run under an address-space limit (the campaign tree runs this)";
    KitTest::TempDir dir;
    const std::string keys = KitTest::DeepSettingsKeys(2000);
    ASSERT_LE(keys.size(), Platform::kMaxSettingsFileBytes);
    const fs::path file = dir.Write("settings.ini", keys);
    RunLimited(
        kHeadroom,
        [&file, &keys] {
            Platform::SettingsStore store(file);
            if (store.KeyExists("K10000"))
                std::fputs("the file was held whole\n", stderr);
            Platform::SSettingsFileReport report;
            if (!store.TakeFileReport(report) || report.mKeptAs != file.string() + ".broken" ||
                report.mProblems.empty()) {
                std::fputs("not told as kept aside\n", stderr);
                return 1;
            }
            std::fprintf(stderr, "%s\n", report.mProblems.front().c_str());
            std::error_code error;
            return fs::file_size(file.string() + ".broken", error) == keys.size() ? 0 : 3;
        },
        "settings.ini cannot be held in memory");
}

// A demo with 60 MiB of events (within the bound) is held whole to play: with less room it is "Invalid demo
// file.", and the log says why.
TEST(MemoryLimit, ADemoThatCannotBeHeldIsInvalid)
{
    if (KitTest::kSanitizedHeap)
        GTEST_SKIP() << "a sanitizer's allocator cannot run under an address-space limit (the campaign tree runs this)";
    KitTest::TempDir dir;
    const fs::path demo = dir.Path() / "long.dmo";
    fs::copy_file(fs::path(KIT_TEST_DATA_DIR) / "demos" / "c01_first_light.dmo", demo);
    fs::resize_file(demo, fs::file_size(demo) + (60u << 20));
    RunLimited(
        kHeadroom,
        [&demo] {
            // The log (standard output) goes where the test reads it, line by line in the order written.
            if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
                return 2;
            std::setvbuf(stdout, nullptr, _IONBF, 0);
            Kit::SDemoFile parts;
            std::string error;
            if (Kit::ReadDemoFileParts(demo.string(), nullptr, parts, error))
                std::fputs("the demo was held whole\n", stderr);
            std::fprintf(stderr, "error: %s\n", error.c_str());
            return 0;
        },
        "The demo file '.*long\\.dmo' cannot be held in memory.*error: Invalid demo file\\.");
}
