// The front-end menus as a player sees them, with the built data set over the menu level: the main menu
// without profiles, with three and with the name entry open, the level select for a profile with records
// (also with a locked level selected), and the screen saver's television overlay; each against a picture
// approved after a look. Every name of the level list reads against what lies behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/font.h"
#include "framework/graphics/memory_image.h"
#include "framework/widgets/list_widget.h"
#include "framework/imagelib/image_lib.h"
#include "framework/widgets/widget_manager.h"
#include "space/flow/board.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/game_app.h"
#include "space/flow/level_list.h"
#include "space/flow/logo_sequence.h"
#include "space/flow/player_profile.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/main_menu.h"
#include "space/world/starfield.h"
#include "support/game/game_harness.h"
#include "support/image_compare.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShots = fs::path(KIT_BINARY_DIR) / "screenshots" / "front_end";
const fs::path kReferences = fs::path(KIT_TEST_DATA_DIR) / "front_end";

testing::AssertionResult MatchesApproved(const std::string& name)
{
    return KitTest::MatchesReferenceFile(kShots / (name + ".png"), kReferences / (name + ".png"), kShots);
}

// The relative luminance of an sRGB colour (0 black to 1 white) and the contrast ratio of two (1 to 21).
double Luminance(int red, int green, int blue)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// One visible row of the level list as the list draws it: its text, its box on the screen and its colour.
struct SListRow {
    std::string Text;
    Kit::Rect Box;
    Kit::Color Color;
};

// The level list's visible rows, each with the colour the list gives it (under the pointer, selected, or its
// own line colour).
std::vector<SListRow> VisibleRows(Kit::ListWidget& list)
{
    std::vector<SListRow> rows;
    const int fontHeight = list.mFont->GetHeight();
    const int rowHeight = list.mItemHeight > 0 ? list.mItemHeight : fontHeight;
    const int textOffset = list.mItemHeight > 0 ? (list.mItemHeight - fontHeight) / 2 : 0;
    const int first = std::max(static_cast<int>(list.mPosition), 0);
    for (int i = first; i < list.GetLineCount(); ++i) {
        const int top = static_cast<int>((i - list.mPosition) * rowHeight) + 4 + textOffset;
        if (top + fontHeight > list.mHeight - 4)
            break;
        Kit::Color color = list.mLineColors[static_cast<size_t>(i)];
        if (i == list.mHiliteIdx)
            color = list.GetColor(Kit::ListWidget::COLOR_HILITE);
        else if (i == list.mSelectIdx)
            color = list.GetColor(Kit::ListWidget::COLOR_SELECT_TEXT);
        const std::string& text = list.mLines[static_cast<size_t>(i)];
        rows.push_back({text, Kit::Rect(list.mX - 4, list.mY + top, list.mFont->StringWidth(text), fontHeight), color});
    }
    return rows;
}

// Makes every text of the list invisible (alpha 0), or gives back the colours kept.
struct SListColors {
    std::vector<Kit::Color> Lines;
    Kit::Color Text, Selected, Hilite;

    void Hide(Kit::ListWidget& list)
    {
        Lines = list.mLineColors;
        Text = list.GetColor(Kit::ListWidget::COLOR_TEXT);
        Selected = list.GetColor(Kit::ListWidget::COLOR_SELECT_TEXT);
        Hilite = list.GetColor(Kit::ListWidget::COLOR_HILITE);
        const Kit::Color clear(0, 0, 0, 0);
        for (int i = 0; i < list.GetLineCount(); ++i)
            list.SetLineColor(i, clear);
        for (int index : {Kit::ListWidget::COLOR_TEXT, Kit::ListWidget::COLOR_SELECT_TEXT, Kit::ListWidget::COLOR_HILITE})
            list.SetColor(index, clear);
    }
    void Restore(Kit::ListWidget& list) const
    {
        for (int i = 0; i < list.GetLineCount(); ++i)
            list.SetLineColor(i, Lines[static_cast<size_t>(i)]);
        list.SetColor(Kit::ListWidget::COLOR_TEXT, Text);
        list.SetColor(Kit::ListWidget::COLOR_SELECT_TEXT, Selected);
        list.SetColor(Kit::ListWidget::COLOR_HILITE, Hilite);
    }
};

