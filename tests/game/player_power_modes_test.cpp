// The drone's shield flash, rage, berserk and invisibility, driven through the drone's messages.
#include <cmath>

#include "framework/sound/music_interface.h"
#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/flow/music_selection.h"
#include "space/flow/player_profile.h"
#include "space/objects/compound_player.h"
#include "space/foundation/tweak_value.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_power_modes.h"
#include "space/world/particle.h"
#include "support/game/run_state_resets.h"

namespace {

using namespace LevelObjectTest;

// Appended after the drone's components: keeps the envelopes and rage changes it is told about.
class CPowerSpy : public CComponent<CCompoundEntity> {
public:
    using CComponent::CComponent;
    // Each payload is copied by value into a vector, so the test can inspect a message after the
    // sender's stack object is gone; any other id is ignored.
    void OnMessage(int id, void* payload) override
    {
        if (id == PM_AddSpeedEnvelope)
            mAdded.push_back(*static_cast<const SSpeedEnvelopeMsg*>(payload));
        if (id == PM_RemoveSpeedEnvelope)
            mRemoved.push_back(*static_cast<const SRemoveSpeedEnvelopeMsg*>(payload));
        if (id == PM_RageChanged)
            mRageChanges.push_back(*static_cast<const bool*>(payload));
    }
    // Kept in order of arrival; a test clears it when envelopes added by earlier steps, such as
    // the berserk bonus itself, would get in the way.
    std::vector<SSpeedEnvelopeMsg> mAdded;
    std::vector<SRemoveSpeedEnvelopeMsg> mRemoved;
    std::vector<bool> mRageChanges;
};

// A hostile the berserk drone can dash at.
class CHostile : public Scene::CEntity {
public:
    CHostile() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    unsigned GetTypeFlags() const override { return 0x4u; }
};

class PowerModesTest : public LevelObjectFixture {
protected:
    // Animation definitions are registered before the drone is created, and the globals are reset
    // first, so that Create and Reset see a playing game. InitialHealth 100 is the health the
    // berserk test compares against.
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        AddDroneAnimations();
        // With 16 frames a quarter turn is 4 frames, which is how the shield test's direction (1,
        // 0) lands on frame 12.
        AnimationTest::AddLoadedDef("shield", 16);
        AnimationTest::AddLoadedDef("shield_berserk", 16);
        AnimationTest::AddLoadedDef("dron_rage", 12);
        MusicSelection::SetInterface(&mMusic);
        Game::gContext = Game::SContext();
        Game::gContext.InitialHealth = 100;
        // The help test switches this to "main_menu" to show that nothing is recorded there.
        Game::gContext.LevelName = "level1";
        GameState = EGS_Playing;
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        mDrone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
        mDrone->Reset();
        // The spy is added after the first Reset, so it misses that Reset's messages. Later Reset
        // calls in the tests do reach it.
        mSpy = mDrone->AddComponent(std::make_unique<CPowerSpy>(mDrone));
        mRage = mDrone->FindComponent<CRage>();
        mBerserk = mDrone->FindComponent<CBerserk>();
        mInvisibility = mDrone->FindComponent<CInvisibility>();
        // Cleared so that sounds made while the drone was built do not count towards any test's
        // totals.
        mSounds.clear();
    }
    // Every global a test may change is restored: the game state, the context, the tweaks changed
    // by the rage tests, and the profile tables. The particle systems are cleared only after the
    // fixture's TearDown, because the drone releases its emitter there.
    void TearDown() override
    {
        GameState = EGS_WaitingForInput;
        Game::gContext = Game::SContext();
        gPowerModeTweaks = SPowerModeTweaks();
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        LevelObjectFixture::TearDown(); // the drone gives up its rage emitter here
        Particle::DeleteReleasedFrames();
        Particle::ClearSystems();
        MusicSelection::SetInterface(nullptr);
        MusicSelection::Reset();
    }

