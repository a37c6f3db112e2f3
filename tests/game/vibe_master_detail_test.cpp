// The boss's body: the turn to the rest angle before a look change, the hurt hemispheres, the depth look.
#include <cmath>

#include "level_object_fixture.h"
#include "space/objects/vibe_master_detail.h"

namespace {

using namespace LevelObjectTest;
using VibeMaster::CVibeMasterDetail;

// Frames of the depth look: steps 0, 1/4, 1/2, 3/4, 1.
constexpr int kDepthFrames = 5;

// The body alone, without behaviour.
class CBodyOnly : public CVibeMasterDetail {
public:
    // Update returns false and does nothing else, so the body moves only through the calls the
    // tests make: UpdateVisuals, Hurt and SetDepth.
    bool Update() override { return false; }
};

class VibeMasterBodyTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        // A 128-unit sphere in 32 facings.
        AnimationTest::AddLoadedDef("vm_360", 32).Size = {128, 128};
        for (const char* name : {"vm_brain", "vm_parts/vm_upper_hemisphere", "vm_parts/vm_lower_hemisphere"})
            AnimationTest::AddLoadedDef(name, 4);
        AnimationTest::AddLoadedDef("vibemaster", kDepthFrames);
    }
};

TEST_F(VibeMasterBodyTest, ALookChangeFirstTurnsTheSphereToFaceDownThenSwitches)
{
    // 500 degrees a second: 5 degrees a tick.
    const float step = 500.0f * 0.01f * kPi / 180.0f;
    struct SCase {
        float Angle;
        float TurnTime; // seconds
    };
    // Turn time is the angular distance over 500 degrees a second: pi/2 takes 0.36 s (180 degrees)
    // and 0 takes 0.18 s (90 degrees), so the rest angle lies 90 degrees from 0 and 180 from pi/2.
    for (const SCase& c : {SCase{gVibeMasterRestAngle, 0.0f}, SCase{kHalfPi, 0.36f}, SCase{0.0f, 0.18f},
                           SCase{gVibeMasterRestAngle + 0.3f, 0.3f / (step * 100.0f)}}) {
        SCOPED_TRACE(c.Angle);
        auto* body = new CBodyOnly();
        Scene::AddEntity(body->GetBaseBox(), Vector2(0, 0), body);
        body->Reset();
        body->SetAngleForTesting(c.Angle);
        EXPECT_NEAR(body->TurnTime(), c.TurnTime, 1e-4f);
        EXPECT_LE(body->TurnTime(), 0.72f);

        body->RequestMode(CVibeMasterDetail::EM_Opened);
        int ticks = 0;
        float previous = body->GetAngle();
        while (body->GetMode() != CVibeMasterDetail::EM_Opened && ticks < 200) {
            body->UpdateVisuals(Vector2(0, 0));
            float moved = std::fabs(body->GetAngle() - previous);
            // The change is measured the short way round the circle, so a wrap past 2 pi does not
            // count as a large jump.
            moved = std::min(moved, kTwoPi - moved);
            EXPECT_LE(moved, step * 1.001f);
            previous = body->GetAngle();
            ++ticks;
        }
        EXPECT_EQ(body->GetAngle(), gVibeMasterRestAngle) << "the turn lands on the rest angle exactly";
        // The tick count is the turn time in hundredths of a second plus one tick for the switch,
        // within a tick either way.
        EXPECT_NEAR(static_cast<float>(ticks), c.TurnTime * 100.0f + 1.0f, 1.01f);
        // Opened shows three animations, against one when closed, as the hurt test checks.
        EXPECT_EQ(body->GetAnimationCount(), 3);
        EXPECT_EQ(body->TurnTime(), 0.0f) << "only the closed sphere turns";
        delete body;
    }
}

