// A polyline walked by distance: the point at any distance along it, wrapping at both ends.
#pragma once

#include "space/foundation/math_helpers.h"

#include <vector>

struct STrackPoint {
    float x = 0.0f;
    float y = 0.0f;
    float Distance = 0.0f; // along the line from point 0 to this point
    float Length = 0.0f;   // of the segment to the next point (the closing one for a closed line's last point)
};

class CTrackLine {
public:
    std::vector<STrackPoint> Points;
    float TotalLength = 0.0f;
    bool Closed = false;

    // Recomputes every Distance and Length and the total after the points or Closed changed.
    void UpdateLengths();
    // The point at distance d (wrapped into [0, total), open lines too) and, when index is given, the index
    // of the segment's first point. A line of no length gives its first point, or (0, 0) without points.
    Vector2 GetPointAt(float d, int* index = nullptr) const;
};
