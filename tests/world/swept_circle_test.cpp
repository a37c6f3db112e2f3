// The swept circle test: contacts with segment sides and end points, thickness, embedded starts, masks and
// material filters, and degenerate displacements and segments.
#include <gtest/gtest.h>

#include "physics_fixture.h"

#include <cmath>

using namespace WorldTest;

namespace {

// Every case here runs against the segments that the test itself passes to Build, with the physics
// fixture's setup around it.
class SweptCircle : public PhysicsFixture {};

// Passed as the material filter in the ContactTable case that hides the door line. It rejects one
// material number and accepts every other.
class CRejectMaterial : public Physics::IMaterialFilter {
public:
    explicit CRejectMaterial(int material) : mMaterial(material) {}
    // Returning false makes the sweep pass through a segment of that material, as if the segment
    // were absent.
    bool Accept(int material) override { return material != mMaterial; }

private:
    int mMaterial;
};

TEST_F(SweptCircle, ContactTable)
{
    CRejectMaterial rejectTwo(2);
    CProbe* door = Add("door", {0, 0});
    // The floor runs left to right along y = 0, so its left side faces up. A thick wall stands at x = 1000,
    // a door line of material 2 and category 4 at x = -1000, an open ledge from (2000, 0) to (2100, 0),
    // and a closed triangle around (3000, 0).
    std::vector<Physics::SLineSource> lines = {
        MakeLine({{-500, 0}, {500, 0}}),
        MakeLine({{1000, -500}, {1000, 500}}, false, 8, 20.0f),
        MakeLine({{-1000, -500}, {-1000, 500}}, false, 2),
        MakeLine({{2000, 0}, {2100, 0}}),
        MakeLine({{3000, 100}, {2900, -100}, {3100, -100}}, true),
    };
    // The door line gets category 4 so that a sweep mask of 4 finds it and a mask of 3 does not,
    // since 3 & 4 is 0. Its owner comes back as contact.Other.
    lines[2].CategoryMask = 4;
    lines[2].Owner = door;
    Build(lines);

    // One row per sweep. A fraction of -1 marks a miss, and for those rows the contact fields are
    // not checked.
    struct {
        const char* what;
        Vector2 start;
        float radius;
        Vector2 d;
        unsigned mask;
        Physics::IMaterialFilter* filter;
        float fraction;
        Vector2 point;
        Vector2 normal;
        int side;
        int material;
        Scene::CEntity* other;
    } const cases[] = {
        {"falling onto the floor", {0, 100}, 5, {0, -200}, ~0u, nullptr, 0.475f, {0, 0}, {0, 1}, 1, 0, nullptr},
        {"rising to its underside", {0, -100}, 5, {0, 200}, ~0u, nullptr, 0.475f, {0, 0}, {0, -1}, 2, 0, nullptr},
        {"moving away from the floor", {0, 10}, 5, {0, 100}, ~0u, nullptr, -1, {}, {}, 0, 0, nullptr},
        {"missing the floor's end", {-600, 100}, 5, {0, -200}, ~0u, nullptr, -1, {}, {}, 0, 0, nullptr},
        {"a thick line stops the centre 20 further out, the contact on its surface", {900, 0}, 5, {200, 0}, ~0u,
         nullptr, 0.375f, {980, 0}, {-1, 0}, 1, 8, nullptr},
        {"less than r/2 inside the floor's contact distance", {0, 3}, 5, {0, -10}, ~0u, nullptr, 0, {0, 3}, {0, 1}, 1,
         0, nullptr},
        {"less than r/2 inside its underside's", {0, -3}, 5, {0, 10}, ~0u, nullptr, 0, {0, -3}, {0, -1}, 2, 0,
         nullptr},
        {"more than r/2 inside is not stopped", {0, 2}, 5, {0, -10}, ~0u, nullptr, -1, {}, {}, 0, 0, nullptr},
        {"the end point of an open line", {1900, 0}, 5, {200, 0}, ~0u, nullptr, 0.475f, {2000, 0}, {-1, 0}, 0, 0,
         nullptr},
        {"a corner of a counter-clockwise line, from outside", {3000, 300}, 5, {0, -400}, ~0u, nullptr, 0.4875f, {3000, 100}, {0, 1}, 2, 0,
         nullptr},
        {"the door in the mask", {-900, 0}, 5, {-200, 0}, 4, nullptr, 0.475f, {-1000, 0}, {1, 0}, 2, 2, door},
        {"the door outside the mask", {-900, 0}, 5, {-200, 0}, 3, nullptr, -1, {}, {}, 0, 0, nullptr},
        {"the door's material filtered", {-900, 0}, 5, {-200, 0}, ~0u, &rejectTwo, -1, {}, {}, 0, 0, nullptr},
        {"no displacement", {0, 50}, 5, {0, 0}, ~0u, nullptr, -1, {}, {}, 0, 0, nullptr},
    };
    // Worked example for the first row: a radius-5 circle falling from y = 100 stops with its
    // centre at y = 5. It has travelled 95 of 200, so the fraction is 0.475. For the thick wall,
    // the centre stops at 1000 - 20 - 5 = 975, which is 75 of 200, giving 0.375.
    for (const auto& c : cases) {
        Physics::SContact contact;
        const float f = Physics::SweepCircle(c.start, c.radius, c.d, c.mask, c.filter, contact);
        EXPECT_NEAR(f, c.fraction, 1e-5) << c.what;
        // A negative result means no segment was met along the whole displacement.
        if (f < 0) {
            EXPECT_EQ(contact.Material, Physics::kNoMaterial) << c.what << ": a miss leaves the contact alone";
            continue;
        }
        EXPECT_NEAR(contact.Point.x, c.point.x, 1e-3) << c.what;
        EXPECT_NEAR(contact.Point.y, c.point.y, 1e-3) << c.what;
        EXPECT_NEAR(contact.Normal.x, c.normal.x, 1e-6) << c.what;
        EXPECT_NEAR(contact.Normal.y, c.normal.y, 1e-6) << c.what;
        EXPECT_EQ(contact.Side, c.side) << c.what;
        EXPECT_EQ(contact.Material, c.material) << c.what;
        EXPECT_EQ(contact.Other, c.other) << c.what;
    }
}

TEST_F(SweptCircle, TheNearestOfSeveralSegmentsWins)
{
    // Two floors under the circle; the walk reaches the lower one first in list order.
    Build({MakeLine({{-100, -50}, {100, -50}}), MakeLine({{-100, 0}, {100, 0}}, false, 3)});
    Physics::SContact contact;
    // The upper floor at y = 0 stops the centre at y = 10 after 90 of 200, which is 0.45. It wins
    // even though the lower line comes first.
    EXPECT_FLOAT_EQ(Physics::SweepCircle({0, 100}, 10, {0, -200}, ~0u, nullptr, contact), 0.45f);
    EXPECT_EQ(contact.Material, 3);
}

TEST_F(SweptCircle, APassedLineIsSkippedAndTheLineHitIsNamed)
{
    Build({MakeLine({{-100, -50}, {100, -50}}), MakeLine({{-100, 0}, {100, 0}}, false, 3)});
    // The two entries are read in build order: the y = -50 line is added first, the y = 0 line
    // second.
    const unsigned lower = Physics::LineRemap[0];
    const unsigned upper = Physics::LineRemap[1];
    Physics::SPassedLines passed;
    Physics::SContact contact;
    unsigned hit = 99;
    EXPECT_FLOAT_EQ(Physics::SweepCirclePast({0, 100}, 10, {0, -200}, ~0u, nullptr, passed, contact, hit), 0.45f);
    EXPECT_EQ(hit, upper);
    passed.Add(upper);
    // With the upper line marked as passed, the circle reaches the lower floor and stops at y =
    // -40. That is 140 of 200, or 0.7, and the material is the default 0.
    EXPECT_FLOAT_EQ(Physics::SweepCirclePast({0, 100}, 10, {0, -200}, ~0u, nullptr, passed, contact, hit), 0.7f);
    EXPECT_EQ(hit, lower);
    EXPECT_EQ(contact.Material, 0);
    passed.Add(lower);
    hit = 99;
    // Once both lines are passed nothing is left to hit, so the output index keeps its old value.
    EXPECT_EQ(Physics::SweepCirclePast({0, 100}, 10, {0, -200}, ~0u, nullptr, passed, contact, hit), -1.0f);
    EXPECT_EQ(hit, 99u) << "a miss names no line";
}

TEST_F(SweptCircle, AZeroLengthSegmentIsHitAtItsPointWithoutNaN)
{
    // One two-point segment with both ends equal, and one single point built closed: both are
    // degenerate shapes.
    Build({MakeLine({{50, 50}, {50, 50}}), MakeLine({{500, 500}}, true)});
    for (const Vector2 at : {Vector2(50, 50), Vector2(500, 500)}) {
        Physics::SContact contact;
        // The circle starts 100 left of the point and moves 200 right. It stops 10 short, after 90
        // of 200, which gives 0.45. The normal points back along the motion.
        const float f = Physics::SweepCircle(at - Vector2(100, 0), 10, {200, 0}, ~0u, nullptr, contact);
        EXPECT_FLOAT_EQ(f, 0.45f);
        EXPECT_EQ(contact.Point, at);
        EXPECT_EQ(contact.Normal, Vector2(-1, 0));
        EXPECT_FALSE(std::isnan(contact.Normal.x) || std::isnan(contact.Normal.y));
    }
}

TEST_F(SweptCircle, DebugOutputChangesNoResult)
{
    Build({MakeLine({{-500, 0}, {500, 0}}), MakeLine({{0, 0}, {0, 100}})});
    struct {
        Vector2 start;
        Vector2 d;
        const char* log;
    } const cases[] = {
        {{100, 100}, {0, -200}, "Line 0.4750"},
        {{100, 3}, {0, -10}, "EMBEDDED"},
        {{0, 120}, {0, -100}, "Point\n"},
    };
    for (const auto& c : cases) {
        Physics::SContact plain;
        Physics::SContact debug;
        // Each case is swept twice, once without and once with debug output, and the two results
        // must match exactly.
        Physics::gDebugPhysics = false;
        const float f = Physics::SweepCircle(c.start, 5, c.d, ~0u, nullptr, plain);
        Physics::gDebugPhysics = true;
        // Only the debug run's stdout is captured, so the log checked below comes from that run
        // alone.
        testing::internal::CaptureStdout();
        const float g = Physics::SweepCircle(c.start, 5, c.d, ~0u, nullptr, debug);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(f, g) << c.log;
        EXPECT_EQ(plain.Point, debug.Point) << c.log;
        EXPECT_EQ(plain.Normal, debug.Normal) << c.log;
        // In the third case, the circle falling from y = 120 meets the top end (0, 100) of the
        // vertical line. The log must then show a point contact.
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
    // The command buffer was reset in the fixture's setup, so any data in it was drawn during
    // these sweeps.
    EXPECT_FALSE(DebugDraw::gCommandBuffer.Data.empty()) << "tested segments are drawn";
}

} // namespace
