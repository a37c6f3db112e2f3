// The drone's link as seen and heard: the link loops' pitch and volume by stretch, attach and detach sounds,
// stick-point highlight states, the chain growing and shrinking, and the turning target ring.
#include <array>
#include <map>
#include <set>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/objects/compound_player.h"
#include "space/objects/player_links.h"
#include "space/world/image_lookup.h"
#include "space/world/world_clock.h"
#include "support/global_resets.h"

namespace {

using namespace LevelObjectTest;

// A stick point as the link shows it: it records the highlight states it is given. Its flags keep it out of
// the flight's own choice of target, so the tests alone say what is targeted and linked.
class CPointDouble : public Scene::CEntity, public IStickPoint {
public:
    CPointDouble() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void SetState(int state) override { mStates.push_back(state); }
    void Highlight() override {}
    std::vector<int> mStates;
};

Kit::MemoryImage* gRingImage = nullptr;
Kit::Image* LookUp(const std::string& name)
{
    return name == "orbit_hint_sp" || name == "orbit_hint_sp_pos" ? gRingImage : nullptr;
}

// A solid white square of the size.
std::unique_ptr<Kit::MemoryImage> Square(int size)
{
    auto image = std::make_unique<Kit::MemoryImage>();
    image->Create(size, size);
    std::fill(image->GetBits(), image->GetBits() + size * size, 0xFFFFFFFFu);
    image->BitsChanged();
    return image;
}

// The voices go before the fake manager that made them, however the test ends.
struct SForgetVoices {
    ~SForgetVoices() { Sound::ResetForTesting(); }
};

// The link tweaks back at their defaults, whatever a test set.
struct SLinkTweaksReset {
    ~SLinkTweaksReset() { gLinkTweaks = SLinkTweaks(); }
};

class PlayerLinksTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        AddDroneAnimations();
        Animation::SAniDef& link = AnimationTest::AddDef("drone_link", 1, 10, Animation::Loop, 4, 4);
        link.Image = Square(4);
        link.Generation = 1;
        mRing = Square(3);
        gRingImage = mRing.get();
        mPreviousLookup = SetImageLookup(LookUp);
        Game::gContext = Game::SContext();
        GameState = EGS_Playing;
        gInterpolation = 0.0f;
        mDrone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
        mDrone->Reset();
        mSticky = dynamic_cast<CSticky*>(mDrone->GetComponents()[9]);
        ASSERT_NE(mSticky, nullptr);
        mScreen.Create(800, 600);
    }
    void TearDown() override
    {
        SetImageLookup(mPreviousLookup);
        gRingImage = nullptr;
        GameState = EGS_WaitingForInput;
        Game::gContext = Game::SContext();
        LevelObjectFixture::TearDown();
    }

    CPointDouble* AddPoint(Vector2 pos)
    {
        auto* point = new CPointDouble();
        Scene::AddEntity(BBox(-16, -16, 16, 16), pos, point);
        return point;
    }
    void Link(Scene::CEntity* point) { mSticky->OnMessage(PM_LinkChanged, point); }
    void Target(Scene::CEntity* point) { mSticky->OnMessage(PM_TargetChanged, point); }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            bool keep = false;
            mSticky->OnMessage(PM_Update, &keep);
        }
    }
    // The lit pixels of one draw of a carrier, the camera on the drone.
    std::set<int> Drawn(Animation::SInstance* carrier)
    {
        std::set<int> lit;
        for (const auto& [index, pixel] : Pixels(carrier))
            lit.insert(index);
        return lit;
    }
    // The same with their colours.
    std::map<int, uint32_t> Pixels(Animation::SInstance* carrier)
    {
        Kit::Graphics g(&mScreen);
        g.mColor = Kit::Color(0, 0, 0);
        g.FillRect(0, 0, 800, 600);
        const Animation::SDrawContext context{mDrone->GetPos(), 400, 300, &g};
        carrier->OnUpdate(carrier->UpdateUserData, context);
        std::map<int, uint32_t> lit;
        for (int i = 0; i < 800 * 600; ++i)
            if ((mScreen.GetBits()[i] & 0x00FFFFFFu) != 0)
                lit[i] = mScreen.GetBits()[i] & 0x00FFFFFFu;
        return lit;
    }

    CCompoundPlayer* mDrone = nullptr;
    CSticky* mSticky = nullptr;
    std::unique_ptr<Kit::MemoryImage> mRing;
    ImageLookup mPreviousLookup = nullptr;
    Kit::MemoryImage mScreen;
};

