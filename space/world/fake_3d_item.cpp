// Decor bands: the band reader, the item trees, the projection and the two drawing entities.
#include "space/world/fake_3d_item.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "framework/graphics/stereo_output.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/tweak_files.h"
#include "space/foundation/tweak_value.h"
#include "space/world/physics.h"

namespace Fake3D {

SFrameState gFrame;
float gProjection = 300.0f;
float gScreenDist = kDefaultScreenDist;
bool gDisableArrays = false;
bool gForceDetail = false;
std::vector<SItem> gFrontItems;
std::vector<SItem> gBackItems;

namespace {

// Tree shape: nodes of fewer items stay leaves; a split must keep the children's counts and volumes
// within these multiples of the node's.
constexpr size_t kMinItems = 10;
constexpr float kCountRatio = 1.5f;
constexpr float kVolumeRatio = 1.5f;
// Half-size of the cube each item counts as, in world units.
constexpr float kItemHalf = 1.0f;
// The view box is widened by this much on every side (pixels), and an item is drawn when the box of this
// half-size around its projection meets the view.
constexpr float kViewMargin = 64.0f;
constexpr float kItemMargin = 32.0f;
// A projection divisor 1 + m / D at or below this means the point is at or behind the eye.
constexpr float kMinDivisor = 1e-3f;

enum EBandType { EBT_Auto, EBT_Centered, EBT_Behind, EBT_Front, EBT_Unknown };

EBandType ParseType(const std::string& type)
{
    if (type == "auto")
        return EBT_Auto;
    if (type == "-Z+")
        return EBT_Centered;
    if (type == "-Z")
        return EBT_Behind;
    if (type == "Z+")
        return EBT_Front;
    return EBT_Unknown;
}

struct SVisible {
    const SItem* Item;
    float Z;
    int Index; // collection order: equal depths keep it
};

// The visible list, refilled for each tree drawn (main thread only).
std::array<SVisible, FAKE_COUNT> gVisible;
// The tree walk's pending nodes (main thread only).
std::vector<int> gWalk;

struct SBox2 {
    float MinX, MinY, MaxX, MaxY;
};

bool Overlaps(const SBox2& a, const SBox2& b)
{
    return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY && b.MinY <= a.MaxY;
}

float Coord(const SItem& item, int axis)
{
    return axis == 0 ? item.x : axis == 1 ? item.y : item.z;
}

float Volume(const float* min, const float* max)
{
    return (max[0] - min[0]) * (max[1] - min[1]) * (max[2] - min[2]);
}

void BoundItems(const std::vector<SItem>& items, float* min, float* max)
{
    for (int a = 0; a < 3; ++a) {
        min[a] = HUGE_VALF;
        max[a] = -HUGE_VALF;
    }
    for (const SItem& item : items) {
        const float c[3] = {item.x, item.y, item.z};
        for (int a = 0; a < 3; ++a) {
            min[a] = std::min(min[a], c[a] - kItemHalf);
            max[a] = std::max(max[a], c[a] + kItemHalf);
        }
    }
}

// 1 + m / D for depth z, with m = -z x b.
float Divisor(float z)
{
    return 1.0f + (-z * gFrame.DepthFactor) / gScreenDist;
}

void DrawTreeCallback(void* userData, const Animation::SDrawContext& context)
{
    static_cast<const CFake3DItem*>(userData)->Draw(context);
}

} // namespace

CItemTree::CItemTree(std::vector<SItem> items)
{
    mNodes.emplace_back();
    mNodes[0].Items = std::move(items);
    BoundItems(mNodes[0].Items, mNodes[0].Min, mNodes[0].Max);
    // Explicit work list: a long chain of uneven splits must not exhaust the loader thread's stack.
    std::vector<int> pending{0};
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        Split(node);
        if (mNodes[static_cast<size_t>(node)].Axis >= 0) {
            pending.push_back(mNodes[static_cast<size_t>(node)].Children[1]);
            pending.push_back(mNodes[static_cast<size_t>(node)].Children[0]);
        }
    }
    if (mNodes[0].Axis < 0) {
        SNode high = mNodes[0];
        SNode low;
        mNodes[0].Items.clear();
        mNodes[0].Axis = 0;
        mNodes[0].Split = 0;
        mNodes[0].Children[0] = 1;
        mNodes[0].Children[1] = 2;
        mNodes.push_back(std::move(low));
        mNodes.push_back(std::move(high));
    }
}

