// Power-ups and health packs: the four kinds, the magnet's catch before the drone's touch, the berserk
// drone's refusal, the effect 40 ticks after the pickup, the time bonus, and packs that fly to a drone that
// misses health.
#include <cstdio>
#include <functional>

#include "pickup_fixture.h"
#include "space/foundation/localize.h"
#include "space/objects/bonus.h"
#include "space/objects/health_pack.h"

namespace {

using namespace PickupTest;

// Appended after the drone's own components: counts the power-up messages the drone was sent.
class CPowerSpy : public CComponent<CCompoundEntity> {
public:
    using CComponent::CComponent;
    // Records only the three power-up message ids and ignores every other message, so mMessages
    // lists, in order, exactly the effects the drone was sent.
    void OnMessage(int id, void*) override
    {
        if (id == PM_InvisibilityBonus || id == PM_BerserkBonus || id == PM_MagnetBonus)
            mMessages.push_back(id);
    }
    // Each test clears this itself; a case that expects one effect checks for exactly one entry.
    std::vector<int> mMessages;
};

// Builds bonuses and health packs through their real Load path instead of setting their fields by
// hand.
class BonusTest : public PickupFixture {
protected:
    template <class T>
    T* Load(Vector2 pos, const std::function<T*()>& create)
    {
        char element[128];
        // Writes a Lua table named Element whose transform is the identity rows followed by pos.x,
        // pos.y, 0, so the object loads at pos; %g prints 400.6 as "400.6".
        std::snprintf(element, sizeof element, "Element = { Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, %g, %g, 0 } }",
                      pos.x, pos.y);
        FoundationTest::RunLua(element);
        LuaConfig config;
        config.Open("Element");
        Scene::NamedWaiters waiters;
        LevelLoader::SLoadContext context{config, waiters};
        // The object must be created while Element is open, because Load reads it through the
        // context built on the open config.
        T* object = create();
        object->Load(context);
        config.Close();
        // Reset runs after the load, so the object starts from its loaded state; a later Reset
        // brings a taken bonus back to this same place.
        object->Reset();
        return object;
    }
    // A plain factory pointer converts to the std::function that Load takes.
    CBonus* AddBonus(Vector2 pos, CBonus* (*create)()) { return Load<CBonus>(pos, create); }
    CHealth* AddPack(Vector2 pos, bool big = true)
    {
        // Capturing big picks the pack size: the big one gives 30 health, and the small one gives
        // 10 and is named "helthpack_small".
        return Load<CHealth>(pos, [big] { return CHealth::Create(big); });
    }
    // Ticks until the magnet has caught the bonus (at most a few).
    void CatchAndTake(CBonus* bonus)
    {
        // Polls for at most five ticks and stops on the first tick the magnet holds the bonus; the
        // asserts then fail the test if it never did.
        for (int i = 0; i < 5 && !bonus->IsAttracted(); ++i)
            GameTicks(1);
        ASSERT_TRUE(bonus->IsAttracted());
        Touch(bonus, mDrone);
        ASSERT_TRUE(bonus->IsTaken());
    }
};

TEST_F(BonusTest, EachKindShowsItsAnimationAndReportsItsKindAndFlags)
{
    struct SCase {
        CBonus* (*Create)();
        int Kind;
        const char* Animation;
    };
    const SCase cases[] = {{CBonus::CreateTimeBonus, 1, "time_bonus"},
                           {CBonus::CreateInvisibilityBonus, 2, "invisibility"},
                           {CBonus::CreateBerserkBonus, 3, "berserk"},
                           {CBonus::CreateMagnetBonus, 4, "magnet_standby"}};
    for (const SCase& c : cases) {
        CBonus* bonus = AddBonus({400.6f, -300.2f}, c.Create);
        EXPECT_EQ(bonus->GetKind(), c.Kind);
        EXPECT_EQ(bonus->GetAnimation(0)->Definition, &Animation::AniDefs[c.Animation]) << c.Kind;
        // The position comes back floored on each axis: 400.6 gives 400 and -300.2 gives -301.
        EXPECT_EQ(bonus->GetPos(), Vector2(400, -301));
        EXPECT_EQ(bonus->GetBox(), BBox(-64, -64, 64, 64));
        EXPECT_EQ(static_cast<Physics::SBody*>(bonus->GetBody())->GetRadius(), 64.0f);
        EXPECT_EQ(bonus->GetTypeFlags(), 0x12u);
        bonus->SetSuspended(true);
        // Suspending changes the reported type flags.
        EXPECT_EQ(bonus->GetTypeFlags(), 0x20u);
        // Eased in over the first half of the pull.
        EXPECT_FLOAT_EQ(bonus->GetPull(0.25f), 0.25f);
        // The expected values fit (t / 0.5)^2 capped at 1: 0.25 gives 0.25, and 0.5 and 1.0 both
        // give 1.
        EXPECT_FLOAT_EQ(bonus->GetPull(0.5f), 1.0f);
        EXPECT_FLOAT_EQ(bonus->GetPull(1.0f), 1.0f);
        // Each case makes its own bonus, so each is deleted before the next case.
        delete bonus;
    }
}

TEST_F(BonusTest, ABonusTouchedBeforeTheMagnetPullsItStays)
{
    CBonus* bonus = AddBonus({1000, 0}, CBonus::CreateInvisibilityBonus);
    Touch(bonus, mDrone);
    EXPECT_FALSE(bonus->IsTaken());
    EXPECT_TRUE(static_cast<Physics::SBody*>(bonus->GetBody())->IsEnabled());
    // A bonus lying untouched is not on the tick list.
    EXPECT_FALSE(Ticking(bonus));
    // Once pulled, only the drone's touch takes it.
    EXPECT_TRUE(bonus->StartAttraction(2));
    // mPlayer is an entity other than the drone, so its touch does nothing even to a pulled bonus.
    Touch(bonus, mPlayer);
    EXPECT_FALSE(bonus->IsTaken());
    Touch(bonus, mDrone);
    EXPECT_TRUE(bonus->IsTaken());
    // The body is switched off once the bonus is taken, so it gets no further contacts.
    EXPECT_FALSE(static_cast<Physics::SBody*>(bonus->GetBody())->IsEnabled());
}

TEST_F(BonusTest, ABerserkDroneNeitherPullsNorTakesBonuses)
{
    // Both player globals point at the double, so the bonus reads the power mode this test sets on
    // it.
    gPlayer = mPlayer; // the double reports the power mode it is given
    gPlayerEntity = mPlayer;
    CBonus* pulled = AddBonus({1000, 0}, CBonus::CreateTimeBonus);
    // This one is pulled while the mode is still 0; the mode change below only blocks taking it.
    EXPECT_TRUE(pulled->StartAttraction(1));
    CBonus* lying = AddBonus({-1000, 0}, CBonus::CreateTimeBonus);
    // Mode 2 blocks both starting a pull and taking, while mode 1 blocks neither.
    mPlayer->mPowerMode = 2;
    EXPECT_FALSE(lying->StartAttraction(1));
    EXPECT_FALSE(lying->IsAttracted());
    Touch(pulled, mPlayer);
    EXPECT_FALSE(pulled->IsTaken());
    mPlayer->mPowerMode = 1; // enraged is no obstacle
    Touch(pulled, mPlayer);
    EXPECT_TRUE(pulled->IsTaken());
}

TEST_F(BonusTest, ASecondMagnetBonusIsNotPulledWhileTheFirstIsAccepted)
{
    CBonus* first = AddBonus({1000, 0}, CBonus::CreateMagnetBonus);
    CBonus* second = AddBonus({-1000, 0}, CBonus::CreateMagnetBonus);
    EXPECT_TRUE(first->StartAttraction(2));
    // The second magnet is refused while the first is accepted, and it stays unattracted.
    EXPECT_FALSE(second->StartAttraction(2));
    EXPECT_FALSE(second->IsAttracted());
}

TEST_F(BonusTest, ThePowerUpsEffectAndTextComeFortyTicksAfterThePickup)
{
    struct SCase {
        CBonus* (*Create)();
        const char* Text;
        int Message;
    };
    // Berserk last: a berserk drone pulls and takes no bonus.
    const SCase cases[] = {{CBonus::CreateMagnetBonus, "$$BONUS_MAGNET$$MAGNET", PM_MagnetBonus},
                           {CBonus::CreateInvisibilityBonus, "$$BONUS_INVISIBILITY$$INVISIBILITY", PM_InvisibilityBonus},
                           {CBonus::CreateBerserkBonus, "$$BONUS_BERSERK$$BERSERK", PM_BerserkBonus}};
    // As in a level, the bonuses tick before the drone, which was made after them; each waits out of play
    // until its turn.
    std::vector<CBonus*> bonuses;
    for (const SCase& c : cases) {
        bonuses.push_back(AddBonus({100, 0}, c.Create));
        bonuses.back()->SetSuspended(true);
    }
    // The drone is remade after the bonuses so that it ticks after them, and the globals then
    // point at the new drone.
    delete mDrone;
    mDrone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
    gPlayer = mDrone;
    gPlayerEntity = mDrone;
    mDrone->Reset();
    // The spy is appended after the drone's own components, so it sees each message after they do.
    CPowerSpy* spy = mDrone->AddComponent(std::make_unique<CPowerSpy>(mDrone));
    for (size_t i = 0; i < bonuses.size(); ++i) {
        const SCase& c = cases[i];
        SCOPED_TRACE(c.Text);
        CBonus* bonus = bonuses[i];
        // Only the current case's bonus is back in play; the others stay suspended.
        bonus->SetSuspended(false);
        spy->mMessages.clear();
        mHud.mGains.clear();
        CatchAndTake(bonus);
        // After the pickup the bonus keeps ticking to run its fade and its delayed effect.
        EXPECT_TRUE(Ticking(bonus));
        EXPECT_TRUE(mHud.mGains.empty());
        // After the pickup tick plus 39 more ticks nothing has reached the HUD or the drone,
        // although the alpha byte already shows the fade.
        GameTicks(39);
        EXPECT_TRUE(mHud.mGains.empty());
        EXPECT_TRUE(spy->mMessages.empty());
        EXPECT_NE(bonus->GetAnimation(0)->Color >> 24, 0xFFu); // fading
        GameTicks(1);
        // Through the string table (none here, so the text comes back whole).
        EXPECT_EQ(mHud.mGains, std::vector<std::string>{Localize(c.Text)});
        EXPECT_EQ(spy->mMessages, std::vector<int>{c.Message});
        // The fade ends at 90 ticks, with no second effect.
        GameTicks(50);
        EXPECT_FALSE(bonus->GetAnimation(0)->Visible);
        EXPECT_FALSE(Ticking(bonus));
        // Three more ticks show the effect fired only once.
        GameTicks(3);
        EXPECT_EQ(spy->mMessages.size(), 1u);
        // Suspended again so it cannot be caught during the next case.
        bonus->SetSuspended(true);
    }
}

TEST_F(BonusTest, TheTimeBonusShowsItsTextAndSoundAtThePickupAndNothingElse)
{
    CPowerSpy* spy = mDrone->AddComponent(std::make_unique<CPowerSpy>(mDrone));
    CBonus* bonus = AddBonus({100, 0}, CBonus::CreateTimeBonus);
    CatchAndTake(bonus);
    // Unlike the power-ups, the time bonus shows its text and plays its sound, in group 2, at the
    // pickup itself.
    EXPECT_EQ(mHud.mGains, std::vector<std::string>{"time time time..."});
    ASSERT_EQ(Played("time_bonus").size(), 1u);
    EXPECT_EQ(Played("time_bonus")[0].Group, 2);
    // 100 ticks later there is still a single HUD line and no power-up message.
    GameTicks(100);
    EXPECT_EQ(mHud.mGains.size(), 1u);
    EXPECT_TRUE(spy->mMessages.empty());
}

TEST_F(BonusTest, AResetLaysTheBonusBackAndMakesItAttractable)
{
    CBonus* bonus = AddBonus({100, 0}, CBonus::CreateBerserkBonus);
    CatchAndTake(bonus);
    GameTicks(10);
    // Reset runs in the middle of the fade, 10 ticks after the pickup.
    bonus->Reset();
    EXPECT_FALSE(bonus->IsTaken());
    EXPECT_TRUE(bonus->IsAttractable());
    EXPECT_FALSE(bonus->IsAttracted());
    EXPECT_EQ(bonus->GetPos(), Vector2(100, 0));
    // Full white at full alpha undoes the fade.
    EXPECT_EQ(bonus->GetAnimation(0)->Color, 0xFFFFFFFFu);
    EXPECT_TRUE(bonus->GetAnimation(0)->Visible);
    EXPECT_TRUE(static_cast<Physics::SBody*>(bonus->GetBody())->IsEnabled());
}

// ---- health packs ------------------------------------------------------------------------------------------

TEST_F(BonusTest, APackFliesOnlyWhileTheDroneMissesMoreThanThePacksOnTheirWay)
{
    struct SCase {
        int Health;
        bool FirstFlies;
        bool SecondFlies;
    };
    // A pack flies while the missing health is more than what is already on its way. With 80
    // health, 20 is missing: the first pack flies (20 > 0), making 30 pending, and the second
    // stays (20 is not > 30). With 60 health, 40 > 30, so both fly.
    for (const SCase& c : {SCase{80, true, false}, SCase{60, true, true}, SCase{100, false, false}}) {
        SCOPED_TRACE(c.Health);
        // Set before Reset, which takes the drone's starting health from the context.
        Game::gContext.InitialHealth = 100;
        mDrone->Reset();
        mDrone->Damage(100 - c.Health);
        ASSERT_EQ(mDrone->GetHealth(), c.Health);
        CHealth* first = AddPack({100, 0});
        CHealth* second = AddPack({-100, 0});
        EXPECT_EQ(first->GetAmount(), 30);
        Touch(first, mDrone);
        Touch(second, mDrone);
        EXPECT_EQ(first->GetState() == CHealth::eFlying, c.FirstFlies);
        EXPECT_EQ(second->GetState() == CHealth::eFlying, c.SecondFlies);
        // Each flying pack adds its 30 to the pending total.
        EXPECT_EQ(gPendingHealth, 30 * (c.FirstFlies + c.SecondFlies));
        EXPECT_EQ(Ticking(first), c.FirstFlies);
        delete first;
        delete second;
        // Deleting the packs takes their share back off the pending total, so the next case starts
        // at 0.
        EXPECT_EQ(gPendingHealth, 0);
    }
}

TEST_F(BonusTest, AFlyingPackReachesTheDroneAtHalfItsTimeAndGivesItsHealth)
{
    Game::gContext.InitialHealth = 100;
    mDrone->Reset();
    mDrone->Damage(20);
    mSounds.clear();
    CHealth* pack = AddPack({100, 0});
    Touch(pack, mDrone);
    // Within the drone's radius (50) once the ease-in passes half way: the 11th tick.
    GameTicks(10);
    EXPECT_FALSE(pack->IsTaken());
    EXPECT_TRUE(pack->GetAnimation(0)->Visible);
    GameTicks(1);
    EXPECT_TRUE(pack->IsTaken());
    EXPECT_FALSE(pack->GetAnimation(0)->Visible);
    // 80 + 30 is capped at 100.
    EXPECT_EQ(mDrone->GetHealth(), 100);
    EXPECT_EQ(gPendingHealth, 0);
    ASSERT_EQ(Played("helthpack_big").size(), 1u);
    EXPECT_EQ(Played("helthpack_big")[0].Group, 0);
    ASSERT_EQ(mHud.mStatus.size(), 1u);
    EXPECT_EQ(mHud.mStatus[0].Value, 30);
    // The HUD prefix goes through Localize just as the gain texts do.
    EXPECT_EQ(mHud.mStatus[0].Prefix, Localize("$$SHIELD_PLUS$$shield +"));
    // It rides with the drone until its time is up, then stays hidden where it was.
    GameTicks(18);
    EXPECT_TRUE(Ticking(pack));
    GameTicks(3);
    // By tick 32 it is done and off the tick list.
    EXPECT_EQ(pack->GetState(), CHealth::eDone);
    EXPECT_FALSE(Ticking(pack));
    EXPECT_EQ(pack->GetPos(), mDrone->GetPos());
    // A reset lays it back.
    pack->Reset();
    // Reset returns the pack to lying at its loaded place, visible and with its body on.
    EXPECT_EQ(pack->GetState(), CHealth::eLying);
    EXPECT_EQ(pack->GetPos(), Vector2(100, 0));
    EXPECT_TRUE(pack->GetAnimation(0)->Visible);
    EXPECT_TRUE(static_cast<Physics::SBody*>(pack->GetBody())->IsEnabled());
}

TEST_F(BonusTest, ThePullEasesInAndThePacksBoxStaysInsideTheLevel)
{
    struct SCase {
        float T;
        float K;
    };
    // The x gap between the two points is 100, so the x result is 100 times the factor: at 0.075
    // the factor is 0.25, which gives 25, and from 0.15 on it is 1.
    for (const SCase& c : {SCase{0, 0}, SCase{0.075f, 0.25f}, SCase{0.15f, 1}, SCase{0.3f, 1}})
        EXPECT_NEAR(HealthAdhesionPull({110, -40}, {10, 60}, c.T).x, 100 * c.K, 1e-3f) << c.T;
    // The small pack's 32 x 32 picture, 10 units from the right edge of the collision bounds.
    CHealth* pack = AddPack({2990, 0}, false);
    EXPECT_EQ(pack->GetName(), "helthpack_small");
    EXPECT_EQ(pack->GetAmount(), 10);
    // The box's right edge is cut from 16 to 10, because 2990 + 10 reaches the bound at 3000; the
    // body radius stays 60.
    EXPECT_EQ(pack->GetBox(), BBox(-16, -16, 10, 16));
    EXPECT_EQ(static_cast<Physics::SBody*>(pack->GetBody())->GetRadius(), 60.0f);
}

} // namespace
