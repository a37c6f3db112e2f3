// The level script: its coroutine against the game tick (waits, messages and their buttons, restarts),
// its reports (argument checks, scripts that never yield, failing or yielding events) and the functions
// that steer the board and the game rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "platform/clock.h"
#include "space/flow/board.h"
#include "space/flow/game_shell_impl.h"
#include "support/game/board_probe.h"
#include "space/flow/game_context.h"
#include "space/flow/level_hooks.h"
#include "space/flow/level_script.h"
#include "space/flow/player_profile.h"
#include "space/foundation/game_random.h"
#include "support/data_folder.h"
#include "support/report_recorder.h"

namespace {

using namespace LevelScript;

// Records what the script asks of the HUD.
class FakeHud : public CBareGameShell {
public:
    // Each bonus text is kept in call order, so the HUD test can show that only the call made
    // after the shell is installed arrives, and that it arrives with its '%s' as written.
    void ShowBonusGain(const std::string& text) override { mBonus.push_back(text); }
    // Only the latest tutorial message is kept. The colour is stored as its raw 32-bit value so it
    // can be compared with colours above the int range, such as 0xFFC5C4FE.
    void ShowTutorialMessage(const std::string& text, SColor color, float show, float fade) override
    {
        mTutorial = text;
        mColor = color.Uint;
        mShow = show;
        mFade = fade;
    }
    void SetFullscreenFade(int alpha) override { mFade255 = alpha; }

    std::vector<std::string> mBonus;
    std::string mTutorial;
    uint32_t mColor = 0;
    float mShow = 0.0f;
    float mFade = 0.0f;
    // -1 means SetFullscreenFade was never called. Any call replaces it with the alpha it was
    // given.
    int mFade255 = -1;
};

class LevelScriptTest : public ::testing::Test {
protected:
    // The prelude is in the data folder before the API is registered. Each Load runs it again in
    // the same state, which is why PreludeRuns reaches 2 after two loads in the event test.
    void SetUp() override
    {
        mData.Write("script_prelude.lua", "HUD_SCORE = 1\nPreludeRuns = (PreludeRuns or 0) + 1\n");
        ResetGlobals();
        RegisterApi();
    }
    void TearDown() override
    {
        // The script state is closed before the shared globals are cleared, so the next test
        // starts with no message, wait count, restart flag or hooks left over.
        CloseState();
        ResetGlobals();
    }
    // These are globals of the level script and the game, shared by every test. Both SetUp and
    // TearDown reset them.
    static void ResetGlobals()
    {
        gMessageHeader.clear();
        gMessageText.clear();
        gButtonLabels.clear();
        gScriptSuspended = false;
        gScriptWaitTicks = 0;
        gScriptDialogState = 0;
        gScriptResumeValue = 0;
        gScriptRestart = false;
        Game::gContext = {};
        Game::gLevelHooks = {};
    }

    // Start runs even when Load fails, so the failure cases can still check that no coroutine was
    // left. Only the load result is returned.
    bool LoadAndStart(const std::string& text)
    {
        const bool loaded = Load(text.c_str());
        Start();
        return loaded;
    }
    // A global of the script state as a number (nil gives -1).
    static double Global(const char* name)
    {
        lua_State* state = GetState();
        lua_getglobal(state, name);
        // Anything that is not a number, nil included, reads as -1. The tests use -1 as "not set",
        // because every value they expect is 0 or more.
        const double value = lua_isnumber(state, -1) ? lua_tonumber(state, -1) : -1.0;
        lua_pop(state, 1);
        return value;
    }
    // Game ticks until the global is set, at most `limit`.
    static int TicksUntil(const char* name, int limit = 1000)
    {
        // Counts the Update calls until the global appears, starting at 1. With the cases below,
        // Wait(2) takes 200 ticks and Wait(1.9) only 100, because the fraction of a second is
        // dropped. It gives -1 if the global is still unset after `limit` ticks.
        for (int ticks = 1; ticks <= limit; ++ticks) {
            Update();
            if (Global(name) >= 0)
                return ticks;
        }
        return -1;
    }
    // The main state's stack top is checked after each path, which shows that every call left the
    // Lua stack balanced.
    static int StackTop() { return lua_gettop(GetState()); }
    // Matches on the start of each recorded message, so a case can give just a prefix, such as the
    // failed check or the location.
    static bool Reported(const std::string& start)
    {
        for (const std::string& message : KitTest::ReportRecorder::Messages())
            if (message.rfind(start, 0) == 0)
                return true;
        return false;
    }

