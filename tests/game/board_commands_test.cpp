// The board's pause and dialog commands in the running program: the options by Escape and the right button
// only while nothing pauses, what each control name does to the pause count and the sound fade, the quit
// question, the menus' pause, and the dialogs that follow the end of a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "space/flow/board.h"
#include "support/game/board_probe.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/game_app.h"
#include "space/flow/level_load.h"
#include "space/flow/player_profile.h"
#include "space/ui/help_dialog.h"
#include "space/ui/level_end_dialog.h"
#include "space/ui/medal_dialog.h"
#include "space/ui/options_dialog.h"
#include "space/ui/question_mark_dialog.h"
#include "space/world/sound.h"

namespace {

using KitTest::GameHarness;

// The numbers of the dialogs the steps expect open or closed. The quit question's is written as a
// plain number.
constexpr int kOptions = EDI_Options;
constexpr int kQuestionMark = EDI_QuestionMark;
constexpr int kQuit = 13;
constexpr int kHelp = EDI_Help;

// The layouts the commands open, each with the buttons its dialog ends with.
void WriteDialogLayouts(const GameHarness& game)
{
    // These two layouts are copied from the repository's data. The rest are written here with just
    // the buttons the tests press.
    for (const char* layout : {"options.xml", "question_mark.xml"})
        game.WriteData(layout, GameTest::RepositoryData(layout));
    // The "Hint" entry is the one the question-mark step asks for by name.
    game.WriteData("question_marks.lua", "Hint = { Text = \"A hint\" },\n");
    // The quit question: the steps end it with "ok" or "cancel".
    game.WriteData("messagebox2.xml",
                   "<panel width=\"440\" height=\"210\">\n"
                   "  <text id=\"message\" p8=\"$:8 0;30\" width=\"380\" height=\"100\" align=\"8\"></text>\n"
                   "  <button id=\"ok\" p2=\"$:2 -85;-24\" width=\"150\" height=\"44\" label=\"OK\" endmodal=\"true\"/>\n"
                   "  <button id=\"cancel\" p2=\"$:2 85;-24\" width=\"150\" height=\"44\" label=\"Cancel\" "
                   "endmodal=\"true\"/>\n"
                   "</panel>\n");
    // The help dialog is ended with "resume_game", the button this layout gives it.
    game.WriteData("mouse_help.xml",
                   "<panel width=\"300\" height=\"200\">\n"
                   "  <button id=\"resume_game\" p2=\"$:2 0;-24\" width=\"150\" height=\"44\" label=\"Resume\" "
                   "endmodal=\"true\"/>\n"
                   "</panel>\n");
    // The level-end chain: one "ok" each, the score screen's three buttons, the failed screen's plain veil.
    for (const char* file : {"medal.xml", "congratulations.xml", "game_complete.xml"})
        game.WriteData(file, "<panel width=\"300\" height=\"200\">\n"
                             "  <button id=\"ok\" p2=\"$:2 0;-24\" width=\"150\" height=\"44\" endmodal=\"true\"/>\n"
                             "</panel>\n");
    // Only this screen's "main_menu" button lacks endmodal, and the chain test kills the score
    // screen rather than pressing one.
    game.WriteData("level_complete.xml",
                   "<panel width=\"500\" height=\"200\">\n"
                   "  <button id=\"next_level\" p2=\"$:2 150;-24\" width=\"140\" height=\"44\" endmodal=\"true\"/>\n"
                   "  <button id=\"restart_level\" p2=\"$:2 0;-24\" width=\"140\" height=\"44\" endmodal=\"true\"/>\n"
                   "  <button id=\"main_menu\" p2=\"$:2 -150;-24\" width=\"140\" height=\"44\"/>\n"
                   "</panel>\n");
    // The failed screen has no buttons, so the chain test can only kill it.
    game.WriteData("level_failed.xml", "<panel width=\"800\" height=\"600\" fill=\"true\" id=\"fill\"/>\n");
    game.WriteData("tutorial_level_complete.xml",
                   "<panel width=\"300\" height=\"200\">\n"
                   "  <button id=\"next_level\" p2=\"$:2 0;-24\" width=\"150\" height=\"44\" label=\"Next\" "
                   "endmodal=\"true\"/>\n"
                   "</panel>\n");
}

// Ends the open layout dialog of the number with the control, as its button would.
void End(CGameApp& app, int id, const std::string& control)
{
    // A null pointer means either no dialog of that number or one that is not a layout dialog. The
    // ASSERT then returns from End alone, and the calling step's own checks still run and report.
    auto* dialog = dynamic_cast<CCustomDialog*>(app.GetDialog(id));
    ASSERT_NE(dialog, nullptr) << "dialog " << id << " is not open to end with " << control;
    dialog->OnButton(control, true);
}

// Steps run one per update after loading and the main menu are done. Each starts from the state
// the one before it left.
TEST(BoardCommandsThread, PauseCountSoundFadeAndDialogsFollowEachCommand)
{
    // After act runs, the board's pause count, the pending global fade and every listed dialog's
    // presence are checked.
    struct Step {
        const char* what;
        std::function<void(CGameApp&, CBoard&)> act;
        int pauseCount;
        int fade;  // the sound fade asked for: 0 none, 1 down, 2 up
        std::vector<int> open;
        std::vector<int> closed;
    };
    // Fade 1 or 2 is asked for only when the count moves between 0 and 1. A command that leaves
    // the count as it was asks for 0, as the second Escape and the second menu hold show.
    const std::vector<Step> steps = {
        {"Escape opens the options", [](CGameApp&, CBoard& b) { b.KeyDown(27); }, 1, 1, {kOptions}, {}},
        {"Escape while paused does nothing more", [](CGameApp&, CBoard& b) { b.KeyDown(27); }, 1, 0, {kOptions}, {}},
        {"resume_game", [](CGameApp& a, CBoard&) { End(a, kOptions, "resume_game"); }, 0, 2, {}, {kOptions}},
        {"the right button opens the options", [](CGameApp&, CBoard& b) { b.MouseDown(400, 300, 1, 1); }, 1, 1,
         {kOptions}, {}},
        {"the right button while paused does nothing more", [](CGameApp&, CBoard& b) { b.MouseDown(400, 300, 1, 1); },
         1, 0, {kOptions}, {}},
        {"ask_for_main_menu asks", [](CGameApp& a, CBoard&) { End(a, kOptions, "ask_for_main_menu"); }, 1, 1, {kQuit},
         {kOptions}},
        {"cancel reopens the options", [](CGameApp& a, CBoard&) { End(a, kQuit, "cancel"); }, 1, 1, {kOptions},
         {kQuit}},
        {"help from the options", [](CGameApp& a, CBoard&) { End(a, kOptions, "help"); }, 1, 1, {kHelp}, {kOptions}},
        {"the help resumes", [](CGameApp& a, CBoard&) { End(a, kHelp, "resume_game"); }, 0, 2, {}, {kHelp}},
        {"a menu holds the pause", [](CGameApp&, CBoard&) { Game::Shell().PauseBoard(1); }, 1, 1, {}, {}},
        {"a second hold changes nothing", [](CGameApp&, CBoard&) { Game::Shell().PauseBoard(1); }, 1, 0, {}, {}},
        {"the last release resumes", [](CGameApp&, CBoard&) { Game::Shell().PauseBoard(-2); }, 0, 2, {}, {}},
        {"a command drops the menus' pause",
         [](CGameApp&, CBoard& b) {
             // The command resets the count to 0 while the menu's hold is still outstanding. That
             // sets up the release underflow in the next step, whose report is the single one
             // checked at the end.
             Game::Shell().PauseBoard(1);
             b.OnDialogCommand("resume_game", nullptr);
         },
         0, 2, {}, {}},
        {"so the menus' release underflows and is set right",
         [](CGameApp&, CBoard&) { Game::Shell().PauseBoard(-1); }, 0, 2, {}, {}},
        {"the help the level script asks for, for a new user",
         [](CGameApp&, CBoard& b) {
             // A fresh user has not seen the help, so ShowHelpOnce opens it and pauses.
             PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Tester"));
             b.ShowHelpOnce();
         },
         1, 1, {kHelp}, {}},
        {"closed", [](CGameApp& a, CBoard&) { End(a, kHelp, "resume_game"); }, 0, 2, {}, {kHelp}},
        {"is not shown to that user again", [](CGameApp&, CBoard& b) { b.ShowHelpOnce(); }, 0, 0, {}, {kHelp}},
        {"a question mark pauses", [](CGameApp&, CBoard& b) { b.ShowQuestionMark("Hint", b.View().mCentre); }, 1, 1,
         {kQuestionMark}, {}},
        {"and its end resumes",
         [](CGameApp& a, CBoard&) {
             // The counter is pushed to kClosableAt so that the key press is taken at once instead
             // of after the dialog's wait.
             auto* window = dynamic_cast<CQuestionMarkDialog*>(a.GetDialog(kQuestionMark));
             ASSERT_NE(window, nullptr);
             window->mUpdateCounter = CQuestionMarkDialog::kClosableAt;
             window->KeyDown(32);
         },
         0, 2, {}, {kQuestionMark}},
        {"ok in the quit question returns to the menu level",
         [](CGameApp& a, CBoard& b) {
             // Escape, the quit question and its "ok" all run in one update, so both dialogs are
             // gone by the check and the menu level is asked for.
             b.KeyDown(27);
             End(a, kOptions, "ask_for_main_menu");
             End(a, kQuit, "ok");
         },
         0, 2, {}, {kOptions, kQuit}},
    };

    GameHarness game;
    GameTest::WriteMinimalGame(game);
    WriteDialogLayouts(game);
    // These flags carry the test's phase from one update to the next, since CloseWhen runs once
    // per update.
    bool checkedLoading = false;
    size_t next = 0;
    bool levelSelect = false;
    bool menuSeen = false;
    bool menuClosed = false;
    // The first load is held so that the first update is sure to find the board still loading.
    game.HoldLoads(true);
    game.CloseWhen([&](CGameApp& app) {
        CBoard& board = *app.GetBoard();
        if (!checkedLoading) {
            // Input means nothing while the loader runs (the first load is held until this is checked).
            checkedLoading = true;
            EXPECT_EQ(board.GetLoadState(), ELS_Loading);
            board.KeyDown(27);
            board.MouseDown(400, 300, 1, 1);
            EXPECT_EQ(board.GetPauseCount(), 0);
            EXPECT_EQ(app.GetDialog(kOptions), nullptr);
            // The hold is lifted only after input during loading has been shown to change nothing.
            game.HoldLoads(false);
            return false;
        }
        if (board.GetLoadState() == ELS_Loading)
            return false;
        // The main menu holds the board paused over the menu level: the steps start without it.
        if (!menuClosed) {
            // The menu is killed each update it is found. The steps begin only once it has gone
            // and its hold on the pause has been released.
            if (app.GetDialog(EDI_MainMenu)) {
                menuSeen = true;
                app.KillDialog(EDI_MainMenu);
            } else if (menuSeen && Game::Shell().MenuHolds() == 0) {
                menuClosed = true;
            }
            return false;
        }
        // One step per update, so dialogs opened by one step have been through an update before
        // the next step acts.
        if (next < steps.size()) {
            const Step& step = steps[next++];
            step.act(app, board);
            EXPECT_EQ(board.GetPauseCount(), step.pauseCount) << step.what;
            EXPECT_EQ(Sound::GetPendingGlobalFade(), step.fade) << step.what;
            for (int id : step.open)
                EXPECT_NE(app.GetDialog(id), nullptr) << step.what << ": dialog " << id;
            for (int id : step.closed)
                EXPECT_EQ(app.GetDialog(id), nullptr) << step.what << ": dialog " << id;
            return false;
        }
        // After the quit question's "ok" the menu level loads again; the first update that finds it live
        // opens the level select over it.
        if (CBoardProbe(board).MenuRequest() != EMR_None)
            return false;
        levelSelect = app.GetDialog(EDI_LevelSelect) != nullptr;
        return true;
    });
    ASSERT_EQ(game.Run(), 0);
    EXPECT_TRUE(checkedLoading);
    EXPECT_EQ(next, steps.size());
    EXPECT_TRUE(levelSelect);
    const std::vector<std::string> reports = game.Reports();
    // Exactly one report is expected: the condition raised when the menus' release drove the pause
    // below zero.
    ASSERT_EQ(reports.size(), 1u) << (reports.empty() ? "" : reports.front());
    EXPECT_NE(reports.front().find("Condition: Pause >= 0"), std::string::npos) << reports.front();
}

// What the end of a level opens, by the result: each dialog's title in turn, the chain's steps acknowledged.
TEST(BoardCommandsThread, LevelEndChainShowsMedalRecordAndGameCompleteOncePerUser)
{
    // Each case ends the level once, and titles lists the dialogs expected, in the order they
    // open.
    struct Case {
        const char* what;
        EGameEndReason reason;
        bool showFinalScore;
        int medal;
        bool madeBestTime;
        int hiscorePlace;
        bool moreLevels;
        std::vector<std::string> titles;
    };
    // The cases share one user and run in order. "last level again" sees no game-complete screen
    // because "last level" has already marked that user.
    const std::vector<Case> cases = {
        {"failed", EGER_Failed, true, 1, true, 1, true, {"level failed"}},
        {"tutorial", EGER_Complete, false, 1, true, 1, true, {"tutorial"}},
        {"no medal, no record", EGER_Complete, true, 0, false, 0, true, {"score screen"}},
        {"medal and best time", EGER_Complete, true, 2, true, 0, true, {"medal", "congratulations", "score screen"}},
        {"high-score place only", EGER_Complete, true, 0, false, 3, true, {"congratulations", "score screen"}},
        {"last level", EGER_Complete, true, 0, false, 0, false, {"game complete", "score screen"}},
        {"last level again", EGER_Complete, true, 0, false, 0, false, {"score screen"}},
    };

    GameHarness game;
    GameTest::WriteMinimalGame(game);
    WriteDialogLayouts(game);
    game.WriteData("level_list.lua", "\"t_one\",\n");
    size_t next = 0;
    bool gameComplete = false;
    game.CloseWhen([&](CGameApp& app) {
        CBoard& board = *app.GetBoard();
        // Wait for a live board and a few updates before ending the level.
        if (board.GetLoadState() != ELS_Live || app.Clock().UpdateCount() < 5)
            return false;
        // The user is added and made active only once, so every case is counted against the same
        // profile.
        if (next == 0) {
            PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Tester"));
        }
        const Case& c = cases[next++];
        // With the final score turned off, a completed level shows the tutorial screen, as the
        // second case expects.
        Game::gContext.ShowFinalScore = c.showFinalScore;
        gCurrentLevel = c.moreLevels ? 0 : 1;
        Game::SLevelResult result;
        result.Medal = c.medal;
        result.MadeBestTime = c.madeBestTime;
        result.HiscorePlace = c.hiscorePlace;
        board.OnLevelEnd(c.reason, result);
        std::vector<std::string> titles;
        // The guard caps a chain at six dialogs, so a chain that keeps reopening cannot loop
        // forever.
        for (int guard = 0; guard < 6; ++guard) {
            Kit::Dialog* open = app.GetDialog(EDI_LevelEnd);
            if (!open)
                open = app.GetDialog(EDI_GameComplete);
            if (!open)
                break;
            // The first cast that matches names the dialog. Anything matching none of them counts
            // as the tutorial screen.
            const std::string title = dynamic_cast<CMedalDialog*>(open)             ? "medal"
                                      : dynamic_cast<CCongratulationsDialog*>(open) ? "congratulations"
                                      : dynamic_cast<CGameCompleteDialog*>(open)    ? "game complete"
                                      : dynamic_cast<CLevelEndDialog*>(open)        ? "score screen"
                                      : dynamic_cast<CLevelFailedDialog*>(open)     ? "level failed"
                                                                                    : "tutorial";
            titles.push_back(title);
            // Pressing "ok" on a chained dialog opens the next one in the chain. The score screen
            // and the dialogs outside the chain are killed instead.
            auto* chained = dynamic_cast<CLevelResultDialog*>(open);
            if (chained && title != "score screen") {
                EXPECT_EQ(chained->mResult.Medal, c.medal) << c.what << ": the result travels with the chain";
                chained->OnButton("ok", true);
            } else {
                app.KillDialog(open);
            }
        }
        EXPECT_EQ(titles, c.titles) << c.what;
        if (next < cases.size())
            return false;
        const PlayerProfile::SUserRef user = PlayerProfile::GetActiveUser();
        // The game-complete flag is kept in the user's profile, which is why only the first
        // last-level case shows the dialog.
        gameComplete = user.IsValid && user.User->GameComplete;
        return true;
    });
    game.SetUpdateLimit(2000);
    ASSERT_EQ(game.Run(), 0);
    // Both are globals of the process, so they are restored after the run.
    gCurrentLevel = 0;
    Game::gContext.ShowFinalScore = true;
    EXPECT_EQ(next, cases.size());
    EXPECT_TRUE(gameComplete);
    // gtest evaluates the streamed message only when the expectation fails, so front() is reached
    // only when a report exists.
    EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
}

}  // namespace
