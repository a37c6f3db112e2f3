// The drone: its component list, the interface slots, and the core's health, damage, death, world bounds,
// score and combos.
#include <optional>
#include <typeinfo>

#include "framework/sound/music_interface.h"
#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/flow/music_selection.h"
#include "space/flow/game_shell_impl.h"
#include "space/objects/compound_player.h"
#include "space/objects/debris.h"
#include "support/game/plain_entity.h"
#include "space/objects/movement_history.h"
#include "space/objects/player_physics.h"
#include "space/objects/player_core.h"
#include "space/objects/player_links.h"
#include "space/objects/player_looks.h"
#include "space/objects/player_magnet.h"
#include "space/objects/player_power_modes.h"
#include "space/world/particle.h"
#include "support/game/run_state_resets.h"
#include "support/report_recorder.h"

namespace {

using namespace LevelObjectTest;

// Appended after the drone's own components: records the damage it is told about and can refuse pickups.
class CMessageSpy : public CComponent<CCompoundEntity> {
public:
    using CComponent::CComponent;
    // Copies each damage message and, when asked, overwrites the pickup answer. It runs after
    // every built-in component, so its false is the final answer.
    void OnMessage(int id, void* payload) override
    {
        if (id == PM_Damage)
            mDamage.push_back(*static_cast<const SDamageMsg*>(payload));
        if (id == PM_AcceptPickup && mRefusePickups)
            static_cast<SAcceptPickupMsg*>(payload)->Accept = false;
    }
    std::vector<SDamageMsg> mDamage;
    // Switched on mid-test to show that AcceptPickup returns whatever answer the broadcast leaves
    // in the message.
    bool mRefusePickups = false;
};

class CompoundPlayerTest : public LevelObjectFixture {
protected:
    // Resets the global game state to playing before each test and installs the fake music
    // interface, then builds the drone and resets it against that state.
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        AddDroneAnimations();
        MusicSelection::SetInterface(&mMusic);
        Game::gContext = Game::SContext();
        GameState = EGS_Playing;
        GameEndReason = EGER_Invalid;
        GameEndValue = 0;
        Game::gLevelEndCountdown = 0;
        gCamera.ShakeCountdown = 0;
        mDrone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
        mDrone->Reset();
    }
    void TearDown() override
    {
        GameState = EGS_WaitingForInput;
        Game::gContext = Game::SContext();
        // The base teardown has to run before the released particle frames are deleted, because
        // the drone releases its rage emitter during it.
        LevelObjectFixture::TearDown(); // the drone gives up its rage emitter here
        Particle::DeleteReleasedFrames();
        Particle::ClearSystems();
        MusicSelection::SetInterface(nullptr);
        MusicSelection::Reset();
    }

    CUberPlayerComponent* Core() const { return mDrone->GetCore(); }
    CMessageSpy* AddSpy() { return mDrone->AddComponent(std::make_unique<CMessageSpy>(mDrone)); }
    // Restarts the drone with the health.
    void Restart(int health)
    {
        // InitialHealth is set before Reset, because Reset takes the health from it. Clearing the
        // sounds leaves only the sounds made after the restart.
        Game::gContext.InitialHealth = health;
        mDrone->Reset();
        mSounds.clear();
    }
    // Counts the debris entities in the scene by their dynamic type; a death leaves 6.
    static int CountDebris()
    {
        int count = 0;
        for (Scene::CEntity* entity : Scene::Ents)
            count += dynamic_cast<CDebris*>(entity) != nullptr;
        return count;
    }

    Kit::MusicInterface mMusic;
    CCompoundPlayer* mDrone = nullptr;
};

TEST_F(CompoundPlayerTest, CreateBuildsTheTwelveComponentsInMessageOrder)
{
    auto* drone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
    EXPECT_EQ(drone->GetPos(), Vector2(0, 0));
    EXPECT_EQ(drone->GetBox(), BBox(-64, -64, 64, 64));
    EXPECT_EQ(drone->GetTypeFlags(), 0x11u);
    const std::vector<const std::type_info*> expected = {
        &typeid(CUberPlayerComponent), &typeid(CPlayerPhysics), &typeid(CoMovementHistory), &typeid(CShield),
        &typeid(CRage), &typeid(CBerserk), &typeid(CInvisibility), &typeid(CRampGlow),
        &typeid(CCameraModifier), &typeid(CSticky), &typeid(CMagnet), &typeid(CPowerDots)};
    ASSERT_EQ(drone->GetComponents().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const CComponent<CCompoundEntity>& component = *drone->GetComponents()[i];
        // The order matters because messages reach the components in list order.
        EXPECT_EQ(typeid(component), *expected[i]) << "component " << i + 1;
    }
    // The body of the drone's radius collides with lines and bodies.
    auto* body = static_cast<Physics::SBody*>(drone->GetBody());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetRadius(), 50.0f);
    // The core's five, the orbit preview, the shield, the link and ring carriers and the magnet's glow.
    EXPECT_EQ(drone->GetAnimationCount(), 10);
}

