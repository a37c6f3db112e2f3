// Collision lines: reading splines from level tables, run-time lines and their handles, and the
// simplify, merge and close pass.
#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace WorldTest;

namespace {

using Strings = std::vector<std::string>;

// Reads level spline tables into the global line list and runs the merge pass on it.
class CollisionLines : public PhysicsFixture {
protected:
    // Runs `LevelData = { Splines = { <splines> } }` and reads it into Lines.
    void Read(const std::string& splines, Vector2 offset = {0, 0}, Scene::CEntity* owner = nullptr)
    {
        // Replaces any earlier LevelData so each read sees only its own splines.
        FoundationTest::RunLua("LevelData = { Splines = { " + splines + " } }");
        LuaConfig level;
        ASSERT_TRUE(level.Open("LevelData"));
        // The offset is added to every point read, and the owner is recorded on every line.
        Physics::LoadSourceData(level, offset, owner);
        level.Close();
    }

    // Merges and returns the log.
    static std::string Merge()
    {
        // MergeLines prints its counts and warnings; capturing stdout lets the tests search them.
        testing::internal::CaptureStdout();
        Physics::MergeLines();
        return testing::internal::GetCapturedStdout();
    }
};

// The expected fields of one line piece, in the order of Lines.
struct SPiece {
    bool closed;
    int material;
    int group;
    size_t points;
    float thickness;
};

TEST_F(CollisionLines, SplinesAreCutIntoPiecesOfOneMaterial)
{
    struct {
        const char* what;
        const char* line; // one line table of a "coll" spline
        std::vector<SPiece> pieces;
        Strings reports;
    } const cases[] = {
        {"one material stays one closed line", "{ {0,0,0}, {100,0,0}, {100,100,0}, {0,100,0}, Ids={1,1,1,1} }",
         {{true, 0, -1, 4, 0}},
         {}},
        {"two materials give two open pieces of one group",
         "{ {0,0,0}, {100,0,0}, {100,100,0}, {0,100,0}, Ids={1,1,2,2} }",
         {{false, 0, 0, 3, 0}, {false, 1, 0, 3, 0}},
         {}},
        {"a closed line's pieces start where the material changes",
         "{ {0,0,0}, {100,0,0}, {100,100,0}, {0,100,0}, Ids={2,1,1,2} }",
         {{false, 0, 0, 3, 0}, {false, 1, 0, 3, 0}},
         {}},
        {"an open line is cut from its first segment", "{ IsClosed=0, {0,0,0}, {100,0,0}, {200,0,0}, Ids={4,6} }",
         {{false, 3, -1, 2, 0}, {false, 2002, -1, 2, 0}},
         {}},
        {"id 7 is reported and kept", "{ IsClosed=0, {0,0,0}, {100,0,0}, Ids={7} }",
         {{false, 7, -1, 2, 0}},
         {"Invalid material ID 7"}},
        {"id 1500 is kept silently", "{ IsClosed=0, {0,0,0}, {100,0,0}, Ids={1500} }",
         {{false, 1500, -1, 2, 0}},
         {}},
        {"id 5 is 20 thick", "{ IsClosed=0, {0,0,0}, {100,0,0}, Ids={5} }", {{false, 8, -1, 2, 20}}, {}},
        {"id 100 never collides", "{ IsClosed=0, {0,0,0}, {100,0,0}, Ids={100} }", {{false, 5, -1, 2, 0}}, {}},
        {"a missing id is reported per segment", "{ IsClosed=0, {0,0,0}, {100,0,0}, {200,0,0} }",
         {{false, 0, -1, 3, 0}},
         {"Invalid material ID 0", "Invalid material ID 0"}},
        {"an IsClosed that is not a number counts as absent",
         "{ IsClosed='yes', {0,0,0}, {100,0,0}, {100,100,0}, Ids={3,3,3} }",
         {{true, 2, -1, 3, 0}},
         {}},
        {"an open line of one point has no segment and gives no piece", "{ IsClosed=0, {0,0,0} }", {}, {}},
    };
    // Ids give one id per segment. The cases map ids 1, 2, 3, 4, 5, 6 and 100 to materials 0, 1,
    // 2, 3, 8, 2002 and 5, with id 5 also 20 thick; id 7 is reported yet kept, and 1500 is kept as
    // given. A closed line split by material gives open pieces that share group 0, while unsplit
    // lines and pieces of open lines keep group -1.
    for (const auto& c : cases) {
        // Reset clears the lines between cases.
        Reset();
        // Each case wraps its one line in a 'coll' spline.
        Read(std::string("{ Name='coll', Lines={ ") + c.line + " } }");
        EXPECT_EQ(TakeReports(), c.reports) << c.what;
        ASSERT_EQ(Physics::Lines.size(), c.pieces.size()) << c.what;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const Physics::SLineSource& line = Physics::Lines[i];
            EXPECT_EQ(line.IsClosed, c.pieces[i].closed) << c.what << " piece " << i;
            EXPECT_EQ(line.Material, c.pieces[i].material) << c.what << " piece " << i;
            EXPECT_EQ(line.Group, c.pieces[i].group) << c.what << " piece " << i;
            EXPECT_EQ(line.Points.size(), c.pieces[i].points) << c.what << " piece " << i;
            EXPECT_EQ(line.Thickness, c.pieces[i].thickness) << c.what << " piece " << i;
            // Every piece keeps the name of its spline.
            EXPECT_EQ(line.Name, "coll") << c.what;
        }
    }
}

