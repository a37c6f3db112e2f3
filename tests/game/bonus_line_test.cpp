// Bonus lines and question marks: the touch order of a line (a ring), its timer, its sound without score, a
// line without points, and the question sign's 200-tick cooldown that only the drone starts.
#include <string>
#include <vector>

#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/objects/bonus_line.h"
#include "space/objects/question_mark.h"

namespace {

using LevelObjectTest::CPlayerDouble;

class BonusLineTest : public LevelObjectTest::LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        AnimationTest::AddLoadedDef("waymark", 16);
        AnimationTest::AddLoadedDef("question", 4);
        gBonusLineTweaks = SBonusLineTweaks();
    }
    void TearDown() override
    {
        GameState = EGS_WaitingForInput;
        LevelObjectFixture::TearDown();
    }

    // A line of five bonuses along +x, 100 units apart.
    CQBonusMan* LoadLine(const std::string& spline = "{ {0, 300, 0}, {100, 300, 0}, {200, 300, 0}, "
                                                     "{300, 300, 0}, {400, 300, 0} }")
    {
        return LoadObject<CQBonusMan>("{ Spline = " + spline + " }");
    }
    // The waymarks in the order the line made them.
    static std::vector<CQBonus*> Bonuses()
    {
        std::vector<CQBonus*> out;
        for (Scene::CEntity* entity : Scene::Ents)
            if (auto* bonus = dynamic_cast<CQBonus*>(entity))
                out.push_back(bonus);
        return out;
    }
    // An entity that is not the drone, such as a creeper drifting by; the scene owns it.
    static Scene::CEntity* AddOther()
    {
        class COther : public Scene::CEntity {
        public:
            COther() : Scene::CEntity(false) {}
            bool Update() override { return false; }
        };
        auto* other = new COther();
        Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(500, 500), other);
        return other;
    }
    static void Touch(Physics::IBodyListener* object, Scene::CEntity* other)
    {
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = other;
        object->OnContact(contacts);
    }
};


TEST_F(BonusLineTest, TouchesGoOnOnlyNextToTouchedBonusesAroundTheRing)
{
    CQBonusMan* line = LoadLine();
    const std::vector<CQBonus*> bonuses = Bonuses();
    ASSERT_EQ(bonuses.size(), 5u);
    ASSERT_EQ(line->GetBonusCount(), 5);
    struct SCase {
        std::vector<int> Touches;
        int State;
        int Touched;
    };
    const SCase cases[] = {
        {{2, 3, 1}, CQBonusMan::eRunning, 3}, // any first, then neighbours on either side
        {{2, 4}, CQBonusMan::eOver, 1},       // a gap ends the line at once
        {{4, 0}, CQBonusMan::eRunning, 2},    // the ends are neighbours
        {{0, 4, 3}, CQBonusMan::eRunning, 3},
        {{1, 3}, CQBonusMan::eOver, 1},
    };
    for (const SCase& c : cases) {
        Scene::ResetAll();
        for (int index : c.Touches)
            Touch(bonuses[static_cast<size_t>(index)], mPlayer);
        EXPECT_EQ(line->GetState(), c.State) << c.Touches.size() << " touches from " << c.Touches[0];
        EXPECT_EQ(line->GetTouchedCount(), c.Touched) << c.Touches[0];
        // Every bonus the drone touched is gone until the reset, also the one that ended the line.
        for (int index : c.Touches)
            EXPECT_TRUE(bonuses[static_cast<size_t>(index)]->IsTouched());
    }
    EXPECT_TRUE(Played("bumper").empty());

    // All five in a row: "bumper" in group 0, the line is over and pays nothing.
    Scene::ResetAll();
    for (int index : {3, 4, 0, 1, 2})
        Touch(bonuses[static_cast<size_t>(index)], mPlayer);
    EXPECT_EQ(line->GetState(), CQBonusMan::eOver);
    ASSERT_EQ(Played("bumper").size(), 1u);
    EXPECT_EQ(Played("bumper")[0].Group, 0);
    EXPECT_EQ(mPlayer->mStats.Score, 0);

    // A line that is over ignores touches; a reset brings every bonus back.
    Scene::ResetAll();
    Touch(bonuses[0], mPlayer);
    Touch(bonuses[2], mPlayer);
    Touch(bonuses[1], mPlayer);
    EXPECT_EQ(line->GetTouchedCount(), 1);
    Scene::ResetAll();
    for (CQBonus* bonus : bonuses) {
        EXPECT_FALSE(bonus->IsTouched());
        EXPECT_TRUE(bonus->GetAnimation(0)->Visible);
    }
}

