// Math and colour helpers: hash, boxes, angles, steps, formatting and the degenerate inputs.
#include "space/foundation/math_helpers.h"

#include "space/foundation/base/error_report.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Each case is hashed through both overloads, the string one and the pointer-and-length one, so
// the two must give the same value; the empty text hashes to 0.
TEST(MathHelpers, JenkinsHash)
{
    struct Case {
        std::string text;
        uint32_t hash;
    };
    const Case cases[] = {{"", 0u}, {"abc", 0xED131F5Bu}, {"a", 0xCA2E9442u}};
    for (const Case& c : cases) {
        EXPECT_EQ(JenkinsHash(c.text), c.hash) << c.text;
        EXPECT_EQ(JenkinsHash(c.text.data(), c.text.size()), c.hash) << c.text;
    }
    // Bytes above 127 are hashed unsigned.
    const unsigned char high[] = {0xFF};
    EXPECT_NE(JenkinsHash(high, 1), JenkinsHash("\x7F"));
}

TEST(MathHelpers, BoxOverlapAndContains)
{
    struct Case {
        BBox a;
        BBox b;
        bool overlaps;
    };
    // The first two cases pin which edge comparison is strict: b's maximum equal to a's minimum
    // still overlaps, but b's minimum equal to a's maximum does not.
    const Case cases[] = {
        {{0, 0, 5, 5}, {-5, -5, 0, 0}, true},   // b's maximum on a's minimum
        {{0, 0, 5, 5}, {5, 5, 10, 10}, false},  // b's minimum on a's maximum
        {{0, 0, 5, 5}, {1, 1, 2, 2}, true},     // b inside a
        {{1, 1, 2, 2}, {0, 0, 5, 5}, true},     // b spans a
        {{0, 0, 5, 5}, {1, 6, 2, 7}, false},    // apart on y only
        {{0, 0, 5, 5}, {-1, 2, 6, 3}, true},    // crossing bars
    };
    for (const Case& c : cases) {
        // Only b's corners are streamed; in most cases a is the same box, so b identifies the
        // failing case.
        EXPECT_EQ(BBox::Overlaps(c.a, c.b), c.overlaps)
            << c.b.minX << "," << c.b.minY << "," << c.b.maxX << "," << c.b.maxY;
    }
    const BBox box(0, 0, 10, 10);
    // Contains is half-open: a point on a minimum edge, (0,5), is inside, a point on a maximum
    // edge, (10,5) or (5,10), is outside, and so is one a hair left of 0.
    EXPECT_FALSE(BBox::Contains(box, {10, 5}));
    EXPECT_TRUE(BBox::Contains(box, {0, 5}));
    EXPECT_FALSE(BBox::Contains(box, {5, 10}));
    EXPECT_FALSE(BBox::Contains(box, {-0.001f, 5}));
    BBox grown(0, 0, 1, 1);
    // Extend makes the union: minX drops to -2, minY stays 0 because 0.5 is larger, maxX stays 1
    // because 0.5 is smaller, and maxY grows to 3.
    BBox::Extend(grown, BBox(-2, 0.5f, 0.5f, 3));
    EXPECT_EQ(grown, BBox(-2, 0, 1, 3));
}

