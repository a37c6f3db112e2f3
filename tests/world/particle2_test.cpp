// Tests of the second particle system and its emitter entities: reading definitions, emission and motion,
// the pools with their sub-particles, the entity's box, layer and reset, drawing and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "space/foundation/tweak_files.h"
#include "space/world/particle2.h"
#include "space/world/particle_entity.h"
#include "space/world/physics.h"
#include "support/data_folder.h"
#include "world/animation_fixture.h"
#include "world/world_test_util.h"

namespace {

using Particle2::SFrame;
using Particle2::SParticle;
using Particle2::SSystem;

// One tick is a hundredth of a second, so Run(100) is one second of simulation and a rate per
// second reads as a count per 100 ticks.
constexpr float kTick = 0.01f;

// A definition around an animation "dot" of 4 frames of 32 x 32; extra is pasted into the Particle table.
std::string Def(const std::string& extra, const std::string& keys)
{
    return "Particle = { Animation = 'dot', " + (extra.empty() ? "" : extra + ", ") + "Keys = { " + keys + " } }";
}

// Two keys one second apart, standing still, fully visible.
const char* const kStillKeys = "{ Time = 1, Alpha = 1 }, { Alpha = 1 }";

class Particle2Test : public AnimationTest::AnimationFixture {
protected:
    void SetUp() override
    {
        AnimationFixture::SetUp();
        AnimationTest::AddLoadedDef("dot", 4, 10);
        // Each test starts with the dot animation loaded and no systems or frames. High detail is
        // forced because low detail halves the spawn rate.
        Particle2::ClearAll();
        Particle2::gDisableParticles2 = false;
        gForceHighLOD = true;
    }
    void TearDown() override
    {
        // Collision bounds are put back because the reset test sets them, and the reset centres
        // entities on them.
        Particle2::ClearAll();
        Particle2::gDisableParticles2 = false;
        gForceHighLOD = false;
        Physics::gCollisionBounds = BBox();
        AnimationFixture::TearDown();
    }

    // Writes particles2/<name>.lua and loads it.
    SSystem* Load(const std::string& name, const std::string& text)
    {
        // GetSystem keeps each system by name after its first read, so a test that loads the same
        // name with new text clears everything first.
        mData.Write("particles2/" + name + ".lua", text);
        return Particle2::GetSystem(name);
    }

    static SFrame* FrameAt(const Vector2& position, float angle = 0.0f)
    {
        SFrame* frame = Particle2::CreateFrame();
        frame->SetPosition(position, angle);
        return frame;
    }

    static void Run(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            Particle2::UpdateAll(kTick);
    }

    static CParticleEntity* Emitter(SFrame* frame, SSystem* system)
    {
        // A frame holds one emitter entity per system it spawns; once an emptied emitter has left,
        // the lookup gives null and the helpers report no particles.
        auto it = frame->Emitters.find(system);
        return it == frame->Emitters.end() ? nullptr : static_cast<CParticleEntity*>(it->second);
    }

    static std::vector<SParticle> Particles(SFrame* frame, SSystem* system)
    {
        std::vector<SParticle> out;
        if (CParticleEntity* e = Emitter(frame, system)) {
            // The emitter's range indexes the pool being read, so the copies are this system's
            // records, sub-particles included.
            const SParticleRange r = e->GetRange();
            for (int i = 0; i < r.Count; ++i)
                out.push_back(Particle2::gPools[Particle2::gReadPool][r.First + i]);
        }
        return out;
    }

    static int Count(SFrame* frame, SSystem* system)
    {
        CParticleEntity* e = Emitter(frame, system);
        return e ? e->GetRange().Count : 0;
    }