void CItemTree::Split(int index)
{
    SNode& node = mNodes[static_cast<size_t>(index)];
    const size_t count = node.Items.size();
    if (count < kMinItems)
        return;
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (node.Max[a] - node.Min[a] > node.Max[axis] - node.Min[axis])
            axis = a;
    float sum = 0;
    for (const SItem& item : node.Items)
        sum += Coord(item, axis);
    const float split = sum / static_cast<float>(count);
    std::vector<SItem> low, high;
    for (const SItem& item : node.Items) {
        const float c = Coord(item, axis);
        ((split - (c - kItemHalf)) >= ((c + kItemHalf) - split) ? high : low).push_back(item);
    }
    SNode lowNode, highNode;
    BoundItems(low, lowNode.Min, lowNode.Max);
    BoundItems(high, highNode.Min, highNode.Max);
    // Written so that NaN volumes or counts refuse the split.
    const bool keep = low.size() >= kMinItems && high.size() >= kMinItems &&
                      static_cast<float>(low.size() + high.size()) <= kCountRatio * static_cast<float>(count) &&
                      Volume(lowNode.Min, lowNode.Max) + Volume(highNode.Min, highNode.Max) <=
                          kVolumeRatio * Volume(node.Min, node.Max);
    if (!keep)
        return;
    lowNode.Items = std::move(low);
    highNode.Items = std::move(high);
    node.Items.clear();
    node.Items.shrink_to_fit();
    node.Axis = axis;
    node.Split = split;
    const int first = static_cast<int>(mNodes.size());
    node.Children[0] = first;
    node.Children[1] = first + 1;
    // `node` is not used past this point: the pushes may move the nodes.
    mNodes.push_back(std::move(lowNode));
    mNodes.push_back(std::move(highNode));
}

void RegisterTweaks()
{
    RegisterTweak("Fake3DProjection", Tweak::CreateTweakValue(&gProjection), TweakRegistry())->Group = "fake3d_array";
    RegisterTweak("FakeToScreenDist", Tweak::CreateTweakValue(&gScreenDist), TweakRegistry())->Group = "fake3d_array";
    RegisterTweak("Disable3DArrays", Tweak::CreateTweakValue(&gDisableArrays), TweakRegistry())->Group = "LOD";
}

void LoadBand(LuaConfig& band, const Vector2& offset, bool detailOnly)
{
    const float w = band.GetFloat("Z_Band", 0.0f);
    const EBandType type = ParseType(band.GetString("Type", "auto"));
    const std::string animation = band.GetString("Animation", "");
    if (!band.Open("BandMesh")) {
        band.Close();
        return;
    }
    // The mesh may carry its placement matrix; bands are placed by their points alone.
    if (band.Open("Transform")) {
        Matrix34 unused;
        band.ToMatrix34(unused);
    }
    band.Close();
    std::vector<Vector3> points;
    const int length = band.GetLength();
    for (int i = 1; i <= length; ++i) {
        const Vector3 p = band.GetVector3At(i, 0, 0, 0);
        // A point that is not a number cannot be placed, sorted or projected.
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
            points.push_back(p);
    }
    band.Close();
    if (type == EBT_Unknown || points.empty())
        return;

    float zmin = points[0].z, zmax = points[0].z;
    for (const Vector3& p : points) {
        zmin = std::min(zmin, p.z);
        zmax = std::max(zmax, p.z);
    }
    if (zmin == zmax) {
        zmin -= 1;
        zmax += 1;
    }
    Animation::IInfo* definition = Animation::GetAniDef(animation);
    const int frames = definition ? definition->GetNumFrames() : 0;
    // Without frames there is nothing to pick or to animate.
    if (frames < 1)
        return;
    const bool depthStrip = definition->GetType() == Animation::NoAni;
    for (Vector3 p : points) {
        const float d = -p.z;
        float u = 0;
        switch (type) {
        case EBT_Auto:
            p.x += offset.x;
            p.y += offset.y;
            u = 1.0f - (p.z - zmin) / (zmax - zmin);
            break;
        case EBT_Centered:
            u = (d + w) / (2.0f * w);
            break;
        case EBT_Behind:
            u = d / w;
            break;
        case EBT_Front:
            u = (w + d) / w;
            break;
        case EBT_Unknown:
            return;
        }
        // Also drops the NaN of a zero band width.
        if (!(u >= 0.0f && u <= 1.0f))
            continue;
        SItem item;
        item.x = p.x;
        item.y = p.y;
        item.z = p.z;
        item.Definition = definition;
        item.DetailOnly = detailOnly;
        if (depthStrip) {
            item.Frame = NearestStep(u, frames);
            item.Phase = 0;
        } else {
            item.Frame = -1;
            item.Phase = static_cast<float>(GameRandom::Next()) / static_cast<float>(GameRandom::kMax);
        }
        (p.z >= 0 ? gFrontItems : gBackItems).push_back(item);
    }
}

void BuildTrees()
{
    const BBox bounds = Physics::gCollisionBounds;
    const Vector2 centre((bounds.minX + bounds.maxX) * 0.5f, (bounds.minY + bounds.maxY) * 0.5f);
    const BBox box(bounds.minX - centre.x, bounds.minY - centre.y, bounds.maxX - centre.x, bounds.maxY - centre.y);
    for (std::vector<SItem>* items : {&gFrontItems, &gBackItems}) {
        if (items->empty())
            continue;
        auto tree = std::make_unique<CItemTree>(std::move(*items));
        items->clear();
        auto* entity = new CFake3DItem(std::move(tree), items == &gFrontItems ? kFrontLayer : kBackLayer);
        Scene::AddEntity(box, centre, entity);
    }
}

