// The swept circle test: how far a circle moves along its displacement before it touches a collision
// segment (either end point, or either side of the segment widened by the line's thickness).
#include "space/foundation/base/log.h"
#include "space/world/command_buffer.h"
#include "space/world/obj_tree.h"

#include <cmath>

namespace Physics {

SSweepStats gSweepStats;

namespace {

// The swept box is grown by this on every side (units).
constexpr float kSweptBoxMargin = 1.0f / 128.0f;
// The best fraction before any hit.
constexpr float kNoHit = 9999.0f;
// Below this the two roots of the vertex test are one.
constexpr float kDoubleRoot = 1.0f / 1024.0f;
// Below this the displacement is parallel to the segment.
constexpr float kSweepParallelDeterminant = 1.0f / 2048.0f;
// Thinner lines report the contact on the line itself (units).
constexpr float kMinThickness = 1.0f / 256.0f;
constexpr uint32_t kTestedSegmentColour = 0xFF808080u; // grey

float SweepCross(const Vector2& a, const Vector2& b)
{
    return a.x * b.y - a.y * b.x;
}

struct SSweepQuery {
    BBox SweptBox;
    Vector2 Start;
    float Radius = 0.0f;
    Vector2 Displacement;
    float Best = kNoHit;
    SContact* Contact = nullptr;
    IMaterialFilter* Filter = nullptr;
    unsigned Mask = 0;
    const SPassedLines* Passed = nullptr;
    unsigned HitLine = 0;
};

// 1 or 2 for the side of the vertex's corner that c is on; 0 at the free end of an open line.
int CornerSide(const SLineSource& line, size_t k, const Vector2& c)
{
    const size_t n = line.Points.size();
    if (!line.IsClosed && (k == 0 || k == n - 1))
        return 0;
    const Vector2& prev = line.Points[(k + n - 1) % n];
    const Vector2& vertex = line.Points[k];
    const Vector2& next = line.Points[(k + 1) % n];
    const bool l = SweepCross(vertex - prev, c - prev) >= 0.0f;
    const bool m = SweepCross(next - vertex, c - vertex) >= 0.0f;
    if (SweepCross(vertex - prev, next - vertex) > 0.0f)
        return l && m ? 1 : 2;
    return l || m ? 1 : 2;
}

// The circle against the vertex k of the line; true when it found a nearer contact.
bool VertexTest(SSweepQuery& q, const SLineSource& line, size_t k, float r)
{
    const Vector2& vertex = line.Points[k];
    const Vector2& d = q.Displacement;
    const Vector2 w = q.Start - vertex;
    if (gDebugPhysics && w.LengthSq() < r * r)
        LogLine("Point embedded %5.5f\n", r - w.Length());
    const float a = d.Dot(d);
    // Without a displacement nothing can be touched on the way.
    if (a == 0.0f)
        return false;
    const float b = 2.0f * d.Dot(w);
    const float c = w.Dot(w) - r * r;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return false;
    const float h = std::sqrt(disc);
    float t1;
    float t2;
    if (h < kDoubleRoot) {
        t1 = t2 = -b / (2.0f * a);
    } else {
        t1 = (-b + h) / (2.0f * a);
        t2 = -(b + h) / (2.0f * a);
    }
    const bool in1 = t1 >= 0.0f && t1 <= 1.0f;
    const bool in2 = t2 >= 0.0f && t2 <= 1.0f;
    float t;
    if (in1 && in2)
        t = std::fmin(t1, t2);
    else if (in1)
        t = t1;
    else if (in2)
        t = t2;
    else
        return false;
    const Vector2 centre = q.Start + d * t;
    Vector2 n = centre - vertex;
    if (!(t < q.Best && d.Dot(n) <= 0.0f))
        return false;
    q.Best = t;
    n.Normalize();
    q.Contact->Point = vertex;
    q.Contact->Normal = n;
    q.Contact->Side = CornerSide(line, k, centre);
    if (gDebugPhysics) {
        LogLine("Point\n");
        ::DebugDraw::AddCircle(vertex, r);
    }
    return true;
}

// One side of the widened segment: the side whose outward normal is normal, at offset start a1.
bool LineSide(SSweepQuery& q, const Vector2& a1, const Vector2& e, const Vector2& normal, float r, int side)
{
    const Vector2& d = q.Displacement;
    if (normal.Dot(d) > 0.0f)
        return false;
    const Vector2 w = q.Start - a1;
    const float s = w.Dot(e) / e.LengthSq();
    const float depth = w.Dot(normal);
    if (s >= 0.0f && s <= 1.0f && -r * 0.5f < depth && depth < 0.0f) {
        if (gDebugPhysics)
            LogLine("EMBEDDED\n");
        q.Best = 0.0f;
        q.Contact->Normal = normal;
        q.Contact->Point = q.Start;
        q.Contact->Side = side;
        return true;
    }
    // a1 + a e = start + t d: t (-d) + a e = w.
    const float det = SweepCross(-d, e);
    if (std::fabs(det) < kSweepParallelDeterminant) {
        if (gDebugPhysics)
            LogLine("Cannot solve l2\n");
        return false;
    }
    const float t = SweepCross(w, e) / det;
    const float along = SweepCross(-d, w) / det;
    if (!(along >= 0.0f && along <= 1.0f && t >= 0.0f && t <= 1.0f && t < q.Best))
        return false;
    q.Best = t;
    q.Contact->Normal = normal;
    q.Contact->Point = a1 + e * along - normal * r;
    q.Contact->Side = side;
    if (gDebugPhysics)
        LogLine("Line %2.4f\n", t);
    return true;
}

// Both sides of the segment from a to b; true when either found a nearer contact.
bool LineTest(SSweepQuery& q, const Vector2& a, const Vector2& b, float r)
{
    const Vector2 e = b - a;
    const float length = e.Length();
    // A segment of length 0 has no sides; its end points are tested on their own.
    if (length == 0.0f)
        return false;
    if (gDebugPhysics) {
        ::DebugDraw::SetColor(kTestedSegmentColour);
        ::DebugDraw::AddLine(a, b);
        const float along = std::fmin(std::fmax((q.Start - a).Dot(e) / e.LengthSq(), 0.0f), 1.0f);
        const Vector2 offset = q.Start - (a + e * along);
        if (offset.LengthSq() < r * r)
            LogLine("Embedded %5.5f dp = %1.5f\n", r - offset.Length(), offset.Dot(q.Displacement));
    }
    const Vector2 u = Vector2(-e.y, e.x) / length;
    const bool left = LineSide(q, a + u * r, e, u, r, 1);
    const bool right = LineSide(q, a - u * r, e, -u, r, 2);
    return left || right;
}

void TestSegment(SSweepQuery& q, const SSegmentRef& s)
{
    const SLineSource& line = Lines[s.Line];
    if ((line.CategoryMask & q.Mask) == 0)
        return;
    if (q.Filter && !q.Filter->Accept(line.Material))
        return;
    if (q.Passed && q.Passed->Contains(s.Line))
        return;
    ++gSweepStats.Segments;
    const size_t n = line.Points.size();
    const size_t ka = s.Point;
    const size_t kb = (s.Point + 1) % n;
    const float r = q.Radius + line.Thickness;
    bool hit = VertexTest(q, line, ka, r);
    hit = VertexTest(q, line, kb, r) || hit;
    hit = LineTest(q, line.Points[ka], line.Points[kb], r) || hit;
    if (!hit)
        return;
    q.HitLine = s.Line;
    q.Contact->Other = line.Owner;
    q.Contact->Material = line.Material;
    if (line.Thickness > kMinThickness)
        q.Contact->Point += q.Contact->Normal * line.Thickness;
}

void Walk(SSweepQuery& q, const SSegmentNode* node)
{
    if (!node || !BBox::Overlaps(node->Box, q.SweptBox))
        return;
    ++gSweepStats.Nodes;
    if (node->Axis >= 0) {
        Walk(q, node->Left.get());
        Walk(q, node->Right.get());
        return;
    }
    for (const SSegmentRef& s : node->Segments)
        TestSegment(q, s);
}

BBox CircleBox(const Vector2& c, float r)
{
    return BBox(c.x - r, c.y - r, c.x + r, c.y + r);
}

} // namespace

namespace {

float Sweep(SSweepQuery& q, const Vector2& start, float radius, const Vector2& d, SContact& contact)
{
    ++gSweepStats.Sweeps;
    q.SweptBox = CircleBox(start, radius);
    BBox::Extend(q.SweptBox, CircleBox(start + d, radius));
    q.SweptBox.minX -= kSweptBoxMargin;
    q.SweptBox.minY -= kSweptBoxMargin;
    q.SweptBox.maxX += kSweptBoxMargin;
    q.SweptBox.maxY += kSweptBoxMargin;
    q.Start = start;
    q.Radius = radius;
    q.Displacement = d;
    // Filled into a copy, so a miss leaves the caller's contact untouched.
    SContact found = contact;
    q.Contact = &found;
    Walk(q, gSegmentRoot.get());
    if (q.Best >= kNoHit)
        return -1.0f;
    contact = found;
    return q.Best;
}

} // namespace

bool SPassedLines::Contains(unsigned line) const
{
    for (int i = 0; i < Count; ++i) {
        if (Line[i] == line)
            return true;
    }
    return false;
}

void SPassedLines::Add(unsigned line)
{
    if (Count < kMax && !Contains(line))
        Line[Count++] = line;
}

float SweepCircle(const Vector2& start, float radius, const Vector2& d, unsigned collisionMask,
                  IMaterialFilter* filter, SContact& contact)
{
    SSweepQuery q;
    q.Filter = filter;
    q.Mask = collisionMask;
    return Sweep(q, start, radius, d, contact);
}

float SweepCirclePast(const Vector2& start, float radius, const Vector2& d, unsigned collisionMask,
                      IMaterialFilter* filter, const SPassedLines& passed, SContact& contact, unsigned& hitLine)
{
    SSweepQuery q;
    q.Filter = filter;
    q.Mask = collisionMask;
    q.Passed = &passed;
    const float f = Sweep(q, start, radius, d, contact);
    if (f >= 0.0f)
        hitLine = q.HitLine;
    return f;
}

} // namespace Physics
