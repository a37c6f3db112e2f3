// Push fields and speed strips: the push by distance from the field's centre, loading odd fields safely, the
// field's sparks ticking only while it is drawn; the strip's boost window, boost and recharge, its looks over
// the recharge, odd points; and the flare sparks both share.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/objects/push_field.h"
#include "space/objects/speed_strip.h"
#include "space/world/command_buffer.h"
#include "space/world/image_lookup.h"
#include "space/world/state_hash.h"

namespace {

using namespace LevelObjectTest;

// A 4x4 opaque white flare, so a drawn spark shows its tint exactly.
Kit::Image* FlareLookup(const std::string& name)
{
    static Kit::MemoryImage* flare = [] {
        auto* image = new Kit::MemoryImage();
        const uint32_t white[16] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        image->SetBits(white, 4, 4);
        return image;
    }();
    return name == "particles/flare_64" ? flare : nullptr;
}

// Hands out one fixed spawn point.
class CFixedSpawn : public IPushSpawn {
public:
    explicit CFixedSpawn(Vector2 point) : mPoint(point) {}
    Vector2 GetSpawnPoint() override { return mPoint; }

private:
    Vector2 mPoint;
};

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

uint64_t OwnHash(const Scene::CEntity& entity)
{
    SStateHash hash;
    entity.AddStateHash(hash);
    return hash.mValue;
}

class PushTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        AnimationTest::AddLoadedDef("speedup", 32);
        mPreviousLookup = SetImageLookup(&FlareLookup);
        Game::gContext.LevelShotMode = false;
        DebugDraw::gCommandBuffer.Data.clear();
    }
    void TearDown() override
    {
        gPushFieldTweaks = SPushFieldTweaks();
        gSpeedupTweaks = SSpeedupTweaks();
        DebugDraw::gCommandBuffer.Data.clear();
        gInterpolation = 1.0f;
        SetImageLookup(mPreviousLookup);
        LevelObjectFixture::TearDown();
    }

    CSpeedup* LoadStrip(Vector2 from, Vector2 to)
    {
        return LoadObject<CSpeedup>("{ Points = { {" + std::to_string(from.x) + ", " + std::to_string(from.y) +
                                    ", 0}, {" + std::to_string(to.x) + ", " + std::to_string(to.y) + ", 0} } }");
    }
    // A field at `pos` pushing along `direction` (its transform's first axis).
    CPushField* LoadField(Vector2 pos, Vector2 direction, float radius)
    {
        return LoadObject<CPushField>("{ Radius = " + std::to_string(radius) + ", Transform = { " +
                                      std::to_string(direction.x) + ", " + std::to_string(direction.y) + ", 0, " +
                                      std::to_string(-direction.y) + ", " + std::to_string(direction.x) +
                                      ", 0, 0, 0, 1, " + std::to_string(pos.x) + ", " + std::to_string(pos.y) +
                                      ", 0 } }");
    }
    void PlaceDrone(Vector2 pos, Vector2 velocity)
    {
        mPlayer->ResetPos(pos);
        mPlayer->mBody->SetVelocity(velocity);
    }
    void Touch(Physics::IBodyListener* object, Scene::CEntity* other = nullptr)
    {
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = other ? other : mPlayer;
        object->OnContact(contacts);
    }
    // One drawn frame of the scene around the camera, as the board draws it.
    void DrawFrame(Vector2 camera = Vector2())
    {
        mScreen.Create(800, 600);
        Kit::Graphics graphics(&mScreen);
        Animation::BuildVisibleLists(camera, 800, 600);
        Animation::DrawVisibleList(camera, graphics, 800, 600);
    }

    Kit::MemoryImage mScreen;
    ImageLookup mPreviousLookup = nullptr;
};

// ---- sparks ------------------------------------------------------------------------------------------------

