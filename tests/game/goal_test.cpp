// The goal and the goal star: the goal model placed with its lines and bands, the win on the drone's touch
// while playing only, the re-armed lines, the star's bursts and outline, and the one goal star of a level.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "framework/sound/music_interface.h"
#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/flow/music_selection.h"
#include "space/objects/goal.h"
#include "space/objects/goal_star.h"
#include "space/world/fake_3d_item.h"
#include "support/data_folder.h"
#include "support/game/run_state_resets.h"

namespace {

using namespace LevelObjectTest;

// A square goal of half side 50 with one band of two lights, and a second spline that is no collision line.
constexpr const char* kModel = R"(
Splines = {
  { Name = "coll_goal", Lines = { { {-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}, Ids = {6, 6, 6, 6} } } },
  { Name = "path", Lines = { { {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, Ids = {6, 6, 6} } } },
},
Spheres = {
  { Name = "z_band_goal", Type = "auto", Animation = "decor_test", BandMesh = { { 50, 0, 0 }, { -50, 0, -10 } } },
  { Name = "bonus_1", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 } },
},
)";

// The drone double that records the movement modes it is given.
class CModeDrone : public CPlayerDouble {
public:
    // Each mode the drone is given is kept with its point; an empty mModes is how the tests see
    // that a touch did nothing.
    void SetMovementMode(int mode, Vector2 point) override { mModes.push_back({mode, point}); }
    std::vector<std::pair<int, Vector2>> mModes;
};

// The fixture resets every game-wide global that a win changes, and swaps the fixture's player for
// a CModeDrone before any goal is made. TearDown puts the globals back, so tests do not depend on
// their order.
class GoalTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        // The goal reads its model from this file in the data folder, so the file must be written
        // before any AddGoal. The missing-model test later overwrites it and then removes it.
        mData.Write("levels/goal.ld", kModel);
        // Music selection goes through mMusic, so the win's "complete" music can be checked in
        // gMusicIds and gCurrentMusic.
        MusicSelection::SetInterface(&mMusic);
        // The context is reset so that GoalSystemEnabled, Goal and GoalStar start fresh. The win
        // and the star tests read these.
        Game::gContext = Game::SContext();
        GameState = EGS_Playing;
        GameEndReason = EGER_Invalid;
        GameEndValue = 0;
        Game::gLevelEndCountdown = 0;
        Game::gKeepTimer = false;
        // Band lights land in these two lists; clearing them lets the placement test count exactly
        // two.
        Fake3D::gFrontItems.clear();
        Fake3D::gBackItems.clear();
        // mPlayer is pointed at the drone, so the fixture keeps referring to the one live player.
        delete mPlayer;
        mDrone = new CModeDrone();
        mPlayer = mDrone;
        // The drone gets a 32 by 32 box at the origin, and is also set as gPlayer and
        // gPlayerEntity, so the goal can recognise it as the drone.
        Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(0, 0), mDrone);
        gPlayer = mDrone;
        gPlayerEntity = mDrone;
    }
    void TearDown() override
    {
        // The scene is cleared before the context reset. A star deleted after the reset would fail
        // its "Game::gContext.GoalStar == this" check, as the last test shows.
        Scene::Clear();
        Game::gContext = Game::SContext();
        GameState = EGS_WaitingForInput;
        GameEndReason = EGER_Invalid;
        Game::gLevelEndCountdown = 0;
        Game::gKeepTimer = false;
        Fake3D::gFrontItems.clear();
        Fake3D::gBackItems.clear();
        LevelObjectFixture::TearDown();
        MusicSelection::SetInterface(nullptr);
        MusicSelection::Reset();
    }

    // The goal made; what it told of its model's file, when given.
    static CGoal* AddGoal(Vector2 pos, std::string* fileProblem = nullptr)
    {
        // A Lua table named Element is built from Placed(pos) and opened as the config for
        // CGoal::Create. The load context carries any model-file message out in FileProblem.
        FoundationTest::RunLua("Element = " + Placed(pos));
        LuaConfig config;
        config.Open("Element");
        Scene::NamedWaiters waiters;
        LevelLoader::SLoadContext context{config, waiters};
        CGoal* goal = CGoal::Create(context);
        config.Close();
        // The message is copied out only when the caller asks for it; otherwise it is dropped.
        if (fileProblem)
            *fileProblem = context.FileProblem;
        return goal;
    }
    // A single contact with the goal's material is fed straight to OnContact, so no physics step
    // is needed. The test chooses which entity touches.
    static void Touch(CGoal* goal, Scene::CEntity* other)
    {
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = other;
        contacts.Contacts[0].Material = CGoal::kMaterial;
        goal->OnContact(contacts);
    }
    // The category masks of the goal lines, in line order.
    static std::vector<unsigned> GoalMasks()
    {
        // Only lines with the goal's material are kept, so other lines in Physics::Lines do not
        // count. An armed line reads 0xFFFFFFFF; a win clears bit 0, giving 0xFFFFFFFE.
        std::vector<unsigned> out;
        for (const Physics::SLineSource& line : Physics::Lines)
            if (line.Material == CGoal::kMaterial)
                out.push_back(line.CategoryMask);
        return out;
    }

    KitTest::ScopedDataFolder mData;
    Kit::MusicInterface mMusic;
    CModeDrone* mDrone = nullptr;
};

