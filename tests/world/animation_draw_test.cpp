// Visible lists and layered drawing: collection from the scene, draw order, tint and glow, placement,
// overflow, filters and instances that play while culled.
#include "framework/graphics/graphics.h"
#include "support/recording_image.h"
#include "world/animation_fixture.h"

namespace {

using namespace AnimationTest;

// An entity at the camera lands at the screen centre (400, 300). A 32 x 32 frame with origin 16 is
// then blitted at 384, 284, the position in most expected strings.
const Vector2 kCamera{1000, 1000};

class DrawTest : public AnimationFixture {
protected:
    void SetUp() override
    {
        AnimationFixture::SetUp();
        // Registers the definition that lookups of unknown names fall back to.
        AddLoadedDef("no_data", 1);
    }

    // One frame of the board: collect, draw the main list, then the HUD-top list. Returns the blits.
    std::vector<std::string> DrawFrame()
    {
        // Clears recorded calls so the result holds only this frame's blits.
        mScreen.mCalls.clear();
        Animation::BuildVisibleLists(kCamera, 800, 600);
        Animation::DrawVisibleList(kCamera, mGraphics, 800, 600);
        Animation::DrawHudTopList(800, 600, kCamera, mGraphics);
        return mScreen.mCalls;
    }

    // The atlas names of the blits, in order.
    std::vector<std::string> DrawnNames()
    {
        std::vector<std::string> names;
        for (const std::string& call : DrawFrame())
            names.push_back(call.substr(4, call.find(' ', 4) - 4));
        return names;
    }