TEST_F(CollisionLines, PiecesFollowTheLineAndDoNotMergeBack)
{
    // The closed square splits where id 1 turns to 2.
    Read("{ Name='coll', Lines={ { {0,0,0}, {100,0,0}, {100,100,0}, {0,100,0}, Ids={1,1,2,2} } } }");
    ASSERT_EQ(Physics::Lines.size(), 2u);
    EXPECT_EQ(Physics::Lines[0].Points, (std::vector<Vector2>{{0, 0}, {100, 0}, {100, 100}}));
    // The second piece runs on around the square back to point 0, so the two pieces together cover
    // the loop.
    EXPECT_EQ(Physics::Lines[1].Points, (std::vector<Vector2>{{100, 100}, {0, 100}, {0, 0}}));
    // Their ends meet, but the materials differ.
    const std::string log = Merge();
    EXPECT_EQ(Physics::Lines.size(), 2u);
    EXPECT_NE(log.find("0 lines merged"), std::string::npos) << log;
    // LineRemap maps each line read to its index after merging; here nothing moved.
    EXPECT_EQ(Physics::LineRemap, (std::vector<unsigned>{0, 1}));
}

TEST_F(CollisionLines, OnlyCollSplinesAreReadWithTransformOffsetAndOwner)
{
    CProbe* goal = Add("goal", {500, 500});
    // The 'decor' spline is skipped, and 'collGoal' is read.
    Read("{ Name='decor', Lines={ { {9,9,0}, {8,8,0}, {7,7,0} } } },"
         "{ Name='collGoal', Transform={2,0,0, 0,3,0, 0,0,1, 10,20,0},"
         "  Lines={ { IsClosed=0, {1,1,0}, {5,-1,7}, Ids={1} } } }",
         {100, 200}, goal);
    ASSERT_EQ(Physics::Lines.size(), 1u);
    EXPECT_EQ(Physics::Lines[0].Name, "collGoal");
    // The Transform rows scale x by 2 and y by 3 and then move by (10, 20). With the (100, 200)
    // offset, (1, 1) becomes (112, 223) and (5, -1, 7) becomes (120, 217), with z dropped.
    EXPECT_EQ(Physics::Lines[0].Points, (std::vector<Vector2>{{112, 223}, {120, 217}}));
    EXPECT_EQ(Physics::Lines[0].Owner, goal);
}

