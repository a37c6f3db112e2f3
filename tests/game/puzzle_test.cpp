// Puzzles: pickup into the tail, delivery to the host, docking one piece per tick (within reach until all
// are delivered), the completion that brakes the drone, turns the camera and ends a puzzle level, and broken
// piece ids.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/sound/music_interface.h"
#include "level_object_fixture.h"
#include "pickup_fixture.h"
#include "space/flow/game_context.h"
#include "space/flow/music_selection.h"
#include "space/objects/puzzle.h"
#include "space/objects/tail.h"
#include "space/world/animation_detail.h"
#include "support/game/run_state_resets.h"

namespace {

using namespace LevelObjectTest;

// The drone with a tail of its own that records the movement modes it is given.
class CTailDrone : public CPlayerDouble {
public:
    CTail* GetTail() override { return &mTail; }
    void SetMovementMode(int mode, Vector2 point) override { mModes.push_back({mode, point}); }
    CTail mTail;
    std::vector<std::pair<int, Vector2>> mModes;
};

// Counts the progress hints the host asks for.
class CHintCounter : public PickupTest::CHudTexts {
public:
    void UpdateProgressHint() override { ++mHints; }
    int mHints = 0;
};

class PuzzleTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        // Three pieces whose places lie 20 units around the picture's centre.
        Animation::SAniDef& parts = AnimationTest::AddLoadedDef("sc01/parts", 3);
        parts.UserPoints[0] = Vector2(-20, 0);
        parts.UserPoints[1] = Vector2(20, 0);
        parts.UserPoints[2] = Vector2(0, 20);
        AnimationTest::AddLoadedDef("sc01/bg", 1);
        AnimationTest::AddLoadedDef("sc_glow", 1);
        MusicSelection::SetInterface(&mMusic);
        Game::gContext = Game::SContext();
        GameState = EGS_Playing;
        GameEndReason = EGER_Invalid;
        Game::gLevelEndCountdown = 0;
        delete mPlayer;
        mDrone = new CTailDrone();
        mPlayer = mDrone;
        Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(0, 0), mDrone);
        mDrone->mTail.SetOwner(mDrone);
        gPlayer = mDrone;
        gPlayerEntity = mDrone;
        mHudShell.emplace(mHud);
    }
    void TearDown() override
    {
        mHudShell.reset();
        Scene::Clear();
        Game::gContext = Game::SContext();
        GameState = EGS_WaitingForInput;
        GameEndReason = EGER_Invalid;
        Game::gLevelEndCountdown = 0;
        LevelObjectFixture::TearDown();
        MusicSelection::SetInterface(nullptr);
        MusicSelection::Reset();
    }

    template <class T>
    T* Load(const std::string& element)
    {
        FoundationTest::RunLua("Element = " + element);
        LuaConfig config;
        config.Open("Element");
        Scene::NamedWaiters waiters;
        LevelLoader::SLoadContext context{config, waiters};
        auto* object = dynamic_cast<T*>(CPuzzle::CreatePieceOrHost(config));
        EXPECT_NE(object, nullptr);
        object->Load(context);
        config.Close();
        return object;
    }
    static std::string At(Vector2 pos, const std::string& extra = "")
    {
        return "{ " + extra + " Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, " + std::to_string(pos.x) + ", " +
               std::to_string(pos.y) + ", 0 } }";
    }
    // A host at the origin and three pieces within its reach, registered as the level start does.
    void LoadPuzzle()
    {
        mHost = Load<CPuzzleHost>(At({0, 0}));
        for (int id = 1; id <= 3; ++id)
            mPieces.push_back(Load<CPuzzle>(At({30.0f * static_cast<float>(id), 30}, "PuzzleId = " +
                                                                                      std::to_string(id) + ",")));
        Game::gContext.PuzzleHost = mHost;
        Game::gContext.GoalTargets.assign(mPieces.begin(), mPieces.end());
        Scene::ResetAll();
    }
    void Touch(Physics::IBodyListener* object) const
    {
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = mDrone;
        object->OnContact(contacts);
    }
    int CountIn(int state) const
    {
        return static_cast<int>(
            std::count_if(mPieces.begin(), mPieces.end(), [state](CPuzzle* p) { return p->GetState() == state; }));
    }
    // Ticks until no piece is docking any more; returns how many it took.
    int TickUntilDocked()
    {
        int ticks = 0;
        while (CountIn(CPuzzle::sDocking) > 0 && ticks < 500) {
            Tick();
            ++ticks;
        }
        return ticks;
    }

    Kit::MusicInterface mMusic;
    CHintCounter mHud;
    std::optional<Game::CShellScope> mHudShell;
    CTailDrone* mDrone = nullptr;
    CPuzzleHost* mHost = nullptr;
    std::vector<CPuzzle*> mPieces;
};