    KitTest::ScopedDataFolder mData;
};

// ---- reading ----

TEST_F(Particle2Test, ReaderTurnsFileValuesIntoStoredOnes)
{
    struct SCase {
        const char* What;
        std::string Text;
        std::function<void(const SSystem&)> Check;
    };
    const float pi = 3.14159265f;
    const SCase cases[] = {
        {"10 per second +- 0 is one every 0.1 s", Def("SpawnPerSecond = 10", kStillKeys),
         [](const SSystem& s) {
             // One particle every 1 / 10 s, with no spread.
             EXPECT_FLOAT_EQ(s.SpawnInterval.Base, 0.1f);
             EXPECT_FLOAT_EQ(s.SpawnInterval.Spread, 0.0f);
         }},
        {"10 +- 5 per second spans 1/15 to 1/5 s", Def("SpawnPerSecond = { 10, 5 }", kStillKeys),
         [](const SSystem& s) {
             // Rates of 5 to 15 per second become intervals of 1/15 to 1/5 s, stored as their
             // midpoint 2/15 plus or minus 1/15.
             EXPECT_FLOAT_EQ(s.SpawnInterval.Base - s.SpawnInterval.Spread, 1.0f / 15.0f);
             EXPECT_FLOAT_EQ(s.SpawnInterval.Base + s.SpawnInterval.Spread, 1.0f / 5.0f);
         }},
        {"spawn angle 0 is up, 90 is +x, stored counter-clockwise from +x", Def("SpawnAngle = { 90, 10 }", kStillKeys),
         [pi](const SSystem& s) {
             // 90 degrees in the file points along +x, which is 0 in the stored angle; the
             // 10-degree spread is only turned into radians.
             EXPECT_NEAR(s.SpawnAngle.Base, 0.0f, 1e-6f);
             EXPECT_NEAR(s.SpawnAngle.Spread, 10.0f * pi / 180.0f, 1e-6f);
         }},
        {"alpha range is clipped to 0..1", Def("", "{ Time = 1, Alpha = { 0.8, 0.5 } }, { }"),
         [](const SSystem& s) {
             // 0.8 plus or minus 0.5 spans 0.3 to 1.3; clipped to 0.3 to 1, that is 0.65 plus or
             // minus 0.35.
             EXPECT_FLOAT_EQ(s.Keys[0].Alpha.Base, 0.65f);
             EXPECT_FLOAT_EQ(s.Keys[0].Alpha.Spread, 0.35f);
         }},
        {"colour is inherited, white by default",
         Def("", "{ Time = 1 }, { Time = 1, Color = { 255, 128, 0 } }, { }"),
         [](const SSystem& s) {
             // A key with no colour takes the previous one, and white comes before any is given.
             EXPECT_EQ(s.Keys[0].Color, 0xFFFFFFu);
             EXPECT_EQ(s.Keys[1].Color, 0xFF8000u);
             EXPECT_EQ(s.Keys[2].Color, 0xFF8000u);
         }},
        {"a later plain number keeps the spread; a missing value keeps both but is not set",
         Def("", "{ Time = 1, RadialVelocity = { 5, 2 } }, { Time = 1, RadialVelocity = 7 }, { }"),
         [](const SSystem& s) {
             EXPECT_TRUE(s.Keys[1].Speed.Set);
             EXPECT_FLOAT_EQ(s.Keys[1].Speed.Base, 7.0f);
             EXPECT_FLOAT_EQ(s.Keys[1].Speed.Spread, 2.0f);
             EXPECT_FALSE(s.Keys[2].Speed.Set);
             // The unset third key still carries the last value, 7.
             EXPECT_FLOAT_EQ(s.Keys[2].Speed.Base, 7.0f);
         }},
        {"a third spawn-rate entry and a third name are ignored",
         Def("", "{ Time = 1, SpawnRate = { { 'a', 1 }, { 'b', 2 }, { 'c', 3 } } }, "
                 "{ Time = 1, SpawnRate = { { 'd', 4 } } }, { }"),
         [](const SSystem& s) { EXPECT_EQ(s.SubNames, (std::vector<std::string>{"a", "b"})); }},
        {"sub-emitter rates ramp to the next key's and hold where a key is silent",
         Def("", "{ Time = 2, SpawnRate = { { 'a', 10 } } }, { Time = 0, SpawnRate = { { 'a', 20 } } }, "
                 "{ Time = 1, SpawnRate = { { 'a', 40 } } }, { Time = 1 }, { }"),
         [](const SSystem& s) {
             ASSERT_EQ(s.SubNames.size(), 1u);
             EXPECT_FLOAT_EQ(s.Keys[0].SubStart[0], 10.0f);
             // Key 0 climbs from 10 toward the next key's 20 over its 2 s: (20 - 10) / 2 = 5 per
             // second.
             EXPECT_FLOAT_EQ(s.Keys[0].SubChange[0], 5.0f);
             EXPECT_FLOAT_EQ(s.Keys[1].SubStart[0], 40.0f); // a zero-length key jumps to the next rate
             EXPECT_FLOAT_EQ(s.Keys[1].SubChange[0], 0.0f);
             // Key 2 heads toward the silent key 3, which holds 40, so there is no change.
             EXPECT_FLOAT_EQ(s.Keys[2].SubStart[0], 40.0f);
             EXPECT_FLOAT_EQ(s.Keys[3].SubStart[0], 40.0f);
             EXPECT_FLOAT_EQ(s.Keys[3].SubChange[0], 0.0f);
         }},
        {"total life leaves out the last key", Def("", "{ Time = 0.5 }, { Time = 0.25 }, { Time = 9 }"),
         [](const SSystem& s) { EXPECT_FLOAT_EQ(s.TotalLife, 0.75f); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.What);
        // ReadSystem reads the text directly, without a file or the cache, so each case starts
        // fresh.
        const auto system = Particle2::ReadSystem("case", c.Text.c_str());
        c.Check(*system);
    }
}

// ---- emission and motion ----

TEST_F(Particle2Test, SpawnAngleZeroIsUpAndNinetyIsPlusX)
{
    for (const auto& [degrees, where] : {std::pair{0, Vector2(0, 10)}, std::pair{90, Vector2(10, 0)}}) {
        SCOPED_TRACE(degrees);
        Particle2::ClearAll();
        // ClearAll is needed here, since GetSystem would otherwise return the first angle system
        // for the second text.
        SSystem* s = Load("angle", Def("SpawnR = 10, SpawnAngle = " + std::to_string(degrees), kStillKeys));
        SFrame* frame = FrameAt({0, 0});
        frame->SetSystemRate(s, 1);
        // One tick spawns one particle SpawnR 10 out along the angle: (0, 10) for 0 degrees and
        // (10, 0) for 90.
        Run(1);
        const std::vector<SParticle> p = Particles(frame, s);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_NEAR(p[0].Sim.x, where.x, 1e-4f);
        EXPECT_NEAR(p[0].Sim.y, where.y, 1e-4f);
    }
}

TEST_F(Particle2Test, FirstParticleComesAtOnceAndLowDetailHalvesTheRate)
{
    for (const bool high : {true, false}) {
        SCOPED_TRACE(high);
        Particle2::ClearAll();
        gForceHighLOD = high;
        SSystem* s = Load("rate", Def("SpawnPerSecond = 10", "{ Time = 100 }, { }"));
        SFrame* frame = FrameAt({0, 0});
        frame->SetSystemRate(s, 1);
        Run(1);
        // The first particle comes on the first tick, before a full interval has passed.
        EXPECT_EQ(Count(frame, s), 1);
        Run(199);
        // 200 ticks are 2 s, so 10 per second gives about 20, halved to about 10 at low detail.
        // The 100 s key keeps every particle alive.
        EXPECT_NEAR(Count(frame, s), high ? 20 : 10, 1);
    }
}

TEST_F(Particle2Test, ZeroTimeKeyAppliesTheNextKeyAtOnce)
{
    SSystem* s = Load("jump", Def("", "{ Time = 0, Alpha = 0.2 }, { Time = 1, Alpha = 0.9 }, { Alpha = 0.9 }"));
    SFrame* frame = FrameAt({0, 0});
    frame->SetSystemRate(s, 1);
    Run(1);
    std::vector<SParticle> p = Particles(frame, s);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_FLOAT_EQ(p[0].Alpha.Value, 0.9f); // born with the second key's value
    Run(1);
    p = Particles(frame, s);
    // After a tick the particle sits in key 1, whose alpha holds at 0.9 over the segment.
    EXPECT_EQ(p[0].Key, 1);
    EXPECT_FLOAT_EQ(p[0].Alpha.At(p[0].SegmentTime), 0.9f);
}

TEST_F(Particle2Test, SetPositionCarriesAndTurnsParticlesByTheirFollowShare)
{
    SSystem* s = Load("follow", Def("SpawnR = 10, SpawnAngle = 90",
                                    "{ Time = 1, Follow = 0.5, Alpha = 1 }, { Follow = 0.5, Alpha = 1 }"));
    SFrame* frame = FrameAt({0, 0});
    frame->SetSystemRate(s, 1);
    Run(1);
    // The frame moves 4 along x and the particle follows half of that: 10 + 2 = 12.
    frame->SetPosition({4, 0}, 0.0f);
    std::vector<SParticle> p = Particles(frame, s);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0].Sim.x, 12.0f, 1e-4f);
    EXPECT_NEAR(p[0].Sim.y, 0.0f, 1e-4f);