TEST_F(PushTest, SparksStartFiveAliveTopUpToTheirTargetAndStreamForward)
{
    CFixedSpawn spawn(Vector2(100, 50));
    SSparkSystem sparks;
    sparks.Init(&spawn, Vector2(1, 0));
    EXPECT_EQ(sparks.CountLive(), 5);
    for (const SSpark& spark : sparks.Sparks) {
        EXPECT_TRUE(spark.Life != 0 && spark.Life >= -54 && spark.Life <= 54);
        ExpectNear(spark.Pos, Vector2(0, 50), "born 100 units behind the spawn point");
        EXPECT_TRUE(spark.Speed >= 0.5f && spark.Speed <= 1.5f);
    }

    sparks.Target = 20;
    int reached = -1;
    for (int tick = 0; tick < 300; ++tick) {
        SSpark before[SSparkSystem::kSparks];
        std::copy(std::begin(sparks.Sparks), std::end(sparks.Sparks), before);
        sparks.Advance(10.0f);
        ASSERT_LE(sparks.CountLive(), 20) << tick;
        if (reached < 0 && sparks.CountLive() == 20)
            reached = tick;
        for (int i = 0; i < SSparkSystem::kSparks; ++i) {
            EXPECT_FLOAT_EQ(sparks.Sparks[i].Pos.y, 50.0f);
            // A spark that lived on moved forward, never back.
            if (before[i].Life > 1 && sparks.Sparks[i].Life == before[i].Life - 1) {
                EXPECT_GT(sparks.Sparks[i].Pos.x, before[i].Pos.x);
            }
        }
    }
    EXPECT_GE(reached, 0) << "the live count never reached the target";

    sparks.Target = 0;
    for (int tick = 0; tick < 55; ++tick)
        sparks.Advance(10.0f);
    EXPECT_EQ(sparks.CountLive(), 0);
}

TEST_F(PushTest, SparksFadeInAndOutOverTheirLife)
{
    const std::pair<int, int> cases[] = {{1, 13}, {19, 242}, {20, 255}, {35, 255}, {36, 242}, {54, 13}};
    for (const auto& [life, alpha] : cases)
        EXPECT_EQ(SSparkSystem::AlphaForLife(life), alpha) << life;
}

TEST_F(PushTest, SparksDrawCentredOnTheirPlaceInTheTintAndOnlyWhileAlive)
{
    gPushFieldTweaks.Color = 0x00FF4000u;
    CFixedSpawn spawn{Vector2()};
    SSparkSystem sparks;
    sparks.Init(&spawn, Vector2(1, 0));
    for (SSpark& spark : sparks.Sparks)
        spark.Life = -3;
    // World y runs up: 100 right of and 50 above the camera at (10, 20) is pixel (500, 250).
    sparks.Sparks[7].Pos = Vector2(110, 70);
    sparks.Sparks[7].Life = 30;
    sparks.Sparks[8].Pos = Vector2(-200, -100); // free: not drawn
    sparks.Sparks[8].Life = 0;

    Kit::MemoryImage screen;
    screen.Create(800, 600);
    Kit::Graphics graphics(&screen);
    sparks.Draw(Animation::SDrawContext{Vector2(10, 20), 400, 300, &graphics});
    EXPECT_FALSE(graphics.mColorizeImages);

    const uint32_t* bits = screen.GetBits();
    int lit = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            if ((bits[y * 800 + x] & 0xFFFFFFu) == 0)
                continue;
            ++lit;
            EXPECT_TRUE(x >= 498 && x < 502 && y >= 248 && y < 252) << x << "," << y;
            // The tint, within the rounding of the colourised blit.
            const uint32_t pixel = bits[y * 800 + x];
            EXPECT_GE((pixel >> 16) & 0xFFu, 0xFBu) << x << "," << y;
            EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFFu), 0x40, 2) << x << "," << y;
            EXPECT_EQ(pixel & 0xFFu, 0u) << x << "," << y;
        }
    EXPECT_EQ(lit, 16);
}

TEST_F(PushTest, AMissingFlareIsAFailedCheckAndDrawsNothing)
{
    SetImageLookup(nullptr);
    CPushField* field = LoadField(Vector2(), Vector2(1, 0), 50);
    ASSERT_EQ(FoundationTest::ReportRecorder::Histories().size(), 1u);
    EXPECT_NE(FoundationTest::ReportRecorder::Histories()[0].find("push_field_draw"), std::string::npos);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"Img"});
    DrawFrame();
    Tick(3);
    EXPECT_TRUE(Ticking(field));
}

// ---- push field --------------------------------------------------------------------------------------------

