// Matrix order, line clipping and polygon clipping with interpolated texture coordinates and colours.
#include "framework/graphics/clip.h"
#include "framework/graphics/matrix3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

TEST(Matrix3, ChainedOperationsApplyInCallOrder)
{
    Kit::Matrix3 m;
    m.Translate(10, 0);
    m.Scale(2, 2);
    float x, y;
    // Later calls apply after earlier ones: (1, 1) is first moved to (11, 1), then doubled to (22,
    // 2).
    m.TransformPoint(1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 22);
    EXPECT_FLOAT_EQ(y, 2);

    Kit::Matrix3 r;
    r.Rotate(static_cast<float>(std::numbers::pi / 2));
    // A quarter turn by +pi/2 sends (1, 0) to (0, -1), so positive angles turn x toward negative
    // y.
    r.TransformPoint(1, 0, x, y);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, -1, 1e-6);

    // Multiply(a, b) applies a first.
    Kit::Matrix3 a, b;
    a.Translate(3, 4);
    b.Scale(10, 100);
    // The origin is moved to (3, 4) by a, then scaled by b to (30, 400). Scaling first would give
    // (3, 4).
    Kit::Matrix3::Multiply(a, b).TransformPoint(0, 0, x, y);
    EXPECT_FLOAT_EQ(x, 30);
    EXPECT_FLOAT_EQ(y, 400);

    EXPECT_TRUE(m.IsFinite());
    // A single non-finite entry is enough to make IsFinite false.
    m.m[2][1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(m.IsFinite());
}