    const float quarter = 3.14159265f / 2.0f;
    frame->SetPosition({4, 0}, quarter);
    p = Particles(frame, s);
    // Half of a quarter turn about the frame: (8, 0) from it becomes 8 at 45 degrees.
    EXPECT_NEAR(p[0].Sim.x, 4.0f + 8.0f * std::cos(quarter / 2), 1e-3f);
    EXPECT_NEAR(p[0].Sim.y, 8.0f * std::sin(quarter / 2), 1e-3f);
    // The particle's own added angle also takes half of the turn.
    EXPECT_NEAR(p[0].AddAngle.Value, quarter / 2, 1e-5f);
}

TEST_F(Particle2Test, AttractorPullsDrawnPositionsByOneMinusCosine)
{
    auto* target = new WorldTest::CProbe("target");
    // The target entity sits 100 along x.
    Scene::AddEntity(BBox(-1, -1, 1, 1), {100, 0}, target);
    for (const float duration : {1.0f, 0.0f}) {
        SCOPED_TRACE(duration);
        Particle2::ClearAll();
        SSystem* s = Load("pull", Def("", kStillKeys));
        SFrame* frame = FrameAt({0, 0});
        frame->SetAttractor(target, 0.0f, duration);
        frame->SetSystemRate(s, 1);
        // 50 ticks give an age near 0.5 s.
        Run(50);
        const std::vector<SParticle> p = Particles(frame, s);
        ASSERT_EQ(p.size(), 1u);
        // With duration 1 the pull is 100 (1 - cos(pi/2 x age)); a zero duration puts the drawn
        // position on the target at once.
        const float expected = duration > 0 ? 100.0f * (1.0f - std::cos(3.14159265f / 2 * p[0].Age / duration)) : 100;
        EXPECT_NEAR(p[0].Drawn.x, expected, 1e-3f);
        // Only the drawn position moves; the simulated one stays at the frame.
        EXPECT_EQ(p[0].Sim.x, 0.0f);
    }
}

