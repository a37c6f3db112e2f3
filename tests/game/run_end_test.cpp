// How the whole program ends a run around its demos: a recording is written when the application is
// destroyed, holding what the teardown records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/app/demo_file.h"
#include "game_fixture.h"
#include "space/flow/game_app.h"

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

}  // namespace
