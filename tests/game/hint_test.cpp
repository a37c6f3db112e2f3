// Hint lines: waymark placement along the path, curvature weights, the combo passed in order from the front
// of each waymark, the payouts halved per completion, the reset flash, sleeping away from the camera, and
// the "hint_" splines a level holds.
#include <cmath>
#include <string>
#include <vector>

#include "level_object_fixture.h"
#include "space/objects/hint.h"

namespace {

using namespace LevelObjectTest;

// The drone double that keeps the score it is given.
class CScoreDrone : public CPlayerDouble {
public:
    void AddScore(int points) override { mAdded.push_back(points); }
    std::vector<int> mAdded;
};

class HintTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        AnimationTest::AddLoadedDef("waymark", 16);
        AnimationTest::AddLoadedDef("waymark_contour", 16);
        delete mPlayer;
        mDrone = new CScoreDrone();
        mPlayer = mDrone;
        Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(0, -500), mDrone);
        gPlayer = mDrone;
        gPlayerEntity = mDrone;
    }

    // A straight line along +x at height y whose path gives `count` waymarks.
    static std::vector<Vector2> Straight(int count, float y)
    {
        return {Vector2(0, y), Vector2(CHintLine::kSpacing * static_cast<float>(count) - 5.0f, y)};
    }
    static std::vector<CHintPiece*> Pieces(CHintLine* line) { return line->Pieces; }
    static CHintLine* LineAt(const Vector2& start)
    {
        for (Scene::CEntity* entity : Scene::Ents)
            if (auto* piece = dynamic_cast<CHintPiece*>(entity); piece && piece->GetIndex() == 0 &&
                                                                 piece->GetPos() == start)
                return piece->GetLine();
        return nullptr;
    }
    // The drone flies through the waymark `along` units past it.
    void Pass(CHintPiece* piece, float along = 10.0f)
    {
        mDrone->ResetPos(piece->GetPos() + piece->GetDirection() * along);
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = mDrone;
        piece->OnContact(contacts);
    }
    void PassAll(CHintLine* line)
    {
        for (CHintPiece* piece : Pieces(line))
            Pass(piece);
    }

    CScoreDrone* mDrone = nullptr;
};

TEST_F(HintTest, WaymarksFollowThePathEvery35UnitsAndNeverOnItsLastPoint)
{
    struct SCase {
        const char* Name;
        std::vector<Vector2> Points;
        std::vector<Vector2> Expected;
    };
    const SCase cases[] = {
        {"100", {{0, 0}, {100, 0}}, {{0, 0}, {35, 0}, {70, 0}}},
        {"105", {{0, 0}, {105, 0}}, {{0, 0}, {35, 0}, {70, 0}}},
        {"corner", {{0, 0}, {50, 0}, {50, 50}}, {{0, 0}, {35, 0}, {50, 20}}},
        {"on a point", {{0, 0}, {35, 0}, {35, 100}}, {{0, 0}, {35, 0}, {35, 35}, {35, 70}}},
        {"repeated", {{0, 0}, {0, 0}, {100, 0}, {100, 0}}, {{0, 0}, {35, 0}, {70, 0}}},
        {"one point", {{5, 5}}, {}},
        {"one place", {{5, 5}, {5, 5}}, {}},
    };
    for (const SCase& c : cases) {
        const std::vector<SWaymark> waymarks = Hints::PlaceWaymarks(c.Points);
        ASSERT_EQ(waymarks.size(), c.Expected.size()) << c.Name;
        for (size_t i = 0; i < waymarks.size(); ++i) {
            EXPECT_NEAR(waymarks[i].Pos.x, c.Expected[i].x, 1e-4f) << c.Name << " " << i;
            EXPECT_NEAR(waymarks[i].Pos.y, c.Expected[i].y, 1e-4f) << c.Name << " " << i;
            EXPECT_NEAR(waymarks[i].Direction.Length(), 1.0f, 1e-5f) << c.Name;
        }
    }
    // A waymark on an inner point faces along the segment that starts there.
    EXPECT_EQ(Hints::PlaceWaymarks({{0, 0}, {35, 0}, {35, 100}})[1].Direction, Vector2(0, 1));
}