TEST_F(CollisionLines, BoundsStartAtTheFirstPointOfAFreshLevelAndGrowAfterwards)
{
    Read("{ Name='decor', Lines={ { {900,900,0}, {901,900,0} } } }");
    // While no collision line has been read, the bounds keep their starting box.
    EXPECT_EQ(Physics::gCollisionBounds, BBox(0, 0, 100, 100)) << "no collision line read";

    Read("{ Name='coll', Lines={ { IsClosed=0, {500,600,0}, {700,550,0}, Ids={1} } } }");
    // The first collision point replaces that box rather than growing it.
    EXPECT_EQ(Physics::gCollisionBounds, BBox(500, 550, 700, 600)) << "no trace of the starting box";

    Read("{ Name='coll', Lines={ { IsClosed=0, {-50,580,0}, {600,580,0}, Ids={1} } } }");
    EXPECT_EQ(Physics::gCollisionBounds, BBox(-50, 550, 700, 600)) << "later reads grow the bounds";
}

TEST_F(CollisionLines, AFreshLevelWhoseFirstLineHasNoPointsStartsAtTheFirstPointRead)
{
    Read("{ Name='coll', Lines={ { IsClosed=1 }, { IsClosed=0, {300,400,0}, {310,400,0}, Ids={1} } } }");
    ASSERT_EQ(Physics::Lines.size(), 2u);
    // An empty closed line still gives an entry, but the bounds start from the first point
    // actually read.
    EXPECT_EQ(Physics::gCollisionBounds, BBox(300, 400, 310, 400));
}

TEST_F(CollisionLines, ATableWithHolesIsReadUpToItsFirstHole)
{
    // # of this table may be 2^20; only the two leading points exist.
    FoundationTest::RunLua("holes = { IsClosed=0, {0,0,0}, {10,0,0}, Ids={1} } "
                           "for i = 2, 20 do holes[2^i] = {1,1,1} end");
    Read("{ Name='coll', Lines={ holes } }");
    ASSERT_EQ(Physics::Lines.size(), 1u);
    // Reading stops at the first missing index, leaving the two leading points.
    EXPECT_EQ(Physics::Lines[0].Points.size(), 2u);
}

// Simplification ----------------------------------------------------------------------------------------

TEST_F(CollisionLines, SimplifyingDropsPointsThatAddNoShape)
{
    struct {
        const char* what;
        Physics::SLineSource line;
        size_t points;
    } const cases[] = {
        {"0.01 off a straight run goes on ordinary lines",
         MakeLine({{0, 0}, {500, 0.01f}, {1000, 0}}, false, 0), 2},
        {"0.01 off a straight run stays on exact lines", MakeLine({{0, 0}, {500, 0.01f}, {1000, 0}}, false, 3), 3},
        {"an exact line drops a step of 1/256 on one axis",
         MakeLine({{0, 0}, {1.0f / 512, 300}, {1.0f / 256, 600}}, false, 3), 2},
        {"a corner stays", MakeLine({{0, 0}, {500, 0}, {500, 500}}, false, 0), 3},
        {"collinear points all go, at most every second one per pass",
         MakeLine({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}}, false, 0), 2},
        {"the first and last points of an open line stay", MakeLine({{0, 0}, {1, 0}}, false, 0), 2},
        {"a closed line keeps point 0 and its corners",
         MakeLine({{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}}, true, 0), 4},
    };
    // Each case merges a single line. Material 3 lines, the exact kind, keep a point 0.01 off the
    // run but still drop a 1/256 drift on x, while material 0 lines drop the 0.01 point.
    for (const auto& c : cases) {
        Physics::Lines = {c.line};
        Merge();
        ASSERT_EQ(Physics::Lines.size(), 1u) << c.what;
        EXPECT_EQ(Physics::Lines[0].Points.size(), c.points) << c.what;
        // The first point survives every pass.
        EXPECT_EQ(Physics::Lines[0].Points.front(), c.line.Points.front()) << c.what;
    }
}