TEST(MathHelpers, StepsSectorsAndApproach)
{
    struct SectorCase {
        float angle;
        int n;
        int sector;
    };
    // Sector 0 is centred on angle 0, so for n = 8 its upper edge is at 2π/16 and the two cases
    // 0.01 either side of it give 0 and 1. Angles near 2π and tiny negatives come back to sector
    // 0, -π/2 with n = 4 gives 3, and an n of 0 or below gives -1.
    const SectorCase sectors[] = {
        {0.99f * kTwoPi, 8, 0}, {0.0f, 8, 0},     {1.0f, 0, -1},     {1.0f, -3, -1},
        {-1e-8f, 8, 0},         {kHalfPi, 4, 1},  {kPi, 4, 2},       {-kHalfPi, 4, 3},
        {kTwoPi / 16.0f - 0.01f, 8, 0},           {kTwoPi / 16.0f + 0.01f, 8, 1},
        // A level's coordinate of 1/0 gives these; each counts as the angle 0.
        {std::numeric_limits<float>::quiet_NaN(), 8, 0}, {std::numeric_limits<float>::infinity(), 8, 0},
        {-std::numeric_limits<float>::infinity(), 8, 0},
    };
    for (const SectorCase& c : sectors) {
        EXPECT_EQ(NearestSector(c.angle, c.n), c.sector) << c.angle << " " << c.n;
    }
    struct StepCase {
        float x;
        int n;
        int step;
    };
    // x in [0, 1] is spread over n steps: 0.5 with n = 3 gives 1, 0.26 gives 1 and 0.24 gives 0.
    // The exact half 0.25 × 2 = 0.5 gives the lower step 0. Values outside [0, 1] clamp to the
    // first or last step, n = 1 gives 0, n = 0 gives -1 and NaN gives 0.
    const StepCase steps[] = {{0.5f, 3, 1}, {0.24f, 3, 0}, {0.26f, 3, 1}, {0.5f, 0, -1}, {-1.0f, 3, 0},
                              {0.7f, 1, 0}, {1.0f, 3, 2},  {2.0f, 5, 4},  {0.25f, 3, 0},
                              {std::numeric_limits<float>::quiet_NaN(), 3, 0}};
    for (const StepCase& c : steps) {
        EXPECT_EQ(NearestStep(c.x, c.n), c.step) << c.x << " " << c.n;
    }
    // Approach moves at most the step toward the target and stops on it: 0 → 3, 9 → 10 rather than
    // 12, 10 → 7.
    EXPECT_EQ(Approach(0, 10, 3), 3);
    EXPECT_EQ(Approach(9, 10, 3), 10);
    EXPECT_EQ(Approach(10, 0, 3), 7);
    Vector2 out;
    // Each component approaches on its own: x goes 0 → 3 toward 10, and y reaches 9 because its
    // gap of 1 is under the step.
    ApproachVector2({0, 10}, {10, 9}, out, 3);
    EXPECT_EQ(out, Vector2(3, 9));
}

TEST(MathHelpers, AnglesStayBelowTwoPi)
{
    struct Case {
        float angle;
        float wrapped;
    };
    // Every result must also lie in [0, 2π), which the loop checks. So 2π gives 0, -π/2 gives
    // 3π/2, and -1e-8 and -1e-7 must give 0 rather than a value that comes out as 2π in float. NaN
    // and infinity give 0.
    const Case cases[] = {{0.0f, 0.0f},     {1.0f, 1.0f},       {kTwoPi, 0.0f},
                          {-1e-8f, 0.0f},   {-1e-7f, 0.0f},     {-kHalfPi, kTwoPi - kHalfPi},
                          {kTwoPi + 1.0f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 0.0f}};
    for (const Case& c : cases) {
        const float w = WrapAngle(c.angle);
        EXPECT_NEAR(w, c.wrapped, 1e-6f) << c.angle;
        EXPECT_GE(w, 0.0f) << c.angle;
        EXPECT_LT(w, kTwoPi) << c.angle;
    }
    // Tiny negative y of a unit vector pointing right: the angle is just below 2π, which rounds to 2π.
    EXPECT_EQ(UnitVectorAngle({1.0f, -1e-8f}), 0.0f);
    EXPECT_NEAR(UnitVectorAngle({0.0f, 1.0f}), kHalfPi, 1e-6f);
    EXPECT_NEAR(UnitVectorAngle({-1.0f, 0.0f}), kPi, 1e-6f);
    EXPECT_NEAR(UnitVectorAngle({0.0f, -1.0f}), kTwoPi - kHalfPi, 1e-6f);
    // A vector longer than 1 still gives the exact angle 0.
    EXPECT_EQ(UnitVectorAngle({1.5f, 0.0f}), 0.0f);

    struct PhaseCase {
        Vector2 direction;
        float phase;
    };
    // The phase falls by 0.25 per quarter turn counter-clockwise from straight down (0,-1), which
    // gives 1. (0,-7) gives the same as (0,-1), so only the direction counts.
    const PhaseCase phases[] = {{{0, -1}, 1.0f}, {{1, 0}, 0.75f}, {{0, 1}, 0.5f}, {{-1, 0}, 0.25f},
                                {{0, -7}, 1.0f}};
    for (const PhaseCase& c : phases) {
        EXPECT_NEAR(DirectionToPhase(c.direction), c.phase, 1e-6f);
    }
}