void BeginFrame()
{
    gFrame.SkipDetail = !IsHighLOD() && !gForceDetail;
    gFrame.DepthFactor = Tweak::gLevelShotMode ? 0.0f : 1.0f;
    gFrame.EyeShift = 0;
    if (gStereoActive)
        gFrame.EyeShift = gStereoEye == 0 ? -kEyeShift : kEyeShift;
}

bool Project(float x, float y, float z, const Vector2& camera, Vector2& out)
{
    const float divisor = Divisor(z);
    if (!(divisor > kMinDivisor))
        return false;
    const float m = -z * gFrame.DepthFactor;
    const float o = 1.0f / divisor;
    out.x = camera.x + (x - camera.x) * o + m * gFrame.EyeShift;
    out.y = camera.y + (y - camera.y + gProjection) * o - gProjection;
    return true;
}

} // namespace Fake3D

CFake3DItem::CFake3DItem(std::unique_ptr<Fake3D::CItemTree> tree, int16_t layer)
    : Scene::CEntity(true), mInstance(Animation::CreateInstance(this)), mTree(std::move(tree))
{
    mInstance->SetLayer(layer);
    mInstance->SetUpdateCallback(this, Fake3D::DrawTreeCallback);
}

CFake3DItem::~CFake3DItem() = default;

bool CFake3DItem::Update()
{
    mTime += 0.01f;
    return true;
}

void CFake3DItem::Reset()
{
    mTime = 0;
    Scene::AddDynamic(this);
}

Animation::SInstance* CFake3DItem::GetAnimation(int index)
{
    CHECK(index == 0);
    return mInstance.get();
}

void CFake3DItem::Draw(const Animation::SDrawContext& context) const
{
    using namespace Fake3D;
    if (gDisableArrays || !context.Graphics)
        return;
    BeginFrame();
    const Vector2& camera = context.Camera;
    const SBox2 view{camera.x - context.HalfWidth - kViewMargin, camera.y - context.HalfHeight - kViewMargin,
                     camera.x + context.HalfWidth + kViewMargin, camera.y + context.HalfHeight + kViewMargin};

    // Collect the items of every leaf whose box, projected at its nearest-to-back depth, meets the view.
    const std::vector<CItemTree::SNode>& nodes = mTree->GetNodes();
    // Named as the failed check reports it.
    int FakeCount = 0;
    gWalk.clear();
    gWalk.push_back(0);
    bool full = false;
    while (!gWalk.empty() && !full) {
        const CItemTree::SNode& node = nodes[static_cast<size_t>(gWalk.back())];
        gWalk.pop_back();
        if (node.Axis < 0 && node.Items.empty())
            continue;
        Vector2 low, high;
        if (!Project(node.Min[0], node.Min[1], node.Min[2], camera, low) ||
            !Project(node.Max[0], node.Max[1], node.Min[2], camera, high))
            continue;
        if (!Overlaps({low.x, low.y, high.x, high.y}, view))
            continue;
        if (node.Axis >= 0) {
            gWalk.push_back(node.Children[1]);
            gWalk.push_back(node.Children[0]);
            continue;
        }
        for (const SItem& item : node.Items) {
            if (FakeCount >= FAKE_COUNT) {
                CHECK(FakeCount < FAKE_COUNT);
                full = true;
                break;
            }
            gVisible[static_cast<size_t>(FakeCount)] = SVisible{&item, item.z, FakeCount};
            ++FakeCount;
        }
    }

    // Farthest first; equal depths in collection order.
    std::sort(gVisible.begin(), gVisible.begin() + FakeCount, [](const SVisible& a, const SVisible& b) {
        return a.Z != b.Z ? a.Z < b.Z : a.Index < b.Index;
    });

    for (int i = 0; i < FakeCount; ++i) {
        const SItem& item = *gVisible[static_cast<size_t>(i)].Item;
        if (!item.Definition || (gFrame.SkipDetail && item.DetailOnly))
            continue;
        const int frames = item.Definition->GetNumFrames();
        if (frames < 1)
            continue;
        Vector2 p;
        if (!Project(item.x, item.y, item.z, camera, p))
            continue;
        if (!Overlaps({p.x - kItemMargin, p.y - kItemMargin, p.x + kItemMargin, p.y + kItemMargin}, view))
            continue;
        int frame = item.Frame;
        if (frame == -1)
            frame = static_cast<int>((item.Phase + mTime) * 10.0f) % frames;
        const Animation::SSize size = item.Definition->GetSize();
        const int x = static_cast<int>(p.x - camera.x + context.HalfWidth) - size.Width / 2;
        const int y = static_cast<int>(context.HalfHeight - (p.y - camera.y)) - size.Height / 2;
        Animation::DrawFrame(*context.Graphics, item.Definition, x, y, frame);
    }
}