// The lowest contrast of a row's text colour against what lies behind its letters: the pixels of the row's
// box that the text changed (`shown` against `bare`, the same screen without the list's texts), each taken
// from `bare`. 0 when the text changed no pixel.
double RowContrast(const ImageLib::Image& shown, const ImageLib::Image& bare, const SListRow& row)
{
    const double text = Luminance(row.Color.mRed, row.Color.mGreen, row.Color.mBlue);
    double lowest = 0;
    for (int y = std::max(row.Box.mY, 0); y < std::min(row.Box.mY + row.Box.mHeight, bare.mHeight); ++y)
        for (int x = std::max(row.Box.mX, 0); x < std::min(row.Box.mX + row.Box.mWidth, bare.mWidth); ++x) {
            const uint32_t a = shown.mBits[static_cast<size_t>(y * shown.mWidth + x)];
            const uint32_t b = bare.mBits[static_cast<size_t>(y * bare.mWidth + x)];
            if (KitTest::ChannelDistance(a, b) < 48)
                continue;
            const double behind = Luminance((b >> 16) & 0xFF, (b >> 8) & 0xFF, b & 0xFF);
            const double ratio = Contrast(text, behind);
            lowest = lowest == 0 ? ratio : std::min(lowest, ratio);
        }
    return lowest;
}