TEST(MathHelpers, DegenerateInputsGiveFiniteResults)
{
    Vector2 zero(0, 0);
    // Normalizing the zero vector leaves it zero instead of dividing by a zero length.
    zero.Normalize();
    EXPECT_EQ(zero, Vector2(0, 0));
    Vector2 v(3, 4);
    v.Normalize();
    EXPECT_NEAR(v.x, 0.6f, 1e-6f);
    EXPECT_NEAR(v.y, 0.8f, 1e-6f);
    EXPECT_TRUE(std::isfinite(DirectionToPhase({0, 0})));
    // A segment of length 0 is its one point.
    EXPECT_EQ(DistanceSqToSegment({3, 4}, {0, 0}, {0, 0}), 25.0f);
    // A point over the segment's middle gives its perpendicular distance squared, 2² = 4. Points
    // past either end measure to that end: (-3,0) to (0,0) gives 9, and (7,4) to (4,0) gives 3² +
    // 4² = 25.
    EXPECT_EQ(DistanceSqToSegment({1, 2}, {0, 0}, {4, 0}), 4.0f);
    EXPECT_EQ(DistanceSqToSegment({-3, 0}, {0, 0}, {4, 0}), 9.0f);
    EXPECT_EQ(DistanceSqToSegment({7, 4}, {0, 0}, {4, 0}), 25.0f);
}

