// The campaign's coverage: the built campaign uses everything the game offers, and the check names each
// thing a thin campaign lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "campaign_coverage.h"
#include "running_game_data.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The level-flow, message-box and pointer-demonstration functions of the script interface that the campaign
// does not use yet (the main menu and tutorial demonstrations are their users).
const char* const kUnusedScriptFunctions[] = {
    "AddButton",     "AlwaysDrawFake3DArrays", "ChangeLevel",       "ClearButtons",     "EnableAccel",
    "EnableGoalSystem", "EnableMouseInput",    "EnableSPSelection", "EndGame",          "MainMessage",
    "MouseDown",     "MoveMouse",              "RestartLevel",      "SetCamPos",        "SetGameDifficulty",
    "SetMessageHeader", "SetShowFinalScore",   "ShowGameHelp",      "ShowReplayCursor", "StopGame",
    "StopPlayer",
};

TEST(CampaignCoverage, TheCampaignUsesEveryObjectGoalScriptEventAndFunctionAndEachLevelIsComplete)
{
    const GameDataTest::SCampaignNeeds needs = GameDataTest::GameCampaignNeeds(KIT_SOURCE_DIR);
    // The scans find what the game offers (an empty list would pass anything).
    EXPECT_TRUE(Has(needs.SphereKinds, "vibe_master_") && Has(needs.LineKinds, "stoonger_"));
    EXPECT_TRUE(Has(needs.Events, "OnTutorialButton") && Has(needs.Events, "OnLinkCircle")) << Joined(needs.Events);
    EXPECT_TRUE(Has(needs.Functions, "EndGame") && Has(needs.Functions, "IsHelpShown")) << Joined(needs.Functions);

    GameDataTest::RunningGameData game;
    ASSERT_TRUE(game.Opened());
    std::vector<std::string> problems = GameDataTest::CheckCampaignCoverage(needs);
    // Script functions no campaign level has a use for yet. A level that starts to use one takes it off
    // this list (the check fails while the list names a function in use).
    for (const char* unused : kUnusedScriptFunctions) {
        const std::string line = std::string("script function ") + unused + ": no campaign level's script calls it";
        const auto at = std::find(problems.begin(), problems.end(), line);
        if (at == problems.end())
            ADD_FAILURE() << unused << " is used now: take it off the list of unused script functions";
        else
            problems.erase(at);
    }
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(CampaignCoverage, ACheckOfAThinCampaignNamesWhatIsMissing)
{
    KitTest::TempDir data;
    data.Write("level_list.lua", "\"a1\",\n{ Name = \"a2\", NoMap = true },\n");
    data.Write("language/english.txt", "LEVEL_A2 Second\nQM_SHOWN Shown\n");
    data.Write("question_marks.lua", "Shown = { Text = \"$$QM_SHOWN$$Shown\" },\nSilent = { Text = \"$$QM_NONE$$\" },\n");
    // Medals out of order; a question mark without an entry and one whose text has no translation.
    data.Write("levels/a1.lev", "Goal = \"stars\", Score = 100, Score2 = 200, Score3 = 50, Script = \"a1\",\n");
    data.Write("levels/a1.ld", "Spheres = {\n"
                               "  { Name = \"sp_1\" },\n"
                               "  { Name = \"bonus_time_1\" },\n" // a time bonus, no star
                               "  { Name = \"question_mark_1\", ID = \"Nowhere\" },\n"
                               "  { Name = \"question_mark_2\", ID = \"Silent\" },\n"
                               "  { Name = \"question_mark_3\", ID = \"Shown\" },\n"
                               "},\n"
                               "Lines = { { Name = \"door_1\" } },\n");
    // What a script names only in comments, strings or as a method is not called; an executed file counts.
    data.Write("levels/a1.lua", "-- EndGame()\n"
                                "--[[ Wait(1)\n"
                                "]]\n"
                                "function OnTrigger(id)\n"
                                "  TutorialMessage(\"EndGame() Wait(2)\")\n"
                                "  string.format('%d', id)\n"
                                "end\n"
                                "Execute(\"levels/shared.lua\")\n");
    data.Write("levels/shared.lua", "function LevelScript()\n  while true do Update() end\nend\n");
    data.Write("levels/a1.tga", "");
    data.Write("levels/a2.lev", "Goal = \"finish\", Score = 3, Score2 = 2, Score3 = 1,\n");
    data.Write("levels/a2.ld", "Spheres = { { Name = \"mine_1\" } },\n");
    data.Write("levels/default_script.lua", "function LevelScript()\n  Update()\nend\n");

    GameDataTest::SCampaignNeeds needs;
    needs.SphereKinds = {"sp_", "bonus_time", "bonus_", "mine_", "question_mark_"};
    needs.LineKinds = {"door_", "speedup_"};
    needs.Goals = {"stars", "puzzle", "finish"};
    needs.Events = {"OnTrigger", "OnStarCollected"};
    needs.Functions = {"Update", "TutorialMessage", "Execute", "EndGame", "Wait", "format"};

    const fs::path old = fs::current_path();
    fs::current_path(data.Path());
    std::vector<std::string> problems = GameDataTest::CheckCampaignCoverage(needs);
    fs::current_path(old);
    std::sort(problems.begin(), problems.end());
    const std::vector<std::string> expected = {
        "goal puzzle: no campaign level has it",
        "level a1: medal scores 100, 200, 50 are not gold > silver > bronze > 0",
        "level a1: no localised name LEVEL_A1",
        "level a1: question mark question_mark_1 opens 'Nowhere', which has no text",
        "level a1: question mark question_mark_2 opens 'Silent', which has no text",
        "level a2: no thumbnail levels/a2.tga",
        "object kind bonus_: in no campaign level",
        "object kind speedup_: in no campaign level",
        "script event OnStarCollected: no campaign level's script defines it",
        "script function EndGame: no campaign level's script calls it",
        "script function Wait: no campaign level's script calls it",
        "script function format: no campaign level's script calls it",
    };
    EXPECT_EQ(problems, expected) << Joined(problems);
}

} // namespace
