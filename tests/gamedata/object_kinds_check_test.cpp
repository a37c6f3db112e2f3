// The data check's object-kind part reads the factory rows: a kind added by one row whose names the set lacks
// fails the check, naming the name and the row, with nothing else to edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_check.h"
#include "running_game_data.h"
#include "space/objects/entity_factory.h"

namespace {

using LevelLoader::SFactoryRow;
using LevelLoader::SKindNames;

Scene::CEntity* CreateNothing(LevelLoader::SLoadContext&)
{
    return nullptr;
}

// The game's rows with the scratch row after them.
std::vector<SFactoryRow> GameRowsAnd(const SFactoryRow& scratch)
{
    std::vector<SFactoryRow> rows;
    for (const auto table : {LevelLoader::GetSphereRows(), LevelLoader::GetLineRows()})
        rows.insert(rows.end(), table.begin(), table.end());
    rows.push_back(scratch);
    return rows;
}

const char* const kMissing[] = {"scratch_hum"};
const char* const kPresent[] = {"star"};

TEST(ObjectKindsCheck, AScratchKindsNameMissingFromTheSetIsNamedWithItsRow)
{
    GameDataTest::RunningGameData game;
    ASSERT_TRUE(game.Opened());
    struct SCase {
        SKindNames Names;
        std::vector<std::string> Problems;
    };
    const SCase cases[] = {
        {{.Sounds = kMissing}, {"sound sound/scratch_hum: missing (played by object kind scratch_)"}},
        {{.Pictures = kMissing}, {"picture scratch_hum: missing (looked up by object kind scratch_)"}},
        {{.Animations = kMissing},
         {"animation scratch_hum: missing from manifest.lua (asked for by object kind scratch_)"}},
        {{.Particles = kMissing},
         {"particle system particles/scratch_hum.lua: missing (started by object kind scratch_)"}},
        {{.Particles2 = kMissing},
         {"particle system particles2/scratch_hum.lua: missing (started by object kind scratch_)"}},
        // A name of the set passes, whichever kind names it.
        {{.Animations = kPresent}, {}},
    };
    for (const SCase& c : cases) {
        const SFactoryRow scratch{"scratch_", CreateNothing, nullptr, &c.Names};
        EXPECT_EQ(GameDataTest::CheckObjectKinds(GameRowsAnd(scratch)), c.Problems)
            << (c.Problems.empty() ? "" : c.Problems.front());
    }
}

} // namespace
