// The scene: every entity of the loaded level, the dynamic and static quad trees, the box query, the set of
// objects updated once per game tick, deferred deletes and the named-entity waiters of a load.
#pragma once

#include "space/world/state_hash.h"

#include "space/foundation/math_helpers.h"
#include "space/world/quad_tree.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace LevelLoader {
struct SLoadContext;
}
namespace Physics {
class IBody;
}
namespace Animation {
struct SInstance;
}

namespace Scene {

// Everything that is updated once per game tick. Objects are ordered by their creation number, so the
// per-tick order does not depend on where they happen to be allocated.
class IDynamic {
public:
    IDynamic();
    IDynamic(const IDynamic&) = delete;
    IDynamic& operator=(const IDynamic&) = delete;

    // One game tick of work; false takes the object out of the per-tick set.
    virtual bool Update() = 0;
    // Leaves the per-tick set, and cancels a pending add, so a dead object is never called.
    virtual ~IDynamic();

    uint64_t GetSequence() const { return mSequence; }

private:
    uint64_t mSequence;
};

// The base of every level object: position, previous position (drawing interpolates between them), box
// relative to the position, the quad-tree node that holds it and whether it lives in the static tree.
class CEntity : public IDynamic {
public:
    // A static entity lives in the static tree, which only queries with ETF_StaticTree search.
    explicit CEntity(bool isStatic);
    // Leaves its tree and Ents (while the scene is not being cleared) and the per-tick set.
    ~CEntity() override;

    // Reads the entity's settings from its level table.
    virtual void Load(LevelLoader::SLoadContext& context) {}
    // ETypeFlag bits that queries test.
    virtual unsigned GetTypeFlags() const { return 0; }
    // Restores the start state when the level (re)starts; entities that tick re-register here.
    virtual void Reset() {}
    virtual Physics::IBody* GetBody() { return nullptr; }
    virtual int GetAnimationCount() const { return 0; }
    // Only entities that report animations may be asked for one: the base reports a failed check.
    virtual Animation::SInstance* GetAnimation(int index);
    // The last step of AddEntity.
    virtual void OnAddedToScene() {}
    // Adds the entity's own state fields to the world-state hash (its kind, position and velocity are
    // added by whoever sums the world); each kind of object adds what its behaviour keeps.
    virtual void AddStateHash(SStateHash& hash) const { static_cast<void>(hash); }

    // Checks the position, keeps the current one as the previous one and moves the entity in its tree.
    void SetPos(const Vector2& p);
    // A jump: position and previous position both become p, so drawing does not interpolate.
    void ResetPos(const Vector2& p);
    // SetPos that also replaces the relative box.
    void SetPosAndBounds(const Vector2& p, const BBox& box);

    const Vector2& GetPos() const { return mPos; }
    const Vector2& GetPrevPos() const { return mPrevPos; }
    const BBox& GetBox() const { return mBox; }
    bool IsStatic() const { return mStatic; }
    // Box + position.
    BBox GetWorldBox() const;
    // Previous position + gInterpolation x (position - previous position).
    Vector2 GetDrawPos() const;

protected:
    Vector2 mPos;
    Vector2 mPrevPos;
    BBox mBox; // relative to mPos

public:
    // Index of the node that holds the entity in its tree, -1 while it is in none.
    int NodeId = -1;

private:
    friend void AddEntity(const BBox& box, const Vector2& pos, CEntity* entity);

    // Moves the entity in its tree after a change of position or box.
    void UpdateTree();

    const bool mStatic;
    // Set when AddEntity lists the entity in Ents, so that a second insertion is refused without a search of
    // every entity (a level load adds tens of thousands).
    bool mListed = false;
};

// Every entity of the scene in insertion order; the scene owns them.
extern std::vector<CEntity*> Ents;
// Queries search the dynamic tree; the static tree only with ETF_StaticTree in their include mask.
extern CQuadTree gDynamicTree;
extern CQuadTree gStaticTree;
// Query results alive on this thread's scene: only one may exist at a time, as all share one array.
extern int EntListLock;
// Tweak "DebugScene" (group "Debug"): the board draws the dynamic tree after the scene.
extern bool gDebugScene;

// The result of FindEntities: a view of the shared result array that holds EntListLock while it (or a copy)
// lives. An empty result without the array holds nothing.
class SQueryResult {
public:
    SQueryResult() = default;
    SQueryResult(CEntity** entries, unsigned size);
    SQueryResult(const SQueryResult& other);
    SQueryResult(SQueryResult&& other) noexcept;
    SQueryResult& operator=(const SQueryResult& other);
    SQueryResult& operator=(SQueryResult&& other) noexcept;
    ~SQueryResult();

