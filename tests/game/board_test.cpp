// The board on its own: how its draw turns real time into game ticks (difficulty, stalls, slow motion,
// the resume ramp, pauses, a load request, a broken difficulty), what fire button its ticks hand the drone, and
// how its loading screen looks and paces.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"
#include "mini_fonts.h"
#include "platform/clock.h"
#include "space/flow/board.h"
#include "support/game/board_probe.h"
#include "space/flow/game_context.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_shell_impl.h"
#include "space/flow/joystick.h"
#include "space/foundation/localize.h"
#include "space/world/camera.h"
#include "space/world/starfield.h"
#include "space/world/world_clock.h"
#include "level_fixtures.h"
#include "space/objects/player_interface.h"
#include "support/data_folder.h"
#include "support/report_recorder.h"
#include "support/virtual_joystick.h"

namespace {

class BoardTest : public ::testing::Test {
protected:
    BoardTest() : mScoped(mClock)
    {
        // A level loaded by an earlier test leaves the camera on its drone, which is gone.
        gCamera.Target = nullptr;
        mBoard.Resize(0, 0, 800, 600);
    }
    ~BoardTest() override
    {
        Game::gContext = {};
        GameState = EGS_WaitingForInput;
    }

    // Ticks the draw's step runs after `ms` of real time.
    int TicksAfter(int ms)
    {
        const int before = gTickCount;
        mClock.AdvanceMs(static_cast<uint64_t>(ms));
        mBoard.StepSimulation();
        return gTickCount - before;
    }

