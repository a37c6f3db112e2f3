// Colours and rectangles: packing, opaque defaults and the intersection rule.
#include "framework/graphics/value_types.h"

#include <gtest/gtest.h>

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
    struct Case {
        Kit::Rect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},  // touching edge keeps its position
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},   // apart
        {{0, 0, 10, 10}, {2, 3, 4, 4}, {2, 3, 4, 4}},    // inside
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}},
        {{0, 0, 10, 10}, {0, 12, 10, 10}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
    EXPECT_EQ(Kit::DoubleRect(0, 0, 1, 1).Intersection(Kit::DoubleRect(2, 0, 1, 1)), Kit::DoubleRect());
    EXPECT_EQ(Kit::DoubleRect(0, 0, 1, 1).Intersection(Kit::DoubleRect(0.5, 0, 1, 1)),
              Kit::DoubleRect(0.5, 0, 0.5, 1));
}
