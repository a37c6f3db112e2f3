// The minimap: the transform of a level's bounds, the thumbnail or none, star markers and the blink of the
// last dark stars, the star order on every load, goal markers, and the heading arrow on the drone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/imagelib/image_lib.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_context.h"
#include "space/flow/minimap.h"
#include "space/objects/level_interfaces.h"
#include "space/world/physics.h"
#include "support/data_folder.h"
#include "support/recording_image.h"
#include "tests/game/player_double.h"
#include "tests/game/tga_fixture.h"
#include "world/world_fixture.h"

namespace {

// A bonus with a fixed taken state and kind. Kind 0 makes a star; the tests also use other kinds
// as goal targets, as the puzzle host and as the drone, so that these draw no star marker of their
// own.
class CStarDouble : public Scene::CEntity, public IBonus {
public:
    explicit CStarDouble(bool taken, int kind = 0) : Scene::CEntity(false), mTaken(taken), mKind(kind) {}
    bool Update() override { return false; }
    bool IsTaken() override { return mTaken; }
    int GetKind() override { return mKind; }
    // Read back by IsTaken and GetKind. In the blink test a taken star draws as map_star and an
    // untaken one as map_star_dark.
    bool mTaken;
    int mKind;
};

// A player start that always faces (1,0). The heading test expects exactly that heading when the
// drone is too slow to give one and this start is listed.
class CStartDouble : public Scene::CEntity, public IPlayerStart {
public:
    CStartDouble() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    void SetDirection(const Vector2&) override {}
    Vector2 GetDirection() override { return {1, 0}; }
    void Launch() override {}
};

// The player double whose velocity the test sets. Minimap::Update reads it through gPlayer.
class CMovingPlayer : public GameTest::CPlayerDouble {
public:
    Vector2 GetVelocity() override { return mVelocity; }
    Vector2 mVelocity;
};

// Marker pictures of distinct sizes, so that a wrong centre shows.
const std::pair<const char*, int> kMarkers[] = {{"map_star", 7},        {"map_star_dark", 5},
                                                {"map_star_blink", 15}, {"map_puzzle_dock", 11},
                                                {"map_puzzle_part", 9}, {"map_puzzle_part_blink", 13},
                                                {"map_enemy", 3},       {"pointer", 16}};

class MinimapTest : public WorldTest::SceneFixture {
protected:
    // Each marker is written as a square of its own size with every pixel set to all ones. The
    // context is reset so that no goal, target or start leaks in from another test. The level name
    // "fixture" makes the thumbnail path levels/fixture.tga.
    void SetUp() override
    {
        SceneFixture::SetUp();
        InstallImageCache();
        for (const auto& [name, size] : kMarkers) {
            ImageLib::Image image(size, size);
            std::fill(image.GetBits(), image.GetBits() + size * size, 0xFFFFFFFFu);
            ASSERT_TRUE(ImageLib::WritePNGImage(std::string(name) + ".png", image));
        }
        Game::gContext = Game::SContext();
        Game::gContext.LevelName = "fixture";
        // Grown by 128 on every side the bounds make a 1024-unit square: a quarter pixel a unit.
        Physics::gCollisionBounds = BBox(128, 128, 896, 896);
        // Starts the level against the fixture bounds. StartLevel also sets the star fade-in back
        // to 0.
        Minimap::StartLevel();
    }
    // The heading test points gPlayer at a local object, so it is nulled here before it can
    // dangle. The minimap is released before the image cache is cleared.
    void TearDown() override
    {
        Minimap::Release();
        gPlayer = nullptr;
        gPlayerEntity = nullptr;
        Game::gContext = Game::SContext();
        ClearImageCache();
        SceneFixture::TearDown();
    }

    // Puts the entity into the scene at pos with a 16 by 16 box, and returns it so that a test can
    // keep the pointer.
    template <class T>
    T* Add(T* entity, Vector2 pos)
    {
        Scene::AddEntity(BBox(-8, -8, 8, 8), pos, entity);
        return entity;
    }
    // The pictures one draw puts down, "name x,y" each.
    std::vector<std::string> Draw()
    {
        // Cleared first, so that only this draw's calls are collected.
        mScreen.mCalls.clear();
        Minimap::Draw(&mGraphics);
        std::vector<std::string> out;
        // Keeps only blits. It drops the "Blt " prefix and everything from " src=", so "Blt
        // map_star 97,547 src=..." becomes "map_star 97,547". A tinted blit still keeps its "
        // rgba" part.
        for (const std::string& call : mScreen.mCalls)
            if (call.rfind("Blt ", 0) == 0)
                out.push_back(call.substr(4, call.find(" src=") - 4));
        return out;
    }
    // Compares only the name before the first space. This keeps "map_star" from also counting
    // "map_star_dark" and "map_star_blink".
    int Count(const std::vector<std::string>& drawn, const std::string& name)
    {
        return static_cast<int>(std::count_if(drawn.begin(), drawn.end(), [&](const std::string& d) {
            return d.substr(0, d.find(' ')) == name;
        }));
    }