TEST_F(PlayerLinksTest, ThePitchedLoopRisesAsTheLinkShortensAndFadesAsItStretches)
{
    struct SCase {
        float Stretch;
        float Pitch;
        float Volume;
    };
    const SCase cases[] = {
        {10, 12, 1},   {30, 12, 1}, {65, 6, 1 - 35.0f / 270}, {100, 0, 1 - 70.0f / 270},
        {200, -6, 1 - 170.0f / 270}, {300, -12, 0},  {900, -12, 0},
    };
    for (const SCase& c : cases) {
        const auto tone = LinkLoopTone(c.Stretch);
        ASSERT_TRUE(tone) << c.Stretch;
        EXPECT_NEAR(tone->Pitch, c.Pitch, 1e-4f) << c.Stretch;
        EXPECT_NEAR(tone->Volume, c.Volume, 1e-5f) << c.Stretch;
    }
}

TEST_F(PlayerLinksTest, StretchTweaksOutOfOrderAreReportedAndLeaveTheLoopUntouched)
{
    WorldTest::CFakeSoundManager manager;
    Sound::ScopedManager scoped(&manager);
    SForgetVoices forget;
    SLinkTweaksReset restore;
    const std::array<float, 3> wrong[] = {{100, 100, 300}, {30, 300, 100}, {30, 100, 100}, {300, 100, 30}};
    for (const auto& order : wrong) {
        gLinkTweaks.LoopHighPitchDist = order[0];
        gLinkTweaks.LoopNoPitchDist = order[1];
        gLinkTweaks.LoopLowPitchDist = order[2];
        EXPECT_FALSE(LinkLoopTone(100));
        EXPECT_EQ(TakeReports(), std::vector<std::string>{"Invalid settings for link loop pitch"});
    }
    CPointDouble* point = AddPoint({300, 0});
    Link(point);
    Ticks(3);
    EXPECT_EQ(TakeReports().size(), 4u); // on linking and on each tick while linked
    ASSERT_EQ(manager.Instances.size(), 3u); // attach, link_loop, link_pitched_loop
    EXPECT_EQ(manager.Instances[2]->Pitch, 0.0);
    EXPECT_TRUE(manager.Instances[2]->Looping);
}

TEST_F(PlayerLinksTest, TheLinkSetsThePitchedLoopAtOnceAndFollowsTheDrone)
{
    WorldTest::CFakeSoundManager manager;
    Sound::ScopedManager scoped(&manager);
    SForgetVoices forget;
    CPointDouble* point = AddPoint({30, 0});
    Link(point);
    ASSERT_EQ(manager.Instances.size(), 3u);
    EXPECT_DOUBLE_EQ(manager.Instances[2]->Pitch, 12.0);
    // The plain loop keeps its own pitch.
    EXPECT_DOUBLE_EQ(manager.Instances[1]->Pitch, 0.0);
    mDrone->ResetPos({-270, 0});
    Ticks(1);
    EXPECT_DOUBLE_EQ(manager.Instances[2]->Pitch, -12.0);
}

TEST_F(PlayerLinksTest, ANewLinkDuringTheDetachSoundFadesItAndStartsAttachAndBothLoops)
{
    WorldTest::CFakeSoundManager manager;
    Sound::ScopedManager scoped(&manager);
    SForgetVoices forget;
    CPointDouble* first = AddPoint({200, 0});
    CPointDouble* second = AddPoint({-200, 0});
    Link(first);
    Link(nullptr);
    ASSERT_EQ(Played("detach").size(), 1u);
    EXPECT_EQ(Played("detach")[0].Group, 0);
    const int detach = Played("detach")[0].Key;
    mSounds.clear();
    Link(second);
    ASSERT_EQ(Played("attach").size(), 1u);
    EXPECT_EQ(Played("attach")[0].Group, 5);
    for (const char* loop : {"link_loop", "link_pitched_loop"}) {
        ASSERT_EQ(Played(loop).size(), 1u) << loop;
        EXPECT_EQ(Played(loop)[0].Group, 5) << loop;
        EXPECT_TRUE(Played(loop)[0].Looping) << loop;
    }
    // The detach sound is gone 0.2 s later; the new loops play on.
    for (int i = 0; i < 21; ++i)
        Sound::Update(0.01f);
    EXPECT_FALSE(Sound::IsPlaying(detach));
    EXPECT_TRUE(Sound::IsPlaying(Played("link_loop")[0].Key));
    // Telling the same link again changes nothing; letting go outside play is silent.
    mSounds.clear();
    Link(second);
    GameState = EGS_Finishing;
    Link(nullptr);
    EXPECT_TRUE(mSounds.empty());
}

