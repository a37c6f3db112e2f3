// Line dressing: asteroid rows that repeat per line, wall chains spaced and linked along their lines, flat
// wall tiles on the grid, planets that give way and spring back, piece glows, and the asteroid settings.
#include <cmath>
#include <limits>
#include <map>

#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/objects/terrain.h"
#include "space/world/track_line.h"
#include "support/data_folder.h"
#include "support/game/run_state_resets.h"

namespace {

using namespace LevelObjectTest;

// Points are copied in order and UpdateLengths runs once after the last one, so the stored lengths
// match the full point list that the placement functions receive.
CTrackLine MakeTrack(std::vector<Vector2> points, bool closed)
{
    CTrackLine track;
    track.Closed = closed;
    for (const Vector2& p : points)
        track.Points.push_back({p.x, p.y});
    track.UpdateLengths();
    return track;
}

// The scene's entities of one class, in the order they were made.
template <class T>
std::vector<T*> Made()
{
    std::vector<T*> out;
    // dynamic_cast also accepts classes derived from T, so a query for a base class would count
    // its subclasses as well.
    for (Scene::CEntity* e : Scene::Ents)
        if (auto* t = dynamic_cast<T*>(e))
            out.push_back(t);
    return out;
}

// A body in the scene with the given type flags, standing for whatever touches a planet.
class CToucher : public Scene::CEntity {
public:
    // Update returns false and the type flags are fixed at construction, so the only use of this
    // entity is as the Other side of a contact.
    explicit CToucher(unsigned flags) : Scene::CEntity(false), mFlags(flags) {}
    bool Update() override { return false; }
    unsigned GetTypeFlags() const override { return mFlags; }

private:
    unsigned mFlags;
};

// SetUp registers the animation definitions that planets and wall pieces draw with, sets the amber
// theme and puts a marker sound prefix in place; TearDown undoes each global change so that no
// test depends on the one before it.
class TerrainTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        // Planet definitions carry the theme as a prefix; amber matches the Theme set below, and
        // the planet test expects kind 2 to draw with amber/planet64.
        for (const char* name : {"amber/planet256", "amber/planet128", "amber/planet64"})
            AnimationTest::AddLoadedDef(name, 8);
        for (const char* name : {"sliding_ramp", "simple_ramp", "simple_ramp_glow", "killer_ramp"})
            AnimationTest::AddLoadedDef(name, 16);
        AnimationTest::AddLoadedDef("flatwalls", 8);
        // Terrain's run state is cleared before each test, so results such as the per-line
        // asteroid sequences do not depend on the order in which tests run.
        Terrain::ResetRunStateForTesting();
        Game::gContext.Theme = "amber";
        mPrefix = gPlanetSoundPrefix;
        // The previous prefix is saved for TearDown; the BuildTerrain tests check this marker
        // value again after a build.
        gPlanetSoundPrefix = "planet_bouncex";
    }
    void TearDown() override
    {
        // Tests write RampInterval; restoring a default STerrainTweaks keeps that value out of the
        // next test.
        gTerrainTweaks = STerrainTweaks();
        gPlanetSoundPrefix = mPrefix;
        // The BuildTerrain tests fill Physics::Lines; emptying it keeps their lines out of later
        // builds.
        Physics::Lines.clear();
        LevelObjectFixture::TearDown();
    }
    // Kinds and places of the planets made so far, then the scene emptied of them.
    std::vector<std::pair<int, Vector2>> TakePlanets()
    {
        std::vector<std::pair<int, Vector2>> out;
        for (CPlanet* p : Made<CPlanet>()) {
            // Kind and position are copied before the delete, because callers compare these copies
            // between repeated placements after the planets are gone.
            out.push_back({p->GetKind(), p->GetPos()});
            delete p;
        }
        return out;
    }
    CPlanet* AddPlanet(int kind, Vector2 pos)
    {
        auto* planet = new CPlanet(kind);
        // The entity box is the kind's radius plus a 5-unit margin on each side; kind 2, radius
        // 16, gets BBox(-21, -21, 21, 21).
        const float half = gAsteroidKinds[kind].Radius + 5.0f;
        Scene::AddEntity(BBox(-half, -half, half, half), pos, planet);
        // Reset runs after the planet is in the scene; the reset check in the planet test shows
        // Reset bringing it back to this position.
        planet->Reset();
        return planet;
    }
    void Touch(CPlanet* planet, Scene::CEntity* other)
    {
        // A single contact with only Other set is all these tests give OnContact; the push comes
        // from where the two entities stand.
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = other;
        planet->OnContact(contacts);
    }

    // The sound prefix in force before SetUp, put back by TearDown.
    std::string mPrefix;
};