TEST_F(PushTest, AFieldBendsTheDroneTowardsItsDirectionHarderNearItsCentreAndKeepsItsSpeed)
{
    gPushFieldTweaks.PowerMax = 10.0f;
    gPushFieldTweaks.PowerMin = 2.0f;
    struct SCase {
        float Distance;
        float Power; // < 0: nothing happens
    };
    const SCase cases[] = {{0.0f, 10.0f}, {40.0f, 6.0f}, {80.0f, 2.0f}, {80.5f, -1.0f}, {200.0f, -1.0f}};
    CPushField* field = LoadField(Vector2(300, 200), Vector2(0, 1), 80);
    ExpectNear(field->GetDirection(), Vector2(0, 1), "direction");
    EXPECT_EQ(field->GetTypeFlags(), 0x10u);
    for (const SCase& c : cases) {
        PlaceDrone(Vector2(300 - c.Distance, 200), Vector2(100, 0));
        Touch(field);
        const Vector2 v = mPlayer->mBody->GetVelocity();
        if (c.Power < 0) {
            ExpectNear(v, Vector2(100, 0), "beyond the rim at " + std::to_string(c.Distance));
            continue;
        }
        Vector2 expected(100, c.Power);
        expected.Normalize();
        ExpectNear(v, expected * 100.1f, "at " + std::to_string(c.Distance));
    }

    // Every contact adds a tenth of a unit per second.
    PlaceDrone(Vector2(300, 200), Vector2(100, 0));
    for (int i = 0; i < 10; ++i)
        Touch(field);
    EXPECT_NEAR(mPlayer->mBody->GetVelocity().Length(), 101.0f, 1e-3f);
    EXPECT_GT(mPlayer->mBody->GetVelocity().y, 0.0f);

    // Only the drone is pushed.
    PlaceDrone(Vector2(300, 200), Vector2(100, 0));
    auto* other = new CPlayerDouble();
    Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(300, 200), other);
    Touch(field, other);
    ExpectNear(mPlayer->mBody->GetVelocity(), Vector2(100, 0), "another body's touch");
}

TEST_F(PushTest, AFieldWithoutDirectionOrWithoutAUsableRadiusStillPushesFinitely)
{
    struct SCase {
        const char* Element;
        Vector2 Direction;
        float Radius;
        bool Warns;
    };
    const SCase cases[] = {
        {"{ Radius = 50, Transform = { 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 } }", {1, 0}, 50, true},
        {"{ Radius = 0, Transform = { 0, 2, 0, -2, 0, 0, 0, 0, 1, 0, 0, 0 } }", {0, 1}, 10, true},
        {"{ Radius = -5 }", {1, 0}, 10, true},
        {"{ Radius = 0/0 }", {1, 0}, 10, true},
        {"{ Radius = 1/0 }", {1, 0}, 10, true},
        {"{ }", {1, 0}, 10, false},
    };
    for (const SCase& c : cases) {
        testing::internal::CaptureStdout();
        CPushField* field = LoadObject<CPushField>(c.Element);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find("(WARN)") != std::string::npos, c.Warns) << c.Element << ": " << log;
        ExpectNear(field->GetDirection(), c.Direction, c.Element);
        EXPECT_EQ(field->GetRadius(), c.Radius) << c.Element;
        EXPECT_EQ(field->GetBody()->GetRadius(), c.Radius) << c.Element;
        PlaceDrone(Vector2(1, 1), Vector2(0, 0));
        Touch(field);
        const Vector2 v = mPlayer->mBody->GetVelocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << c.Element;
        delete field;
    }
}

TEST_F(PushTest, AFieldTicksItsSparksOnlyWhileDrawnAndLeavesTheTickSet51TicksAfterItsLastDraw)
{
    CPushField* field = LoadField(Vector2(0, 0), Vector2(1, 0), 60);
    CPushField* offScreen = LoadField(Vector2(2000, 1500), Vector2(1, 0), 60);
    Tick();
    EXPECT_FALSE(Ticking(field));

    DrawFrame();
    EXPECT_TRUE(Ticking(field));
    EXPECT_FALSE(Ticking(offScreen));
    const uint64_t drawn = OwnHash(*field);
    Tick(51);
    EXPECT_TRUE(Ticking(field));
    EXPECT_EQ(field->GetTicksSinceDrawn(), 51);
    EXPECT_NE(OwnHash(*field), drawn) << "the sparks moved while the field ticked";
    Tick();
    EXPECT_FALSE(Ticking(field));
    const uint64_t resting = OwnHash(*field);
    Tick(10);
    EXPECT_EQ(OwnHash(*field), resting);

    // A draw brings it back; a reset forgets how long it was undrawn.
    DrawFrame();
    EXPECT_TRUE(Ticking(field));
    EXPECT_EQ(field->GetTicksSinceDrawn(), 0);
    Tick(5);
    field->Reset();
    EXPECT_EQ(field->GetTicksSinceDrawn(), 0);
}

