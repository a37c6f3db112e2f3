// The pixel walks of the aliased (Bresenham) and the anti-aliased (Wu, 16-bit fractions) line,
// shared by the memory images and the surface routines; the callers decide what a plotted pixel
// receives and keep every plot inside their buffers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Kit::LineWalk {

namespace Detail {

// The integer walk along the major axis a, from (a1, b1) to (a2, b2), where |a2 - a1| >= |b2 - b1|;
// plot(a, b) receives the pixels. A step of the minor axis that leaves the line's box ends the walk.
template <typename Plot>
void WalkMajor(double a1, double b1, double a2, double b2, double minA, double maxA, double minB, double maxB,
               bool fractionalStart, Plot plot)
{
    double da = a2 - a1, db = b2 - b1;
    if (da < 0) {
        std::swap(a1, a2);
        std::swap(b1, b2);
        da = -da;
        db = -db;
    }
    int64_t bstep = db < 0 ? -1 : 1;
    double adb = std::fabs(db);
    int64_t a = static_cast<int64_t>(a1), b = static_cast<int64_t>(b1);
    plot(a, b);
    int64_t e1 = static_cast<int64_t>(2 * adb);
    int64_t e2 = static_cast<int64_t>(2 * (adb - da));
    int64_t base = static_cast<int64_t>(2 * adb - da);
    double fb = b1 - std::trunc(b1);
    int64_t d = fractionalStart ? static_cast<int64_t>(fb * static_cast<double>(e1) + static_cast<double>(base)) : base;
    for (a = static_cast<int64_t>(a1 + 1); static_cast<double>(a) <= a2; ++a) {
        if (d > 0) {
            b += bstep;
            d += e2;
            if (static_cast<double>(a) < minA || static_cast<double>(a) > maxA || static_cast<double>(b) < minB ||
                static_cast<double>(b) > maxB)
                return;
        } else {
            d += e1;
        }
        plot(a, b);
    }
}

}  // namespace Detail

// The integer line walk shared by the normal and the additive line. The normal line starts its
// error term with the fraction of the start point; the additive one does not.
template <typename Plot>
void WalkLine(double x1, double y1, double x2, double y2, bool fractionalStart, Plot plot)
{
    double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (std::fabs(x2 - x1) > std::fabs(y2 - y1))
        Detail::WalkMajor(x1, y1, x2, y2, minX, maxX, minY, maxY, fractionalStart, plot);
    else
        Detail::WalkMajor(y1, x1, y2, x2, minY, maxY, minX, maxX, fractionalStart,
                          [&plot](int64_t y, int64_t x) { plot(x, y); });
}

// The anti-aliased line walk: plot(x, y, coverage) for the start pixel, the pixels in between
// with their neighbours, and the end pixel. A neighbour is plotted only inside a buffer of
// width x height pixels (both sides of a row, above the last row); the pixels of the line itself
// are the caller's to guard.
template <typename Plot>
void WalkLineAA(int32_t width, int32_t height, double x1, double y1, double x2, double y2, Plot plot)
{
    if (static_cast<int64_t>(y2) < static_cast<int64_t>(y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int64_t x0 = static_cast<int64_t>(x1), y0 = static_cast<int64_t>(y1);
    int64_t xe = static_cast<int64_t>(x2), ye = static_cast<int64_t>(y2);
    int64_t xstep = xe >= x0 ? 1 : -1;
    int64_t xs = std::llabs(xe - x0);
    int64_t e = static_cast<int64_t>(std::fabs(y1 - static_cast<double>(y0)) *
                                     std::fabs(x1 - static_cast<double>(x0)) * 65536.0);
    plot(x0, y0, 255 - static_cast<uint32_t>((e >> 8) & 255));
    int64_t x = x0, y = y0;
    if (xs < ye - y0) {
        int64_t rows = ye - y0 - 1;
        if (rows > 0) {
            int64_t step = static_cast<int64_t>(65536.0 * std::fabs(x2 - x1) / (y2 - y1));
            for (int64_t i = 0; i < rows; ++i) {
                e += step;
                uint32_t r = static_cast<uint32_t>((e >> 8) & 255);
                if (e > 0xFFFF) {
                    x += xstep;
                    e &= 0xFFFF;
                }
                ++y;
                plot(x, y, 255 - r);
                if (x + xstep >= 0 && x + xstep < width)
                    plot(x + xstep, y, r);
            }
        }
    } else {
        int64_t columns = xs - 1;
        if (columns > 0) {
            int64_t step = static_cast<int64_t>(65536.0 * (y2 - y1) / std::fabs(x2 - x1));
            for (int64_t i = 0; i < columns; ++i) {
                e += step;
                uint32_t r = static_cast<uint32_t>((e >> 8) & 255);
                if (e > 0xFFFF) {
                    ++y;
                    e &= 0xFFFF;
                }
                x += xstep;
                plot(x, y, 255 - r);
                if (y < height - 1)
                    plot(x, y + 1, r);
            }
        }
    }
    plot(xe, ye, 255 - static_cast<uint32_t>((e >> 8) & 255));
}

}  // namespace Kit::LineWalk