TEST_F(TerrainTest, ALineGetsTheSameAsteroidKindsAndSpacingAtEveryLoadAndNoFrameTwiceInARow)
{
    const CTrackLine track = MakeTrack({{0, 0}, {1500, 0}}, false);
    // Line id 3 at scale 1, placed twice: the same kinds must come back in the same order, so the
    // sequence depends on the id and not on earlier placements.
    Terrain::PlaceAsteroids(track, 3, 1.0f);
    std::vector<int> frames;
    // Frames from both loads go into one list, so the no-repeat check also covers the join between
    // the last asteroid of the first load and the first of the second.
    for (CPlanet* p : Made<CPlanet>())
        frames.push_back(p->GetAnimation(0)->Frame);
    const auto first = TakePlanets();
    Terrain::PlaceAsteroids(track, 3, 1.0f);
    for (CPlanet* p : Made<CPlanet>())
        frames.push_back(p->GetAnimation(0)->Frame);
    const auto second = TakePlanets();

    // More than ten asteroids on a 1500-unit line, enough for the kind counts below to mean
    // something.
    ASSERT_GT(first.size(), 10u);
    ASSERT_EQ(first.size(), second.size());
    std::map<int, int> kinds;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].first, second[i].first) << i;
        // The jitter moves a planet by up to 4 units each way, then its place is floored.
        EXPECT_NEAR(first[i].second.x, second[i].second.x, 9.0f) << i;
        // The line lies on y = 0, so the same jitter and flooring bound each asteroid's offset
        // across the line.
        EXPECT_NEAR(first[i].second.y, 0.0f, 5.0f) << i;
        ++kinds[first[i].first];
    }
    EXPECT_GT(kinds[2], kinds[1]); // the smallest kind has twice the weight of the middle one
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << i;

    // The same track under id 4 must give a different kind sequence.
    Terrain::PlaceAsteroids(track, 4, 1.0f);
    const auto otherLine = TakePlanets();
    std::vector<int> a, b;
    for (const auto& p : first)
        a.push_back(p.first);
    for (const auto& p : otherLine)
        b.push_back(p.first);
    EXPECT_NE(a, b); // each line has a sequence of its own
}

TEST_F(TerrainTest, AsteroidsCoverTheLineAndTheScaleSpreadsThem)
{
    const CTrackLine track = MakeTrack({{0, 0}, {2000, 0}}, false);
    // The scale-1 count must exceed 1.5 times the scale-2 count: with 60 asteroids at scale 1, the
    // wide line may hold at most 39.
    Terrain::PlaceAsteroids(track, 0, 1.0f);
    const auto normal = TakePlanets();
    Terrain::PlaceAsteroids(track, 0, 2.0f);
    const auto wide = TakePlanets();
    EXPECT_GT(normal.size(), wide.size() * 3 / 2);
    float maxX = 0.0f;
    for (const auto& p : normal)
        maxX = std::max(maxX, p.second.x);
    EXPECT_GT(maxX, 1950.0f); // the last asteroid reaches the end of the line

    // A line of no length still gets its asteroids, at its one point.
    Terrain::PlaceAsteroids(MakeTrack({{100, 100}}, false), 1, 1.0f);
    const auto dot = TakePlanets();
    ASSERT_FALSE(dot.empty());
    for (const auto& p : dot)
        EXPECT_NEAR(p.second.x, 100.0f, 5.0f);
}

