// The scene: entities and their trees, the box query, per-tick objects, deferred deletes and named waiters.
#include "space/world/scene.h"

#include "space/foundation/base/error_report.h"
#include "space/world/command_buffer.h"
#include "space/world/type_flags.h"
#include "space/world/world_clock.h"

#include <algorithm>
#include <atomic>

namespace Scene {

std::vector<CEntity*> Ents;
CQuadTree gDynamicTree;
CQuadTree gStaticTree;
int EntListLock = 0;
bool gDebugScene = false;
SDynamics gDynamics;

namespace {

// Cells of the deepest tree level are about this size (world units).
constexpr float kLeafSize = 32.0f;
// The debug drawing draws a node with children a second time this much inside (world units).
constexpr float kChildMarkInset = 2.0f;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Creation numbers of the per-tick objects; the level loader creates entities on its own thread.
std::atomic<uint64_t> gNextSequence{1};

// The one array every query result shares (queries allocate nothing).
CEntity* gQueryEntries[kMaxQueryResults];

std::vector<CEntity*> gDeleteList;
// While Clear runs, entity destructors leave Ents alone.
bool gClearing = false;

CQuadTree& TreeOf(const CEntity* entity)
{
    return entity->IsStatic() ? gStaticTree : gDynamicTree;
}

} // namespace

// IDynamic ------------------------------------------------------------------------------------------------

IDynamic::IDynamic() : mSequence(gNextSequence.fetch_add(1, std::memory_order_relaxed)) {}

IDynamic::~IDynamic()
{
    RemoveDynamic(this);
    gDynamics.PendingAdd.erase(SDynamicRef{mSequence, this});
}

// CEntity -------------------------------------------------------------------------------------------------

CEntity::CEntity(bool isStatic) : mStatic(isStatic) {}

CEntity::~CEntity()
{
    if (NodeId != -1) {
        TreeOf(this).Remove(this, NodeId);
        NodeId = -1;
    }
    if (!gClearing) {
        auto i = std::find(Ents.begin(), Ents.end(), this);
        CHECK(i != Ents.end());
        if (i != Ents.end())
            Ents.erase(i);
    }
}

Animation::SInstance* CEntity::GetAnimation(int index)
{
    CHECK(false);
    return nullptr;
}

void CEntity::UpdateTree()
{
    if (NodeId != -1)
        NodeId = TreeOf(this).Move(this, NodeId);
}

void CEntity::SetPos(const Vector2& p)
{
    CheckVector2(p);
    mPrevPos = mPos;
    mPos = p;
    UpdateTree();
}

void CEntity::ResetPos(const Vector2& p)
{
    CheckVector2(p);
    mPos = p;
    mPrevPos = p;
    UpdateTree();
}

void CEntity::SetPosAndBounds(const Vector2& p, const BBox& box)
{
    CheckVector2(p);
    mPrevPos = mPos;
    mPos = p;
    mBox = box;
    UpdateTree();
}

BBox CEntity::GetWorldBox() const
{
    return BBox(mBox.minX + mPos.x, mBox.minY + mPos.y, mBox.maxX + mPos.x, mBox.maxY + mPos.y);
}

Vector2 CEntity::GetDrawPos() const
{
    return mPrevPos + (mPos - mPrevPos) * gInterpolation;
}

// Entities ------------------------------------------------------------------------------------------------

void Init(const BBox& worldBox)
{
    CHECK(Ents.empty());
    gDynamicTree.Init(worldBox, kLeafSize);
    gStaticTree.Init(worldBox, kLeafSize);
    // Node indices into the old arrays mean nothing now: entities still held go into the new trees.
    for (CEntity* entity : Ents) {
        if (entity->NodeId != -1)
            entity->NodeId = TreeOf(entity).Insert(entity);
    }
}

BBox GetWorldBounds()
{
    return gDynamicTree.GetWorldBounds();
}

void AddEntity(const BBox& box, const Vector2& pos, CEntity* entity)
{
    const int NodeId = entity->NodeId;
    CHECK(NodeId == -1);
    const bool listed = entity->mListed;
    CHECK(!listed);
    // Listing or filing an entity twice would delete it twice.
    if (NodeId != -1 || listed)
        return;
    entity->mPos = pos;
    entity->mPrevPos = pos;
    entity->mBox = box;
    Ents.push_back(entity);
    entity->mListed = true;
    entity->NodeId = TreeOf(entity).Insert(entity);
    entity->OnAddedToScene();
}

void ForEachEntity(void* userData, bool (*fn)(void* userData, CEntity* entity))
{
    for (size_t i = 0; i < Ents.size(); ++i) {
        if (!fn(userData, Ents[i]))
            return;
    }
}

void DeleteLater(CEntity* entity)
{
    if (std::find(gDeleteList.begin(), gDeleteList.end(), entity) == gDeleteList.end())
        gDeleteList.push_back(entity);
}

void FlushDeletes()
{
    // By index: destructors may queue more entities, which go in this flush too.
    for (size_t i = 0; i < gDeleteList.size(); ++i)
        delete gDeleteList[i];
    gDeleteList.clear();
}

void Clear()
{
    gClearing = true;
    // Every filed entity is listed: the trees empty at once, so that a level of many entities in one node
    // (a long hint line far outside the world box) does not walk that node's list once per entity.
    for (CEntity* entity : Ents)
        entity->NodeId = -1;
    gDynamicTree.Clear();
    gStaticTree.Clear();
    for (size_t i = 0; i < Ents.size(); ++i)
        delete Ents[i];
    Ents.clear();
    gDeleteList.clear();
    gClearing = false;
}

void ResetAll()
{
    gDynamics.Clear();
    for (size_t i = 0; i < Ents.size(); ++i)
        Ents[i]->Reset();
}

// Queries -------------------------------------------------------------------------------------------------

SQueryResult::SQueryResult(CEntity** entries, unsigned size) : mEntries(entries), mSize(size)
{
    if (mEntries)
        ++EntListLock;
}

SQueryResult::SQueryResult(const SQueryResult& other) : SQueryResult(other.mEntries, other.mSize) {}

SQueryResult::SQueryResult(SQueryResult&& other) noexcept : mEntries(other.mEntries), mSize(other.mSize)
{
    other.mEntries = nullptr;
    other.mSize = 0;
}

SQueryResult& SQueryResult::operator=(const SQueryResult& other)
{
    if (this != &other) {
        if (other.mEntries)
            ++EntListLock;
        Release();
        mEntries = other.mEntries;
        mSize = other.mSize;
    }
    return *this;
}

SQueryResult& SQueryResult::operator=(SQueryResult&& other) noexcept
{
    if (this != &other) {
        Release();
        mEntries = other.mEntries;
        mSize = other.mSize;
        other.mEntries = nullptr;
        other.mSize = 0;
    }
    return *this;
}

SQueryResult::~SQueryResult()
{
    Release();
}

void SQueryResult::Release()
{
    if (mEntries)
        --EntListLock;
    mEntries = nullptr;
    mSize = 0;
}

CEntity* SQueryResult::Get(unsigned idx) const
{
    CHECK(idx < GetSize());
    return idx < GetSize() ? mEntries[idx] : nullptr;
}

SQueryResult FindEntities(const BBox& box, unsigned include, unsigned exclude)
{
    CHECK(!EntListLock && "Entity list already locked !");
    // The live result reads the shared array: filling it again would change that result under its reader.
    if (EntListLock)
        return SQueryResult();
    SQueryFill fill;
    fill.Entities = gQueryEntries;
    gDynamicTree.Query(box, include, exclude, fill);
    if ((include & ETF_StaticTree) != 0)
        gStaticTree.Query(box, include, exclude, fill);
    if (fill.Overflow)
        ReportError("Entity search list overflow. Found = %d Max = %d", fill.Count, kMaxQueryResults);
    return SQueryResult(gQueryEntries, static_cast<unsigned>(std::min(fill.Count, kMaxQueryResults)));
}

// Per-tick objects ----------------------------------------------------------------------------------------

void AddDynamic(IDynamic* object)
{
    gDynamics.PendingAdd.insert(SDynamicRef{object->GetSequence(), object});
}

void RemoveDynamic(IDynamic* object)
{
    gDynamics.PendingRemove.push_back(SDynamicRef{object->GetSequence(), object});
}

void SDynamics::ApplyRemovals(std::set<SDynamicRef>::iterator* walk)
{
    // PendingRemove may grow only through destructors, and none run here.
    for (const SDynamicRef& ref : PendingRemove) {
        auto found = Live.find(ref);
        if (found == Live.end())
            continue;
        if (walk && *walk == found)
            ++*walk;
        Live.erase(found);
    }
    PendingRemove.clear();
}

void SDynamics::Update()
{
    ApplyRemovals(nullptr);
    Live.insert(PendingAdd.begin(), PendingAdd.end());
    PendingAdd.clear();
    auto walk = Live.begin();
    while (true) {
        ApplyRemovals(&walk);
        if (walk == Live.end())
            break;
        if (walk->Object->Update())
            ++walk;
        else
            walk = Live.erase(walk);
    }
}

void SDynamics::Clear()
{
    Live.clear();
    PendingAdd.clear();
    PendingRemove.clear();
}

// Named waiters -------------------------------------------------------------------------------------------

void WaitForNamed(NamedWaiters& waiters, const std::string& name, void* userData, NamedCallback callback, int extra)
{
    waiters.emplace(name, SNamedWaiter{userData, callback, extra});
}

void NotifyNamed(NamedWaiters& waiters, const std::string& name, CEntity* entity)
{
    // Taken out before the calls, so a callback that registers or notifies again cannot disturb the walk.
    const auto range = waiters.equal_range(name);
    std::vector<SNamedWaiter> due;
    for (auto i = range.first; i != range.second; ++i)
        due.push_back(i->second);
    waiters.erase(range.first, range.second);
    for (const SNamedWaiter& waiter : due)
        waiter.Callback(waiter.UserData, entity, waiter.Extra);
}

// Debug drawing -------------------------------------------------------------------------------------------

void DebugDrawTree(int n)
{
    if (n < 0 || n >= gDynamicTree.GetNumNodes())
        return;
    const SQuadNode* node = &gDynamicTree.GetNodes()[n];
    const bool hasChildren = gDynamicTree.HasChildren(n);
    if (node->Objects) {
        CHECK(!node->Objects->empty());
        DebugDraw::SetColor(MakeDebugColor(n).Uint);
        DebugDraw::AddBox(node->Box);
        if (hasChildren) {
            const BBox& b = node->Box;
            DebugDraw::AddBox(BBox(b.minX + kChildMarkInset, b.minY + kChildMarkInset, b.maxX - kChildMarkInset,
                                   b.maxY - kChildMarkInset));
        }
        for (const CEntity* object : *node->Objects) {
            DebugDraw::SetColor(kOpaqueWhite);
            DebugDraw::AddBox(object->GetWorldBox());
        }
    }
    if (hasChildren) {
        for (int child = 4 * n + 1; child <= 4 * n + 4; ++child)
            DebugDrawTree(child);
    }
}

} // namespace Scene