// A profile with records for the first four levels (gold, silver, bronze, none) and a score table.
void AddFixtureProfile()
{
    const int index = PlayerProfile::AddUser("Hello");
    PlayerProfile::SetActiveUser(index);
    PlayerProfile::SUser& user = *PlayerProfile::GetUser(index).User;
    const int medals[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
        user.Levels[gLevelList[i].Name] = {12000 - 1000 * i, 0, 0, 0, 6543 + 100 * i, medals[i]};
    user.LastSelected = gLevelList[1].Name;
    user.Difficulty = 6;
    PlayerProfile::gHiscores[gLevelList[1].Name] = {
        {"Ace", 1234567, 0}, {"Hello", 11000, 1}, {"A pilot with a rather long name", 9000, 2}, {"Nova", 500, 3}};
}

TEST(FrontEndLookThread, MainMenuLevelSelectAndScreenSaver)
{
    KitTest::GameHarness game;
    // The built archive and music, and the screen saver's default wait of a second instead of the shipped
    // minute (a level start reads the tweaks again, so they are the run's own from its start).
    const fs::path run = fs::path(KIT_GAME_RUN_DIR);
    fs::create_symlink(run / "data.pak", game.DataFolder().parent_path() / "data.pak");
    fs::create_directory_symlink(run / "data" / "music", game.DataFolder() / "music");
    game.WriteData("user_tweaks.lua", "Tweaks = { Language = \"english\", MainMenuScreenSaverTime = 100 }\n");
    fs::remove_all(kShots);
    int menuAt = -1;
    SListColors listColors;
    std::vector<std::vector<SListRow>> listStates;
    const auto list = [](CGameApp& a) {
        auto* dialog = dynamic_cast<CLevelSelectDialog*>(a.GetDialog(EDI_LevelSelect));
        return dialog ? dynamic_cast<Kit::ListWidget*>(dialog->FindControl("levels_list")) : nullptr;
    };
    const auto point = [&listColors, list](int selected, int hovered) {
        return [&listColors, list, selected, hovered](CGameApp& a) {
            auto* dialog = dynamic_cast<CLevelSelectDialog*>(a.GetDialog(EDI_LevelSelect));
            Kit::ListWidget* levels = list(a);
            if (!dialog || !levels)
                return;
            listColors.Restore(*levels);
            dialog->OnListClicked("levels_list", selected, 1);
            levels->mHiliteIdx = hovered;
            if (hovered >= 0)
                dialog->OnListHighlight(levels, -1, hovered);
        };
    };
    const auto hide = [&](CGameApp& a) {
        if (Kit::ListWidget* levels = list(a)) {
            listStates.push_back(VisibleRows(*levels));
            listColors.Hide(*levels);
        }
    };
    game.CloseWhen([&](CGameApp& app) {
        if (menuAt >= 0 || !LogoSequence::IsDone() || app.GetBoard()->GetLoadState() != ELS_Live ||
            !app.mMainMenu)
            return false;
        menuAt = app.Clock().UpdateCount();
        game.ShotAt(menuAt + 20, kShots / "main_menu_empty.png");
        game.At(menuAt + 25, [](CGameApp& a) {
            for (const char* name : {"Ace", "Nova", "Hello"})
                PlayerProfile::AddUser(name);
            PlayerProfile::SetActiveUser(1);
            a.mMainMenu->RefreshProfiles();
        });
        game.ShotAt(menuAt + 60, kShots / "main_menu_three.png");
        game.At(menuAt + 65, [](CGameApp& a) {
            a.mMainMenu->OnListClicked("profiles", 3, 1);
            for (char ch : std::string("Zed"))
                a.GetWidgetManager()->KeyChar(ch);
        });
        game.ShotAt(menuAt + 100, kShots / "main_menu_edit.png");
        game.At(menuAt + 105, [](CGameApp& a) {
            const char* const titles[] = {"Crystal Caves", "Ion Storm", "The Long Orbit", "Red Giant",
                                          "Comet Run",     "Dark Matter", "Gate Keepers",  "Final Ring"};
            for (const char* title : titles)
                gLevelList.push_back({std::string("x_") + title, title, false, false});
            PlayerProfile::CreateTables();
            AddFixtureProfile();
            a.mMainMenu->RefreshProfiles();
            a.mMainMenu->OnListClicked("profiles", 0, 2);
        });
        game.ShotAt(menuAt + 150, kShots / "level_select.png");
        // The list's names against their backings, in three states (before the saver's fade at 205): as
        // opened (an open level selected), a locked level selected with an open one under the pointer, and an
        // open one selected with a locked one under the pointer. Each shot is taken again with the names made
        // invisible, to see what lies behind them.
        game.At(menuAt + 151, hide);
        game.ShotAt(menuAt + 152, kShots / "level_select_bare_0.png");
        game.At(menuAt + 153, point(6, 2));
        game.ShotAt(menuAt + 155, kShots / "level_select_locked.png");
        game.At(menuAt + 156, hide);
        game.ShotAt(menuAt + 158, kShots / "level_select_bare_1.png");
        game.At(menuAt + 159, point(1, 8));
        game.ShotAt(menuAt + 161, kShots / "level_select_hover_locked.png");
        game.At(menuAt + 162, hide);
        game.ShotAt(menuAt + 164, kShots / "level_select_bare_2.png");
        // Back as opened, for the saver's picture.
        game.At(menuAt + 165, point(1, -1));
        // Untouched, the level select's saver: fade at 100 idle updates, start at 200, overlay m = 300.
        game.ShotAt(menuAt + 605, kShots / "screen_saver.png");
        return false;
    });
    game.CloseWhen([&](CGameApp& app) { return menuAt >= 0 && app.Clock().UpdateCount() >= menuAt + 610; });
    game.SetUpdateLimit(3000);
    EXPECT_EQ(game.Run(), 0);
    // The star field keeps the pictures of the run that loaded them; that run's image cache is gone now.
    Starfield::gLoadState = Starfield::ELS_NotLoaded;
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    for (const char* name :
         {"main_menu_empty", "main_menu_three", "main_menu_edit", "level_select", "level_select_locked", "screen_saver"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(MatchesApproved(name));
    }
    // Every visible name, open or locked, selected or under the pointer, at 4.5:1 or better against what is
    // behind it.
    ASSERT_EQ(listStates.size(), 3u);
    const char* const shown[] = {"level_select", "level_select_locked", "level_select_hover_locked"};
    for (size_t state = 0; state < listStates.size(); ++state) {
        SCOPED_TRACE(shown[state]);
        const auto withText = ImageLib::GetImage((kShots / (std::string(shown[state]) + ".png")).string());
        const auto bare = ImageLib::GetImage((kShots / ("level_select_bare_" + std::to_string(state) + ".png")).string());
        ASSERT_TRUE(withText && bare);
        ASSERT_GE(listStates[state].size(), 10u);
        for (const SListRow& row : listStates[state]) {
            const double contrast = RowContrast(*withText, *bare, row);
            EXPECT_GE(contrast, 4.5) << "'" << row.Text << "' in colour " << row.Color.mRed << "," << row.Color.mGreen
                                     << "," << row.Color.mBlue;
        }
    }
}

}  // namespace
