// Colours and rectangles: packing, opaque defaults and the intersection rule.
#include "framework/graphics/value_types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(ValueTypes, ColorFromPacked)
{
    struct Case {
        uint32_t packed;
        Kit::Color expected;
    } cases[] = {
        {0x00FF0000u, {255, 0, 0, 255}},  // alpha byte 0 means opaque
        {0x80FF0000u, {255, 0, 0, 128}},
        {0x00102030u, {16, 32, 48, 255}},
        {0x01000000u, {0, 0, 0, 1}},
        {0xFFFFFFFFu, Kit::Color::White},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kit::Color(c.packed), c.expected) << std::hex << c.packed;
    }
    EXPECT_EQ(Kit::Color(0x80FF0000u).ToInt(), 0x80FF0000u);
    EXPECT_EQ(Kit::Color(0x00FF0000u).ToInt(), 0xFFFF0000u);
    EXPECT_NE(Kit::Color::Black, Kit::Color::TransparentBlack);
}

TEST(ValueTypes, RectIntersection)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        Kit::Rect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},  // touching edge keeps its position
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},   // apart
        {{0, 0, 10, 10}, {2, 3, 4, 4}, {2, 3, 4, 4}},    // inside
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}},
        {{0, 0, 10, 10}, {0, 12, 10, 10}, {0, 0, 0, 0}},
        // Far edges past the int range (the sums overflowed 32 bits).
        {{kMax - 10, 0, 100, 10}, {0, 0, kMax, 10}, {kMax - 10, 0, 10, 10}},
        {{kMax - 10, kMax - 4, kMax, kMax}, {kMax - 20, kMax - 20, 15, 30}, {kMax - 10, kMax - 4, 5, 14}},
        {{kMin, kMin, kMax, kMax}, {-5, -5, kMax, kMax}, {-5, -5, 4, 4}},
        {{kMin, 0, kMax, 1}, {kMin, 0, kMax, 1}, {kMin, 0, kMax, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
    // A source the blitters may read unchecked: not empty and wholly inside, also near the int range.
    EXPECT_TRUE(Kit::Rect(0, 0, 4, 4).LiesInside(4, 4));
    EXPECT_FALSE(Kit::Rect(0, 0, 64, 64).LiesInside(4, 4));
    EXPECT_FALSE(Kit::Rect(1, 0, 4, 4).LiesInside(4, 4));
    EXPECT_FALSE(Kit::Rect(-1, 0, 2, 2).LiesInside(4, 4));
    EXPECT_FALSE(Kit::Rect(0, 0, 0, 4).LiesInside(4, 4));
    EXPECT_FALSE(Kit::Rect(2, 0, kMax, 1).LiesInside(4, 4));
    EXPECT_EQ(Kit::DoubleRect(0, 0, 1, 1).Intersection(Kit::DoubleRect(2, 0, 1, 1)), Kit::DoubleRect());
    EXPECT_EQ(Kit::DoubleRect(0, 0, 1, 1).Intersection(Kit::DoubleRect(0.5, 0, 1, 1)),
              Kit::DoubleRect(0.5, 0, 0.5, 1));
}
