// The segment tree over the collision lines, built once per level, and the ray cast that walks it.
#pragma once

#include "space/world/physics.h"

namespace Physics {

// A segment: from point Point of line Line to the next point (point 0 after the last of a closed line).
struct SSegmentRef {
    unsigned Line = 0;
    unsigned Point = 0;
};

// The box of the segment's end points grown by its line's thickness.
BBox SegmentBox(const SSegmentRef& segment);
// The segment's end points.
void SegmentEnds(const SSegmentRef& segment, Vector2& a, Vector2& b);

// A node of the segment tree: inner nodes split their segments along the longer axis of their box.
struct SSegmentNode {
    BBox Box;
    std::vector<SSegmentRef> Segments; // empty in inner nodes
    std::unique_ptr<SSegmentNode> Left;
    std::unique_ptr<SSegmentNode> Right;
    int Axis = -1; // -1 for a leaf, 0 for x, 1 for y
    float Split = 0.0f;
};

// The tree of the current level; replaced by the next CreateRuntimeData.
extern std::unique_ptr<SSegmentNode> gSegmentRoot;

// Every colliding segment of Lines (material other than 5), in line order.
std::vector<SSegmentRef> ListSegments();
// Builds a tree over the segments; the root is always an inner node.
std::unique_ptr<SSegmentNode> BuildSegmentTree(const std::vector<SSegmentRef>& segments);
// Merges the lines, lists their segments and replaces the tree; an empty Lines is reported first.
void CreateRuntimeData();

struct SRayQuery {
    Vector2 Origin;
    Vector2 Direction; // the whole cast: fractions run from 0 to 1
    // In: the farthest fraction accepted (1 for the whole cast). Out: the nearest hit's fraction.
    float BestFraction = 1.0f;
    // The nearest hit: point, the left normal of the segment, the line's material.
    Vector2 HitPoint;
    Vector2 HitNormal;
    int HitMaterial = 0;
    unsigned CategoryMask = 0xFFFFFFFFu;
};

// The nearest segment under the node crossed by the cast, ignoring thickness and sides. True on a hit.
bool RayCast(SRayQuery& query, const SSegmentNode* node);
// With DebugPhysics: every segment of the tree and its normal, red for material 0 and blue otherwise.
void DebugDraw();

} // namespace Physics