TEST_F(PuzzleTest, TheFactoryRowMakesAPieceForANonZeroIdElseAHost)
{
    LoadPuzzle();
    EXPECT_EQ(mHost->GetPieceCount(), 3);
    EXPECT_EQ(mHost->CountMissingPieces(), 3);
    EXPECT_EQ(mPieces[1]->GetId(), 1);
    EXPECT_EQ(mPieces[1]->GetPos(), Vector2(60, 30));
    EXPECT_EQ(mPieces[1]->GetAnimation(0)->Frame, 1);
    // Drawn with its frame's origin at the host once docked: the offset undoes the user point.
    EXPECT_EQ(mPieces[1]->GetAnimation(0)->Offset, Vector2(-20, 0));
    EXPECT_EQ(mPieces[0]->GetTypeFlags(), unsigned{ETF_Entity});
    mPieces[0]->SetSuspended(true);
    EXPECT_EQ(mPieces[0]->GetTypeFlags(), unsigned{ETF_Inactive});
}

TEST_F(PuzzleTest, DeliveredPiecesDockOnePerTickAndTheLastCompletesAPuzzleLevel)
{
    Game::gContext.Goal = Game::EGoal_Puzzle;
    Game::gContext.OnLevelEndCallback = [](void* ended, EGameEndReason, Game::SLevelResult*) {
        *static_cast<bool*>(ended) = true;
        return 0;
    };
    bool ended = false;
    Game::gContext.LevelEndUserData = &ended;
    LoadPuzzle();
    CPuzzle* far = mPieces[2];
    EXPECT_FALSE(far->IsAbsorbed());
    EXPECT_TRUE(far->StartAttraction(1));
    // The first piece rides at the end of the tail, far out of reach of the host, as behind a drone that
    // stopped at the picture's rim.
    Touch(far);
    far->ResetPos(Vector2(400, 0));
    Touch(mPieces[0]);
    Touch(mPieces[1]);
    EXPECT_EQ(CountIn(CPuzzle::sCarried), 3);
    EXPECT_TRUE(far->IsAbsorbed());
    EXPECT_FALSE(far->StartAttraction(1));
    EXPECT_EQ(Played("puzzle_pickup").size(), 3u);
    EXPECT_TRUE(Game::gContext.GoalTargets.empty());

    Touch(mHost);
    EXPECT_EQ(mHost->CountMissingPieces(), 0);
    EXPECT_EQ(GameState, EGS_Finishing);
    EXPECT_EQ(GameEndReason, EGER_Complete);
    EXPECT_EQ(gCamera.Target, mHost);
    EXPECT_EQ(gCamera.CatchFactor, 10.0f);
    EXPECT_EQ(mHud.mHints, 1);

    Tick();
    EXPECT_EQ(CountIn(CPuzzle::sDocking), 1);
    EXPECT_TRUE(mDrone->mModes.empty());
    Tick();
    EXPECT_EQ(CountIn(CPuzzle::sDocking), 2);
    ASSERT_EQ(mDrone->mModes.size(), 1u); // braking on the second tick after the touch
    EXPECT_EQ(mDrone->mModes[0].first, 1);
    EXPECT_EQ(far->GetState(), CPuzzle::sCarried);
    EXPECT_EQ(Played("puzzle_docking").size(), 2u);
    EXPECT_EQ(mPieces[0]->GetTypeFlags(), unsigned{ETF_Entity | ETF_Inactive});

    // The game is finishing and takes no more touches: the last piece flies in from out of reach.
    Tick();
    EXPECT_EQ(far->GetState(), CPuzzle::sDocking);
    TickUntilDocked();
    EXPECT_EQ(CountIn(CPuzzle::sDocked), 3);
    EXPECT_EQ(mPieces[0]->GetPos(), mHost->GetPos() + Vector2(-20, 0));
    EXPECT_EQ(far->GetPos(), Vector2(0, -20));
    EXPECT_EQ(mHost->GetState(), CPuzzleHost::eCompleting);
    EXPECT_EQ(Played("puzzle_dock").size(), 3u);
    ASSERT_EQ(Played("puzzle_complete").size(), 1u);
    EXPECT_EQ(Played("puzzle_complete")[0].Group, 5);

    int ticks = 0;
    while (!ended && ticks < 400) {
        Tick();
        ++ticks;
    }
    // 71 ticks of glow, 100 of waiting.
    EXPECT_EQ(ticks, 171);
    // The level's rules raise theirs by the same route.
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnPuzzleComplete", "OnLevelComplete"}));
    EXPECT_EQ(mHost->GetAnimation(1)->Color, 0xFFFFFFFFu);
    EXPECT_FALSE(mHost->GetAnimation(0)->Visible);
}