    // One tick of one component, as the drone's update hands it.
    static void Tick(CComponent<CCompoundEntity>* component, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            // The component may write to this flag, but the test ignores what it writes.
            bool keep = false;
            component->OnMessage(PM_Update, &keep);
        }
    }
    void Send(int id)
    {
        char scratch = 0;
        mDrone->Broadcast(id, &scratch);
    }
    // Stars until the rage crosses the threshold; the number of stars.
    int Enrage()
    {
        // The cap of 100 makes the loop end if the rage never crosses the threshold. With the
        // default tweaks the rage test expects 16 stars.
        int stars = 0;
        while (!mRage->IsEnraged() && stars < 100) {
            mDrone->OnStarCollected();
            ++stars;
        }
        return stars;
    }
    int SoundsNamed(const std::string& name, int group) const
    {
        int count = 0;
        // The bool is added as 0 or 1. A record counts only when both its name and its group
        // match.
        for (const auto& record : mSounds)
            count += record.Name == name && record.Group == group;
        return count;
    }
    void Collide(Vector2 normal, bool hard = true)
    {
        // The collision is placed at the drone's own position, with the given normal.
        SPlayerCollision collision{mDrone->GetPos(), normal, 0, hard};
        mDrone->Broadcast(PM_Collision, &collision);
    }
    SAnimationLook DroneLook()
    {
        SAnimationLook look;
        // The name is seeded with "dron"; components may overwrite it, for example to "dron_rage"
        // while enraged.
        look.Name = "dron";
        mDrone->Broadcast(PM_DroneLook, &look);
        return look;
    }

    Kit::MusicInterface mMusic;
    CCompoundPlayer* mDrone = nullptr;
    CPowerSpy* mSpy = nullptr;
    CRage* mRage = nullptr;
    CBerserk* mBerserk = nullptr;
    CInvisibility* mInvisibility = nullptr;
};

TEST_F(PowerModesTest, ShieldFlashesOnTheHitSideAndFadesOver33Ticks)
{
    auto* shield = mDrone->FindComponent<CShield>();
    EXPECT_FALSE(shield->GetInstance().Visible);
    // Hit from the right: the shield faces the wall, direction (1, 0), a quarter short of a full turn.
    Collide(Vector2(-1, 0));
    Tick(shield);
    const Animation::SInstance& instance = shield->GetInstance();
    EXPECT_TRUE(instance.Visible);
    EXPECT_EQ(instance.Frame, 12);
    // Alpha is the remaining ticks × 254 / 33 + 1. With 33 left that is 254 + 1 = 255, so the
    // colour starts as opaque white.
    EXPECT_EQ(instance.Color, ((33u * 254 / 33 + 1) << 24) + 0x00FFFFFFu);
    Tick(shield, 32);
    EXPECT_TRUE(shield->GetInstance().Visible);
    // After 32 more ticks, 1 tick is left: 254 / 33 + 1 = 7 + 1 = 8.
    EXPECT_EQ(shield->GetInstance().Color >> 24, 254u / 33 + 1);
    Tick(shield);
    EXPECT_FALSE(shield->GetInstance().Visible);
}

TEST_F(PowerModesTest, StarCrossingTheThresholdAddsTheRageDurationAndStartsTheRage)
{
    // With the default cap the crossing star's 2.5 bonus would be clipped. A cap of 10 lets the
    // test check the whole sum.
    gPowerModeTweaks.MaxRage = 10.0f; // room above the threshold to see the whole addition
    const int stars = Enrage();
    EXPECT_EQ(stars, 16);
    // The plain gains of the stars before, then the one that crossed plus 5 s x 0.5 a second.
    float expected = 0.0f;
    for (int i = 0; i < stars; ++i)
        expected += 0.3f / (expected + 1.0f);
    EXPECT_NEAR(mRage->GetRage().Rage, expected + 2.5f, 1e-4f);
    EXPECT_EQ(mDrone->GetPowerMode(), 1);
    EXPECT_EQ(mDrone->GetDamage(nullptr), 1000);
    EXPECT_EQ(SoundsNamed("rage", 5), 1);
    ASSERT_EQ(mSpy->mAdded.size(), 1u);
    EXPECT_EQ(mSpy->mAdded[0].Channel, 10);
    EXPECT_EQ(mSpy->mAdded[0].Source, mRage);
    EXPECT_EQ(mSpy->mAdded[0].Envelope.Amount, 3.0f);
    EXPECT_EQ(mSpy->mAdded[0].Envelope.Attack, 0.1f);
    EXPECT_EQ(mSpy->mAdded[0].Envelope.Hold, 1.0f);
    EXPECT_EQ(mSpy->mAdded[0].Envelope.Release, 0.3f);
    EXPECT_EQ(mSpy->mRageChanges, std::vector<bool>{true});

    // Already enraged: a star adds the plain gain only, capped.
    const float before = mRage->GetRage().Rage;
    mDrone->OnStarCollected();
    EXPECT_NEAR(mRage->GetRage().Rage, before + 0.3f / (before + 1.0f), 1e-5f);
    EXPECT_EQ(SoundsNamed("rage", 5), 1);
    // Lowering the cap below the current rage makes the next star clamp it to exactly 3.0.
    gPowerModeTweaks.MaxRage = 3.0f;
    mDrone->OnStarCollected();
    EXPECT_EQ(mRage->GetRage().Rage, 3.0f);
}

