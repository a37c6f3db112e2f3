// The segment tree: every colliding segment of the lines in a tree of boxes split along their longer axis,
// the ray cast that walks it, and its debug drawing.
#include "space/world/obj_tree.h"

#include "space/foundation/base/error_report.h"
#include "space/world/command_buffer.h"

#include <cmath>

namespace Physics {

std::unique_ptr<SSegmentNode> gSegmentRoot;

namespace {

// A node splits only when each child keeps this many segments.
constexpr size_t kMinSegmentsPerNode = 3;
// ... and when the children's boxes together cover at most this much of the node's area.
constexpr float kMaxSplitAreaRatio = 1.5f;
// Below this the ray and the segment count as parallel.
constexpr float kParallelDeterminant = 1.0f / 2048.0f;
constexpr uint32_t kMaterial0Colour = 0xFFFF0000u; // red
constexpr uint32_t kOtherMaterialColour = 0xFF0000FFu; // blue

float Min(const BBox& box, int axis)
{
    return axis == 0 ? box.minX : box.minY;
}
float Max(const BBox& box, int axis)
{
    return axis == 0 ? box.maxX : box.maxY;
}
float Area(const BBox& box)
{
    return (box.maxX - box.minX) * (box.maxY - box.minY);
}

BBox UnionOf(const std::vector<SSegmentRef>& segments)
{
    if (segments.empty())
        return BBox();
    BBox box = SegmentBox(segments[0]);
    for (size_t i = 1; i < segments.size(); ++i)
        BBox::Extend(box, SegmentBox(segments[i]));
    return box;
}

std::unique_ptr<SSegmentNode> MakeLeaf(std::vector<SSegmentRef> segments, const BBox& box)
{
    auto leaf = std::make_unique<SSegmentNode>();
    leaf->Segments = std::move(segments);
    leaf->Box = box;
    return leaf;
}

// Splits the node in two when that keeps enough segments on each side and the boxes tight; recurses.
void SplitNode(SSegmentNode& node)
{
    if (node.Segments.size() < kMinSegmentsPerNode)
        return;
    const int axis = (node.Box.maxX - node.Box.minX) >= (node.Box.maxY - node.Box.minY) ? 0 : 1;
    float sum = 0.0f;
    for (const SSegmentRef& s : node.Segments) {
        const BBox b = SegmentBox(s);
        sum += (Min(b, axis) + Max(b, axis)) * 0.5f;
    }
    const float split = sum / static_cast<float>(node.Segments.size());
    std::vector<SSegmentRef> left;
    std::vector<SSegmentRef> right;
    for (const SSegmentRef& s : node.Segments) {
        const BBox b = SegmentBox(s);
        (split - Min(b, axis) >= Max(b, axis) - split ? left : right).push_back(s);
    }
    if (left.size() < kMinSegmentsPerNode || right.size() < kMinSegmentsPerNode)
        return;
    const BBox leftBox = UnionOf(left);
    const BBox rightBox = UnionOf(right);
    // A flat box (area 0) gives no finite ratio, and the node stays a leaf.
    if (!((Area(leftBox) + Area(rightBox)) / Area(node.Box) <= kMaxSplitAreaRatio))
        return;
    node.Axis = axis;
    node.Split = split;
    node.Segments.clear();
    node.Segments.shrink_to_fit();
    node.Left = MakeLeaf(std::move(left), leftBox);
    node.Right = MakeLeaf(std::move(right), rightBox);
    SplitNode(*node.Left);
    SplitNode(*node.Right);
    node.Box = node.Left->Box;
    BBox::Extend(node.Box, node.Right->Box);
}

// min <= v < max.
bool InRange(float v, float min, float max)
{
    return min <= v && v < max;
}

// Whether the cast starts in the box, or enters it no later than the best fraction so far.
bool RayEnters(const SRayQuery& q, const BBox& box)
{
    if (BBox::Contains(box, q.Origin))
        return true;
    float t = -1.0f;
    int axis = -1;
    const float origin[2] = {q.Origin.x, q.Origin.y};
    const float direction[2] = {q.Direction.x, q.Direction.y};
    for (int a = 0; a < 2; ++a) {
        if (direction[a] == 0.0f)
            continue;
        // The side of the box that faces the cast.
        const float side = direction[a] > 0.0f ? Min(box, a) : Max(box, a);
        const float ta = (side - origin[a]) / direction[a];
        if (ta > t) {
            t = ta;
            axis = a;
        }
    }
    if (axis < 0 || t < 0.0f || t > q.BestFraction)
        return false;
    if (axis == 0)
        return InRange(q.Origin.y + t * q.Direction.y, box.minY, box.maxY);
    return InRange(q.Origin.x + t * q.Direction.x, box.minX, box.maxX);
}

bool RaySegment(SRayQuery& q, const SSegmentRef& s)
{
    const SLineSource& line = Lines[s.Line];
    if ((line.CategoryMask & q.CategoryMask) == 0)
        return false;
    Vector2 a;
    Vector2 b;
    SegmentEnds(s, a, b);
    // origin + t D = A + u E, i.e. t D - u E = A - origin.
    const Vector2 d = q.Direction;
    const Vector2 e = b - a;
    const Vector2 w = a - q.Origin;
    const float det = -d.x * e.y + e.x * d.y;
    if (std::fabs(det) < kParallelDeterminant)
        return false;
    const float t = (-w.x * e.y + e.x * w.y) / det;
    const float u = (d.x * w.y - w.x * d.y) / det;
    if (!(u >= 0.0f && u < 1.0f && t >= 0.0f && t < q.BestFraction))
        return false;
    q.BestFraction = t;
    q.HitPoint = q.Origin + d * t;
    q.HitNormal = Vector2(-e.y, e.x);
    q.HitNormal.Normalize();
    q.HitMaterial = line.Material;
    return true;
}

void DebugDrawNode(const SSegmentNode& node)
{
    if (node.Axis >= 0) {
        DebugDrawNode(*node.Left);
        DebugDrawNode(*node.Right);
        return;
    }
    for (const SSegmentRef& s : node.Segments) {
        const int material = Lines[s.Line].Material;
        Vector2 a;
        Vector2 b;
        SegmentEnds(s, a, b);
        const Vector2 e = b - a;
        // Material 0 shows its right-hand perpendicular, the others their left-hand one.
        const Vector2 normal = material == 0 ? Vector2(e.y, -e.x) : Vector2(-e.y, e.x);
        const Vector2 middle = (a + b) * 0.5f;
        ::DebugDraw::SetColor(material == 0 ? kMaterial0Colour : kOtherMaterialColour);
        ::DebugDraw::AddLine(a, b);
        ::DebugDraw::AddLine(middle, middle + normal);
    }
}

} // namespace

void SegmentEnds(const SSegmentRef& segment, Vector2& a, Vector2& b)
{
    const std::vector<Vector2>& points = Lines[segment.Line].Points;
    a = points[segment.Point];
    b = points[(segment.Point + 1) % points.size()];
}

BBox SegmentBox(const SSegmentRef& segment)
{
    Vector2 a;
    Vector2 b;
    SegmentEnds(segment, a, b);
    const float grow = Lines[segment.Line].Thickness;
    return BBox(std::fmin(a.x, b.x) - grow, std::fmin(a.y, b.y) - grow, std::fmax(a.x, b.x) + grow,
                std::fmax(a.y, b.y) + grow);
}

std::vector<SSegmentRef> ListSegments()
{
    auto count = [](const SLineSource& line) -> size_t {
        if (line.Material == kMaterialNoCollision)
            return 0;
        const size_t n = line.Points.size();
        return line.IsClosed ? n : (n > 0 ? n - 1 : 0);
    };
    size_t num_segments = 0;
    for (const SLineSource& line : Lines)
        num_segments += count(line);
    std::vector<SSegmentRef> segments;
    segments.reserve(num_segments);
    for (size_t l = 0; l < Lines.size(); ++l) {
        const size_t k = count(Lines[l]);
        for (size_t p = 0; p < k; ++p)
            segments.push_back(SSegmentRef{static_cast<unsigned>(l), static_cast<unsigned>(p)});
    }
    const size_t final_num_segments = segments.size();
    CHECK(final_num_segments == num_segments);
    return segments;
}

std::unique_ptr<SSegmentNode> BuildSegmentTree(const std::vector<SSegmentRef>& segments)
{
    auto root = MakeLeaf(segments, UnionOf(segments));
    SplitNode(*root);
    if (root->Axis < 0) {
        // Walkers always find two children under the root.
        root->Left = MakeLeaf(std::move(root->Segments), root->Box);
        root->Segments.clear();
        root->Right = MakeLeaf({}, BBox());
        root->Axis = 0;
        root->Split = 0.0f;
    }
    return root;
}

void CreateRuntimeData()
{
    if (Lines.empty())
        ReportError("No collision on the level !");
    MergeLines();
    gSegmentRoot = BuildSegmentTree(ListSegments());
}

bool RayCast(SRayQuery& query, const SSegmentNode* node)
{
    if (!node || !RayEnters(query, node->Box))
        return false;
    if (node->Axis >= 0) {
        const bool left = RayCast(query, node->Left.get());
        const bool right = RayCast(query, node->Right.get());
        return left || right;
    }
    bool hit = false;
    for (const SSegmentRef& s : node->Segments)
        hit = RaySegment(query, s) || hit;
    return hit;
}

void DebugDraw()
{
    if (gDebugPhysics && gSegmentRoot)
        DebugDrawNode(*gSegmentRoot);
}

} // namespace Physics