TEST_F(GoalTest, AGoalPlacesTheModelsCollisionLinesAndBandsAroundItself)
{
    // The expected position matches flooring each coordinate: 300.8 gives 300, and -99.5 gives
    // -100.
    CGoal* goal = AddGoal({300.8f, -99.5f});
    EXPECT_EQ(goal->GetPos(), Vector2(300, -100));
    EXPECT_EQ(goal->GetBox(), BBox(-1, -1, 1, 1));
    EXPECT_FALSE(goal->IsStatic());
    EXPECT_EQ(goal->GetTypeFlags(), 0u);
    EXPECT_EQ(goal->GetAnimationCount(), 0);
    // Only the "coll_goal" spline becomes a line; the "path" spline adds none.
    ASSERT_EQ(Physics::Lines.size(), 1u);
    const Physics::SLineSource& line = Physics::Lines[0];
    EXPECT_EQ(line.Material, CGoal::kMaterial);
    EXPECT_EQ(line.Owner, goal);
    EXPECT_TRUE(line.IsClosed);
    // The model's first point (-50, -50), moved by (300, -100), gives (250, -150).
    EXPECT_EQ(line.Points.front(), Vector2(250, -150));
    // Both lights of the band, moved with the goal; the goal's bands show in every level of detail.
    ASSERT_EQ(Fake3D::gFrontItems.size() + Fake3D::gBackItems.size(), 2u);
    // The band light at z 0 lands in the front list, at 50 + 300 = 350; the one at z -10 lands in
    // the back list, at -50 + 300 = 250.
    ASSERT_EQ(Fake3D::gFrontItems.size(), 1u);
    EXPECT_EQ(Fake3D::gFrontItems[0].x, 350.0f);
    EXPECT_EQ(Fake3D::gFrontItems[0].y, -100.0f);
    EXPECT_FALSE(Fake3D::gFrontItems[0].DetailOnly);
    EXPECT_EQ(Fake3D::gBackItems[0].x, 250.0f);
    EXPECT_TRUE(TakeReports().empty());
}

// The model is the installation's file: one that cannot be read or run is told for the level's load to fail
// (after the start a report is a crash report).
TEST_F(GoalTest, AMissingOrBrokenModelIsToldNotReportedAndLeavesTheGoalWithoutLinesEvenAfterAnEarlierModel)
{
    std::string problem;
    AddGoal({0, 0}, &problem);
    // The first goal loads the intact model and tells of no problem.
    EXPECT_EQ(problem, "");
    // The lists are cleared here, so the final checks see only what the two failing goals add.
    Physics::Lines.clear();
    Fake3D::gFrontItems.clear();
    Fake3D::gBackItems.clear();
    // A truncated Lua table makes the model fail to run.
    mData.Write("levels/goal.ld", "Splines = { {");
    AddGoal({50, 0}, &problem);
    // rfind(prefix, 0) searches only at position 0, so a result of 0 means the message starts with
    // the prefix.
    EXPECT_EQ(problem.rfind("levels/goal.ld is damaged: [string \"GoalModel\"]:", 0), 0u) << problem;
    std::filesystem::remove(mData.Dir().Path() / "levels" / "goal.ld");
    CGoal* goal = AddGoal({100, 0}, &problem);
    EXPECT_EQ(problem.rfind("levels/goal.ld not found in ", 0), 0u) << problem;
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(goal->GetPos(), Vector2(100, 0));
    // Neither failing goal adds lines or lights, even though the first goal loaded the model
    // successfully.
    EXPECT_TRUE(Physics::Lines.empty());
    EXPECT_TRUE(Fake3D::gFrontItems.empty());
    EXPECT_TRUE(Fake3D::gBackItems.empty());
}

