// Level thumbnails: the tile grid over the shot bounds, the pixel steps on small fixtures (dilation, 8 x 8
// shrink, joining, fitting, the mask and its alpha), refused screens and names, and a "-shots" run of the
// program over a fixture level list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "game_fixture.h"
#include "space/flow/level_thumbnail.h"
#include "space/world/physics.h"
#include "support/recording_image.h"
#include "support/report_recorder.h"

namespace {

namespace fs = std::filesystem;
using LevelShot::SShotGrid;

// Builds a width x height image with every pixel set to `fill`; the tests use it both as a fixture
// and as an empty destination.
std::unique_ptr<ImageLib::Image> Picture(int width, int height, uint32_t fill)
{
    auto image = std::make_unique<ImageLib::Image>(width, height);
    std::fill_n(image->GetBits(), width * height, fill);
    return image;
}

// Returns a writable reference to pixel (x, y) in row-major order, with rows GetWidth pixels long;
// nothing checks the bounds, so x and y must lie inside the image.
uint32_t& At(ImageLib::Image& image, int x, int y)
{
    return image.GetBits()[y * image.GetWidth() + x];
}

// Saves Physics::gCollisionBounds when the fixture is built and restores it in the destructor, so
// cases that overwrite the global do not leak into later tests.
class LevelShotBounds : public testing::Test {
protected:
    ~LevelShotBounds() override { Physics::gCollisionBounds = mOld; }
    // Initialised at construction, before the test body first writes the global.
    BBox mOld = Physics::gCollisionBounds;
};

TEST_F(LevelShotBounds, TilesCoverTheBoundsWithTheirMargin)
{
    struct Case {
        BBox Collision;
        int Width, Height, Cols, Rows, LastColWidth, LastRowHeight;
    };
    // These expectations imply 800 x 600 tiles. 544 + 256 = 800 fits one column exactly, while 545
    // + 256 = 801 spills one pixel into a second column whose width rounds up to 8. In the
    // fractional case the bounds become -10..10, giving 20 + 256 = 276.
    const Case cases[] = {
        // 1700 x 500 with its margin: 1956 x 756, so 3 x 2 tiles, the last 356 and 156 high (rounded to 8).
        {BBox(-850, -250, 850, 250), 1956, 756, 3, 2, 360, 160},
        // Fractional edges: the low ones round up, the high ones down.
        {BBox(-10.5f, -10.5f, 10.5f, 10.5f), 276, 276, 1, 1, 280, 280},
        {BBox(0, 0, 544, 344), 800, 600, 1, 1, 800, 600},
        {BBox(0, 0, 545, 345), 801, 601, 2, 2, 8, 8},
    };
    // Each case sets the global collision bounds; GetShotBounds reads them, and GetShotGrid splits
    // the result into tiles.
    for (const Case& c : cases) {
        Physics::gCollisionBounds = c.Collision;
        const SShotGrid grid = LevelShot::GetShotGrid(LevelShot::GetShotBounds());
        EXPECT_EQ(grid.Width, c.Width);
        EXPECT_EQ(grid.Height, c.Height);
        EXPECT_EQ(grid.Cols, c.Cols);
        EXPECT_EQ(grid.Rows, c.Rows);
        EXPECT_EQ(grid.LastColWidth, c.LastColWidth);
        EXPECT_EQ(grid.LastRowHeight, c.LastRowHeight);
    }
    // For the wide level the origin is the low corner minus the 128-unit margin (-850 - 128 =
    // -978, -250 - 128 = -378), and the scale maps the 1956-unit width onto 256 pixels.
    Physics::gCollisionBounds = BBox(-850, -250, 850, 250);
    LevelShot::SMapTransform transform;
    LevelShot::GetMapTransform(&transform);
    EXPECT_EQ(transform.Origin.x, -978.0f);
    EXPECT_EQ(transform.Origin.y, -378.0f);
    EXPECT_FLOAT_EQ(transform.Scale, 256.0f / 1956.0f);
    // The recorder collects the reports raised while it lives; a null output makes GetMapTransform
    // raise exactly the one message checked below.
    KitTest::ReportRecorder reports;
    LevelShot::GetMapTransform(nullptr);
    EXPECT_EQ(KitTest::ReportRecorder::Messages(), std::vector<std::string>{"st"});
}

TEST(LevelShotPixels, DilationSpreadsTheBrightestNeighbourAndDarknessBecomesOpaqueBlack)
{
    auto image = Picture(5, 4, 0x00000000u);
    At(*image, 2, 1) = 0xFF102030u;
    At(*image, 0, 3) = 0x80FFFFFFu;
    LevelShot::Dilate(*image, 1);
    // After one pass the 3 x 3 neighbourhood of (2, 1) covers x 1..3 and y 0..2, so (1, 0) and (3,
    // 2) take its colour.
    EXPECT_EQ(At(*image, 1, 0), 0xFF102030u);
    EXPECT_EQ(At(*image, 3, 2), 0xFF102030u);
    EXPECT_EQ(At(*image, 1, 2), 0x80FFFFFFu);  // the white corner is brighter where both reach
    // Neither lit pixel reaches (4, 0) or (4, 3) in one pass, so these become opaque black rather
    // than keeping alpha 0.
    EXPECT_EQ(At(*image, 4, 0), 0xFF000000u);
    EXPECT_EQ(At(*image, 4, 3), 0xFF000000u);
    // (4, 0) is two columns from the lit pixel's neighbourhood edge, so a second pass carries the
    // colour there.
    LevelShot::Dilate(*image, 1);
    EXPECT_EQ(At(*image, 4, 0), 0xFF102030u);
}

// The 3x3 dilation done the plain way, each neighbourhood in row order, the first of the brightest kept.
void DilateByNeighbourhood(ImageLib::Image& image, int passes)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // Alpha is ignored, so colours that differ only in alpha tie; the three weights add up to
    // 65535.
    const auto brightness = [](uint32_t p) {
        return ((p >> 16) & 0xFFu) * 19595u + ((p >> 8) & 0xFFu) * 38469u + (p & 0xFFu) * 7471u;
    };
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass reads a snapshot of the previous pass; reading pixels already overwritten in
        // this pass would let a colour travel more than one pixel per pass.
        const std::vector<uint32_t> source(image.GetBits(), image.GetBits() + static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Starting from opaque black at brightness 0 and comparing with a strict > means
                // an all-dark neighbourhood of any alpha yields 0xFF000000, and among equally
                // bright pixels the first in row order is kept.
                uint32_t best = 0xFF000000u;
                uint32_t bestBrightness = 0;
                // Clamping to the image gives edge pixels, and images one pixel wide or high,
                // fewer neighbours.
                for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                    for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                        const uint32_t p = source[static_cast<size_t>(ny * w + nx)];
                        if (brightness(p) > bestBrightness) {
                            bestBrightness = brightness(p);
                            best = p;
                        }
                    }
                image.GetBits()[static_cast<size_t>(y * w + x)] = best;
            }
    }
}

