// Each level object puts its own state in the world-state hash: a change that leaves its place alone
// (lit, linked, aimed, started elsewhere in its animation) still changes the hash, and an untouched object
// hashes the same every time.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "level_object_fixture.h"
#include "space/objects/breakable.h"
#include "space/objects/creeper.h"
#include "space/objects/cube.h"
#include "space/objects/mine.h"
#include "space/objects/player_start.h"
#include "space/objects/sentient_creeper.h"
#include "space/objects/static_obj.h"
#include "space/objects/stick_point.h"
#include "space/world/obj_tree.h"
#include "space/world/state_hash.h"

namespace {

using namespace LevelObjectTest;

const char* const kAt = "{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 120, -80, 0 } }";

uint64_t OwnHash(const Scene::CEntity& entity)
{
    SStateHash hash;
    entity.AddStateHash(hash);
    return hash.mValue;
}

class ObjectStateHashTest : public LevelObjectFixture {
protected:
    // The drone, fast, touching the object from its left: as body pairs report it, or as a line reports it.
    void TouchFast(Scene::CEntity* object, bool bodyPair)
    {
        mPlayer->ResetPos(object->GetPos() - Vector2(40, 0));
        mPlayer->mBody->SetVelocity({300, 0});
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = mPlayer;
        contacts.Contacts[0].Normal = Vector2(1, 0);
        contacts.Contacts[0].Point = object->GetPos() - Vector2(bodyPair ? 20 : 25, 0);
        dynamic_cast<Physics::IBodyListener*>(object)->OnContact(contacts);
    }

    // An object of a kind and a change of its state that does not move it.
    struct SCase {
        std::string Kind;
        std::function<Scene::CEntity*()> Make;
        std::function<void(Scene::CEntity*)> Change;
    };
};

TEST_F(ObjectStateHashTest, AStateChangeInPlaceChangesTheObjectsHash)
{
    const SCase cases[] = {
        {"star", [this]() -> Scene::CEntity* { return LoadObject<CStar>(kAt); },
         [this](Scene::CEntity* e) {
             Physics::SContacts contacts;
             contacts.Count = 1;
             contacts.Contacts[0].Other = mPlayer;
             static_cast<CStar*>(e)->OnContact(contacts);
         }},
        {"stick point", [this]() -> Scene::CEntity* { return LoadObject<CStickPoint>(kAt); },
         [](Scene::CEntity* e) { static_cast<CStickPoint*>(e)->SetState(1); }},
        {"player start", [this]() -> Scene::CEntity* { return LoadObject<CPlayerStart>(kAt); },
         [](Scene::CEntity* e) { static_cast<CPlayerStart*>(e)->SetDirection({-1.0f, 0.0f}); }},
        {"static decor",
         [this]() -> Scene::CEntity* {
             return LoadObject<CStaticObj>(
                 "{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 120, -80, 0 }, Animation = 'decor_test' }");
         },
         // A restart draws a new start time in the animation.
         [](Scene::CEntity* e) { static_cast<CStaticObj*>(e)->Reset(); }},
        {"rock", [this]() -> Scene::CEntity* { return LoadObject<CBreakable>(kAt); },
         [this](Scene::CEntity* e) { TouchFast(e, true); }},
        {"glass block",
         [this]() -> Scene::CEntity* {
             auto* block = LoadObject<CCubeBreakable>(kAt, nullptr, false);
             testing::internal::CaptureStdout();
             Physics::CreateRuntimeData();
             testing::internal::GetCapturedStdout();
             block->Reset();
             return block;
         },
         [this](Scene::CEntity* e) { TouchFast(e, false); }},
        // Knocked: its hurt cool-down and fast frames start.
        {"creeper",
         [this]() -> Scene::CEntity* {
             return LoadObject<CCreeper>("{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 120, -80, 0 }, Radius = 0 }");
         },
         [this](Scene::CEntity* e) { TouchFast(e, true); }},
        {"sentient creeper", [this]() -> Scene::CEntity* { return LoadObject<CSentientCreeper>(kAt); },
         [](Scene::CEntity* e) { static_cast<CSentientCreeper*>(e)->Push({0.0f, 1.0f}); }},
        {"mine", [this]() -> Scene::CEntity* { return LoadObject<CMine>(kAt); },
         [this](Scene::CEntity* e) { TouchFast(e, true); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        Scene::CEntity* object = c.Make();
        ASSERT_NE(object, nullptr);
        const Vector2 pos = object->GetPos();
        const uint64_t before = OwnHash(*object);
        EXPECT_EQ(OwnHash(*object), before);
        c.Change(object);
        EXPECT_EQ(object->GetPos(), pos);
        EXPECT_NE(OwnHash(*object), before);
    }
}

} // namespace