TEST_F(PushTest, AFieldsSparksAreBornOverItsDisc)
{
    CPushField* field = LoadField(Vector2(100, -40), Vector2(1, 0), 60);
    int outerHalf = 0;
    for (int i = 0; i < 2000; ++i) {
        const float d = (field->GetSpawnPoint() - field->GetPos()).Length();
        ASSERT_LE(d, 60.0f + 1e-3f);
        outerHalf += d > 30.0f ? 1 : 0;
    }
    // Uniform over the area: three quarters lie in the outer half of the radius.
    EXPECT_NEAR(outerHalf / 2000.0, 0.75, 0.05);
}

// ---- speed strip -------------------------------------------------------------------------------------------

TEST_F(PushTest, AStripBoostsOnlyADroneWithinReachOfItsFrontPart)
{
    struct SCase {
        float Along;
        float Side;
        bool Boosts;
    };
    const SCase cases[] = {
        {-30.1f, 0, false}, {-29.9f, 0, true}, {0, 0, true},      {60, 29.9f, true}, {60, -29.9f, true},
        {60, 30.1f, false}, {119.9f, 0, true}, {120.1f, 0, false}, {-20, 25, false}, {130, 5, false},
    };
    const Vector2 from(100, 100);
    Vector2 direction(3, 4);
    direction.Normalize();
    const Vector2 side(-direction.y, direction.x);
    for (const SCase& c : cases) {
        const std::string what = std::to_string(c.Along) + " along, " + std::to_string(c.Side) + " aside";
        CSpeedup* strip = LoadStrip(from, from + direction * 50.0f);
        mPlayer->mEnvelopes.clear();
        mSounds.clear();
        PlaceDrone(from + direction * c.Along + side * c.Side, Vector2(-50, 10));
        Touch(strip);
        EXPECT_EQ(strip->GetTicksSinceBoost() == 0, c.Boosts) << what;
        if (!c.Boosts) {
            EXPECT_TRUE(mPlayer->mEnvelopes.empty()) << what;
            ExpectNear(mPlayer->mBody->GetVelocity(), Vector2(-50, 10), what);
            delete strip;
            continue;
        }
        ExpectNear(mPlayer->GetPos(), from + direction * c.Along, what + ": snapped onto the axis", 1e-2f);
        ExpectNear(mPlayer->mBody->GetVelocity(), direction * 2000.0f, what + ": fired along the strip", 1e-2f);
        ASSERT_EQ(mPlayer->mEnvelopes.size(), 2u) << what;
        const auto& lasting = mPlayer->mEnvelopes[0];
        EXPECT_EQ(lasting.Channel, 0);
        EXPECT_EQ(lasting.Source, strip);
        EXPECT_FLOAT_EQ(lasting.Envelope.Amount, gSpeedupTweaks.Speed);
        EXPECT_FLOAT_EQ(lasting.Envelope.Attack, 0.01f);
        EXPECT_FLOAT_EQ(lasting.Envelope.Hold, 0.5f);
        EXPECT_FLOAT_EQ(lasting.Envelope.Release, gSpeedupTweaks.Time);
        const auto& kick = mPlayer->mEnvelopes[1];
        EXPECT_EQ(kick.Channel, 40);
        EXPECT_EQ(kick.Source, strip);
        EXPECT_FLOAT_EQ(kick.Envelope.Amount, 5000.0f);
        EXPECT_FLOAT_EQ(kick.Envelope.Attack, 0.0f);
        EXPECT_FLOAT_EQ(kick.Envelope.Hold, 0.05f);
        EXPECT_FLOAT_EQ(kick.Envelope.Release, 0.01f);
        ASSERT_EQ(Played("speedup").size(), 1u) << what;
        EXPECT_EQ(Played("speedup")[0].Group, 5);
        EXPECT_EQ(strip->GetSparks().Target, 50);
        delete strip;
    }
}

