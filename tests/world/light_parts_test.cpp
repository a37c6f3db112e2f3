// The sparks of an electric arc: how many flares a strand gives, their fade and life, drawing, drift and reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "space/foundation/game_random.h"
#include "space/world/electric_arc.h"
#include "space/world/light_parts.h"
#include "support/recording_image.h"
#include "world/world_fixture.h"
#include "world/world_test_util.h"

namespace {

class LightPartsTest : public WorldTest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Seeding the game generator makes the strands and drifts the same on every run; the flare
        // picture is 16 x 16.
        GameRandom::Seed(11);
        mImages.Add("flare/flare", 16, 16);
    }

    static CElectricArc LitArc(Vector2 a, Vector2 b)
    {
        CElectricArc arc;
        arc.mA = a;
        arc.mB = b;
        // On, with fade 1, is the lit state the sparks are built from.
        arc.mState = CElectricArc::ES_On;
        arc.mFade = 1;
        return arc;
    }
    static int LightPartsInScene()
    {
        int count = 0;
        // The callback counts the entities that are light parts and returns true for each one.
        Scene::ForEachEntity(&count, [](void* n, Scene::CEntity* e) {
            *static_cast<int*>(n) += dynamic_cast<CLightParts*>(e) != nullptr;
            return true;
        });
        return count;
    }

    WorldTest::ScopedImages mImages;
};

TEST_F(LightPartsTest, ThreePointsGoBetweenEachPairOfTheFirstStrand)
{
    struct SCase {
        Vector2 b;
        int strandPoints;
        int sparks;
    };
    // BuildStrand returns the segment count, so the point count is one more. Sparks are four per
    // segment plus the end: 10 segments give 41 and 1 gives 5, while 32 segments are held to
    // kMaxPoints.
    const SCase cases[] = {{{100, 0}, 11, 41}, {{5, 0}, 2, 5}, {{0, -1000}, 33, CLightParts::kMaxPoints}};
    for (const SCase& c : cases) {
        const CElectricArc arc = LitArc({1000, 1000}, Vector2(1000, 1000) + c.b);
        Vector2 strand[ElectricArc::kMaxSegments + 1];
        ASSERT_EQ(arc.BuildStrand(0, strand) + 1, c.strandPoints);
        CLightParts* parts = CLightParts::Create(arc, 255);
        ASSERT_EQ(parts->GetPointCount(), c.sparks) << c.b.x;
        const Vector2* p = parts->GetPoints();
        // Each segment gives its start and three points in between, the first of them a quarter of
        // the way along.
        for (int i = 0; i + 1 < c.strandPoints; ++i) {
            EXPECT_EQ(p[4 * i], strand[i]);
            const Vector2 quarter = strand[i] + (strand[i + 1] - strand[i]) * 0.25f;
            EXPECT_NEAR(p[4 * i + 1].x, quarter.x, 1e-3f);
            EXPECT_NEAR(p[4 * i + 1].y, quarter.y, 1e-3f);
        }
        // The final spark is the strand's last point.
        EXPECT_EQ(p[c.sparks - 1], strand[c.strandPoints - 1]);
        // Placed at the midpoint of the ends, the box reaching 64 beyond them.
        EXPECT_EQ(parts->GetPos(), Vector2(1000, 1000) + c.b * 0.5f);
        const BBox box = parts->GetWorldBox();
        EXPECT_FLOAT_EQ(box.minX, std::min(1000.0f, 1000 + c.b.x) - 64);
        EXPECT_FLOAT_EQ(box.maxY, std::max(1000.0f, 1000 + c.b.y) + 64);
    }
}

