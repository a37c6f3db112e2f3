// The board's frame on a recording screen: what it draws in which order (background, sprites, floating
// numbers, the replay's overlay, the HUD once, the HUD-top sprites, debug lines, the interpolation notice),
// and what the HUD flags, the DrawIngameUI tweak and a fully faded screen leave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/imagelib/image_lib.h"
#include "platform/clock.h"
#include "space/flow/board.h"
#include "support/game/board_probe.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_context.h"
#include "space/flow/hud.h"
#include "space/foundation/tweak_files.h"
#include "space/world/command_buffer.h"
#include "space/world/starfield.h"
#include "support/data_folder.h"
#include "support/recording_image.h"
#include "tests/game/game_fixture.h"
#include "tests/game/mini_fonts.h"
#include "world/animation_fixture.h"

namespace {

const Vector2 kView{1000, 1000};

class BoardDrawOrder : public AnimationTest::AnimationFixture {
protected:
    void SetUp() override
    {
        AnimationFixture::SetUp();
        LayoutTest::LoadMiniFonts(mFolder);
        InstallImageCache();
        for (const char* name : {"shield_bar_blue", "shield_bar_empty", "shield_bar_lightblue", "shield_bar_red",
                                 "interlace", "mouse_down"}) {
            ImageLib::Image image(4, 4);
            std::fill(image.GetBits(), image.GetBits() + 16, 0xFFFFFFFFu);
            ASSERT_TRUE(ImageLib::WritePNGImage(std::string(name) + ".png", image));
        }
        for (const char* layout : {"score.xml", "sel_and_fire.xml"})
            mFolder.Write(layout, GameTest::RepositoryData(layout));
        AnimationTest::AddLoadedDef("bg/bg01", 1);
        AnimationTest::AddLoadedDef("ship", 1);
        AnimationTest::AddLoadedDef("top", 1);
        AddSprite("sprite", kView)->Add("ship", 0);
        AddSprite("above", kView)->Add("top", 5555);

        mBoard.Resize(0, 0, 800, 600);
        CBoardProbe probe(mBoard);
        probe.SetHUD(std::make_unique<CHUD>());
        mBoard.GetHUD()->StartLevel();
        probe.SetBackground(Animation::GetAniDef("bg/bg01"));
        // The free camera: the draw runs no game step, which would move the view and start the level.
        probe.SetControlMode(0);
        probe.SetView(kView);
        mBoard.ShowReplayCursor(1);
        probe.SetInterpolate(false);
        Starfield::gDisableStarfield = true;
        gClearFrameBuffer = true;
        gForceHighLOD = true;
    }
    void TearDown() override
    {
        Starfield::gDisableStarfield = false;
        gClearFrameBuffer = false;
        gForceHighLOD = false;
        gDrawIngameUI = true;
        CBoardProbe(mBoard).SetHUD(nullptr);
        Game::gContext = Game::SContext();
        ClearImageCache();
        FreeFonts();
        AnimationFixture::TearDown();
    }

    // What one frame drew, as the steps it belongs to, runs of one step shown once.
    std::vector<std::string> DrawSteps()
    {
        DebugDraw::AddView(kView, 800);
        DebugDraw::AddLine(kView, kView + Vector2(50, 0));
        mScreen.mCalls.clear();
        mClock.AdvanceMs(10);
        mBoard.Draw(&mGraphics);
        std::vector<std::string> steps;
        mShieldBlits = 0;
        for (const std::string& call : mScreen.mCalls) {
            const std::string step = Step(call);
            mShieldBlits += step == "shield" ? 1 : 0;
            if (steps.empty() || steps.back() != step)
                steps.push_back(step);
        }
        return steps;
    }
    static std::string Step(const std::string& call)
    {
        const auto has = [&](const char* text) { return call.find(text) != std::string::npos; };
        if (call.rfind("FillRect (0,0,800,600) rgba(0,0,0,255)", 0) == 0)
            return "black";
        if (has("Blt bg/bg01 "))
            return "background";
        if (has("Blt ship "))
            return "sprites";
        if (has("Blt top "))
            return "hud-top sprites";
        if (has("Blt interlace "))
            return "interlace";
        if (has("Blt shield_bar_"))
            return "shield";
        if (has("Blt mouse_down "))
            return "replay pointer";
        if (call.rfind("DrawLine ", 0) == 0)
            return "debug";
        if (has("sheet"))
            return "text";
        return call;
    }

    KitTest::ScopedDataFolder mFolder;
    Platform::VirtualClock mClock;
    Platform::ScopedClock mScoped{mClock};
    CBoard mBoard;
    KitTest::RecordingImage mScreen{800, 600, "screen"};
    Kit::Graphics mGraphics{&mScreen};
    int mShieldBlits = 0;
};

TEST_F(BoardDrawOrder, StepsByFlagsTweakAndFade)
{
    struct SCase {
        const char* what;
        unsigned mask;
        bool ingameUI;
        int fade;
        std::vector<std::string> steps;
        int shieldBlits;  // the HUD's 20 segments once: the HUD draws once a frame
    };
    const std::vector<SCase> cases = {
        {"the whole frame", HUD_SCORE | HUD_SHIELD, true, 0,
         {"black", "background", "sprites", "text", "interlace", "shield", "replay pointer", "hud-top sprites", "debug",
          "text"},
         20},
        // Without HUD_SCORE neither the floating numbers nor the score panel show.
        {"no score flag", HUD_SHIELD, true, 0,
         {"black", "background", "sprites", "interlace", "shield", "replay pointer", "hud-top sprites", "debug", "text"},
         20},
        // The floating numbers belong to the world, not the HUD overlay.
        {"no in-game UI", HUD_SCORE | HUD_SHIELD, false, 0,
         {"black", "background", "sprites", "text", "hud-top sprites", "debug", "text"}, 0},
        // A fully faded screen: black, then only what lies above the HUD.
        {"faded out", HUD_SCORE | HUD_SHIELD, true, 255, {"black", "hud-top sprites"}, 0},
    };
    for (const SCase& c : cases) {
        CBoardProbe(mBoard).SetHudParts(static_cast<int>(c.mask));
        gDrawIngameUI = c.ingameUI;
        mBoard.GetHUD()->SetFullscreenFade(c.fade);
        // The test font has letters only: the prefix is what shows of the floating number.
        mBoard.GetHUD()->AddStatusText(kView, 500, "Hello");
        EXPECT_EQ(DrawSteps(), c.steps) << c.what;
        EXPECT_EQ(mShieldBlits, c.shieldBlits) << c.what;
    }
}

}  // namespace
