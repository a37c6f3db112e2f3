// The path history ring and the drone's movement-history component.
#include "space/objects/movement_history.h"

#include <algorithm>
#include <cmath>

#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"

void SPathHistory::Add(const Vector2& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    if (Count == 0) {
        Head = (Head + kCapacity - 1) % kCapacity;
        Points[Head] = p;
        Count = 1;
        return;
    }
    const Vector2 n = Points[Head];
    // In double: a jump of 1e9 units still counts its whole units exactly, and the sum cannot overflow.
    const double dx = static_cast<double>(p.x) - n.x;
    const double dy = static_cast<double>(p.y) - n.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d >= 1.0))
        return;
    const double steps = std::floor(d);
    // Points older than the ring holds would be overwritten before the move ends: start where the kept ones do.
    const double first = std::max(1.0, steps - (kCapacity - 1));
    for (double i = first; i <= steps; i += 1.0) {
        const double t = i / d;
        Head = (Head + kCapacity - 1) % kCapacity;
        Points[Head] = Vector2(static_cast<float>(n.x + dx * t), static_cast<float>(n.y + dy * t));
        Count = std::min(Count + 1, kCapacity);
    }
}

Vector2 SPathHistory::GetPoint(float distance, const Vector2& whenEmpty) const
{
    if (Count == 0) {
        ReportError("Failed check at '%s' line %d\r\nCondition: %s", __FILE__, __LINE__, "PathBuf.size()");
        return whenEmpty;
    }
    // Truncated towards zero as an unsigned count: below -1 or NaN lies off the stored path as much as past
    // its end does.
    int k = Count - 1;
    if (distance > -1.0f && distance < static_cast<float>(Count))
        k = static_cast<int>(distance);
    else
        LogWarn("Invalid access to stored path\n");
    return Points[(Head + k) % kCapacity];
}

void CoMovementHistory::OnMessage(int id, void*)
{
    if (id == PM_Reset)
        mHistory.Clear();
    else if (id == PM_Update)
        mHistory.Add(mOwner->GetPos());
}