TEST_F(BonusLineTest, ASecondIdleEndsTheLineAndOnlyTheDroneTouchesBonuses)
{
    CQBonusMan* line = LoadLine();
    const std::vector<CQBonus*> bonuses = Bonuses();
    Touch(bonuses[0], AddOther());
    EXPECT_FALSE(bonuses[0]->IsTouched());
    EXPECT_EQ(line->GetState(), CQBonusMan::eIdle);

    Touch(bonuses[0], mPlayer);
    Tick(50);
    Touch(bonuses[1], mPlayer); // the timer starts again
    Tick(98);
    EXPECT_EQ(line->GetState(), CQBonusMan::eRunning);
    EXPECT_TRUE(Ticking(line));
    Tick(4);
    EXPECT_EQ(line->GetState(), CQBonusMan::eOver);
    Tick(1);
    EXPECT_FALSE(Ticking(line));
    Touch(bonuses[2], mPlayer);
    EXPECT_EQ(line->GetTouchedCount(), 2);
}

TEST_F(BonusLineTest, AWaymarkFacesAlongTheLineAndTheLastKeepsTheDirectionBeforeIt)
{
    // Up, then right, then the last point.
    LoadLine("{ {0, 0, 0}, {0, 200, 0}, {200, 200, 0} }");
    const std::vector<CQBonus*> bonuses = Bonuses();
    ASSERT_EQ(bonuses.size(), 3u);
    EXPECT_NE(bonuses[0]->GetAnimation(0)->Frame, bonuses[1]->GetAnimation(0)->Frame);
    EXPECT_EQ(bonuses[1]->GetAnimation(0)->Frame, bonuses[2]->GetAnimation(0)->Frame);
    EXPECT_EQ(bonuses[2]->GetPos(), Vector2(200, 200));
    EXPECT_EQ(bonuses[0]->GetAnimation(0)->Layer, 800);
}

TEST_F(BonusLineTest, ALineWithoutTwoPointsReportsAndStaysInert)
{
    for (const char* element : {"{ Spline = { {10, 10, 0} } }", "{ }", "{ Spline = 5 }"}) {
        auto* line = LoadObject<CQBonusMan>(element);
        EXPECT_EQ(TakeReports(), std::vector<std::string>{"No bonuses in line"}) << element;
        EXPECT_EQ(line->GetBonusCount(), 0);
        line->OnBonusTouched(0);
        EXPECT_EQ(line->GetState(), CQBonusMan::eIdle);
    }
    EXPECT_TRUE(Bonuses().empty());
}

TEST_F(BonusLineTest, AQuestionMarkOpensForTheDroneOnlyAndCoolsDownFor200Ticks)
{
    auto* mark = LoadObject<CQuestionMark>("{ ID = \"FirstTimeHint\", Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, "
                                           "50.5, -20.5, 0 } }");
    EXPECT_EQ(mark->GetId(), "FirstTimeHint");
    EXPECT_EQ(mark->GetPos(), Vector2(50, -21));
    EXPECT_EQ(mark->GetAnimation(0)->Definition, &Animation::AniDefs["question"]);

    // A creeper or any other body does not open it, whatever the game state.
    Scene::CEntity* creeper = AddOther();
    for (EGameState state : {EGS_Playing, EGS_Finishing}) {
        GameState = state;
        Touch(mark, creeper);
        EXPECT_EQ(mark->GetCooldown(), 0);
    }
    GameState = EGS_Playing;
    Touch(mark, mPlayer);
    EXPECT_EQ(mark->GetCooldown(), CQuestionMark::kCooldownTicks);
    Tick(199);
    Touch(mark, mPlayer); // still cooling: no second window
    EXPECT_EQ(mark->GetCooldown(), 1);
    Tick(1);
    EXPECT_EQ(mark->GetCooldown(), 0);
    Tick(1);
    EXPECT_FALSE(Ticking(mark));
    Touch(mark, mPlayer);
    EXPECT_EQ(mark->GetCooldown(), CQuestionMark::kCooldownTicks);

    auto* unnamed = LoadObject<CQuestionMark>("{ }");
    EXPECT_EQ(unnamed->GetId(), "InvalidId");
}

} // namespace
