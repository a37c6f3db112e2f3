// Level thumbnails: the tile walk over each list level, the in-memory tile steps (dilation, shrink, join,
// fit), the see-through mask from the collision lines, and the write through a temporary file.
#include "space/flow/level_thumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "framework/app/kit_app_base.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/flow/board.h"
#include "space/flow/game_context.h"
#include "space/flow/level_list.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/tweak_value.h"
#include "space/world/animation.h"
#include "space/world/concave_poly.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/track_line.h"
#include "space/world/type_flags.h"

namespace LevelShot {

// Makes one thumbnail for each level of the level list by moving the view over the level in a grid
// of tiles, copying each drawn tile from a software-rendered screen and building the picture in
// memory. Each Capture call advances SState's Counter: a tile is framed in one call and copied in
// the next, and NextLevel loads the next level that has a map. Finish joins the shrunk tiles, fits
// them into kThumbnailSide, sets alpha from a mask filled from the closed collision lines and
// writes the file. Before each tile is averaged down by kShrink, gLevelShotMaximize dilation
// passes widen its bright detail; RegisterTweaks exposes that count as a tweak. All progress lives
// in a function-local SState that ResetState clears, and the application shuts down when the list
// runs out or a tile cannot be copied.
int gLevelShotMaximize = 5;

namespace {

// Units of margin around the collision bounds.
constexpr float kMargin = 128.0f;
// Most samples taken along one collision line for the mask; a line that would need more is left out.
constexpr float kMaxSamplesPerLine = 1.0e6f;
// The mask's widening steps, and the smoothing passes after it.
constexpr uint8_t kWidenSteps[] = {128, 64, 32};
constexpr int kSmoothPasses = 2;

void ReportFailedCheck(int line, const char* condition)
{
    // The caller's __LINE__ comes in as the line, so each report points at the step that failed.
    ReportError("Failed check at '%s' line %d\r\nCondition: %s", "level_shot", line, condition);
}

// Only solid level geometry is drawn while tiles are taken.
class CVisibilityFilter : public Animation::IVisibilityFilter {
public:
    virtual ~CVisibilityFilter() = default;
    // A null entity counts as not visible, as does any entity without the solid type flag.
    bool IsVisible(Scene::CEntity* entity) override { return entity && (entity->GetTypeFlags() & ETF_Solid) != 0; }
};
// A global, so its address stays valid after Capture stores it in Animation::gVisibilityFilter.
// ResetState removes it from there.
CVisibilityFilter gFilter;

struct SState {
    int Counter = 0;    // 0 frames the first tile; 1..cols x rows: tile Counter - 1 is on the screen
    int NextIndex = 0;  // the next list entry to photograph
    // Stays false until the first NextLevel. Until then a Capture call only starts the walk.
    bool Started = false;
    // Once set, every later Capture returns at once.
    bool Refused = false;
    // Name of the level being photographed. WriteThumbnail uses it as the file name.
    std::string Level;
    // Shrunk tiles in row-major order. Finish needs exactly Cols x Rows of them.
    std::vector<std::unique_ptr<ImageLib::Image>> Tiles;
};

SState& State()
{
    // Created on first use and kept for the whole run.
    static SState state;
    return state;
}

int RoundUpTo8(int value)
{
    // Rounds up to a multiple of 8, so 1 and 8 give 8 and 9 gives 16.
    return (value + 7) / 8 * 8;
}

uint32_t Channel(uint32_t argb, int shift)
{
    // For a 0xAARRGGBB pixel, shift 24 gives alpha, 16 red, 8 green and 0 blue.
    return (argb >> shift) & 0xFFu;
}

// The tile on the screen: the screen's pixels, cut to the last column's width and the last row's height.
std::unique_ptr<ImageLib::Image> CopyTile(Kit::MemoryImage& screen, int width, int height)
{
    // Rows are read with the screen's own width as the stride. Parts of the tile beyond the screen
    // are not copied, and neither is anything when the screen has no bits.
    const int sw = screen.GetWidth();
    const int sh = screen.GetHeight();
    const uint32_t* bits = screen.GetBits();
    auto tile = std::make_unique<ImageLib::Image>(width, height);
    if (!bits)
        return tile;
    for (int y = 0; y < std::min(height, sh); ++y)
        std::copy_n(bits + static_cast<size_t>(y) * static_cast<size_t>(sw), std::min(width, sw),
                    tile->GetBits() + static_cast<size_t>(y) * static_cast<size_t>(width));
    return tile;
}

// The joined, fitted and masked thumbnail of the current level, written; then the next level.
void Finish(CBoard* board)
{
    SState& s = State();
    // The grid is worked out again from the current bounds. It must give the same Cols x Rows that
    // Capture used, or JoinTiles refuses the tiles.
    const SShotGrid grid = GetShotGrid(GetShotBounds());
    std::unique_ptr<ImageLib::Image> joined = JoinTiles(s.Tiles, grid.Cols, grid.Rows);
    // The tiles are freed as soon as they are joined, before the fit and mask allocate more.
    s.Tiles.clear();
    std::unique_ptr<ImageLib::Image> thumbnail = joined ? FitWithin(*joined, kThumbnailSide) : nullptr;
    if (!thumbnail) {
        ReportFailedCheck(__LINE__, "JoinTiles(tiles) && FitWithin(joined, 256)");
    } else {
        SMapTransform transform;
        GetMapTransform(&transform);
        // The mask is sized to the fitted thumbnail, and the transform maps world coordinates onto
        // the thumbnail's side.
        std::vector<uint8_t> mask = MakeMask(thumbnail->GetWidth(), thumbnail->GetHeight(), transform);
        WidenMask(mask, thumbnail->GetWidth(), thumbnail->GetHeight());
        ApplyMask(*thumbnail, mask);
        if (!WriteThumbnail(s.Level, *thumbnail))
            ReportFailedCheck(__LINE__, "WriteThumbnail(levels/<name>.tga)");
    }
    // Runs after a failure too, so one bad level does not stop the walk over the list.
    NextLevel(board);
}

}  // namespace

void RegisterTweaks()
{
    // The tweak holds the variable's address, so a changed value is used by the next Dilate.
    RegisterTweak("LevelShotMaximize", Tweak::CreateTweakValue(&gLevelShotMaximize), TweakRegistry());
}

BBox GetShotBounds()
{
    // Rounding min up and max down keeps the bounds on whole units inside the margin: minX 10.3
    // gives ceil(-117.7) = -117, and maxX 500.6 gives floor(628.6) = 628.
    const BBox& c = Physics::gCollisionBounds;
    return BBox(std::ceil(c.minX - kMargin), std::ceil(c.minY - kMargin), std::floor(c.maxX + kMargin),
                std::floor(c.maxY + kMargin));
}

SShotGrid GetShotGrid(const BBox& bounds)
{
    SShotGrid grid;
    grid.Bounds = bounds;
    // Bounds of a level without lines are inverted or empty: one tile still frames its origin.
    const float width = std::clamp(bounds.maxX - bounds.minX, 1.0f, 1.0e6f);
    const float height = std::clamp(bounds.maxY - bounds.minY, 1.0f, 1.0e6f);
    grid.Width = static_cast<int>(width);
    grid.Height = static_cast<int>(height);
    // Ceiling division: a width of 2.5 tile widths gives 3 columns, the last of them covering half
    // a tile.
    grid.Cols = std::max(1, (grid.Width + kTileWidth - 1) / kTileWidth);
    grid.Rows = std::max(1, (grid.Height + kTileHeight - 1) / kTileHeight);
    // The leftover of the last column is rounded up to a multiple of 8 and kept between kShrink
    // and a full tile. A leftover of 101 becomes 104, and a tiny one still keeps at least one
    // pixel after Shrink.
    grid.LastColWidth = std::clamp(RoundUpTo8(grid.Width - (grid.Cols - 1) * kTileWidth), kShrink, kTileWidth);
    grid.LastRowHeight = std::clamp(RoundUpTo8(grid.Height - (grid.Rows - 1) * kTileHeight), kShrink, kTileHeight);
    return grid;
}

void GetMapTransform(SMapTransform* target)
{
    if (!target) {
        ReportFailedCheck(__LINE__, "st");
        return;
    }
    const BBox bounds = GetShotBounds();
    // The longer side sets the scale, as it does in FitWithin, so the aspect is kept. A 1000 x 500
    // area fills the full side across and half of it down.
    const float side = std::max(bounds.maxX - bounds.minX, bounds.maxY - bounds.minY);
    target->Origin = Vector2(bounds.minX, bounds.minY);
    // An empty or inverted area gives scale 0, which puts every point on the origin.
    target->Scale = side > 0.0f ? static_cast<float>(kThumbnailSide) / side : 0.0f;
}

uint32_t Brightness(uint32_t argb)
{
    // The weights add up to 65535, so brightness runs from 0 for black to 255 * 65535 for white.
    // Alpha does not count.
    return Channel(argb, 16) * 19595u + Channel(argb, 8) * 38469u + Channel(argb, 0) * 7471u;
}

void Dilate(ImageLib::Image& image, int passes)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // An empty image, like a pass count of 0 or less, is left untouched.
    if (w <= 0 || h <= 0)
        return;
    // A pass takes, for each pixel, the brightest of its 3x3 neighbourhood, the first in row order among
    // equals, and opaque black where all are black. That is the brightest of the three row-wise brightest
    // above, at and below (the first row among equals), so each pass runs as a row step and a column step
    // over brightness computed once per pixel: 4 comparisons a pixel instead of 9 brightness sums.
    const size_t width = static_cast<size_t>(w);
    // The three buffers are allocated once and reused by every pass.
    const size_t count = width * static_cast<size_t>(h);
    std::vector<uint32_t> brightness(count);
    std::vector<uint32_t> rowBest(count);
    std::vector<uint32_t> rowBrightness(count);
    uint32_t* bits = image.GetBits();
    // The first of the brightest of up to three candidates (a, b, c in order; an edge repeats one).
    const auto firstBrightest = [](const uint32_t* b, size_t i0, size_t i1, size_t i2) {
        size_t i = i0;
        if (b[i1] > b[i])
            i = i1;
        if (b[i2] > b[i])
            i = i2;
        return i;
    };
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < count; ++i)
            brightness[i] = Brightness(bits[i]);
        for (size_t row = 0; row < count; row += width) {
            const size_t last = row + width - 1;
            for (size_t i = row; i <= last; ++i) {
                // At a row's ends the pixel itself stands in for the missing neighbour, so edge
                // pixels compare only two real candidates.
                const size_t at = firstBrightest(brightness.data(), i == row ? i : i - 1, i, i == last ? i : i + 1);
                rowBest[i] = bits[at];
                rowBrightness[i] = brightness[at];
            }
        }
        for (size_t row = 0; row < count; row += width) {
            // The first and last rows use an offset of 0, so the row itself stands in for the row
            // above or below.
            const size_t above = row == 0 ? 0 : width;
            const size_t below = row + width == count ? 0 : width;
            for (size_t i = row; i < row + width; ++i) {
                const size_t at = firstBrightest(rowBrightness.data(), i - above, i, i + below);
                // Where the whole neighbourhood has zero brightness, the result is opaque black
                // whatever alphas the pixels had.
                bits[i] = rowBrightness[at] != 0 ? rowBest[at] : 0xFF000000u;
            }
        }
    }
}

