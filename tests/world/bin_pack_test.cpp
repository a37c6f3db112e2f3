// The atlas strip packer: small layouts, determinism, a valid layout for mixed sizes, refused inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "space/world/bin_pack.h"
#include "support/report_recorder.h"

namespace {

using Sizes = std::vector<std::pair<int, int>>;
using Positions = std::vector<std::pair<int, int>>;

// A spread of frame sizes like a sprite sheet's trimmed frames.
Sizes MixedSizes(int count)
{
    Sizes sizes;
    for (int i = 0; i < count; ++i)
        sizes.emplace_back(8 + (i * 37) % 57, 6 + (i * 23) % 45);
    return sizes;
}

struct SLayoutCase {
    const char* name;
    int width;
    Sizes sizes;
    Positions positions;
    int height;
};

TEST(BinPack, SmallLayouts)
{
    // Each height is the strip height used. Two 40-wide rectangles cannot share a 64-wide row, so
    // the second starts at y = 10, while two 30-wide ones fit side by side with the second at x =
    // 30.
    const SLayoutCase cases[] = {
        {"one rectangle", 64, {{30, 20}}, {{0, 0}}, 20},
        {"two too wide to share a row stack", 64, {{40, 10}, {40, 10}}, {{0, 0}, {0, 10}}, 20},
        {"two narrow ones sit side by side", 64, {{30, 10}, {30, 10}}, {{0, 0}, {30, 0}}, 10},
        {"a full-width rectangle", 16, {{16, 4}}, {{0, 0}}, 4},
    };
    for (const SLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Positions positions;
        EXPECT_EQ(BinPack::Pack(c.width, c.sizes, positions), c.height);
        EXPECT_EQ(positions, c.positions);
    }
}

TEST(BinPack, RepeatedCallsGiveTheSameLayout)
{
    const Sizes sizes = MixedSizes(40);
    Positions first;
    Positions second;
    // The same input twice must give the same height and positions.
    const int h1 = BinPack::Pack(256, sizes, first);
    const int h2 = BinPack::Pack(256, sizes, second);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(first, second);
}

// Every rectangle lies inside the strip and the returned height, and no two overlap.
TEST(BinPack, MixedSizesGiveAValidTightLayout)
{
    for (int width : {64, 128, 512}) {
        SCOPED_TRACE(width);
        const Sizes sizes = MixedSizes(64);
        Positions positions;
        const int height = BinPack::Pack(width, sizes, positions);
        ASSERT_EQ(positions.size(), sizes.size());
        int used = 0;
        long long area = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            const auto [x, y] = positions[i];
            const auto [w, h] = sizes[i];
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            EXPECT_LE(x + w, width);
            // `used` is the lowest bottom edge, and it must equal the returned height.
            used = std::max(used, y + h);
            area += static_cast<long long>(w) * h;
            for (size_t j = 0; j < i; ++j) {
                const auto [xj, yj] = positions[j];
                // Separation on at least one axis means no overlap; touching edges count as apart.
                const bool apart = x + w <= xj || xj + sizes[j].first <= x || y + h <= yj ||
                                   yj + sizes[j].second <= y;
                EXPECT_TRUE(apart) << "rectangles " << j << " and " << i << " overlap";
            }
        }
        EXPECT_EQ(height, used);
        // A layout this packer keeps wastes well under half of its strip.
        EXPECT_LT(static_cast<double>(height) * width, 2.0 * static_cast<double>(area));
    }
}

TEST(BinPack, RefusedInputsAreFailedChecks)
{
    const struct {
        const char* name;
        int width;
        Sizes sizes;
    } cases[] = {
        {"no sizes", 64, {}},
        {"zero width", 64, {{10, 10}, {0, 5}}},
        {"negative height", 64, {{10, -3}}},
        {"wider than the strip", 64, {{10, 10}, {65, 4}}},
        {"no strip", 0, {{1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KitTest::ReportRecorder recorder;
        // Pre-filled so the check shows that refused input resets positions to one {0, 0} per
        // size.
        Positions positions = {{7, 7}};
        // Every refused input returns height 0 and makes exactly one report containing "sizes must
        // be".
        EXPECT_EQ(BinPack::Pack(c.width, c.sizes, positions), 0);
        EXPECT_EQ(positions, Positions(c.sizes.size(), {0, 0}));
        ASSERT_EQ(KitTest::ReportRecorder::Messages().size(), 1u);
        EXPECT_NE(KitTest::ReportRecorder::Messages()[0].find("sizes must be"), std::string::npos);
    }
}

}  // namespace