    unsigned GetSize() const { return mSize; }
    // The entry at idx; an index out of range is a failed check and gives null.
    CEntity* Get(unsigned idx) const;

private:
    void Release();

    CEntity** mEntries = nullptr;
    unsigned mSize = 0;
};

// Per-tick objects, identified by their creation number so that a dead object is never read to find it.
struct SDynamicRef {
    uint64_t Sequence = 0;
    IDynamic* Object = nullptr;
    bool operator<(const SDynamicRef& other) const { return Sequence < other.Sequence; }
};

// The per-tick containers: the live set, objects waiting to join it at the next tick, and objects to take
// out of it (duplicates allowed).
struct SDynamics {
    std::set<SDynamicRef> Live;
    std::set<SDynamicRef> PendingAdd;
    std::vector<SDynamicRef> PendingRemove;

    // One game tick: removals, then additions, then Update on every live object in creation order, applying
    // removals again before each call. Objects added meanwhile join at the next tick.
    void Update();
    // Empties all three without calling anything.
    void Clear();

private:
    // Erases the pending removals from Live; `walk` moves past an object that is erased.
    void ApplyRemovals(std::set<SDynamicRef>::iterator* walk);
};
extern SDynamics gDynamics;

// Callback of a named waiter: (user data, the named entity, extra word).
using NamedCallback = void (*)(void* userData, CEntity* entity, int extra);
struct SNamedWaiter {
    void* UserData = nullptr;
    NamedCallback Callback = nullptr;
    int Extra = 0;
};
// Waiters by entity name; waiters of one name keep their registration order. Owned by the level load.
using NamedWaiters = std::multimap<std::string, SNamedWaiter>;

// Sets both trees over the world box with cells of 32 units. The scene must hold no entities: any it still
// holds are a failed check and are put into the new trees.
void Init(const BBox& worldBox);
BBox GetWorldBounds();
// Sets position, previous position and relative box, appends the entity to Ents, puts it in its tree and
// calls its OnAddedToScene. An entity already in the scene is a failed check and is not added again.
void AddEntity(const BBox& box, const Vector2& pos, CEntity* entity);
// Every entity matching the masks in the tree nodes that meet the box (at most kMaxQueryResults); callers
// test the boxes themselves. Only one result may be alive at a time: a second query reports the lock and
// returns an empty result, leaving the live one untouched.
SQueryResult FindEntities(const BBox& box, unsigned include, unsigned exclude);
// Calls fn for the entities of Ents in order until it returns false.
void ForEachEntity(void* userData, bool (*fn)(void* userData, CEntity* entity));
// Queues the entity for deletion at the next FlushDeletes (at most once).
void DeleteLater(CEntity* entity);
// Deletes every queued entity in queue order, including those queued by the destructors meanwhile.
void FlushDeletes();
// Deletes every entity of Ents in order and empties Ents and the deferred-delete list.
void Clear();
// Empties the per-tick containers, then calls Reset on every entity in order.
void ResetAll();
// Queues the object to join the per-tick set at the next tick.
void AddDynamic(IDynamic* object);
// Queues the object to leave the per-tick set.
void RemoveDynamic(IDynamic* object);
void WaitForNamed(NamedWaiters& waiters, const std::string& name, void* userData, NamedCallback callback, int extra);
// Calls every waiter of the name in registration order, then forgets them.
void NotifyNamed(NamedWaiters& waiters, const std::string& name, CEntity* entity);
// Appends the dynamic tree from the node down to the debug drawing buffer: each node's box (again, shrunk
// by 2 units, when it has children) in a colour of its own, and its objects' boxes in white.
void DebugDrawTree(int node);

} // namespace Scene