std::unique_ptr<ImageLib::Image> Shrink(const ImageLib::Image& image)
{
    // Integer division drops any columns or rows beyond a whole number of blocks.
    const int w = image.GetWidth() / kShrink;
    const int h = image.GetHeight() / kShrink;
    auto out = std::make_unique<ImageLib::Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t sum[3] = {};
            for (int by = 0; by < kShrink; ++by)
                for (int bx = 0; bx < kShrink; ++bx) {
                    const uint32_t p = image.GetBits()[static_cast<size_t>(y * kShrink + by) * static_cast<size_t>(image.GetWidth()) +
                                                       static_cast<size_t>(x * kShrink + bx)];
                    sum[0] += Channel(p, 16);
                    sum[1] += Channel(p, 8);
                    sum[2] += Channel(p, 0);
                }
            constexpr uint32_t kBlock = kShrink * kShrink;
            // Each channel is the truncated block average, and alpha is always set to opaque.
            out->GetBits()[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                0xFF000000u | (sum[0] / kBlock) << 16 | (sum[1] / kBlock) << 8 | sum[2] / kBlock;
        }
    return out;
}

std::unique_ptr<ImageLib::Image> JoinTiles(const std::vector<std::unique_ptr<ImageLib::Image>>& tiles, int cols,
                                           int rows)
{
    // Any wrong count, or a single missing tile below, makes the join fail as a whole.
    if (cols <= 0 || rows <= 0 || tiles.size() != static_cast<size_t>(cols) * static_cast<size_t>(rows))
        return nullptr;
    for (const auto& tile : tiles)
        if (!tile)
            return nullptr;
    std::vector<int> left(static_cast<size_t>(cols) + 1, 0);
    std::vector<int> top(static_cast<size_t>(rows) + 1, 0);
    // Column widths come from the first row's tiles and row heights from the first column's tiles.
    // With widths W and 104 in the first row, left becomes {0, W, W + 104}.
    for (int c = 0; c < cols; ++c)
        left[static_cast<size_t>(c) + 1] = left[static_cast<size_t>(c)] + tiles[static_cast<size_t>(c)]->GetWidth();
    for (int r = 0; r < rows; ++r)
        top[static_cast<size_t>(r) + 1] =
            top[static_cast<size_t>(r)] + tiles[static_cast<size_t>(r) * static_cast<size_t>(cols)]->GetHeight();
    const int width = left.back();
    const int height = top.back();
    if (width <= 0 || height <= 0)
        return nullptr;
    auto out = std::make_unique<ImageLib::Image>(width, height);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const ImageLib::Image& tile = *tiles[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)];
            // A tile larger than its column or row is cropped to it. A smaller tile leaves the
            // rest of its cell unwritten.
            const int cw = std::min(tile.GetWidth(), left[static_cast<size_t>(c) + 1] - left[static_cast<size_t>(c)]);
            const int ch = std::min(tile.GetHeight(), top[static_cast<size_t>(r) + 1] - top[static_cast<size_t>(r)]);
            for (int y = 0; y < ch; ++y)
                std::copy_n(tile.GetBits() + static_cast<size_t>(y) * static_cast<size_t>(tile.GetWidth()), cw,
                            out->GetBits() + static_cast<size_t>(top[static_cast<size_t>(r)] + y) * static_cast<size_t>(width) +
                                static_cast<size_t>(left[static_cast<size_t>(c)]));
        }
    return out;
}