    // Holds the prelude and the level files that the restart test reads back.
    KitTest::ScopedDataFolder mData;
    // Messages keep the report text. Histories keep the text together with the call stack.
    KitTest::ReportRecorder mReports;
};

TEST_F(LevelScriptTest, MessageShowsOkWithoutButtonsAndReturnsThePressedIndex)
{
    ASSERT_TRUE(LoadAndStart("function LevelScript()\n"
                             "  first = MainMessage('hello')\n"
                             "  ClearButtons() AddButton('Yes') AddButton('No')\n"
                             "  second = MainMessage('again')\n"
                             "  Update()\n"
                             "end\n"));
    // Load and Start run the coroutine as far as the first MainMessage, so the text is set before
    // any tick.
    EXPECT_TRUE(gScriptSuspended);
    EXPECT_EQ(gMessageText, "hello");
    // Suspended: the ticks open the window once and do not resume the script.
    for (int i = 0; i < 5; ++i)
        Update();
    // With no buttons added, the window gets a single "Ok".
    EXPECT_EQ(gButtonLabels, (std::vector<std::string>{"Ok"}));
    EXPECT_EQ(Global("first"), -1);
    // The result resumes the coroutine with 0 as MainMessage's return value. The script then runs
    // on to the second MainMessage, so its text is already set.
    OnDialogResult(0);
    EXPECT_EQ(Global("first"), 0);
    EXPECT_EQ(gMessageText, "again");
    // One tick opens the second window, with the labels that ClearButtons and AddButton left in
    // place of "Ok".
    Update();
    EXPECT_EQ(gButtonLabels, (std::vector<std::string>{"Yes", "No"}));
    OnDialogResult(1);
    EXPECT_EQ(Global("second"), 1);
    // The script now waits at its final Update, so the coroutine is still alive.
    EXPECT_TRUE(HasThread());
    EXPECT_TRUE(mReports.Histories().empty());
}

TEST_F(LevelScriptTest, WaitCountsWholeSecondsOfTicksAndShortWaitsEndAtTheNextTick)
{
    struct Case {
        const char* call;
        int ticks;
    };
    // Zero, fractions below one second and negative waits all end at the first tick.
    const Case cases[] = {{"Wait(2)", 200}, {"Wait(1.9)", 100}, {"Wait(0)", 1}, {"Wait(0.5)", 1}, {"Wait(-3)", 1}};
    for (const Case& c : cases) {
        // The state lives on across Loads, so `resumed` is cleared again for each case.
        ASSERT_TRUE(LoadAndStart(std::string("resumed = nil\nfunction LevelScript() ") + c.call +
                                 " resumed = 1 Update() end\n"));
        EXPECT_EQ(TicksUntil("resumed"), c.ticks) << c.call;
    }
}

TEST_F(LevelScriptTest, BadArgumentsAreReportedAndTheScriptGoesOn)
{
    struct Case {
        const char* call;
        const char* message;
    };
    // Each call fails either its argument-count check or its type check.
    const Case cases[] = {
        {"TutorialMessage('a', 'b')", "1 parameter(s) expected"},
        {"MoveMouse(1)", "2 parameter(s) expected"},
        {"GetGameDifficulty(3)", "0 parameter(s) expected"},
        {"TutorialMessageEx('a')", "4 parameter(s) expected"},
        {"SetShowFinalScore({})", "Number expected"},
        {"SetShowFinalScore('x')", "Number expected"},
        {"Print({})", "String expected"},
    };
    for (const Case& c : cases) {
        KitTest::ReportRecorder::Histories().clear();
        // A bad argument is only reported: Load still succeeds and the chunk goes on to `after =
        // 1`.
        EXPECT_TRUE(Load((std::string(c.call) + "\nafter = 1\n").c_str())) << c.call;
        EXPECT_TRUE(Reported(c.message)) << c.call;
        // The call stack follows the message.
        EXPECT_NE(mReports.Histories().at(0).find("Level script"), std::string::npos) << c.call;
        EXPECT_EQ(Global("after"), 1) << c.call;
        EXPECT_EQ(StackTop(), 0) << c.call;
    }
}

TEST_F(LevelScriptTest, ScriptsThatNeverYieldOrFailAreReportedAndLeaveNoCoroutine)
{
    struct Case {
        const char* script;
        bool loads;
        const char* report;
        bool yieldReport;
    };
    // The cases are a LevelScript that returns without yielding, one that fails before yielding, a
    // LevelScript that is not a function, a syntax error, an error at the top level, a yield from
    // the main chunk, and unbounded recursion. `loads` is Load's result and `yieldReport` says
    // whether the "should yield" report is expected.
    const Case cases[] = {
        {"function LevelScript() x = 1 end", true, nullptr, true},
        {"function LevelScript() error('boom') end", true, "[string \"Level script\"]:1: boom", true},
        {"LevelScript = 5", true, "lua_isfunction(Thread, -1)", false},
        {"x = ", false, "[string \"Level script\"]", false},
        {"error('top')", false, "[string \"Level script\"]:1: top", false},
        {"Update()", false, "attempt to yield across metamethod/C-call boundary", false},
        {"function f() return 1 + f() end f()", false, "[string \"Level script\"]:1: stack overflow", false},
    };
    for (const Case& c : cases) {
        KitTest::ReportRecorder::Histories().clear();
        EXPECT_EQ(LoadAndStart(c.script), c.loads) << c.script;
        // No case leaves a coroutine, whether the load failed or the start did.
        EXPECT_FALSE(HasThread()) << c.script;
        if (c.report) {
            EXPECT_TRUE(Reported(c.report)) << c.script;
        }
        EXPECT_EQ(Reported("Level script should yield at least once"), c.yieldReport) << c.script;
        EXPECT_EQ(StackTop(), 0) << c.script;
        // A tick with no coroutine must do nothing.
        Update();
    }
}

TEST_F(LevelScriptTest, ScriptWithoutCoroutineStillHandlesEventsAndHandlersOutliveTheirLevel)
{
    // A chunk with no LevelScript loads and starts no coroutine, but its event handlers are still
    // called.
    ASSERT_TRUE(LoadAndStart("count = 0\nfunction OnStarCollected() count = count + 1 end\n"));
    EXPECT_FALSE(HasThread());
    CallEvent("OnStarCollected");
    // The later chunk runs in the same state, so the earlier OnStarCollected is still defined. An
    // event with no handler is ignored without a report.
    ASSERT_TRUE(LoadAndStart("-- a later level that defines no handlers\n"));
    CallEvent("OnStarCollected");
    CallEvent("OnNothingDefined");
    EXPECT_EQ(Global("count"), 2);
    EXPECT_EQ(Global("PreludeRuns"), 2);
    EXPECT_TRUE(mReports.Histories().empty());
}

TEST_F(LevelScriptTest, FailingOrYieldingEventsAreReportedByNameAndLaterEventsRun)
{
    ASSERT_TRUE(LoadAndStart("calls = 0\n"
                             "function OnTrigger(id) error('bad trigger ' .. id) end\n"
                             "function OnPuzzleComplete() Update() end\n"
                             "function OnStarCollected() calls = calls + 1 end\n"
                             "function LevelScript() while true do Update() end end\n"));
    // Event failures are also printed with the handler's name, so stdout is captured.
    testing::internal::CaptureStdout();
    // A handler that fails gives 0 as its result.
    EXPECT_EQ(CallEventInt("OnTrigger", 1042), 0);
    // Events run outside the coroutine, so a handler that calls Update cannot yield. The failure
    // is reported as a yield across the C-call boundary.
    CallEvent("OnPuzzleComplete");
    CallEvent("OnStarCollected");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("(while calling OnTrigger)"), std::string::npos) << log;
    EXPECT_NE(log.find("bad trigger 1042"), std::string::npos) << log;
    EXPECT_TRUE(Reported("error calling level script event. [string \"Level script\"]:2: bad trigger 1042"));
    EXPECT_TRUE(Reported("error calling level script event. attempt to yield across metamethod/C-call boundary"));
    // The good handler still ran after the two failures.
    EXPECT_EQ(Global("calls"), 1);
    EXPECT_EQ(StackTop(), 0);
    // The coroutine is untouched by the failures.
    Update();
    EXPECT_TRUE(HasThread());
}

