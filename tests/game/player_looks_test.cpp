// The fading sprite trail, and the drone's ramp glow, camera follow point and rage dots.
#include "framework/sound/music_interface.h"
#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/flow/music_selection.h"
#include "space/objects/compound_player.h"
#include "space/objects/fading_trail.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/player_looks.h"
#include "space/objects/player_power_modes.h"
#include "space/world/particle.h"
#include "support/game/run_state_resets.h"
#include "world/world_test_util.h"

namespace {

using namespace LevelObjectTest;

// ---- fading trail ----------------------------------------------------------------------------------------

TEST(FadingTrailTest, RateZeroAddsNothingWhileSpritesKeepFadingAndMoving)
{
    CFadingTrail trail;
    trail.Init("rage_dot");
    trail.Restart(Vector2(0, 0));
    // 100 sprites a second for one tick: one sprite, at the last point, drifting by offset x scale.
    trail.Emit(Vector2(10, 0), Vector2(0, 0), 0.5f, 1.0f, SColor(0xFF00FF00u), 100.0f, -1);
    ASSERT_EQ(trail.GetCount(), 1);
    const CFadingTrail::STrailSprite first = trail.GetSprite(0);
    EXPECT_EQ(first.Position, Vector2(0, 0)); // born at t = 0, moved by the zero velocity of the restart
    EXPECT_NEAR(first.Alpha, 1.0f - 0.0057f, 1e-6f);

    trail.Emit(Vector2(10, 0), Vector2(0, 0), 0.5f, 1.0f, SColor(0xFF00FF00u), 0.0f, -1);
    trail.Emit(Vector2(10, 0), Vector2(0, 0), 0.5f, 1.0f, SColor(0xFF00FF00u), 0.0f, -1);
    ASSERT_EQ(trail.GetCount(), 1);
    EXPECT_NEAR(trail.GetSprite(0).Alpha, 1.0f - 3 * 0.0057f, 1e-5f);

    // Every sprite is gone once its alpha runs out, about 176 ticks after its birth.
    for (int i = 0; i < 180; ++i)
        trail.Emit(Vector2(10, 0), Vector2(0, 0), 0.5f, 1.0f, SColor(0xFF00FF00u), 0.0f, -1);
    EXPECT_EQ(trail.GetCount(), 0);
}

TEST(FadingTrailTest, AFullRingKeepsTheNewest256Sprites)
{
    CFadingTrail trail;
    trail.Init("rage_dot");
    trail.Restart(Vector2(0, 0));
    // 10000 a second is 100 a tick: the ring overflows in the third tick.
    for (int i = 0; i < 3; ++i)
        trail.Emit(Vector2(0, 0), Vector2(static_cast<float>(i + 1), 0), 0.0f, 1.0f, SColor(0xFFFFFFFFu), 10000.0f, 1);
    ASSERT_EQ(trail.GetCount(), CFadingTrail::kMaxSprites);
    // The oldest left are from the first tick's end; the newest from the third tick's end.
    EXPECT_GT(trail.GetSprite(0).Alpha, 1.0f - 3 * 0.0057f - 1e-6f);
    EXPECT_NEAR(trail.GetSprite(255).Position.x, 2.0f + 0.99f, 0.02f);
}

TEST(FadingTrailTest, DrawsEachSideInItsOwnPassTintedWithTheFadedAlpha)
{
    WorldTest::ScopedImages images;
    images.Add("rage_dot", 8, 8);
    WorldTest::DrawLog screen;
    CFadingTrail trail;
    trail.Init("rage_dot");
    trail.Restart(Vector2(100, 50));
    trail.Emit(Vector2(0, 0), Vector2(100, 50), 0.0f, 0.5f, SColor(0xFF102030u), 100.0f, 1);   // back
    trail.Emit(Vector2(0, 0), Vector2(100, 50), 0.0f, 0.0f, SColor(0xFF102030u), 100.0f, -1);  // faded out
    trail.Emit(Vector2(0, 0), Vector2(100, 50), 0.0f, 1.0f, SColor(0xFF405060u), 100.0f, 0);   // front
    const Animation::SDrawContext context{Vector2(100, 50), 400.0f, 300.0f, &screen.Context()};

    // Each sprite has lost 0.0057 of its alpha a tick since its birth.
    float newest = 1.0f;
    newest -= 0.0057f;
    float oldest = newest;
    oldest -= 0.0057f;
    oldest -= 0.0057f;
    trail.DrawFront(context);
    ASSERT_EQ(screen.mDraws.size(), 1u);
    EXPECT_EQ(screen.mDraws[0].X, 400 - 4);
    EXPECT_EQ(screen.mDraws[0].Y, 300 - 4);
    EXPECT_EQ(screen.mDraws[0].Color, Kit::Color(0x40, 0x50, 0x60, static_cast<int>(newest * 255.0f * 1.0f)));

    screen.mDraws.clear();
    trail.DrawBack(context);
    ASSERT_EQ(screen.mDraws.size(), 1u);
    EXPECT_EQ(screen.mDraws[0].Color,
              Kit::Color(0x10, 0x20, 0x30, static_cast<int>(oldest * 255.0f * 0.5f)));
    EXPECT_FALSE(screen.Context().mColorizeImages);
}

// ---- drone fixture -----------------------------------------------------------------------------------------

// A piece of a ramp chain, found by the scene under its type.
class CRampPiece : public Scene::CEntity, public IRampPiece {
public:
    explicit CRampPiece(unsigned type) : Scene::CEntity(false), mType(type) {}
    bool Update() override { return false; }
    unsigned GetTypeFlags() const override { return mType; }
    void SetGlow(int alpha) override { mGlow = alpha; }
    IRampPiece* GetNext() override { return mNext; }
    IRampPiece* GetPrev() override { return mPrev; }

