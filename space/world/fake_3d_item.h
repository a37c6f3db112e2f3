// Decor bands: sprites placed at a depth in front of or behind the play plane, projected toward a vanishing
// point below the camera, culled through a box tree, sorted by depth and drawn by two scene entities.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "space/foundation/math_helpers.h"
#include "space/world/animation.h"
#include "space/world/scene.h"

class LuaConfig;

namespace Fake3D {

// Most items one tree may draw in a frame.
constexpr int FAKE_COUNT = 0x8000;
// Draw layers of the two trees: the front one after every other layer, the back one before them.
constexpr int16_t kFrontLayer = -5000;
constexpr int16_t kBackLayer = 5000;
// The default depth scale D; the stereo eye shift is fixed from it at start-up, whatever the tweak says later.
constexpr float kDefaultScreenDist = 400.0f;
// Shift per unit of depth between the eyes: 10 / (2 x 400) = 0.0125.
constexpr float kEyeShift = 10.0f / (2.0f * kDefaultScreenDist);

// One decor sprite: position and depth (z >= 0 in front of the play plane, z < 0 behind it).
struct SItem {
    float x = 0;
    float y = 0;
    float z = 0;
    const Animation::IInfo* Definition = nullptr;
    int Frame = -1;     // -1: animated from the phase and the entity's time
    float Phase = 0;    // 0..1, in seconds of animation at 10 frames per second
    bool DetailOnly = false; // skipped in low detail unless the level script forces detail
};

// A tree of 3-D boxes, two children per inner node; each item counts as the cube of half-size 1 around it.
class CItemTree {
public:
    struct SNode {
        float Min[3] = {0, 0, 0};
        float Max[3] = {0, 0, 0};
        std::vector<SItem> Items; // leaves only
        int Children[2] = {-1, -1}; // low, high
        int Axis = -1;              // -1 leaf, 0 x, 1 y, 2 z
        float Split = 0;
    };

    // Splits nodes of at least 10 items while both halves keep 10, the counts stay within 1.5 times the
    // node's and the volumes within 1.5 times its volume. A root that stays a leaf is wrapped as the high
    // child of an inner node whose low child is empty, so the root is always an inner node.
    explicit CItemTree(std::vector<SItem> items);

    const std::vector<SNode>& GetNodes() const { return mNodes; }

private:
    void Split(int node);

    std::vector<SNode> mNodes; // node 0 is the root
};

// The drawing side's per-frame settings (depth factor b, eye shift e, skip-detail), set by BeginFrame.
struct SFrameState {
    float DepthFactor = 1;
    float EyeShift = 0;
    bool SkipDetail = false;
};
extern SFrameState gFrame;

// Tweaks: P (group "fake3d_array", "Fake3DProjection"), D ("FakeToScreenDist") and "Disable3DArrays" ("LOD").
extern float gProjection;
extern float gScreenDist;
extern bool gDisableArrays;
// Set by the level script: detail-only bands are drawn also in low detail, until the run's end
// (LevelScript::CloseState).
extern bool gForceDetail;

// The loaded items waiting for BuildTrees: front (z >= 0) and back (z < 0).
extern std::vector<SItem> gFrontItems;
extern std::vector<SItem> gBackItems;

void RegisterTweaks();

// Reads a band table (cursor on it) and appends its items. "auto" bands get the offset added to x and y.
// Bands of an unknown "Type", or without "BandMesh", add nothing. Runs on the level loader thread.
void LoadBand(LuaConfig& band, const Vector2& offset, bool detailOnly);
// Builds a tree and its drawing entity for each non-empty item array, then empties the arrays.
void BuildTrees();
// Updates the frame state from the detail setting, the level-thumbnail mode (no depth: every item in its
// plane position) and the stereo eye.
void BeginFrame();
// The screen-plane point of (x, y, z) for the camera; false for a point at or behind the eye, whose
// projection is unbounded or mirrored.
bool Project(float x, float y, float z, const Vector2& camera, Vector2& out);

} // namespace Fake3D

// The scene entity that draws one item tree from its animation instance's update callback.
class CFake3DItem : public Scene::CEntity {
public:
    CFake3DItem(std::unique_ptr<Fake3D::CItemTree> tree, int16_t layer);
    ~CFake3DItem() override;

    // Advances the time by one game tick (0.01 s); stays in the per-tick set.
    bool Update() override;
    unsigned GetTypeFlags() const override { return 0x90; }
    // Time back to 0; joins the per-tick set.
    void Reset() override;
    int GetAnimationCount() const override { return 1; }
    Animation::SInstance* GetAnimation(int index) override;

    float GetTime() const { return mTime; }
    const Fake3D::CItemTree& GetTree() const { return *mTree; }
    // Draws the tree for the context: collects the visible leaves, sorts farthest first, draws the items.
    void Draw(const Animation::SDrawContext& context) const;

private:
    std::unique_ptr<Animation::SInstance> mInstance;
    std::unique_ptr<Fake3D::CItemTree> mTree;
    float mTime = 0; // seconds
};
