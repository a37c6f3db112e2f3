// The boxes a player reads over the main menu, with the built data set: "Are you sure?" and the options over the
// pilot list, the controls ("How to play") over the menu. Each is taken twice, with the menu behind it and with
// the menu hidden; inside its frame nothing may differ, or what lies behind would read through its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/value_types.h"
#include "framework/imagelib/image_lib.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/player_profile.h"
#include "space/ui/custom_widget.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/help_dialog.h"
#include "space/ui/main_menu.h"
#include "space/ui/ui_layout.h"
#include "support/game/game_harness.h"
#include "support/image_compare.h"
#include "tests/gamedata/menu_look_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShots = fs::path(KIT_BINARY_DIR) / "screenshots" / "backdrop";

// Inside the frame: the box's picture keeps its outline and glow within 20 pixels of its edges.
constexpr int kFrameInset = 20;

struct SBox {
    const char* Name;
    int DialogId;
    // The panel that carries the box's picture; null when it is the whole dialog.
    const char* Frame;
    void (*Open)(CGameApp& app);
};

const std::vector<SBox> kBoxes = {
    {"are_you_sure", EDI_MessageBox, nullptr,
     [](CGameApp& a) {
         a.mMainMenu->OnListClicked("profiles", 1, 1);
         a.mMainMenu->OnButton("remove", false);
     }},
    {"options", EDI_Options, "frame", [](CGameApp& a) { a.mMainMenu->OnButton("options", false); }},
    {"help", EDI_Help, nullptr, [](CGameApp& a) { a.AddDialog(CHelpDialog::Create()); }},
};

// Pixels of the rectangle that differ between the two pictures by more than the screenshot tolerance.
int DifferingPixels(const ImageLib::Image& a, const ImageLib::Image& b, const Kit::Rect& box)
{
    int off = 0;
    for (int y = std::max(box.mY, 0); y < std::min(box.mY + box.mHeight, a.mHeight); ++y)
        for (int x = std::max(box.mX, 0); x < std::min(box.mX + box.mWidth, a.mWidth); ++x)
            off += KitTest::ChannelDistance(a.GetBits()[y * a.mWidth + x], b.GetBits()[y * b.mWidth + x]) >
                           KitTest::SImageTolerance().Levels
                       ? 1
                       : 0;
    return off;
}

TEST(DialogBackdropLook, NothingBehindABoxReadsThroughIt)
{
    KitTest::GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    fs::remove_all(kShots);
    std::vector<Kit::Rect> inside(kBoxes.size());
    GameDataTest::RunOverMenu(game, [&](int menuAt) {
        game.At(menuAt + 5, [](CGameApp& a) {
            for (const char* name : {"Ace", "Nova", "Hello"})
                PlayerProfile::AddUser(name);
            PlayerProfile::SetActiveUser(1);
            a.mMainMenu->RefreshProfiles();
        });
        int at = menuAt + 20;
        for (size_t i = 0; i < kBoxes.size(); ++i) {
            const SBox& box = kBoxes[i];
            game.At(at, box.Open);
            game.ShotAt(at + 20, kShots / (std::string(box.Name) + "_over_menu.png"));
            game.At(at + 21, [&inside, i, &box](CGameApp& a) {
                auto* dialog = dynamic_cast<CCustomDialog*>(a.GetDialog(box.DialogId));
                ASSERT_NE(dialog, nullptr) << box.Name << " is not open";
                Kit::Point corner = dialog->GetAbsPos();
                int width = dialog->mWidth;
                int height = dialog->mHeight;
                if (box.Frame) {
                    UI::IPanel* frame = dialog->mLayout ? dialog->mLayout->FindPanel(box.Frame) : nullptr;
                    ASSERT_NE(frame, nullptr) << box.Name;
                    corner.mX += frame->GetPos().x;
                    corner.mY += frame->GetPos().y;
                    width = frame->GetSize().width;
                    height = frame->GetSize().height;
                }
                inside[i] = Kit::Rect(corner.mX + kFrameInset, corner.mY + kFrameInset, width - 2 * kFrameInset,
                                      height - 2 * kFrameInset);
                a.mMainMenu->mVisible = false;
            });
            game.ShotAt(at + 40, kShots / (std::string(box.Name) + "_over_level.png"));
            game.At(at + 41, [&box](CGameApp& a) {
                a.mMainMenu->mVisible = true;
                a.KillDialog(box.DialogId);
            });
            at += 50;
        }
        return at;
    });
    for (size_t i = 0; i < kBoxes.size(); ++i) {
        const std::string name = kBoxes[i].Name;
        SCOPED_TRACE(name);
        const auto overMenu = ImageLib::GetImage((kShots / (name + "_over_menu.png")).string());
        const auto overLevel = ImageLib::GetImage((kShots / (name + "_over_level.png")).string());
        ASSERT_TRUE(overMenu && overLevel);
        ASSERT_GT(inside[i].mWidth, 100);
        ASSERT_GT(inside[i].mHeight, 100);
        EXPECT_EQ(DifferingPixels(*overMenu, *overLevel, inside[i]), 0)
            << "the menu behind reads through the box; see " << kShots;
        // The menu was there to read through: the pictures differ around the box.
        EXPECT_GT(DifferingPixels(*overMenu, *overLevel, Kit::Rect(0, 0, overMenu->mWidth, overMenu->mHeight)),
                  1000);
    }
}

}  // namespace