    KitTest::RecordingImage mScreen{800, 600, "screen"};
    Kit::Graphics mGraphics{&mScreen};
};

TEST_F(DrawTest, LayersFarthestFirstThenOrderThenCreation)
{
    for (const char* name : {"l1", "l3", "o2", "o1", "tie_a", "tie_b"})
        AddLoadedDef(name, 1);
    // The scene lists the second sprite first, so ties must follow creation, not collection.
    CSprite* first = AddSprite("first", {1100, 1000});
    CSprite* second = AddSprite("second", {900, 1000});
    second->Add("tie_a", 0, 5);
    first->Add("l1", 1);
    second->Add("l3", 3);
    first->Add("o2", 0, 2);
    second->Add("o1", 0, 1);
    first->Add("tie_b", 0, 5);
    // Layer 3 is drawn before layer 1, and layer 1 before layer 0. Within layer 0 the order values
    // 1 and 2 come first, then the two at order 5 by creation, tie_a before tie_b.
    const std::vector<std::string> expected{"l3", "l1", "o1", "o2", "tie_a", "tie_b"};
    EXPECT_EQ(DrawnNames(), expected);
    // A second frame gives the same order, so nothing left from the previous draw changes it.
    EXPECT_EQ(DrawnNames(), expected);
}

TEST_F(DrawTest, TintAndGlowPasses)
{
    AddLoadedDef("spark", 1);
    Animation::SInstance* s = AddSprite("sprite", kCamera)->Add("spark");
    struct SCase {
        uint32_t color;
        int glow;
        std::vector<std::string> blits;
    };
    // Opaque white makes one normal blit. Alpha 0 draws nothing even with glow 64.
    // Half-transparent red makes a tinted blit, then an m=1 pass in white with the glow value as
    // alpha.
    const std::vector<SCase> cases{
        {0xFFFFFFFFu, 0, {"Blt spark 384,284 src=(0,0,32,32) rgba(255,255,255,255) m=0"}},
        {0x00FFFFFFu, 64, {}},
        {0x80FF0000u,
         64,
         {"Blt spark 384,284 src=(0,0,32,32) rgba(255,0,0,128) m=0",
          "Blt spark 384,284 src=(0,0,32,32) rgba(255,255,255,64) m=1"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.color);
        s->SetColor(static_cast<int>(c.color));
        s->SetGlow(c.glow);
        EXPECT_EQ(DrawFrame(), c.blits);
        // After each frame the draw mode and colorize flag are back to their normal values.
        EXPECT_EQ(mGraphics.mDrawMode, Kit::DRAWMODE_NORMAL);
        EXPECT_FALSE(mGraphics.mColorizeImages);
    }
}

TEST_F(DrawTest, PlacementInterpolatesAndSubtractsTheOrigin)
{
    Animation::SAniDef& def = AddLoadedDef("ship", 2);
    def.Frames[1] = {32, 0, 2, 3, 20, 10};
    CSprite* sprite = AddSprite("sprite", kCamera);
    Animation::SInstance* s = sprite->Add("ship", 0, 0);
    s->SetFrame(1);
    s->SetPaused(1);
    s->ResetPosition(10, 5);
    // x = 400 + 10 - 16 + 2 = 396 and y = 300 - 5 - 16 + 3 = 282. Instance y counts upward, the
    // origin 16 is subtracted and the trim offset (2, 3) is added.
    EXPECT_EQ(DrawFrame(), std::vector<std::string>{"Blt ship 396,282 src=(32,0,20,10) rgba(255,255,255,255) m=0"});

    // Halfway between ticks: the entity moved 20 right, the instance 10 up, and the offset adds pixels.
    sprite->SetPos({kCamera.x + 20, kCamera.y});
    s->SetPosition(10, 15);
    s->SetOffset(1, 2);
    gInterpolation = 0.5f;
    // x = 400 + 10 (half of the entity's 20) + 10 + 1 - 16 + 2 = 407. y = 300 - 10 (halfway from 5
    // to 15) + 2 - 16 + 3 = 279, with the offset added in screen direction.
    EXPECT_EQ(DrawFrame(), std::vector<std::string>{"Blt ship 407,279 src=(32,0,20,10) rgba(255,255,255,255) m=0"});
}

TEST_F(DrawTest, FramesOutsideTheDefinitionAreNotDrawn)
{
    AddLoadedDef("still", 4, 10, Animation::NoAni);
    // With zero frames AddLoadedDef sizes the atlas 0 wide, so it is given 32 x 32 here.
    AddLoadedDef("empty", 0).Image->SetBits(nullptr, 32, 32, false);
    CSprite* sprite = AddSprite("sprite", kCamera);
    // 4 is one past the last of frames 0 to 3; all three values are skipped.
    for (const int frame : {4, 1000, -2})
        sprite->Add("still")->Frame = frame;
    // No frames at all: the whole atlas is drawn.
    sprite->Add("empty");
    EXPECT_EQ(DrawFrame(), std::vector<std::string>{"Blt empty 384,284 src=(0,0,32,32) rgba(255,255,255,255) m=0"});
}

TEST_F(DrawTest, OverflowEndsTheCollectionButTheHudTopListDraws)
{
    AddLoadedDef("dot", 1);
    AddLoadedDef("hud", 1);
    CSprite* crowd = AddSprite("crowd", kCamera);
    crowd->Add("hud", Animation::kHudTopLayer);
    // One more dot than the main list holds. The first HUD instance is collected before the dots,
    // the second after them.
    for (int i = 0; i < Animation::kMaxVisible + 1; ++i)
        crowd->Add("dot");
    crowd->Add("hud", Animation::kHudTopLayer);
    testing::internal::CaptureStdout();
    const std::vector<std::string> names = DrawnNames();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Visible list overflow\n");
    // kMaxVisible dots plus the HUD instance collected before the overflow; the later HUD instance
    // is never reached.
    ASSERT_EQ(names.size(), static_cast<size_t>(Animation::kMaxVisible + 1));
    EXPECT_EQ(names.back(), "hud");
    EXPECT_EQ(std::count(names.begin(), names.end(), "hud"), 1);
}

TEST_F(DrawTest, CollectionSkipsFilteredHiddenAndOffScreenEntities)
{
    AddLoadedDef("shown", 1);
    AddLoadedDef("hidden", 1);
    AddLoadedDef("filtered", 1);
    AddLoadedDef("far", 1);
    AddSprite("a", kCamera)->Add("shown");
    AddSprite("b", kCamera)->Add("hidden")->SetVisible(false);
    CSprite* filtered = AddSprite("c", kCamera);
    filtered->Add("filtered");
    // Its box starts at 1440 - 16 = 1424, past the screen's right edge at 1000 + 400 = 1400.
    AddSprite("d", {kCamera.x + 440, kCamera.y})->Add("far");

    struct SFilter final : Animation::IVisibilityFilter {
        Scene::CEntity* Hidden = nullptr;
        bool IsVisible(Scene::CEntity* entity) override { return entity != Hidden; }
    } filter;
    filter.Hidden = filtered;
    Animation::gVisibilityFilter = &filter;
    EXPECT_EQ(DrawnNames(), std::vector<std::string>{"shown"});
    Animation::gVisibilityFilter = nullptr;
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"shown", "filtered"}));
}

