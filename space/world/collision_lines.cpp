// Collision lines: reading the level's splines, run-time lines and their handles, and the simplify, merge
// and close pass that runs before the segment tree is built.
#include "space/world/physics.h"

#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/lua_config.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Physics {

std::vector<SLineSource> Lines;
std::vector<unsigned> LineRemap;
BBox gCollisionBounds;

namespace {

// Bounds of a level whose table held no collision line (world units).
constexpr BBox kEmptyLevelBounds(0, 0, 100, 100);
// Simplification: the largest triangle area (square units) whose middle point goes on ordinary lines.
constexpr float kSimplifyArea = 10.0f;
// Exact collinearity of material 3: the step on an axis (units) and twice the triangle area (square units).
constexpr float kExactAxisStep = 1.0f / 256.0f;
constexpr float kExactCross = 1.0f / 1024.0f;
// Open lines whose ends are nearer than this join (units).
constexpr float kMergeDistance = 2.5f;
// A line whose ends are nearer than sqrt of this closes (square units).
constexpr float kCloseDistanceSq = 20.0f;
constexpr unsigned kNoLine = 0xFFFFFFFFu;

float Cross(const Vector2& a, const Vector2& b)
{
    return a.x * b.y - a.y * b.x;
}

// Whether the candidate between anchor and follower adds nothing to the line's shape.
bool IsRedundant(int material, const Vector2& anchor, const Vector2& candidate, const Vector2& follower)
{
    const Vector2 a = candidate - anchor;
    const Vector2 b = follower - anchor;
    if (material == kMaterialExactCollinear) {
        const bool onX = std::fabs(a.x) <= kExactAxisStep && std::fabs(b.x) <= kExactAxisStep;
        const bool onY = std::fabs(a.y) <= kExactAxisStep && std::fabs(b.y) <= kExactAxisStep;
        return onX || onY || std::fabs(Cross(a, b)) < kExactCross;
    }
    // Rounding can make the difference slightly negative for collinear points; that is an area of 0.
    const float ab = a.Dot(b);
    const float squared = std::max(a.LengthSq() * b.LengthSq() - ab * ab, 0.0f);
    return 0.5f * std::sqrt(squared) < kSimplifyArea;
}

// One pass over the line; true when it removed a point. At most every second point goes per pass.
bool SimplifyPass(SLineSource& line)
{
    const size_t n = line.Points.size();
    std::vector<bool> removed(n, false);
    bool any = false;
    size_t anchor = 0;
    while (anchor < n) {
        const size_t g = anchor + 1;
        const size_t h = anchor + 2;
        // Point 0 stays in every line, and an open line keeps its last point too.
        const bool fixed = g % n == 0 || (!line.IsClosed && g == n - 1);
        if (!fixed && IsRedundant(line.Material, line.Points[anchor], line.Points[g % n], line.Points[h % n])) {
            removed[g % n] = true;
            any = true;
            anchor = h;
        } else {
            anchor = g;
        }
    }
    if (any) {
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!removed[i])
                line.Points[kept++] = line.Points[i];
        }
        line.Points.resize(kept);
    }
    return any;
}

void Simplify(SLineSource& line)
{
    while (line.Points.size() >= 3 && SimplifyPass(line)) {
    }
}

bool CanJoin(const SLineSource& line, const SLineSource& next)
{
    if (line.IsClosed || next.IsClosed || line.Points.empty() || next.Points.empty())
        return false;
    if (line.Group != next.Group || line.Material != next.Material || line.Owner != next.Owner ||
        line.CategoryMask != next.CategoryMask)
        return false;
    return (next.Points.front() - line.Points.back()).Length() < kMergeDistance;
}

// Appends one piece of a line read from level data.
void AppendPiece(std::vector<SLineSource>& out, const std::string& name, int group, bool closed,
                 std::vector<Vector2> points, int material)
{
    SLineSource piece;
    piece.Name = name;
    piece.Group = group;
    piece.IsClosed = closed;
    piece.Points = std::move(points);
    piece.Material = material;
    piece.Thickness = material == kMaterialThick ? kThickLineWidth : 0.0f;
    out.push_back(std::move(piece));
}

// Cuts one line into pieces of one material each and appends them.
void CutLine(std::vector<SLineSource>& out, const std::string& name, bool closed, const std::vector<Vector2>& points,
             const std::vector<int>& materials)
{
    const size_t n = points.size();
    const size_t k = materials.size();
    size_t first = 0;
    if (closed) {
        while (first < k && materials[first] == materials[(first + k - 1) % k])
            ++first;
        if (first == k) {
            // One material all round (or no segment at all): the line stays whole.
            AppendPiece(out, name, -1, true, points, k ? materials[0] : 0);
            return;
        }
    }
    const int group = closed ? static_cast<int>(out.size()) : -1;
    size_t used = 0;
    while (used < k) {
        const size_t start = (first + used) % k;
        const int material = materials[start];
        size_t run = 1;
        while (used + run < k && materials[(start + run) % k] == material)
            ++run;
        std::vector<Vector2> piece;
        for (size_t i = 0; i <= run; ++i)
            piece.push_back(points[(start + i) % n]);
        AppendPiece(out, name, group, false, std::move(piece), material);
        used += run;
    }
}

// The number of entries [1], [2], ... before the first nil. For a proper array this is its length; for a
// table with holes it is the first of the lengths Lua could report, and it never runs past the entries that
// exist (a table of a few keys can report a length of millions).
int SequenceLength(LuaConfig& config)
{
    int n = 0;
    while (config.OpenIndex(n + 1)) {
        config.Close();
        ++n;
    }
    config.Close();
    return n;
}

} // namespace