TEST_F(PowerModesTest, RageWarnsEachSecondOfTheLastFiveAfterAQuietStartThenFadesAndEnds)
{
    gPowerModeTweaks.MaxRage = 10.0f;
    Enrage();
    mSounds.clear();
    int ticks = 0;
    // The 10000-tick limit stops the loop if the rage never ends.
    while (mRage->IsEnraged() && ticks < 10000) {
        Tick(mRage);
        ++ticks;
    }
    // These extra ticks after the end check that no second fade sound or rage change follows.
    Tick(mRage, 5);
    // About 5.03 s of rage: the whole seconds 4 and 3 pass within the first 150 quiet ticks, then 2, 1, 0 warn.
    EXPECT_EQ(SoundsNamed("rage_warning", 5), 3);
    EXPECT_EQ(SoundsNamed("rage_fade", 5), 1);
    EXPECT_EQ(mSpy->mRageChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(mDrone->GetPowerMode(), 0);
}

TEST_F(PowerModesTest, RageHoldsWhileBerserkAndWhileTheLevelFinishes)
{
    Enrage();
    const float rage = mRage->GetRage().Rage;
    // While the level finishes, the rage does not decay.
    GameState = EGS_Finishing;
    Tick(mRage, 50);
    EXPECT_EQ(mRage->GetRage().Rage, rage);
    GameState = EGS_Playing;
    mDrone->OnBerserkBonus();
    Tick(mRage, 50);
    EXPECT_EQ(mRage->GetRage().Rage, rage);
    // Berserk ends on its 2000th tick, as the berserk test shows. After that, one tick of rage
    // decay lowers the value.
    Tick(mBerserk, 2000);
    Tick(mRage);
    EXPECT_LT(mRage->GetRage().Rage, rage);
}

TEST_F(PowerModesTest, EnragedHelpIsShownOncePerProfileAndNeverOnTheMenuLevel)
{
    PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Ann"));
    Game::gContext.LevelName = "main_menu";
    Enrage();
    EXPECT_FALSE(PlayerProfile::GetActiveUser().User->Enraged);

    Game::gContext.LevelName = "level1";
    // Reset clears the rage so that Enrage crosses the threshold again, this time on a level other
    // than the menu.
    mDrone->Reset();
    Enrage();
    EXPECT_TRUE(PlayerProfile::GetActiveUser().User->Enraged);

    // Without a profile nothing is recorded and nothing fails.
    PlayerProfile::CreateTables();
    PlayerProfile::LastActive = -1;
    mDrone->Reset();
    Enrage();
    EXPECT_TRUE(mRage->IsEnraged());
}

TEST_F(PowerModesTest, TrailColourFollowsTheRageAndACapAtTheThresholdCountsAsFull)
{
    struct SCase {
        float MaxRage;
        int Stars;
        uint32_t Color;
        bool RageTrail;
    };
    const SCase cases[] = {
        {3.0f, 0, 0xFFFFFFFFu, false},     // no rage: the first colour
        {3.0f, 100, 0xFFFF0000u, true},    // at the cap: the last rage colour
        {2.3f, 100, 0xFFFF0000u, true},    // a cap lowered to the threshold leaves no span: full
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << c.MaxRage << " stars " << c.Stars);
        // The high cap lets the stars be collected before each case's own cap is applied.
        gPowerModeTweaks.MaxRage = 10.0f;
        mDrone->Reset();
        for (int i = 0; i < c.Stars; ++i)
            mDrone->OnStarCollected();
        gPowerModeTweaks.MaxRage = c.MaxRage; // as the tweak window may change it while the drone is enraged
        STrailLook look;
        mRage->OnMessage(PM_TrailLook, &look);
        EXPECT_EQ(look.Color, c.Color);
        EXPECT_EQ(look.RageTrail, c.RageTrail);
        // The rage writes its colour with priority 0.
        EXPECT_EQ(look.Priority, 0);
    }
    // A writer of a higher priority keeps its colour.
    STrailLook linked;
    // This is higher than the rage's priority 0, so the rage leaves the colour untouched.
    linked.Priority = 1;
    linked.Color = 0xFF123456u;
    mRage->OnMessage(PM_TrailLook, &linked);
    EXPECT_EQ(linked.Color, 0xFF123456u);
}