    unsigned mType;
    int mGlow = -1;
    CRampPiece* mNext = nullptr;
    CRampPiece* mPrev = nullptr;
};

// An entity of a ramp type that is no ramp piece.
class CNotARamp : public Scene::CEntity {
public:
    CNotARamp() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    unsigned GetTypeFlags() const override { return 0x2000u; }
};

// Sets the dot look while switched on, as rage and berserk do.
class CDotSetter : public CComponent<CCompoundEntity> {
public:
    using CComponent::CComponent;
    void OnMessage(int id, void* payload) override
    {
        if (id == PM_DotLook && mOn) {
            auto& look = *static_cast<SDotLookMsg*>(payload);
            look.Color = 0x00FF0000u;
            look.Set = true;
        }
    }
    bool mOn = false;
};

class DroneLooksTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        AddDroneAnimations();
        AnimationTest::AddLoadedDef("shield", 16);
        MusicSelection::SetInterface(&mMusic);
        Game::gContext = Game::SContext();
        Game::gContext.InitialHealth = 100;
        GameState = EGS_Playing;
        mDrone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
        mDrone->Reset();
        mGlow = mDrone->FindComponent<CRampGlow>();
        mCamera = mDrone->FindComponent<CCameraModifier>();
        mDots = mDrone->FindComponent<CPowerDots>();
    }
    void TearDown() override
    {
        GameState = EGS_WaitingForInput;
        Game::gContext = Game::SContext();
        LevelObjectFixture::TearDown(); // the drone gives up its rage emitter here
        Particle::DeleteReleasedFrames();
        Particle::ClearSystems();
        MusicSelection::SetInterface(nullptr);
        MusicSelection::Reset();
    }

    static void Tick(CComponent<CCompoundEntity>* component, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            bool keep = false;
            component->OnMessage(PM_Update, &keep);
        }
    }
    // A chain of pieces 10 units apart along x, centred on the drone at the origin.
    std::vector<CRampPiece*> MakeChain(unsigned type, int count)
    {
        std::vector<CRampPiece*> chain;
        for (int i = 0; i < count; ++i) {
            auto* piece = new CRampPiece(type);
            Scene::AddEntity(BBox(-5, -5, 5, 5), Vector2(static_cast<float>((i - count / 2) * 10), 0), piece);
            if (!chain.empty()) {
                chain.back()->mNext = piece;
                piece->mPrev = chain.back();
            }
            chain.push_back(piece);
        }
        return chain;
    }
    // The maximum of each lit piece's entry, by the piece's place in the chain; 0 for an unlit one.
    std::vector<float> Maxima(const std::vector<CRampPiece*>& chain) const
    {
        std::vector<float> out(chain.size(), 0.0f);
        for (int i = 0; i < mGlow->GetCount(); ++i)
            for (size_t p = 0; p < chain.size(); ++p)
                if (mGlow->GetEntry(i).Piece == chain[p])
                    out[p] = mGlow->GetEntry(i).Max;
        return out;
    }

    Kit::MusicInterface mMusic;
    CCompoundPlayer* mDrone = nullptr;
    CRampGlow* mGlow = nullptr;
    CCameraModifier* mCamera = nullptr;
    CPowerDots* mDots = nullptr;
};

