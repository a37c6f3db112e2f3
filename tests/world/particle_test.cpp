// Tests of the first particle system: key timelines, spawn budgets and rates, drawing, frame life cycle,
// loading definitions and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/foundation_test_util.h"
#include "space/foundation/game_random.h"
#include "space/foundation/tweak_files.h"
#include "space/world/particle.h"
#include "support/data_folder.h"
#include "world/world_test_util.h"

namespace {

using Particle::CSpaceFrame;
using Particle::CSystem;
using Particle::SKey;
using WorldTest::DrawLog;
using WorldTest::SDraw;

// Builds a key with only its time, base alpha and base follow set, leaving every spread at its
// default. A key's Time is how long the particle takes to reach the next key, so the last key's
// Time ends no segment and the lifetime is the sum of the others: 1 + 2 = 3 s for the first test's
// keys.
SKey Key(float time, float alpha, float follow = 0.0f)
{
    SKey key;
    key.Time = time;
    key.Alpha.Base = alpha;
    key.Follow.Base = follow;
    return key;
}

// Resets the particle globals around each test; systems are built in code or loaded from a data folder.
class ParticleTest : public testing::Test {
protected:
    // Seeding with a fixed value makes every random draw repeat from run to run. Forcing high
    // detail gives each system its full spawn rate and budget; low detail gives fewer, as the
    // budget test shows.
    void SetUp() override
    {
        FoundationTest::ConfigState();
        Reset();
        GameRandom::Seed(12345);
        gForceHighLOD = true;
        Particle::gDisableParticles = false;
    }
    // Reset runs before the fixture's members are destroyed, so no particle or frame still points
    // at a system in mSystems when that system is freed.
    void TearDown() override
    {
        Reset();
        gForceHighLOD = false;
        Particle::gDisableParticles = false;
    }
    // Released frames go first. The while loop ends only because deleting a frame takes it out of
    // gFrames. Clearing the flag makes the next load run the templates again.
    static void Reset()
    {
        Particle::DeleteReleasedFrames();
        while (!Particle::gFrames.empty())
            delete *Particle::gFrames.begin();
        Particle::ClearSystems();
        Particle::gTemplatesLoaded = false;
        // Frame time back to 0, as before the first drawn frame.
        Particle::UpdateAndDraw(nullptr, {}, 0.0f, 1.0f);
    }

    // The fixture owns the system, so it lives until the test ends. Every such system draws the
    // 16x8 "particles/dot" image. Rate 0 spawns nothing by itself, and MaxCount 0 sets no spawn
    // limit, as the budget test's last case shows.
    CSystem* System(std::vector<SKey> keys, float spawnPerSecond = 0.0f, int maxCount = 0)
    {
        mSystems.push_back(std::make_unique<CSystem>());
        CSystem* system = mSystems.back().get();
        system->Keys = std::move(keys);
        system->SpawnPerSecond = spawnPerSecond;
        system->MaxCount = maxCount;
        system->Image = mImages.Add("particles/dot", 16, 8);
        return system;
    }
    // Setting a position matters: a frame that never had one spawns neither its burst nor its
    // steady particles.
    static CSpaceFrame* FrameAt(const Vector2& position)
    {
        CSpaceFrame* frame = Particle::CreateSpaceFrame();
        frame->SetPosition(position, 0.0f);
        return frame;
    }
    // Runs updates only, with no draw context and the camera at the origin.
    static void Run(int frames, float dt)
    {
        for (int i = 0; i < frames; ++i)
            Particle::UpdateAndDraw(nullptr, {}, dt, 1.0f);
    }
    static size_t Live() { return Particle::LiveParticles().size(); }

