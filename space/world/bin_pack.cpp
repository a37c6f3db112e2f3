// The atlas strip packer: four sort orders, ten perturbed tries each, the best fill ratio wins.
#include "space/world/bin_pack.h"

#include <algorithm>
#include <numeric>

#include "space/foundation/base/error_report.h"
#include "space/world/mwc_random.h"

namespace BinPack {

namespace {

// X and Y stay -1 until the rectangle is placed.
struct SRect {
    int X = -1;
    int Y = -1;
    int W = 0;
    int H = 0;
};

// A rectangle without width or height overlaps nothing; ranges are half-open.
bool Overlap(const SRect& a, const SRect& b)
{
    // Half-open ranges: a rectangle at x 0 of width 10 and another at x 10 touch but do not
    // overlap.
    if (a.W == 0 || a.H == 0 || b.W == 0 || b.H == 0)
        return false;
    return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

// The open height of a fresh strip, in pixels.
constexpr int kStripHeight = 100000;
// Four sort orders times ten tries gives 40 layouts per Pack call.
constexpr int kTriesPerOrder = 10;

class CPacker {
public:
    // The generator starts from the same state on every call, so the perturbed orders, and the
    // layout with them, repeat exactly.
    CPacker(int width, const std::vector<std::pair<int, int>>& sizes) : mWidth(width)
    {
        mRects.reserve(sizes.size());
        for (const auto& [w, h] : sizes)
            mRects.push_back({-1, -1, w, h});
        mRandom.X = 142;
        mRandom.C = 12008;
    }

    int Run(std::vector<std::pair<int, int>>& positions)
    {
        const int n = static_cast<int>(mRects.size());
        mBestPositions.assign(mRects.size(), {0, 0});
        for (int order = 0; order < 4; ++order) {
            std::vector<int> sorted(mRects.size());
            std::iota(sorted.begin(), sorted.end(), 0);
            // Equal keys keep their input order, so a layout is the same on every platform.
            std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return Before(order, a, b); });
            for (int t = 0; t < kTriesPerOrder; ++t) {
                mOrder = sorted;
                // Try 0 uses the sorted order as is; later tries swap each neighbouring pair with
                // even odds, walking left to right, so one item can travel several places.
                if (t >= 1)
                    for (int i = 0; i + 1 < n; ++i)
                        if ((mRandom.Next() & 0xFF) < 0x80)
                            std::swap(mOrder[i], mOrder[i + 1]);
                Try();
            }
        }
        positions = mBestPositions;
        int height = 0;
        for (size_t i = 0; i < mRects.size(); ++i)
            height = std::max(height, mBestPositions[i].second + mRects[i].H);
        return height;
    }

private:
    bool Before(int order, int a, int b) const
    {
        const SRect& ra = mRects[a];
        const SRect& rb = mRects[b];
        switch (order) {
        case 0:
            // Order 0 sorts by height then width, 1 by width, 2 by width plus height, 3 by area,
            // all largest first; area uses 64 bits against overflow.
            return ra.H != rb.H ? ra.H > rb.H : ra.W > rb.W;
        case 1:
            return ra.W > rb.W;
        case 2:
            return ra.W + ra.H > rb.W + rb.H;
        default:
            return static_cast<long long>(ra.W) * ra.H > static_cast<long long>(rb.W) * rb.H;
        }
    }

    void Try()
    {
        double area = 0;
        for (const SRect& r : mRects)
            area += static_cast<double>(r.W) * r.H;
        mFree.assign(1, {0, 0, mWidth, kStripHeight});
        PlaceRects();

        int used = 0;
        for (const SRect& r : mRects)
            used = std::max(used, r.Y + r.H);
        // Used strip area over rectangle area: 1 is a perfect fill. Width 100, used height 50 and
        // 4000 square pixels of rectangles score 1.25. Ties keep the earlier layout.
        const float score = static_cast<float>(static_cast<double>(used) * mWidth / area);
        if (score < mBestScore) {
            mBestScore = score;
            for (size_t i = 0; i < mRects.size(); ++i)
                mBestPositions[i] = {mRects[i].X, mRects[i].Y};
        }
        // The first rectangle always takes the single free rectangle's corner at (0, 0).
        CHECK(mRects[mOrder[0]].X == 0 && mRects[mOrder[0]].Y == 0);
    }

