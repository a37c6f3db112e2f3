// Loose quad tree over the world rectangle: each entity lives in the smallest cell comfortably larger than
// it, and a node's box is the union of what it holds, so box queries visit only nodes near the query box.
#pragma once

#include "space/foundation/math_helpers.h"

#include <memory>
#include <vector>

namespace Scene {

class CEntity;

// Entities one query can return; more matches are counted, not stored.
constexpr int kMaxQueryResults = 3072;

// The result a query walk fills: Entities has room for kMaxQueryResults, Count counts every match (stored
// or not) and Overflow says some were not stored.
struct SQueryFill {
    CEntity** Entities = nullptr;
    int Count = 0;
    bool Overflow = false;
};

struct SQuadNode {
    // Union of the world boxes of the node's own objects and the boxes of its non-empty children. It may be
    // larger than its contents after an object moved inside it; meaningless while Empty.
    BBox Box;
    bool Empty = true;                              // neither the node nor any child holds anything
    std::unique_ptr<std::vector<CEntity*>> Objects; // null while the node has no objects of its own
};

// A complete quad tree stored breadth first: node 0 is the root, the children of n are 4n+1 to 4n+4, and
// child 4n+1+k covers the quarter k = xbit + 2 ybit of n's cell (bit 1 for the half with the larger
// coordinate). Cells follow from the world box by halving.
class CQuadTree {
public:
    // One empty root node over a zero world box.
    CQuadTree();

    // Replaces the node array with one deep enough for cells of about leaf_size world units; every node
    // starts empty. Entities held before are forgotten: their node indices are no longer valid.
    void Init(const BBox& worldBox, float leaf_size);
    // Returns the index of the node that now holds the entity.
    int Insert(CEntity* entity);
    // Takes the entity out of the node and recomputes the boxes from there up to the root.
    void Remove(CEntity* entity, int node);
    // Empties every node at once, as removing each entity would (an empty node's box is never read), without the
    // per-removal box walk that is quadratic in a node's list.
    void Clear();
    // Keeps the node while the entity's world box lies inside the node's box; otherwise removes and inserts
    // it again. Returns the node that holds it afterwards.
    int Move(CEntity* entity, int node);
    // Appends every object of every node under `node` whose box meets the query box and whose type flags
    // have no bit of exclude and at least one bit of include. Objects are not tested against the box.
    void Query(const BBox& box, unsigned include, unsigned exclude, SQueryFill& result, int node = 0) const;

    const SQuadNode* GetNodes() const { return mNodes.get(); }
    int GetNumNodes() const { return NumNodes; }
    bool HasChildren(int node) const { return 4 * node + 1 < NumNodes; }
    // Number of nodes that own an object list.
    int GetListCount() const { return mListCount; }
    BBox GetWorldBounds() const;

private:
    int InsertAt(int node, CEntity* entity, const BBox& box, Vector2 corner, Vector2 size);
    bool ValidNode(int node) const { return node >= 0 && node < NumNodes; }

    int mListCount = 0;
    BBox mWorldBox;
    std::unique_ptr<SQuadNode[]> mNodes;
    int NumNodes = 1;
    Vector2 mWorldSize;
    Vector2 mWorldMin;
};

} // namespace Scene