TEST_F(CompoundPlayerTest, InterfaceSlotsReadOrBroadcast)
{
    CMessageSpy* spy = AddSpy();
    Restart(90);
    // From 90, AddHealth(30) returns 120 even though the stored health stops at 100, and it plays
    // no sound.
    EXPECT_EQ(mDrone->AddHealth(30), 120);
    EXPECT_EQ(mDrone->GetHealth(), 100);
    EXPECT_TRUE(mSounds.empty());

    EXPECT_TRUE(mDrone->AcceptPickup(1, nullptr));
    spy->mRefusePickups = true;
    EXPECT_FALSE(mDrone->AcceptPickup(1, nullptr));

    mDrone->Damage(7);
    ASSERT_EQ(spy->mDamage.size(), 1u);
    EXPECT_EQ(spy->mDamage[0].Amount, 7);
    // The drone fills the damage message with the amount, 0, and an end value of 1.
    EXPECT_EQ(spy->mDamage[0].Unused, 0);
    EXPECT_EQ(spy->mDamage[0].EndValue, 1);

    mDrone->AddScore(25);
    EXPECT_EQ(mDrone->GetScore()->Score, 25);
    EXPECT_EQ(mDrone->GetPowerMode(), 0);
    EXPECT_EQ(mDrone->GetDamage(nullptr), 100);
    EXPECT_EQ(mDrone->GetCameraLag(), -1.0f);
    EXPECT_EQ(mDrone->GetLinkedStickPoint(), nullptr);
    EXPECT_FALSE(mDrone->IsInvisible());
}

TEST_F(CompoundPlayerTest, ResetPlacesTheDroneAtTheFirstStartWithFullHealth)
{
    // The scene holds the start entity; Reset takes the drone to the first entry of PlayerStarts.
    KitTest::CPlainEntity* start = new KitTest::CPlainEntity("start");
    Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(300, -200), start);
    Game::gContext.PlayerStarts = {start};
    mDrone->GetBody()->SetVelocity(Vector2(40, 0));
    mDrone->AddScore(500);
    // The restart also clears the velocity and the score set just above.
    Restart(70);
    EXPECT_EQ(mDrone->GetPos(), Vector2(300, -200));
    EXPECT_EQ(mDrone->GetPrevPos(), Vector2(300, -200));
    EXPECT_EQ(mDrone->GetVelocity(), Vector2(0, 0));
    EXPECT_EQ(mDrone->GetHealth(), 70);
    EXPECT_EQ(mDrone->GetScore()->Score, 0);
    EXPECT_TRUE(Ticking(mDrone));
    EXPECT_TRUE(mDrone->Update());
}

struct SDamageCase {
    int Health;
    int Amount;
    EGameState State;
    int HealthAfter;
    int Warnings;
    // A case names a sound only when it expects the full reaction: sound, blur and shake.
    const char* Sound; // null: no sound and no reaction at all
};

TEST_F(CompoundPlayerTest, DamageLowersHealthArmsWarningsAndPicksTheSoundByAmount)
{
    // The sound depends on the amount: 5 and 10 give damage1, 15 gives damage2, 30 gives damage3
    // and 50 gives damage4. Only 20 down to 10 arms the warnings, and 14 down to 9 does not. Zero
    // damage, or any state other than playing, does nothing.
    const SDamageCase cases[] = {
        {20, 10, EGS_Playing, 10, 5, "drone_damage1"},
        {14, 5, EGS_Playing, 9, 0, "drone_damage1"},
        {100, 15, EGS_Playing, 85, 0, "drone_damage2"},
        {100, 30, EGS_Playing, 70, 0, "drone_damage3"},
        {100, 50, EGS_Playing, 50, 0, "drone_damage4"},
        {100, 0, EGS_Playing, 100, 0, nullptr},
        {100, 40, EGS_WaitingForInput, 100, 0, nullptr},
        {100, 40, EGS_Finishing, 100, 0, nullptr},
    };
    for (const SDamageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "health " << c.Health << " damage " << c.Amount << " state " << c.State);
        Restart(c.Health);
        // Blur and shake are cleared for each case so that each reaction is measured on its own.
        Game::gContext.BlurAmount = 0.0f;
        gCamera.ShakeCountdown = 0;
        GameState = c.State;
        mDrone->Damage(c.Amount);
        EXPECT_EQ(mDrone->GetHealth(), c.HealthAfter);
        EXPECT_EQ(Core()->GetHealthWarnings(), c.Warnings);
        if (c.Sound) {
            ASSERT_EQ(mSounds.size(), 1u);
            EXPECT_EQ(mSounds[0].Name, c.Sound);
            EXPECT_EQ(mSounds[0].Group, 5);
            EXPECT_EQ(Game::gContext.BlurAmount, 0.001f);
            EXPECT_EQ(Game::gContext.BlurColor, 0x00FF0000u);
            EXPECT_EQ(gCamera.ShakeCountdown, 40);
        } else {
            EXPECT_TRUE(mSounds.empty());
            EXPECT_EQ(Game::gContext.BlurAmount, 0.0f);
            EXPECT_EQ(gCamera.ShakeCountdown, 0);
        }
    }
}

