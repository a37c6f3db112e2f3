// The scene's entities: adding, positions and drawing positions, destruction, clearing, resets, deferred
// deletes and the named waiters of a load.
#include <gtest/gtest.h>

#include <cmath>

#include "support/test_support.h"
#include "world_fixture.h"

using namespace WorldTest;

namespace {

using Strings = std::vector<std::string>;

// Drives the scene's entity list and its two quad trees through the fixture's Add helper. Each
// effect is checked through Scene::Ents, tree nodes and FindEntities queries, and each misuse
// through the reports TakeReports collects. Deletion, Scene::Clear, DeleteLater with FlushDeletes,
// and ResetAll all act on that shared state. The probe callbacks mOnDestroy and mOnReset re-enter
// the scene in the middle of those walks, to show the walks survive growth and re-queueing.
// CallLog records destructor and reset order for comparison, and the last test drains
// NamedWaiters, a name-keyed set of callbacks, through NotifyNamed.
class SceneEntities : public SceneFixture {};

TEST_F(SceneEntities, AddingAnEntityTwiceIsReportedAndRefused)
{
    CProbe* probe = Add("twice", {100, 100});
    // The probe already has a tree node and a place in Ents, so this second add trips both checks
    // and changes neither its position nor the list.
    Scene::AddEntity(BBox(-1, -1, 1, 1), {200, 200}, probe);
    // The node check is reported before the listing check.
    EXPECT_EQ(TakeReports(), (Strings{"NodeId == -1", "!listed"}));
    EXPECT_EQ(Scene::Ents, std::vector<Scene::CEntity*>{probe});
    EXPECT_EQ(probe->GetPos(), Vector2(100, 100));
    // The fixture's Clear deletes it exactly once.
}

TEST_F(SceneEntities, AddingSetsPositionBoxAndTreeThenTellsTheEntity)
{
    // Added by hand rather than through Add, so the box and position passed below are the ones
    // checked.
    auto* probe = new CProbe("p");
    int nodeSeen = -2;
    struct CAware : CProbe {
        int* seen;
        CAware(int* s) : CProbe("aware"), seen(s) {}
        // Records NodeId at the moment of the callback; -1 would mean the entity was told before
        // the tree filed it.
        void OnAddedToScene() override { *seen = NodeId; }
    };
    auto* aware = new CAware(&nodeSeen);
    Scene::AddEntity(BBox(-2, -3, 4, 5), {10, 20}, probe);
    Scene::AddEntity(BBox(-1, -1, 1, 1), {30, 40}, aware);
    // The previous position starts at the added position, not at some earlier value.
    EXPECT_EQ(probe->GetPrevPos(), Vector2(10, 20));
    // The world box is the local box offset by the position: (-2+10, -3+20, 4+10, 5+20) gives (8,
    // 17, 14, 25).
    EXPECT_EQ(probe->GetWorldBox(), BBox(8, 17, 14, 25));
    EXPECT_NE(nodeSeen, -1) << "OnAddedToScene runs after the tree insertion";
    EXPECT_EQ(nodeSeen, aware->NodeId);
    // Ents keeps the order of addition.
    EXPECT_EQ(Scene::Ents, (std::vector<Scene::CEntity*>{probe, aware}));
}

TEST_F(SceneEntities, DrawPositionInterpolatesOnlyAfterAStep)
{
    struct {
        const char* what;
        void (*move)(Scene::CEntity*);
        // The GetDrawPos expected once gInterpolation is 0.25.
        Vector2 draw;
    } const cases[] = {
        {"SetPos",
         [](Scene::CEntity* e) {
             e->SetPos({100, 40});
         },
         {25, 10}},
        {"SetPosAndBounds",
         [](Scene::CEntity* e) {
             e->SetPosAndBounds({100, 40}, BBox(-1, -1, 1, 1));
         },
         {25, 10}},
        {"ResetPos",
         [](Scene::CEntity* e) {
             e->ResetPos({100, 40});
         },
         {100, 40}},
    };
    // Drawing blends the previous position into the current one: from (0, 0) to (100, 40) at 0.25
    // gives (25, 10). ResetPos moves the previous position as well, so it draws at (100, 40).
    gInterpolation = 0.25f;
    for (const auto& c : cases) {
        CProbe* probe = Add("p", {0, 0});
        c.move(probe);
        EXPECT_EQ(probe->GetDrawPos(), c.draw) << c.what;
        EXPECT_EQ(probe->GetPos(), Vector2(100, 40)) << c.what;
        // Deleting directly takes the probe out of Ents and its tree, so the next case's probe
        // does not share the scene with it.
        delete probe;
    }
}

TEST_F(SceneEntities, ANanPositionFailsTheVectorCheck)
{
    CProbe* probe = Add("p", {0, 0});
    // A NaN x fails the per-component check; the test only looks for that report among any others.
    probe->SetPos({std::nanf(""), 1});
    const Strings reports = TakeReports();
    EXPECT_NE(std::find(reports.begin(), reports.end(), "!_isnan(p[i])"), reports.end());
}

TEST_F(SceneEntities, ADestroyedEntityLeavesEntsAndItsTree)
{
    CProbe* a = Add("a", {100, 100});
    CProbe* b = Add("b", {110, 100});
    CProbe* c = Add("c", {120, 100});
    // The rock is added with extra arguments; its deletion must also leave whichever tree it went
    // into, which the final query over both tree flags checks.
    CProbe* rock = Add("rock", {130, 100}, 5, 5, ETF_Entity, true);
    // The node is read while b is still alive; a and c share it, as its object list shows after
    // the delete.
    const int node = b->NodeId;
    delete b;
    delete rock;
    EXPECT_EQ(Scene::Ents, (std::vector<Scene::CEntity*>{a, c}));
    EXPECT_EQ(*Node(node).Objects, (std::vector<Scene::CEntity*>{a, c}));
    // A query over the whole 6400 by 4800 world, static tree included, must see only the two
    // survivors.
    const Scene::SQueryResult found = Scene::FindEntities(BBox(0, 0, 6400, 4800), ETF_Entity | ETF_StaticTree, 0);
    EXPECT_EQ(found.GetSize(), 2u);
}

TEST_F(SceneEntities, ClearDeletesInListOrder)
{
    Add("a", {100, 100});
    CProbe* b = Add("b", {5000, 100});
    Add("c", {100, 4000}, 5, 5, ETF_Solid, true);
    // A destructor that queues a later entity for deletion must not make it die twice.
    b->mOnDestroy = [] { Scene::DeleteLater(Scene::Ents.back()); };
    // Clear destroys in Ents order. b's destructor queues c, which Clear then deletes itself, so c
    // must leave the delete queue when it dies.
    Scene::Clear();
    EXPECT_EQ(CallLog(), (Strings{"~a", "~b", "~c"}));
    EXPECT_TRUE(Scene::Ents.empty());
    // This flush must find nothing of c left to delete.
    Scene::FlushDeletes();
    // Both trees are empty in every node, and a level filed afterwards finds only its own entities.
    for (const Scene::CQuadTree* tree : {&Scene::gDynamicTree, &Scene::gStaticTree}) {
        EXPECT_EQ(tree->GetListCount(), 0);
        for (int n = 0; n < tree->GetNumNodes(); ++n) {
            EXPECT_TRUE(tree->GetNodes()[n].Empty) << n;
            EXPECT_FALSE(tree->GetNodes()[n].Objects) << n;
        }
    }
    // d is filed after the clear; the wide query with all three flags must return it alone, with
    // no stale pointer from before.
    CProbe* d = Add("d", {100, 100});
    const Scene::SQueryResult found = Scene::FindEntities(BBox(0, 0, 6400, 4800), ETF_Entity | ETF_StaticTree | ETF_Solid, 0);
    ASSERT_EQ(found.GetSize(), 1u);
    EXPECT_EQ(found.Get(0), d);
}

TEST_F(SceneEntities, ResetAllDropsPerTickObjectsThenResetsInOrder)
{
    CProbe* a = Add("a", {100, 100});
    CProbe* b = Add("b", {200, 100});
    // The Update commits a as a dynamic, so ResetAll has a live per-tick object to drop.
    Scene::AddDynamic(a);
    Scene::gDynamics.Update();
    // b registers itself again during its own reset; that registration must survive, so dropping
    // has to come before the resets.
    b->mOnReset = [b] { Scene::AddDynamic(b); };
    CallLog().clear();
    Scene::ResetAll();
    Scene::gDynamics.Update();
    // The final Update logs only b: ResetAll dropped a's registration, while b's, made during the
    // walk, was kept.
    EXPECT_EQ(CallLog(), (Strings{"reset a", "reset b", "b"}));
}

TEST_F(SceneEntities, AnEntityAddedDuringResetAllIsResetInTheSameWalk)
{
    // Enough entities that appending one reallocates the list the walk goes over.
    std::vector<CProbe*> probes;
    for (int i = 0; i < 8; ++i)
        probes.push_back(Add(KitTest::Numbered("p", i), {100.0f + 10.0f * static_cast<float>(i), 100}));
    // With capacity equal to size, the append made during the walk forces a reallocation; a walk
    // holding iterators or pointers into the old storage would read freed memory.
    Scene::Ents.shrink_to_fit();
    probes[0]->mOnReset = [] {
        auto* added = new CProbe("added");
        Scene::AddEntity(BBox(-1, -1, 1, 1), {50, 50}, added);
    };
    CallLog().clear();
    Scene::ResetAll();
    // Eight originals plus the added probe: the walk runs to the list's current end, so the
    // appended entity is reset last.
    ASSERT_EQ(CallLog().size(), 9u);
    EXPECT_EQ(CallLog().front(), "reset p0");
    EXPECT_EQ(CallLog()[7], "reset p7");
    EXPECT_EQ(CallLog().back(), "reset added");
}

TEST_F(SceneEntities, InitWithEntitiesLeftIsReportedAndKeepsThemFindable)
{
    CProbe* a = Add("a", {100, 100});
    // Init with entities left reports the non-empty list, still takes the new 3200 by 2400 bounds,
    // and keeps a findable.
    Scene::Init(BBox(0, 0, 3200, 2400));
    EXPECT_EQ(TakeReports(), Strings{"Ents.empty()"});
    EXPECT_EQ(Scene::GetWorldBounds(), BBox(0, 0, 3200, 2400));
    // A 2 by 2 box around a's position.
    const Scene::SQueryResult found = Scene::FindEntities(BBox(99, 99, 101, 101), ETF_Entity, 0);
    ASSERT_EQ(found.GetSize(), 1u);
    EXPECT_EQ(found.Get(0), a);
}

TEST_F(SceneEntities, DeleteLaterQueuesOnceAndTheFlushEmptiesEnts)
{
    CProbe* a = Add("a", {100, 100});
    CProbe* b = Add("b", {200, 100});
    // Queuing the same entity twice is ignored, so a gets one destructor call in the flush.
    Scene::DeleteLater(a);
    Scene::DeleteLater(a);
    EXPECT_TRUE(CallLog().empty()) << "nothing dies before the flush";
    Scene::FlushDeletes();
    EXPECT_EQ(CallLog(), Strings{"~a"});
    EXPECT_EQ(Scene::Ents, std::vector<Scene::CEntity*>{b});
    // A second flush finds the queue empty.
    Scene::FlushDeletes();
    EXPECT_EQ(CallLog(), Strings{"~a"});
}

TEST_F(SceneEntities, EntitiesQueuedByADestructorGoInTheSameFlush)
{
    CProbe* boss = Add("boss", {100, 100});
    std::vector<CProbe*> parts;
    for (int i = 0; i < 8; ++i) // enough to make the queue grow while it is walked
        parts.push_back(Add(KitTest::Numbered("part", i), {200.0f + 10.0f * static_cast<float>(i), 100}));
    boss->mOnDestroy = [&parts] {
        for (CProbe* part : parts)
            Scene::DeleteLater(part);
        // parts[0] is queued again while it is already waiting; it still dies once, so the log has
        // 9 lines.
        Scene::DeleteLater(parts[0]);
    };
    Scene::DeleteLater(boss);
    Scene::FlushDeletes();
    EXPECT_EQ(CallLog().size(), 9u);
    EXPECT_EQ(CallLog().front(), "~boss");
    // Parts queued by the destructor die in the same flush, after boss and in queue order.
    EXPECT_EQ(CallLog().back(), "~part7");
    EXPECT_TRUE(Scene::Ents.empty());
}

// Named waiters ---------------------------------------------------------------------------------------------

struct SCall {
    std::string who;
    Scene::CEntity* entity;
    int extra;
    bool operator==(const SCall&) const = default;
};

// Callback with the signature WaitForNamed takes. userData is the caller's vector, and the first
// entry is tagged "first" so that call order shows in the result.
void Record(void* userData, Scene::CEntity* entity, int extra)
{
    auto* calls = static_cast<std::vector<SCall>*>(userData);
    calls->push_back({calls->empty() ? "first" : "later", entity, extra});
}

TEST_F(SceneEntities, NotifyNamedCallsEachWaiterOnceInRegistrationOrder)
{
    CProbe* door = Add("door", {100, 100});
    std::vector<SCall> calls;
    std::vector<SCall> keyCalls;
    Scene::NamedWaiters waiters;
    // Each registration is its own entry, even under the same name; waiters holds three here.
    Scene::WaitForNamed(waiters, "door", &calls, Record, 7);
    Scene::WaitForNamed(waiters, "key", &keyCalls, Record, 1);
    Scene::WaitForNamed(waiters, "door", &calls, Record, 9);

    // An unknown name calls nothing and removes nothing.
    Scene::NotifyNamed(waiters, "nobody", door);
    EXPECT_EQ(waiters.size(), 3u);
    EXPECT_TRUE(calls.empty());

    // Both door waiters run in registration order, each getting the notifying entity and its own
    // extra value, and are then erased; the key waiter is untouched.
    Scene::NotifyNamed(waiters, "door", door);
    EXPECT_EQ(calls, (std::vector<SCall>{{"first", door, 7}, {"later", door, 9}}));
    EXPECT_TRUE(keyCalls.empty());
    EXPECT_EQ(waiters.count("door"), 0u);
    EXPECT_EQ(waiters.count("key"), 1u);

    Scene::NotifyNamed(waiters, "door", door);
    EXPECT_EQ(calls.size(), 2u) << "waiters are forgotten once called";
}

} // namespace