TEST_F(Particle2Test, LifeTimeEndsSpawningAndTheEmptyEmitterLeavesTheScene)
{
    // LifeTime 0.5 stops spawning after 50 ticks, the last spawn coming on tick 49. Particles live
    // 0.2 s, so the emitter then empties.
    SSystem* s = Load("short", Def("LifeTime = 0.5, SpawnPerSecond = 100", "{ Time = 0.2 }, { }"));
    SFrame* frame = FrameAt({0, 0});
    frame->SetSystemRate(s, 1);
    const size_t entities = Scene::Ents.size();
    int lastSpawnTick = -1;
    for (int tick = 0; tick < 100; ++tick) {
        Run(1);
        if (frame->CreatedLastUpdate > 0)
            lastSpawnTick = tick;
    }
    EXPECT_NEAR(lastSpawnTick, 49, 1);
    // The emptied emitter has left the frame; its entity goes with FlushDeletes, while the frame
    // stays registered.
    EXPECT_TRUE(frame->Emitters.empty());
    Scene::FlushDeletes();
    EXPECT_EQ(Scene::Ents.size(), entities - 1);
    EXPECT_TRUE(Particle2::IsRegistered(frame));
}

TEST_F(Particle2Test, DelayedReleaseStopsThenDeletesTheEmptyFrame)
{
    SSystem* s = Load("slow", Def("SpawnPerSecond = 50", "{ Time = 0.5 }, { }"));
    SFrame* frame = FrameAt({0, 0});
    frame->SetSystemRate(s, 1);
    // The release stops spawning 2 s later: the frame is still running after 195 ticks and stopped
    // after 205.
    Particle2::ReleaseFrame(frame, true, 2.0f);
    Run(195);
    EXPECT_FALSE(frame->Stopped);
    Run(10);
    EXPECT_TRUE(frame->Stopped);
    int ticks = 1;
    while (Particle2::IsRegistered(frame) && ticks < 200) {
        // Once the frame is stopped, no tick creates particles while the last ones die out.
        EXPECT_EQ(frame->CreatedLastUpdate, 0);
        Run(1);
        ++ticks;
    }
    EXPECT_FALSE(Particle2::IsRegistered(frame));
    // Particles of 0.5 s, then one tick to detach the empty emitter and one to delete the frame.
    EXPECT_NEAR(ticks, 47, 3);
}

TEST_F(Particle2Test, IdleReleaseAndImmediateRelease)
{
    SSystem* s = Load("idle", Def("LifeTime = 0.05, SpawnPerSecond = 100", "{ Time = 0.05 }, { }"));
    SFrame* idle = FrameAt({0, 0});
    idle->SetSystemRate(s, 1);
    // The idle frame goes by itself once it has nothing left. LifeTime 0.05 stops spawning after 5
    // ticks and each particle lives 0.05 s, so 20 ticks are enough.
    Particle2::ReleaseFrameWhenIdle(idle);
    SFrame* now = FrameAt({0, 0});
    now->SetSystemRate(s, 1);
    Run(1);
    // An immediate release unregisters the frame at once, even with a live particle.
    Particle2::ReleaseFrame(now, false, 0.0f);
    EXPECT_FALSE(Particle2::IsRegistered(now));
    Particle2::ReleaseFrame(now, false, 0.0f); // no longer registered: ignored
    Run(20);
    EXPECT_FALSE(Particle2::IsRegistered(idle));
    // Takes out the emitter entities the released frames left behind.
    Scene::FlushDeletes();
}

TEST_F(Particle2Test, SpawnScaleStretchesOffsetsAndVelocitiesAlongItsDirection)
{
    const struct {
        const char* What;
        Vector2 Direction;
        float Along;
        float Across;
        Vector2 Offset; // of a particle spawned 10 units toward +x
    } cases[] = {
        {"stretched along x, squeezed across", {3, 0}, 2.0f, 0.5f, {20, 0}},
        {"along y: +x is across", {0, -1}, 2.0f, 0.5f, {5, 0}},
        {"factors of 1 switch it off", {1, 0}, 1.0005f, 0.9995f, {10, 0}},
        {"no direction switches it off", {0.0004f, 0.0004f}, 2.0f, 0.5f, {10, 0}},
    };
    // Only the direction counts, not its length: {3, 0} scales like {1, 0}. Factors within a small
    // tolerance of 1, or a direction of near-zero length, leave offsets untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Particle2::ClearAll();
        SSystem* s = Load("scaled", Def("SpawnR = 10, SpawnAngle = 90, VelocityAngleEqualsSpawnAngle = true",
                                        "{ Time = 1, RadialVelocity = 100 }, { RadialVelocity = 100 }"));
        SFrame* frame = FrameAt({0, 0});
        frame->SetSpawnScale(c.Direction, c.Along, c.Across);
        frame->SetSystemRate(s, 1);
        // After two ticks PrevDrawn holds the spawn place, and Sim is one tick further along.
        Run(2);
        const std::vector<SParticle> p = Particles(frame, s);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_NEAR(p[0].PrevDrawn.x, c.Offset.x, 1e-3f);
        EXPECT_NEAR(p[0].PrevDrawn.y, c.Offset.y, 1e-3f);
        // One tick at 100 units per second, scaled the same way.
        EXPECT_NEAR(p[0].Sim.x - p[0].PrevDrawn.x, c.Offset.x / 10.0f, 1e-3f);
    }
    SFrame* frame = FrameAt({0, 0});
    frame->SetSpawnScale({1, 0}, 3.0f, 3.0f);
    frame->ClearSpawnScale();
    // ClearSpawnScale turns Scale back into the identity.
    EXPECT_EQ(frame->Scale({1, 2}), Vector2(1, 2));
}