    // Lends images by name to the systems built here and to the definitions loaded by the load
    // tests.
    WorldTest::ScopedImages mImages;
    std::vector<std::unique_ptr<CSystem>> mSystems;
};

TEST_F(ParticleTest, KeysSetAlphaOverEachSegmentAndTheLifetime)
{
    // Alpha 0 -> 1 over the first second, 1 -> 0.5 over the next two.
    CSystem* system = System({Key(1, 0), Key(2, 1), Key(0, 0.5f)});
    CSpaceFrame* frame = FrameAt({0, 0});
    // A direct spawn works even with no rate, because the system's rate is 0.
    ASSERT_TRUE(Particle::Spawn(frame, system, 0.0f));
    // Each update sets the alpha of the time left at its start, then counts the frame off.
    for (int step = 1; step <= 100; ++step) {
        Run(1, 0.01f);
        ASSERT_EQ(Live(), 1u);
        // Update k sets the alpha for the (k - 1) * 0.01 s that have passed at its start, so the
        // first update gives 0 and the hundredth gives 0.99.
        ASSERT_NEAR(Particle::LiveParticles()[0].Alpha, (step - 1) * 0.01f, 1e-4f) << step;
    }
    Run(100, 0.01f);
    // The 200th update starts at 1.99 s, 0.99 s into the two-second segment: 1 - 0.5 * 0.99 / 2 =
    // 0.7525.
    EXPECT_NEAR(Particle::LiveParticles()[0].Alpha, 0.75f, 0.01f);
    Run(95, 0.01f); // 2.95 s
    EXPECT_EQ(Live(), 1u);
    Run(10, 0.01f); // 3.05 s
    // After 305 updates (3.05 s) the 3 s lifetime is over, and the frame's own live count has
    // dropped back to zero with the pool.
    EXPECT_EQ(Live(), 0u);
    EXPECT_EQ(frame->LiveCount, 0);
}

TEST_F(ParticleTest, VariatesStayInTheirRangeAndKeysContinueThePreviousOnes)
{
    // The definition's Image "dot" resolves under the particles/ folder, as the load test's "glow"
    // does.
    mImages.Add("particles/dot", 4, 4);
    KitTest::ScopedDataFolder data;
    data.Write("particles/v.lua", R"(Particle = {
        Image = "dot", MaxCount = 0, SpawnPerSecond = 1000, InitialSpawn = {"variate", 3, 0},
        Keys = {
            { Time = 1, Alpha = {"variate", 0.5, 0.5}, Follow = 0.25, Velocity = {"variate", {10, 0}, {0, 2}} },
            { Time = 2 },
            { Alpha = 0.75, Velocity = {1, 2} },
        },
    })");
    CSystem* system = Particle::GetSystem("v");
    ASSERT_NE(system, nullptr);
    // The second key gives only Time, so it keeps the first key's alpha variate and follow. Time
    // itself does not carry over: the third key's is 0. Its plain Alpha sets the spread back to 0.
    ASSERT_EQ(system->Keys.size(), 3u);
    const SKey& second = system->Keys[1];
    EXPECT_EQ(second.Time, 2.0f);
    EXPECT_EQ(second.Alpha.Base, 0.5f);
    EXPECT_EQ(second.Alpha.Spread, 0.5f);
    EXPECT_EQ(second.Follow.Base, 0.25f);
    EXPECT_EQ(system->Keys[2].Time, 0.0f);
    EXPECT_EQ(system->Keys[2].Alpha.Spread, 0.0f);
    EXPECT_EQ(system->Keys[2].Velocity.Base, Vector2(1, 2));
    EXPECT_EQ(system->InitialSpawn.Base, 3);

