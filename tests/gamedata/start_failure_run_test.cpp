// The built program, run as a player runs it, in a folder of its own with a missing, empty or damaged data
// archive, a bad option or no display: each start that cannot go on says why on standard error, names the
// file, and ends with a non-zero exit code, without a crash dump.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "kezpak/pak.h"
#include "support/test_support.h"
#include "tests/gamedata/pak_entries.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRunDir = KIT_GAME_RUN_DIR;

using KitTest::ReadFile;

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The program installed in a folder of its own: the program file (a hard link, or a copy across file
// systems), an empty data folder beside it, and whatever data.pak a case writes there. The settings and the
// write folder are the folder's own too.
class InstalledProgram {
public:
    InstalledProgram()
    {
        const fs::path program = kRunDir / "zorvandel";
        std::error_code error;
        fs::create_hard_link(program, Program(), error);
        if (error)
            fs::copy_file(program, Program());
        fs::create_directories(mDir.Path() / "data");
    }

    fs::path Program() const { return mDir.Path() / "zorvandel"; }
    fs::path Archive() const { return mDir.Path() / "data.pak"; }
    fs::path Dir() const { return mDir.Path(); }

    struct SResult {
        int exitCode = -1;  // -1: the program did not exit by itself (a signal)
        std::string err;
    };

    // Runs the program with the arguments under the dummy drivers (or the environment's changes: an empty
    // value unsets the variable); boxes answer by themselves.
    SResult Run(const std::vector<std::string>& args, std::map<std::string, std::string> changes = {}) const
    {
        const std::string home = mDir.Path().string();
        std::map<std::string, std::string> fixed = {
            {"SDL_VIDEODRIVER", "dummy"},          {"SDL_AUDIODRIVER", "dummy"},
            {"KIT_MESSAGEBOX_ANSWER", "ok"},       {"XDG_DATA_HOME", home + "/user"},
            {"XDG_CONFIG_HOME", home + "/config"}, {"XDG_RUNTIME_DIR", home},
            {"KIT_SETTINGS_FILE", home + "/settings.ini"},
        };
        changes.insert(fixed.begin(), fixed.end());
        std::vector<std::string> envText = KitTest::EnvironmentWith(changes);
        std::vector<char*> envp;
        for (std::string& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText{Program().string()};
        argText.insert(argText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argText)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        const fs::path errPath = mDir.Path() / "stderr.txt";
        const fs::path outPath = mDir.Path() / "stdout.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        SResult result;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            result.err = std::string("spawn failed: ") + std::strerror(spawned);
            return result;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = ReadFile(errPath);
        return result;
    }

    // A folder under the user's data folder whose name ends so.
    bool HasWriteFolderEndingIn(const std::string& end) const
    {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(mDir.Path() / "user", error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (it->is_directory() && name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
                return true;
        }
        return false;
    }

    // No crash report was written beside the program or in the write folder.
    bool LeftNoCrashDump() const
    {
        if (fs::exists(mDir.Path() / "crashdumps"))
            return false;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(mDir.Path() / "user", error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
            if (it->path().filename() == "crashdumps")
                return false;
        return true;
    }

private:
    KitTest::TempDir mDir;
};

TEST(StartFailureRun, ADamagedOrMissingArchiveIsNamedOnStandardErrorAndTheProgramEnds)
{
    const std::string pak = ReadFile(kRunDir / "data.pak");
    ASSERT_GT(pak.size(), 1000u);
    const std::string language = "language/english.txt";
    // A copy of the archive with the entry's stream flipped, past its packed length and LZMA properties.
    const auto flipped = [&pak](const std::string& entry) {
        const uint32_t data = GameDataTest::CompressedDataOffset(pak, entry);
        EXPECT_NE(data, 0u) << entry << " is not a compressed entry of the built archive";
        std::string damaged = pak;
        for (uint32_t i = data + 4 + KezPak::kLzmaPropertiesSize + 8; data != 0 && i < data + 40; ++i)
            damaged[i] = static_cast<char>(~damaged[i]);
        return damaged;
    };

    struct Case {
        std::string name;
        std::function<void(const fs::path& archive)> damage;
        std::vector<std::string> expected;  // each a part of standard error
    };
    const std::string notFound = language + " not found in ";
    std::vector<Case> cases = {
        {"missing", [](const fs::path&) {}, {notFound, "data.pak does not exist"}},
        {"empty", [](const fs::path& a) { WriteFile(a, ""); }, {notFound, "data.pak is empty"}},
        {"garbage", [](const fs::path& a) { WriteFile(a, std::string(5000, 'x')); },
         {notFound, "data.pak is not a data archive"}},
        {"zeroed header",
         [&pak](const fs::path& a) { WriteFile(a, std::string(KezPak::kHeaderSize, '\0') + pak.substr(KezPak::kHeaderSize)); },
         {notFound, "data.pak is not a data archive"}},
        {"truncated", [&pak](const fs::path& a) { WriteFile(a, pak.substr(0, pak.size() / 2)); },
         {notFound, "data.pak is damaged or truncated"}},
    };
    // The entries the start reads, each damaged in turn: named as damaged, whoever reads it (the manifest, the
    // script prelude, the menu's backdrop, the HUD's layouts and the star pictures were told as a failed check or a
    // missing animation, unnamed).
    for (const std::string& entry :
         {language, std::string("tweaks.lua"), std::string("manifest.lua"), std::string("script_prelude.lua"),
          std::string("bg/bg01.tga"), std::string("score.xml"), std::string("sel_and_fire.xml"),
          std::string("star0.tga")})
        cases.push_back({"damaged " + entry, [&flipped, entry](const fs::path& a) { WriteFile(a, flipped(entry)); },
                         {"data.pak: entry " + entry + " is damaged"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledProgram install;
        c.damage(install.Archive());
        const InstalledProgram::SResult run = install.Run({});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("Zorvandel cannot start: "), std::string::npos) << run.err;
        for (const std::string& part : c.expected)
            EXPECT_NE(run.err.find(part), std::string::npos) << part << "\n" << run.err;
        EXPECT_EQ(run.err.find("Crash"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Press retry"), std::string::npos) << run.err;
        EXPECT_TRUE(install.LeftNoCrashDump());
        // A revision that was never read names no write folder (a stray "v4701--1" held the log); the damaged
        // entry's case read its revision and keeps its folder.
        EXPECT_FALSE(install.HasWriteFolderEndingIn("--1")) << "a write folder for the unread revision";
    }
}

TEST(StartFailureRun, ABadOptionListsTheValidOnesOnStandardError)
{
    InstalledProgram install;
    fs::create_hard_link(kRunDir / "data.pak", install.Archive());
    for (const char* option : {"--help", "-h", "-nonsense"}) {
        SCOPED_TRACE(option);
        const InstalledProgram::SResult run = install.Run({option});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(std::string("Invalid command line parameter: ") + option + "\nValid options"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
        for (const char* valid : {"-record", "-play", "-demofile=<file>", "-recnum[=n]", "-playnum[=n]",
                                  "-shots[=level]", "-tweak", "-prepare_data", "-screensaver", "-changedir=<folder>",
                                  "-crash", "-vista"})
            EXPECT_NE(run.err.find(valid), std::string::npos) << valid << "\n" << run.err;
    }
}

TEST(StartFailureRun, WithoutADisplayTheReasonGoesToStandardError)
{
    InstalledProgram install;
    fs::create_hard_link(kRunDir / "data.pak", install.Archive());
    // No X server to talk to, with the X11 driver asked for and with SDL left to choose: no window can be
    // made, and the program must not run on unseen.
    for (const char* driver : {"x11", ""}) {
        SCOPED_TRACE(driver);
        const InstalledProgram::SResult run = install.Run(
            {}, {{"SDL_VIDEODRIVER", driver}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"KIT_MESSAGEBOX_ANSWER", ""}});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("SDL video start-up failed"), std::string::npos) << run.err;
        EXPECT_TRUE(install.LeftNoCrashDump());
    }
}

}  // namespace