TEST(LevelShotPixels, DilationMatchesTheNeighbourhoodFormulaWithTiesAndEdges)
{
    // Few colours of equal brightness (differing in alpha only, or the same grey), so that ties are common;
    // sizes down to a single row and column.
    const uint32_t palette[] = {0x00000000u, 0x80000000u, 0xFF404040u, 0x10404040u, 0xFF00FF00u, 0x2000FF00u,
                                0xFFFFFFFFu, 0x40808080u};
    // A fixed seed makes the random fixtures the same on every run.
    uint32_t seed = 12345u;
    for (const auto& [w, h, passes] : {std::tuple{1, 1, 1}, {1, 7, 2}, {9, 1, 3}, {2, 2, 1}, {17, 11, 1},
                                        {33, 20, 5}, {64, 48, 2}}) {
        auto fast = Picture(w, h, 0);
        // The top four bits choose black in 10 of 16 draws; otherwise the bits from 8 upward pick
        // a palette entry.
        for (int i = 0; i < w * h; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Mostly black, as a level's picture is.
            fast->GetBits()[i] = (seed >> 28) < 10 ? 0u : palette[(seed >> 8) % std::size(palette)];
        }
        auto plain = Picture(w, h, 0);
        std::copy_n(fast->GetBits(), w * h, plain->GetBits());
        LevelShot::Dilate(*fast, passes);
        DilateByNeighbourhood(*plain, passes);
        // The assertion stops at the first size that differs, and its message names the size and
        // the pass count.
        ASSERT_TRUE(std::equal(fast->GetBits(), fast->GetBits() + w * h, plain->GetBits()))
            << w << "x" << h << ", " << passes << " passes";
    }
}