    void PlaceRects()
    {
        for (size_t i = 0; i < mOrder.size(); ++i) {
            SRect& k = mRects[mOrder[i]];
            bool placed = false;
            // Only the strip's width is tested, not the free rectangle's size: a corner of a small free
            // rectangle is taken whenever no rectangle placed before is hit.
            for (const SRect& f : mFree) {
                // Free rectangles are sorted by y then x, so each rectangle takes the highest,
                // then leftmost, corner that fits.
                if (f.X + k.W > mWidth)
                    continue;
                k.X = f.X;
                k.Y = f.Y;
                bool hit = false;
                // Only rectangles placed before this one are tested, since later ones still hold
                // positions from the previous try.
                for (size_t j = 0; j < i && !hit; ++j)
                    hit = Overlap(k, mRects[mOrder[j]]);
                if (!hit) {
                    placed = true;
                    break;
                }
            }
            if (!placed) {
                // Cannot happen for valid sizes: the free piece below everything placed spans the strip.
                CHECK(placed);
                k.X = 0;
                k.Y = 0;
                continue;
            }
            // The free list is split around the new rectangle and re-sorted so the next search
            // again goes top-left first.
            SplitFreeRects(k);
            std::sort(mFree.begin(), mFree.end(),
                      [](const SRect& a, const SRect& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
        }
    }

    void SplitFreeRects(const SRect& r)
    {
        // Free rectangles may overlap one another. With f (0, 0, 100, 100000) and r (0, 0, 30, 20)
        // the pieces are below (0, 20, 100, 99980) and right (30, 0, 70, 20); above and left have
        // zero size and are dropped.
        std::vector<SRect> next;
        next.reserve(mFree.size() + 4);
        for (const SRect& f : mFree) {
            if (!Overlap(f, r)) {
                next.push_back(f);
                continue;
            }
            const SRect pieces[4] = {
                {f.X, f.Y, f.W, r.Y - f.Y},                           // above
                {f.X, r.Y + r.H, f.W, f.Y + f.H - r.Y - r.H},         // below
                {f.X, r.Y, r.X - f.X, r.H},                           // left
                {r.X + r.W, r.Y, f.X + f.W - r.X - r.W, r.H},         // right
            };
            for (SRect rc : pieces) {
                if (rc.W <= 0 || rc.H <= 0)
                    continue;
                // Clip the side pieces to F: r may stick out of F above or below.
                const int top = std::max(rc.Y, f.Y);
                const int bottom = std::min(rc.Y + rc.H, f.Y + f.H);
                rc.Y = top;
                rc.H = bottom - top;
                CHECK(rc.W > 0 && rc.H > 0);
                if (rc.W > 0 && rc.H > 0)
                    next.push_back(rc);
            }
        }
        mFree.swap(next);
    }

    int mWidth;
    std::vector<SRect> mRects;
    std::vector<int> mOrder;
    // The open space as possibly overlapping rectangles, rebuilt from one strip-wide rectangle at
    // each try.
    std::vector<SRect> mFree;
    std::vector<std::pair<int, int>> mBestPositions;
    float mBestScore = 1e30f;
    SMwcRandom mRandom;
};

}  // namespace

int Pack(int width, const std::vector<std::pair<int, int>>& sizes, std::vector<std::pair<int, int>>& positions)
{
    const bool valid = !sizes.empty() && width >= 1 &&
                       std::all_of(sizes.begin(), sizes.end(), [width](const std::pair<int, int>& s) {
                           return s.first >= 1 && s.second >= 1 && s.first <= width;
                       });
    if (!valid) {
        CHECK(valid && "sizes must be 1 x 1 or larger and fit the strip");
        // Even on failure, positions gets one entry per size so callers can index it.
        positions.assign(sizes.size(), {0, 0});
        return 0;
    }
    CPacker packer(width, sizes);
    return packer.Run(positions);
}

}  // namespace BinPack