TEST(ClipLine, Cases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // ex1 to ey2 are the expected ends after clipping. They are read only when kept is true,
    // because a rejected line's coordinates are not checked.
    struct Case {
        const char* name;
        Kit::Rect clip;
        double x1, y1, x2, y2;
        bool kept;
        double ex1, ey1, ex2, ey2;
    } cases[] = {
        {"horizontal through left edge", {0, 0, 5, 10}, -10, 5, 10, 5, true, 0, 5, 4, 5},
        {"vertical on right edge is outside", {0, 0, 5, 10}, 5, 0, 5, 9, false, 0, 0, 0, 0},
        {"vertical on left edge is inside", {0, 0, 5, 10}, 0, 2, 0, 3, true, 0, 2, 0, 3},
        {"horizontal on bottom edge is outside", {0, 0, 5, 10}, 0, 10, 4, 10, false, 0, 0, 0, 0},
        {"horizontal on top edge is inside", {0, 0, 5, 10}, 1, 0, 3, 0, true, 1, 0, 3, 0},
        {"inside, result ordered by y", {0, 0, 10, 10}, 2, 8, 4, 1, true, 4, 1, 2, 8},
        {"left of clip", {10, 10, 5, 5}, 0, 0, 9, 20, false, 0, 0, 0, 0},
        {"diagonal cut at both ends", {0, 0, 10, 10}, -5, -5, 15, 15, true, 0, 0, 9, 9},
        {"vertical cut at top and bottom", {0, 0, 10, 10}, 3, -4, 3, 40, true, 3, 0, 3, 9},
        {"just inside right edge is not moved", {0, 0, 10, 10}, 9.5, 1, 9.5, 2, true, 9.5, 1, 9.5, 2},
        {"NaN end", {0, 0, 10, 10}, nan, 1, 5, 5, false, 0, 0, 0, 0},
        {"infinite end", {0, 0, 10, 10}, 1, 1, inf, 5, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        // ClipLine may also swap the ends so that the first has the smaller y: (2, 8)-(4, 1) comes
        // back as (4, 1)-(2, 8).
        ASSERT_EQ(Kit::ClipLine(c.clip, x1, y1, x2, y2), c.kept) << c.name;
        if (!c.kept)
            continue;
        EXPECT_DOUBLE_EQ(x1, c.ex1) << c.name;
        EXPECT_DOUBLE_EQ(y1, c.ey1) << c.name;
        EXPECT_DOUBLE_EQ(x2, c.ex2) << c.name;
        EXPECT_DOUBLE_EQ(y2, c.ey2) << c.name;
    }
}

// Builds a vertex with only position, texture coordinates and diffuse colour set; the other fields
// keep what a default TLVertex holds. The colour defaults to opaque white.
Kit::TLVertex V(float x, float y, float u = 0, float v = 0, uint32_t diffuse = 0xFFFFFFFF)
{
    Kit::TLVertex vertex;
    vertex.mX = x;
    vertex.mY = y;
    vertex.mU = u;
    vertex.mV = v;
    vertex.mDiffuse = diffuse;
    return vertex;
}

TEST(PolygonClip, TriangleInsideKeepsItsVerticesFromTheFirst)
{
    Kit::VertexList poly;
    poly.Append(V(1, 1));
    poly.Append(V(5, 1));
    poly.Append(V(1, 5));
    // A triangle wholly inside comes back unchanged, in its original order.
    EXPECT_TRUE(Kit::ClipToRect(Kit::Rect(0, 0, 10, 10), poly));
    ASSERT_EQ(poly.Count(), 3);
    EXPECT_EQ(poly[0].mX, 1);
    EXPECT_EQ(poly[1].mX, 5);
    EXPECT_EQ(poly[2].mY, 5);
}

TEST(PolygonClip, SquareAcrossLeftEdgeInterpolatesAlongCutEdges)
{
    // Square from x -4 to 4 with u running 0..1 and the diffuse colour white to transparent black.
    Kit::VertexList poly;
    poly.Append(V(-4, 0, 0, 0, 0xFFFFFFFF));
    poly.Append(V(4, 0, 1, 0, 0x00000000));
    poly.Append(V(4, 8, 1, 1, 0x00000000));
    poly.Append(V(-4, 8, 0, 1, 0xFFFFFFFF));
    // The cut at x 0 lies halfway along the top and bottom edges. Each cut vertex therefore gets u
    // 0.5, and each colour channel gets 255 * 0.5 = 127.5, which becomes 0x7F. The two vertices at
    // x -4 are replaced, so the count stays four.
    ASSERT_TRUE(Kit::ClipToRect(Kit::Rect(0, 0, 100, 100), poly));
    ASSERT_EQ(poly.Count(), 4);
    int crossings = 0;
    for (int i = 0; i < poly.Count(); ++i) {
        EXPECT_GE(poly[i].mX, 0);
        if (poly[i].mX == 0) {
            ++crossings;
            EXPECT_FLOAT_EQ(poly[i].mU, 0.5f);
            EXPECT_EQ(poly[i].mDiffuse, 0x7F7F7F7Fu);  // halfway, truncated
        }
    }
    EXPECT_EQ(crossings, 2);
}

TEST(PolygonClip, EdgesAndFullyClippedPolygons)
{
    // A vertex exactly on the right or bottom edge is outside, on the left or top edge inside.
    Kit::VertexList in, out;
    in.Append(V(10, 5));
    in.Append(V(10, 6));
    // Both vertices sit at x 10: the max side drops them and the min side keeps them.
    Kit::ClipToMax(in, 0, 10, out);
    EXPECT_EQ(out.Count(), 0);
    Kit::ClipToMin(in, 0, 10, out);
    EXPECT_EQ(out.Count(), 2);

    Kit::VertexList one;
    one.Append(V(1, 1));
    out.Clear();
    Kit::ClipToMin(one, 0, 0, out);
    EXPECT_EQ(out.Count(), 0);  // fewer than 2 vertices append nothing

    Kit::VertexList away;
    away.Append(V(20, 20));
    away.Append(V(30, 20));
    away.Append(V(20, 30));
    // When nothing is left, ClipToRect returns false and empties the list.
    EXPECT_FALSE(Kit::ClipToRect(Kit::Rect(0, 0, 10, 10), away));
    EXPECT_EQ(away.Count(), 0);

    // A sliver left with only two vertices draws nothing either.
    Kit::VertexList sliver;
    sliver.Append(V(0, 0));
    sliver.Append(V(5, 5));
    // Both points are inside, but two vertices make no area, so the call still returns false.
    EXPECT_FALSE(Kit::ClipToRect(Kit::Rect(0, 0, 10, 10), sliver));

    // Non-finite positions never produce undefined colour conversions.
    Kit::VertexList broken;
    broken.Append(V(std::numeric_limits<float>::quiet_NaN(), 1, 0, 0, 0xFF000000));
    broken.Append(V(5, 1, 0, 0, 0x00FFFFFF));
    broken.Append(V(5, 5, 0, 0, 0x00FFFFFF));
    // The result is not checked; this case only has to run through with a NaN position.
    Kit::ClipToRect(Kit::Rect(0, 0, 10, 10), broken);
}

TEST(PolygonClip, ClipUVKeepsTheUnitSquare)
{
    Kit::VertexList poly;
    poly.Append(V(0, 0, -1, 0));
    poly.Append(V(20, 0, 1, 0));
    poly.Append(V(20, 20, 1, 2));
    poly.Append(V(0, 20, -1, 2));
    // u from -1 to 1 and v from 0 to 2 are cut back to the range 0 to 1, and a polygon of at least
    // three vertices remains.
    Kit::ClipUV(poly);
    ASSERT_GT(poly.Count(), 2);
    for (int i = 0; i < poly.Count(); ++i) {
        EXPECT_GE(poly[i].mU, 0);
        EXPECT_LE(poly[i].mU, 1);
        EXPECT_GE(poly[i].mV, 0);
        EXPECT_LE(poly[i].mV, 1);
    }
}

TEST(Vertex, InterpolateAndList)
{
    const Kit::TLVertex a = V(0, 0, 0, 0, 0xFFFFFFFF);
    Kit::TLVertex b = V(10, 20, 1, 1, 0x00000000);
    b.mZ = 5;
    b.mSpecular = 7;
    // Position, texture coordinates and colour are blended, while mZ and mSpecular come from a
    // unchanged, so b's 5 and 7 are dropped. Equal colours stay exact at any fraction, as the 0.3
    // case shows.
    const Kit::TLVertex mid = Kit::InterpolateVertex(a, b, 0.5f);
    EXPECT_FLOAT_EQ(mid.mX, 5);
    EXPECT_FLOAT_EQ(mid.mY, 10);
    EXPECT_EQ(mid.mZ, a.mZ);
    EXPECT_EQ(mid.mSpecular, a.mSpecular);
    EXPECT_EQ(mid.mDiffuse, 0x7F7F7F7Fu);
    EXPECT_EQ(Kit::InterpolateVertex(a, V(0, 0, 0, 0, 0xFFFFFFFF), 0.3f).mDiffuse, 0xFFFFFFFFu);
    EXPECT_EQ(a.Component(7), 0);

    Kit::VertexList list;
    // One hundred vertices fit the inner storage. The 101st moves the list out of it and doubles
    // the capacity to 200, and Clear keeps that capacity.
    for (int i = 0; i < 100; ++i)
        list.Append(V(static_cast<float>(i), 0));
    EXPECT_TRUE(list.UsesInnerStorage());
    list.Append(V(100, 0));
    EXPECT_FALSE(list.UsesInnerStorage());
    EXPECT_EQ(list.Capacity(), 200);
    EXPECT_EQ(list.Count(), 101);
    EXPECT_EQ(list[100].mX, 100);
    EXPECT_EQ(list[37].mX, 37);
    list.Clear();
    EXPECT_EQ(list.Capacity(), 200);
}

TEST(ColorHelpers, WhiteAndInequality)
{
    EXPECT_TRUE(Kit::IsWhite(Kit::Color(0xFFFFFFFFu)));
    // IsWhite also needs alpha 255, so an alpha of 254 is not white.
    EXPECT_FALSE(Kit::IsWhite(Kit::Color(255, 255, 255, 254)));
    // Colours that differ only in the top byte still compare unequal.
    EXPECT_TRUE(Kit::Color(0x00102030u) != Kit::Color(0x80102030u));
}

}  // namespace