TEST(MathHelpers, RayCircleAndWave)
{
    Vector2 out;
    RayCircleIntersection({10, 0}, out, {1, 0}, {0, 0}, 4.0f);
    EXPECT_EQ(out, Vector2(8, 0));
    RayCircleIntersection({10, 5}, out, {1, 0}, {0, 0}, 4.0f);
    EXPECT_EQ(out, Vector2(0, 0));  // missed: the origin
    RayCircleIntersection({-10, 0}, out, {1, 0}, {0, 0}, 4.0f);
    EXPECT_EQ(out, Vector2(-12, 0));  // behind the origin: t is negative
    float wave = 0;
    // With the last two arguments 0 the result is the full 2. With both 1 it is 2·cos(π)/e, about
    // -0.736.
    DampedWaveScale(wave, 2.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(wave, 2.0f);
    DampedWaveScale(wave, 2.0f, 0.5f, 1.0f, 1.0f);
    EXPECT_NEAR(wave, 2.0f * std::cos(kPi) / std::exp(1.0f), 1e-5f);
}

TEST(MathHelpers, ColoursAndFormatting)
{
    struct Case {
        int n;
        const char* text;
    };
    // Digits are grouped in threes from the right with a space; values under 1000 and 0 come back
    // unchanged.
    const Case cases[] = {{1234567, "1 234 567"}, {1000, "1 000"}, {999, "999"}, {0, "0"}, {100000, "100 000"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatThousands(c.n), c.text);
    }
    SColor from(0x00000000u);
    SColor to(0xFFFFFFFFu);
    SColor out;
    // Channels are blended one by one; halfway from 0 to 255 gives 127, so the 127.5 is cut down.
    // A factor of 2 is held at 1, so the result is exactly the second colour, in either order.
    SColor::Lerp(from, to, out, 0.5f);
    EXPECT_EQ(out.a, 127);
    EXPECT_EQ(out.r, 127);
    SColor::Lerp(from, to, out, 2.0f);
    EXPECT_EQ(out.Uint, 0xFFFFFFFFu);
    SColor::Lerp(to, from, out, 2.0f);
    EXPECT_EQ(out.Uint, 0u);
    // The 32-bit value holds a in its top byte, then r, g and b.
    SColor bytes(0x11223344u);
    EXPECT_EQ(bytes.a, 0x11);
    EXPECT_EQ(bytes.r, 0x22);
    EXPECT_EQ(bytes.g, 0x33);
    EXPECT_EQ(bytes.b, 0x44);
    // Negative ids are accepted too; each colour is fully opaque.
    for (int id : {0, 1, 2, 77, -5}) {
        const SColor c = MakeDebugColor(id);
        EXPECT_EQ(c.a, 255);
        EXPECT_GE(c.r + c.g + c.b, 300 - 0) << id;  // dark colours are turned light
    }
    EXPECT_NE(MakeDebugColor(1).Uint, MakeDebugColor(2).Uint);
}

TEST(MathHelpers, TransformAndLerp)
{
    Matrix34 m;
    m.m[0][3] = 5;
    m.m[1][0] = 2;
    Vector3 p(1, 2, 3);
    // Matrix34 starts as the identity, with m[row][3] as the translation. x = 1 + 5 = 6, y = 2·1 +
    // 1·2 = 4, and z is unchanged at 3.
    Matrix34::TransformPoint(p, m);
    EXPECT_EQ(p, Vector3(6, 4, 3));
    EXPECT_EQ(Vector2::Lerp({0, 0}, {10, -10}, 0.25f), Vector2(2.5f, -2.5f));
    EXPECT_EQ(Vector2(-3, 4).Length(), 5.0f);
    EXPECT_EQ(Vector2(-3, 4).ManhattanLength(), 7.0f);
}

TEST(MathHelpers, CheckVector2ReportsEachFailedCondition)
{
    // Static so that the capture-free handler lambda can reach it; cleared in case the test runs
    // more than once in a process.
    static std::vector<std::string> seen;
    seen.clear();
    // The handler runs once per failed check and copies the error history as it stands at that
    // report.
    ScopedErrorReportHandler handler([](int) {
        char history[kErrorHistorySize];
        GetErrorHistory(history);
        seen.emplace_back(history);
    });
    CheckVector2({1, 2});
    EXPECT_TRUE(seen.empty());
    // x = 1e6 fails only the range check; the NaN y fails the range, finite and NaN checks, giving
    // four reports.
    CheckVector2({1e6f, std::nanf("")});
    ASSERT_EQ(seen.size(), 4u);  // x out of range; y out of range, not finite, NaN
    EXPECT_EQ(seen[0], "Failed check at 'precompiled' line 93\r\nCondition: p[i] > -99999.0f && p[i] < 99999.0f\n"
                       "Press retry to debug");
    EXPECT_NE(seen[2].find("line 94\r\nCondition: _finite(p[i])"), std::string::npos);
    EXPECT_NE(seen[3].find("line 95\r\nCondition: !_isnan(p[i])"), std::string::npos);
}

TEST(MathHelpers, CropOpaqueArea)
{
    // Alpha 0x08 counts as transparent while alpha 0x09 below counts as opaque. An image with no
    // opaque pixel gives a 1×1 box at the origin.
    const uint32_t none[4] = {0x08FFFFFF, 0, 0, 0x08000000};
    int x, y, w, h;
    CropOpaqueArea(none, 2, 2, x, y, w, h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    // 4x3 with opaque pixels at (1,1) and (2,2).
    uint32_t pixels[12] = {};
    // Pixels are stored row by row, so (x, y) is at index y·width + x.
    pixels[1 * 4 + 1] = 0x09000000;
    pixels[2 * 4 + 2] = 0xFF000000;
    // The box spans both opaque pixels inclusively: from (1,1) to (2,2) is 2 wide and 2 high.
    CropOpaqueArea(pixels, 4, 3, x, y, w, h);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
}