TEST_F(LevelScriptTest, EventWithResultGivesItsNumberElseZero)
{
    struct Case {
        const char* handler;
        int result;
    };
    // A numeric result loses its fraction (2.9 gives 2) and saturates at the int maximum (1e300
    // gives 2147483647). A string result or a missing handler gives 0.
    const Case cases[] = {
        {"function OnLinkCircle(id) return id == 7 and 1 or 0 end", 1},
        {"function OnLinkCircle(id) return 'yes' end", 0},
        {"function OnLinkCircle(id) return 2.9 end", 2},
        {"function OnLinkCircle(id) return 1e300 end", 2147483647},
        {"OnLinkCircle = nil", 0},
    };
    for (const Case& c : cases) {
        // Only Load is used here: events do not need a started coroutine.
        ASSERT_TRUE(Load(c.handler)) << c.handler;
        EXPECT_EQ(CallEventInt("OnLinkCircle", 7), c.result) << c.handler;
        EXPECT_EQ(StackTop(), 0) << c.handler;
    }
}

TEST_F(LevelScriptTest, ResumeErrorIsReportedAndDropsTheCoroutine)
{
    // Start stops at the first Update. The next tick resumes into the error, which is reported,
    // and the coroutine is dropped.
    ASSERT_TRUE(LoadAndStart("function LevelScript() Update() error('late') end\n"));
    EXPECT_TRUE(HasThread());
    Update();
    EXPECT_FALSE(HasThread());
    EXPECT_TRUE(Reported("Level script error. [string \"Level script\"]:1: late"));
    EXPECT_EQ(StackTop(), 0);
    // A further tick after the drop must be harmless.
    Update();
}