// Merging and closing -----------------------------------------------------------------------------------

TEST_F(CollisionLines, OpenLinesWhoseEndsMeetMerge)
{
    struct {
        const char* what;
        float gap;
        size_t lines;
        const char* log;
    } const cases[] = {
        {"2.4 apart", 2.4f, 1, "1 lines merged"},
        {"2.6 apart", 2.6f, 2, "0 lines merged"},
    };
    for (const auto& c : cases) {
        // The line at (300, 300) is unrelated and always stays, so the expected counts add one.
        Physics::Lines = {MakeLine({{0, 0}, {100, 0}, {100, 100}}), MakeLine({{300, 300}, {400, 300}}),
                          MakeLine({{100 + c.gap, 100}, {200, 200}})};
        const std::string log = Merge();
        // A gap of 2.4 joins and a gap of 2.6 does not.
        EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(Physics::Lines.size(), c.lines + 1) << c.what;
        if (c.lines == 1) {
            EXPECT_EQ(Physics::Lines[0].Points,
                      (std::vector<Vector2>{{0, 0}, {100, 0}, {100, 100}, {200, 200}}));
            EXPECT_EQ(Physics::LineRemap, (std::vector<unsigned>{0, 1, 0}));
        }
    }
}

TEST_F(CollisionLines, MergingNeedsEqualGroupMaterialOwnerAndMask)
{
    CProbe* door = Add("door", {0, 0});
    struct {
        const char* what;
        void (*change)(Physics::SLineSource&, Scene::CEntity*);
    } const cases[] = {
        {"group", [](Physics::SLineSource& l, Scene::CEntity*) { l.Group = 4; }},
        {"material", [](Physics::SLineSource& l, Scene::CEntity*) { l.Material = 1; }},
        {"owner", [](Physics::SLineSource& l, Scene::CEntity* owner) { l.Owner = owner; }},
        {"mask", [](Physics::SLineSource& l, Scene::CEntity*) { l.CategoryMask = 2; }},
        {"closed", [](Physics::SLineSource& l, Scene::CEntity*) { l.IsClosed = true; }},
    };
    for (const auto& c : cases) {
        Physics::SLineSource second = MakeLine({{100, 0}, {200, 50}});
        // Each case changes one field of the second line, whose start meets the first line's end;
        // any difference, or a closed line, keeps both lines apart.
        c.change(second, door);
        Physics::Lines = {MakeLine({{0, 0}, {100, 0}}), second};
        Merge();
        EXPECT_EQ(Physics::Lines.size(), 2u) << c.what;
    }
}

TEST_F(CollisionLines, ALaterJoinLetsAnEarlierSkippedLineJoinOnTheNextScan)
{
    // Line 1 starts where line 2 ends, so it can join only after line 2 did.
    Physics::Lines = {MakeLine({{0, 0}, {100, 0}}), MakeLine({{200, 100}, {300, 100}}),
                      MakeLine({{100, 0}, {200, 100}})};
    Merge();
    ASSERT_EQ(Physics::Lines.size(), 1u);
    EXPECT_EQ(Physics::Lines[0].Points, (std::vector<Vector2>{{0, 0}, {100, 0}, {200, 100}, {300, 100}}));
    // All three source lines remap to the single merged line.
    EXPECT_EQ(Physics::LineRemap, (std::vector<unsigned>{0, 0, 0}));
}