TEST_F(TerrainTest, WallPiecesSitAtEqualStepsHalfAStepInAndShortLinesGetNone)
{
    struct SCase {
        float Length;
        std::vector<float> Expected;
    };
    gTerrainTweaks.RampInterval = 20.0f;
    // The piece count is the length divided by the interval, rounded down, and the pieces split
    // the line evenly, the first half a step in: 50 / 20 gives 2 pieces with a step of 25, at 12.5
    // and 37.5, floored to 12 and 37. Lengths under one interval, even 19.99, give none.
    for (const SCase& c : {SCase{40.0f, {10.0f, 30.0f}}, SCase{15.0f, {}}, SCase{19.99f, {}},
                           SCase{50.0f, {12.5f, 37.5f}}, SCase{60.0f, {10.0f, 30.0f, 50.0f}}}) {
        Terrain::BuildSlideWall(MakeTrack({{0, 0}, {c.Length, 0}}, false));
        const auto pieces = Made<CSlideRampPiece>();
        ASSERT_EQ(pieces.size(), c.Expected.size()) << c.Length;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i]->GetPos(), Vector2(std::floor(c.Expected[i]), 0)) << c.Length;
            // Every slide piece has a 40 by 40 box centred on it.
            EXPECT_EQ(pieces[i]->GetBox(), BBox(-20, -20, 20, 20));
        }
        // The scene is cleared between cases so that Made sees only the pieces of the current
        // case.
        Scene::Clear();
    }
}

TEST_F(TerrainTest, AnIntervalOfZeroOrLessMakesNoPiecesAndWarns)
{
    // NaN compares neither greater nor less than zero, so it checks that the build refuses any
    // interval that is not positive, not only those that compare low.
    for (float interval : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        gTerrainTweaks.RampInterval = interval;
        // The warning goes to stdout, so stdout is captured around the build and searched for the
        // setting's name.
        testing::internal::CaptureStdout();
        Terrain::BuildRampWall(MakeTrack({{0, 0}, {400, 0}}, false));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Made<CRampPiece>().empty()) << interval;
        EXPECT_NE(log.find("RampInterval"), std::string::npos) << log;
    }
}

