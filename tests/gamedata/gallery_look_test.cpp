// The dialogs a player meets around a level's end, the help and the pause, over the menu level with the built
// data set: one run of the program opens each in turn as the board does and takes its picture for the gallery
// (scripts/gallery.sh); the help, level failed, medal, congratulations, level end and game complete screens
// are compared with pictures approved after a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "space/flow/board.h"
#include "space/flow/game_shell.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/level_list.h"
#include "space/flow/logo_sequence.h"
#include "space/flow/player_profile.h"
#include "space/ui/help_dialog.h"
#include "space/ui/level_end_dialog.h"
#include "space/ui/main_menu.h"
#include "space/ui/medal_dialog.h"
#include "space/ui/options_dialog.h"
#include "space/world/starfield.h"
#include "support/game/game_harness.h"
#include "support/image_compare.h"
#include "tests/gamedata/menu_look_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShots = fs::path(KIT_BINARY_DIR) / "screenshots" / "gallery";
const fs::path kReferences = fs::path(KIT_TEST_DATA_DIR) / "gallery";

// A completed level worth a gold medal, a new best time and second place in the score table.
Game::SLevelResult GoldResult()
{
    Game::SLevelResult result;
    result.Score = 15400;
    result.Medal = 1;
    result.TimeBonus = 3400;
    result.Time = 6234;
    result.BestTime = 7010;
    result.TargetTime = 7500;
    result.GoldTime = 7500;
    result.MedalK = 1.2f;
    result.HiscorePlace = 2;
    result.MadeBestTime = true;
    result.StarsCollected = 24;
    result.StarsTotal = 24;
    result.BestStarCombo = 7;
    return result;
}

// One screen of the gallery: what opens it, and after how many updates it is at rest for its picture. The
// screen is closed by killing its dialog five updates after the picture.
struct SScreen {
    const char* Name;
    int DialogId;
    int RestUpdates;
    void (*Open)(CGameApp& app);
    bool Approved;
};

const std::vector<SScreen> kScreens = {
    {"help", EDI_Help, 30, [](CGameApp& a) { a.AddDialog(CHelpDialog::Create()); }, true},
    // Halfway through its fade to black, before it would restart the level.
    {"level_failed", 10, 30,
     [](CGameApp& a) { a.GetBoard()->OnLevelEnd(EGER_Failed, GoldResult()); }, true},
    {"congratulations", EDI_LevelEnd, kAnnouncementFadeUpdates + 20,
     [](CGameApp& a) { a.GetBoard()->ShowRecord(GoldResult()); }, true},
    // Every value revealed.
    {"level_end", EDI_LevelEnd, CLevelEndDialog::kRevealUpdates * (CLevelEndDialog::NUM_PANELS + 2),
     [](CGameApp& a) { a.GetBoard()->ShowLevelEnd(GoldResult()); }, true},
    {"game_complete", EDI_GameComplete, kAnnouncementFadeUpdates + 20,
     [](CGameApp& a) { a.AddDialog(new CGameCompleteDialog(GoldResult())); }, true},
    // The medal turns: a few frames into its loop after the fade.
    {"medal", EDI_LevelEnd, kAnnouncementFadeUpdates + 40,
     [](CGameApp& a) { a.GetBoard()->ShowMedal(GoldResult()); }, true},
    // The pause: the in-game options, as Escape in play opens them.
    {"pause", EDI_Options, 20, [](CGameApp& a) { a.GetBoard()->OpenOptions(); }, false},
};

TEST(GalleryLook, LevelEndChainHelpAndPause)
{
    KitTest::GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    fs::remove_all(kShots);
    GameDataTest::RunOverMenu(game, [&](int menuAt) {
        // The level's own screens come without the menu over them, for a pilot who plays. The world stays as
        // the menu held it (paused), so that the pictures behind the screens are the same in every run.
        game.At(menuAt + 1, [](CGameApp& a) {
            Game::Shell().PauseBoard(1);
            a.KillDialog(EDI_MainMenu);
            PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Pilot"));
            Game::gContext.LevelTitle = "First Light";
        });
        int at = menuAt + 5;
        for (const SScreen& screen : kScreens) {
            game.At(at, screen.Open);
            game.ShotAt(at + screen.RestUpdates, kShots / (std::string(screen.Name) + ".png"));
            const int id = screen.DialogId;
            game.At(at + screen.RestUpdates + 5, [id, name = std::string(screen.Name)](CGameApp& a) {
                EXPECT_NE(a.GetDialog(id), nullptr) << name << " is not open";
                if (id == EDI_Options) {
                    // Closed as a player would, so that the board resumes.
                    if (auto* options = dynamic_cast<CCustomDialog*>(a.GetDialog(id)))
                        options->KeyDown(27);
                } else {
                    a.KillDialog(id);
                }
            });
            at += screen.RestUpdates + 10;
        }
        // The hold goes back before the run ends: the menus' holds are one count for the process, in which a
        // later run's pause would be lost.
        game.At(at, [](CGameApp&) { Game::Shell().PauseBoard(-1); });
        return at;
    });
    for (const SScreen& screen : kScreens) {
        SCOPED_TRACE(screen.Name);
        const fs::path shot = kShots / (std::string(screen.Name) + ".png");
        EXPECT_TRUE(fs::exists(shot));
        if (screen.Approved) {
            EXPECT_TRUE(KitTest::MatchesReferenceFile(shot, kReferences / shot.filename(), kShots));
        }
    }
}

}  // namespace
