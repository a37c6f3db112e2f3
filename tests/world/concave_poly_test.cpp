// The concave polygon filler: even-odd inversion, refills, overlaps, tall polygons and crowded rows.
#include <gtest/gtest.h>

#include "foundation/foundation_test_util.h"
#include "space/world/concave_poly.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A mask with guard bytes before and after, so a write outside it shows.
struct SMask {
    // Each guard region is 64 bytes of 0x5A on either side of the pixels, so a stray write before
    // the first row or after the last one changes a byte that GuardsIntact checks.
    static constexpr int kGuard = 64;
    static constexpr uint8_t kGuardByte = 0x5A;
    int Pitch, Rows;
    std::vector<uint8_t> Bytes;

    // The whole vector starts as guard bytes, and then only the pitch times rows bytes between the
    // two guard regions are cleared to zero.
    SMask(int pitch, int rows)
        : Pitch(pitch), Rows(rows), Bytes(PixelCount(pitch, rows) + 2 * kGuard, kGuardByte)
    {
        std::fill(Bytes.begin() + kGuard, Bytes.end() - kGuard, uint8_t{0});
    }
    // Clamping a negative pitch or row count to zero keeps the size from wrapping into a huge
    // unsigned value.
    static size_t PixelCount(int pitch, int rows)
    {
        return static_cast<size_t>(std::max(pitch, 0)) * static_cast<size_t>(std::max(rows, 0));
    }
    uint8_t* Pixels() { return Bytes.data() + kGuard; }
    // At indexes rows of Pitch bytes with no bounds check, so callers keep x and y inside the
    // mask.
    uint8_t At(int x, int y) { return Pixels()[y * Pitch + x]; }
    // Checks byte i from the front and byte i from the back together, covering both guard regions
    // in one pass.
    bool GuardsIntact() const
    {
        for (int i = 0; i < kGuard; ++i)
            if (Bytes[static_cast<size_t>(i)] != kGuardByte || Bytes[Bytes.size() - 1 - static_cast<size_t>(i)] != kGuardByte)
                return false;
        return true;
    }
    void Fill(const std::vector<Vector2>& poly)
    {
        ConcavePoly::FillInvert(poly.data(), static_cast<int>(poly.size()), Pixels(), Pitch, Rows);
    }
};

// The square's corners at 2 and 6 cover pixels 2 to 5 on each axis, a half-open range, and a
// second fill of the same shape inverts them back to zero.
TEST(ConcavePoly, SquareIsInvertedAndASecondFillRestores)
{
    SMask mask(10, 10);
    const std::vector<Vector2> square = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    mask.Fill(square);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(mask.At(x, y), (x >= 2 && x < 6 && y >= 2 && y < 6) ? 0xFF : 0x00) << x << "," << y;
    mask.Fill(square);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(mask.At(x, y), 0x00) << x << "," << y;
}

// Even-odd filling crosses the shared region [2,6)x[2,4) twice, so it is inverted twice and stays
// zero, while each part covered by only one rectangle becomes 0xFF.
TEST(ConcavePoly, SelfOverlapStaysUnchanged)
{
    // Two rectangles in one outline, joined by an edge walked there and back: A = [0,6)x[0,4), B = [2,8)x[2,6).
    SMask mask(10, 8);
    mask.Fill({{0, 0}, {6, 0}, {6, 4}, {0, 4}, {0, 0}, {2, 2}, {8, 2}, {8, 6}, {2, 6}, {2, 2}});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inA = x < 6 && y < 4;
            const bool inB = x >= 2 && x < 8 && y >= 2 && y < 6;
            EXPECT_EQ(mask.At(x, y), inA != inB ? 0xFF : 0x00) << x << "," << y;
        }
}

TEST(ConcavePoly, ClippedToTheMask)
{
    // Reaches left of, right of and above the mask.
    SMask mask(6, 4);
    mask.Fill({{-3, -2}, {9, -2}, {9, 2}, {-3, 2}});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(mask.At(x, y), y < 2 ? 0xFF : 0x00) << x << "," << y;
    EXPECT_TRUE(mask.GuardsIntact());
}

// Expects exactly one report naming the table-height check, and only the first TABLE_HEIGHT rows
// inverted in columns 1 and 2.
TEST(ConcavePoly, TallPolygonFillsOnlyTheTableRows)
{
    FoundationTest::ReportRecorder recorder;
    SMask mask(4, 800);
    mask.Fill({{1, 0}, {3, 0}, {3, 700.5f}, {1, 700.5f}});
    ASSERT_EQ(FoundationTest::ReportRecorder::Histories().size(), 1u);
    EXPECT_NE(FoundationTest::ReportRecorder::Histories()[0].find("num_scalines < TABLE_HEIGHT"), std::string::npos);
    int filledRows = 0;
    for (int y = 0; y < 800; ++y) {
        const bool filled = mask.At(1, y) == 0xFF && mask.At(2, y) == 0xFF;
        EXPECT_EQ(filled, y < ConcavePoly::TABLE_HEIGHT) << y;
        EXPECT_EQ(mask.At(0, y), 0x00);
        EXPECT_EQ(mask.At(3, y), 0x00);
        filledRows += filled ? 1 : 0;
    }
    EXPECT_EQ(filledRows, ConcavePoly::TABLE_HEIGHT);
    EXPECT_TRUE(mask.GuardsIntact());
}

// A saw of `edges` slanted edges between y = 0 and y = 10, closed below: every row between crosses each edge.
std::vector<Vector2> Saw(int edges)
{
    // With edges = 2 this gives (0,0), (4,10), (8,0), (8,-4), (0,-4); for an even count the
    // closing edges lie at or below y = 0, so each row between y = 0 and y = 10 crosses exactly
    // `edges` edges.
    std::vector<Vector2> poly;
    for (int i = 0; i <= edges; ++i)
        poly.push_back({static_cast<float>(4 * i), (i & 1) ? 10.0f : 0.0f});
    poly.push_back({static_cast<float>(4 * edges), -4.0f});
    poly.push_back({0.0f, -4.0f});
    return poly;
}

TEST(ConcavePoly, CrowdedRowAbandonsTheFill)
{
    const struct {
        int Edges;
        bool Filled;
    } cases[] = {{32, true}, {34, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Edges);
        // The width of 4 times Edges plus 4 puts every saw vertex inside the mask.
        SMask mask(4 * c.Edges + 4, 20);
        mask.Fill(Saw(c.Edges));
        int inverted = 0;
        // Only the pixel region is copied and counted, so the guard bytes cannot count as
        // inverted.
        for (uint8_t b : std::vector<uint8_t>(mask.Pixels(), mask.Pixels() + mask.Pitch * mask.Rows))
            inverted += b == 0xFF ? 1 : 0;
        EXPECT_EQ(inverted > 0, c.Filled);
        EXPECT_TRUE(mask.GuardsIntact());
    }
}

} // namespace