TEST_F(PowerModesTest, RageDecreaseRefusesZeroFromTheTweakFiles)
{
    // FromString("0") returns false and leaves the value at 0.5. Any change made here is undone by
    // TearDown, which resets the tweaks.
    RegisterObjectTweaks(); // a key registered already keeps its first value
    auto& registry = TweakRegistry();
    const auto found = registry.find("RageDecrease");
    ASSERT_NE(found, registry.end());
    EXPECT_FALSE(found->second->FromString("0"));
    EXPECT_EQ(gPowerModeTweaks.RageDecrease, 0.5f);
    EXPECT_TRUE(found->second->FromString("0.25"));
    EXPECT_EQ(gPowerModeTweaks.RageDecrease, 0.25f);
}

TEST_F(PowerModesTest, BerserkIgnoresDamageBelow1000AndReportsModeTwoEvenWhenEnraged)
{
    Enrage();
    mDrone->OnBerserkBonus();
    // Berserk reports mode 2 even though the drone is also enraged (mode 1).
    EXPECT_EQ(mDrone->GetPowerMode(), 2);
    EXPECT_EQ(SoundsNamed("berserk_begin", 5), 1);
    // Damage of 999 leaves the health at 100. Damage of 1000 takes all 100 at once.
    mDrone->Damage(999);
    EXPECT_EQ(mDrone->GetHealth(), 100);
    mDrone->Damage(1000);
    EXPECT_EQ(mDrone->GetHealth(), 0);
}

TEST_F(PowerModesTest, BerserkLooksWinOverTheRageButKeepTheDroneName)
{
    Enrage();
    EXPECT_EQ(DroneLook().Name, "dron_rage");
    mDrone->OnBerserkBonus();
    // The drone is given a velocity, and the look then still keeps the plain "dron" name while
    // berserk.
    mDrone->GetBody()->SetVelocity(Vector2(100, 0));
    EXPECT_EQ(DroneLook().Name, "dron");

    STrailLook trail;
    mDrone->Broadcast(PM_TrailLook, &trail);
    EXPECT_EQ(trail.Color, 0xFFFF0000u);
    SLinkLookMsg link;
    mDrone->Broadcast(PM_LinkLook, &link);
    EXPECT_EQ(link.PlayerColor, 0xFFFF0000u);
    EXPECT_EQ(link.StickPointColor, 0xFFFFFFFFu);
    // The dot colour starts opaque white with Set false. Berserk sets it to 0xFF0000, which has no
    // alpha byte, unlike the trail and link colours.
    SDotLookMsg dots{0xFFFFFFFFu, false};
    mDrone->Broadcast(PM_DotLook, &dots);
    EXPECT_TRUE(dots.Set);
    EXPECT_EQ(dots.Color, 0xFF0000u);
    SAnimationLook shield;
    shield.FrameCount = 16;
    shield.Name = "shield";
    mDrone->Broadcast(PM_ShieldLook, &shield);
    EXPECT_EQ(shield.Name, "shield_berserk");
    EXPECT_TRUE(shield.Visible);
    EXPECT_EQ(static_cast<uint32_t>(shield.Color), 0xC8FFFFFFu); // alpha 200 without a recent hit
}

