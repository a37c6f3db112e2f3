// Math and colour helpers: hash, boxes, angles, steps, formatting and the degenerate inputs.
#include "space/foundation/math_helpers.h"

#include "space/foundation/error_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