// ---- ramp glow ---------------------------------------------------------------------------------------------

TEST_F(DroneLooksTest, ABounceLightsTheNearestPieceFullyAndFiveEachSideFading)
{
    const std::vector<CRampPiece*> chain = MakeChain(0x2000u, 13); // x = -60 .. 60
    Physics::SContacts contacts;
    contacts.Count = 1;
    contacts.Contacts[0].Point = Vector2(1, 3);
    contacts.Contacts[0].Material = 8;
    const Physics::SContacts* pointer = &contacts;
    mDrone->Broadcast(PM_BodyContact, &pointer);
    const std::vector<float> expected = {0.0f,        1.0f / 6, 2.0f / 6, 3.0f / 6, 4.0f / 6, 5.0f / 6, 1.0f,
                                         5.0f / 6,    4.0f / 6, 3.0f / 6, 2.0f / 6, 1.0f / 6, 0.0f};
    const std::vector<float> maxima = Maxima(chain);
    for (size_t i = 0; i < chain.size(); ++i)
        EXPECT_NEAR(maxima[i], expected[i], 1e-6f) << "piece " << i;

    // Rising by 0.2 a tick to the maximum, then falling by 1/70 a tick until the piece is switched off.
    Tick(mGlow);
    EXPECT_EQ(chain[6]->mGlow, static_cast<int>(0.2f * 200.0f));
    Tick(mGlow, 5);
    EXPECT_EQ(chain[6]->mGlow, 200);
    Tick(mGlow, 71);
    EXPECT_EQ(chain[6]->mGlow, 0);
    EXPECT_EQ(mGlow->GetCount(), 0);

    // Another material lights nothing.
    contacts.Contacts[0].Material = 0;
    mDrone->Broadcast(PM_BodyContact, &pointer);
    EXPECT_EQ(mGlow->GetCount(), 0);
}

TEST_F(DroneLooksTest, ASlideLightsThreeEachSideFullyAndTheTableHoldsSixtyFour)
{
    const std::vector<CRampPiece*> chain = MakeChain(0x40u, 9);
    char scratch = 0;
    mDrone->Broadcast(PM_OnRamp, &scratch);
    const std::vector<float> maxima = Maxima(chain);
    const std::vector<float> expected = {0, 1, 1, 1, 1, 1, 1, 1, 0};
    for (size_t i = 0; i < chain.size(); ++i)
        EXPECT_EQ(maxima[i], expected[i]) << "piece " << i;

    mDrone->Reset();
    // Far from the drone, so that no query finds them.
    std::vector<CRampPiece*> extra;
    for (int i = 0; i < 65; ++i) {
        extra.push_back(new CRampPiece(0x40u));
        Scene::AddEntity(BBox(-5, -5, 5, 5), Vector2(2000, 1000), extra.back());
        mGlow->Light(extra.back(), 1.0f, 0.5f);
    }
    EXPECT_EQ(mGlow->GetCount(), 64);
    Tick(mGlow, 23); // risen to the maximum and fallen for 20 ticks
    EXPECT_EQ(extra[64]->mGlow, -1);
    // Lighting a piece again makes it rise again rather than adding it twice.
    mGlow->Light(extra[0], 1.0f, 0.5f);
    EXPECT_EQ(mGlow->GetCount(), 64);
    Tick(mGlow, 55);
    EXPECT_EQ(mGlow->GetCount(), 1); // the relit piece is still falling
    mGlow->Light(extra[64], 1.0f, 0.5f);
    EXPECT_EQ(mGlow->GetCount(), 2);
    // A reset switches every lit piece off.
    mDrone->Reset();
    EXPECT_EQ(extra[0]->mGlow, 0);
    EXPECT_EQ(extra[64]->mGlow, 0);
}