TEST_F(VibeMasterBodyTest, HurtHemispheresHangInTheWorldThenCloseAndTheBoxHoldsThem)
{
    auto* body = new CBodyOnly();
    Scene::AddEntity(body->GetBaseBox(), Vector2(0, 0), body);
    body->Reset();
    body->SetAngleForTesting(gVibeMasterRestAngle);
    body->RequestMode(CVibeMasterDetail::EM_Opened);
    // Starting at the rest angle, no turn is needed, so 100 updates are enough to open.
    for (int i = 0; i < 100; ++i)
        body->UpdateVisuals(Vector2(0, 0));
    ASSERT_EQ(body->GetMode(), CVibeMasterDetail::EM_Opened);
    // Levitating 50 +- 10 above and below the brain, inside the entity's box.
    EXPECT_NEAR(body->GetOffset(1).y, 50.0f, 10.01f);
    EXPECT_NEAR(body->GetOffset(2).y, -50.0f, 10.01f);
    EXPECT_GE(body->GetBox().maxY, body->GetBaseBox().maxY + body->GetOffset(1).y - 0.01f);
    EXPECT_LE(body->GetBox().minY, body->GetBaseBox().minY + body->GetOffset(2).y + 0.01f);

    const Vector2 upperInWorld = body->GetPos() + body->GetOffset(1);
    // After Hurt, the offsets change as the body is moved 5 units per update, so that body
    // position plus offset stays fixed; the 25 updates cover 0.25 s.
    body->Hurt();
    // Knocked away 5 units a tick; for 0.3 s the hemispheres stay where they were.
    for (int i = 1; i <= 25; ++i) {
        body->SetPos(Vector2(5.0f * static_cast<float>(i), 0));
        body->UpdateVisuals(Vector2(500, 0));
        EXPECT_NEAR((body->GetPos() + body->GetOffset(1)).x, upperInWorld.x, 1e-3f) << i;
        EXPECT_NEAR((body->GetPos() + body->GetOffset(1)).y, upperInWorld.y, 1e-3f) << i;
    }
    EXPECT_EQ(body->GetRequestedMode(), CVibeMasterDetail::EM_Opened);
    // Ten more updates take the time past 0.3 s, and the requested mode turns to closed.
    for (int i = 0; i < 10; ++i)
        body->UpdateVisuals(Vector2(0, 0));
    EXPECT_EQ(body->GetRequestedMode(), CVibeMasterDetail::EM_Closed) << "pulled in and closing";
    // The body then closes within 100 updates and is left with one animation.
    for (int i = 0; i < 100 && body->GetMode() != CVibeMasterDetail::EM_Closed; ++i)
        body->UpdateVisuals(Vector2(0, 0));
    EXPECT_EQ(body->GetMode(), CVibeMasterDetail::EM_Closed);
    EXPECT_EQ(body->GetAnimationCount(), 1);
    delete body;
}

TEST_F(VibeMasterBodyTest, TheDepthLookMapsDepthToLayersFramesAndAFakeThreeDBox)
{
    auto* body = new CBodyOnly();
    Scene::AddEntity(body->GetBaseBox(), Vector2(0, 0), body);
    body->Reset();
    body->SetAngleForTesting(gVibeMasterRestAngle);
    body->RequestMode(CVibeMasterDetail::EM_Depth);
    body->UpdateVisuals(Vector2(0, 0));
    ASSERT_EQ(body->GetMode(), CVibeMasterDetail::EM_Depth);
    struct SCase {
        float Depth;
        int Layer;
        int Frame;
    };
    // Depth maps to layer at 20 per unit (25 gives 500) and to the five frames in steps of 25 (-50
    // gives 0, 50 gives 4); 80 is held at 50.
    for (const SCase& c : {SCase{-50, -1000, 0}, SCase{-25, -500, 1}, SCase{0, 0, 2}, SCase{25, 500, 3},
                           SCase{50, 1000, 4}, SCase{80, 1000, 4}}) {
        SCOPED_TRACE(c.Depth);
        body->SetDepth(c.Depth);
        body->UpdateVisuals(Vector2(0, 0));
        EXPECT_EQ(body->GetAnimation(0)->Layer, c.Layer);
        EXPECT_EQ(body->GetAnimation(0)->Frame, c.Frame);
        EXPECT_LE(std::fabs(body->GetDepth()), 50.0f);
    }
    // Depth 50 scales the 128-unit sphere by 1.125, widens it by the depth and reaches towards the centre
    // 400 below the view.
    EXPECT_EQ(body->GetBox(), BBox(-122.0f, -159.5f, 122.0f, 64.0f));
    delete body;
}

} // namespace