TEST_F(CompoundPlayerTest, LethalDamageDestroysTheDroneAndEndsTheLevelAsFailed)
{
    // Empty systems under the death names let the death effects create their particles.
    Particle::gSystems["player_death1"] = std::make_unique<Particle::CSystem>();
    Particle::gSystems["player_death2"] = std::make_unique<Particle::CSystem>();
    Restart(30);
    // 45 damage against 30 health leaves 0, not a negative value.
    mDrone->Damage(45);
    EXPECT_EQ(mDrone->GetHealth(), 0);
    EXPECT_EQ(CountDebris(), 6);
    // The death's frame, beside the rage's own emitter.
    const Particle::CSpaceFrame* frame = nullptr;
    // Keeps the last frame that has attachments; the death frame has two and is already released.
    for (const Particle::CSpaceFrame* candidate : Particle::gFrames)
        if (!candidate->Attachments.empty())
            frame = candidate;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Attachments.size(), 2u);
    EXPECT_TRUE(frame->Released);
    ASSERT_EQ(mSounds.size(), 1u);
    EXPECT_EQ(mSounds[0].Name, "player_death");
    EXPECT_EQ(mSounds[0].Group, 0);
    EXPECT_FALSE(Core()->GetAnimation(CUberPlayerComponent::kDrone)->Visible);
    EXPECT_EQ(GameState, EGS_Finishing);
    EXPECT_EQ(GameEndReason, EGER_Failed);
    EXPECT_EQ(GameEndValue, 1);
    // A death ends the level with end value 1 and a countdown of 30, and switches to the death
    // music.
    EXPECT_EQ(Game::gLevelEndCountdown, 30);
    EXPECT_EQ(gMusicIds.count("death"), 1u);
    EXPECT_EQ(gCurrentMusic, gMusicIds["death"]);

    // Dead is final for the level: no more damage, and kills count without points.
    GameState = EGS_Playing;
    mDrone->Damage(10);
    EXPECT_EQ(mSounds.size(), 1u);
    EXPECT_EQ(mDrone->OnCreeperKilled(true), 0);
    EXPECT_EQ(mDrone->OnMineKilled(true), 0);
    EXPECT_EQ(mDrone->GetScore()->Creepers, 1);
    EXPECT_EQ(mDrone->GetScore()->Mines, 1);
    EXPECT_TRUE(mDrone->Update());
}

TEST_F(CompoundPlayerTest, LeavingTheWorldByMoreThanTheMarginFailsTheLevelWithoutDeathEffects)
{
    const BBox world = Scene::GetWorldBounds();
    // 49 past the right edge of the world is still allowed, and 50 past it ends the level.
    mDrone->ResetPos(Vector2(world.maxX + 49.0f, 0));
    mDrone->Update();
    EXPECT_EQ(GameState, EGS_Playing);
    mDrone->ResetPos(Vector2(world.maxX + 50.0f, 0));
    mDrone->Update();
    EXPECT_EQ(GameState, EGS_Finishing);
    EXPECT_EQ(GameEndReason, EGER_Failed);
    // End value 2 and a countdown of 200 set this apart from a death, with no health loss, sound
    // or debris.
    EXPECT_EQ(GameEndValue, 2);
    EXPECT_EQ(Game::gLevelEndCountdown, 200);
    EXPECT_EQ(mDrone->GetHealth(), 100);
    EXPECT_TRUE(mSounds.empty());
    EXPECT_EQ(CountDebris(), 0);
}

TEST_F(CompoundPlayerTest, StarsWithinTheComboWindowScoreMoreAndSetTheBestCombo)
{
    mDrone->OnStarCollected();
    // 59 ticks is still inside the window: the second star gives 110, which fits 100 plus 10 for
    // each earlier star in the combo.
    Tick(59);
    mDrone->OnStarCollected();
    EXPECT_EQ(mDrone->GetScore()->Score, 210); // 100 + 110
    EXPECT_EQ(mDrone->GetScore()->Stars, 2);
    ASSERT_EQ(Played("bonus0").size(), 2u);
    EXPECT_EQ(Played("bonus0")[1].Group, 2);
    Tick(59);
    // The best combo is stored only when the window closes, on the 60th tick after the last star.
    EXPECT_EQ(mDrone->GetScore()->BestStarCombo, 0);
    Tick(1);
    EXPECT_EQ(mDrone->GetScore()->BestStarCombo, 2);
    mDrone->OnStarCollected();
    EXPECT_EQ(mDrone->GetScore()->Score, 310); // a new combo starts at 100
}