TEST_F(LevelScriptTest, ScriptThatDrivesItsOwnCoroutineFromAnEventCannotDerailTheTick)
{
    // The event resumes the level coroutine itself, twice, which runs it to its end outside the
    // tick. The next tick finds it finished and drops it without a report.
    ASSERT_TRUE(LoadAndStart("function LevelScript() co = coroutine.running() Update() Update() end\n"
                             "function OnTrigger() coroutine.resume(co) coroutine.resume(co) end\n"));
    CallEvent("OnTrigger");
    Update();
    EXPECT_FALSE(HasThread());
    EXPECT_EQ(StackTop(), 0);
    EXPECT_TRUE(mReports.Histories().empty());
}

// The restart reloads the level's script file, as a level start does.
class LevelScriptRestartTest : public LevelScriptTest {
protected:
    void SetUp() override
    {
        LevelScriptTest::SetUp();
        // The load result is ignored, as this hook returns nothing.
        Game::gLevelHooks.ScriptLoad = [](const char* text, std::string* fileProblem) {
            static_cast<void>(Load(text, fileProblem));
        };
        Game::gLevelHooks.ScriptStart = &Start;
        // The restart reloads the file of this level, levels/restart.lua, which is written below.
        Game::gContext.Script = "restart";
    }
};

TEST_F(LevelScriptRestartTest, RestartAfterTickOrMessageButtonRestartsTheLevel)
{
    struct Case {
        const char* what;
        const char* body;
        bool button;
    };
    const Case cases[] = {
        {"at the next tick", "Update() RestartLevel()", false},
        {"right after the button", "if MainMessage('again?') == 0 then RestartLevel() end", true},
    };
    for (const Case& c : cases) {
        // `starts` counts the runs of the file. Only the first run (starts 1) restarts, and the
        // second loops, so `starts` ends at 2.
        mData.Write("levels/restart.lua", std::string("starts = (starts or 0) + 1\n"
                                                      "function LevelScript() if starts < 2 then ") +
                                              c.body + " end while true do Update() end end\n");
        // Clears `starts` and LevelScript from the shared state, so each case begins from a first
        // run.
        ASSERT_TRUE(LoadAndStart("starts = nil LevelScript = nil"));
        ASSERT_TRUE(LoadAndStart(mData.Dir().Read("levels/restart.lua")));
        // In the first case this tick resumes past Update into RestartLevel. In the second it
        // opens the window, and the restart waits for the button.
        Update();
        if (c.button)
            OnDialogResult(0);
        EXPECT_EQ(Global("starts"), 2) << c.what;
        EXPECT_TRUE(HasThread()) << c.what;
        // The restart flag is consumed once the level has been reloaded.
        EXPECT_FALSE(gScriptRestart) << c.what;
    }
}