TEST_F(PuzzleTest, TwoOfThreeLeaveOnePieceMissingAndAnotherGoalOnlyRaisesTheEvent)
{
    Game::gContext.Goal = Game::EGoal_Stars;
    LoadPuzzle();
    Touch(mPieces[0]);
    Touch(mPieces[1]);
    // The first piece taken hangs at the end of the tail, out of reach of the host.
    mPieces[0]->ResetPos(Vector2(400, 0));
    Touch(mHost);
    EXPECT_EQ(mHost->CountMissingPieces(), 1);
    EXPECT_EQ(mHud.mHints, 0); // the progress hint belongs to puzzle levels
    Tick(2);
    TickUntilDocked();
    EXPECT_EQ(mPieces[1]->GetState(), CPuzzle::sDocked);
    // While pieces are missing a delivered piece docks only within reach; it waits until it comes near.
    Tick(20);
    EXPECT_EQ(mPieces[0]->GetState(), CPuzzle::sCarried);
    mPieces[0]->ResetPos(Vector2(100, 0));
    Tick();
    EXPECT_EQ(mPieces[0]->GetState(), CPuzzle::sDocking);
    TickUntilDocked();
    EXPECT_EQ(mHost->GetState(), CPuzzleHost::eWaiting);
    Touch(mPieces[2]);
    Touch(mHost);
    Tick();
    TickUntilDocked();
    EXPECT_EQ(mHost->GetState(), CPuzzleHost::eCompleting);
    EXPECT_EQ(GameState, EGS_Playing);
    EXPECT_EQ(gCamera.Target, nullptr);
    EXPECT_TRUE(mDrone->mModes.empty());
    Tick(171);
    EXPECT_EQ(Events(), std::vector<std::string>{"OnPuzzleComplete"});
    EXPECT_EQ(GameState, EGS_Playing);

    // A level reset puts every piece back where it lay.
    Scene::ResetAll();
    EXPECT_EQ(CountIn(CPuzzle::sFree), 3);
    EXPECT_EQ(mPieces[2]->GetPos(), Vector2(90, 30));
    EXPECT_EQ(mHost->CountMissingPieces(), 3);
}

TEST_F(PuzzleTest, APieceIdPastTheFramesReportsAndStaysOutOfPlay)
{
    mHost = Load<CPuzzleHost>(At({0, 0}));
    for (int id : {4, -2})
        mPieces.push_back(Load<CPuzzle>(At({100, 0}, "PuzzleId = " + std::to_string(id) + ",")));
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"Invalid puzzle piece id 3 (allowed range is [0, 2])",
                                                       "Invalid puzzle piece id -3 (allowed range is [0, 2])"}));
    Load<CPuzzle>(At({0, 0}, "Puzzle = \"nothing\", PuzzleId = 1,"));
    Load<CPuzzleHost>(At({0, 0}, "Puzzle = \"nothing\","));
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"Invalid puzzle piece animation name 'nothing' id is 0",
                                                       "Puzzle animation 'nothing/bg' not found. Check names."}));
    Scene::ResetAll();
    for (CPuzzle* piece : mPieces) {
        Touch(piece);
        EXPECT_EQ(piece->GetState(), CPuzzle::sFree);
        EXPECT_FALSE(piece->GetAnimation(0)->Visible);
    }
    EXPECT_EQ(mDrone->mTail.GetCount(), 0);
    Touch(mHost);
    EXPECT_EQ(mHost->CountMissingPieces(), 3);
}

} // namespace