TEST_F(CompoundPlayerTest, KillsWithinTheComboWindowScoreMore)
{
    EXPECT_EQ(mDrone->OnCreeperKilled(true), 2000);
    // A second creeper gives 2100 and a mine as the third kill gives 1200, which fits 100 more for
    // each earlier kill. A kill without reward gives 0, so 2000 + 2100 + 1200 = 5300.
    EXPECT_EQ(mDrone->OnCreeperKilled(true), 2100);
    EXPECT_EQ(mDrone->OnMineKilled(true), 1200);
    EXPECT_EQ(mDrone->OnCreeperKilled(false), 0);
    EXPECT_EQ(mDrone->GetScore()->Score, 5300);
    Tick(500);
    // The best kill combo is stored once the window has passed.
    EXPECT_EQ(mDrone->GetScore()->BestKillCombo, 3);
    EXPECT_EQ(mDrone->OnCreeperKilled(true), 2000);
}

// Records the HUD calls of the core as text.
class CHudRecorder : public CBareGameShell {
public:
    void ShowStarCombo(int combo, int points) override { Add("star", combo, points); }
    void ShowKillCombo(int combo, int points) override { Add("kill", combo, points); }
    void ShowStarComboScore(int combo, int score) override { Add("star score", combo, score); }
    void ShowKillComboScore(int combo, int score) override { Add("kill score", combo, score); }
    void UpdateProgressHint() override { mCalls.push_back("progress"); }
    void Add(const char* what, int a, int b)
    {
        mCalls.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    std::vector<std::string> mCalls;
};

TEST_F(CompoundPlayerTest, CombosAndTheGoalProgressReachTheHud)
{
    CHudRecorder hud;
    // Held in an optional so the HUD can be removed partway through by reset.
    std::optional<Game::CShellScope> installed(std::in_place, hud);
    Game::gContext.Goal = Game::EGoal_Stars;
    mDrone->OnStarCollected();
    Tick(30);
    mDrone->OnStarCollected();
    Tick(60);
    mDrone->OnStarCollected(); // a single star shows no combo score
    Tick(60);
    // With the star goal, each star updates the progress before its combo line. The combo total is
    // shown after the window closes, and only for combos of more than one star.
    EXPECT_EQ(hud.mCalls, (std::vector<std::string>{"progress", "star 1 100", "progress", "star 2 210",
                                                    "star score 2 210", "progress", "star 1 100"}));

    hud.mCalls.clear();
    Game::gContext.Goal = Game::EGoal_Creepers;
    mDrone->OnCreeperKilled(true);
    mDrone->OnMineKilled(true);
    Tick(500);
    // With the creeper goal, only the creeper kill updates the progress. The mine raises the combo
    // to 2 with 1100 more, for 3100.
    EXPECT_EQ(hud.mCalls, (std::vector<std::string>{"progress", "kill 1 2000", "kill 2 3100", "kill score 2 3100"}));

    // Without a HUD the calls are skipped.
    installed.reset();
    mDrone->OnStarCollected();
    mDrone->OnCreeperKilled(true);
    Tick(500);
    // Without a HUD the scoring still runs: this is the fourth star of the test.
    EXPECT_EQ(mDrone->GetScore()->Stars, 4);
}

TEST_F(CompoundPlayerTest, TheArrowPointsAtTheNearestGoalTargetWhilePlaying)
{
    auto* far = new KitTest::CPlainEntity("far");
    auto* near = new KitTest::CPlainEntity("near");
    Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(900, 0), far);
    Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(0, -300), near);
    Animation::SInstance* arrow = Core()->GetAnimation(CUberPlayerComponent::kArrow);
    mDrone->Update();
    // With no goal targets the arrow stays hidden.
    EXPECT_FALSE(arrow->Visible);
    Game::gContext.GoalTargets = {far, near};
    mDrone->Update();
    EXPECT_TRUE(arrow->Visible);
    // It points at the nearer of the two targets, and its size is 60.
    EXPECT_EQ(Core()->GetArrow().Target, Vector2(0, -300));
    EXPECT_EQ(Core()->GetArrow().ArrowSize, 60.0f);
    GameState = EGS_WaitingForInput;
    mDrone->Update();
    // Outside the playing state the arrow is hidden again.
    EXPECT_FALSE(arrow->Visible);
}

} // namespace