    // The thumbnail test writes its level picture into this folder.
    KitTest::ScopedDataFolder mFolder;
    // The map's y axis runs up from this screen's 600-pixel bottom edge. A 40-pixel thumbnail
    // therefore lands at y 560.
    KitTest::RecordingImage mScreen{800, 600, "screen"};
    Kit::Graphics mGraphics{&mScreen};
};

TEST_F(MinimapTest, TheLevelBoundsFitIn256Pixels)
{
    struct SCase {
        BBox bounds;
        float originX, originY, scale;
        Vector2 world, map;
    };
    // Worked case one: x runs -500.5-128 = -628.5, rounded up to -628, and 1500.7+128 = 1628.7,
    // rounded down to 1628, a width of 2256. y runs -428 to 828, a height of 1256. The width wins,
    // so the scale is 256/2256, and world (-628,-428) maps to (0,600). Case three: the height is
    // 1256, so world (-128,1128) maps to y 600-256 = 344.
    const SCase cases[] = {
        // Low edges rounded up, high edges down after growing by 128; the wider side spans 256 pixels.
        {{-500.5f, -300.2f, 1500.7f, 700.1f}, -628, -428, 256.0f / 2256.0f, {-628, -428}, {0, 600}},
        {{128, 128, 896, 896}, 0, 0, 0.25f, {400, 200}, {100, 550}},
        // A tall level: the height decides the scale.
        {{0, 0, 100, 1000}, -128, -128, 256.0f / 1256.0f, {-128, 1128}, {0, 344}},
    };
    for (const SCase& c : cases) {
        Physics::gCollisionBounds = c.bounds;
        // Init recomputes the transform from gCollisionBounds, so it has to run after the bounds
        // are set.
        Minimap::Init();
        EXPECT_EQ(Minimap::gTransform.OriginX, c.originX);
        EXPECT_EQ(Minimap::gTransform.OriginY, c.originY);
        EXPECT_FLOAT_EQ(Minimap::gTransform.Scale, c.scale);
        const Vector2 map = Minimap::ToMap(c.world);
        EXPECT_NEAR(map.x, c.map.x, 1e-3);
        EXPECT_NEAR(map.y, c.map.y, 1e-3);
    }
}

TEST_F(MinimapTest, TheThumbnailSitsOnTheBottomEdgeAndWithoutOneOnlyMarkersShow)
{
    // (400,200) maps to (100,550). The 7-pixel star is centred with a half size of 3, which gives
    // 97,547.
    Add(new CStarDouble(true), {400, 200});
    Minimap::Init();
    EXPECT_EQ(Draw(), std::vector<std::string>{"map_star 97,547"});
    // A missing thumbnail is not reported.
    EXPECT_TRUE(TakeReports().empty());

    mFolder.Write("levels/fixture.tga", GameTest::Tga(64, 40));
    Minimap::Init();
    // The 64 by 40 thumbnail is drawn first at 0,560, so its bottom lies on the screen's bottom
    // edge.
    const std::vector<std::string> expected{"levels/fixture.tga 0,560", "map_star 97,547"};
    EXPECT_EQ(Draw(), expected);
    // A level without one drops the last level's.
    Game::gContext.LevelName = "other";
    Minimap::Init();
    EXPECT_EQ(Draw(), std::vector<std::string>{"map_star 97,547"});
}

TEST_F(MinimapTest, OnlyTheLastFifteenPercentOfDarkStarsBlink)
{
    // 3 dark of 20 is 15% and must blink; 4 of 20 is 20% and must not. A blinking draw adds
    // map_star_blink on top of the dark markers and leaves their count alone.
    for (const int dark : {3, 4}) {
        Scene::Clear();
        for (int i = 0; i < 20; ++i)
            Add(new CStarDouble(i >= dark), {static_cast<float>(200 + 20 * i), 300});
        // Bonuses of other kinds are no stars.
        Add(new CStarDouble(false, 2), {300, 300});
        Minimap::Init();
        // The kind-2 bonus is left out, so only the 20 stars are listed.
        ASSERT_EQ(Minimap::gStars.size(), 20u);
        int blinks = 0;
        for (int draw = 0; draw < 300; ++draw) {
            const std::vector<std::string> drawn = Draw();
            ASSERT_EQ(Count(drawn, "map_star"), 20 - dark);
            ASSERT_EQ(Count(drawn, "map_star_dark"), dark);
            blinks += Count(drawn, "map_star_blink");
        }
        // Over 300 draws at 3 dark, more than 100 of them have to show a blink.
        if (dark == 3)
            EXPECT_GT(blinks, 100) << dark << " dark of 20";
        else
            EXPECT_EQ(blinks, 0) << dark << " dark of 20";
    }
    // The fade-in grows by a hundredth a blinking draw up to 2 and starts again with the level.
    EXPECT_EQ(Minimap::GetStarFadeIn(), 2.0f);
    // Init did not reset the fade-in between the two loops; it held at 2 through the non-blinking
    // loop. Only StartLevel sets it back to 0.
    Minimap::StartLevel();
    EXPECT_EQ(Minimap::GetStarFadeIn(), 0.0f);
}

TEST_F(MinimapTest, TheStarOrderIsShuffledTheSameOnEveryLoad)
{
    std::vector<Scene::CEntity*> created;
    for (int i = 0; i < 5; ++i)
        created.push_back(Add(new CStarDouble(false), {static_cast<float>(200 + 50 * i), 300}));
    // Maps each listed star back to its creation index, so that the order can be compared.
    auto order = [&] {
        std::vector<int> out;
        for (const Minimap::SStar& star : Minimap::gStars)
            out.push_back(static_cast<int>(std::find(created.begin(), created.end(), star.Entity) - created.begin()));
        return out;
    };
    Minimap::Init();
    // Five swaps from the generator's fixed start (x 362436069, carry 1234567).
    const std::vector<int> expected{4, 2, 1, 0, 3};
    EXPECT_EQ(order(), expected);
    // A second Init gives the same order. The shuffle starts from the same generator state on
    // every load.
    Minimap::Init();
    EXPECT_EQ(order(), expected);
}

TEST_F(MinimapTest, GoalMarkersByTheLevelsGoal)
{
    // These are kind-1 bonuses, so they add no star markers. With the Stars and Finish goals
    // nothing is drawn at all.
    auto* host = Add(new CStarDouble(false, 1), {200, 200});
    auto* a = Add(new CStarDouble(false, 1), {400, 200});
    auto* b = Add(new CStarDouble(false, 1), {600, 200});
    Game::gContext.GoalTargets = {a, b};
    Game::gContext.PuzzleHost = host;
    Minimap::Init();
    struct SCase {
        Game::ELevelGoal goal;
        std::vector<std::string> drawn;
    };
    // Host (200,200) maps to (50,550), and the 11-pixel dock gives 45,545. Target a maps to
    // (100,550) and gets both the 13-pixel blink (94,544) and the 9-pixel part (96,546). Target b
    // gets only a part. The 3-pixel enemy marker gives 99,549 and 149,549.
    const SCase cases[] = {
        {Game::EGoal_Puzzle,
         {"map_puzzle_dock 45,545", "map_puzzle_part_blink 94,544", "map_puzzle_part 96,546",
          "map_puzzle_part 146,546"}},
        {Game::EGoal_Creepers, {"map_enemy 99,549", "map_enemy 149,549"}},
        {Game::EGoal_Stars, {}},
        {Game::EGoal_Finish, {}},
    };
    for (const SCase& c : cases) {
        Game::gContext.Goal = c.goal;
        const std::vector<std::string> drawn = Draw();
        // The size is checked on its own, so the loop compares only the entries both lists have.
        EXPECT_EQ(drawn.size(), c.drawn.size()) << c.goal;
        for (size_t i = 0; i < std::min(drawn.size(), c.drawn.size()); ++i) {
            // The blink's tint changes with its clock; the name and place do not.
            EXPECT_EQ(drawn[i].substr(0, drawn[i].find(" rgba")), c.drawn[i]) << c.goal;
        }
    }
    Game::gContext.GoalTargets.clear();
}

TEST_F(MinimapTest, TheHeadingFollowsTheVelocityThenTheFirstStartThenPointsUp)
{
    CMovingPlayer player;
    gPlayer = &player;
    struct SCase {
        const char* what;
        Vector2 velocity;
        bool start;
        Vector2 heading;
    };
    // The order matters. Each case's PrevTarget must equal the Target the case before it left. A
    // speed of about 0.028 counts as too slow, so the first start's (1,0) is used. With no speed
    // and no start the arrow points up.
    const SCase cases[] = {
        {"moving", {3, 4}, true, {3, 4}},
        {"too slow to tell", {0.02f, 0.02f}, true, {1, 0}},
        {"standing without a start", {0, 0}, false, {0, 1}},
    };
    CStartDouble* start = Add(new CStartDouble, {300, 300});
    for (const SCase& c : cases) {
        player.mVelocity = c.velocity;
        Game::gContext.PlayerStarts.clear();
        if (c.start)
            Game::gContext.PlayerStarts.push_back(start);
        // Captured before the update, to show that Update moves the old Target into PrevTarget.
        const Vector2 before = Minimap::gArrow.Target;
        Minimap::Update();
        EXPECT_EQ(Minimap::gArrow.Target, c.heading) << c.what;
        EXPECT_EQ(Minimap::gArrow.PrevTarget, before) << c.what;
        // Whatever heading is picked, these updates leave Pos at the origin and ArrowSize at -4.
        EXPECT_EQ(Minimap::gArrow.Pos, Vector2(0, 0)) << c.what;
        EXPECT_EQ(Minimap::gArrow.ArrowSize, -4.0f) << c.what;
        Game::gContext.PlayerStarts.clear();
    }
}

TEST_F(MinimapTest, TheArrowMarksTheDroneOnlyInsideTheBounds)
{
    // Init and two updates set the arrow's state before the draw loop.
    Minimap::Init();
    Minimap::Update();
    Minimap::Update();
    struct SCase {
        Vector2 pos;
        bool drawn;
    };
    // Bounds 128..896 on both axes; the maximum is outside.
    const SCase cases[] = {{{400, 200}, true}, {{128, 128}, true}, {{896, 500}, false}, {{500, 100}, false}};
    // Kind 9 keeps the drone from adding a star marker, so the pointer is the only thing drawn.
    CStarDouble* drone = Add(new CStarDouble(false, 9), {300, 300});
    gPlayerEntity = drone;
    for (const SCase& c : cases) {
        drone->ResetPos(c.pos);
        const std::vector<std::string> drawn = Draw();
        if (c.drawn) {
            // The pointer's centre on the drone's map point.
            const Vector2 map = Minimap::ToMap(c.pos);
            // The pointer is 16 pixels, so half of it is 8. For example (400,200) maps to
            // (100,550), which gives "pointer 92,542".
            const std::string at = std::to_string(static_cast<int>(map.x) - 8) + "," +
                                   std::to_string(static_cast<int>(map.y) - 8);
            EXPECT_EQ(drawn, std::vector<std::string>{"pointer " + at}) << c.pos.x << "," << c.pos.y;
        } else {
            EXPECT_TRUE(drawn.empty()) << c.pos.x << "," << c.pos.y;
        }
    }
}

TEST(MinimapBlink, EnvelopeRampsUpHoldsAndRampsDown)
{
    struct SCase {
        float t, ramp, period, k;
        int alpha;
    };
    // With ramp 0.5 and period 1.5, alpha rises over 0 to 0.5, holds full until 1.0 and falls
    // until 1.5. So t = 0.25 and t = 1.25 both give 128, and t = 0 gives 1. Factor k = 0.5 halves
    // the full alpha to 128. A zero or near-zero ramp gives full alpha at once.
    const SCase cases[] = {
        {0.0f, 0.5f, 1.5f, 1.0f, 1},      {0.25f, 0.5f, 1.5f, 1.0f, 128}, {1.0f, 0.5f, 1.5f, 1.0f, 255},
        {1.25f, 0.5f, 1.5f, 1.0f, 128},   {1.0f, 0.5f, 1.5f, 0.5f, 128},  {0.1f, 0.0f, 1.5f, 1.0f, 255},
        {0.1f, 0.000001f, 1.5f, 1.0f, 255},
    };
    for (const SCase& c : cases) {
        const Kit::Color color = Minimap::BlinkColor(c.t, c.ramp, c.period, c.k);
        EXPECT_EQ(color.mAlpha, c.alpha) << c.t << " " << c.ramp << " " << c.k;
        // The colour stays white; only the alpha changes.
        EXPECT_EQ(color.mRed + color.mGreen + color.mBlue, 3 * 255);
    }
}

}  // namespace
