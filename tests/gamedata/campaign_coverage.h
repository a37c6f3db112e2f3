// The campaign's coverage: every kind of level object, every goal, every script event and script function the
// game offers is used by some level of the level list, and every level has what its select screen and its end
// show (thumbnail, name, question-mark texts, medal scores).
#pragma once

#include <string>
#include <vector>

namespace GameDataTest {

// What the campaign must use at least once.
struct SCampaignNeeds {
    // The factory's name prefixes of Spheres and of Lines, in the factory's order (the first match wins).
    std::vector<std::string> SphereKinds;
    std::vector<std::string> LineKinds;
    std::vector<std::string> Goals;
    // Script events a level script defines, script functions it calls.
    std::vector<std::string> Events;
    std::vector<std::string> Functions;
};

// What the game offers: the factory's prefix rows, the four goals, the events the sources under the
// repository root raise and the functions the level script state registers.
SCampaignNeeds GameCampaignNeeds(const std::string& sourceRoot);

// The script's own calls and event definitions: its text with comments and string literals taken out.
struct SScriptUse {
    std::vector<std::string> Calls;
    std::vector<std::string> Defines;
    std::vector<std::string> Executes; // files run by a literal Execute("...")
    std::vector<std::string> Levels;   // levels loaded by a literal ChangeLevel("...")
};
SScriptUse ReadScriptUse(const std::string& text);

// Checks the levels of level_list.lua in the data folder that is the current folder (its language file loaded
// for the names), and the side levels their scripts change to (a level off the list has no thumbnail or medals
// to check); one line per missing item, naming it. Empty when the campaign covers everything.
std::vector<std::string> CheckCampaignCoverage(const SCampaignNeeds& needs);

}  // namespace GameDataTest
