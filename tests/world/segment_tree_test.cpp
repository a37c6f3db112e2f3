// The segment tree and the ray cast: the tree's shape for small and empty levels, ray casts against a
// brute-force scan of every segment, and the cast's edge cases.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "space/foundation/game_random.h"

#include <cmath>

using namespace WorldTest;

namespace {

using Strings = std::vector<std::string>;

// Checks the physics segment tree, built by PhysicsFixture::Build or directly by BuildSegmentTree
// over Physics::Lines. It also checks RayCast, which walks that tree and narrows
// SRayQuery::BestFraction down to the nearest crossing. BruteForce gives the reference answer by
// casting against one leaf that holds every segment. Tree and scan therefore share the same
// segment test and can be compared for exact float equality. The shape tests read gSegmentRoot's
// axis, split, boxes and leaves, while CheckNode walks the whole tree for the placement rules. The
// last test reads the debug draw commands written into the shared command buffer when
// gDebugPhysics is on.
class SegmentTree : public PhysicsFixture {};

// The nearest crossing of every segment, by the cast's own rules, without the tree.
Physics::SRayQuery BruteForce(Physics::SRayQuery q)
{
    Physics::SSegmentNode leaf;
    // The segments of the current Physics::Lines, the same set the tree was built from.
    leaf.Segments = Physics::ListSegments();
    // A leaf whose box holds everything: only the segment tests decide.
    leaf.Box = BBox(-1e30f, -1e30f, 1e30f, 1e30f);
    // RayCast updates q in place, so the returned copy carries the best fraction and the hit data.
    Physics::RayCast(q, &leaf);
    return q;
}

float Uniform(GameRandom::SGenerator& g, float from, float to)
{
    // Maps Next() linearly from 0..kMax onto from..to; half of kMax with 0..4000 gives 2000.
    return from + static_cast<float>(g.Next()) / static_cast<float>(GameRandom::kMax) * (to - from);
}

TEST_F(SegmentTree, FewerThanSixSegmentsGiveOneFullLeafAndOneEmptyLeaf)
{
    // Six points make a polyline of five segments.
    Build({MakeLine({{0, 0}, {100, 0}, {100, 100}, {0, 200}, {-100, 250}, {-150, 450}})});
    ASSERT_EQ(Physics::ListSegments().size(), 5u);
    const Physics::SSegmentNode& root = *Physics::gSegmentRoot;
    // The root still has axis 0 and two children, but with split 0 the left leaf takes all five
    // segments while the right stays empty with a default box.
    EXPECT_EQ(root.Axis, 0);
    EXPECT_EQ(root.Split, 0.0f);
    EXPECT_TRUE(root.Segments.empty());
    // The root box spans the points: x from -150 to 100, y from 0 to 450.
    EXPECT_EQ(root.Box, BBox(-150, 0, 100, 450));
    EXPECT_EQ(root.Left->Axis, -1);
    EXPECT_EQ(root.Left->Segments.size(), 5u);
    EXPECT_EQ(root.Left->Box, root.Box);
    EXPECT_EQ(root.Right->Axis, -1);
    EXPECT_TRUE(root.Right->Segments.empty());
    EXPECT_EQ(root.Right->Box, BBox());
}

TEST_F(SegmentTree, ALevelWithoutSegmentsGivesAnEmptyTree)
{
    struct {
        const char* what;
        std::vector<Physics::SLineSource> lines;
        Strings reports;
    } const cases[] = {
        {"no lines", {}, {"No collision on the level !"}},
        {"only lines that never collide", {MakeLine({{0, 0}, {100, 0}, {100, 100}}, true, 5)}, {}},
    };
    for (const auto& c : cases) {
        // Both cases leave no collidable segment, and only the level without lines reports.
        Build(c.lines);
        EXPECT_EQ(TakeReports(), c.reports) << c.what;
        const Physics::SSegmentNode& root = *Physics::gSegmentRoot;
        // The left leaf gets the default box, so neither the ray nor the sweep enters anything.
        EXPECT_EQ(root.Left->Box, BBox()) << c.what;
        EXPECT_TRUE(root.Left->Segments.empty()) << c.what;
        EXPECT_TRUE(root.Right->Segments.empty()) << c.what;
        Physics::SRayQuery q;
        q.Origin = {-10, 50};
        q.Direction = {200, 0};
        EXPECT_FALSE(Physics::RayCast(q, &root)) << c.what;
        Physics::SContact contact;
        // SweepCircle answers -1 when there is no contact.
        EXPECT_EQ(Physics::SweepCircle({-10, 50}, 5, {200, 0}, ~0u, nullptr, contact), -1.0f) << c.what;
    }
}

// Every segment sits in exactly one leaf, inner nodes hold none, and every box holds its segments.
void CheckNode(const Physics::SSegmentNode& node, std::vector<int>& seen, int& leaves)
{
    // An axis below zero marks a leaf.
    if (node.Axis < 0) {
        ++leaves;
        for (const Physics::SSegmentRef& s : node.Segments) {
            const BBox b = Physics::SegmentBox(s);
            EXPECT_TRUE(node.Box.minX <= b.minX && node.Box.minY <= b.minY && b.maxX <= node.Box.maxX &&
                        b.maxY <= node.Box.maxY);
            // Counted by s.Line: each of this test's lines is a single segment, so each line index
            // must be seen exactly once.
            ++seen[s.Line];
        }
        return;
    }
    EXPECT_TRUE(node.Segments.empty());
    CheckNode(*node.Left, seen, leaves);
    CheckNode(*node.Right, seen, leaves);
}

TEST_F(SegmentTree, RaysFindWhatAScanOfEverySegmentFinds)
{
    GameRandom::SGenerator random;
    random.Seed(25);
    std::vector<Physics::SLineSource> lines;
    // A thousand short random lines over a 4000 by 3000 area, each end within 150 of the other on
    // each axis.
    for (int i = 0; i < 1000; ++i) {
        const Vector2 a(Uniform(random, 0, 4000), Uniform(random, 0, 3000));
        const Vector2 b = a + Vector2(Uniform(random, -150, 150), Uniform(random, -150, 150));
        // Thick lines and masks as well: the cast ignores the first and honours the second.
        const int material = i % 7 == Physics::kMaterialNoCollision ? 6 : i % 7;
        // Every fifth line is 20 thick.
        Physics::SLineSource line = MakeLine({a, b}, false, material, i % 5 == 0 ? 20.0f : 0.0f);
        // Every third line is in category 2 and the others in category 1, so rays with mask 2 must
        // skip two lines in three.
        line.CategoryMask = i % 3 == 0 ? 2u : 1u;
        lines.push_back(line);
    }
    // Unmerged: the ends are far apart (a merge would only change which line holds a segment).
    Physics::Lines = lines;
    // This replaces gSegmentRoot; every cast later in this test uses this tree.
    Physics::gSegmentRoot = Physics::BuildSegmentTree(Physics::ListSegments());

    std::vector<int> seen(lines.size(), 0);
    int leaves = 0;
    CheckNode(*Physics::gSegmentRoot, seen, leaves);
    EXPECT_EQ(seen, std::vector<int>(lines.size(), 1));
    // More than 20 leaves shows the build splits a spread level.
    EXPECT_GT(leaves, 20) << "the tree splits a spread level";

    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        Physics::SRayQuery q;
        q.Origin = {Uniform(random, -200, 4200), Uniform(random, -200, 3200)};
        // Alternating lengths of 400 and 4000 mix rays that stop inside the level with rays that
        // cross it.
        const float length = i % 2 ? 400.0f : 4000.0f;
        const float angle = Uniform(random, 0, kTwoPi);
        q.Direction = Vector2(std::cos(angle), std::sin(angle)) * length;
        // Every fourth ray casts with mask 2 only and the rest with 3, so filtered and unfiltered
        // casts are both compared.
        q.CategoryMask = i % 4 == 0 ? 2u : 3u;
        const Physics::SRayQuery expected = BruteForce(q);
        const bool hit = Physics::RayCast(q, Physics::gSegmentRoot.get());
        // Exact equality rather than a tolerance: tree and scan must run the same arithmetic on
        // the same segments.
        ASSERT_EQ(hit, expected.BestFraction < 1.0f) << "ray " << i;
        ASSERT_EQ(q.BestFraction, expected.BestFraction) << "ray " << i;
        ASSERT_EQ(q.HitPoint, expected.HitPoint) << "ray " << i;
        ASSERT_EQ(q.HitNormal, expected.HitNormal) << "ray " << i;
        ASSERT_EQ(q.HitMaterial, expected.HitMaterial) << "ray " << i;
        hits += hit ? 1 : 0;
    }
    // The bounds on the hit count catch a run where nearly all rays miss or nearly all hit.
    EXPECT_GT(hits, 500);
    EXPECT_LT(hits, 1900);
}