TEST_F(PushTest, AStripRechargesForAHundredTicksWithItsArrowsDimmedAndItsSparksSpent)
{
    CSpeedup* strip = LoadStrip(Vector2(0, 0), Vector2(100, 0));
    EXPECT_EQ(strip->GetTypeFlags(), 0x90u);
    EXPECT_TRUE(Ticking(strip));
    PlaceDrone(Vector2(10, 0), Vector2(100, 0));
    Touch(strip);
    ASSERT_EQ(strip->GetTicksSinceBoost(), 0);

    for (int tick = 1; tick <= 100; ++tick) {
        Tick();
        ASSERT_EQ(strip->GetTicksSinceBoost(), tick);
        const uint32_t color = strip->GetAnimation(2)->Color;
        const int target = strip->GetSparks().Target;
        if (tick <= 20) {
            EXPECT_EQ(color, 0xFFFFFFFFu) << tick << ": no tint just after the boost";
        } else if (tick < 100) {
            EXPECT_EQ(color, 0xFF666666u) << tick;
        }
        if (tick < 33)
            EXPECT_EQ(target, 50) << tick;
        else if (tick < 100)
            EXPECT_EQ(target, 0) << tick;
        else
            EXPECT_EQ(target, 10) << tick;
        // The arrows stay on the axis while they spread and gather.
        for (int i = 0; i < CSpeedup::kArrows; ++i)
            EXPECT_FLOAT_EQ(strip->GetAnimation(i)->Position.y, 0.0f);
        // A second touch while recharging does nothing.
        if (tick == 50) {
            mPlayer->mEnvelopes.clear();
            PlaceDrone(Vector2(10, 0), Vector2(-100, 0));
            Touch(strip);
            EXPECT_TRUE(mPlayer->mEnvelopes.empty());
            EXPECT_EQ(strip->GetTicksSinceBoost(), 50);
        }
    }
    // Ready: the arrows are back in their row and a light runs along them.
    for (int i = 0; i < CSpeedup::kArrows; ++i)
        EXPECT_NEAR(strip->GetAnimation(i)->Position.x, 30.0f * i, 1e-3f) << i;
    const int lit = strip->GetPhase() / 10;
    for (int i = 0; i < CSpeedup::kArrows; ++i) {
        const int d = std::abs(i - lit);
        const int m = std::min(d, 5 - d);
        const uint32_t expected[3] = {0xFFFFFFu, 0xCFCFCFu, 0x9F9F9Fu};
        EXPECT_EQ(strip->GetAnimation(i)->Color & 0xFFFFFFu, expected[m]) << i;
        EXPECT_GE(strip->GetAnimation(i)->Color >> 24, 0xFEu) << i;
    }

    Touch(strip);
    EXPECT_EQ(strip->GetTicksSinceBoost(), 0);
    // A restart makes it ready at once.
    strip->Reset();
    EXPECT_EQ(strip->GetTicksSinceBoost(), 100);
    EXPECT_EQ(strip->GetSparks().Target, 10);
}

TEST_F(PushTest, AStripScrolledIntoViewShowsTheFrameOfAStripWatchedEveryTick)
{
    // Opaque arrows of many shades, so the frame shows each arrow's place, frame and tint.
    Kit::MemoryImage& arrows = *Animation::AniDefs["speedup"].Image;
    uint32_t* bits = arrows.GetBits();
    for (int i = 0; i < arrows.GetWidth() * arrows.GetHeight(); ++i)
        bits[i] = 0xFF000000u | (static_cast<uint32_t>(i) * 2654435761u >> 8);
    // Drawn halfway between two ticks, so the arrows' previous places show as well.
    gInterpolation = 0.5f;
    const Vector2 away(3000, 2000);
    // Ticks out of view, and the one of them at which the drone fires it (-1: none): a ready strip, one fired
    // and scrolled in while its arrows spread, gather and stop, and one fired out of view.
    struct {
        int offScreen;
        int boostAt;
    } const cases[] = {
        {1, -1}, {37, -1}, {1, 0}, {2, 0}, {21, 0}, {64, 0}, {99, 0}, {100, 0}, {101, 0}, {102, 0}, {60, 29},
        {130, 29},
    };
    struct SSeen {
        std::vector<uint32_t> Pixels;
        std::vector<Vector2> Places;
        std::vector<uint32_t> Tints;
    };
    for (const auto& c : cases) {
        const auto run = [&](bool watched) {
            GameRandom::Seed(5);
            CSpeedup* strip = LoadStrip(Vector2(0, 0), Vector2(100, 0));
            Tick(3);
            DrawFrame();
            for (int tick = 0; tick < c.offScreen; ++tick) {
                if (tick == c.boostAt) {
                    PlaceDrone(Vector2(10, 0), Vector2(100, 0));
                    Touch(strip);
                }
                Tick();
                DrawFrame(watched ? Vector2() : away);
            }
            DrawFrame();
            SSeen seen;
            seen.Pixels.assign(mScreen.GetBits(), mScreen.GetBits() + 800 * 600);
            for (int i = 0; i < CSpeedup::kArrows; ++i) {
                const Animation::SInstance& arrow = *strip->GetAnimation(i);
                seen.Places.push_back(arrow.PrevPosition);
                seen.Places.push_back(arrow.Position);
                seen.Tints.push_back(arrow.Color);
            }
            delete strip;
            PlaceDrone(Vector2(0, 0), Vector2());
            return seen;
        };
        const SSeen watched = run(true);
        const SSeen scrolled = run(false);
        const std::string what = std::to_string(c.offScreen) + " ticks away, fired at " + std::to_string(c.boostAt);
        EXPECT_EQ(scrolled.Places, watched.Places) << what;
        EXPECT_EQ(scrolled.Tints, watched.Tints) << what;
        EXPECT_TRUE(scrolled.Pixels == watched.Pixels) << what;
    }
}

