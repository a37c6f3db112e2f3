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

TEST(CampaignCoverage, TheCampaignUsesEveryObjectGoalScriptEventAndFunctionAndEachLevelIsComplete)
{
    const GameDataTest::SCampaignNeeds needs = GameDataTest::GameCampaignNeeds(KIT_SOURCE_DIR);
    // The scans find what the game offers (an empty list would pass anything).
    EXPECT_TRUE(Has(needs.SphereKinds, "vibe_master_") && Has(needs.LineKinds, "stoonger_"));
    EXPECT_TRUE(Has(needs.Events, "OnTutorialButton") && Has(needs.Events, "OnLinkCircle")) << Joined(needs.Events);
    EXPECT_TRUE(Has(needs.Functions, "EndGame") && Has(needs.Functions, "IsHelpShown")) << Joined(needs.Functions);

    GameDataTest::RunningGameData game;
    ASSERT_TRUE(game.Opened());
    const std::vector<std::string> problems = GameDataTest::CheckCampaignCoverage(needs);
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
                                "Execute(\"levels/shared.lua\")\n"
                                "function LevelScript() ChangeLevel(\"s1\") ChangeLevel(\"gone\") end\n");
    data.Write("levels/shared.lua", "function LevelScript()\n  while true do Update() end\nend\n");
    data.Write("levels/a1.tga", "");
    data.Write("levels/a2.lev", "Goal = \"finish\", Score = 3, Score2 = 2, Score3 = 1,\n");
    data.Write("levels/a2.ld", "Spheres = { { Name = \"mine_1\" } },\n");
    // A side level that a script changes to counts with its script, needs a name but no thumbnail or medals;
    // one that does not exist is named.
    data.Write("levels/s1.lev", "Goal = \"puzzle\", ScriptControlledGoal = true, Script = \"s1\",\n");
    data.Write("levels/s1.ld", "Spheres = {},\n");
    data.Write("levels/s1.lua", "function LevelScript() Wait(1) ChangeLevel(\"a1\") end\n");
    data.Write("levels/default_script.lua", "function LevelScript()\n  Update()\nend\n");

    GameDataTest::SCampaignNeeds needs;
    needs.SphereKinds = {"sp_", "bonus_time", "bonus_", "mine_", "question_mark_"};
    needs.LineKinds = {"door_", "speedup_"};
    needs.Goals = {"stars", "puzzle", "finish"};
    needs.Events = {"OnTrigger", "OnStarCollected"};
    needs.Functions = {"Update", "TutorialMessage", "Execute", "EndGame", "Wait", "ChangeLevel", "format"};

    const fs::path old = fs::current_path();
    fs::current_path(data.Path());
    std::vector<std::string> problems = GameDataTest::CheckCampaignCoverage(needs);
    fs::current_path(old);
    std::sort(problems.begin(), problems.end());
    const std::vector<std::string> expected = {
        "level a1: medal scores 100, 200, 50 are not gold > silver > bronze > 0",
        "level a1: no localised name LEVEL_A1",
        "level a1: question mark question_mark_1 opens 'Nowhere', which has no text",
        "level a1: question mark question_mark_2 opens 'Silent', which has no text",
        "level a2: no thumbnail levels/a2.tga",
        "level gone: levels/gone.lev or .ld does not load",
        "level s1: no localised name LEVEL_S1",
        "object kind bonus_: in no campaign level",
        "object kind speedup_: in no campaign level",
        "script event OnStarCollected: no campaign level's script defines it",
        "script function EndGame: no campaign level's script calls it",
        "script function format: no campaign level's script calls it",
    };
    EXPECT_EQ(problems, expected) << Joined(problems);
}

} // namespace