TEST_F(TerrainTest, PiecesAreLinkedAlongTheLineAndAClosedLineJoinsItsEnds)
{
    gTerrainTweaks.RampInterval = 20.0f;
    // 100 units at interval 20 give 5 pieces, 20 apart, starting at 10.
    Terrain::BuildSlideWall(MakeTrack({{0, 0}, {100, 0}}, false));
    auto open = Made<CSlideRampPiece>();
    ASSERT_EQ(open.size(), 5u);
    // On an open line the first piece has no previous piece and the last has no next one.
    EXPECT_EQ(open.front()->GetPrev(), nullptr);
    EXPECT_EQ(open.back()->GetNext(), nullptr);
    for (size_t i = 0; i + 1 < open.size(); ++i) {
        EXPECT_EQ(open[i]->GetNext(), open[i + 1]);
        EXPECT_EQ(open[i + 1]->GetPrev(), open[i]);
        EXPECT_EQ(open[i]->GetAnimation(0)->Order, i + 1); // slide pieces count along the line
    }
    Scene::Clear();

    // The closed square's perimeter is 400 including the closing edge back to the origin, hence 20
    // pieces, and the last piece links to the first to form a ring.
    Terrain::BuildSlideWall(MakeTrack({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true));
    auto closed = Made<CSlideRampPiece>();
    ASSERT_EQ(closed.size(), 20u);
    EXPECT_EQ(closed.back()->GetNext(), closed.front());
    EXPECT_EQ(closed.front()->GetPrev(), closed.back());
}

TEST_F(TerrainTest, EachPieceFacesForwardAlongItsLineAndRampsAndKillersSortByHeight)
{
    gTerrainTweaks.RampInterval = 20.0f;
    // Along +y: DirectionToPhase gives 0.5, frame 8 of 16.
    Terrain::BuildKillerWall(MakeTrack({{0, 0}, {0, 80}}, false));
    // The 80-unit line holds pieces at y = 10, 30, 50 and 70, so their orders run from 32757 down
    // to 32697: the lower the piece, the smaller its order.
    for (CKillerPiece* piece : Made<CKillerPiece>()) {
        EXPECT_EQ(piece->GetAnimation(0)->Frame, 8);
        EXPECT_EQ(piece->GetAnimation(0)->Layer, 920);
        EXPECT_EQ(piece->GetAnimation(0)->Order, static_cast<uint16_t>(32767 - static_cast<int>(piece->GetPos().y)));
    }
    Scene::Clear();

    // A tiny interval puts the last piece within 5 units of the end: it still faces forward (+x, phase 0.75).
    gTerrainTweaks.RampInterval = 3.0f;
    // 30 units at interval 3 give 10 pieces at 1.5, 4.5 … 28.5, so the last one stands only 1.5
    // from the end.
    Terrain::BuildRampWall(MakeTrack({{0, -40}, {30, -40}}, false));
    const auto ramps = Made<CRampPiece>();
    ASSERT_EQ(ramps.size(), 10u);
    for (CRampPiece* ramp : ramps) {
        EXPECT_EQ(ramp->GetAnimation(0)->Frame, 12);
        EXPECT_EQ(ramp->GetAnimation(1)->Frame, 12);
        EXPECT_FALSE(ramp->GetAnimation(1)->Visible); // the glow starts hidden
        // At y = -40 the order is 32767 + 40, and the glow animation is set one order above the
        // ramp itself.
        EXPECT_EQ(ramp->GetAnimation(0)->Order, static_cast<uint16_t>(32767 + 40));
        EXPECT_EQ(ramp->GetAnimation(1)->Order, static_cast<uint16_t>(32767 + 41));
    }
}

TEST_F(TerrainTest, GlowsTintTheSlidePieceAndShowTheRampOverlay)
{
    gTerrainTweaks.RampInterval = 20.0f;
    Terrain::BuildSlideWall(MakeTrack({{0, 0}, {40, 0}}, false));
    Terrain::BuildRampWall(MakeTrack({{0, 100}, {40, 100}}, false));
    CSlideRampPiece* slide = Made<CSlideRampPiece>()[0];
    CRampPiece* ramp = Made<CRampPiece>()[0];

    // On a slide piece the glow goes into the piece's own Color and Glow fields; setting 0 brings
    // the colour back to 0xFFFFFFFF.
    slide->SetGlow(255);
    EXPECT_EQ(slide->GetAnimation(0)->Color, 0xFF00FFFFu); // the full glow colour, opaque
    EXPECT_EQ(slide->GetAnimation(0)->Glow, 255);
    slide->SetGlow(0);
    EXPECT_EQ(slide->GetAnimation(0)->Color, 0xFFFFFFFFu);
    EXPECT_EQ(slide->GetAnimation(0)->Glow, 0);
    slide->SetGlow(128);
    slide->Reset(); // a level reset switches the slide glow off
    EXPECT_EQ(slide->GetAnimation(0)->Glow, 0);

    // On a ramp the glow shows the second animation, with the value in the top byte of its colour:
    // 100 is 0x64, giving 0x64FFFFFF.
    ramp->SetGlow(100);
    EXPECT_TRUE(ramp->GetAnimation(1)->Visible);
    EXPECT_EQ(ramp->GetAnimation(1)->Color, 0x64FFFFFFu);
    EXPECT_EQ(ramp->GetAnimation(0)->Color, 0xFFFFFFFFu); // the ramp itself keeps its colour
    ramp->SetGlow(0);
    EXPECT_FALSE(ramp->GetAnimation(1)->Visible);
}

TEST_F(TerrainTest, FlatWallsLayTilesOnTheGridWithSideAndCornerFrames)
{
    struct STile {
        int Frame;
        Vector2 Pos;
    };
    struct SCase {
        const char* Name;
        std::vector<Vector2> Points;
        bool Closed;
        std::vector<STile> Tiles;
    };
    // Each tile's position is its grid point minus 32 on both axes; in the open right case, the
    // point (50, 0) gives the tile at (18, -32).
    const SCase cases[] = {
        {"open right", {{0, 0}, {100, 0}}, false, {{1, {-32, -32}}, {1, {18, -32}}, {1, {68, -32}}}},
        // Points off the grid snap to it: 90 -> 100, 24 -> 0; halves go up (125 -> 150).
        {"open snapped left", {{200, 10}, {110, 34}}, false, {{6, {168, -22}}, {6, {118, -22}}, {6, {68, -22}}}},
        {"open up then right",
         {{0, 0}, {0, 50}, {125, 50}},
         false,
         {{4, {-32, -32}}, {5, {-32, 18}}, {1, {18, 18}}, {1, {68, 18}}, {1, {118, 18}}}},
        {"closed square",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
         true,
         {{1, {18, -32}}, {2, {68, -32}}, {4, {68, 18}}, {7, {68, 68}}, {6, {18, 68}}, {5, {-32, 68}},
          {3, {-32, 18}}, {0, {-32, -32}}}},
        {"one point", {{0, 0}, {10, 10}}, false, {}},
        {"closed one point", {{0, 0}, {20, 0}, {0, 20}}, true, {}},
        {"empty", {}, false, {}},
    };
    for (const SCase& c : cases) {
        Terrain::BuildFlatWalls(c.Points, c.Closed);
        const auto tiles = Made<CFlatPiece>();
        ASSERT_EQ(tiles.size(), c.Tiles.size()) << c.Name;
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i]->GetAnimation(0)->Frame, c.Tiles[i].Frame) << c.Name << " " << i;
            EXPECT_EQ(tiles[i]->GetPos(), c.Tiles[i].Pos) << c.Name << " " << i;
            // Every tile has a 50 by 50 box, one grid cell.
            EXPECT_EQ(tiles[i]->GetBox(), BBox(-25, -25, 25, 25));
            EXPECT_EQ(tiles[i]->GetAnimation(0)->Order,
                      static_cast<uint16_t>(32767 - static_cast<int>(c.Tiles[i].Pos.y)));
        }
        Scene::Clear();
    }
}