    Platform::VirtualClock mClock;
    Platform::ScopedClock mScoped;
    CBoard mBoard;
};

TEST_F(BoardTest, StepsTurnRealTimeIntoTicksByDifficultySlowMotionRampAndPause)
{
    struct Case {
        const char* what;
        int difficulty;
        int slowAmount;
        int resumeRamp;
        int pauseCount;
        bool loadRequest;
        int stallMs;
        int ticks;
        int timerTicks;
    };
    const Case cases[] = {
        {"a stall at difficulty 9 is cut to 0.25 s", 9, 0, 0, 0, false, 2000, 25, 0},
        {"a stall at difficulty 0 is cut to 0.25 s", 0, 0, 0, 0, false, 2000, 15, 0},
        {"deepest slow motion", 9, 150, 0, 0, false, 200, 5, 20},
        {"the start of the resume ramp", 9, 0, 200, 0, false, 200, 0, 0},
        {"halfway up the resume ramp", 9, 0, 100, 0, false, 200, 10, 10},
        {"a pausing dialog drops the time", 9, 0, 0, 1, false, 200, 0, 0},
        {"a load request ends the draw's ticks", 9, 0, 0, 0, true, 200, 1, 20},
    };
    for (const Case& c : cases) {
        gTickCount = 0;
        Game::gContext = {};
        Game::gContext.Difficulty = c.difficulty;
        GameState = EGS_Playing;
        Game::gContext.GoalSystemEnabled = true;
        mBoard.ResetLevel();
        EXPECT_EQ(TicksAfter(5), 1) << c.what << ": one tick after a reset";
        CBoardProbe probe(mBoard);
        probe.SetSlowAmount(c.slowAmount);
        probe.SetResumeRamp(c.resumeRamp);
        probe.SetPauseCount(c.pauseCount);
        probe.SetLoadRequest(c.loadRequest);
        const int timerBefore = Game::gContext.ElapsedTicks;
        EXPECT_EQ(TicksAfter(c.stallMs), c.ticks) << c.what;
        if (c.stallMs <= 250) {
            EXPECT_EQ(Game::gContext.ElapsedTicks - timerBefore, c.timerTicks) << c.what << ": level timer";
        }
        probe.SetPauseCount(0);
        probe.SetLoadRequest(false);
        probe.SetSlowAmount(0);
        probe.SetResumeRamp(0);
        // A pause keeps no time for later: the next frame runs only its own.
        if (c.pauseCount) {
            EXPECT_EQ(TicksAfter(10), 1) << c.what;
        }
    }
}

TEST_F(BoardTest, AQuickDrawWaitsForTheShortestStep)
{
    mBoard.ResetLevel();
    TicksAfter(5);
    const uint32_t before = Platform::TimeMs();
    mClock.AdvanceMs(1);
    mBoard.StepSimulation();
    EXPECT_EQ(Platform::TimeMs() - before, 2u);
}

// A difficulty outside 0..9 (a failed check) or a non-positive absolute speed (off) must not stop the game:
// the speed stays positive and the board keeps ticking.
TEST_F(BoardTest, ABrokenDifficultyOrAbsoluteSpeedKeepsTheLoopRunning)
{
    struct Case {
        int difficulty;
        int absoluteSpeed;
    };
    const int savedSpeed = Game::gAbsoluteSpeed;
    for (const Case& c : {Case{-14, 0}, Case{-100, 0}, Case{10, 0}, Case{9, -5}}) {
        KitTest::ReportRecorder reports;
        Game::gContext.Difficulty = c.difficulty;
        Game::gAbsoluteSpeed = c.absoluteSpeed;
        mBoard.ResetLevel();
        EXPECT_GT(TicksAfter(100), 0) << c.difficulty << " " << c.absoluteSpeed;
        const bool outOfRange = c.difficulty < 0 || c.difficulty > 9;
        EXPECT_EQ(reports.Messages().empty(), !outOfRange) << c.difficulty << " " << c.absoluteSpeed;
    }
    Game::gAbsoluteSpeed = savedSpeed;
}

// The fire button as the ticks hand it to the drone. A press that comes between two ticks reaches the next one
// down even when its release came before that tick (a quick click or a touchpad's tap, which the drone would
// otherwise never see), from the pointer, the level script and the joystick alike, and the tick after sees it
// released; what is held at a tick stays held; a press and release under a pause, or before a restart, reach
// no tick.
TEST_F(BoardTest, APressBetweenTwoTicksReachesTheNextTickEvenWhenLetGoBeforeIt)
{
    Platform::VirtualJoystick stick(2, 2);
    ASSERT_TRUE(stick.Attached());
    ASSERT_TRUE(Joystick::Init());
    CScopedGameShell shell(nullptr);
    GameTest::CFakePlayer player;
    gPlayer = &player;
    CBoardProbe probe(mBoard);
    CBoard& board = mBoard;
    const auto press = [&board] { board.MouseDown(400, 300, 0, 1); };
    const auto release = [&board] { board.MouseUp(400, 300, 0, 1); };
    const auto click = [press, release] {
        press();
        release();
    };
    // The joystick's button as the board's update polls it.
    const auto stickButton = [&stick, &board](bool down) {
        Game::gContext.Joystick = true;
        stick.SetButton(0, down);
        board.Update();
    };
    struct Case {
        const char* what;
        std::function<void()> before;   // before the tick ahead of the two watched
        std::function<void()> between;  // after that tick, before the two watched
        std::vector<bool> handed;       // the button the two watched ticks hand the drone
    };
    // The next two ticks, however the steps fall (the first step after a restart runs two).
    const auto twoTicks = [this, &player] {
        player.mButtons.clear();
        while (player.mButtons.size() < 2)
            TicksAfter(10);
    };
    const std::function<void()> nothing = [] {};
    const Case cases[] = {
        {"a click", nothing, click, {true, false}},
        {"a double click",
         nothing,
         [click] {
             click();
             click();
         },
         {true, false}},
        {"the level script's press and release",
         nothing,
         [] {
             Game::Shell().HoldFire(true);
             Game::Shell().HoldFire(false);
         },
         {true, false}},
        {"the joystick's press in one update and its release in the next",
         nothing,
         [stickButton] {
             stickButton(true);
             stickButton(false);
         },
         {true, false}},
        {"a press held on", nothing, press, {true, true}},
        {"a press held over a tick, let go before the next", press, release, {false, false}},
        {"let go and pressed again while held",
         press,
         [press, release] {
             release();
             press();
         },
         {true, true}},
        {"a click under a pause",
         nothing,
         [&probe, click] {
             probe.SetPauseCount(1);
             click();
             probe.SetPauseCount(0);
         },
         {false, false}},
        {"a press under a pause, held past it",
         nothing,
         [&probe, press] {
             probe.SetPauseCount(1);
             press();
             probe.SetPauseCount(0);
         },
         {true, true}},
        {"a click, then a restart",
         nothing,
         [&board, click] {
             click();
             board.ResetLevel(false);
         },
         {false, false}},
    };
    mBoard.ResetLevel(false);
    // Before the level's first tick the button is nobody's.
    click();
    TicksAfter(5);
    EXPECT_EQ(player.mButtons, std::vector<bool>{false});
    for (const Case& c : cases) {
        c.before();
        TicksAfter(10);
        c.between();
        twoTicks();
        EXPECT_EQ(player.mButtons, c.handed) << c.what;
        // Everything let go for the next case.
        release();
        stickButton(false);
        Game::gContext.Joystick = false;
        TicksAfter(10);
    }
    gPlayer = nullptr;
    Joystick::Release();
}

class LoadingScreenTest : public BoardTest {
protected:
    LoadingScreenTest()
    {
        LayoutTest::WriteMiniFonts(mFolder);
        LoadStringsFromText("LOADING Hello\n");
        LoadFont("standard", nullptr, 0);
        mScreen.Create(800, 600);
        Fill(0xFFFFFFFFu);
    }
    ~LoadingScreenTest() override
    {
        FreeFonts();
        FreeStrings();
    }

    void Fill(uint32_t colour)
    {
        uint32_t* bits = mScreen.GetBits();
        for (int i = 0; i < 800 * 600; ++i)
            bits[i] = colour;
        mScreen.BitsChanged();
    }
    uint32_t Pixel(int x, int y) { return mScreen.GetBits()[y * 800 + x] & 0xFFFFFFu; }
    // The bar's length: white pixels on its middle row.
    int BarWidth()
    {
        int width = 0;
        const int y = BarRow();
        for (int x = 0; x < 800; ++x)
            width += Pixel(x, y) == 0xFFFFFFu ? 1 : 0;
        return width;
    }
    int BarRow()
    {
        Kit::Font* font = gFonts[0];
        return 300 + font->GetHeight() - font->GetAscent() + 2 + 2;
    }
    void Draw()
    {
        Kit::Graphics g(&mScreen);
        mBoard.DrawLoadingScreen(&g);
    }