TEST_F(SegmentTree, RayCastCases)
{
    // Segment 0 from (100, -50) up to (100, 50); a second one behind it from (200, 50) down to (200, -50); a
    // third, taller one further back, so that no end point lies on the tree's box.
    Build({MakeLine({{100, -50}, {100, 50}}, false, 0), MakeLine({{200, 50}, {200, -50}}, false, 4),
           MakeLine({{300, -100}, {300, 100}}, false, 1)});
    // best is the BestFraction the query starts with, and fraction is the value expected after the
    // cast.
    struct {
        const char* what;
        Vector2 origin;
        Vector2 direction;
        float best;
        bool hit;
        float fraction;
        Vector2 normal;
        int material;
    } const cases[] = {
        {"the nearest of two crossings", {0, 0}, {400, 0}, 1.0f, true, 0.25f, {-1, 0}, 0},
        {"from behind the first", {150, 10}, {100, 0}, 1.0f, true, 0.5f, {1, 0}, 4},
        {"a best fraction below the crossing", {0, 0}, {400, 0}, 0.2f, false, 0.2f, {}, 0},
        {"a segment's second point does not count, its first does", {0, 50}, {300, 0}, 1.0f, true, 2.0f / 3.0f,
         {1, 0}, 4},
        {"the first point counts", {0, -50}, {400, 0}, 1.0f, true, 0.25f, {-1, 0}, 0},
        {"parallel", {100, -100}, {0, 300}, 1.0f, false, 1.0f, {}, 0},
        {"pointing away", {50, 0}, {-100, 0}, 1.0f, false, 1.0f, {}, 0},
        {"too short", {0, 0}, {90, 0}, 1.0f, false, 1.0f, {}, 0},
    };
    // Worked fractions: from (0, 0) along (400, 0), x=100 is at 100/400 = 0.25. From (150, 10)
    // along (100, 0), x=200 is at 0.5. At y=50, segment 0 is touched only at its second point, and
    // the first hit is segment 1's first point at 200/300. Along x=100 the ray is parallel. The
    // ray pointing away and the ray ending at x=90 reach nothing.
    for (const auto& c : cases) {
        Physics::SRayQuery q;
        q.Origin = c.origin;
        q.Direction = c.direction;
        q.BestFraction = c.best;
        EXPECT_EQ(Physics::RayCast(q, Physics::gSegmentRoot.get()), c.hit) << c.what;
        EXPECT_FLOAT_EQ(q.BestFraction, c.fraction) << c.what;
        if (c.hit) {
            EXPECT_EQ(q.HitNormal, c.normal) << c.what;
            EXPECT_EQ(q.HitMaterial, c.material) << c.what;
            // The hit point comes from the fraction, so it lies exactly on the ray.
            EXPECT_EQ(q.HitPoint, c.origin + c.direction * q.BestFraction) << c.what;
        }
    }
}

