// The program on the built data set with one entry of its archive damaged, for the files it reads after its
// start: a level's file (chosen in the level select, or read in the level's load: the goal's model, the script
// and a file it runs), the credits and the question marks' texts. The player is told which entry is damaged and
// goes on from where they were (back at the main menu after a level's load), with no failed check and no crash
// report.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>

#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/logo_sequence.h"
#include "space/objects/player_interface.h"
#include "space/objects/question_mark.h"
#include "space/ui/dialog_descriptions.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"
#include "support/test_support.h"
#include "tests/gamedata/front_end_path.h"
#include "tests/gamedata/level_switch.h"
#include "tests/gamedata/pak_entries.h"
#include "tests/gamedata/running_game_data.h"

namespace {

namespace fs = std::filesystem;
using GameDataTest::FrontEndPath;

using KitTest::ReadFile;

class DamagedLevelRun : public ::testing::Test {
protected:
    // The program's folder, which the harness runs from: a copy of the built archive with the entry damaged,
    // beside a data folder with the loose music.
    void Damage(const std::string& entry)
    {
        std::string pak = ReadFile(GameDataTest::kRunData.parent_path() / "data.pak");
        const uint32_t data = GameDataTest::CompressedDataOffset(pak, entry);
        ASSERT_NE(data, 0u) << entry << " is not a compressed entry of the built archive";
        // 256 bytes of noise 32 bytes into the packed data (its length, 4 bytes, the LZMA properties, 5, then the
        // stream); in a smaller entry, from the stream's third byte to its end.
        constexpr uint32_t kFrom = 32;
        constexpr uint32_t kNoise = 256;
        constexpr uint32_t kSmallFrom = 4 + 5 + 2;
        const uint32_t packed = ReadLittleU32(reinterpret_cast<const uint8_t*>(pak.data()) + data);
        ASSERT_GT(packed, kSmallFrom + 8) << entry;
        const uint32_t from = packed > kFrom + kNoise ? kFrom : kSmallFrom;
        const uint32_t to = packed > kFrom + kNoise ? kFrom + kNoise : packed;
        std::mt19937 noise(81);
        for (uint32_t i = data + from; i < data + to; ++i)
            pak[i] = static_cast<char>(noise());
        mInstall.Write("data.pak", pak);
        fs::create_directories(mInstall.Path() / "data");
        fs::create_directory_symlink(GameDataTest::kRunData / "music", mInstall.Path() / "data" / "music");
        mGame.UseDataFolder(mInstall.Path() / "data");
    }

    // What every run shows: the player told once, in a box naming the damaged entry under its heading; no
    // failed check (after the start, a crash report) and no crash dump.
    void ExpectToldOnce(const std::string& entry, const std::string& heading)
    {
        EXPECT_TRUE(mGame.Reports().empty()) << mGame.Reports().front();
        ASSERT_EQ(mGame.MessageBoxes().size(), 1u);
        const std::string& told = mGame.MessageBoxes()[0];
        EXPECT_NE(told.find(heading), std::string::npos) << told;
        EXPECT_NE(told.find("data.pak: entry " + entry + " is damaged"), std::string::npos) << told;
        EXPECT_NE(mGame.Log().find("(ERROR) Cannot decompress PAK file data"), std::string::npos) << mGame.Log();
        for (const fs::path& folder : {fs::path(mGame.WriteFolder()), mInstall.Path()})
            EXPECT_FALSE(fs::exists(folder / "crashdumps")) << folder;
    }

