// How the dialogs look with the built data set (fonts, pictures, texts) over a fixed backdrop, drawn by the
// widget manager at 800x600, against approved pictures.
#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/widgets/checkbox.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/custom_widget.h"
#include "space/flow/level_list.h"
#include "space/flow/level_load.h"
#include "space/flow/player_profile.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/ui/game_button.h"
#include "space/ui/level_end_dialog.h"
#include "space/ui/medal_dialog.h"
#include "space/ui/simple_dialog.h"
#include "space/world/animation_detail.h"
#include "support/image_compare.h"
#include "tests/game/dialog_fixture.h"
#include "tools/layoutdump/layout_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The staged data set of this build tree, every file loose.
const fs::path kStage = fs::path(KIT_BINARY_DIR) / "gamedata";
// Shot compares each picture with "<name>.png" in this folder and also passes a "screenshots"
// folder under the build tree.
const fs::path kReferences = fs::path(KIT_TEST_DATA_DIR) / "dialogs";

// Runs with the staged data folder as the working directory, so the relative paths of strings,
// fonts, layouts and the manifest resolve against kStage; the widget manager draws into mScreen.
class DialogScreenshots : public DialogTest::DialogFixture {
protected:
    // The old directory is captured in the initializer list before the body changes it, so the
    // destructor can go back to it.
    DialogScreenshots() : mOld(fs::current_path())
    {
        fs::current_path(kStage);
        LoadStrings("language/english.txt");
        const char* const fonts[kNumGameFonts] = {"standard", "header", "hud", "couriernew8"};
        for (int i = 0; i < kNumGameFonts; ++i)
            LoadFont(fonts[i], nullptr, i);
        mScreen.Create(800, 600);
        // The manager keeps only this pointer; the destructor clears it before mScreen, a member
        // of this class, is destroyed while the manager in mApp lives on.
        Manager().mImage = &mScreen;
    }
    ~DialogScreenshots() override
    {
        Manager().mImage = nullptr;
        fs::current_path(mOld);
    }
    // gtest calls TearDown before the destructors, so fonts are freed while the working directory
    // is still the stage and before the base fixture frees the strings.
    void TearDown() override { FreeFonts(); }

    // The dialog is centred and built from the layout file; a given text is localized into the
    // "message" panel and the layout is recomputed so the panel fits it.
    CCustomDialog* OpenLayout(const std::string& file, int id, const char* text = nullptr)
    {
        auto* dialog = new CCustomDialog(id);
        dialog->mCentered = true;
        dialog->LoadLayout(file);
        if (text) {
            dialog->mLayout->FindPanel("message")->SetText(Localize(text));
            dialog->UpdateLayout();
        }
        mApp.AddDialog(dialog);
        return dialog;
    }

    // A fixed backdrop (a deep-blue fade with a bright band and blocks, so that veils and edges show), then
    // every widget drawn.
    testing::AssertionResult Shot(const std::string& name)
    {
        // Fade from (8, 12, 40) in row 0 to (37, 61, 139) in row 599, one colour step every 20, 12
        // and 6 rows.
        Kit::Graphics g(&mScreen);
        for (int y = 0; y < 600; ++y) {
            g.mColor = Kit::Color(8 + y / 20, 12 + y / 12, 40 + y / 6, 255);
            g.FillRect(0, y, 800, 1);
        }
        // An orange band over rows 280 to 319, across the middle where dialogs are centred.
        g.mColor = Kit::Color(200, 120, 40, 255);
        g.FillRect(0, 280, 800, 40);
        // Eight 60x60 blocks at x = 20, 120 … 720, shading from (40, 200, 160) to (180, 60, 160).
        for (int x = 0; x < 800; x += 100) {
            g.mColor = Kit::Color(40 + x / 5, 200 - x / 5, 160, 255);
            g.FillRect(x + 20, 40, 60, 60);
        }
        // Each widget is marked fully dirty so that all of it is drawn over the new backdrop.
        for (Kit::Widget* widget : Manager().mWidgets)
            widget->MarkDirtyFull();
        Manager().DrawScreen();
        // Returned as an AssertionResult, so EXPECT_TRUE prints the comparison's message on a
        // mismatch.
        return KitTest::MatchesReference(mScreen.GetBits(), 800, 600, kReferences / (name + ".png"),
                                         fs::path(KIT_BINARY_DIR) / "screenshots");
    }