TEST_F(DrawTest, CulledInstancesAdvanceOncePerDrawnFrame)
{
    // 4 frames at 10 fps give Duration 4 * 100 / 10 = 40 ticks, so this Once animation finishes on
    // the fourth 10-tick frame.
    AddLoadedDef("burst", 4, 10, Animation::Once);
    AddLoadedDef("hud_loop", 4, 10, Animation::Loop);
    Animation::SInstance* offScreen = AddSprite("far", {3000, 3000})->Add("burst");
    int finished = 0;
    // A captureless lambda converts to the plain callback; the counter travels through userData.
    offScreen->SetFinishCallback(&finished, [](void* userData, Animation::IInstance*) {
        ++*static_cast<int*>(userData);
    });
    offScreen->SetPlayWhenCulled(true);
    Animation::SInstance* hud = AddSprite("hud", kCamera)->Add("hud_loop", Animation::kHudTopLayer);

    for (int frame = 0; frame < 3; ++frame) {
        gTickCount += 10;
        DrawFrame();
    }
    // Though culled, the instance is flagged to play, so it advanced 10 ticks per drawn frame.
    EXPECT_EQ(offScreen->Time, 30);
    EXPECT_EQ(finished, 0);
    // The HUD-top list draws after the clock has moved on: it sees no elapsed ticks.
    EXPECT_EQ(hud->Time, 0);
    gTickCount += 10;
    DrawFrame();
    EXPECT_EQ(finished, 1);
    // A finished instance leaves the play-when-culled list.
    EXPECT_TRUE(Animation::PlayWhenCulledList.empty());
    gTickCount += 10;
    DrawFrame();
    // Time stays at the 40-tick duration after the instance finished and left the list.
    EXPECT_EQ(offScreen->Time, 40);
}

// Real pixels: a white sprite tinted half-transparent red over black, then glowing white.
TEST_F(DrawTest, TintAndGlowBlendOnAMemoryScreen)
{
    Animation::SAniDef& def = AddLoadedDef("white", 1);
    std::vector<uint32_t> white(32 * 32, 0xFFFFFFFFu);
    def.Image->SetBits(white.data(), 32, 32, false);
    CSprite* sprite = AddSprite("sprite", kCamera);
    Animation::SInstance* tinted = sprite->Add("white");
    tinted->SetColor(static_cast<int>(0x80FF0000u));
    tinted->SetGlow(64);
    // Layer -1 and x 100 put the plain copy at screen x 500, apart from the tinted one at the
    // centre.
    Animation::SInstance* plain = sprite->Add("white", -1);
    plain->ResetPosition(100, 0);

    Kit::MemoryImage screen;
    screen.SetBits(nullptr, 800, 600);
    std::fill(screen.mBits.get(), screen.mBits.get() + 800 * 600, 0xFF000000u);
    Kit::Graphics g(&screen);
    Animation::BuildVisibleLists(kCamera, 800, 600);
    Animation::DrawVisibleList(kCamera, g, 800, 600);

    auto channels = [&](int x, int y) {
        const uint32_t p = screen.mBits[static_cast<size_t>(y) * 800 + x];
        return std::vector<int>{static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                                static_cast<int>(p & 0xFF)};
    };
    auto expectNear = [&](int x, int y, const std::vector<int>& expected) {
        const std::vector<int> got = channels(x, y);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], expected[c], 3) << x << "," << y << " channel " << c;
    };
    // Red at alpha 128 over black gives about 128 red, and the glow pass adds about 64 to all
    // three channels.
    expectNear(400, 300, {128 + 64, 64, 64});
    expectNear(500, 300, {255, 255, 255});
    // x 383 is one pixel left of the tinted sprite's left edge at 384.
    expectNear(383, 300, {0, 0, 0});
}

} // namespace