namespace {

// One output cell's share of each source cell along an axis: (first source index, weights).
struct SSpan {
    int First = 0;
    std::vector<double> Weights;
};

// The source cells each of `outSize` cells covers when `inSize` cells are stretched over them, with the
// covered part of each as its weight (the weights of a cell add up to 1).
std::vector<SSpan> Spans(int inSize, int outSize)
{
    // For 5 cells onto 2, step is 2.5. Cell 0 covers sources 0, 1 and 2 with weights 0.4, 0.4 and
    // 0.2, and cell 1 covers sources 2, 3 and 4 with 0.2, 0.4 and 0.4.
    std::vector<SSpan> spans(static_cast<size_t>(outSize));
    const double step = static_cast<double>(inSize) / static_cast<double>(outSize);
    for (int o = 0; o < outSize; ++o) {
        const double from = o * step;
        const double to = (o + 1) * step;
        SSpan& span = spans[static_cast<size_t>(o)];
        // The min keeps First inside the source when floating-point rounding puts `from` on
        // inSize.
        span.First = std::min(inSize - 1, static_cast<int>(std::floor(from)));
        for (int i = span.First; i < inSize && i < to; ++i) {
            // Partial coverage at both ends of a cell makes its weights fractional. The max(0.0,
            // …) keeps a rounding slip from giving a negative weight.
            const double cover = std::min<double>(to, i + 1) - std::max<double>(from, i);
            span.Weights.push_back(std::max(0.0, cover) / step);
        }
    }
    return spans;
}

}  // namespace