TEST_F(PushTest, AStripWithoutTwoDistinctPointsRunsAlongX)
{
    const char* const cases[] = {
        "{ Points = { {40.7, -20.2, 0}, {40.7, -20.2, 0} } }",
        "{ Points = { {40.7, -20.2, 0}, {40.72, -20.19, 0} } }",
        "{ }",
    };
    for (const char* element : cases) {
        CSpeedup* strip = LoadObject<CSpeedup>(element);
        ExpectNear(strip->GetDirection(), Vector2(1, 0), element);
        EXPECT_EQ(strip->GetAnimation(0)->Frame, LevelObjects::FrameForDirection(32, Vector2(1, 0))) << element;
        const Vector2 pos = strip->GetPos();
        EXPECT_TRUE(pos == Vector2(40, -21) || pos == Vector2(0, 0)) << element;
        Tick(3);
        delete strip;
    }
}

TEST_F(PushTest, ADebugSwitchAddsTheAxisLineAndThumbnailsLeaveTheSparksOut)
{
    CSpeedup* strip = LoadStrip(Vector2(0, 0), Vector2(0, 100));
    EXPECT_EQ(strip->GetAnimationCount(), 6);
    DrawFrame();
    EXPECT_TRUE(DebugDraw::gCommandBuffer.Data.empty());
    const auto lit = [this] {
        int count = 0;
        const uint32_t* bits = mScreen.GetBits();
        for (int i = 0; i < 800 * 600; ++i)
            count += (bits[i] & 0xFFFFFFu) != 0 ? 1 : 0;
        return count;
    };
    Tick(10);
    DrawFrame();
    EXPECT_GT(lit(), 0) << "the ready strip shows its sparks";

    Game::gContext.LevelShotMode = true;
    DrawFrame();
    EXPECT_EQ(lit(), 0);
    Game::gContext.LevelShotMode = false;

    gSpeedupTweaks.Debug = true;
    EXPECT_EQ(strip->GetAnimationCount(), 7);
    DrawFrame();
    EXPECT_FALSE(DebugDraw::gCommandBuffer.Data.empty());
}

TEST_F(PushTest, FieldAndStripStateCountsInTheWorldHash)
{
    CPushField* field = LoadField(Vector2(0, 0), Vector2(1, 0), 60);
    CSpeedup* strip = LoadStrip(Vector2(300, 0), Vector2(400, 0));
    const uint64_t fieldBefore = OwnHash(*field);
    EXPECT_EQ(OwnHash(*field), fieldBefore);
    DrawFrame();
    Tick();
    EXPECT_NE(OwnHash(*field), fieldBefore);

    strip->Reset();
    const uint64_t ready = OwnHash(*strip);
    EXPECT_NE(ready, 0u);
    PlaceDrone(Vector2(310, 0), Vector2(100, 0));
    Touch(strip);
    EXPECT_NE(OwnHash(*strip), ready);
}

} // namespace