TEST(LevelShotPixels, ShrinkAveragesEachBlockAndJoinPlacesTilesWithoutGaps)
{
    auto image = Picture(16, 8, 0x00000000u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            At(*image, x, y) = (x + y) % 2 ? 0x00FF8040u : 0x00000000u;
    At(*image, 15, 7) = 0x00400000u;
    const auto small = LevelShot::Shrink(*image);
    ASSERT_EQ(small->GetWidth(), 2);
    ASSERT_EQ(small->GetHeight(), 1);
    // The averages truncate: 32 of the 64 pixels at 0xFF average to 0x7F, 0x80 to 0x40 and 0x40 to
    // 0x20. The single 0x40 among 64 pixels in the right block gives 0x01. The result is opaque
    // even though every input alpha is 0.
    EXPECT_EQ(small->GetBits()[0], 0xFF7F4020u);
    EXPECT_EQ(small->GetBits()[1], 0xFF010000u);

    // Tiles are taken in row order. Column widths come from the first row (3 and 1) and row
    // heights from the first column (2 and 1), which gives a 4 x 3 result.
    std::vector<std::unique_ptr<ImageLib::Image>> tiles;
    tiles.push_back(Picture(3, 2, 0xFF000001u));
    tiles.push_back(Picture(1, 2, 0xFF000002u));
    tiles.push_back(Picture(3, 1, 0xFF000003u));
    tiles.push_back(Picture(1, 1, 0xFF000004u));
    const auto joined = LevelShot::JoinTiles(tiles, 2, 2);
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->GetWidth(), 4);
    ASSERT_EQ(joined->GetHeight(), 3);
    EXPECT_EQ(At(*joined, 2, 1), 0xFF000001u);
    EXPECT_EQ(At(*joined, 3, 0), 0xFF000002u);
    EXPECT_EQ(At(*joined, 0, 2), 0xFF000003u);
    EXPECT_EQ(At(*joined, 3, 2), 0xFF000004u);
    // Three tiles cannot fill a 2 x 2 grid, so JoinTiles returns a value that tests false.
    tiles.pop_back();
    EXPECT_FALSE(LevelShot::JoinTiles(tiles, 2, 2));
}

TEST(LevelShotPixels, FitWithinKeepsTheAspectShrinkingOrGrowing)
{
    struct Case {
        int Width, Height, FitWidth, FitHeight;
    };
    // The longest side becomes 256 and the aspect is kept: 245 x 95 grows to 256 x 95 * 256 / 245,
    // about 99.3, which gives 99. 100 x 400 shrinks to 64 x 256, and a one-pixel-wide picture
    // stays one pixel wide.
    const Case cases[] = {{512, 128, 256, 64}, {245, 95, 256, 99}, {100, 400, 64, 256}, {256, 256, 256, 256},
                          {1, 300, 1, 256}};
    for (const Case& c : cases) {
        const auto fitted = LevelShot::FitWithin(*Picture(c.Width, c.Height, 0xFF204060u), 256);
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->GetWidth(), c.FitWidth) << c.Width << "x" << c.Height;
        EXPECT_EQ(fitted->GetHeight(), c.FitHeight) << c.Width << "x" << c.Height;
        // A plain picture stays plain: the weights of each pixel add up to one.
        EXPECT_EQ(fitted->GetBits()[fitted->GetWidth() * fitted->GetHeight() - 1], 0xFF204060u);
    }
    // Halving averages pairs of pixels.
    auto stripes = Picture(512, 2, 0xFF000000u);
    // Even columns are 0xC8 (200) and odd ones black, so each halved pixel averages 200 and 0 into
    // 100, which is 0x64.
    for (int x = 0; x < 512; x += 2) {
        At(*stripes, x, 0) = 0xFFC8C8C8u;
        At(*stripes, x, 1) = 0xFFC8C8C8u;
    }
    const auto half = LevelShot::FitWithin(*stripes, 256);
    ASSERT_EQ(half->GetWidth(), 256);
    EXPECT_EQ(half->GetBits()[0], 0xFF646464u);
}