std::unique_ptr<ImageLib::Image> FitWithin(const ImageLib::Image& image, int side)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (w <= 0 || h <= 0 || side <= 0)
        return nullptr;
    // The longer side becomes `side`: 1000 x 500 into 256 scales by 0.256 to 256 x 128. A smaller
    // image is enlarged the same way.
    const double scale = static_cast<double>(side) / static_cast<double>(std::max(w, h));
    // Each side is at least 1 and at most `side`, even when rounding would give 0, as for a very
    // thin strip.
    const int nw = std::clamp(static_cast<int>(std::lround(w * scale)), 1, side);
    const int nh = std::clamp(static_cast<int>(std::lround(h * scale)), 1, side);
    const std::vector<SSpan> xs = Spans(w, nw);
    const std::vector<SSpan> ys = Spans(h, nh);
    // Horizontal pass into four channel planes, then the vertical pass into the picture.
    std::vector<double> rowsOut(static_cast<size_t>(nw) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < nw; ++x) {
            double acc[4] = {};
            const SSpan& span = xs[static_cast<size_t>(x)];
            for (size_t k = 0; k < span.Weights.size(); ++k) {
                const uint32_t p = image.GetBits()[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(span.First) + k];
                // Plane c holds alpha for c = 0, then red, green and blue.
                for (int c = 0; c < 4; ++c)
                    acc[c] += span.Weights[k] * Channel(p, 24 - 8 * c);
            }
            std::copy_n(acc, 4, rowsOut.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4));
        }
    auto out = std::make_unique<ImageLib::Image>(nw, nh);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            double acc[4] = {};
            const SSpan& span = ys[static_cast<size_t>(y)];
            for (size_t k = 0; k < span.Weights.size(); ++k) {
                const size_t at = ((static_cast<size_t>(span.First) + k) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4;
                for (int c = 0; c < 4; ++c)
                    acc[c] += span.Weights[k] * rowsOut[at + static_cast<size_t>(c)];
            }
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c)
                p |= static_cast<uint32_t>(std::clamp(std::lround(acc[c]), 0L, 255L)) << (24 - 8 * c);
            out->GetBits()[static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)] = p;
        }
    return out;
}