TEST_F(GoalTest, OnlyTheDronesTouchWhilePlayingWinsTheLevelAndSendsTheDroneSpirallingIn)
{
    CGoal* goal = AddGoal({200, 50});
    goal->Reset();
    EXPECT_EQ(GoalMasks(), std::vector<unsigned>{0xFFFFFFFFu});
    struct SCase {
        EGameState State;
        bool Drone;
    };
    // None of these cases may win: the drone touching outside EGS_Playing, or the goal itself
    // standing in for another entity while playing.
    for (const SCase& c : {SCase{EGS_WaitingForInput, true}, SCase{EGS_Finishing, true}, SCase{EGS_Playing, false}}) {
        GameState = c.State;
        // The cast gives both branches of the conditional a common type.
        Touch(goal, c.Drone ? static_cast<Scene::CEntity*>(mDrone) : goal);
        EXPECT_EQ(GameState, c.State);
        EXPECT_EQ(GameEndReason, EGER_Invalid);
        EXPECT_TRUE(mDrone->mModes.empty());
        EXPECT_EQ(GoalMasks(), std::vector<unsigned>{0xFFFFFFFFu});
    }

    GameState = EGS_Playing;
    Touch(goal, mDrone);
    EXPECT_EQ(GameState, EGS_Finishing);
    EXPECT_EQ(GameEndReason, EGER_Complete);
    EXPECT_EQ(GameEndValue, 1);
    EXPECT_FALSE(Game::gContext.GoalSystemEnabled);
    EXPECT_EQ(gMusicIds.count("complete"), 1u);
    EXPECT_EQ(gCurrentMusic, gMusicIds["complete"]);
    // The spiral ends the level, not the countdown; the clock runs on until then.
    EXPECT_EQ(Game::gLevelEndCountdown, 999999);
    EXPECT_TRUE(Game::gKeepTimer);
    ASSERT_EQ(mDrone->mModes.size(), 1u);
    // Mode 2 is aimed at the goal's own position (200, 50).
    EXPECT_EQ(mDrone->mModes[0].first, 2);
    EXPECT_EQ(mDrone->mModes[0].second, Vector2(200, 50));
    EXPECT_EQ(GoalMasks(), std::vector<unsigned>{0xFFFFFFFEu});

    // Touched again while finishing: nothing more.
    Touch(goal, mDrone);
    EXPECT_EQ(mDrone->mModes.size(), 1u);
    EXPECT_TRUE(TakeReports().empty());

    // A restart arms the lines again.
    Scene::ResetAll();
    EXPECT_EQ(GoalMasks(), std::vector<unsigned>{0xFFFFFFFFu});
}

