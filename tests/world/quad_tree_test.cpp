// Loose quad tree: node count, where objects land, the out-of-world warning, moves and removals.
#include <gtest/gtest.h>

#include "world_fixture.h"

using namespace WorldTest;

namespace {

class QuadTree : public SceneFixture {};

struct SSizeCase {
    BBox world;
    float leaf;
    int nodes;
    std::vector<std::string> reports;
};

TEST_F(QuadTree, NodeCountFollowsWorldAndLeafSize)
{
    const SSizeCase cases[] = {
        {BBox(0, 0, 6400, 4800), 32, 341, {}},
        {BBox(0, 0, 1024, 1024), 32, 85, {}},
        {BBox(-1024, 0, 1024, 512), 32, 341, {}}, // 64 cells along the longer side: exactly 4^3
        {BBox(0, 0, 16, 16), 32, 5, {"me/leaf_size > 1.0f"}},
        // A broken level's bounds must not ask for billions of nodes.
        {BBox(-1e9f, 0, 1e9f, 10), 32, 349525, {"depth <= kMaxDepth"}},
    };
    for (const SSizeCase& c : cases) {
        Scene::CQuadTree tree;
        tree.Init(c.world, c.leaf);
        EXPECT_EQ(tree.GetNumNodes(), c.nodes) << c.world.maxX;
        EXPECT_EQ(TakeReports(), c.reports) << c.world.maxX;
        EXPECT_EQ(tree.GetWorldBounds(), c.world);
    }
}

struct SPlaceCase {
    const char* what;
    Vector2 pos;
    float hx, hy;
    int node;
};

TEST_F(QuadTree, ObjectGoesToTheCellOfItsCentreAndSize)
{
    // Root cell 6400 x 4800, its children 3200 x 2400. Objects wider than two thirds of a child stay at
    // depth 1 (nodes 1 to 4: lower-left, lower-right, upper-left, upper-right).
    const SPlaceCase cases[] = {
        {"over two thirds of the root stays at the root", {3200, 2400}, 2150, 5, 0},
        {"exactly two thirds of the root's height descends", {1000, 2400}, 5, 1600, 1},
        {"just over two thirds of the root's height stays", {1000, 2400}, 5, 1600.5f, 0},
        {"centre on both middles goes to the lower halves", {3200, 2400}, 1100, 5, 1},
        {"right of the x middle", {3200.5f, 2400}, 1100, 5, 2},
        {"above the y middle", {3200, 2400.5f}, 1100, 5, 3},
        {"right of and above both", {3201, 2401}, 1100, 5, 4},
    };
    for (const SPlaceCase& c : cases) {
        CProbe* probe = Add("p", c.pos, c.hx, c.hy);
        EXPECT_EQ(probe->NodeId, c.node) << c.what;
        delete probe;
    }
}

TEST_F(QuadTree, SmallObjectsReachALeafAndTheirCentreOnAMiddleGoesLow)
{
    // Down to the deepest cells (400 x 300): the path of a tiny object at the world's centre takes the lower
    // half of the root and then the upper half of each cell below, ending at the leaf whose cell starts at
    // (2800, 2100).
    CProbe* probe = Add("p", {3200, 2400}, 1, 1);
    const int leaf = probe->NodeId;
    EXPECT_FALSE(Scene::gDynamicTree.HasChildren(leaf));
    int n = leaf;
    while ((n - 1) / 4 != 0)
        n = (n - 1) / 4;
    EXPECT_EQ(n, 1);
    EXPECT_EQ(leaf, 148); // 1 -> 8 -> 36 -> 148
    EXPECT_EQ(Node(leaf).Box, BBox(3199, 2399, 3201, 2401));
}

TEST_F(QuadTree, FarOutsideWarnsOncePerAxisAndIsStillFound)
{
    struct {
        Vector2 pos;
        int warnings;
    } const cases[] = {
        {{3200, 2400}, 0},
        {{-7000, 2400}, 1},  // below min x - width
        {{3200, 9700}, 1},   // above min y + 2 x height
        {{13000, -5000}, 2}, // both axes
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        CProbe* probe = Add("far", c.pos);
        const std::string out = testing::internal::GetCapturedStdout();
        int count = 0;
        const std::string line = "(WARN) Object is way out of quadtree\n";
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
            ++count;
        EXPECT_EQ(count, c.warnings) << c.pos.x << "," << c.pos.y;
        {
            const Scene::SQueryResult found =
                Scene::FindEntities(BBox(c.pos.x - 1, c.pos.y - 1, c.pos.x + 1, c.pos.y + 1), ETF_Entity, 0);
            ASSERT_EQ(found.GetSize(), 1u);
            EXPECT_EQ(found.Get(0), probe);
        }
        delete probe;
    }
}

TEST_F(QuadTree, MoveInsideTheNodeBoxKeepsTheNodeAndMovingOutReinserts)
{
    // Both in the deepest cell (0,0)-(400,300): the node's box spans them.
    CProbe* a = Add("a", {100, 100});
    CProbe* b = Add("b", {300, 200});
    const int node = a->NodeId;
    ASSERT_EQ(b->NodeId, node);
    ASSERT_EQ(Node(node).Box, BBox(95, 95, 305, 205));

    a->SetPos({200, 150});
    EXPECT_EQ(a->NodeId, node);
    EXPECT_EQ(Node(node).Box, BBox(95, 95, 305, 205)) << "a move inside never shrinks the box";

    a->SetPos({5000, 4000});
    EXPECT_NE(a->NodeId, node);
    EXPECT_EQ(Node(node).Box, BBox(295, 195, 305, 205));
    EXPECT_EQ(Node(a->NodeId).Box, BBox(4995, 3995, 5005, 4005));
    EXPECT_EQ(Node(0).Box, BBox(295, 195, 5005, 4005));
}

TEST_F(QuadTree, RemovingALeafsLastObjectShrinksItsAncestors)
{
    // Both in the lower-left quarter (node 1), in different leaves: a under 5 and 21, b under 8 and 36.
    CProbe* a = Add("a", {100, 100});
    CProbe* b = Add("b", {3000, 2000});
    ASSERT_EQ(a->NodeId, 85);
    ASSERT_EQ(b->NodeId, 146);
    EXPECT_EQ(Node(1).Box, BBox(95, 95, 3005, 2005));
    EXPECT_EQ(Scene::gDynamicTree.GetListCount(), 2);

    delete b;
    for (int n : {146, 36, 8})
        EXPECT_TRUE(Node(n).Empty) << n;
    EXPECT_EQ(Node(146).Objects, nullptr);
    EXPECT_EQ(Scene::gDynamicTree.GetListCount(), 1);
    EXPECT_EQ(Node(1).Box, BBox(95, 95, 105, 105));
    EXPECT_EQ(Node(0).Box, BBox(95, 95, 105, 105));

    delete a;
    EXPECT_TRUE(Node(0).Empty);
    EXPECT_EQ(Scene::gDynamicTree.GetListCount(), 0);
}

} // namespace