TEST_F(DroneLooksTest, APieceOfTheRampTypeThatIsNoRampIsReportedAndNothingLit)
{
    auto* wrong = new CNotARamp();
    Scene::AddEntity(BBox(-5, -5, 5, 5), Vector2(0, 0), wrong);
    mGlow->LightAround(0x2000u, Vector2(0, 0), 2500.0f, 5, true, 0.2f);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"rp"});
    EXPECT_EQ(mGlow->GetCount(), 0);
}

// ---- camera ------------------------------------------------------------------------------------------------

TEST_F(DroneLooksTest, CameraBlendsTowardTheStickPointOnlyAboveTheMinimumSpeed)
{
    auto* point = new CRampPiece(0);
    Scene::AddEntity(BBox(-5, -5, 5, 5), Vector2(0, 1000), point);
    struct SCase {
        float Speed;
        float Weight; // share of the stick point after a full blend
    };
    const SCase cases[] = {{100.0f, 0.0f}, {500.0f, 0.5f}, {900.0f, 1.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.Speed);
        mDrone->Reset();
        mDrone->GetBody()->SetVelocity(Vector2(c.Speed, 0));
        mCamera->OnMessage(PM_LinkChanged, point);
        Tick(mCamera, 150);
        const Vector2 base = mCamera->GetBasePoint();
        // The look-ahead lies on the x axis; the stick point's share shows in y.
        EXPECT_NEAR(base.y, 1000.0f * c.Weight, 0.5f);
    }
}

TEST_F(DroneLooksTest, RelinkingWhileBlendingBackEasesTheJumpButACalmLinkDoesNot)
{
    auto* first = new CRampPiece(0);
    auto* second = new CRampPiece(0);
    Scene::AddEntity(BBox(-5, -5, 5, 5), Vector2(0, 1000), first);
    Scene::AddEntity(BBox(-5, -5, 5, 5), Vector2(0, -1000), second);
    mDrone->GetBody()->SetVelocity(Vector2(1000, 0));

    mCamera->OnMessage(PM_LinkChanged, first);
    EXPECT_FALSE(mCamera->IsRehup());
    Tick(mCamera, 100);
    mCamera->OnMessage(PM_LinkChanged, nullptr);
    EXPECT_EQ(mCamera->GetBlendMode(), 2);
    Tick(mCamera, 20);
    const Vector2 before = mCamera->GetBasePoint();
    mCamera->OnMessage(PM_LinkChanged, second);
    EXPECT_TRUE(mCamera->IsRehup());
    const Vector2 after = mCamera->GetBasePoint();
    EXPECT_NEAR(after.x, before.x, 0.01f);
    EXPECT_NEAR(after.y, before.y, 0.01f);
    Tick(mCamera, 49);
    EXPECT_TRUE(mCamera->IsRehup());
    Tick(mCamera, 2);
    EXPECT_FALSE(mCamera->IsRehup());
}