TEST_F(LightPartsTest, FlaresFadeOverFiftyTicksAndTheEntityGoes)
{
    CLightParts* parts = CLightParts::Create(LitArc({1000, 1000}, {1100, 1000}), 255);
    EXPECT_TRUE(Ticking(parts));
    // A fresh entity is ticking and starts at the alpha it was given.
    EXPECT_EQ(parts->GetAlpha(), 255);
    for (int i = 0; i < 49; ++i)
        Scene::gDynamics.Update();
    EXPECT_EQ(parts->GetAge(), 49);
    // Alpha falls with age over a 50-tick life; at age 49 it is 7.
    EXPECT_EQ(parts->GetAlpha(), 7);

    KitTest::RecordingImage screen(800, 600, "screen");
    Kit::Graphics graphics(&screen);
    parts->GetAnimation(0)->OnUpdate(parts, {{1000, 1000}, 400, 300, &graphics});
    // There is one blit per spark, so the 100-unit arc gives 41, each in white at the current
    // alpha.
    ASSERT_EQ(screen.mCalls.size(), 41u);
    for (const std::string& call : screen.mCalls)
        EXPECT_NE(call.find("rgba(255,255,255,7)"), std::string::npos) << call;
    EXPECT_FALSE(graphics.mColorizeImages);

    Scene::gDynamics.Update();
    EXPECT_EQ(parts->GetAge(), 50);
    // At age 50 the entity is still in the scene; the next update marks it for deletion, and
    // FlushDeletes removes it.
    EXPECT_EQ(LightPartsInScene(), 1);
    Scene::gDynamics.Update();
    Scene::FlushDeletes();
    EXPECT_EQ(LightPartsInScene(), 0);

    // A spent arc's sparks (alpha 0) start at the end of their life.
    CLightParts* spent = CLightParts::Create(LitArc({1000, 1000}, {1100, 1000}), 0);
    // Alpha 0 maps to the final age, so a single update ends it.
    EXPECT_EQ(spent->GetAge(), 50);
    Scene::gDynamics.Update();
    Scene::FlushDeletes();
    EXPECT_EQ(LightPartsInScene(), 0);
}

TEST_F(LightPartsTest, FlaresAreCentredOnTheirPointsAndDriftFromTheGameGenerator)
{
    const CElectricArc arc = LitArc({1000, 1000}, {1005, 1000});
    CLightParts* parts = CLightParts::Create(arc, 255);
    const std::vector<Vector2> start(parts->GetPoints(), parts->GetPoints() + parts->GetPointCount());
    KitTest::RecordingImage screen(800, 600, "screen");
    Kit::Graphics graphics(&screen);
    parts->GetAnimation(0)->OnUpdate(parts, {{1000, 1000}, 400, 300, &graphics});
    // A 5-unit arc has one strand segment, so it gives five sparks.
    ASSERT_EQ(screen.mCalls.size(), 5u);
    // Point 0 is the arc's end at the camera: the 16-pixel flare's corner 8 pixels up and left of the centre.
    EXPECT_EQ(screen.mCalls[0].rfind("Blt flare/flare 392,292 ", 0), 0u) << screen.mCalls[0];

    // Ten ticks of drift move each spark at most 1.5 on each axis, and at least one spark must
    // move.
    for (int i = 0; i < 10; ++i)
        Scene::gDynamics.Update();
    bool moved = false;
    for (size_t i = 0; i < start.size(); ++i) {
        const Vector2 d = parts->GetPoints()[i] - start[i];
        EXPECT_LE(std::fabs(d.x), 1.5f + 1e-4f);
        EXPECT_LE(std::fabs(d.y), 1.5f + 1e-4f);
        moved = moved || d.LengthSq() > 0;
    }
    EXPECT_TRUE(moved);

    // The same seed gives the same drifts: a replay draws the same sparks.
    GameRandom::Seed(5);
    CLightParts* a = CLightParts::Create(arc, 255);
    GameRandom::Seed(5);
    CLightParts* b = CLightParts::Create(arc, 255);
    // One update moves both entities, and they must still match point for point.
    Scene::gDynamics.Update();
    for (int i = 0; i < a->GetPointCount(); ++i)
        EXPECT_EQ(a->GetPoints()[i], b->GetPoints()[i]);
}

TEST_F(LightPartsTest, ALevelResetDeletesThemAndAnArcSparksOnlyWhileLit)
{
    CElectricArc arc = LitArc({1000, 1000}, {1001, 1000});
    // An arc that is off throws no sparks.
    arc.mState = CElectricArc::ES_Off;
    arc.SpawnLightParts(nullptr);
    EXPECT_EQ(LightPartsInScene(), 0) << "off";
    // A door opening sets the arc fading out and throws the sparks at once.
    arc.mState = CElectricArc::ES_FadingOut;
    arc.SpawnLightParts(nullptr);
    EXPECT_EQ(LightPartsInScene(), 1);
    arc.mState = CElectricArc::ES_On;
    // Ends about 0.7 apart give no new entity, even while the arc is lit.
    arc.mB = {1000.5f, 1000.5f};
    arc.SpawnLightParts(nullptr);
    EXPECT_EQ(LightPartsInScene(), 1) << "ends closer than 1";

    // A level reset marks the sparks for deletion, and FlushDeletes takes them out.
    Scene::ResetAll();
    Scene::FlushDeletes();
    EXPECT_EQ(LightPartsInScene(), 0);
}

} // namespace