    fs::path mOld;
    Kit::MemoryImage mScreen;
};

TEST_F(DialogScreenshots, MessageBoxesHelpAndTutorialEnd)
{
    struct Case {
        const SDialogDescription& dialog;
        const char* text;
    } cases[] = {
        {Dialogs::kMessageBox, nullptr},
        {Dialogs::kQuestionBox, "$$QUIT_COMFIRMATION$$Do you really want to quit?"},
        {Dialogs::kDeletedProfileBox, nullptr},
        {Dialogs::kJoystickHelp, nullptr},
        {Dialogs::kMouseHelp, nullptr},
        {Dialogs::kTutorialComplete, nullptr},
    };
    // Each dialog is opened alone, shot, killed, and the update carries out its deferred deletion
    // before the next opens.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog.Layout);
        OpenLayout(c.dialog.Layout, c.dialog.Id, c.text);
        // A layout at "a/b/name.xml" is shot under "name".
        EXPECT_TRUE(Shot(fs::path(c.dialog.Layout).stem().string()));
        mApp.KillDialog(c.dialog.Id);
        Update();
    }
    // No reports were recorded while any of the six dialogs loaded or drew.
    EXPECT_TRUE(mReports.Messages().empty());
}

TEST_F(DialogScreenshots, ScriptWindowWithOneAndThreeButtons)
{
    // The window is built from these globals; they are cleared at the end so later tests start
    // without a message.
    LevelScript::gMessageHeader = "Incoming message";
    LevelScript::gMessageText = "The gate ahead opens only when every star is lit. Shall we go on?";
    const std::vector<std::vector<std::string>> rows = {{"Ok"}, {"Yes", "No", "Later"}};
    for (const auto& labels : rows) {
        auto* window = new CSimpleDialog(LevelScript::gMessageHeader, LevelScript::gMessageText);
        window->mComponentImage = GetCachedImage(CSimpleDialog::kScriptFrameImage);
        for (size_t i = 0; i < labels.size(); ++i)
            window->AddButton(labels[i], static_cast<int>(i));
        window->Resize(CSimpleDialog::kScriptX, CSimpleDialog::kScriptY, CSimpleDialog::kScriptWidth,
                       CSimpleDialog::kScriptHeight);
        mApp.AddDialog(window);
        // The window's buttons have the widths it gives them (70 pixels each for three); the font fits them.
        for (const auto& button : window->mButtons)
            EXPECT_LE(button->mFont->StringWidth(button->mLabel), LayoutCheck::LabelRoom(button->mWidth))
                << button->mLabel << " in " << button->mWidth << " pixels";
        EXPECT_TRUE(Shot("script_window_" + std::to_string(labels.size())));
        // The window is killed and deleted by the next update, so the three-button window is shot
        // alone.
        mApp.KillDialog(window);
        Update();
    }
    LevelScript::gMessageHeader.clear();
    LevelScript::gMessageText.clear();
}

TEST_F(DialogScreenshots, ControlSampler)
{
    // The sampler layout comes from the test data, not the stage; its id is 5.
    CCustomDialog* dialog = OpenLayout((fs::path(KIT_TEST_DATA_DIR) / "dialogs" / "control_sampler.xml").string(), 5);
    auto* hovered = static_cast<CButton*>(dialog->GetButton("hovered"));
    // The hover and pressed looks are forced with full alphas, so the picture shows them without
    // mouse input or fade updates.
    hovered->mIsOver = true;
    hovered->mOverAlpha = 1.0;
    auto* pressed = static_cast<CButton*>(dialog->GetButton("pressed"));
    pressed->mIsOver = true;
    pressed->mIsDown = true;
    pressed->mOverAlpha = 1.0;
    pressed->mDownAlpha = 1.0;
    auto* stepped = static_cast<CSlider*>(dialog->FindControl("stepped"));
    // Eleven steps with step 7 chosen.
    stepped->mSteps = 11;
    stepped->SetStep(7);
    static_cast<CSlider*>(dialog->FindControl("half"))->mVal = 0.5;
    static_cast<Kit::Checkbox*>(dialog->FindControl("checked"))->mChecked = true;
    EXPECT_TRUE(Shot("control_sampler"));
    EXPECT_TRUE(mReports.Messages().empty());
}