TEST_F(DroneLooksTest, MouseLookAddsAThirdOfTheAimPoint)
{
    SControlMsg control{Vector2(300, 600), false};
    mCamera->OnMessage(PM_Control, &control);
    Game::gContext.MouseLook = false;
    EXPECT_EQ(mCamera->GetCameraPos(), Vector2(0, 0));
    Game::gContext.MouseLook = true;
    EXPECT_NEAR(mCamera->GetCameraPos().x, 100.0f, 1e-4f);
    EXPECT_NEAR(mCamera->GetCameraPos().y, 200.0f, 1e-4f);
    GameState = EGS_Finishing;
    EXPECT_EQ(mCamera->GetCameraPos(), Vector2(0, 0));
    GameState = EGS_WaitingForInput;
    Game::gContext.MouseLook = false;
    EXPECT_NEAR(mCamera->GetCameraPos().x, 100.0f, 1e-4f);
}

// ---- rage dots ---------------------------------------------------------------------------------------------

TEST_F(DroneLooksTest, DotsFadeInOverASecondAndCircleASecondAfterThePowerEnds)
{
    auto* setter = mDrone->AddComponent(std::make_unique<CDotSetter>(mDrone));
    mDrone->GetBody()->SetVelocity(Vector2(300, 0));
    Tick(mDots, 10);
    EXPECT_EQ(mDots->GetDot(0).Visibility(), 0.0f);
    EXPECT_EQ(mDots->GetDot(0).Trail.GetCount(), 0);

    setter->mOn = true;
    Tick(mDots, 50);
    EXPECT_NEAR(mDots->GetDot(0).Visibility(), 0.5f, 0.011f);
    Tick(mDots, 51);
    EXPECT_EQ(mDots->GetDot(0).Visibility(), 1.0f);
    EXPECT_GT(mDots->GetDot(0).Trail.GetCount(), 0);
    EXPECT_GT(mDots->GetDot(1).Trail.GetCount(), 0);
    // The two dots are half a turn apart.
    const Vector2 a = mDots->GetDot(0).Offset();
    const Vector2 b = mDots->GetDot(1).Offset();
    EXPECT_NEAR(a.x, -b.x, 1e-3f);
    EXPECT_NEAR(a.y, -b.y, 1e-3f);

    setter->mOn = false;
    Tick(mDots, 50);
    EXPECT_NEAR(mDots->GetDot(0).Visibility(), 0.5f, 0.011f);
    Tick(mDots, 51);
    EXPECT_EQ(mDots->GetDot(0).Visibility(), 0.0f);
}

TEST_F(DroneLooksTest, DotsTakeTheRageColourAndDrawTheirImageOnTheirSideOnly)
{
    WorldTest::ScopedImages images;
    images.Add("rage_dot", 8, 8);
    WorldTest::DrawLog screen;
    auto* setter = mDrone->AddComponent(std::make_unique<CDotSetter>(mDrone));
    setter->mOn = true;
    mDrone->GetBody()->SetVelocity(Vector2(300, 0));
    Tick(mDots, 150);
    EXPECT_EQ(mDots->GetDot(0).Colour().Uint & 0x00FFFFFFu, 0x00FF0000u);
    const Animation::SDrawContext context{Vector2(0, 0), 400.0f, 300.0f, &screen.Context()};
    SDrawDotsMsg front{1, &context};
    SDrawDotsMsg back{-1, &context};
    mDrone->Broadcast(PM_DrawDots, &front);
    const size_t frontDraws = screen.mDraws.size();
    mDrone->Broadcast(PM_DrawDots, &back);
    // Each dot image is drawn once, in the pass of its side, and white.
    int whiteDraws = 0;
    for (const WorldTest::SDraw& draw : screen.mDraws)
        whiteDraws += draw.Color == Kit::Color(255, 255, 255, 255);
    EXPECT_EQ(whiteDraws, 2);
    EXPECT_GT(frontDraws, 1u);
    EXPECT_GT(screen.mDraws.size(), frontDraws + 1);

    // Switched off, nothing moves on and nothing is drawn but the old sprites.
    gPlayerLookTweaks.DisableRageDot = true;
    const float angle = mDots->GetDot(0).Angle;
    Tick(mDots);
    EXPECT_EQ(mDots->GetDot(0).Angle, angle);
    gPlayerLookTweaks = SPlayerLookTweaks();
}

} // namespace
