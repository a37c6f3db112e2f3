// The concave polygon filler: edge crossings per row into fixed tables, then pairs of crossings inverted.
#include "space/world/concave_poly.h"

#include "space/foundation/base/error_report.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ConcavePoly {

void FillInvert(const Vector2* points, int count, uint8_t* pixels, int pitch, int rows)
{
    if (!points || count < 2 || !pixels || pitch <= 0 || rows <= 0)
        return;

    float minY = points[0].y;
    float maxY = points[0].y;
    for (int k = 1; k < count; ++k) {
        minY = std::min(minY, points[k].y);
        maxY = std::max(maxY, points[k].y);
    }
    const int first = static_cast<int>(minY);
    const int num_scalines = static_cast<int>(maxY) - first;
    CHECK(num_scalines < TABLE_HEIGHT);
    const int scanned = std::min(num_scalines, TABLE_HEIGHT);

    std::vector<int> crossings(static_cast<size_t>(TABLE_HEIGHT) * kMaxCrossings);
    int counts[TABLE_HEIGHT] = {};

    for (int k = 0; k < count; ++k) {
        Vector2 a = points[k];
        Vector2 b = points[(k + 1) % count];
        if (b.y < a.y)
            std::swap(a, b);
        a.y -= minY;
        b.y -= minY;
        const int from = static_cast<int>(std::ceil(a.y));
        const int n = static_cast<int>(std::ceil(b.y)) - from;
        if (n == 0)
            continue;
        // The step is per scanline crossed, not per unit of exact height.
        const float step = (b.x - a.x) / static_cast<float>(n);
        float x = a.x + (static_cast<float>(from) - a.y) * step;
        for (int r = from; r < from + n; ++r, x += step) {
            // Rows past the tables are not filled; their crossings have nowhere to go.
            if (r < 0 || r >= TABLE_HEIGHT)
                continue;
            if (counts[r] >= kMaxCrossings)
                return;
            crossings[static_cast<size_t>(r) * kMaxCrossings + static_cast<size_t>(counts[r]++)] =
                static_cast<int>(x);
        }
    }

    for (int i = 0; i < scanned; ++i) {
        const int row = first + i;
        if (row >= rows)
            break;
        const int cnt = counts[i];
        CHECK((cnt & 1) == 0);
        if (row < 0)
            continue;
        int* xs = crossings.data() + static_cast<size_t>(i) * kMaxCrossings;
        std::sort(xs, xs + cnt);
        uint8_t* line = pixels + static_cast<size_t>(row) * static_cast<size_t>(pitch);
        // An odd count leaves its last crossing unpaired.
        for (int p = 0; p + 1 < cnt; p += 2) {
            const int x0 = std::max(xs[p], 0);
            const int x1 = std::min(xs[p + 1], pitch);
            for (int x = x0; x < x1; ++x)
                line[x] = static_cast<uint8_t>(~line[x]);
        }
    }
}

} // namespace ConcavePoly