TEST_F(TerrainTest, APlanetGivesWayToATouchAndSpringsBackToRest)
{
    // Kind 2 is the smallest kind: radius 16, drawn with the 64 definition under the amber theme.
    CPlanet* planet = AddPlanet(2, Vector2(0, 0));
    EXPECT_EQ(planet->GetBody()->GetRadius(), 16.0f);
    EXPECT_EQ(planet->GetAnimation(0)->Definition, &Animation::AniDefs["amber/planet64"]);
    mPlayer->ResetPos(Vector2(30, 0));
    Touch(planet, mPlayer);
    // (30 - 48) / 30 x 30 / (16 / 8)^2 per unit of the 30-unit offset: 135 units per second away.
    EXPECT_NEAR(planet->GetBody()->GetVelocity().x, -135.0f, 1e-3f);
    EXPECT_EQ(planet->GetBody()->GetVelocity().y, 0.0f);
    EXPECT_TRUE(Ticking(planet));

    float farthest = 0.0f;
    // Up to 400 ticks of physics and game update, stopping as soon as the planet stops ticking,
    // while recording the farthest point reached on the left.
    for (int tick = 0; tick < 400 && Ticking(planet); ++tick) {
        Physics::Step();
        Tick();
        farthest = std::min(farthest, planet->GetPos().x);
    }
    // It must have moved more than a unit away, then settled within a unit of its rest position,
    // with its velocity zeroed once it stops ticking.
    EXPECT_LT(farthest, -1.0f);
    EXPECT_FALSE(Ticking(planet));
    EXPECT_LE((planet->GetPos() - planet->GetRestPos()).LengthSq(), 1.0f);
    EXPECT_EQ(planet->GetBody()->GetVelocity(), Vector2());

    // A reset puts it back exactly, still.
    planet->GetBody()->SetVelocity(Vector2(5, 5));
    // Velocity and position are both disturbed so that Reset has to restore both of them; the
    // ticks since the last hit also go back to 999.
    planet->ResetPos(Vector2(3, 3));
    planet->Reset();
    EXPECT_EQ(planet->GetPos(), Vector2(0, 0));
    EXPECT_EQ(planet->GetBody()->GetVelocity(), Vector2());
    EXPECT_EQ(planet->GetTicksSinceHit(), 999);
}