TEST_F(PowerModesTest, BerserkEndsWithSoundAndGlidesBackToNormalSpeed)
{
    mDrone->OnBerserkBonus();
    float factor = 1.0f;
    mBerserk->OnMessage(PM_SpeedFactor, &factor);
    // While berserk, the speed factor is 4.
    EXPECT_EQ(factor, 4.0f);
    Tick(mBerserk, 1999);
    EXPECT_TRUE(mBerserk->IsBerserk());
    Tick(mBerserk);
    EXPECT_FALSE(mBerserk->IsBerserk());
    EXPECT_EQ(SoundsNamed("berserk_end", 5), 1);
    factor = 1.0f;
    mBerserk->OnMessage(PM_SpeedFactor, &factor);
    // The glide back lasts 200 ticks and is linear. With 100 ticks left the factor is 1 + 3 × 100
    // / 200 = 2.5, and with 0 left it is 1.0.
    EXPECT_EQ(factor, 4.0f); // 200 ticks of glide left
    Tick(mBerserk, 100);
    factor = 1.0f;
    mBerserk->OnMessage(PM_SpeedFactor, &factor);
    EXPECT_FLOAT_EQ(factor, 2.5f);
    Tick(mBerserk, 100);
    factor = 1.0f;
    mBerserk->OnMessage(PM_SpeedFactor, &factor);
    EXPECT_EQ(factor, 1.0f);
}

TEST_F(PowerModesTest, DashTargetsTheHostileAheadAndEndsAtACollisionOrALink)
{
    auto* ahead = new CHostile();
    // The drone moves along +x at (0, 0). The hostile at (200, 60) lies ahead of it and the one at
    // (-150, 0) behind it, so only the first can be picked.
    Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(200, 60), ahead);
    auto* behind = new CHostile();
    Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(-150, 0), behind);
    mDrone->GetBody()->SetVelocity(Vector2(300, 0));
    mDrone->OnBerserkBonus();
    // This clears the speed-factor envelopes from the bonus, so the dash's envelope is the only
    // one left.
    mSpy->mAdded.clear();

    Tick(mBerserk, 50); // the start waits 50 ticks
    EXPECT_EQ(mBerserk->GetAttackTarget(), nullptr);
    Tick(mBerserk);
    EXPECT_EQ(mBerserk->GetAttackTarget(), ahead);
    const Vector2 v = mDrone->GetBody()->GetVelocity();
    EXPECT_NEAR(v.Length(), 300.0f, 0.01f);
    // The velocity is turned towards the target but keeps its speed. Its slope equals the target's
    // offset, 60 / 200 = 0.3.
    EXPECT_NEAR(v.y / v.x, 60.0f / 200.0f, 1e-4f);
    EXPECT_EQ(SoundsNamed("berserk_attack", 5), 1);
    ASSERT_EQ(mSpy->mAdded.size(), 1u);
    EXPECT_EQ(mSpy->mAdded[0].Channel, 30);
    EXPECT_EQ(mSpy->mAdded[0].Envelope.Amount, 20000.0f);

    // A collision ends the dash; the next may come 15 ticks later.
    Collide(Vector2(-1, 0));
    EXPECT_EQ(mBerserk->GetAttackTarget(), nullptr);
    ASSERT_EQ(mSpy->mRemoved.size(), 1u);
    EXPECT_EQ(mSpy->mRemoved[0].Channel, 30);
    // The velocity is restored so that, when the wait is over, the next target search sees the
    // hostile ahead again.
    mDrone->GetBody()->SetVelocity(Vector2(300, 0));
    Tick(mBerserk, 15);
    EXPECT_EQ(mBerserk->GetAttackTarget(), nullptr);
    Tick(mBerserk);
    EXPECT_EQ(mBerserk->GetAttackTarget(), ahead);

    // Linking ends the dash's boost at once, and no dash starts while linked.
    mBerserk->OnMessage(PM_LinkChanged, ahead);
    EXPECT_EQ(mSpy->mRemoved.size(), 2u);
    mSounds.clear();
    Tick(mBerserk, 200);
    EXPECT_EQ(SoundsNamed("berserk_attack", 5), 0);
}

