// Track line lengths and walking by distance.
#include "space/world/track_line.h"

#include "space/foundation/base/error_report.h"

#include <algorithm>
#include <cmath>

namespace {

Vector2 PointOf(const STrackPoint& p) { return {p.x, p.y}; }

} // namespace

void CTrackLine::UpdateLengths()
{
    const size_t n = Points.size();
    TotalLength = 0.0f;
    if (n == 0)
        return;
    for (STrackPoint& p : Points)
        p.Length = 0.0f;
    Points[0].Distance = 0.0f;
    const size_t segments = Closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const size_t next = (i + 1) % n;
        Points[i].Length = (PointOf(Points[i]) - PointOf(Points[next])).Length();
        if (next != 0)
            Points[next].Distance = Points[i].Distance + Points[i].Length;
    }
    TotalLength = Points[n - 1].Distance + (Closed ? Points[n - 1].Length : 0.0f);
}

Vector2 CTrackLine::GetPointAt(float d, int* index) const
{
    if (index)
        *index = 0;
    if (Points.empty())
        return {};
    // Without length there is nothing to walk (and the modulo below would divide by zero).
    if (!(TotalLength > 0.0f))
        return PointOf(Points[0]);

    d = std::fmod(d, TotalLength);
    if (d < 0.0f)
        d += TotalLength;
    auto itr = std::upper_bound(Points.begin(), Points.end(), d,
                                [](float value, const STrackPoint& p) { return value < p.Distance; });
    if (itr != Points.begin())
        --itr;
    CHECK((d-itr->Distance) <= itr->Length);

    const size_t i = static_cast<size_t>(itr - Points.begin());
    const STrackPoint& next = Points[(i + 1) % Points.size()];
    // A rounded-up wrap can land on the end of an open line, whose last point has no segment.
    const float f = itr->Length > 0.0f ? (d - itr->Distance) / itr->Length : 0.0f;
    if (index)
        *index = static_cast<int>(i);
    return PointOf(*itr) + (PointOf(next) - PointOf(*itr)) * f;
}