TEST_F(Particle2Test, SpawnCallbackPlacesParticlesAtExplicitAngles)
{
    SSystem* s = Load("hooked", Def("SpawnR = 99",
                                    "{ Time = 1, RadialVelocity = 2 }, { RadialVelocity = 2 }"));
    SFrame* frame = FrameAt({0, 0});
    // The callback takes over placement from SpawnR. Each spawn call gives a distance and an angle
    // from +x, and the flag chooses whether the speed is multiplied by that distance.
    frame->SetSpawnCallback(nullptr, [](void*, Particle2::ISpaceFrame* f, Particle2::SpawnFunction spawn) {
        spawn(f, 5.0f, 0.0f, true);
        spawn(f, 5.0f, 3.14159265f, false);
    });
    frame->SetSystemRate(s, 1);
    Run(1);
    const std::vector<SParticle> p = Particles(frame, s);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0].PrevDrawn.x, 5.0f, 1e-4f);
    EXPECT_NEAR(p[1].PrevDrawn.x, -5.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p[0].Speed.Value, 10.0f); // scaled by the distance
    // Without the flag the key's speed of 2 stands.
    EXPECT_FLOAT_EQ(p[1].Speed.Value, 2.0f);
}

// ---- pools ----

// Walks the records [first, first + count): every parent's sub-particles lie inside its own span.
void ExpectNested(const SParticle* pool, int first, int count, const SSystem* parent, const SSystem* child)
{
    // Each record is followed by its SubCount sub-particles, so stepping by 1 + SubCount visits
    // only top-level records. A run of sub-particles may not cross the range's end.
    int i = first;
    while (i < first + count) {
        const SParticle& p = pool[i];
        ASSERT_GE(p.SubCount, 0);
        ASSERT_LE(i + 1 + p.SubCount, first + count) << "record " << i;
        if (p.System == parent) {
            for (int k = i + 1; k <= i + p.SubCount; ++k)
                EXPECT_EQ(pool[k].System, child) << "record " << k;
        }
        i += 1 + p.SubCount;
    }
}

TEST_F(Particle2Test, SubParticlesSitBehindTheirParentInsideTheRange)
{
    Load("child", Def("SpawnR = 3", "{ Time = 0.3 }, { }"));
    // Parents come at 20 per second and live 0.5 s; each spawns children at 100 per second that
    // live 0.3 s.
    SSystem* s = Load("parent", Def("SpawnPerSecond = 20, SpawnR = 0",
                                    "{ Time = 0.5, RadialVelocity = 40, SpawnRate = { { 'child', 100 } } }, { }"));
    SSystem* child = Particle2::GetSystem("child");
    SFrame* frame = FrameAt({0, 0});
    frame->SetSystemRate(s, 1);
    Run(60);
    const SParticleRange r = Emitter(frame, s)->GetRange();
    const SParticle* pool = Particle2::gPools[Particle2::gReadPool];
    ExpectNested(pool, r.First, r.Count, s, child);
    int parents = 0;
    int children = 0;
    for (int i = r.First; i < r.First + r.Count; ++i)
        (pool[i].System == s ? parents : children)++;
    // After 0.6 s about ten parents are alive, each with many children, hence the two lower
    // bounds.
    EXPECT_GT(parents, 5);
    EXPECT_GT(children, 5 * parents);
}

TEST_F(Particle2Test, FullPoolRefusesSilentlyAndKeepsParentCountsExact)
{
    Load("kid", Def("", "{ Time = 5 }, { }"));
    // 2000 parents per second, plus 300 children per parent each second, overrun the pool within
    // the 120 ticks.
    SSystem* s = Load("swarm", Def("SpawnPerSecond = 2000",
                                   "{ Time = 5, SpawnRate = { { 'kid', 300 } } }, { }"));
    SFrame* frame = FrameAt({0, 0});
    frame->SetSystemRate(s, 1);
    for (int tick = 0; tick < 120; ++tick) {
        Run(1);
        const SParticleRange r = Emitter(frame, s)->GetRange();
        ASSERT_LE(r.Count, Particle2::kPoolSize);
        // Even while spawns are refused, every parent's SubCount must still match the children
        // that follow it.
        ExpectNested(Particle2::gPools[Particle2::gReadPool], r.First, r.Count, s, Particle2::GetSystem("kid"));
    }
    // The emitter ends up owning the whole pool.
    EXPECT_EQ(Count(frame, s), Particle2::kPoolSize);
}

// Runs a fixed scene and returns the pool's bytes, system pointers left out.
std::vector<unsigned char> RunScene(SSystem* (*load)(), void (*clear)() = &Particle2::ClearAll)
{
    // Clearing first makes load either read the definitions again or reuse them, depending on
    // which clear is passed.
    clear();
    SSystem* s = load();
    SFrame* a = Particle2::CreateFrame();
    SFrame* b = Particle2::CreateFrame();
    a->SetPosition({0, 0}, 0.0f);
    b->SetPosition({50, 50}, 1.0f);
    a->SetSystemRate(s, 1);
    // Two frames at different rates, one moving and turning each tick, exercise follow and
    // sub-spawning.
    b->SetSystemRate(s, 2);
    for (int tick = 0; tick < 150; ++tick) {
        a->SetPosition({tick * 2.0f, std::sin(tick * 0.1f) * 30}, tick * 0.02f);
        Particle2::UpdateAll(kTick);
    }
    std::vector<unsigned char> bytes;
    for (int i = 0; i < Particle2::gWriteCount; ++i) {
        SParticle p = Particle2::gPools[Particle2::gReadPool][i];
        // System pointers differ between loads, so they are blanked before the bytes are compared.
        p.System = nullptr;
        const auto* raw = reinterpret_cast<const unsigned char*>(&p);
        bytes.insert(bytes.end(), raw, raw + sizeof p);
    }
    return bytes;
}