std::vector<uint8_t> MakeMask(int width, int height, const SMapTransform& transform)
{
    // The mask starts with every value at 0. A non-positive size gives an empty or all-zero mask.
    std::vector<uint8_t> mask(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0);
    if (width <= 0 || height <= 0)
        return mask;
    const BBox& c = Physics::gCollisionBounds;
    // Samples every two output pixels' worth of world distance, measured on the collision bounds
    // without the margin.
    const float step = 2.0f * std::max(c.maxX - c.minX, c.maxY - c.minY) / static_cast<float>(std::max(width, height));
    if (!(step > 0.0f) || !std::isfinite(step))
        return mask;
    std::vector<Vector2> polygon;
    for (const Physics::SLineSource& line : Physics::Lines) {
        if (!line.IsClosed || line.Points.size() < 3)
            continue;
        CTrackLine track;
        track.Closed = true;
        for (const Vector2& p : line.Points)
            track.Points.push_back({p.x, p.y, 0.0f, 0.0f});
        track.UpdateLengths();
        // Written as a negated test so that a NaN length is skipped as well as one needing too
        // many samples.
        if (!(track.TotalLength / step < kMaxSamplesPerLine))
            continue;
        polygon.clear();
        for (float d = 0.0f; d < track.TotalLength; d += step) {
            const Vector2 p = track.GetPointAt(d);
            // World y is flipped because image rows run downward, matching Capture's rows counted
            // down from maxY.
            polygon.emplace_back((p.x - transform.Origin.x) * transform.Scale,
                                 static_cast<float>(height) - (p.y - transform.Origin.y) * transform.Scale + 0.5f);
        }
        // Every closed line is filled into the same mask in turn.
        ConcavePoly::FillInvert(polygon.data(), static_cast<int>(polygon.size()), mask.data(), width, height);
    }
    return mask;
}

