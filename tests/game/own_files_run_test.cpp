// The whole program and the files it names itself: screenshots, the input recording, the sound cache's folders,
// captured replay frames and the default demo are never written through a link planted in their place, and a
// recording that cannot be written is told and fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/ui/dialog_descriptions.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

constexpr const char* kVictimText = "someone else's file\n";

std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Takes the main menu away as soon as it shows (it holds the board paused), so that the level ticks.
bool NoMenu(CGameApp& app)
{
    if (app.GetDialog(EDI_MainMenu))
        app.KillDialog(EDI_MainMenu);
    return false;
}

// A minimal game whose write folder (made before the run) holds links planted under the names the program
// writes, pointing at a file and a folder of someone else's beside it.
class PlantedGame {
public:
    PlantedGame()
    {
        GameTest::WriteMinimalGame(mGame, "12 beta\n");
        // A sound to load: the sound cache makes its folder "cached/sound" for it.
        mGame.WriteData("sound/blip.wav", "not a sound");
        fs::create_directories(mWrite);
        fs::create_directories(mElsewhere);
        std::ofstream(mVictim, std::ios::binary) << kVictimText;
    }

    GameHarness& Game() { return mGame; }
    const fs::path& Write() const { return mWrite; }
    void PlantFolderLink(const std::string& name) const { fs::create_symlink(mElsewhere, mWrite / name); }
    void PlantFileLink(const fs::path& where) const { fs::create_symlink(mVictim, where); }

    // Nothing of someone else's changed: the file keeps its bytes and the folder stays empty.
    void ExpectElsewhereUntouched() const
    {
        EXPECT_EQ(ReadAll(mVictim), kVictimText);
        std::vector<std::string> made;
        for (const auto& entry : fs::recursive_directory_iterator(mElsewhere))
            made.push_back(entry.path().lexically_relative(mElsewhere).string());
        EXPECT_TRUE(made.empty()) << "made through a link: " << made.front();
    }

private:
    GameHarness mGame;
    const fs::path mWrite = mGame.UserDataFolder() / "KezGames" / "Zorvandel" / "v4701-12-beta";
    const fs::path mElsewhere = mGame.UserDataFolder() / "elsewhere";
    const fs::path mVictim = mGame.UserDataFolder() / "victim.txt";
};

TEST(OwnFilesRun, NothingIsWrittenThroughALinkPlantedWhereTheProgramWrites)
{
    PlantedGame planted;
    GameHarness& game = planted.Game();
    planted.PlantFolderLink("_screenshots");
    planted.PlantFolderLink("cached");
    planted.PlantFileLink(planted.Write() / "cinematic");
    // The default demo's name, in the folder the program records it in.
    planted.PlantFileLink(planted.Write() / "kitapp.dmo");
    game.WriteData("user_tweaks.lua", "Tweaks = { CinematicMode = 1 }\n");
    int shots = 0;
    int liveUpdates = 0;
    game.CloseWhen([&](CGameApp& app) {
        NoMenu(app);
        // F11: two screenshots, once the level is live and has been drawn.
        if (app.GetBoard() && app.GetBoard()->GetLoadState() == ELS_Live && ++liveUpdates > 3 && shots < 2) {
            app.TakeScreenshot();
            ++shots;
        }
        return false;
    });
    game.CloseWhenLive(60);
    // The recording cannot be written: the run says so, naming the file, and fails.
    EXPECT_EQ(game.Run({"-record"}), 1);
    EXPECT_EQ(shots, 2);
    planted.ExpectElsewhereUntouched();
    EXPECT_TRUE(fs::is_symlink(planted.Write() / "_screenshots"));
    EXPECT_TRUE(fs::is_symlink(planted.Write() / "cached"));
    EXPECT_NE(game.Log().find("Cannot open the input recording"), std::string::npos) << game.Log();
    ASSERT_FALSE(game.MessageBoxes().empty());
    const std::string told = "The demo cannot be recorded in '" + (planted.Write() / "kitapp.dmo").string() + "'";
    EXPECT_NE(game.MessageBoxes().back().find(told), std::string::npos) << game.MessageBoxes().back();

    // A captured replay saves its frames beside the planted link and never through it.
    game.ClearScript();
    // Without a recording to replay: the replay reads the file it is given, wherever it lies.
    fs::remove(planted.Write() / "cinematic");
    planted.PlantFileLink(planted.Write() / "captured000000.tga");
    game.WriteData("user_tweaks.lua", "Tweaks = { CinematicMode = 2, CaptureCinematic = true }\n");
    game.CloseWhen(NoMenu);
    game.CloseWhenLive(30);
    EXPECT_EQ(game.Run(), 0);
    planted.ExpectElsewhereUntouched();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(planted.Write() / "captured000001.tga")));
}

// A recording the program cannot write (a full disk, a folder that is not there) is told as a failed save is,
// naming the file, in a box and in the log, and the run that was for it ends with status 1.
TEST(OwnFilesRun, ARecordingThatCannotBeWrittenFailsTheRun)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    struct SCase {
        std::string File;
        const char* Reason;
    };
    const SCase cases[] = {
        {"/dev/full", "No space left on device"},
        {(game.UserDataFolder() / "missing" / "x.dmo").string(), "No such file or directory"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.File);
        game.ClearScript();
        game.CloseWhen(NoMenu);
        game.CloseWhenLive(10);
        EXPECT_EQ(game.Run({"-record", "-demofile=" + c.File}), 1);
        const std::string text = "The demo cannot be recorded in '" + c.File + "': " + c.Reason + ".";
        ASSERT_FALSE(game.MessageBoxes().empty());
        EXPECT_NE(game.MessageBoxes().back().find(text), std::string::npos) << game.MessageBoxes().back();
        EXPECT_NE(game.Log().find("(ERROR) " + text + "\n"), std::string::npos) << game.Log();
    }
}

}  // namespace