TEST_F(LevelScriptTest, PrintWritesScriptTextVerbatim)
{
    testing::internal::CaptureStdout();
    // Print must write the text as it is, not treat it as a format string.
    ASSERT_TRUE(Load("Print('%d%s%n 100%')"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("%d%s%n 100%"), std::string::npos);
}

TEST_F(LevelScriptTest, DifficultyOutOfRangeFailsItsCheckAndKeepsTheOldValue)
{
    // 10 and -1 each fail the 0..9 check, which reports its text, and the difficulty stays 4.
    ASSERT_TRUE(Load("SetGameDifficulty(4) before = GetGameDifficulty()\n"
                     "SetGameDifficulty(10) SetGameDifficulty(-1) after = GetGameDifficulty()\n"));
    EXPECT_EQ(Global("before"), 4);
    EXPECT_EQ(Global("after"), 4);
    EXPECT_EQ(KitTest::ReportRecorder::Messages(),
              (std::vector<std::string>{"d >= 0 && d <= 9", "d >= 0 && d <= 9"}));
}

TEST_F(LevelScriptTest, HudCallsReachTheHudWithTheirDefaultsAndColoursAboveTheIntRange)
{
    FakeHud hud;
    // This Load runs before the fake HUD is installed, so none of its calls reach `hud`.
    ASSERT_TRUE(Load("BonusGainMessage('bonus') SetFullscreenFade(128) TutorialMessage('hint')\n"));
    const Game::CShellScope installed(hud);
    ASSERT_TRUE(Load("BonusGainMessage('%s bonus') SetFullscreenFade(128) TutorialMessage('hint')\n"));
    EXPECT_EQ(hud.mBonus, (std::vector<std::string>{"%s bonus"}));
    EXPECT_EQ(hud.mFade255, 128);
    EXPECT_EQ(hud.mTutorial, "hint");
    // TutorialMessage fills in a default colour, 10 seconds of showing and a 2-second fade.
    EXPECT_EQ(hud.mColor, 0xFFC5C4FEu);
    EXPECT_FLOAT_EQ(hud.mShow, 10.0f);
    EXPECT_FLOAT_EQ(hud.mFade, 2.0f);
    // 0xFF102030 is above the int maximum, yet the colour arrives whole.
    ASSERT_TRUE(Load("TutorialMessageEx('more', 0xFF102030, 1.5, 0.25)\n"));
    EXPECT_EQ(hud.mTutorial, "more");
    EXPECT_EQ(hud.mColor, 0xFF102030u);
    EXPECT_FLOAT_EQ(hud.mShow, 1.5f);
    EXPECT_FLOAT_EQ(hud.mFade, 0.25f);
    EXPECT_TRUE(mReports.Histories().empty());
}

TEST_F(LevelScriptTest, BoardAndRulesFunctionsSteerTheBoard)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scoped(clock);
    CScopedGameShell shell(nullptr);
    CBoard board;
    // The HUD starts at 0x0F0. ShowUI(0x001) adds a bit and HideUI(0x030) removes two: 0x0F0 &
    // ~0x030 gives 0x0C0, and with 0x001 that is 0x0C1.
    CBoardProbe(board).SetHudParts(0x0F0);
    PlayerProfile::gProfilePath = (mData.Dir().Path() / "profile.lua").string();
    // EnableMouseInput(2) leaves the mouse disabled, while 1 enables it (see below). StopGame
    // pauses the board once. Code after ChangeLevel never runs, so `after` stays unset.
    ASSERT_TRUE(LoadAndStart("ShowUI(0x001) HideUI(0x030) EnableMouseInput(2) ShowReplayCursor(3)\n"
                             "MoveMouse(400, 300) EnableGoalSystem(0) SetShowFinalScore(0) StopGame()\n"
                             "AlwaysDrawFake3DArrays(0) SetMessageHeader('Head') help = IsHelpShown()\n"
                             "function LevelScript() ChangeLevel('level_7') after = 1 Update() end\n"));
    EXPECT_EQ(board.GetHudParts(), 0x0C1);
    EXPECT_FALSE(board.MouseInputEnabled());
    EXPECT_EQ(board.GetReplayCursor(), 3);
    EXPECT_EQ(CBoardProbe(board).MousePos()[0], 400);
    EXPECT_EQ(CBoardProbe(board).MousePos()[1], 300);
    EXPECT_FALSE(Game::gContext.GoalSystemEnabled);
    EXPECT_FALSE(Game::gContext.ShowFinalScore);
    EXPECT_EQ(board.GetPauseCount(), 1);
    EXPECT_EQ(gMessageHeader, "Head");
    EXPECT_EQ(Global("help"), 1);
    EXPECT_EQ(board.GetPendingLevel(), "level_7");
    EXPECT_TRUE(board.LoadRequested());
    EXPECT_EQ(Global("after"), -1);
    ASSERT_TRUE(Load("EnableMouseInput(1)"));
    EXPECT_TRUE(board.MouseInputEnabled());
}