TEST_F(LevelShotBounds, MaskIsTheInsideOfTheClosedLinesWidenedAndAlphaFollowsIt)
{
    // Physics::Lines is global, so it is saved here and put back at the end of the test.
    const std::vector<Physics::SLineSource> oldLines = Physics::Lines;
    Physics::Lines.clear();
    Physics::SLineSource outer;
    outer.Points = {{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}};
    Physics::SLineSource hole;
    hole.Points = {{-200, -200}, {200, -200}, {200, 200}, {-200, 200}};
    Physics::SLineSource open;
    open.IsClosed = false;
    open.Points = {{-900, 900}, {900, 900}, {900, 800}};
    // The hole square lies inside the outer square; the open line is marked IsClosed = false.
    Physics::Lines = {outer, hole, open};
    Physics::gCollisionBounds = BBox(-1000, -1000, 1000, 1000);
    LevelShot::SMapTransform transform;
    LevelShot::GetMapTransform(&transform);
    std::vector<uint8_t> mask = LevelShot::MakeMask(256, 256, transform);
    auto byteAt = [&](int x, int y) { return mask[static_cast<size_t>(y * 256 + x)]; };
    // The margin of 128 units is 14 pixels of 256 over 2256 units; the hole's inverted back.
    EXPECT_EQ(byteAt(5, 5), 0);
    EXPECT_EQ(byteAt(40, 40), 255);
    EXPECT_EQ(byteAt(128, 128), 0);
    LevelShot::WidenMask(mask, 256, 256);
    EXPECT_EQ(byteAt(0, 0), 0);
    EXPECT_EQ(byteAt(40, 40), 255);
    EXPECT_EQ(byteAt(128, 128), 0);
    // The edge is softened: values between on both sides of the inner line.
    int between = 0;
    // The hole edge at x = -200 falls near pixel (1128 - 200) / 8.8125, about 105, so this scan of
    // row 128 crosses it.
    for (int x = 100; x < 128; ++x)
        between += byteAt(x, 128) > 0 && byteAt(x, 128) < 255 ? 1 : 0;
    EXPECT_GE(between, 2);

    auto image = Picture(256, 256, 0xFF000000u);
    At(*image, 40, 40) = 0xFF060606u;  // just bright enough
    At(*image, 41, 40) = 0xFF050505u;
    At(*image, 5, 5) = 0xFFFFFFFFu;
    LevelShot::ApplyMask(*image, mask);
    // Brightness decides the alpha. 0x060606 reaches the threshold and gets 178, while 0x050505,
    // one step darker, gets 127 where the mask is full. The white pixel at (5, 5) also gets 178,
    // and black (6, 5) gets 0.
    EXPECT_EQ(At(*image, 40, 40) >> 24, 178u);
    EXPECT_EQ(At(*image, 41, 40) >> 24, 127u);
    EXPECT_EQ(At(*image, 5, 5) >> 24, 178u);
    EXPECT_EQ(At(*image, 6, 5) >> 24, 0u);
    // Only the alpha byte is written; the colour bits are kept.
    EXPECT_EQ(At(*image, 41, 40) & 0xFFFFFFu, 0x050505u);
    Physics::Lines = oldLines;
}

TEST(LevelShotPixels, AScreenThatIsNoSoftwareImageIsRefused)
{
    KitTest::ReportRecorder reports;
    // A RecordingImage is not a software image, so CopyScreenTile refuses it and raises one
    // report.
    KitTest::RecordingImage hardware(800, 600);
    EXPECT_FALSE(LevelShot::CopyScreenTile(&hardware, 800, 600));
    EXPECT_EQ(KitTest::ReportRecorder::Messages(),
              std::vector<std::string>{"Level shots can only be captured in sofware mode"});
    Kit::MemoryImage software;
    software.Create(16, 8);
    software.GetBits()[3] = 0xFF123456u;
    // Index 3 is pixel (3, 0) both in the 16-wide screen and in the 8-wide tile, so the copy keeps
    // it in place.
    const auto tile = LevelShot::CopyScreenTile(&software, 8, 8);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->GetBits()[3], 0xFF123456u);
    // The software copy adds no report to the one from the refused screen.
    EXPECT_EQ(KitTest::ReportRecorder::Messages().size(), 1u);
}