void WidenMask(std::vector<uint8_t>& mask, int width, int height)
{
    // Masks under 3 x 3 pixels, or with a size that does not match, are left as they are.
    if (width < 3 || height < 3 || mask.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    auto at = [width](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x); };
    std::vector<uint8_t> source;
    // Each step works from a copy of the mask, so one step widens by exactly one pixel ring.
    for (const uint8_t value : kWidenSteps) {
        source = mask;
        for (int y = 1; y < height - 1; ++y)
            for (int x = 1; x < width - 1; ++x) {
                const uint8_t around = source[at(x - 1, y)] | source[at(x + 1, y)] | source[at(x, y - 1)] | source[at(x, y + 1)];
                // Around a 255 region, step 128 marks the first ring, step 64 the next and step 32
                // the third. Border pixels never change.
                if (source[at(x, y)] < value && around > value)
                    mask[at(x, y)] = value;
            }
    }
    // Every marked ring becomes 255, giving a solid band about three pixels wide around each
    // filled area.
    for (uint8_t& byte : mask)
        if (byte != 0)
            byte = 255;
    // Each pass replaces a pixel with the average of itself and its four neighbours, read from a
    // copy, which softens the band's edge.
    for (int pass = 0; pass < kSmoothPasses; ++pass) {
        source = mask;
        for (int y = 1; y < height - 1; ++y)
            for (int x = 1; x < width - 1; ++x)
                mask[at(x, y)] = static_cast<uint8_t>((source[at(x, y)] + source[at(x - 1, y)] + source[at(x + 1, y)] +
                                                       source[at(x, y - 1)] + source[at(x, y + 1)]) / 5);
    }
}

void ApplyMask(ImageLib::Image& image, const std::vector<uint8_t>& mask)
{
    const size_t count = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight());
    for (size_t i = 0; i < count; ++i) {
        uint32_t& p = image.GetBits()[i];
        // Bright pixels get kBrightAlpha whatever the mask says. Other pixels get half the mask
        // value, so 255 gives 127, and pixels past the mask's end get 0.
        const uint32_t alpha = Brightness(p) >= kBrightThreshold ? kBrightAlpha : (i < mask.size() ? mask[i] / 2u : 0u);
        p = (p & 0xFFFFFFu) | alpha << 24;
    }
}