    KitTest::TempDir mInstall;
    KitTest::GameHarness mGame;
};

TEST_F(DamagedLevelRun, AChosenLevelWhoseEntryIsDamagedIsToldAndThePlayerIsBackAtTheMenu)
{
    const std::string level = "c01_first_light";
    const std::string entry = "levels/" + level + ".ld";
    ASSERT_NO_FATAL_FAILURE(Damage(entry));
    FrontEndPath path(level);
    bool backAtMenu = false;
    mGame.SetUpdateLimit(5000);
    mGame.CloseWhen([&](CGameApp& app) {
        if (path.Stage() != FrontEndPath::ES_Loading) {
            path.Step(app);
            return path.Failed();
        }
        const CBoard* board = app.GetBoard();
        backAtMenu = board->GetLoadState() == ELS_Live && Game::gContext.LevelName == "main_menu" &&
                     app.GetDialog(EDI_MainMenu) != nullptr;
        return backAtMenu;
    });
    EXPECT_EQ(mGame.Run(), 0);
    ASSERT_FALSE(path.Failed()) << path.Failure();
    EXPECT_TRUE(backAtMenu) << "stages:" << path.Stages();
    ExpectToldOnce(entry, "cannot be loaded:\n");
}

// The first level's kept demo played where the level's entry is damaged: the load fails as in play (told, and
// back at the menu), the playback then leaves its recording, and it stops with status 1 saying that a data file
// could not be read, naming the entry. It stopped saying that the demo "was recorded by another version".
TEST_F(DamagedLevelRun, APlaybackWhoseLevelEntryIsDamagedStopsNamingTheEntry)
{
    const std::string entry = "levels/c01_first_light.ld";
    ASSERT_NO_FATAL_FAILURE(Damage(entry));
    const fs::path demo = fs::path(KIT_TEST_DATA_DIR) / "demos" / "c01_first_light.dmo";
    mGame.SetUpdateLimit(5000);
    EXPECT_EQ(mGame.Run({"-play", "-demofile=" + demo.string()}), 1);
    EXPECT_TRUE(mGame.Reports().empty()) << mGame.Reports().front();
    ASSERT_EQ(mGame.MessageBoxes().size(), 2u);
    EXPECT_NE(mGame.MessageBoxes()[0].find("The level First Light cannot be loaded:\n"), std::string::npos)
        << mGame.MessageBoxes()[0];
    const std::string& stop = mGame.MessageBoxes()[1];
    EXPECT_NE(stop.find("The demo stopped at update "), std::string::npos) << stop;
    EXPECT_NE(stop.find("after a data file could not be read:\nThe level First Light cannot be loaded:\n"),
              std::string::npos)
        << stop;
    EXPECT_NE(stop.find("data.pak: entry " + entry + " is damaged"), std::string::npos) << stop;
    EXPECT_EQ(stop.find("recorded by another version"), std::string::npos) << stop;
}

// The files read after the start, and how the player gets to each. Each entry was a failed check, which after
// the start is a crash report and a dump, and ended the program.
enum EWay {
    EW_Credits,       // the main menu's Credits: back at the main menu
    EW_QuestionMark,  // the drone touches the level's first question mark: the level goes on
    EW_Level,         // the level is loaded: back at the main menu
};
struct SDamagedFile {
    const char* Entry;
    EWay Way;
    const char* Level;    // the level loaded; null: none
    const char* Heading;  // the box's first line
    const char* Logged;   // a line the log holds as well; null: none
};
const SDamagedFile kDamagedFiles[] = {
    {"credits.lua", EW_Credits, nullptr, "The credits cannot be shown:\n", nullptr},
    {"question_marks.lua", EW_QuestionMark, "t_hints", "The question mark's message cannot be shown:\n", nullptr},
    {"levels/goal.ld", EW_Level, "c06_finish_line", "The level c06_finish_line cannot be loaded:\n", nullptr},
    {"levels/c01_first_light.lua", EW_Level, "c01_first_light", "The level c01_first_light cannot be loaded:\n",
     nullptr},
    {"levels/tips.lua", EW_Level, "c12_vibe_core", "The level c12_vibe_core cannot be loaded:\n", nullptr},
    // A level's settings are read at the start as well, for the first high-score tables: that level gets none.
    {"levels/c02_full_circle.lev", EW_Level, "c02_full_circle", "The level c02_full_circle cannot be loaded:\n",
     "(ERROR) No high scores are seeded for the level c02_full_circle: "},
};

// A case is named by its entry in a failure.
void PrintTo(const SDamagedFile& file, std::ostream* out)
{
    *out << file.Entry;
}

class DamagedFileRun : public DamagedLevelRun, public ::testing::WithParamInterface<SDamagedFile> {};

TEST_P(DamagedFileRun, ToldAndThePlayerGoesOnFromWhereTheyWere)
{
    const SDamagedFile& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Damage(c.Entry));
    int menuAt = -1;      // the update the main menu was there at, after the logos
    int touchedAt = -1;   // the game tick the question mark was touched at
    bool wentOn = false;  // where the player should be, told
    mGame.SetUpdateLimit(5000);
    mGame.CloseWhen([&](CGameApp& app) {
        CBoard* board = app.GetBoard();
        const bool live = board->GetLoadState() == ELS_Live;
        const int now = app.Clock().UpdateCount();
        if (menuAt < 0) {
            if (LogoSequence::IsDone() && live && app.GetDialog(EDI_MainMenu))
                menuAt = now;
            return false;
        }
        if (now == menuAt + 30) {
            if (c.Way == EW_Credits)
                return !FrontEndPath::Click(app, EDI_MainMenu, "credits");
            // The main menu holds the board paused over the menu level.
            app.KillDialog(EDI_MainMenu);
            board->SetPendingLevel(c.Level);
            board->DoNextLevel(true);
            return false;
        }
        if (now < menuAt + 30 || mGame.MessageBoxes().empty()) {
            if (c.Way == EW_QuestionMark && touchedAt < 0 && live && Game::gContext.LevelName == c.Level &&
                gPlayerEntity) {
                touchedAt = gTickCount;
                Physics::SContacts contacts;
                contacts.Count = 1;
                contacts.Contacts[0].Other = gPlayerEntity;
                GameDataTest::EntitiesOf<CQuestionMark>().at(0)->OnContact(contacts);
            }
            return false;
        }
        switch (c.Way) {
        case EW_Credits:
            wentOn = app.GetDialog(EDI_MainMenu) && !app.GetDialog(EDI_Credits);
            break;
        case EW_QuestionMark:
            // The window closed and the level's ticks run again.
            wentOn = !app.GetDialog(EDI_QuestionMark) && Game::gContext.LevelName == c.Level &&
                     gTickCount > touchedAt + 20;
            break;
        case EW_Level:
            wentOn = live && Game::gContext.LevelName == "main_menu" && app.GetDialog(EDI_MainMenu);
            break;
        }
        return wentOn;
    });
    EXPECT_EQ(mGame.Run(), 0);
    EXPECT_TRUE(wentOn) << "menu at update " << menuAt << ", " << mGame.Updates() << " updates";
    ExpectToldOnce(c.Entry, c.Heading);
    if (c.Logged) {
        EXPECT_NE(mGame.Log().find(c.Logged), std::string::npos) << mGame.Log();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileRun, ::testing::ValuesIn(kDamagedFiles),
                         [](const ::testing::TestParamInfo<SDamagedFile>& info) {
                             std::string name;
                             for (const char* p = info.param.Entry; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