TEST_F(HintTest, ATurnOf90DegreesWeighsOneAndStraightOrLoneWaymarksNothing)
{
    using W = std::vector<float>;
    EXPECT_EQ(Hints::CurvatureWeights({{1, 0}}), W{0.0f});
    EXPECT_EQ(Hints::CurvatureWeights({{1, 0}, {1, 0}, {1, 0}}), (W{0, 0, 0}));
    EXPECT_EQ(Hints::CurvatureWeights({{1, 0}, {1, 0}, {0, 1}, {0, 1}}), (W{0, 1, 1, 0}));
    // Unit vectors whose dot product rounds just above 1 give no NaN.
    const Vector2 d(0.6f, 0.8f);
    const Vector2 e = d / d.Length();
    for (float w : Hints::CurvatureWeights({d, e, d, e}))
        EXPECT_TRUE(std::isfinite(w) && w >= 0.0f && w <= 1.0f) << w;

    // The curve colour goes to the waymarks at the turn, the straight colour to the others.
    ASSERT_TRUE(Hints::BuildHintLine({{0, 0}, {140, 0}, {140, 140}}));
    CHintLine* line = LineAt({0, 0});
    ASSERT_NE(line, nullptr);
    Scene::ResetAll();
    Scene::gDynamics.Update();
    const std::vector<CHintPiece*> pieces = Pieces(line);
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_EQ(pieces[0]->GetWeight(), 0.0f);
    EXPECT_EQ(pieces[0]->GetAnimation(0)->Color & 0x00FFFFFFu, gHintTweaks.StraightColor);
    EXPECT_EQ(pieces[4]->GetWeight(), 1.0f);
    EXPECT_EQ(pieces[4]->GetAnimation(0)->Color & 0x00FFFFFFu, gHintTweaks.CurvedColor);
    // The first waymark's box holds the whole line, so the line wakes wherever it is seen.
    EXPECT_LE(pieces[0]->GetWorldBox().maxY, 140.0f + 16.0f);
    EXPECT_GE(pieces[0]->GetWorldBox().maxY, pieces[7]->GetPos().y);
    // Heavy waymarks pay 30.
    for (int i = 0; i < 5; ++i)
        Pass(pieces[static_cast<size_t>(i)]);
    EXPECT_EQ(line->Score, 20 * 2 + 30 * 3);
}

TEST_F(HintTest, ACompletedLinePaysHalfEachTimeAndGoesAfterTheThird)
{
    ASSERT_TRUE(Hints::BuildHintLine(Straight(9, 0)));
    ASSERT_TRUE(Hints::BuildHintLine(Straight(10, 300)));
    CHintLine* small = LineAt({0, 0});
    CHintLine* big = LineAt({0, 300});
    ASSERT_EQ(Pieces(small).size(), 9u);
    ASSERT_EQ(Pieces(big).size(), 10u);
    Scene::ResetAll();

    PassAll(big);
    ASSERT_EQ(Played("hint_combo_complete").size(), 1u);
    EXPECT_EQ(Played("hint_combo").size(), 9u);
    EXPECT_EQ(mDrone->mAdded, std::vector<int>{200});

    mDrone->mAdded.clear();
    for (int round = 0; round < 3; ++round) {
        PassAll(small);
        EXPECT_EQ(small->State, EHLS_CompleteFlash);
        // During the flash the waymarks take no passes.
        Pass(Pieces(small)[0]);
        EXPECT_EQ(small->NextIndex, 0u);
        Tick(CHintLine::kFlashTicks);
    }
    EXPECT_EQ(Played("hint_combo_complete_small").size(), 3u);
    EXPECT_EQ(mDrone->mAdded, (std::vector<int>{180, 90, 45}));
    EXPECT_EQ(small->State, EHLS_Done);
    for (CHintPiece* piece : Pieces(small))
        EXPECT_FALSE(piece->GetAnimation(0)->Visible);
    Tick();
    EXPECT_FALSE(Ticking(Pieces(small)[0]));

    // A level reset brings the line back with no completions.
    Scene::ResetAll();
    EXPECT_EQ(small->State, EHLS_Idle);
    EXPECT_EQ(small->Completions, 0);
    EXPECT_TRUE(Pieces(small)[3]->GetAnimation(0)->Visible);
}