bool IsSafeLevelName(const std::string& name)
{
    // Rejects an empty name, either slash and any "..", so "a..b" is refused as well.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

bool WriteThumbnail(const std::string& name, const ImageLib::Image& image)
{
    if (!IsSafeLevelName(name))
        return false;
    std::error_code error;
    // The directory error is not checked here; a missing directory shows up as the failed write
    // below.
    std::filesystem::create_directories("levels", error);
    const std::string path = "levels/" + name + ".tga";
    // Writing to a ".new" file and renaming it means an existing thumbnail is only replaced once
    // the new file is complete.
    const std::string temp = path + ".new";
    if (!ImageLib::WriteTGAImage(temp, image)) {
        LogError("Cannot write the thumbnail '%s'\n", temp.c_str());
        return false;
    }
    std::filesystem::rename(temp, path, error);
    if (error) {
        LogError("Cannot replace the thumbnail '%s': %s\n", path.c_str(), error.message().c_str());
        // The leftover temporary file is removed when the rename fails.
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

void NextLevel(CBoard* board)
{
    SState& s = State();
    s.Started = true;
    s.Counter = 0;
    s.Tiles.clear();
    for (;;) {
        // Entries marked NoMap are skipped without a message. Unsafe names are skipped and logged.
        while (s.NextIndex < static_cast<int>(gLevelList.size())) {
            const SLevelListEntry& entry = gLevelList[static_cast<size_t>(s.NextIndex)];
            if (!entry.NoMap && IsSafeLevelName(entry.Name))
                break;
            if (!entry.NoMap)
                LogError("Level shots: the level name '%s' would write outside levels/; it gets no thumbnail\n",
                         entry.Name.c_str());
            ++s.NextIndex;
        }
        if (s.NextIndex >= static_cast<int>(gLevelList.size())) {
            if (Kit::gKitAppBase)
                Kit::gKitAppBase->Shutdown();
            return;
        }
        s.Level = gLevelList[static_cast<size_t>(s.NextIndex)].Name;
        // The index moves on before the load, so a level that fails is not tried again.
        ++s.NextIndex;
        board->SetPendingLevel(s.Level);
        // On success the walk goes on with the next Capture call, which frames the first tile.
        if (board->DoNextLevel(false))
            return;
        // A level that does not load gets no thumbnail; the next one is taken at once.
        ReportFailedCheck(__LINE__, "board->DoNextLevel(false)");
    }
}

std::unique_ptr<ImageLib::Image> CopyScreenTile(Kit::Image* screen, int width, int height)
{
    // Only a MemoryImage that is not a 3D display surface can be read pixel by pixel here.
    auto* memory = dynamic_cast<Kit::MemoryImage*>(screen);
    const auto* display = dynamic_cast<Kit::DDImage*>(screen);
    if (!memory || (display && display->mDDInterface && display->mDDInterface->Is3D())) {
        ReportFailedCheck(__LINE__, "Level shots can only be captured in sofware mode");
        return nullptr;
    }
    return CopyTile(*memory, width, height);
}

void Capture(CBoard* board, Kit::Graphics* g)
{
    SState& s = State();
    // With no board or graphics, or after a refused copy, the call does nothing.
    if (!board || !g || s.Refused)
        return;
    // Installed again on every call, so entities are filtered while any level is drawn for shots.
    Animation::gVisibilityFilter = &gFilter;
    if (!s.Started) {
        NextLevel(board);
        return;
    }
    const SShotGrid grid = GetShotGrid(GetShotBounds());
    const int total = grid.Cols * grid.Rows;
    const int col = s.Counter % grid.Cols;
    const int row = s.Counter / grid.Cols;
    // Frames tile Counter, counted left to right from minX and top to bottom from maxY. With 2
    // columns, Counter 3 gives column 1, row 1, centred 1.5 tiles in from each of those edges.
    const Vector2 view(grid.Bounds.minX + static_cast<float>(kTileWidth * col + kTileWidth / 2),
                       grid.Bounds.maxY - static_cast<float>(kTileHeight * row + kTileHeight / 2));
    // The level-shot view is drawn around the menu offset, which level loads leave at 0 otherwise.
    board->SetShotView(view);
    // The first call for a level only frames tile 0; nothing is on the screen to copy yet.
    if (s.Counter == 0) {
        s.Counter = 1;
        return;
    }
    if (s.Counter <= total) {
        const int shown = s.Counter - 1;
        const int shownCol = shown % grid.Cols;
        const int shownRow = shown / grid.Cols;
        LogLine("Shot %d(%dx%d) of (%dx%d)\n", s.Counter, shownCol, shownRow, grid.Cols, grid.Rows);
        // The last column and row use their reduced sizes from the grid.
        const int width = shownCol == grid.Cols - 1 ? grid.LastColWidth : kTileWidth;
        const int height = shownRow == grid.Rows - 1 ? grid.LastRowHeight : kTileHeight;
        std::unique_ptr<ImageLib::Image> tile = CopyScreenTile(g->mDestImage, width, height);
        if (!tile) {
            // Every later draw would be refused the same way: the run ends here.
            s.Refused = true;
            if (Kit::gKitAppBase)
                Kit::gKitAppBase->Shutdown();
            return;
        }
        Dilate(*tile, gLevelShotMaximize);
        // Dilating before the shrink widens bright detail so that the block average does not wash
        // it out.
        s.Tiles.push_back(Shrink(*tile));
        ++s.Counter;
        return;
    }
    // The counter is reset before Finish, which moves on to the next level.
    s.Counter = 0;
    Finish(board);
}

void ResetState()
{
    // Clears all progress and removes the filter. gLevelShotMaximize keeps its value.
    State() = SState();
    Animation::gVisibilityFilter = nullptr;
}

}  // namespace LevelShot