TEST_F(Particle2Test, SameInputsGiveIdenticalPools)
{
    Load("spark", Def("SpawnR = { 2, 2 }", "{ Time = 0.2, RadialVelocity = { 30, 10 } }, { }"));
    Load("busy", Def("SpawnPerSecond = { 40, 20 }, SpawnR = { 5, 5 }, SpawnAngle = { 0, 180 }",
                     "{ Time = 0.4, RadialVelocity = { 20, 5 }, AngularVelocityAdd = { 0, 90 }, Follow = { 0.5, 0.5 },"
                     "  SpawnRate = { { 'spark', 50 } } }, { Time = 0.3, RadialVelocity = 5 }, { }"));
    auto load = [] { return Particle2::GetSystem("busy"); };
    const std::vector<unsigned char> first = RunScene(load);
    const std::vector<unsigned char> second = RunScene(load);
    // Identical bytes mean the second load replays every random draw of the first.
    EXPECT_TRUE(first == second);
    // More than 100 records make sure the comparison covers real work.
    EXPECT_GT(Particle2::gWriteCount, 100);
}

// A level's unload keeps the definitions read in the run: the next level makes its systems from them without
// reading a file, each with a fresh generator, so they spawn exactly as the first ones did. The end of a run
// forgets them.
TEST_F(Particle2Test, ALevelUnloadKeepsTheDefinitionsAndTheNextLevelSpawnsAlike)
{
    Load("spark", Def("SpawnR = { 2, 2 }", "{ Time = 0.2, RadialVelocity = { 30, 10 } }, { }"));
    Load("busy", Def("SpawnPerSecond = { 40, 20 }, SpawnR = { 5, 5 }, SpawnAngle = { 0, 180 }",
                     "{ Time = 0.4, RadialVelocity = { 20, 5 }, Follow = { 0.5, 0.5 },"
                     "  SpawnRate = { { 'spark', 50 } } }, { Time = 0.3, RadialVelocity = 5 }, { }"));
    auto load = [] { return Particle2::GetSystem("busy"); };
    const std::vector<unsigned char> first = RunScene(load);
    ASSERT_FALSE(first.empty());
    // Files that define nothing: a system made from them spawns nothing.
    mData.Write("particles2/busy.lua", "-- no table");
    mData.Write("particles2/spark.lua", "-- no table");
    // ClearLevel keeps the definitions, so the overwritten files are never read and the scene
    // repeats exactly, twice over.
    EXPECT_TRUE(RunScene(load, &Particle2::ClearLevel) == first);
    EXPECT_TRUE(RunScene(load, &Particle2::ClearLevel) == first);
    // ClearAll forgets the definitions, and the empty files now give a system that spawns nothing.
    EXPECT_TRUE(RunScene(load, &Particle2::ClearAll).empty());
}

// ---- the entity ----

TEST_F(Particle2Test, EntityLayerAndIntensityChecks)
{
    SSystem* s = Load("plain", Def("", kStillKeys));
    SFrame* frame = FrameAt({0, 0});
    frame->SetSystemRate(s, 1);
    CParticleEntity* e = Emitter(frame, s);
    const struct {
        int Layer;
        bool Accepted;
    } layers[] = {{19999, true}, {-19999, true}, {20000, false}, {-20000, false}};
    // Layers must lie strictly between -20000 and 20000. An accepted layer reaches the animation;
    // a refused one is reported with the failed condition.
    for (const auto& c : layers) {
        SCOPED_TRACE(c.Layer);
        e->SetLayer(c.Layer);
        const std::vector<std::string> reports = TakeReports();
        EXPECT_EQ(reports, c.Accepted ? std::vector<std::string>{}
                                      : std::vector<std::string>{"layer > -20000 && layer < 20000"});
        if (c.Accepted) {
            EXPECT_EQ(e->GetAnimation(0)->Layer, c.Layer);
        }
    }
    e->SetIntensity(1.5f);
    // An intensity above 1 is clamped to 1.
    EXPECT_EQ(e->GetIntensity(), 1.0f);
    e->SetIntensity(0.25f);
    EXPECT_EQ(e->GetIntensity(), 0.25f);
}