TEST_F(SegmentTree, ARayStartingInsideANodeBoxEntersIt)
{
    // A short cast from inside the box: its entry fraction through the box sides would be negative.
    Build({MakeLine({{0, 0}, {100, 100}})});
    Physics::SRayQuery q;
    q.Origin = {60, 40};
    q.Direction = {-20, 20};
    // From (60, 40) along (-20, 20), the line y=x is reached at (50, 50), half the direction.
    EXPECT_TRUE(Physics::RayCast(q, Physics::gSegmentRoot.get()));
    EXPECT_FLOAT_EQ(q.BestFraction, 0.5f);
    EXPECT_EQ(q.HitPoint, Vector2(50, 50));
}

TEST_F(SegmentTree, DebugDrawingShowsEverySegmentWithItsNormalOnlyWhenSwitchedOn)
{
    Build({MakeLine({{0, 0}, {10, 0}}, false, 0), MakeLine({{0, 100}, {0, 110}}, false, 2)});
    // Off by default: nothing is written.
    Physics::DebugDraw();
    EXPECT_TRUE(DebugDraw::gCommandBuffer.Data.empty());

    Physics::gDebugPhysics = true;
    Physics::DebugDraw();
    DebugDraw::CommandBuffer& buffer = DebugDraw::gCommandBuffer;
    struct SExpect {
        uint32_t colour;
        DebugDraw::SLine segment;
        DebugDraw::SLine normal;
    } const expected[] = {
        {0xFFFF0000u, {0, 0, 10, 0}, {5, 0, 5, -10}},      // material 0: the right-hand perpendicular
        {0xFF0000FFu, {0, 100, 0, 110}, {0, 105, -10, 105}}, // others: the left-hand one
    };
    // Each segment gives a colour command and then two lines: the segment itself and a normal 10
    // long from its midpoint.
    for (const SExpect& e : expected) {
        ASSERT_EQ(buffer.Next(), DebugDraw::EC_Colour);
        EXPECT_EQ(buffer.Get<DebugDraw::SColour>().Argb, e.colour);
        ASSERT_EQ(buffer.Next(), DebugDraw::EC_Line);
        const auto segment = buffer.Get<DebugDraw::SLine>();
        EXPECT_EQ(std::vector<float>({segment.FromX, segment.FromY, segment.ToX, segment.ToY}),
                  std::vector<float>({e.segment.FromX, e.segment.FromY, e.segment.ToX, e.segment.ToY}));
        ASSERT_EQ(buffer.Next(), DebugDraw::EC_Line);
        const auto normal = buffer.Get<DebugDraw::SLine>();
        EXPECT_EQ(std::vector<float>({normal.FromX, normal.FromY, normal.ToX, normal.ToY}),
                  std::vector<float>({e.normal.FromX, e.normal.FromY, e.normal.ToX, e.normal.ToY}));
    }
    // -1 from Next marks the end of the buffer.
    EXPECT_EQ(buffer.Next(), -1);
}

} // namespace
