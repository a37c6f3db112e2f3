// Box queries over the scene: masks, the static tree, node-level results, overflow and the one live result.
#include <gtest/gtest.h>

#include "world_fixture.h"

using namespace WorldTest;

namespace {

class SceneQuery : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // ship and ghost share the deepest cell (800,900)-(1200,1200).
        Add("ship", {1000, 1000});
        Add("ghost", {1100, 1000}, 5, 5, ETF_Entity | ETF_Inactive);
        Add("rock", {1000, 1010}, 5, 5, ETF_Entity | ETF_Solid, true);
        Add("gem", {5000, 4000}, 5, 5, ETF_Entity | ETF_Pickup);
    }

    static std::vector<std::string> Names(const Scene::SQueryResult& result)
    {
        std::vector<std::string> names;
        for (unsigned i = 0; i < result.GetSize(); ++i)
            names.push_back(static_cast<CProbe*>(result.Get(i))->Name());
        return names;
    }
};

struct SQueryCase {
    const char* what;
    BBox box;
    unsigned include, exclude;
    std::vector<std::string> names;
};

TEST_F(SceneQuery, MasksTreesAndNodes)
{
    const BBox nearShip(990, 990, 1010, 1010);
    const SQueryCase cases[] = {
        {"dynamic tree only; the whole node comes back, ghost included", nearShip, ETF_Entity, 0, {"ship", "ghost"}},
        {"the static tree joins after the dynamic one", nearShip, ETF_Entity | ETF_StaticTree, 0,
         {"ship", "ghost", "rock"}},
        {"exclude wins over include", nearShip, ETF_Entity | ETF_StaticTree, ETF_Inactive, {"ship", "rock"}},
        {"without the static bit, static entities never come back whatever their bits", nearShip,
         ~unsigned(ETF_StaticTree), 0, {"ship", "ghost"}},
        {"include selects by any bit", BBox(0, 0, 6400, 4800), ETF_Pickup, 0, {"gem"}},
        {"a box that meets no node", BBox(6000, 100, 6100, 200), ~0u, 0, {}},
    };
    for (const SQueryCase& c : cases) {
        const Scene::SQueryResult result = Scene::FindEntities(c.box, c.include, c.exclude);
        EXPECT_EQ(Names(result), c.names) << c.what;
    }
}

TEST_F(SceneQuery, OverflowReportsAndKeepsTheFirst3072)
{
    for (int i = 0; i < 3069; ++i)  // with ship, ghost, rock and gem: 3073 entities match
        Add("crowd", {1000, 1000}, 1, 1);
    const Scene::SQueryResult result =
        Scene::FindEntities(BBox(0, 0, 6400, 4800), ETF_Entity | ETF_StaticTree, 0);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"Entity search list overflow. Found = 3073 Max = 3072"});
    ASSERT_EQ(result.GetSize(), 3072u);
    EXPECT_NE(result.Get(3071), nullptr);
    EXPECT_EQ(result.Get(3072), nullptr);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"idx < GetSize()"});
}

TEST_F(SceneQuery, OnlyOneResultLivesAtATime)
{
    Scene::SQueryResult first = Scene::FindEntities(BBox(990, 990, 1010, 1010), ETF_Entity, 0);
    ASSERT_EQ(Names(first), (std::vector<std::string>{"ship", "ghost"}));
    EXPECT_EQ(Scene::EntListLock, 1);
    {
        // Physics runs listeners while its pair search's result lives; a query from one of them must not
        // rewrite what the pair search is reading.
        const Scene::SQueryResult second = Scene::FindEntities(BBox(0, 0, 6400, 4800), ETF_Pickup, 0);
        EXPECT_EQ(TakeReports(), std::vector<std::string>{"!EntListLock && \"Entity list already locked !\""});
        EXPECT_EQ(second.GetSize(), 0u);
    }
    EXPECT_EQ(Names(first), (std::vector<std::string>{"ship", "ghost"}));
    EXPECT_EQ(Scene::EntListLock, 1);
    {
        const Scene::SQueryResult copy = first;
        EXPECT_EQ(Scene::EntListLock, 2);
        Scene::SQueryResult moved = std::move(first);
        EXPECT_EQ(Scene::EntListLock, 2);
        EXPECT_EQ(Names(moved), (std::vector<std::string>{"ship", "ghost"}));
    }
    EXPECT_EQ(Scene::EntListLock, 0);
    const Scene::SQueryResult again = Scene::FindEntities(BBox(0, 0, 6400, 4800), ETF_Pickup, 0);
    EXPECT_EQ(Names(again), std::vector<std::string>{"gem"});
}

}  // namespace