TEST_F(Particle2Test, EntityBoxGrowsBy160AndRefreshesEvery20Ticks)
{
    SSystem* s = Load("boxed", Def("", kStillKeys));
    SFrame* frame = FrameAt({0, 0});
    frame->SetSystemRate(s, 1);
    CParticleEntity* e = Emitter(frame, s);
    const Vector2 start = e->GetPos();
    EXPECT_TRUE(e->Update());
    EXPECT_EQ(e->GetPos(), start); // inactive until it has particles

    // The first record in the range makes the entity active. Its spawn box is the particles' box
    // grown by 160 on each side: 100 - 160 = -60 up to 300 + 160 = 460.
    e->SetRangeAndBox({0, 1, 0, 0}, BBox(100, 50, 300, 70));
    EXPECT_EQ(e->GetSpawnBox(), BBox(-60, -110, 460, 230));
    e->Update();
    // Update moves the entity to the box centre (200, 60), with a local box of half sizes 100 +
    // 160 and 10 + 160.
    EXPECT_EQ(e->GetPos(), Vector2(200, 60));
    EXPECT_EQ(e->GetBox(), BBox(-260, -170, 260, 170));

    e->SetRangeAndBox({0, 1, 0, 0}, BBox(1000, 1000, 1000, 1000));
    for (int i = 0; i < 19; ++i)
        e->Update();
    // A new particle box is taken up only on every 20th update, so the 19 before it keep the old
    // place.
    EXPECT_EQ(e->GetPos(), Vector2(200, 60));
    e->Update();
    EXPECT_EQ(e->GetPos(), Vector2(1000, 1000));
    e->SetRange({-1, 0, 0, 0}); // the range is only bookkeeping here: nothing to draw
}

TEST_F(Particle2Test, ResetCentresTheEntityInactiveAndBackInThePerTickSet)
{
    // Reset centres emitters on the collision bounds, which here is (500, 250).
    Physics::gCollisionBounds = BBox(0, 0, 1000, 500);
    SSystem* s = Load("resettable", Def("SpawnPerSecond = 50", kStillKeys));
    SFrame* frame = FrameAt({300, 300});
    frame->SetSystemRate(s, 1);
    Particle2::ReleaseFrameWhenIdle(frame);
    Run(30);
    CParticleEntity* e = Emitter(frame, s);
    ASSERT_GT(e->GetRange().Count, 0);
    Scene::ResetAll();
    // Reset empties the range, shrinks the box to one unit around the centre and stops the frame.
    EXPECT_EQ(e->GetRange(), SParticleRange());
    EXPECT_TRUE(e->IsInactive());
    EXPECT_EQ(e->GetPos(), Vector2(500, 250));
    EXPECT_EQ(e->GetPrevPos(), Vector2(500, 250));
    EXPECT_EQ(e->GetBox(), BBox(-1, -1, 1, 1));
    EXPECT_TRUE(frame->Stopped);
    // The entity is queued by sequence and pointer to join the per-tick set again.
    EXPECT_EQ(Scene::gDynamics.PendingAdd.count({e->GetSequence(), e}), 1u);
}

class Particle2DrawTest : public Particle2Test {
protected:
    void Draw(CParticleEntity* e)
    {
        // The camera sits at world (0, 0), which maps to the screen centre 400, 300.
        const Animation::SDrawContext context{{0, 0}, 400, 300, &mLog.Context()};
        Animation::SInstance* instance = e->GetAnimation(0);
        // Draws through the instance's own update callback with its user data, as the scene would.
        instance->OnUpdate(instance->UpdateUserData, context);
    }
    WorldTest::DrawLog mLog;
};

TEST_F(Particle2DrawTest, ColoursLerpAlphaScalesWithIntensityAndTheSwitchHidesThem)
{
    SSystem* s = Load("tinted", Def("", "{ Time = 1, Alpha = 1, Color = { 255, 0, 0 } },"
                                        "{ Alpha = 1, Color = { 0, 0, 255 } }"));
    SFrame* frame = FrameAt({0, 0});
    frame->SetSystemRate(s, 1);
    Run(51); // born in the first tick, then half a second into its first segment
    CParticleEntity* e = Emitter(frame, s);
    // Half intensity halves the drawn alpha: 1 x 0.5 gives 127.
    e->SetIntensity(0.5f);
    Draw(e);
    ASSERT_EQ(mLog.mDraws.size(), 1u);
    const WorldTest::SDraw& d = mLog.mDraws[0];
    EXPECT_EQ(d.Name, "dot");
    // The world origin is the screen's centre; the 32 x 32 picture is centred on it.
    EXPECT_EQ(d.X, 400 - 16);
    EXPECT_EQ(d.Y, 300 - 16);
    // Halfway from red to blue gives about 127 in both red and blue.
    EXPECT_NEAR(d.Color.mRed, 127, 2);
    EXPECT_EQ(d.Color.mGreen, 0);
    EXPECT_NEAR(d.Color.mBlue, 127, 2);
    EXPECT_EQ(d.Color.mAlpha, 127);
    EXPECT_FALSE(mLog.Context().mColorizeImages);

    mLog.mDraws.clear();
    // The switch stops drawing only: the simulation runs on and the particle stays.
    Particle2::gDisableParticles2 = true;
    Run(1);
    Draw(e);
    EXPECT_TRUE(mLog.mDraws.empty());
    EXPECT_EQ(Count(frame, s), 1);
}

TEST_F(Particle2DrawTest, WhiteOpaqueParticlesDrawUntintedWithTheirAgeFrame)
{
    SSystem* s = Load("white", Def("", kStillKeys));
    SFrame* frame = FrameAt({0, 0});
    frame->SetSystemRate(s, 1);
    // 60 ticks in, the particle is still inside its 1 s first key, white and fully opaque.
    Run(60);
    Draw(Emitter(frame, s));
    ASSERT_EQ(mLog.mDraws.size(), 1u);
    // Untinted draws reach the destination in white.
    EXPECT_EQ(mLog.mDraws[0].Color, Kit::Color::White);
}