TEST_F(PlayerLinksTest, HighlightStatesFollowTargetAndLinkAndALinkedTargetShowsLinked)
{
    CPointDouble* a = AddPoint({200, 0});
    CPointDouble* b = AddPoint({-200, 0});
    Target(a);
    Ticks(1);
    EXPECT_EQ(a->mStates, std::vector<int>{2});
    Link(a);
    Ticks(1);
    EXPECT_EQ(a->mStates, (std::vector<int>{2, 1}));
    Target(b);
    Ticks(1);
    EXPECT_EQ(a->mStates, (std::vector<int>{2, 1}));
    EXPECT_EQ(b->mStates, std::vector<int>{2});
    Link(nullptr);
    Target(nullptr);
    Ticks(1);
    EXPECT_EQ(a->mStates, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(b->mStates, (std::vector<int>{2, 0}));
    // Linked and targeted at once from the start: linked only.
    Target(b);
    Link(b);
    Ticks(1);
    EXPECT_EQ(b->mStates, (std::vector<int>{2, 0, 1}));
}

TEST_F(PlayerLinksTest, TheChainGrowsOverTwentyTicksAndShrinksAwayOverTwentyAfterTheRelease)
{
    CPointDouble* point = AddPoint({0, 200});
    EXPECT_TRUE(Drawn(mSticky->GetLinkCarrier()).empty());
    Link(point);
    EXPECT_EQ(mSticky->GetAnchorPos(), Vector2(0, 200));
    Ticks(20);
    EXPECT_EQ(mSticky->GetLinkStrength(), 20);
    EXPECT_EQ(mSticky->GetFullLinkTicks(), 0);
    const size_t full = Drawn(mSticky->GetLinkCarrier()).size();
    EXPECT_GT(full, 0u);
    Ticks(5);
    EXPECT_EQ(mSticky->GetFullLinkTicks(), 5);

    Link(nullptr);
    Ticks(5);
    EXPECT_EQ(mSticky->GetLinkStrength(), 15);
    const size_t thinning = Drawn(mSticky->GetLinkCarrier()).size();
    EXPECT_GT(thinning, 0u);
    EXPECT_LT(thinning, full);
    Ticks(15);
    EXPECT_EQ(mSticky->GetLinkStrength(), 0);
    EXPECT_TRUE(Drawn(mSticky->GetLinkCarrier()).empty());
    // Nothing is drawn while the level finishes either.
    Link(point);
    Ticks(20);
    GameState = EGS_Finishing;
    EXPECT_TRUE(Drawn(mSticky->GetLinkCarrier()).empty());
}

TEST_F(PlayerLinksTest, TheRingsThirtyMarksTurnOncePerSeventyTwoTicks)
{
    CPointDouble* point = AddPoint({150, 100});
    Ticks(1);
    EXPECT_FALSE(mSticky->GetRingCarrier()->Visible);
    Target(point);
    Ticks(1);
    EXPECT_TRUE(mSticky->GetRingCarrier()->Visible);
    // Flying straight at the target every mark is opaque.
    EXPECT_EQ(Drawn(mSticky->GetRingCarrier()).size(), 30u * 9u); // thirty 3x3 marks, none overlapping
    // Passing it to one side the marks run in three bright-to-faint runs, which show the turn.
    mDrone->GetBody()->SetVelocity({-100, 150});
    const std::map<int, uint32_t> start = Pixels(mSticky->GetRingCarrier());
    EXPECT_EQ(start.size(), 30u * 9u);
    for (int ticks : {1, 5, 35}) {
        Ticks(ticks);
        EXPECT_NE(Pixels(mSticky->GetRingCarrier()), start) << ticks;
    }
    Ticks(72 - 41);
    EXPECT_EQ(Pixels(mSticky->GetRingCarrier()), start);
    // The ring is only drawn while playing.
    GameState = EGS_WaitingForInput;
    EXPECT_TRUE(Drawn(mSticky->GetRingCarrier()).empty());
}

TEST_F(PlayerLinksTest, DeathHidesTheCarriersAndAResetBringsThemBackWithTheLoopsFaded)
{
    WorldTest::CFakeSoundManager manager;
    Sound::ScopedManager scoped(&manager);
    SForgetVoices forget;
    Link(AddPoint({200, 0}));
    const int loop = mSticky->GetLoopVoice();
    ASSERT_NE(loop, -1);
    char scratch = 0;
    mSticky->OnMessage(PM_Death, &scratch);
    EXPECT_FALSE(mSticky->GetLinkCarrier()->Visible);
    EXPECT_FALSE(mSticky->GetRingCarrier()->Visible);
    mDrone->Reset();
    EXPECT_TRUE(mSticky->GetLinkCarrier()->Visible);
    EXPECT_EQ(mSticky->GetLoopVoice(), -1);
    EXPECT_EQ(mSticky->GetPitchedLoopVoice(), -1);
    for (int i = 0; i < 11; ++i)
        Sound::Update(0.01f);
    EXPECT_FALSE(Sound::IsPlaying(loop));
}

} // namespace