TEST(LevelShotPixels, NamesThatWouldWriteOutsideTheLevelsFolderAreRefused)
{
    // Names that contain a path separator, are "..", or are empty are refused; characters a shell
    // would treat specially are accepted.
    for (const char* name : {"../x", "a/b", "a\\b", "..", ""})
        EXPECT_FALSE(LevelShot::IsSafeLevelName(name)) << name;
    for (const char* name : {"level01", "a&b;touch x", "x.y", "$(id)"})
        EXPECT_TRUE(LevelShot::IsSafeLevelName(name)) << name;
}

// The program with "-shots" over a list of a wide level, one without a map, names that a command line would
// have run or that lead out of the folder: it photographs, writes and quits by itself.
TEST(LevelShotRunThread, ShotsOfTheListLevelsAreWrittenAndTheProgramQuits)
{
    KitTest::GameHarness game;
    GameTest::WriteMinimalGame(game);
    // The same 1700 x 500 wall as the first bounds case, so each map becomes a 3 x 2 grid of six
    // tiles.
    const std::string wide =
        "Spheres = {},\n"
        "Splines = { { Name = 'coll_wall', Lines = { { {-850,-250,0}, {850,-250,0}, {850,250,0}, "
        "{-850,250,0}, Ids = {1,1,1,1} } } } }\n";
    for (const char* level : {"t_wide", "t_nomap", "a&b;touch x"})
        game.WriteData(std::string("levels/") + level + ".ld", wide);
    game.WriteData("level_shot_tweaks.lua", GameTest::RepositoryData("level_shot_tweaks.lua"));
    // 't_nomap' is flagged NoMap and gets no thumbnail; '../x' is refused with a log line;
    // 'a&b;touch x' is written under its literal name.
    game.WriteData("level_list.lua", "'t_wide', { Name = 't_nomap', NoMap = true }, '../x', 'a&b;touch x',\n");
    // The program must end by itself before this cap; the test checks this below with Updates() <
    // 3000.
    game.SetUpdateLimit(3000);
    EXPECT_EQ(game.Run({"-shots"}), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    const std::string log = game.Log();
    // Shot u is logged at column (u - 1) % 3 and row (u - 1) / 3; for example, u = 4 gives (0x1).
    for (int u = 1; u <= 6; ++u) {
        const std::string line = "Shot " + std::to_string(u) + "(" + std::to_string((u - 1) % 3) + "x" +
                                 std::to_string((u - 1) / 3) + ") of (3x2)\n";
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }
    // Shot numbers never go past the six tiles of the 3 x 2 grid.
    EXPECT_EQ(log.find("Shot 7("), std::string::npos);
    EXPECT_NE(log.find("'../x' would write outside levels/"), std::string::npos) << log;
    EXPECT_LT(game.Updates(), 3000);

    const fs::path levels = game.DataFolder() / "levels";
    EXPECT_FALSE(fs::exists(levels / "t_nomap.tga"));
    EXPECT_FALSE(fs::exists(game.DataFolder() / "x.tga"));
    EXPECT_FALSE(fs::exists(game.DataFolder() / "x"));
    EXPECT_TRUE(fs::exists(levels / "a&b;touch x.tga"));
    // No file in the levels folder is left with a .new extension after the run.
    for (const fs::directory_entry& entry : fs::directory_iterator(levels))
        EXPECT_NE(entry.path().extension(), ".new") << entry.path();
    const auto thumbnail = ImageLib::GetTGAImage((levels / "t_wide.tga").string());
    ASSERT_TRUE(thumbnail);
    // 1956 x 756 fitted within 256: 256 x 99.
    EXPECT_EQ(thumbnail->GetWidth(), 256);
    EXPECT_EQ(thumbnail->GetHeight(), 99);
    // Every pixel's alpha must follow its brightness: 178 at or above the threshold, at most 127
    // below it.
    int inside = 0;
    for (int i = 0; i < thumbnail->GetWidth() * thumbnail->GetHeight(); ++i) {
        const uint32_t p = thumbnail->GetBits()[i];
        const uint32_t alpha = p >> 24;
        if (LevelShot::Brightness(p) >= LevelShot::kBrightThreshold)
            EXPECT_EQ(alpha, 178u) << i;
        else
            EXPECT_LE(alpha, 127u) << i;
        inside += alpha == 127 ? 1 : 0;
    }
    // Inside the wall many dim pixels carry the full-mask alpha of 127, while the top-left pixel
    // lies in the margin and gets 0.
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(thumbnail->GetBits()[0] >> 24, 0u);
}

}  // namespace