TEST_F(TerrainTest, OnlyTheDroneSoundsABounceAtMostOncePer40TicksAndMinesDoNotPush)
{
    // The big planet (kind 0) and the small one (kind 2) stand 500 apart, and each toucher is
    // placed beside the planet it touches.
    CPlanet* big = AddPlanet(0, Vector2(0, 0));
    CPlanet* small = AddPlanet(2, Vector2(500, 0));
    auto* creeper = new CToucher(ETF_Entity | ETF_Hostile);
    Scene::AddEntity(BBox(-8, -8, 8, 8), Vector2(540, 0), creeper);
    auto* mine = new CToucher(ETF_Mine | ETF_Entity);
    Scene::AddEntity(BBox(-8, -8, 8, 8), Vector2(60, 0), mine);
    // The drone is known by its type flag.
    auto* drone = new CToucher(ETF_Player | ETF_Entity);
    Scene::AddEntity(BBox(-8, -8, 8, 8), Vector2(60, 0), drone);

    // A mine touch leaves the planet still and not ticking, so it gets no push at all.
    Touch(big, mine);
    EXPECT_EQ(big->GetBody()->GetVelocity(), Vector2());
    EXPECT_FALSE(Ticking(big));

    // A creeper pushes the small planet but makes no sound; only the drone's player flag sounds a
    // bounce.
    Touch(small, creeper);
    EXPECT_LT(small->GetBody()->GetVelocity().x, 0.0f); // a creeper still pushes
    EXPECT_TRUE(mSounds.empty());

        Touch(big, drone);
    ASSERT_EQ(mSounds.size(), 1u);
    EXPECT_EQ(mSounds[0].Name, "planet_bounce2"); // the largest kind
    EXPECT_EQ(mSounds[0].Group, 7);
    // After 40 updates a touch is still silent; after 41 more updates the next touch sounds again.
    for (int tick = 0; tick < 40; ++tick)
        big->Update();
    Touch(big, drone); // 40 ticks after the last: still too soon
    EXPECT_EQ(mSounds.size(), 1u);
    for (int tick = 0; tick < 41; ++tick)
        big->Update();
    Touch(big, drone);
    ASSERT_EQ(mSounds.size(), 2u);

    drone->ResetPos(Vector2(520, 0));
    // The small planet sounds right after the big one did, so the limit is kept per planet, and
    // the smaller kind gives a different name.
    Touch(small, drone);
    ASSERT_EQ(mSounds.size(), 3u);
    EXPECT_EQ(mSounds[2].Name, "planet_bounce0");
}

TEST_F(TerrainTest, AsteroidSettingsFallBackToDefaultsOnBadValues)
{
    struct SCase {
        const char* Text;
        float Scale;
        const char* Prefix;
        bool Warns;
    };
    // Each text is read for the amber theme as a table of scale, then sound prefix. Another
    // theme's entry or a value that is not a table gives the defaults without a warning. A scale
    // that is zero, negative, NaN, infinite or as small as 1e-30 falls back to 1 with a warning
    // naming asteroids.lua, while 0.0625 is accepted and a valid prefix next to a bad scale is
    // kept. An unfinished chunk warns too.
    const SCase cases[] = {
        {"amber = {1.5, \"rock_hit\"}", 1.5f, "rock_hit", false},
        {"amber = {0.5}", 0.5f, "planet_bounce", false},
        {"ice = {2.0, \"ice_hit\"}", 1.0f, "planet_bounce", false},
        {"amber = 7", 1.0f, "planet_bounce", false},
        {"amber = {0, \"x\"}", 1.0f, "x", true},
        {"amber = {-1}", 1.0f, "planet_bounce", true},
        {"amber = {0/0}", 1.0f, "planet_bounce", true},
        {"amber = {1/0}", 1.0f, "planet_bounce", true},
        {"amber = {1e-30}", 1.0f, "planet_bounce", true},
        {"amber = {0.0625}", 0.0625f, "planet_bounce", false},
        {"amber = {", 1.0f, "planet_bounce", true},
    };
    for (const SCase& c : cases) {
        testing::internal::CaptureStdout();
        const Terrain::SAsteroidSettings s = Terrain::ParseAsteroidSettings(c.Text, "amber");
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(s.Scale, c.Scale) << c.Text;
        EXPECT_EQ(s.SoundPrefix, c.Prefix) << c.Text;
        EXPECT_EQ(log.find("asteroids.lua") != std::string::npos, c.Warns) << c.Text << log;
    }
    // The height reported by StackHeight is back to 0 after all the parses, failing ones included.
    EXPECT_EQ(FoundationTest::StackHeight(), 0);
}