int MaterialFromLevelId(int id)
{
    switch (id) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    case 5:
        return kMaterialThick;
    case 6:
        return 2002;
    case 100:
        return kMaterialNoCollision;
    default:
        if (id < 1000)
            ReportError("Invalid material ID %d", id);
        return id;
    }
}

void LoadSplineLines(const Vector2& offset, LuaConfig& spline, std::vector<SLineSource>& out)
{
    Matrix34 transform;
    if (spline.Open("Transform"))
        spline.ToMatrix34(transform);
    spline.Close();
    const std::string name = spline.GetString("Name", "");
    if (spline.Open("Lines")) {
        const int count = SequenceLength(spline);
        for (int l = 1; l <= count; ++l) {
            if (!spline.OpenIndex(l)) {
                spline.Close();
                continue;
            }
            spline.Open("IsClosed");
            // A value that is not a number counts as absent, which means closed.
            const bool closed = spline.ToNumber(1.0) != 0.0;
            spline.Close();
            const int n = SequenceLength(spline);
            std::vector<Vector2> points;
            points.reserve(static_cast<size_t>(n));
            for (int i = 1; i <= n; ++i) {
                Vector3 p = spline.GetVector3At(i, 0, 0, 0);
                Matrix34::TransformPoint(p, transform);
                points.emplace_back(p.x + offset.x, p.y + offset.y);
            }
            const int segments = closed ? n : std::max(n - 1, 0);
            std::vector<int> materials(static_cast<size_t>(segments));
            spline.Open("Ids");
            for (int s = 0; s < segments; ++s)
                materials[static_cast<size_t>(s)] = MaterialFromLevelId(spline.GetIntAt(s + 1, 0));
            spline.Close();
            CutLine(out, name, closed, points, materials);
            spline.Close();
        }
    }
    spline.Close();
}

void LoadSourceData(LuaConfig& level, const Vector2& offset, Scene::CEntity* owner)
{
    const bool wasEmpty = Lines.empty();
    const size_t firstNew = Lines.size();
    if (wasEmpty)
        gCollisionBounds = kEmptyLevelBounds;
    if (level.Open("Splines")) {
        const int count = SequenceLength(level);
        for (int i = 1; i <= count; ++i) {
            if (level.OpenIndex(i) && level.GetString("Name", "").rfind("coll", 0) == 0)
                LoadSplineLines(offset, level, Lines);
            level.Close();
        }
    }
    level.Close();
    bool started = !wasEmpty;
    for (size_t i = firstNew; i < Lines.size(); ++i) {
        Lines[i].Owner = owner;
        for (const Vector2& p : Lines[i].Points) {
            const BBox point(p.x, p.y, p.x, p.y);
            // The bounds of a fresh level start at its first point (the first line may have none).
            if (!started)
                gCollisionBounds = point;
            started = true;
            BBox::Extend(gCollisionBounds, point);
        }
    }
}

std::unique_ptr<SLineImpl> CreateLine(Scene::CEntity* owner, const SLineSource& line)
{
    Lines.push_back(line);
    Lines.back().Owner = owner;
    return std::make_unique<SLineImpl>(owner, static_cast<unsigned>(Lines.size() - 1));
}

void SLineImpl::SetCategoryMask(unsigned mask)
{
    const bool known = LineIdx < LineRemap.size();
    CHECK(LineIdx < LineRemap.size());
    const unsigned line = known ? LineRemap[LineIdx] : kNoLine;
    if (!(line < Lines.size())) {
        ReportError("Failed check at '%s' line %d\r\nCondition: %s", __FILE__, __LINE__,
                    "LineRemap[LineIdx] < Lines.size()");
        return;
    }
    Lines[line].CategoryMask = mask;
}

void MergeLines()
{
    for (SLineSource& line : Lines)
        Simplify(line);

    const size_t before = Lines.size();
    LineRemap.assign(before, kNoLine);
    std::vector<bool> taken(before, false);
    std::vector<SLineSource> merged;
    for (size_t c = 0; c < before; ++c) {
        if (taken[c])
            continue;
        taken[c] = true;
        const unsigned into = static_cast<unsigned>(merged.size());
        LineRemap[c] = into;
        merged.push_back(std::move(Lines[c]));
        SLineSource& line = merged.back();
        bool joined = true;
        while (joined) {
            joined = false;
            for (size_t j = c + 1; j < before; ++j) {
                if (taken[j] || !CanJoin(line, Lines[j]))
                    continue;
                line.Points.insert(line.Points.end(), Lines[j].Points.begin() + 1, Lines[j].Points.end());
                taken[j] = true;
                LineRemap[j] = into;
                joined = true;
            }
        }
    }
    Lines = std::move(merged);
    for (size_t i = 0; i < LineRemap.size(); ++i)
        CHECK(LineRemap[i] < Lines.size());

    int closedCount = 0;
    for (SLineSource& line : Lines) {
        if (line.IsClosed || line.Points.size() < 2)
            continue;
        if ((line.Points.back() - line.Points.front()).LengthSq() >= kCloseDistanceSq)
            continue;
        if (line.Points.size() == 2) {
            LogWarn("Tiny line at %f %f\n", line.Points[0].x, line.Points[0].y);
            continue;
        }
        line.IsClosed = true;
        line.Points.pop_back();
        ++closedCount;
    }
    LogInfo("%d lines merged\n", static_cast<int>(before - Lines.size()));
    LogInfo("%d lines closed\n", closedCount);
}

int GetLineCount()
{
    return static_cast<int>(Lines.size());
}

void ClearLines()
{
    Lines.clear();
}

} // namespace Physics