TEST_F(CollisionLines, LinesWhoseEndsMeetClose)
{
    struct {
        const char* what;
        std::vector<Physics::SLineSource> lines;
        bool closed;
        size_t points;
        const char* log;
    } const cases[] = {
        {"ends 4.4 apart close and drop the last point",
         {MakeLine({{0, 0}, {100, 0}, {100, 100}, {0, 4.4f}})}, true, 3, "1 lines closed"},
        {"ends exactly sqrt(20) apart stay open", {MakeLine({{0, 0}, {100, 0}, {100, 100}, {2, 4}})}, false, 4,
         "0 lines closed"},
        {"two merged halves close", {MakeLine({{0, 0}, {100, 0}, {100, 100}}), MakeLine({{100, 100}, {0, 100}, {1, 1}})},
         true, 4, "1 lines closed"},
        {"a two-point line stays open", {MakeLine({{10, 20}, {11, 20}})}, false, 2,
         "(WARN) Tiny line at 10.000000 20.000000\n"},
    };
    // Ends 4.4 apart close, dropping the last point (4 → 3). An end at (2, 4), a squared gap of
    // exactly 20 from the start, stays open. Merged halves end at (1, 1), near (0, 0), so they
    // close to 4 points. A two-point line stays open and is logged as tiny.
    for (const auto& c : cases) {
        Physics::Lines = c.lines;
        const std::string log = Merge();
        ASSERT_EQ(Physics::Lines.size(), 1u) << c.what;
        EXPECT_EQ(Physics::Lines[0].IsClosed, c.closed) << c.what;
        EXPECT_EQ(Physics::Lines[0].Points.size(), c.points) << c.what;
        EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ": " << log;
    }
}

// Run-time lines ----------------------------------------------------------------------------------------

TEST_F(CollisionLines, AMaskSetThroughTheHandleOfAMergedLineReachesTheMergedLine)
{
    CProbe* door = Add("door", {0, 0});
    Physics::Lines = {MakeLine({{-100, -100}, {100, -100}})};
    // CreateLine appends after the level's line and returns handles with indices 1 and 2, both
    // owned by the door.
    auto first = Physics::CreateLine(door, MakeLine({{-100, 0}, {0, 0}}));
    auto second = Physics::CreateLine(door, MakeLine({{0, 0}, {100, 0}}));
    EXPECT_EQ(first->LineIdx, 1u);
    EXPECT_EQ(second->LineIdx, 2u);
    EXPECT_EQ(Physics::Lines[2].Owner, door);
    // Build merges the two door lines, which meet at (0, 0) and share an owner, leaving the
    // level's line and one door line.
    Build(Physics::Lines);
    ASSERT_EQ(Physics::Lines.size(), 2u);

    Physics::SContact contact;
    // A circle falling onto the door's merged line at x = 50, which came from the second handle's line.
    auto sweep = [&] { return Physics::SweepCircle({50, 50}, 5, {0, -200}, 1, nullptr, contact); };
    // From y = 50, a radius-5 circle meets y = 0 after 45 of its 200 units: 0.225.
    EXPECT_FLOAT_EQ(sweep(), 0.225f);
    EXPECT_EQ(contact.Other, door);
    second->SetCategoryMask(2);
    EXPECT_EQ(Physics::Lines[1].CategoryMask, 2u);
    // The circle now passes the door and meets y = -100 after 145 units: 0.725.
    EXPECT_FLOAT_EQ(sweep(), 0.725f) << "through the door onto the level's line";
    EXPECT_EQ(contact.Other, nullptr);
}

TEST_F(CollisionLines, AHandleThatMapsToNoLineFailsBothChecks)
{
    Physics::Lines = {MakeLine({{0, 0}, {100, 0}})};
    Merge();
    // Index 7 lies past the remap, so both checks fail and the line's mask keeps all bits set.
    Physics::SLineImpl stale(nullptr, 7);
    stale.SetCategoryMask(0);
    EXPECT_EQ(TakeReports(), (Strings{"LineIdx < LineRemap.size()", "LineRemap[LineIdx] < Lines.size()"}));
    EXPECT_EQ(Physics::Lines[0].CategoryMask, 0xFFFFFFFFu);

    // A handle from before the merge whose line the level's unload emptied.
    Physics::ClearLines();
    Physics::SLineImpl unloaded(nullptr, 0);
    unloaded.SetCategoryMask(0);
    EXPECT_EQ(TakeReports(), (Strings{"LineRemap[LineIdx] < Lines.size()"}));
}

} // namespace
