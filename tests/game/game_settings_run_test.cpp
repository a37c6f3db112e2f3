// The whole program over a settings file of many lines (it starts at once, reads its values in any case and
// saves them back in the file's order), over one as an editor saved it, over one it may not read and over one
// larger than it reads; and what it stores of the hardware-acceleration question at its exit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "framework/graphics/d3d_interface.h"
#include "game_fixture.h"
#include "platform/settings_store.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "support/test_support.h"
#include "support/watchdog.h"
#include "support/xvfb_run.h"

namespace {

namespace fs = std::filesystem;

std::string ReadSettings(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The fixture's game with the game's own message box, where the player is told about the settings.
void WriteGameWithMessages(KitTest::GameHarness& game)
{
    GameTest::WriteMinimalGame(game);
    game.WriteData("messagebox.xml", GameTest::RepositoryData("messagebox.xml"));
}

// Runs the game until the player was told (or, with nothing to tell, a few updates after the start); gives
// the music volume the run had.
double RunUntilTold(KitTest::GameHarness& game, const std::string& told)
{
    auto volume = std::make_shared<double>(-1);
    game.ClearScript();
    game.CloseWhen([volume](CGameApp& app) {
        *volume = app.GetMusicVolume();
        return false;
    });
    if (told.empty())
        game.CloseWhenLive(5);
    else
        game.CloseWhenLog(told);
    game.SetUpdateLimit(3000);
    EXPECT_EQ(game.Run(), 0);
    return *volume;
}

const char* const kToldPrefix = "Message to the player: ";
// The game's music volume where no setting gives one.
constexpr double kDefaultMusicVolume = 1.0;

}  // namespace

// 100,000 value lines under the game's key: every line used to look its name up among all before it, so the
// menu came after minutes (a file of as many keys is the store's own test). The watchdog bounds the run far
// above its mended time (seconds); it measures nothing. The game's music volume, written in capitals after
// the filler, is read (not the default 85) and saved back in its place under the name the game gives it.
TEST(GameSettingsRun, AFileOfManyLinesStartsAtOnceAndKeepsItsOrder)
{
    KitTest::GameHarness game;
    GameTest::WriteMinimalGame(game);
    constexpr int kLines = 100000;
    std::string text = "[SOFTWARE\\KezGames\\Zorvandel]\n";
    char line[96];
    for (int i = 0; i < kLines; ++i) {
        std::snprintf(line, sizeof line, "\"Filler%d\"=dword:%08x\n", i, unsigned(i));
        text += line;
    }
    text += "\"MUSICVOLUME\"=dword:00000021\n[SOFTWARE\\Other]\n\"V\"=dword:00000001\n";
    std::ofstream(game.SettingsFile(), std::ios::binary) << text;

    game.CloseWhenLive(5);
    {
        KitTest::Watchdog watchdog(120, "a start and end over 100,000 settings lines");
        EXPECT_EQ(game.Run(), 0);
    }
    const std::string saved = ReadSettings(game.SettingsFile());
    const size_t filler = saved.find("\"Filler99999\"=dword:0001869f\n\"MusicVolume\"=dword:00000021\n");
    EXPECT_NE(filler, std::string::npos);
    EXPECT_LT(saved.find("\"Filler0\"=dword:00000000\n\"Filler1\"=dword:00000001\n"), filler);
    EXPECT_GT(saved.find("[SOFTWARE\\Other]\n\"V\"=dword:00000001\n"), filler);
    EXPECT_EQ(saved.find("MUSICVOLUME"), std::string::npos);
}

// A settings file an editor saved with CR alone at its line ends and a UTF-8 byte order mark before its key line:
// its values are read (the music volume is not the default 85), nothing is kept as damaged and nobody is told,
// and the exit saves it as the program writes it, LF at each line end and no mark. The CR-only file was one long
// comment line, whose values the exit's save replaced with the defaults; the mark made the key line unreadable.
TEST(GameSettingsRun, AFileWithCrLineEndsAndAByteOrderMarkIsReadWhole)
{
    KitTest::GameHarness game;
    GameTest::WriteMinimalGame(game);
    std::ofstream(game.SettingsFile(), std::ios::binary)
        << "\xEF\xBB\xBF[SOFTWARE\\KezGames\\Zorvandel]\r\"MusicVolume\"=dword:00000021\r\"Note\"=\"kept\"\r";
    game.CloseWhenLive(5);
    EXPECT_EQ(game.Run(), 0);
    const std::string saved = ReadSettings(game.SettingsFile());
    EXPECT_NE(saved.find("\n[SOFTWARE\\KezGames\\Zorvandel]\n\"MusicVolume\"=dword:00000021\n\"Note\"=\"kept\"\n"),
              std::string::npos)
        << saved;
    EXPECT_EQ(saved.rfind("; Settings.", 0), 0u) << saved;
    EXPECT_EQ(saved.find('\r'), std::string::npos) << saved;
    EXPECT_FALSE(fs::exists(game.SettingsFile().string() + ".broken"));
    EXPECT_EQ(game.Log().find("settings file was damaged"), std::string::npos) << game.Log();
}

// A settings file the program may not read (another user's file: its open refused; a failing disk: a read that
// fails part way) is told once in the game's box, naming the file and the system's reason, and in the log; the
// start goes on with the default settings (the full music volume, not the player's 33), and the exit's save
// leaves the file as it was, the same file. The next start, the file readable again, uses the player's values
// and tells nothing. The open refused was taken as a missing file and the failed read as the file's end: nothing
// was told, and the exit's save replaced the player's settings with the defaults.
TEST(GameSettingsRun, AnUnreadableFileIsToldAndLeftAsItIsAndTheNextStartReadsIt)
{
    const std::string players = "[SOFTWARE\\KezGames\\Zorvandel]\n\"MusicVolume\"=dword:00000021\n\"Note\"=\"kept\"\n";
    for (const KitTest::SUnreadableFile& c : KitTest::kUnreadableFiles) {
        SCOPED_TRACE(c.Name);
        KitTest::GameHarness game;
        WriteGameWithMessages(game);
        const fs::path file = game.SettingsFile();
        std::ofstream(file, std::ios::binary) << players;
        const ino_t inode = KitTest::InodeOf(file);
        const std::string told = std::string(kToldPrefix) + "Your settings file settings.ini cannot be read (" +
                                 c.Reason +
                                 "). It stays as it is; the default settings are used and none are saved in this game.";
        {
            KitTest::ScopedReadFault fault("settings.ini", c.Fault);
            EXPECT_DOUBLE_EQ(RunUntilTold(game, told), kDefaultMusicVolume);
        }
        const std::string log = game.Log();
        EXPECT_EQ(KitTest::Occurrences(log, told), 1u) << log;
        EXPECT_NE(log.find("Settings: " + file.string() + " cannot be read: " + c.Reason), std::string::npos) << log;
        EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
        EXPECT_EQ(ReadSettings(file), players);
        EXPECT_EQ(KitTest::InodeOf(file), inode);
        EXPECT_FALSE(fs::exists(file.string() + ".broken"));
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

        EXPECT_DOUBLE_EQ(RunUntilTold(game, ""), 0.33);
        EXPECT_EQ(game.Log().find(kToldPrefix), std::string::npos) << game.Log();
        const std::string saved = ReadSettings(file);
        EXPECT_NE(saved.find("\"MusicVolume\"=dword:00000021\n\"Note\"=\"kept\"\n"), std::string::npos) << saved;
    }
}

// A settings file larger than the store reads (10 MB of 2,500 keys, each a path of 4,096 bytes in one-letter
// levels; 600 MB, sparse) is kept aside unread as settings.ini.broken, told as a damaged one and named in the log
// with its size; the start goes on with the defaults and its exit saves them. The next start is clean: nothing
// told, nothing more kept aside. The first took seconds and 1.4 GB at every start, the second was read whole
// first; under an address-space limit of 1 GB either ended every start in an allocation failure.
TEST(GameSettingsRun, AFileLargerThanTheProgramReadsIsKeptAsideToldAndTheNextStartIsClean)
{
    const std::string deepKeys = KitTest::DeepSettingsKeys(2500);
    struct SCase {
        const char* Name;
        const std::string* Bytes;  // null for a sparse file of `Size`
        uintmax_t Size;
    };
    const SCase cases[] = {
        {"2,500 keys of 4,096 bytes", &deepKeys, deepKeys.size()},
        {"600 MB", nullptr, 600'000'000},
    };
    const std::string told = std::string(kToldPrefix) + "Your settings file was damaged. It is kept as "
                                                          "settings.ini.broken; the settings that could be read are used.";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        KitTest::GameHarness game;
        WriteGameWithMessages(game);
        const fs::path file = game.SettingsFile();
        std::ofstream(file, std::ios::binary) << (c.Bytes ? *c.Bytes : std::string("[SOFTWARE\\KezGames\\Zorvandel]\n"));
        fs::resize_file(file, c.Size);
        {
            KitTest::Watchdog watchdog(120, std::string("a start over a settings file of ") + c.Name);
            EXPECT_DOUBLE_EQ(RunUntilTold(game, told), kDefaultMusicVolume);
        }
        const std::string log = game.Log();
        EXPECT_EQ(KitTest::Occurrences(log, told), 1u) << log;
        EXPECT_NE(log.find("Settings: " + file.string() + " has " + std::to_string(c.Size) +
                           " bytes, more than the 8388608 a settings file may have: it is not read"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
        EXPECT_EQ(fs::file_size(file.string() + ".broken"), c.Size);
        EXPECT_LT(fs::file_size(file), 4096u);

        EXPECT_DOUBLE_EQ(RunUntilTold(game, ""), kDefaultMusicVolume);
        EXPECT_EQ(game.Log().find(kToldPrefix), std::string::npos) << game.Log();
        EXPECT_EQ(fs::file_size(file.string() + ".broken"), c.Size);
        EXPECT_FALSE(fs::exists(file.string() + ".broken1"));
    }
}

// The 3D device failed to draw during a run (a picture the player may have seen broken), so the exit asks in the
// system's box whether to keep hardware acceleration: the player's No stores "Is3D" 0 for the next start, but a
// box that the session's end (SIGTERM, a logout) took away while it waited stores nothing. It gave the box's close
// answer, No, which was stored as if the player had chosen it. On a virtual X server, where the box shows.
TEST(GameSettingsRun, OnlyThePlayersAnswerToTheHardwareAccelerationQuestionIsStored)
{
    KitTest::TempDir dir;
    if (!KitTest::UnderXvfb(dir.Path(), "GameSettingsRun.OnlyThePlayersAnswerToTheHardwareAccelerationQuestionIsStored",
                            false))
        return;
    if (!KitTest::OnPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    const std::string caption = "KezGames Hardware Acceleration Confirmation";
    struct SCase {
        const char* Name;
        bool SessionEnds;
        const char* Stored;  // the stored value's line, or null for none
    };
    // The session's end comes last: the process keeps it for the rest of its life.
    const SCase cases[] = {
        {"the player answers No", false, "\"Is3D\"=dword:00000000"},
        {"the session ends while the box waits", true, nullptr},
    };
    KitTest::ScopedEnv shown("KIT_MESSAGEBOX_ANSWER", nullptr);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        KitTest::GameHarness game;
        GameTest::WriteMinimalGame(game);
        // In 2D: nothing the loop draws clears the device's failure before the exit asks.
        game.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", Auto3D = false }\n");
        game.KeepVideoDriver(true);
        game.ShowBoxes(true);
        game.CloseWhen([](CGameApp& app) {
            if (!app.GetBoard() || app.GetBoard()->GetLoadState() != ELS_Live)
                return false;
            Kit::gD3DRenderTargetFailed = true;
            return true;
        });
        std::atomic<bool> ended{false};
        std::atomic<bool> asked{false};
        // The player, or the session: waits in real time for the box on the server's screen.
        std::thread outside([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!ended && std::chrono::steady_clock::now() < deadline) {
                const std::vector<std::string> boxes = KitTest::ServerWindowsTitled(caption);
                if (!boxes.empty()) {
                    asked = true;
                    if (c.SessionEnds) {
                        ::kill(::getpid(), SIGTERM);
                        return;
                    }
                    // Escape is the box's No, as its button is: focused, the box takes the key.
                    static_cast<void>(std::system(("xdotool windowfocus --sync " + boxes.front() + " key Escape").c_str()));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        EXPECT_EQ(game.Run(), 0);
        ended = true;
        outside.join();
        Kit::gD3DRenderTargetFailed = false;
        EXPECT_TRUE(asked);
        const std::string settings = ReadSettings(game.SettingsFile());
        if (c.Stored)
            EXPECT_NE(settings.find(c.Stored), std::string::npos) << settings;
        else
            EXPECT_EQ(settings.find("Is3D"), std::string::npos) << settings;
        // The exit's own saves are made either way.
        EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
    }
}
