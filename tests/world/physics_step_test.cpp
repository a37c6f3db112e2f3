// The world step: waking and sleeping, sub-steps against lines with and without listeners, body pairs,
// the step's guards, and listeners that change the awake list while it is walked.
#include <gtest/gtest.h>

#include "physics_fixture.h"

#include <cmath>

using namespace WorldTest;

namespace {

using Strings = std::vector<std::string>;

class PhysicsStep : public PhysicsFixture {
protected:
    // Two vertical walls at x = 1088 and x = 1100, from y = 0 to 2000.
    static void BuildCorridor()
    {
        Build({MakeLine({{1100, 0}, {1100, 2000}}), MakeLine({{1088, 0}, {1088, 2000}})});
    }
};

TEST_F(PhysicsStep, ABodyNeverWokenIsNeverStepped)
{
    struct {
        const char* what;
        void (*prepare)(Physics::SBody&);
        bool awake;
    } const cases[] = {
        {"nothing set", [](Physics::SBody&) {}, false},
        {"a velocity too slow to wake it", [](Physics::SBody& b) { b.SetVelocity({0.01f, 0}); }, false},
        {"a velocity while disabled",
         [](Physics::SBody& b) {
             b.SetEnabled(false);
             b.SetVelocity({100, 0});
         },
         false},
        {"a position while disabled",
         [](Physics::SBody& b) {
             b.SetEnabled(false);
             b.SetPosition({500, 500});
         },
         false},
        {"a position", [](Physics::SBody& b) { b.SetPosition({500, 500}); }, true},
        {"enabled", [](Physics::SBody& b) { b.SetEnabled(true); }, true},
        {"a velocity", [](Physics::SBody& b) { b.SetVelocity({100, 0}); }, true},
    };
    for (const auto& c : cases) {
        CMover* mover = AddBody("m", {400, 400});
        c.prepare(mover->Body());
        const Vector2 pos = mover->GetPos();
        EXPECT_EQ(mover->Body().IsAwake(), c.awake) << c.what;
        Physics::Step();
        if (!c.awake) {
            EXPECT_EQ(mover->GetPos(), pos) << c.what;
        }
        delete mover;
    }
    EXPECT_EQ(Physics::GetAwakeHead(), nullptr);
}

TEST_F(PhysicsStep, AnInvalidVelocityIsReportedAndNotTaken)
{
    CMover* mover = AddBody("m", {400, 400});
    mover->Body().SetVelocity({std::nanf(""), 0});
    EXPECT_FALSE(TakeReports().empty());
    EXPECT_EQ(mover->Body().GetVelocity(), Vector2(0, 0));
    EXPECT_FALSE(mover->Body().IsAwake());
}

TEST_F(PhysicsStep, ABodyWithoutListenerBouncesAndSpendsTheTimeLeft)
{
    BuildCorridor();
    CMover* mover = AddBody("m", {1090, 1000});
    mover->Body().SetVelocity({1000, 0});
    Physics::Step();
    // 10 units this tick: 5 to the right wall (f = 0.5), back 2 of the 5 left to the left wall (f = 0.4, so
    // 0.1 of the tick is left), then 1 unit to the right again.
    EXPECT_NEAR(mover->GetPos().x, 1094.0f, 1e-3);
    EXPECT_EQ(mover->GetPos().y, 1000.0f);
    EXPECT_EQ(mover->GetPrevPos(), Vector2(1090, 1000)) << "moved with SetPos";
    EXPECT_EQ(mover->Body().GetVelocity(), Vector2(1000, 0));
    EXPECT_TRUE(mover->Body().IsAwake()) << "alone in the awake list";
}

TEST_F(PhysicsStep, WithoutLineCollisionABodyPassesThroughAtItsTimeScale)
{
    BuildCorridor();
    CMover* mover = AddBody("m", {1090, 1000});
    mover->Body().SetLineCollision(false);
    mover->Body().SetTimeScale(0.5f);
    mover->Body().SetVelocity({4000, 0});
    Physics::Step();
    EXPECT_EQ(mover->GetPos(), Vector2(1110, 1000));
}

TEST_F(PhysicsStep, SlowBodiesSleepAtTheEndOfTheStep)
{
    struct {
        float speed;
        bool awake;
    } const cases[] = {
        {0.03125f, true}, // sqrt(1/1024) exactly
        {0.0312f, false},
    };
    for (const auto& c : cases) {
        CMover* mover = AddBody("m", {400, 400});
        mover->Body().SetPosition({400, 400});
        mover->Body().SetVelocity({c.speed, 0});
        Physics::Step();
        EXPECT_EQ(mover->Body().IsAwake(), c.awake) << c.speed;
        EXPECT_EQ(mover->Body().GetVelocity(), Vector2(c.awake ? c.speed : 0.0f, 0)) << c.speed;
        delete mover;
    }
}

TEST_F(PhysicsStep, AListenerThatDisablesItsBodyEndsTheSubStepsWithAJump)
{
    BuildCorridor();
    auto* body = AddBody<CListener>("b", {1090, 1000});
    body->mOnContact = [body](const Physics::SContact&) { body->Body().SetEnabled(false); };
    body->Body().SetVelocity({1000, 0});
    Physics::Step();
    ASSERT_EQ(body->mContacts.size(), 1u);
    EXPECT_EQ(body->GetPos(), Vector2(1095, 1000));
    EXPECT_EQ(body->GetPrevPos(), Vector2(1095, 1000)) << "placed with ResetPos";
    EXPECT_FALSE(body->Body().IsAwake());
    EXPECT_EQ(body->Body().GetVelocity(), Vector2(0, 0));
}

TEST_F(PhysicsStep, TheLineOwnerGetsTheMirroredContact)
{
    auto* wall = AddBody<CListener>("wall", {1100, 1000});
    Physics::SLineSource line = MakeLine({{1100, 0}, {1100, 2000}});
    line.Owner = wall;
    Build({line});
    auto* body = AddBody<CListener>("b", {1090, 1000});
    body->mOnContact = [body](const Physics::SContact&) { body->Body().SetVelocity({-1000, 0}); };
    body->Body().SetVelocity({1000, 0});
    Physics::Step();
    ASSERT_EQ(body->mContacts.size(), 1u);
    ASSERT_EQ(wall->mContacts.size(), 1u);
    const Physics::SContact& mine = body->mContacts[0];
    const Physics::SContact& theirs = wall->mContacts[0];
    EXPECT_EQ(mine.Other, wall);
    EXPECT_EQ(mine.Normal, Vector2(-1, 0));
    EXPECT_EQ(theirs.Other, body);
    EXPECT_EQ(theirs.Normal, Vector2(1, 0));
    EXPECT_EQ(theirs.Point, mine.Point);
    EXPECT_EQ(theirs.Side, mine.Side);
    EXPECT_EQ(theirs.Material, 0);
    EXPECT_EQ(body->GetPos(), Vector2(1090, 1000)) << "the listener's own turn, not a bounce on top of it";
}

TEST_F(PhysicsStep, OverlappingBodiesAreToldOncePerStep)
{
    // a and b search and overlap; c never searches; d sleeps; e is disabled; f is inactive.
    auto* a = AddBody<CListener>("a", {1000, 1000}, 10);
    auto* b = AddBody<CListener>("b", {1012, 1000}, 10);
    auto* c = AddBody<CListener>("c", {1000, 1015}, 10);
    auto* d = AddBody<CListener>("d", {985, 1000}, 10);
    auto* e = AddBody<CListener>("e", {1000, 985}, 10);
    auto* f = AddBody<CListener>("f", {1005, 1005}, 10, ETF_Entity | ETF_Inactive);
    for (CListener* x : {a, b, d, e})
        x->Body().SetBodyCollision(true);
    for (CListener* x : {a, b, c, f})
        x->Body().SetVelocity({0.5f, 0});
    e->Body().SetEnabled(false);
    Physics::Step();

    EXPECT_EQ(a->mContacts.size(), 3u); // b, c, d
    EXPECT_EQ(b->mContacts.size(), 2u); // a, c
    EXPECT_EQ(c->mContacts.size(), 2u); // a, b: found by both, though it never searches itself
    EXPECT_EQ(d->mContacts.size(), 1u); // a
    EXPECT_TRUE(e->mContacts.empty());
    EXPECT_TRUE(f->mContacts.empty());
    for (const Physics::SContact& contact : a->mContacts) {
        EXPECT_EQ(contact.Side, 0);
        EXPECT_EQ(contact.Material, Physics::kNoMaterial);
    }
    // The pair of a and d as each saw it: normals point from the other towards the receiver.
    for (const Physics::SContact& contact : a->mContacts) {
        if (contact.Other == d) {
            EXPECT_EQ(contact.Normal, Vector2(1, 0));
            EXPECT_EQ(contact.Point, (a->GetPos() + d->GetPos()) * 0.5f);
        }
    }
    EXPECT_EQ(d->mContacts[0].Normal, Vector2(-1, 0));
    EXPECT_EQ(d->mContacts[0].Other, a);

    Physics::Step();
    EXPECT_EQ(a->mContacts.size(), 6u) << "once more in the next step";
}

TEST_F(PhysicsStep, BodiesAtOnePointGetOppositeUnitNormals)
{
    auto* a = AddBody<CListener>("a", {1000, 1000});
    auto* b = AddBody<CListener>("b", {1000, 1000});
    a->Body().SetBodyCollision(true);
    a->Body().SetPosition({1000, 1000});
    Physics::Step();
    ASSERT_EQ(a->mContacts.size(), 1u);
    ASSERT_EQ(b->mContacts.size(), 1u);
    EXPECT_EQ(a->mContacts[0].Normal, Vector2(-1, 0));
    EXPECT_EQ(b->mContacts[0].Normal, Vector2(1, 0));
}

TEST_F(PhysicsStep, AQueryFromAPairListenerGetsTheLockReportAndTheSearchGoesOn)
{
    auto* a = AddBody<CListener>("a", {1000, 1000}, 10);
    AddBody<CListener>("b", {1010, 1000}, 10);
    AddBody<CListener>("c", {990, 1000}, 10);
    a->Body().SetBodyCollision(true);
    a->Body().SetPosition({1000, 1000});
    unsigned nested = 99;
    a->mOnContact = [&](const Physics::SContact&) {
        if (nested == 99)
            nested = Scene::FindEntities(BBox(0, 0, 6400, 4800), ETF_Entity, 0).GetSize();
    };
    Physics::Step();
    EXPECT_EQ(TakeReports(), Strings{"!EntListLock && \"Entity list already locked !\""});
    EXPECT_EQ(nested, 0u);
    EXPECT_EQ(a->mContacts.size(), 2u) << "the pair search's own result stayed intact";
}

TEST_F(PhysicsStep, RunningOutOfSubStepsWarnsWithTheTimeLeft)
{
    BuildCorridor();
    // Between the walls the centre has 2 units of room: at 500 units a tick every sub-step ends in a bounce
    // after 1 or 2 units.
    CMover* mover = AddBody("m", {1094, 1000});
    mover->Body().SetVelocity({50000, 0});
    const std::string log = StepLogged();
    EXPECT_EQ(log.rfind("(WARN) Too much iterations, time left 0.9", 0), 0u) << log;
    EXPECT_GE(mover->GetPos().x, 1093.0f - 1e-3f);
    EXPECT_LE(mover->GetPos().x, 1095.0f + 1e-3f);
}

// A line whose contact leaves the body heading into it (a trigger line: the listener only notes the crossing)
// is gone through for the rest of the tick, while the other lines still stop the body.
TEST_F(PhysicsStep, ABodyGoesThroughALineItsContactLeftItHeadingInto)
{
    constexpr int kTrigger = 1500;
    // The trigger line at x = 1095 and a wall at x = 1100; a radius-5 body touches them at 1090 and 1095.
    Build({MakeLine({{1095, 0}, {1095, 2000}}, false, kTrigger), MakeLine({{1100, 0}, {1100, 2000}})});
    auto* body = AddBody<CListener>("b", {1085, 1000});
    body->mOnContact = [body](const Physics::SContact& contact) {
        if (contact.Material != kTrigger)
            body->Body().SetVelocity(body->Body().GetVelocity() * -1.0f);
    };
    body->Body().SetVelocity({1500, 0});
    // 15 units: 5 to the trigger line, 5 through it to the wall (half of the 10 left), back the 1/6 of the
    // tick left (2.5 units) without touching the trigger line again.
    EXPECT_EQ(StepLogged(), "");
    ASSERT_EQ(body->mContacts.size(), 2u);
    EXPECT_EQ(body->mContacts[0].Material, kTrigger);
    EXPECT_EQ(body->mContacts[0].Normal, Vector2(-1, 0));
    EXPECT_EQ(body->mContacts[1].Material, 0);
    EXPECT_NEAR(body->GetPos().x, 1092.5f, 1e-3);
    // Leaving across the trigger line: no contact, no slowing.
    EXPECT_EQ(StepLogged(), "");
    EXPECT_NEAR(body->GetPos().x, 1077.5f, 1e-3);
    EXPECT_EQ(body->mContacts.size(), 2u);
    EXPECT_EQ(body->Body().GetVelocity(), Vector2(-1500, 0));
}

TEST_F(PhysicsStep, ATriggerLineNeitherStopsNorSlowsABodyCrossingIt)
{
    // A floor the listener ignores, crossed by slow and fast bodies: each tick it is touched it is reported,
    // and the body goes on at its full speed.
    Build({MakeLine({{900, 1000}, {1100, 1000}}, false, 1500)});
    for (const float speed : {100.0f, 300.0f, 2000.0f}) {
        auto* body = AddBody<CListener>("b", {1000, 1020});
        body->Body().SetVelocity({0, -speed});
        std::string log;
        for (int tick = 0; tick < 30; ++tick)
            log += StepLogged();
        EXPECT_EQ(log, "") << speed;
        EXPECT_NEAR(body->GetPos().y, 1020.0f - speed * 0.3f, 1e-2) << speed;
        EXPECT_EQ(body->Body().GetVelocity(), Vector2(0, -speed)) << speed;
        EXPECT_FALSE(body->mContacts.empty()) << speed;
        delete body;
    }
}

TEST_F(PhysicsStep, CreatingABodyDuringAStepIsAFailedCheck)
{
    Build({MakeLine({{1100, 0}, {1100, 2000}})});
    auto* body = AddBody<CListener>("b", {1090, 1000});
    body->mOnContact = [body](const Physics::SContact&) {
        std::unique_ptr<Physics::SBody> late = Physics::CreateBody(body, 1);
        EXPECT_FALSE(late->IsAwake());
        body->Body().SetVelocity({-1000, 0});
    };
    body->Body().SetVelocity({1000, 0});
    Physics::Step();
    EXPECT_EQ(TakeReports(), Strings{"!BodyListLock && \"attempt to change body list while processing\""});
    EXPECT_EQ(Physics::BodyListLock, 0);
}

TEST_F(PhysicsStep, DebugDrawingChangesNoResult)
{
    std::vector<Vector2> ends;
    for (bool debug : {false, true}) {
        Physics::gDebugPhysics = debug;
        BuildCorridor();
        CMover* mover = AddBody("m", {1090, 1000});
        mover->Body().SetVelocity({1000, 0});
        testing::internal::CaptureStdout();
        Physics::Step();
        testing::internal::GetCapturedStdout();
        ends.push_back(mover->GetPos());
        EXPECT_EQ(DebugDraw::gCommandBuffer.Data.empty(), !debug);
        delete mover;
    }
    EXPECT_EQ(ends[0], ends[1]);
}

// Listeners that change the awake list while a pass walks it ---------------------------------------------

enum class EAction { Disable, DisableAndEnable, Delete, DeleteOwnBody };

TEST_F(PhysicsStep, AListenerMayDisableWakeOrDeleteTheNextBody)
{
    struct {
        const char* what;
        EAction action;
        bool inPairPass;
    } const cases[] = {
        {"sweep: disable the next", EAction::Disable, false},
        {"sweep: disable and wake the next", EAction::DisableAndEnable, false},
        {"sweep: delete the next", EAction::Delete, false},
        {"sweep: delete its own body", EAction::DeleteOwnBody, false},
        {"pairs: disable the next", EAction::Disable, true},
        {"pairs: disable and wake the next", EAction::DisableAndEnable, true},
        {"pairs: delete the next", EAction::Delete, true},
        {"pairs: delete its own body", EAction::DeleteOwnBody, true},
    };
    for (const auto& c : cases) {
        Scene::Clear();
        // A wall right of x, and a sleeping partner beside it.
        Build({MakeLine({{1100, 0}, {1100, 2000}})});
        auto* x = AddBody<CListener>("x", {1090, 1000});
        AddBody<CListener>("xPartner", {1100, 1008});
        auto* y = AddBody<CListener>("y", {2000, 1000});
        auto* z = AddBody<CListener>("z", {3000, 1000});
        AddBody<CListener>("zPartner", {3000, 1008});
        for (CListener* b : {x, y, z})
            b->Body().SetLineCollision(false);
        x->Body().SetLineCollision(!c.inPairPass);
        x->Body().SetBodyCollision(c.inPairPass);
        z->Body().SetBodyCollision(true);
        // Woken last to first: the walk meets x, then y, then z.
        z->Body().SetVelocity({100, 0});
        y->Body().SetVelocity({100, 0});
        x->Body().SetVelocity({1000, 0});
        ASSERT_EQ(Physics::GetAwakeHead(), &x->Body());

        bool done = false;
        x->mOnContact = [&](const Physics::SContact&) {
            if (done)
                return;
            done = true;
            switch (c.action) {
            case EAction::Disable:
                y->Body().SetEnabled(false);
                break;
            case EAction::DisableAndEnable:
                y->Body().SetEnabled(false);
                y->Body().SetEnabled(true);
                break;
            case EAction::Delete:
                delete y;
                y = nullptr;
                break;
            case EAction::DeleteOwnBody:
                x->mBody.reset();
                break;
            }
            // Away from the wall, so the rest of the tick has no more contacts.
            if (x->mBody)
                x->Body().SetVelocity({-1000, 0});
        };
        Physics::Step();
        EXPECT_TRUE(done) << c.what;
        EXPECT_EQ(z->GetPos(), Vector2(3001, 1000)) << c.what << ": z swept exactly once";
        EXPECT_EQ(z->mContacts.size(), 1u) << c.what << ": z searched for pairs";
        if (y) {
            const bool sweptBefore = c.inPairPass || c.action == EAction::DeleteOwnBody;
            EXPECT_EQ(y->GetPos(), Vector2(sweptBefore ? 2001.0f : 2000.0f, 1000)) << c.what;
            // Re-enabled without a velocity, y sleeps at the pair pass unless it woke during it.
            const bool awake = c.action == EAction::DeleteOwnBody ||
                               (c.action == EAction::DisableAndEnable && c.inPairPass);
            EXPECT_EQ(y->Body().IsAwake(), awake) << c.what;
        }
        Physics::Step();
        EXPECT_EQ(z->GetPos(), Vector2(3002, 1000)) << c.what;
    }
}

} // namespace