// ChangeLevel gives the active pilot an entry for the level it leaves (the entry opens the next level of the list)
// only when the script has completed that level, as the training room does before it leads back; a way out of a
// level still to be played (First Light's into the training room) opens nothing.
TEST_F(LevelScriptTest, ChangeLevelPassesTheLevelItLeavesOnlyWhenTheScriptCompletedIt)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scoped(clock);
    CScopedGameShell shell(nullptr);
    CBoard board;
    PlayerProfile::gProfilePath = (mData.Dir().Path() / "profile.lua").string();
    const struct {
        const char* Name;
        const char* Before;
        bool Passed;
    } kCases[] = {
        {"left while still to be played", "", false},
        {"completed by the script", "EndGame() ", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        // Fresh tables and a new active user for each case, so only that case's ChangeLevel can
        // add a level_1 entry.
        PlayerProfile::CreateTables();
        PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Ann"));
        // EndGame in the second case is what completes level_1 before ChangeLevel.
        GameState = EGS_WaitingForInput;
        GameEndReason = EGER_Invalid;
        Game::gContext.LevelName = "level_1";
        // With the goal under the script's control, only the script's EndGame counts as completing
        // the level.
        Game::gContext.ScriptControlledGoal = true;
        ASSERT_TRUE(LoadAndStart(std::string("function LevelScript() ") + c.Before + "ChangeLevel('side_room') end\n"));
        EXPECT_EQ(board.GetPendingLevel(), "side_room");
        EXPECT_EQ(PlayerProfile::GetUser(0).User->Levels.count("level_1"), c.Passed ? 1u : 0u);
    }
    // Resets the profile tables, the active user and the game state, so later tests inherit none
    // of them.
    PlayerProfile::CreateTables();
    PlayerProfile::LastActive = -1;
    GameState = EGS_WaitingForInput;
    GameEndReason = EGER_Invalid;
}

TEST_F(LevelScriptTest, RandomNumbersComeFromTheGameGenerator)
{
    const char* draw = "a = math.random(1000) b = math.random(3, 5) c = math.random()\n";
    // The same seed gives the same three draws, so math.random reads the game generator.
    GameRandom::Seed(77);
    ASSERT_TRUE(Load(draw));
    const double a = Global("a");
    const double b = Global("b");
    const double c = Global("c");
    GameRandom::Seed(77);
    ASSERT_TRUE(Load(draw));
    EXPECT_EQ(Global("a"), a);
    EXPECT_EQ(Global("b"), b);
    EXPECT_EQ(Global("c"), c);
    EXPECT_GE(a, 1);
    EXPECT_LE(a, 1000);
    EXPECT_GE(b, 3);
    EXPECT_LE(b, 5);
    EXPECT_GE(c, 0);
    EXPECT_LT(c, 1);
    // The script's randomseed seeds the game generator. Seeding it with 5 again replays the first
    // draw.
    ASSERT_TRUE(Load("math.randomseed(5) x = math.random(100000)"));
    GameRandom::Seed(5);
    // math.random(n) maps a draw to 1..n as Next() * n / (kMax + 1) + 1.
    EXPECT_EQ(Global("x"), GameRandom::Next() * 100000 / (GameRandom::kMax + 1) + 1);
}

}  // namespace
