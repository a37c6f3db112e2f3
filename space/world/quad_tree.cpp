// Loose quad tree: node array set-up, insertion by cell, removal with box recomputation, moves and queries.
#include "space/world/quad_tree.h"

#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/world/scene.h"

#include <algorithm>
#include <cmath>

namespace Scene {

namespace {

// Deepest level below the root. A world of 6400 by 4800 units with cells of 32 needs 4; the limit keeps a
// broken level's bounds from asking for billions of nodes (9 levels below the root: 349,525 nodes).
constexpr int kMaxDepth = 9;

bool Within(const BBox& inner, const BBox& outer)
{
    return outer.minX <= inner.minX && inner.maxX <= outer.maxX && outer.minY <= inner.minY && inner.maxY <= outer.maxY;
}

} // namespace

CQuadTree::CQuadTree() : mNodes(std::make_unique<SQuadNode[]>(1)) {}

void CQuadTree::Init(const BBox& worldBox, float leaf_size)
{
    mWorldBox = worldBox;
    mWorldSize = Vector2(worldBox.maxX - worldBox.minX, worldBox.maxY - worldBox.minY);
    mWorldMin = Vector2(worldBox.minX, worldBox.minY);
    const float me = std::max(mWorldSize.x, mWorldSize.y);
    // clang-format off
    CHECK(me/leaf_size > 1.0f);  // the report's text is this condition as written
    // clang-format on
    // Levels below the root: log4 of the number of leaf-sized cells along the longer side, plus one.
    float cells = std::ceil(me / leaf_size);
    if (!(cells >= 1.0f))
        cells = 1.0f; // a world no larger than a leaf (or not a number) still gets a root and its children
    int depth = kMaxDepth + 1;
    const float levels = std::floor(std::log(cells) / std::log(4.0f)) + 1.0f;
    if (levels < static_cast<float>(depth))
        depth = static_cast<int>(levels);
    CHECK(depth <= kMaxDepth);
    depth = std::min(depth, kMaxDepth);
    // depth + 1 levels: (4^(depth+1) - 1) / 3 nodes.
    NumNodes = ((1 << (2 * (depth + 1))) - 1) / 3;
    mNodes = std::make_unique<SQuadNode[]>(static_cast<size_t>(NumNodes));
    mListCount = 0;
}

BBox CQuadTree::GetWorldBounds() const
{
    return BBox(mWorldMin.x, mWorldMin.y, mWorldMin.x + mWorldSize.x, mWorldMin.y + mWorldSize.y);
}

int CQuadTree::Insert(CEntity* entity)
{
    const BBox b = entity->GetWorldBox();
    // Far outside the world the cells stop meaning anything, but the object is still stored (in a cell at
    // the world's edge, whose box then reaches out to it) and found.
    if (b.minX < mWorldMin.x - mWorldSize.x || b.maxX > mWorldMin.x + 2.0f * mWorldSize.x)
        LogWarn("Object is way out of quadtree\n");
    if (b.minY < mWorldMin.y - mWorldSize.y || b.maxY > mWorldMin.y + 2.0f * mWorldSize.y)
        LogWarn("Object is way out of quadtree\n");
    return InsertAt(0, entity, b, mWorldMin, mWorldSize);
}

int CQuadTree::InsertAt(int n, CEntity* entity, const BBox& b, Vector2 c, Vector2 s)
{
    // Descend while the object is at most two thirds of the cell on both axes.
    if (HasChildren(n) && 2.0f * s.x >= 3.0f * (b.maxX - b.minX) && 2.0f * s.y >= 3.0f * (b.maxY - b.minY)) {
        const Vector2 m((b.minX + b.maxX) / 2.0f, (b.minY + b.maxY) / 2.0f);
        // A centre exactly on the cell's middle goes to the lower half.
        const int xbit = s.x < 2.0f * (m.x - c.x) ? 1 : 0;
        const int ybit = s.y < 2.0f * (m.y - c.y) ? 1 : 0;
        const int child = 4 * n + 1 + xbit + 2 * ybit;
        const Vector2 half = s / 2.0f;
        const int result =
            InsertAt(child, entity, b,
                     Vector2(c.x + static_cast<float>(xbit) * half.x, c.y + static_cast<float>(ybit) * half.y), half);
        SQuadNode& node = mNodes[n];
        if (node.Empty) {
            node.Box = mNodes[child].Box;
            node.Empty = false;
        } else {
            BBox::Extend(node.Box, mNodes[child].Box);
        }
        return result;
    }

    SQuadNode* node = &mNodes[n];
    if (node->Empty) {
        CHECK(!node->Objects);
        if (!node->Objects) {
            node->Objects = std::make_unique<std::vector<CEntity*>>();
            ++mListCount;
        }
        // An empty node holds nothing, so a list left behind is stale.
        node->Objects->assign(1, entity);
        node->Box = b;
        node->Empty = false;
    } else {
        if (!node->Objects) {
            node->Objects = std::make_unique<std::vector<CEntity*>>();
            ++mListCount;
        }
        node->Objects->push_back(entity);
        BBox::Extend(node->Box, b);
    }
    return n;
}

void CQuadTree::Remove(CEntity* entity, int node)
{
    CHECK(node >= 0 && node < NumNodes);
    if (!ValidNode(node))
        return;
    SQuadNode* l = &mNodes[node];
    CHECK(l->Objects);
    CHECK(!l->Empty);
    bool found = false;
    if (l->Objects) {
        auto i = std::find(l->Objects->begin(), l->Objects->end(), entity);
        if (i != l->Objects->end()) {
            l->Objects->erase(i);
            found = true;
        }
    }
    CHECK(found);

    // Recompute the boxes from the node up to the root.
    for (int k = node;; k = (k - 1) / 4) {
        SQuadNode& n = mNodes[k];
        n.Empty = true;
        if (HasChildren(k)) {
            for (int child = 4 * k + 1; child <= 4 * k + 4; ++child) {
                const SQuadNode& c = mNodes[child];
                if (c.Empty)
                    continue;
                if (n.Empty) {
                    n.Box = c.Box;
                    n.Empty = false;
                } else {
                    BBox::Extend(n.Box, c.Box);
                }
            }
        }
        if (n.Objects && n.Objects->empty()) {
            n.Objects.reset();
            --mListCount;
        }
        if (n.Objects) {
            for (const CEntity* object : *n.Objects) {
                const BBox b = object->GetWorldBox();
                if (n.Empty) {
                    n.Box = b;
                    n.Empty = false;
                } else {
                    BBox::Extend(n.Box, b);
                }
            }
        }
        if (k == 0)
            break;
    }
}

void CQuadTree::Clear()
{
    for (int k = 0; k < NumNodes; ++k) {
        mNodes[k].Objects.reset();
        mNodes[k].Empty = true;
    }
    mListCount = 0;
}

int CQuadTree::Move(CEntity* entity, int node)
{
    // A node's box never shrinks when an object moves inside it; only removals recompute it.
    if (ValidNode(node) && !mNodes[node].Empty && Within(entity->GetWorldBox(), mNodes[node].Box))
        return node;
    Remove(entity, node);
    return Insert(entity);
}

void CQuadTree::Query(const BBox& box, unsigned include, unsigned exclude, SQueryFill& result, int node) const
{
    CHECK(node < NumNodes);
    if (!ValidNode(node))
        return;
    const SQuadNode& n = mNodes[node];
    // An empty node and its subtree hold nothing, so entering them through a stale box changes nothing.
    if (!BBox::Overlaps(n.Box, box))
        return;
    if (n.Objects) {
        for (CEntity* object : *n.Objects) {
            const unsigned flags = object->GetTypeFlags();
            if ((flags & exclude) != 0 || (flags & include) == 0)
                continue;
            if (result.Count < kMaxQueryResults)
                result.Entities[result.Count] = object;
            else
                result.Overflow = true;
            ++result.Count;
        }
    }
    if (HasChildren(node)) {
        for (int child = 4 * node + 1; child <= 4 * node + 4; ++child)
            Query(box, include, exclude, result, child);
    }
}

} // namespace Scene