    CSpaceFrame* frame = FrameAt({0, 0});
    // Attaching fires the burst at once: a variate of 3 with spread 0 gives exactly 3 particles.
    frame->SetSystem(system, 1.0f);
    EXPECT_EQ(Live(), 3u); // the burst
    // At 1000 per second with no count limit, 0.1 s spawns about 100 more.
    Run(10, 0.01f);
    ASSERT_GT(Live(), 50u);
    float lowest = 1, highest = 0;
    for (const Particle::SParticle& p : Particle::LiveParticles()) {
        // Alpha is 0.5 with spread 0.5, so each draw lies in [0, 1]. The lowest and highest checks
        // show both ends of that range are actually drawn.
        for (float alpha : {p.A.Alpha, p.B.Alpha}) {
            ASSERT_GE(alpha, 0.0f);
            ASSERT_LE(alpha, 1.0f);
            lowest = std::min(lowest, alpha);
            highest = std::max(highest, alpha);
        }
        // Velocity y has base 0 and spread 2, so it stays in [-2, 2].
        ASSERT_GE(p.Velocity.y, -2.0f);
        ASSERT_LE(p.Velocity.y, 2.0f);
    }
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

TEST_F(ParticleTest, OneKeySpawnsNothingAndTheFullPoolRefuses)
{
    // With a single key there is no segment to live through, so even at 100 per second nothing
    // spawns.
    CSystem* single = System({Key(1, 1)}, 100);
    CSpaceFrame* frame = FrameAt({0, 0});
    frame->SetSystem(single, 1.0f);
    Run(10, 0.05f);
    EXPECT_EQ(Live(), 0u);

    CSystem* system = System({Key(100, 1), Key(0, 1)});
    // Direct spawns fill all kMaxParticles slots (4096); the next spawn returns false and the
    // count stays put.
    for (int i = 0; i < Particle::kMaxParticles; ++i)
        ASSERT_TRUE(Particle::Spawn(frame, system, 0.0f));
    EXPECT_FALSE(Particle::Spawn(frame, system, 0.0f));
    EXPECT_EQ(Live(), 4096u);
    EXPECT_EQ(frame->LiveCount, 4096);
}

TEST_F(ParticleTest, BudgetsInHighAndLowDetail)
{
    struct SCase {
        int MaxCount;
        bool High;
        size_t Spawned;
    };
    // At 100 per second, 0.1 s of high detail spawns 10, which MaxCount 10 also allows. In low
    // detail a budget of 10 yields 5, a budget of 1 still yields 1, and with no limit 30 per
    // second gives spawns at 0, 1/30, ... 28/30 s: 29 in 0.95 s.
    for (const SCase& c : {SCase{10, true, 10}, SCase{10, false, 5}, SCase{1, false, 1}, SCase{0, false, 29}}) {
        Reset();
        gForceHighLOD = c.High;
        // 100 per second at rate 1: low detail spawns 30 per second, 29 in 0.95 s.
        CSystem* system = System({Key(100, 1), Key(0, 1)}, 100, c.MaxCount);
        CSpaceFrame* frame = FrameAt({0, 0});
        frame->SetSystem(system, 1.0f);
        Run(c.High ? 10 : 95, 0.01f);
        EXPECT_EQ(Live(), c.Spawned) << c.MaxCount << " high " << c.High;
        // A system with a positive budget drops its attachment once the budget is spent; an
        // unlimited one stays attached.
        EXPECT_EQ(frame->Attachments.empty(), c.MaxCount > 0) << c.MaxCount;
    }
}

TEST_F(ParticleTest, RatesAttachDetachAndRescaleThePhase)
{
    CSystem* system = System({Key(100, 1), Key(0, 1)}, 10);
    CSpaceFrame* frame = FrameAt({0, 0});
    // A rate this small does not attach the system at all.
    frame->SetSystem(system, 0.0005f);
    EXPECT_TRUE(frame->Attachments.empty());

    frame->SetSystem(system, 1.0f);
    Run(1, 0.05f); // phase 0 - 0.05, one spawn, + 0.1
    ASSERT_EQ(Live(), 1u);
    // Starting from phase 0, the 0.05 s update passes the first spawn time and adds the 0.1 s
    // interval: 0 - 0.05 + 0.1 = 0.05.
    EXPECT_NEAR(frame->Attachments.at(system).Phase, 0.05f, 1e-6f);
    // Twice the rate: 0.05 - 1/10 + 1/20.
    frame->SetSystem(system, 2.0f);
    EXPECT_NEAR(frame->Attachments.at(system).Phase, 0.0f, 1e-6f);
    EXPECT_EQ(frame->Attachments.at(system).Rate, 2.0f);

    // Dropping to a tiny rate detaches an attached system too, and a null system leaves the frame
    // with no attachments.
    frame->SetSystem(system, 0.0005f);
    EXPECT_TRUE(frame->Attachments.empty());
    frame->SetSystem(system, 1.0f);
    frame->SetSystem(nullptr, 1.0f);
    EXPECT_TRUE(frame->Attachments.empty());
}

TEST_F(ParticleTest, TwinkleBlinksEveryThreeTenthsOfASecond)
{
    struct SCase {
        float Clock;
        bool Hidden;
    };
    // Hidden during the first 10 % of each 0.3 s period at first, the first 60 % after ten periods.
    for (const SCase& c : {SCase{0.2f, false}, SCase{0.21f, true}, SCase{0.25f, false}, SCase{0.51f, true},
                           SCase{3.35f, true}, SCase{3.4f, false}}) {
        // Whether a particle is hidden depends on its clock alone.
        EXPECT_EQ(Particle::TwinkleHidden(c.Clock), c.Hidden) << c.Clock;
    }

    CSystem* system = System({Key(100, 1), Key(0, 1)});
    system->Twinkle = true;
    CSpaceFrame* frame = FrameAt({0, 0});
    ASSERT_TRUE(Particle::Spawn(frame, system, 0.0f));
    for (const SCase& c : {SCase{0.21f, true}, SCase{0.25f, false}}) {
        // The clock is set by hand and the update uses dt 0, so the alpha depends on that clock
        // alone: 0 while hidden, otherwise the key alpha of 1.
        Particle::LiveParticles()[0].TwinkleClock = c.Clock;
        Run(1, 0.0f);
        EXPECT_EQ(Particle::LiveParticles()[0].Alpha, c.Hidden ? 0.0f : 1.0f) << c.Clock;
    }
}

TEST_F(ParticleTest, DrawsWhiteImagesCentredWithClampedAlpha)
{
    struct SCase {
        float Alpha;
        int Byte;
    };
    // The alpha is scaled to a byte and clamped: 0.5 * 255 = 127.5 gives 127, 1.7 gives 255 and
    // -0.3 gives 0.
    for (const SCase& c : {SCase{0.5f, 127}, SCase{1.7f, 255}, SCase{-0.3f, 0}}) {
        Reset();
        CSystem* system = System({Key(100, c.Alpha), Key(0, c.Alpha)});
        // With a zero cone the particle starts exactly at the frame's position, so the expected
        // draw position follows from (110, 70) alone.
        system->SpawnCone = 0;
        CSpaceFrame* frame = FrameAt({110, 70});
        ASSERT_TRUE(Particle::Spawn(frame, system, 0.0f));
        DrawLog log;
        // With the camera at (100, 50), the particle sits at (10, 20) relative to it. The expected
        // numbers put that point at the screen position (400, 300).
        Particle::UpdateAndDraw(&log.Context(), {100, 50}, 0.0f, 1.0f);
        // The 16x8 image centred on (10, 20) from the camera; screen y runs down.
        const SDraw expected{"particles/dot", 10 - 8 + 400, 300 - 4 - 20, Kit::Color(255, 255, 255, c.Byte)};
        EXPECT_EQ(log.mDraws, std::vector<SDraw>{expected}) << c.Alpha;
        // Particles draw as plain white images, so the context is never asked to tint them.
        EXPECT_FALSE(log.Context().mColorizeImages);
    }
}

TEST_F(ParticleTest, HardLinkFollowsTheEmitterAndHiddenParticlesStillUpdate)
{
    CSystem* linked = System({Key(100, 1), Key(0, 1)});
    linked->HardLink = true;
    linked->SpawnR.Base = 30;
    CSpaceFrame* frame = FrameAt({0, 0});
    ASSERT_TRUE(Particle::Spawn(frame, linked, 0.0f));
    frame->SetPosition({50, 60}, 0.0f);
    // Disabling particles stops drawing but not updating: the position still follows the
    // hard-linked frame, and nothing reaches the log.
    Particle::gDisableParticles = true;
    // The generator state is taken here to show that random draws continue while particles are
    // disabled.
    const uint32_t before = GameRandom::ThreadGenerator().mState;
    DrawLog log;
    Particle::UpdateAndDraw(&log.Context(), {}, 0.01f, 0.5f);
    EXPECT_EQ(Particle::LiveParticles()[0].Position, Vector2(25, 30));
    EXPECT_TRUE(log.mDraws.empty());

    // A flying system keeps drawing its numbers while nothing is drawn.
    CSystem* flying = System({Key(100, 1), Key(0, 1)}, 100);
    frame->SetSystem(flying, 1.0f);
    Run(5, 0.01f);
    EXPECT_GT(Live(), 1u);
    EXPECT_NE(GameRandom::ThreadGenerator().mState, before);
}

TEST_F(ParticleTest, SpawnsSpreadAlongTheEmittersPathAndTakeItsMotion)
{
    CSystem* system = System({Key(100, 1, 0.5f), Key(0, 1, 0.5f)}, 64);
    system->SpawnCone = 0;
    CSpaceFrame* frame = FrameAt({0, 0});
    frame->SetPosition({10, 0}, 0.0f);
    frame->SetSystem(system, 1.0f);
    // 1/16 s from x 0 to 10 at 64 per second: four particles at 0, 2.5, 5 and 7.5, oldest first, each
    // then moved by half the emitter's motion.
    Run(1, 0.0625f);
    ASSERT_EQ(Live(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(Particle::LiveParticles()[i].Position.x, 2.5f * i + 5.0f) << i;
}

TEST_F(ParticleTest, InitialBurstWaitsForTheFirstPosition)
{
    CSystem* burst = System({Key(100, 1), Key(0, 1)});
    burst->InitialSpawn.Base = 3;
    CSystem* steady = System({Key(100, 1), Key(0, 1)}, 100);
    CSpaceFrame* frame = Particle::CreateSpaceFrame();
    frame->SetSystem(burst, 1.0f);
    frame->SetSystem(steady, 1.0f);
    // The frame was never placed, so three updates spawn neither the burst nor the steady system.
    Run(3, 0.01f);
    EXPECT_EQ(Live(), 0u);

    CSpaceFrame* placed = FrameAt({40, -20});
    placed->SetSystem(burst, 1.0f);
    // Attaching to a placed frame fires the burst at once, at the frame's position.
    ASSERT_EQ(Live(), 3u);
    for (const Particle::SParticle& p : Particle::LiveParticles())
        EXPECT_EQ(p.Position, Vector2(40, -20));
}

TEST_F(ParticleTest, ReleasedFrameSpawnsItsBudgetAndDiesWithItsLastParticle)
{
    // Four spawns 0.1 s apart, each living 0.5 s.
    CSystem* system = System({Key(0.5f, 1), Key(0, 1)}, 10, 4);
    CSpaceFrame* frame = FrameAt({0, 0});
    frame->SetSystem(system, 1.0f);
    // Released without detaching, the frame keeps spawning until its budget of 4 is spent.
    Particle::ReleaseSpaceFrame(frame, false);
    int spawned = 0;
    size_t previous = 0;
    int steps = 0;
    // The step guard caps the loop at 2 s in case the frame never goes away.
    while (Particle::gFrames.count(frame) && steps++ < 200) {
        Run(1, 0.01f);
        if (Live() > previous)
            spawned += static_cast<int>(Live() - previous);
        previous = Live();
    }
    EXPECT_EQ(spawned, 4);
    EXPECT_EQ(Live(), 0u);
    EXPECT_TRUE(Particle::gFrames.empty());
    // The last spawn comes at 0.3 s and lives 0.5 s, so the frame disappears at about 0.8 s.
    EXPECT_NEAR(steps * 0.01f, 0.3f + 0.5f, 0.05f);

    // Detaching on release ends the spawning at once.
    CSpaceFrame* detached = FrameAt({0, 0});
    detached->SetSystem(system, 1.0f);
    Run(1, 0.01f);
    // Releasing with detach stops the spawns; releasing null is allowed and changes nothing.
    Particle::ReleaseSpaceFrame(detached, true);
    Particle::ReleaseSpaceFrame(nullptr, true);
    Run(100, 0.01f);
    EXPECT_TRUE(Particle::gFrames.empty());
}

TEST_F(ParticleTest, DeleteReleasedFramesDropsParticlesAndReleasedFramesOnly)
{
    CSystem* system = System({Key(100, 1), Key(0, 1)}, 100);
    CSpaceFrame* kept = FrameAt({0, 0});
    CSpaceFrame* released = FrameAt({5, 5});
    kept->SetSystem(system, 1.0f);
    released->SetSystem(system, 1.0f);
    Run(5, 0.01f);
    Particle::ReleaseSpaceFrame(released, false);
    // This drops every particle, the kept frame's too, but removes only the released frame.
    Particle::DeleteReleasedFrames();
    EXPECT_EQ(Live(), 0u);
    EXPECT_EQ(Particle::gFrames.size(), 1u);
    EXPECT_TRUE(Particle::gFrames.count(kept));
    // The kept frame goes on emitting over the emptied pool.
    Run(5, 0.01f);
    EXPECT_GT(Live(), 0u);
    for (const Particle::SParticle& p : Particle::LiveParticles())
        EXPECT_EQ(p.Frame, kept);
}

TEST_F(ParticleTest, NonPositiveRatesNeverSpawn)
{
    for (float rate : {0.0f, -5.0f}) {
        CSystem* system = System({Key(100, 1), Key(0, 1)}, rate, 0);
        CSpaceFrame* frame = FrameAt({0, 0});
        frame->SetSystem(system, 1.0f);
        Run(3, 0.01f);
        // Rescaling the rate must not move the phase of a system that never spawns.
        frame->SetSystem(system, 3.0f);
        Run(3, 0.01f);
        EXPECT_EQ(Live(), 0u) << rate;
        // The phase stays at 0 for a zero or negative rate.
        EXPECT_EQ(frame->Attachments.at(system).Phase, 0.0f) << rate;
    }
}

TEST_F(ParticleTest, HugeRatesAndBurstsEndAtTheFullPool)
{
    // A rate whose interval vanishes beside the phase, and a burst of two billion.
    CSystem* fast = System({Key(100, 1), Key(0, 1)}, 1e30f, 0);
    CSystem* burst = System({Key(100, 1), Key(0, 1)});
    burst->InitialSpawn.Base = 2000000000;
    CSpaceFrame* frame = FrameAt({0, 0});
    frame->SetSystem(fast, 1.0f);
    // Adding a 1e-30 s interval leaves a float phase unchanged, so spawning can only stop because
    // the 4096-slot pool is full.
    Run(2, 0.01f);
    EXPECT_EQ(Live(), 4096u);
    // This empties the pool, as the earlier test shows, while the frame stays.
    Particle::DeleteReleasedFrames();
    frame->SetSystem(burst, 1.0f);
    // A two-billion burst also stops at the full pool.
    EXPECT_EQ(Live(), 4096u);
}

TEST_F(ParticleTest, ZeroTimesGiveFinitePositionsAndAlphas)
{
    // Every key time is 0, so the lifetime is 0 and any per-segment division would be by zero; the
    // checks require finite values all the same.
    CSystem* system = System({Key(0, 0.25f, 1), Key(0, 0.5f, 1), Key(0, 1)}, 100);
    system->InitialSpawn.Base = 4;
    system->SpawnR.Base = 5;
    CSpaceFrame* frame = FrameAt({3, 4});
    frame->SetSystem(system, 1.0f); // a burst before any frame time
    frame->SetPosition({9, 9}, 0.0f);
    // The dt of 0, 0.01 and 0 cover zero frame times both before and after time has passed.
    for (float dt : {0.0f, 0.01f, 0.0f}) {
        DrawLog log;
        Particle::UpdateAndDraw(&log.Context(), {}, dt, 1.0f);
        for (const Particle::SParticle& p : Particle::LiveParticles()) {
            ASSERT_TRUE(std::isfinite(p.Position.x) && std::isfinite(p.Position.y));
            ASSERT_TRUE(std::isfinite(p.Alpha));
        }
    }
}

TEST_F(ParticleTest, SameSeedAndFrameTimesGiveTheSameParticles)
{
    auto run = [this] {
        Reset();
        GameRandom::Seed(777);
        CSystem* a = System({Key(0.3f, 1, 0.5f), Key(0.2f, 0.5f), Key(0, 0)}, 60, 0);
        a->SpawnR = {4, 2};
        a->Keys[0].Velocity = {{5, 1}, {3, 3}};
        CSystem* b = System({Key(1, 0.2f), Key(0, 1)}, 30, 20);
        b->InitialSpawn = {5, 2};
        CSpaceFrame* frame = FrameAt({0, 0});
        frame->SetSystem(b, 1.0f);
        frame->SetSystem(a, 2.0f);
        // Byte images of every frame's particles, with the system and frame by creation order.
        std::vector<unsigned char> bytes;
        const float times[] = {0.016f, 0.02f, 0.011f, 0.033f};
        for (int i = 0; i < 60; ++i) {
            frame->SetPosition({i * 3.0f, i * -1.5f}, 0.0f);
            Particle::UpdateAndDraw(nullptr, {}, times[i % 4], 0.5f);
            for (const Particle::SParticle& p : Particle::LiveParticles()) {
                // Sequences are taken relative to the first system and the frame, so counters left
                // over from earlier creations don't change the bytes.
                const uint64_t ids[2] = {p.System->mSequence - a->mSequence, p.Frame->mSequence - frame->mSequence};
                const auto* raw = reinterpret_cast<const unsigned char*>(&ids);
                bytes.insert(bytes.end(), raw, raw + sizeof ids);
                const float fields[] = {p.SegmentTimeLeft, p.A.Alpha,      p.A.Follow,
                                        p.B.Alpha,         p.B.Follow,     p.Position.x,
                                        p.Position.y,      p.Velocity.x,   p.Velocity.y,
                                        p.Alpha,           p.TwinkleClock, static_cast<float>(p.KeyIndex)};
                const auto* f = reinterpret_cast<const unsigned char*>(fields);
                bytes.insert(bytes.end(), f, f + sizeof fields);
            }
        }
        return bytes;
    };
    // Two runs with the same seed and frame times must give identical bytes, with over 1000 of
    // them, so the check compares real content.
    const std::vector<unsigned char> first = run();
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(first, run());
}

// ---- loading definitions ----

class ParticleLoadTest : public ParticleTest {
protected:
    // Gives each load test a fresh data folder to write definitions into.
    KitTest::ScopedDataFolder mData;
    // Gathers every report raised during a load test, so a test can check exactly which ones
    // appeared.
    FoundationTest::ReportRecorder mReports;
};

TEST_F(ParticleLoadTest, TemplatesRunOnceAndSystemsAreCached)
{
    mImages.Add("particles/glow", 8, 8);
    mData.Write("particles/templates.lua", "TemplateRuns = (TemplateRuns or 0) + 1\n"
                                           "FadeOut = { { Time = 0.5, Alpha = 1 }, { Alpha = 0 } }\n");
    mData.Write("particles/a.lua", R"(Particle = { Image = "glow", Keys = FadeOut })");
    mData.Write("particles/b.lua", R"(Particle = { Image = "glow", HardLink = true, Keys = FadeOut })");
    // The counter is cleared here, so the final check sees only the template runs caused by
    // loading a and b.
    FoundationTest::RunLua("TemplateRuns = nil");
    CSystem* a = Particle::GetSystem("a");
    CSystem* b = Particle::GetSystem("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A second request returns the cached system rather than loading it again.
    EXPECT_EQ(Particle::GetSystem("a"), a);
    EXPECT_TRUE(b->HardLink);
    EXPECT_EQ(b->Keys.size(), 2u);
    EXPECT_EQ(b->Keys[0].Time, 0.5f);
    ASSERT_NE(b->Image, nullptr);
    EXPECT_EQ(b->Image->mFilePath, "particles/glow");
    // Two systems load, but the templates ran once.
    FoundationTest::RunLua("assert(TemplateRuns == 1)");
    EXPECT_TRUE(mReports.Histories().empty());
}

TEST_F(ParticleLoadTest, ClearingTheSystemsDropsTheirParticlesAndReleasedFrames)
{
    mImages.Add("particles/glow", 8, 8);
    mData.Write("particles/a.lua", R"(Particle = { Image = "glow", SpawnPerSecond = 100, Keys = { {Time = 1}, {} } })");
    CSystem* a = Particle::GetSystem("a");
    ASSERT_NE(a, nullptr);
    CSpaceFrame* released = FrameAt({0, 0});
    released->SetSystem(a, 1.0f);
    Run(5, 0.01f);
    Particle::ReleaseSpaceFrame(released, false);
    ASSERT_GT(Live(), 0u);
    // Clearing drops the particles of the systems and the released frame that still used them.
    Particle::ClearSystems();
    EXPECT_EQ(Live(), 0u);
    EXPECT_TRUE(Particle::gFrames.empty());
    // A later frame's update and draw touches no freed system (the sanitizer build reads them otherwise).
    Run(2, 0.01f);
}

TEST_F(ParticleLoadTest, MissingFileIsLoggedAndTriedAgain)
{
    mImages.Add("particles/glow", 8, 8);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Particle::GetSystem("x"), nullptr);
    // A missing file logs one error line and returns null.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(ERROR) Loading particle system x\n");
    mData.Write("particles/x.lua", R"(Particle = { Image = "glow", Keys = { {Time = 1}, {} } })");
    // The failure is not remembered: once the file exists, the same name loads.
    EXPECT_NE(Particle::GetSystem("x"), nullptr);
}

TEST_F(ParticleLoadTest, FileWithoutASystemGivesNull)
{
    mImages.Add("particles/glow", 8, 8);
    mData.Write("particles/good.lua", R"(Particle = { Image = "glow" })");
    mData.Write("particles/empty.lua", "Something = 1");
    mData.Write("particles/broken.lua", "Particle = {");
    // The good file loads first, so the nulls below come from the empty and broken files
    // themselves.
    ASSERT_NE(Particle::GetSystem("good"), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Particle::GetSystem("empty"), nullptr);
    EXPECT_EQ(Particle::GetSystem("broken"), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("(ERROR) Loading particle system empty\n"), std::string::npos);
    EXPECT_NE(log.find("(ERROR) Loading particle system broken\n"), std::string::npos);
}

TEST_F(ParticleLoadTest, BadValuesAreReported)
{
    struct SCase {
        const char* Text;
        const char* Report;
    };
    for (const SCase& c : {
             SCase{R"(Particle = { Image = "nothing", Keys = { {Time = 1}, {} } })",
                   "Cannot load particle image 'nothing'"},
             SCase{R"(Particle = { Image = "glow", Keys = { {Time = -1}, {} } })", "Condition: Time>=0.0f"},
         }) {
        mImages.Add("particles/glow", 8, 8);
        // Clearing makes "bad" load again from its new text instead of coming from the cache, and
        // the reports are emptied so each case counts only its own.
        Particle::ClearSystems();
        mReports.Histories().clear();
        mData.Write("particles/bad.lua", c.Text);
        // A bad value still yields a system, with exactly one report naming the problem.
        EXPECT_NE(Particle::GetSystem("bad"), nullptr) << c.Text;
        ASSERT_EQ(mReports.Histories().size(), 1u) << c.Text;
        EXPECT_NE(mReports.Histories()[0].find(c.Report), std::string::npos) << mReports.Histories()[0];
    }
}

} // namespace