// The dialogs after a level, each once its fade and reveal are over, the medals hanging from their anchor.
TEST_F(DialogScreenshots, LevelEndChain)
{
    // The Lua state is created only if an earlier test has not already made it.
    if (!LuaConfig::gState)
        LuaConfig::Init();
    TextBuffer manifest(IO::ReadWholeFile("manifest.lua"));
    // Stops the test if the manifest could not be read.
    ASSERT_TRUE(manifest.Get());
    Animation::LoadManifest(manifest.Get());
    PlayerProfile::CreateTables();
    // The active user's name is the pilot's name the failed dialog shows.
    PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Ann"));
    // A level without a text in the language file shows the title it was loaded under.
    Game::gContext.LevelName = "asteroid_alley";
    Game::gContext.LevelTitle = "Asteroid Alley";
    // The last level of the list: no "next_level".
    gLevelList.resize(1);
    gCurrentLevel = 1;

    Game::SLevelResult full;
    full.Score = 1234567;
    full.TimeBonus = 2500;
    // The time exceeds the target by 12 * 6000 + 345, yet MadeBestTime is set.
    full.Time = 102 * 6000 + 345;
    full.TargetTime = 90 * 6000;
    full.HiscorePlace = 4;
    full.StarsCollected = 31;
    full.StarsTotal = 40;
    full.CreepersKilled = 12;
    full.CreepersTotal = 15;
    full.BestStarCombo = 6;
    full.BestKillCombo = 3;
    full.MadeBestTime = true;
    struct Case {
        std::string name;
        std::function<Kit::Dialog*()> make;
        int updates;
    };
    // Each case gives the picture's name, a maker for the dialog and the updates to run before the
    // shot. The medal makers write into the shared result, so the dialogs after them see Medal =
    // 3.
    const std::vector<Case> cases = {
        {"level_complete_last", [&] { return CLevelEndDialog::Create(&full); }, 210},
        {"level_failed_lost_in_space",
         [] {
             // Reset to 0 after the loop.
             GameEndValue = 2;
             // Seeded so the failure text picks the same line every run.
             GameRandom::Seed(11);  // "... won ticket to the moon", with the pilot's name
             return CLevelFailedDialog::Create();
         },
         300},
        {"medal_gold", [&] { full.Medal = 1; return new CMedalDialog(full); }, 60},
        {"medal_silver", [&] { full.Medal = 2; return new CMedalDialog(full); }, 60},
        {"medal_bronze", [&] { full.Medal = 3; return new CMedalDialog(full); }, 60},
        {"congratulations", [&] { return new CCongratulationsDialog(full); }, 50},
        {"game_complete", [&] { return new CGameCompleteDialog(full); }, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit::Dialog* dialog = c.make();
        mApp.AddDialog(dialog);
        // Enough updates for the fade and reveal to finish before the shot.
        for (int i = 0; i < c.updates; ++i)
            Update();
        EXPECT_TRUE(Shot(c.name));
        mApp.KillDialog(dialog);
        Update();
    }
    // The streamed message is evaluated only on failure, so front() is reached only when there is
    // a report.
    EXPECT_TRUE(mReports.Messages().empty()) << mReports.Messages().front();
    // Global state is restored for later tests: the level list, the context, fresh profile tables
    // without an active user, and no animation definitions.
    GameEndValue = 0;
    gLevelList.clear();
    gCurrentLevel = 0;
    Game::gContext.LevelName.clear();
    Game::gContext.LevelTitle.clear();
    PlayerProfile::CreateTables();
    PlayerProfile::LastActive = -1;
    Animation::AniDefs.clear();
}

}  // namespace