TEST_F(HintTest, OnlyTheNextWaymarkPassedFromItsFrontCountsAndAMissFlashesAReset)
{
    ASSERT_TRUE(Hints::BuildHintLine(Straight(6, 0)));
    CHintLine* line = LineAt({0, 0});
    const std::vector<CHintPiece*> pieces = Pieces(line);
    Scene::ResetAll();

    Pass(pieces[1]); // not the next one
    Pass(pieces[0], -5.0f); // from behind
    Pass(pieces[0], 25.0f); // too far past
    EXPECT_EQ(line->NextIndex, 0u);
    Pass(pieces[0], 0.0f);
    Pass(pieces[1], 20.0f);
    Pass(pieces[3]);
    EXPECT_EQ(line->NextIndex, 2u);
    EXPECT_EQ(line->Score, 40);

    Tick();
    // Passed waymarks show in full, fading with their distance behind the next one.
    EXPECT_EQ(pieces[1]->GetAnimation(0)->Definition, &Animation::AniDefs["waymark"]);
    EXPECT_EQ(pieces[1]->GetAnimation(0)->Color, 0xF3FFFFFFu);
    EXPECT_EQ(pieces[2]->GetAnimation(0)->Definition, &Animation::AniDefs["waymark_contour"]);

    Tick(13);
    EXPECT_TRUE(Played("hint_combo_reset").empty());
    Tick();
    ASSERT_EQ(Played("hint_combo_reset").size(), 1u);
    EXPECT_EQ(line->State, EHLS_ResetFlash);
    // Passed waymarks blink red during the reset.
    bool red = false;
    for (int i = 0; i < 6; ++i) {
        Tick();
        red = red || pieces[0]->GetAnimation(0)->Color << 8 == 0xFF000000u;
    }
    EXPECT_TRUE(red);
    Tick(CHintLine::kFlashTicks - 6);
    EXPECT_EQ(line->State, EHLS_Idle);
    EXPECT_EQ(line->NextIndex, 0u);
    EXPECT_EQ(line->Score, 0);
}

TEST_F(HintTest, AnIdleLineSleepsAwayFromTheCameraUntilItsFirstWaymarkIsDrawn)
{
    ASSERT_TRUE(Hints::BuildHintLine(Straight(4, 0)));
    CHintPiece* first = Pieces(LineAt({0, 0}))[0];
    Scene::ResetAll();
    gCamera.Pos = Vector2(3000, 0);
    Tick(2);
    EXPECT_FALSE(Ticking(first));
    Animation::SInstance* anim = first->GetAnimation(0);
    ASSERT_NE(anim->OnUpdate, nullptr);
    anim->OnUpdate(anim->UpdateUserData, Animation::SDrawContext{});
    EXPECT_TRUE(Ticking(first));
    // Near the camera it keeps ticking; the other waymarks never tick.
    gCamera.Pos = Vector2(-400, 0);
    Tick(3);
    EXPECT_TRUE(Ticking(first));
    EXPECT_FALSE(Ticking(Pieces(LineAt({0, 0}))[1]));
}

TEST_F(HintTest, TheLevelsHintSplinesBecomeLinesAndOnesWithoutTwoPointsAreSkipped)
{
    const std::string log = CreateFrom(R"(
Splines = {
  { Name = "hint_a", Lines = { { IsClosed = 0, {0, 0, 0}, {100, 0, 0}, {100, 100, 0}, Ids = {100, 100} } } },
  { Name = "coll_wall", Lines = { { IsClosed = 0, {0, 500, 0}, {300, 500, 0}, Ids = {100} } } },
  { Name = "hint_one", Lines = { { IsClosed = 0, {0, 900, 0}, Ids = {} } } },
  { Name = "hint_closed", Lines = { { IsClosed = 1, {900, 0, 0}, {1000, 0, 0}, Ids = {100, 100} } } },
},)", Hints::LoadHintLines);
    EXPECT_NE(log.find("Hint line 'hint_one' needs two points or more; skipped"), std::string::npos) << log;
    ASSERT_NE(LineAt({0, 0}), nullptr);
    EXPECT_EQ(Pieces(LineAt({0, 0})).size(), 6u);
    // A closed spline is walked open.
    ASSERT_NE(LineAt({900, 0}), nullptr);
    EXPECT_EQ(Pieces(LineAt({900, 0})).size(), 3u);
    int pieces = 0;
    for (Scene::CEntity* entity : Scene::Ents)
        pieces += dynamic_cast<CHintPiece*>(entity) != nullptr;
    EXPECT_EQ(pieces, 9);
}

} // namespace
