// How the whole program ends a run around its demos and its session: a recording is written when the
// application is destroyed, holding what the teardown records; -record and -play without a file take the
// default demo in the write folder; a demo holding more than a playback takes is invalid; SIGTERM ends a playback
// or a recording as a close does, with status 0; SIGHUP ends the session as SIGTERM does, with the settings saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/app/demo_file.h"
#include "game_fixture.h"
#include "space/flow/game_app.h"
#include "space/ui/dialog_descriptions.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

// The events of a demo file as demodump lists them, one a line ("  update 12 delta 3 long close").
std::vector<std::string> EventLines(const fs::path& file)
{
    Kit::SDemoFile demo;
    std::string error;
    EXPECT_TRUE(Kit::ReadDemoFileParts(file.string(), nullptr, demo, error)) << error;
    std::vector<std::string> lines;
    std::istringstream in(Kit::DescribeDemoFile(demo));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  update ", 0) == 0)
            lines.push_back(line);
    return lines;
}

bool Holds(const std::string& line, const char* part) { return line.find(part) != std::string::npos; }

// The events after the recorded close.
std::vector<std::string> AfterTheClose(const std::vector<std::string>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (Holds(lines[i], " long close"))
            return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines.end());
    ADD_FAILURE() << "no close recorded";
    return {};
}

// Key presses at a few updates, so that a playback always has an event ahead of it.
void PressKeys(GameHarness& game)
{
    for (int update : {30, 45, 60, 75, 90})
        game.KeyAt(update, 'A');
}

// The stored run marker: 1 from the start of a run until its exit saves the settings.
std::string InProgress(const GameHarness& game)
{
    std::ifstream file(game.SettingsFile(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string settings = text.str();
    const size_t at = settings.find("\"InProgress\"=");
    return at == std::string::npos ? std::string() : settings.substr(at, settings.find('\n', at) - at);
}

// The recording is the application's last word: its destructor writes it once the rest of the teardown ran,
// so the file holds what that teardown records after the close (here the read of the stored 3D choice that a
// run which switched 3D asks for). It was written before the application was destroyed, without those events.
TEST(RunEnd, TheRecordingIsWrittenByTheApplicationsEndWithWhatTheTeardownRecords)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    const fs::path demo = game.UserDataFolder().parent_path() / "teardown.dmo";
    game.At(5, [](CGameApp& app) { app.Screen().mSwitched3D = true; });
    game.CloseAfterUpdates(40);
    ASSERT_EQ(game.Run({"-record", "-demofile=" + demo.string()}), 0);
    const int updates = game.Updates();
    const std::vector<std::string> after = AfterTheClose(EventLines(demo));
    ASSERT_FALSE(after.empty());
    // The shut-down after the close writes the settings; the destructor's question then reads the choice.
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const std::string& line) {
        return Holds(line, " long settings read");
    })) << after.back();

    // Its playback ends at the recorded close.
    game.ClearScript();
    EXPECT_EQ(game.Run({"-play", "-demofile=" + demo.string()}), 0);
    EXPECT_EQ(game.Updates(), updates);
}

// A recorded demo with 64 MiB more at its end (a sparse tail, as the first kept demo with 1.5 GB more was measured):
// playing it is "Invalid demo file." in a box, the log says how much it holds, and the program ends with status 1.
// Its whole body was allocated and read first: under an address-space limit of 1 GB the demo with the longer tail
// ended every start in an allocation failure, a crash report and status 134. The demo as it was recorded still
// plays to its close.
TEST(RunEndDeathTest, ADemoHoldingMoreThanAPlaybackTakesIsInvalidAndTheDemoAsRecordedPlays)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    const fs::path demo = game.UserDataFolder().parent_path() / "long.dmo";
    PressKeys(game);
    game.CloseAfterUpdates(100);
    ASSERT_EQ(game.Run({"-record", "-demofile=" + demo.string()}), 0);
    const int updates = game.Updates();
    const uintmax_t recorded = fs::file_size(demo);
    Kit::SDemoFile parts;
    std::string error;
    ASSERT_TRUE(Kit::ReadDemoFileParts(demo.string(), nullptr, parts, error)) << error;
    const uintmax_t events = parts.mStream.size() + Kit::kMaxDemoStreamBytes;
    fs::resize_file(demo, recorded + Kit::kMaxDemoStreamBytes);

    game.ClearScript();
    // The refusal ends the process, as it ends the program.
    EXPECT_EXIT(game.Run({"-play", "-demofile=" + demo.string()}), ::testing::ExitedWithCode(1),
                "FATAL ERROR: Invalid demo file\\.");
    EXPECT_NE(game.Log().find("The demo file '" + demo.string() + "' has " + std::to_string(events) +
                              " bytes of events, more than the 67108864 a demo may have"),
              std::string::npos)
        << game.Log();

    fs::resize_file(demo, recorded);
    game.ClearScript();
    EXPECT_EQ(game.Run({"-play", "-demofile=" + demo.string()}), 0);
    EXPECT_EQ(game.Updates(), updates);
}

