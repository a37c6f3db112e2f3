// Box queries over the scene: masks, the static tree, node-level results, overflow and the one live result.
#include <gtest/gtest.h>

#include <set>

#include "space/foundation/game_random.h"
#include "world_fixture.h"

using namespace WorldTest;

namespace {

// Four entities for the query cases: ship and ghost in one dynamic-tree node, rock placed as
// static by the last argument of Add, and gem far from the others in the pickup class.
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

    // Keeps the result's order so the cases can compare whole lists; the cast holds because every
    // entity these fixtures add is a CProbe.
    static std::vector<std::string> Names(const Scene::SQueryResult& result)
    {
        std::vector<std::string> names;
        for (unsigned i = 0; i < result.GetSize(); ++i)
            names.push_back(static_cast<CProbe*>(result.Get(i))->Name());
        return names;
    }
};

// Starts from an empty scene; the test adds all its own entities.
class SceneQueryAgainstScan : public SceneFixture {};

struct SQueryCase {
    const char* what;
    BBox box;
    unsigned include, exclude;
    std::vector<std::string> names;
};

TEST_F(SceneQuery, MasksTreesAndNodes)
{
    // Ghost at x = 1100 lies outside this box but shares ship's node, and a query returns whole
    // nodes without testing each entity's box.
    const BBox nearShip(990, 990, 1010, 1010);
    const SQueryCase cases[] = {
        {"dynamic tree only; the whole node comes back, ghost included", nearShip, ETF_Entity, 0, {"ship", "ghost"}},
        {"the static tree joins after the dynamic one",
         nearShip,
         ETF_Entity | ETF_StaticTree,
         0,
         {"ship", "ghost", "rock"}},
        {"exclude wins over include", nearShip, ETF_Entity | ETF_StaticTree, ETF_Inactive, {"ship", "rock"}},
        {"without the static bit, static entities never come back whatever their bits",
         nearShip,
         ~unsigned(ETF_StaticTree),
         0,
         {"ship", "ghost"}},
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
    // 3069 crowd entities plus the fixture's 4 gives 3073 matches, one past the 3072 a result can
    // hold.
    for (int i = 0; i < 3069; ++i) // with ship, ghost, rock and gem: 3073 entities match
        Add("crowd", {1000, 1000}, 1, 1);
    const Scene::SQueryResult result = Scene::FindEntities(BBox(0, 0, 6400, 4800), ETF_Entity | ETF_StaticTree, 0);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"Entity search list overflow. Found = 3073 Max = 3072"});
    ASSERT_EQ(result.GetSize(), 3072u);
    EXPECT_NE(result.Get(3071), nullptr);
    // An index past the end gives null and reports the failed bound instead of reading past the
    // kept entries.
    EXPECT_EQ(result.Get(3072), nullptr);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"idx < GetSize()"});
}

TEST_F(SceneQuery, OnlyOneResultLivesAtATime)
{
    // A live result holds the entity-list lock; each further live copy adds one to the count.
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
        // A copy adds a holder, a move only hands one over, and the moved-from first holds none,
        // so the count drops to 0 once copy and moved die.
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

// Through many moves, a query followed by the caller's exact test finds exactly what a scan of every entity
// finds: no entity is lost from the tree or left in a node whose box no longer covers it.
TEST_F(SceneQueryAgainstScan, QueriesAgreeWithAScanThroughManyMoves)
{
    GameRandom::SGenerator random;
    // A fixed seed replays the same moves on every run, so a failing round can be reproduced.
    random.Seed(7);
    // Maps Next() from 0..kMax onto 0..range.
    auto uniform = [&random](float range) {
        return static_cast<float>(random.Next()) / static_cast<float>(GameRandom::kMax) * range;
    };
    std::vector<CProbe*> probes;
    for (int i = 0; i < 400; ++i) {
        // Multiplying three uniforms skews half-sizes towards 1 with a rare one near 601;
        // positions reach 300 past each world edge, testing the out-of-world path.
        const float half = 1.0f + uniform(600.0f) * uniform(1.0f) * uniform(1.0f);
        probes.push_back(Add("p", {uniform(7000.0f) - 300.0f, uniform(5400.0f) - 300.0f}, half, half,
                             i % 5 == 0 ? ETF_Entity | ETF_Inactive : ETF_Entity, i % 7 == 0));
    }
    for (int round = 0; round < 200; ++round) {
        for (int m = 0; m < 20; ++m) {
            CProbe* p = probes[static_cast<size_t>(random.Next()) % probes.size()];
            // One move in four jumps anywhere in the world; the others shift by up to 50 on each
            // axis and leave the node only near a cell edge.
            const Vector2 to = random.Next() % 4 == 0
                                   ? Vector2(uniform(6400.0f), uniform(4800.0f))
                                   : p->GetPos() + Vector2(uniform(100.0f) - 50.0f, uniform(100.0f) - 50.0f);
            if (random.Next() % 3 == 0) {
                const float half = 1.0f + uniform(300.0f);
                // One move in three also resizes the box, here twice as wide as tall, so objects
                // change cells through their size as well.
                p->SetPosAndBounds(to, BBox(-half, -half / 2, half, half / 2));
            } else {
                p->SetPos(to);
            }
        }
        const Vector2 c(uniform(6400.0f), uniform(4800.0f));
        const BBox box(c.x - uniform(400.0f), c.y - uniform(400.0f), c.x + uniform(400.0f), c.y + uniform(400.0f));
        // Even rounds search only the dynamic tree, odd rounds add the static tree.
        const unsigned include = round % 2 == 0 ? unsigned(ETF_Entity) : ETF_Entity | ETF_StaticTree;
        std::set<Scene::CEntity*> expected;
        for (CProbe* p : probes) {
            const unsigned flags = p->GetTypeFlags();
            // The scan keeps the query's rules: static entities only with the static bit, inactive
            // ones never, and an overlap with the box.
            if ((!p->IsStatic() || (include & ETF_StaticTree)) && !(flags & ETF_Inactive) &&
                BBox::Overlaps(p->GetWorldBox(), box))
                expected.insert(p);
        }
        std::set<Scene::CEntity*> found;
        const Scene::SQueryResult result = Scene::FindEntities(box, include, ETF_Inactive);
        // Whole nodes come back, so the caller's own overlap test filters out neighbours the box
        // does not touch before comparing.
        for (unsigned i = 0; i < result.GetSize(); ++i) {
            if (BBox::Overlaps(result.Get(i)->GetWorldBox(), box))
                found.insert(result.Get(i));
        }
        ASSERT_EQ(found, expected) << "round " << round;
    }
}

} // namespace