TEST_F(TerrainTest, BuildTerrainDressesEachLineByItsMaterialAndKeepsWeightsNormalised)
{
    // A scoped data folder supplies the asteroids.lua the build reads, with scale 1 for amber.
    KitTest::ScopedDataFolder folder;
    folder.Write("asteroids.lua", "amber = {1.0, \"planet_bounce\"}\n");
    gTerrainTweaks.RampInterval = 20.0f;
    auto line = [](int material, std::vector<Vector2> points, bool closed) {
        Physics::SLineSource source;
        source.Material = material;
        source.Points = std::move(points);
        source.IsClosed = closed;
        return source;
    };
    // The three 40-unit lines give two pieces each, and the 100-unit material 3 line gives three
    // flat tiles, in each build.
    Physics::Lines = {line(0, {{0, 0}, {400, 0}}, false), line(1, {{0, 200}, {40, 200}}, false),
                      line(2, {{0, 300}, {40, 300}}, false), line(3, {{0, 400}, {100, 400}}, false),
                      line(8, {{0, 500}, {40, 500}}, false), line(5, {{0, 600}, {400, 600}}, false)};
    testing::internal::CaptureStdout();
    Terrain::BuildTerrain();
    // Two builds double every count and run the weight normalisation twice; the weights must still
    // sum to 1.
    Terrain::BuildTerrain();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("asteroids.lua"), std::string::npos) << log;
    // With the file's prefix planet_bounce, the global reads planet_bouncex after the build.
    EXPECT_EQ(gPlanetSoundPrefix, "planet_bouncex");
    EXPECT_NEAR(gAsteroidKinds[0].Weight + gAsteroidKinds[1].Weight + gAsteroidKinds[2].Weight, 1.0f, 1e-6f);
    // Kind 2's share after normalising is 1 / 1.51, about 0.662.
    EXPECT_NEAR(gAsteroidKinds[2].Weight, 1.0f / 1.51f, 1e-5f);
    EXPECT_EQ(gAsteroidKinds[0].Radius, 64.0f);

    EXPECT_FALSE(Made<CPlanet>().empty());
    for (CPlanet* p : Made<CPlanet>())
        EXPECT_NEAR(p->GetPos().y, 0.0f, 5.0f);
    EXPECT_EQ(Made<CSlideRampPiece>().size(), 4u); // two per build
    EXPECT_EQ(Made<CKillerPiece>().size(), 4u);
    EXPECT_EQ(Made<CRampPiece>().size(), 4u);
    EXPECT_EQ(Made<CFlatPiece>().size(), 6u);
    for (Scene::CEntity* e : Scene::Ents)
        EXPECT_LT(e->GetPos().y, 550.0f); // material 5 gets nothing
}

TEST_F(TerrainTest, WithoutAsteroidsFileTheBuildWarnsAndUsesDefaults)
{
    // An empty data folder, so the build finds no asteroids.lua.
    KitTest::ScopedDataFolder folder;
    Physics::Lines.resize(1);
    Physics::Lines[0].Points = {{0, 0}, {300, 0}};
    Physics::Lines[0].IsClosed = false;
    // The prefix is set to another value first, so the check after the build shows that the build
    // itself sets planet_bouncex.
    gPlanetSoundPrefix = "other";
    testing::internal::CaptureStdout();
    Terrain::BuildTerrain();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("No asteroids.lua"), std::string::npos) << log;
    EXPECT_EQ(gPlanetSoundPrefix, "planet_bouncex");
    EXPECT_FALSE(Made<CPlanet>().empty());
}

} // namespace