TEST_F(GoalTest, OfTwoGoalsTheFirstTouchedWinsAndTheOtherDoesNothingMore)
{
    CGoal* first = AddGoal({-300, 0});
    CGoal* second = AddGoal({300, 0});
    // ResetAll arms both goals' lines before either goal is touched.
    Scene::ResetAll();
    EXPECT_EQ(GoalMasks().size(), 2u);
    Touch(second, mDrone);
    // By this point the state is EGS_Finishing, so the first goal's touch is ignored, as in the
    // previous test.
    Touch(first, mDrone);
    ASSERT_EQ(mDrone->mModes.size(), 1u);
    EXPECT_EQ(mDrone->mModes[0].second, Vector2(300, 0));
    // One win cleared bit 0 on both goals' lines, not only on the touched goal's line.
    EXPECT_EQ(GoalMasks(), (std::vector<unsigned>{0xFFFFFFFEu, 0xFFFFFFFEu}));
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(GoalTest, TheFactoryMakesAGoalForEachGoalElementAndRecordsNone)
{
    // Two spheres whose names start with "goal_" go through the factory, and the log must hold no
    // warning.
    const std::string log = CreateFrom("Spheres = { { Name = 'goal_a', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 0 } },"
                                       " { Name = 'goal_b', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 500, 20, 0 } } }");
    EXPECT_EQ(log.find("WARN"), std::string::npos) << log;
    int goals = 0;
    for (Scene::CEntity* entity : Scene::Ents)
        goals += dynamic_cast<CGoal*>(entity) != nullptr;
    EXPECT_EQ(goals, 2);
    EXPECT_EQ(GoalMasks().size(), 2u);
}

// The star tests reuse the goal fixture's reset globals and drone.
class GoalStarTest : public GoalTest {};

TEST_F(GoalStarTest, TheStarBurstsTheSevenSystemsInTurnEveryTenTicks)
{
    // Creating the star registers it as the level's star and plays "puzzle_complete" in group 5.
    CGoalStar* star = CGoalStar::Create({40, -30});
    EXPECT_EQ(Game::gContext.GoalStar, star);
    EXPECT_EQ(star->GetBox(), BBox(-1, -1, 1, 1));
    ASSERT_EQ(Played("puzzle_complete").size(), 1u);
    EXPECT_EQ(Played("puzzle_complete")[0].Group, 5);
    EXPECT_TRUE(Ticking(star));

    std::vector<std::string> bursts;
    // Ticks 0 to 70 include eight multiples of ten: one burst each for the seven systems, then
    // star_1 again.
    for (int tick = 0; tick < 71; ++tick) {
        const size_t before = Particle2::gFrames.size();
        Tick();
        if (Particle2::gFrames.size() == before)
            continue;
        ASSERT_EQ(Particle2::gFrames.size(), before + 1) << tick;
        EXPECT_EQ(tick % 10, 0) << tick;
        const Particle2::SFrame* frame = *Particle2::gFrames.rbegin();
        EXPECT_EQ(frame->Position, Vector2(40, -30));
        EXPECT_TRUE(frame->ReleaseWhenIdle);
        EXPECT_NE(frame->Callback, nullptr);
        ASSERT_EQ(frame->Emitters.size(), 1u);
        bursts.push_back(frame->Emitters.begin()->first->Name);
    }
    EXPECT_EQ(bursts, (std::vector<std::string>{"star_1", "star_2", "star_3", "star_4", "star_5", "star_6", "star_7",
                                                "star_1"}));
    // After eight bursts the counter has wrapped: 8 mod 7 = 1.
    EXPECT_EQ(star->GetBurstCounter(), 1);
}

TEST_F(GoalStarTest, EachBurstIsThrownAlongAFivePointedStarFromRadiusThreeToFive)
{
    CGoalStar::Create({0, 0});
    Tick();
    ASSERT_EQ(Particle2::gFrames.size(), 1u);
    Particle2::SFrame* frame = *Particle2::gFrames.begin();
    // The list is static so the lambda can use it without a capture.
    static std::vector<std::pair<float, float>> spawned;
    spawned.clear();
    // The frame's callback is run with its own data, and each spawn it requests is recorded.
    frame->Callback(frame->CallbackData, frame, [](Particle2::ISpaceFrame*, float radius, float angle, bool scale) {
        EXPECT_TRUE(scale);
        spawned.push_back({radius, angle});
    });
    ASSERT_EQ(spawned.size(), 60u);
    int inner = 0;
    int tips = 0;
    for (const auto& [radius, angle] : spawned) {
        EXPECT_GE(radius, 3.0f - 1e-4f);
        EXPECT_LE(radius, 5.0f + 1e-4f);
        // A spawn counts as inner when its radius is within 1e-4 of 3.
        inner += std::fabs(radius - 3.0f) < 1e-4f;
        tips += radius > 4.7f;
    }
    EXPECT_EQ(inner, 10); // both ends of every side
    EXPECT_EQ(tips, 10);  // the two points of every side nearest its tip, short of it by a few hundredths
}

TEST_F(GoalStarTest, APuzzleLevelsStarIsSilentAndARestartTakesTheStarAway)
{
    // In a puzzle level, creating the star plays no sound.
    Game::gContext.Goal = Game::EGoal_Puzzle;
    CGoalStar* star = CGoalStar::Create({0, 0});
    EXPECT_TRUE(Played("puzzle_complete").empty());
    star->Reset();
    // Reset only queues the star for deletion. FlushDeletes removes it, and removing it clears
    // GoalStar.
    Scene::FlushDeletes();
    EXPECT_EQ(Game::gContext.GoalStar, nullptr);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(GoalStarTest, ASecondStarIsAFailedCheckAndTakesThePlace)
{
    CGoalStar* first = CGoalStar::Create({0, 0});
    // The second Create fails the "!Game::gContext.GoalStar" check but still replaces the first
    // star.
    CGoalStar* second = CGoalStar::Create({10, 0});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"!Game::gContext.GoalStar"});
    EXPECT_EQ(Game::gContext.GoalStar, second);
    // The first one going is a second failed check, and leaves the second star in place.
    delete first;
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"Game::gContext.GoalStar == this"});
    EXPECT_EQ(Game::gContext.GoalStar, second);
    // Deleting the star that holds the place clears it, with no report.
    delete second;
    EXPECT_EQ(Game::gContext.GoalStar, nullptr);
    EXPECT_TRUE(TakeReports().empty());
}

} // namespace