TEST_F(PowerModesTest, ANewDashWaits100TicksAfterThePreviousOneBegan)
{
    auto* ahead = new CHostile();
    Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(200, 0), ahead);
    mDrone->GetBody()->SetVelocity(Vector2(300, 0));
    mDrone->OnBerserkBonus();
    // The first dash starts on the 51st tick, after the 50-tick wait.
    Tick(mBerserk, 51);
    EXPECT_EQ(SoundsNamed("berserk_attack", 5), 1);
    // No collision ends this dash. Even so, no new dash starts during the 100 ticks that follow.
    Tick(mBerserk, 100);
    EXPECT_EQ(SoundsNamed("berserk_attack", 5), 1);
    // The second dash starts on the 152nd tick.
    Tick(mBerserk);
    EXPECT_EQ(SoundsNamed("berserk_attack", 5), 2);
}

TEST_F(PowerModesTest, InvisibilityBlinksAtTheEndAndTakesANewBonusOnlyAfterItsEndSound)
{
    auto* first = new CHostile();
    auto* second = new CHostile();
    Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(0, 0), first);
    Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(0, 0), second);
    // Kind 2 is accepted again from the same entity, but not from a second one. Kind 3 is accepted
    // regardless.
    EXPECT_TRUE(mDrone->AcceptPickup(2, first));
    EXPECT_TRUE(mDrone->AcceptPickup(2, first));
    EXPECT_FALSE(mDrone->AcceptPickup(2, second));
    EXPECT_TRUE(mDrone->AcceptPickup(3, second)); // another kind is not this one's business

    mDrone->OnInvisibilityBonus();
    EXPECT_TRUE(mDrone->IsInvisible());
    EXPECT_EQ(SoundsNamed("invis_start", 0), 1);
    ASSERT_EQ(SoundsNamed("invis_loop", 0), 1);
    EXPECT_TRUE(mSounds.back().Looping);

    Tick(mInvisibility, 30); // the fade to translucent
    EXPECT_EQ(static_cast<uint32_t>(DroneLook().Color) >> 24, 77u); // 0.3 x 255, rounded
    // That makes 790 ticks so far. The end sound has not played, and the second entity's kind-2
    // pickup is still refused.
    Tick(mInvisibility, 760); // 2.1 s left
    EXPECT_EQ(SoundsNamed("invis_end", 0), 0);
    EXPECT_FALSE(mDrone->AcceptPickup(2, second));
    // Within the next 20 ticks the end sound plays. From then on the refused pickup is accepted,
    // although the drone stays invisible.
    Tick(mInvisibility, 20);
    EXPECT_EQ(SoundsNamed("invis_end", 0), 1);
    EXPECT_TRUE(mDrone->AcceptPickup(2, second));

    // Blinking: fully opaque and translucent moments alternate.
    bool sawOpaque = false;
    bool sawTranslucent = false;
    for (int i = 0; i < 20; ++i) {
        Tick(mInvisibility);
        // The top byte of the look's colour is its alpha.
        const uint32_t alpha = static_cast<uint32_t>(DroneLook().Color) >> 24;
        sawOpaque |= alpha == 255;
        sawTranslucent |= alpha < 128;
    }
    EXPECT_TRUE(sawOpaque);
    EXPECT_TRUE(sawTranslucent);
    // After 1030 ticks in all, the invisibility is over.
    Tick(mInvisibility, 200);
    EXPECT_FALSE(mDrone->IsInvisible());
    // -1 has every bit set, the same opaque white the other looks compare as 0xFFFFFFFF.
    EXPECT_EQ(DroneLook().Color, -1);
}

} // namespace