// -record and -play with no -demofile take kitapp.dmo in the write folder, where the README keeps recorded
// demos (the program's own folder, the current one, need not be writable).
TEST(RunEnd, RecordAndPlayWithoutAFileTakeTheDefaultDemoInTheWriteFolder)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    PressKeys(game);
    game.CloseAfterUpdates(100);
    ASSERT_EQ(game.Run({"-record"}), 0);
    const int updates = game.Updates();
    const fs::path demo = fs::path(game.WriteFolder()) / "kitapp.dmo";
    EXPECT_TRUE(fs::is_regular_file(demo));
    EXPECT_FALSE(fs::exists(game.DataFolder() / "kitapp.dmo"));

    game.ClearScript();
    EXPECT_EQ(game.Run({"-play"}), 0);
    EXPECT_EQ(game.Updates(), updates);
}

// SIGTERM (the session's end) during a playback ends it as a close does, with status 0: the shut-down's
// settings writes read nothing more from the stream, whose next event is a later key press (they took it for
// theirs: "The demo stopped ...: the demo holds long event 3 where this program asks for a settings write",
// status 1). A recording that SIGTERM ended keeps that end as its close, so that its playback ends there too,
// with status 0 (its shut-down's writes were left to the dispatcher, which read on out of step).
TEST(RunEnd, SigtermEndsAPlaybackOrARecordingAsACloseDoes)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    const fs::path whole = game.UserDataFolder().parent_path() / "whole.dmo";
    PressKeys(game);
    game.CloseAfterUpdates(120);
    ASSERT_EQ(game.Run({"-record", "-demofile=" + whole.string()}), 0);

    game.ClearScript();
    game.At(50, [](CGameApp&) { std::raise(SIGTERM); });
    EXPECT_EQ(game.Run({"-play", "-demofile=" + whole.string()}), 0);
    EXPECT_LT(game.Updates(), 60);
    EXPECT_EQ(game.Log().find("The demo stopped"), std::string::npos) << game.Log();
    EXPECT_TRUE(game.MessageBoxes().empty()) << game.MessageBoxes().front();

    const fs::path ended = game.UserDataFolder().parent_path() / "ended.dmo";
    game.ClearScript();
    PressKeys(game);
    game.At(50, [](CGameApp&) { std::raise(SIGTERM); });
    ASSERT_EQ(game.Run({"-record", "-demofile=" + ended.string()}), 0);
    const int updates = game.Updates();
    const std::vector<std::string> after = AfterTheClose(EventLines(ended));
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(Holds(after.front(), " long settings write")) << after.front();

    game.ClearScript();
    EXPECT_EQ(game.Run({"-play", "-demofile=" + ended.string()}), 0);
    EXPECT_EQ(game.Updates(), updates);
    EXPECT_EQ(game.Log().find("The demo stopped"), std::string::npos) << game.Log();
}

// SIGHUP (the terminal that started the program closed) ends the session as SIGTERM does: the settings are
// saved at the exit and the run marker is back at 0. It ended the program at once with status 129 and no save.
TEST(RunEnd, SighupEndsTheSessionAsSigtermDoesWithTheSettingsSaved)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    bool raised = false;
    game.CloseWhen([&game, &raised](CGameApp& app) {
        if (!raised && app.GetDialog(EDI_MainMenu)) {
            EXPECT_EQ(InProgress(game), "\"InProgress\"=dword:00000001");
            std::raise(SIGHUP);
            raised = true;
        }
        return false;
    });
    game.SetUpdateLimit(2000);
    // As a program started from a terminal has it (nohup would have set it ignored, which the program keeps).
    std::signal(SIGHUP, SIG_DFL);
    EXPECT_EQ(game.Run(), 0);
    EXPECT_TRUE(raised);
    EXPECT_LT(game.Updates(), 2000);
    EXPECT_EQ(InProgress(game), "\"InProgress\"=dword:00000000");
}

}  // namespace