// ---- bad input ----

TEST_F(Particle2Test, MissingAnimationIsReported)
{
    const auto system = Particle2::ReadSystem("x", "Particle = { Keys = { { Time = 1 }, { } } }");
    const std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    // The report names the system, and the system keeps no animation.
    EXPECT_EQ(reports[0], "No animation for particle system 'x'");
    EXPECT_EQ(system->AnimationInfo, nullptr);
}

TEST_F(Particle2Test, UnusableRatesEmitNothingAndReturn)
{
    // Spread 2 on 1 and spread 1 on 1 reach 0 or below, 0 and -3 are not positive, and 1e30 per
    // second gives an interval of about 1e-30 s. Run must come back with no particles for each of
    // them.
    const char* const rates[] = {"{ 1, 2 }", "{ 0, 0 }", "-3", "{ 1, 1 }", "{ 1e30, 0 }"};
    for (const bool hooked : {false, true}) {
        for (const char* rate : rates) {
            SCOPED_TRACE(std::string(rate) + (hooked ? " with a callback" : ""));
            Particle2::ClearAll();
            SSystem* s = Load("bad", Def(std::string("SpawnPerSecond = ") + rate, kStillKeys));
            SFrame* frame = FrameAt({0, 0});
            if (hooked)
                frame->SetSpawnCallback(nullptr, [](void*, Particle2::ISpaceFrame*, Particle2::SpawnFunction) {});
            frame->SetSystemRate(s, 1);
            Run(10);
            EXPECT_EQ(Count(frame, s), 0);
        }
    }
}

TEST_F(Particle2Test, SystemsWithoutUsableKeysMakeNoParticles)
{
    const std::pair<const char*, std::string> cases[] = {
        {"one key", Def("", "{ Time = 1 }")},
        {"no life", Def("", "{ Time = 0 }, { Time = 5 }")},
        {"negative time", Def("", "{ Time = -1 }, { }")},
        {"no table", "Something = 1"},
        {"broken Lua", "Particle = {"},
    };
    // One key has no segment, Time 0 followed by 5 has no life since the last key is left out, and
    // neither a negative time, a missing Particle table nor broken Lua gives any particles.
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        Particle2::ClearAll();
        SSystem* s = Load("keyless", text);
        SFrame* frame = FrameAt({0, 0});
        frame->SetSystemRate(s, 1);
        Run(5);
        EXPECT_EQ(Count(frame, s), 0);
    }
    Particle2::ClearAll();
    SSystem* missing = Particle2::GetSystem("not_there");
    // A missing file still gives a system, one that cannot spawn.
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->CanSpawn());
    EXPECT_EQ(Particle2::GetSystem("not_there"), missing); // cached: looked for once
    // Drains the reports these loads raised.
    TakeReports();
}

TEST_F(Particle2Test, AnglesOfAnySizeIndexInsideTheTables)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Angles of every size, NaN and infinities included, must map into the table.
    const float angles[] = {0.0f, 1e7f, -1e7f, std::nanf(""), inf, -inf, 6.2831855f, -1e-9f, 3.0e38f};
    for (const float angle : angles) {
        const int index = Particle2::AngleIndex(angle);
        EXPECT_GE(index, 0) << angle;
        EXPECT_LT(index, Particle2::kTableSize) << angle;
    }
    EXPECT_EQ(Particle2::AngleIndex(std::nanf("")), 0);
    // NaN maps to 0 and pi / 2 maps to index 90.
    EXPECT_EQ(Particle2::AngleIndex(3.14159265f / 2), 90);

    // 0/0 in Lua is NaN. Even with a NaN frame angle and a huge spawn angle, the system still
    // spawns its one particle.
    SSystem* s = Load("wild", Def("SpawnR = 5, SpawnAngle = 1e7", "{ Time = 1, AngularVelocity = 0/0, "
                                                                  "RadialVelocity = 3 }, { }"));
    SFrame* frame = FrameAt({0, 0}, std::nanf(""));
    frame->SetSystemRate(s, 1);
    Run(3);
    EXPECT_EQ(Count(frame, s), 1);
}

TEST_F(Particle2Test, SceneClearAndParticleClearInEitherOrder)
{
    for (const bool sceneFirst : {true, false}) {
        SCOPED_TRACE(sceneFirst);
        SSystem* s = Load("both", Def("SpawnPerSecond = 30", kStillKeys));
        SFrame* frame = FrameAt({0, 0});
        frame->SetSystemRate(s, 1);
        Run(10);
        if (sceneFirst) {
            Scene::Clear();
            // Clearing the scene first detaches the emitters from their frames, so ClearAll then
            // meets none.
            EXPECT_TRUE(frame->Emitters.empty());
            Particle2::ClearAll();
        } else {
            Particle2::ClearAll();
            Scene::Clear();
        }
        EXPECT_TRUE(Scene::Ents.empty());
        EXPECT_TRUE(Particle2::gFrames.empty());
        // Empties the per-tick set so the second pass starts clean.
        Scene::gDynamics.Clear();
    }
}

} // namespace