    KitTest::ScopedDataFolder mFolder;
    Kit::MemoryImage mScreen;
};

TEST_F(LoadingScreenTest, FadesToBlackOverTwentyDrawsEachTakingAtLeastSeventyMilliseconds)
{
    for (int draw = 1; draw <= 21; ++draw) {
        const uint32_t before = Platform::TimeMs();
        Draw();
        EXPECT_GE(Platform::TimeMs() - before, 70u) << "draw " << draw;
        // The first draws dim the last frame; they do not blank it.
        if (draw == 1) {
            const uint32_t red = Pixel(5, 5) >> 16;
            EXPECT_TRUE(red > 0x80 && red < 0xFF) << std::hex << Pixel(5, 5);
        }
        if (draw == CBoard::kFadeDraws + 1) {
            EXPECT_EQ(Pixel(5, 5), 0u);
        }
        // A frame of a later level drawn over the screen is gone at once from then on.
        if (draw == CBoard::kFadeDraws)
            Fill(0xFF808080u);
    }
}

TEST_F(LoadingScreenTest, TheBarFollowsTheLoadButNeverShowsLessThanTenPercent)
{
    const int textWidth = gFonts[0]->StringWidth("Hello");
    for (const int percent : {0, 50, 100}) {
        Fill(0xFF000000u);
        mBoard.SetLoadProgress(percent);
        Draw();
        EXPECT_EQ(BarWidth(), textWidth * std::max(percent, 10) / 100) << percent << " %";
    }
}

// The view the level is drawn around: the camera's view with the menu and slow-motion offsets, never more
// than half the board from the drone, floored to whole world units.
TEST_F(BoardTest, TheDrawnViewKeepsTheDroneOnTheScreen)
{
    struct Case {
        const char* what;
        Vector2 view;
        Vector2 look;
        Vector2 player;
        bool levelShot;
        Vector2 centre;
    };
    const Case cases[] = {
        {"near the drone", {10.7f, -20.2f}, {5, 5}, {0, 0}, false, {15, -16}},
        {"far to the right", {2000, 0}, {0, 0}, {0, 0}, false, {400, 0}},
        {"far below and left", {-900, -900}, {0, 0}, {100, 50}, false, {-300, -250}},
        {"the look offset is clamped too", {0, 0}, {0, 700}, {0, 0}, false, {0, 300}},
        {"a level shot takes the menu offset alone", {2000, 0}, {9, 9}, {0, 0}, true, {0, -150}},
    };
    GameTest::CFakePlayer player;
    gPlayerEntity = &player;
    gInterpolation = 1.0f;
    for (const Case& c : cases) {
        player.ResetPos(c.player);
        Game::gContext.LevelShotMode = c.levelShot;
        CBoardProbe probe(mBoard);
        probe.SetView(c.view);
        probe.SetLookOffset(c.look);
        probe.SetMenuCameraOffset(c.levelShot ? Vector2(0.4f, -150.0f) : Vector2());
        const Vector2 centre = mBoard.ViewCentre();
        EXPECT_EQ(centre.x, c.centre.x) << c.what;
        EXPECT_EQ(centre.y, c.centre.y) << c.what;
    }
    gPlayerEntity = nullptr;
}

class BoardDrawTest : public LoadingScreenTest {
protected:
    BoardDrawTest()
    {
        LoadFont("couriernew8", nullptr, 3);
        Starfield::gDisableStarfield = true;
        gClearFrameBuffer = true;
    }
    ~BoardDrawTest() override
    {
        Starfield::gDisableStarfield = false;
        gClearFrameBuffer = false;
    }
    // Lit pixels in the board's bottom 20 rows and left 200 columns.
    int LitBottomLeft()
    {
        int count = 0;
        for (int y = 580; y < 600; ++y)
            for (int x = 0; x < 200; ++x)
                count += Pixel(x, y) != 0u ? 1 : 0;
        return count;
    }
    void DrawBoard()
    {
        Kit::Graphics g(&mScreen);
        mClock.AdvanceMs(10);
        mBoard.Draw(&g);
    }
};

TEST_F(BoardDrawTest, DrawingWithoutInterpolationSaysSoAtTheBottomLeft)
{
    for (const bool interpolate : {true, false}) {
        Fill(0xFFFFFFFFu);
        CBoardProbe(mBoard).SetInterpolate(interpolate);
        DrawBoard();
        // The cleared frame buffer leaves the board black but for the notice.
        EXPECT_EQ(Pixel(400, 300), 0u) << interpolate;
        if (interpolate)
            EXPECT_EQ(LitBottomLeft(), 0);
        else
            EXPECT_GT(LitBottomLeft(), 20);
    }
}

}  // namespace
