// Decor bands: projection, the band reader, the item trees and the drawing of the two band entities.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/stereo_output.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/tweak_files.h"
#include "space/world/fake_3d_item.h"
#include "space/world/physics.h"
#include "support/recording_image.h"
#include "world/animation_fixture.h"

namespace {

using namespace AnimationTest;

// Each test gets a scene around the origin, three loaded definitions and globals set back to
// defaults. ResetState runs both on the way in and on the way out, because the band lists, flags
// and projection values are globals that every test shares.
class Fake3DTest : public AnimationFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before the scene and the definitions are added on top
        // of it, and it is torn down last in TearDown.
        AnimationFixture::SetUp();
        // A world around the origin, where the camera of these tests looks.
        Scene::Init(BBox(-3200, -2400, 3200, 2400));
        ResetState();
        // "no_data" is what a band with no Animation name gets, and it is also what the plain
        // sprites of the drawing tests show.
        AddLoadedDef("no_data", 1);
        AddLoadedDef("spin", 4);                            // looping, 4 frames of 32 x 32
        // The reader picks this strip's frame from depth: 0 at one end of the band and 4 at the
        // other.
        AddLoadedDef("strip", 5, 10, Animation::NoAni);     // depth strip, 5 frames
        // BuildTrees gives each band entity these bounds as its world box.
        Physics::gCollisionBounds = BBox(-3000, -2000, 3000, 2000);
        // The reader draws phases from this sequence, which the phase test replays with its own
        // generator seeded 7.
        GameRandom::Seed(7);
    }
    void TearDown() override
    {
        ResetState();
        AnimationFixture::TearDown();
    }

    static void ResetState()
    {
        // LoadBand appends to these lists and only BuildTrees empties them, so they are cleared by
        // hand here.
        Fake3D::gFrontItems.clear();
        Fake3D::gBackItems.clear();
        // These two values set the projection: a point's offset from the camera scales by 400 /
        // (400 - z) toward a vanishing point 300 above it. That gives a scale of 0.5 at z = -400
        // and 2 at z = 200.
        Fake3D::gProjection = 300;
        Fake3D::gScreenDist = 400;
        Fake3D::gDisableArrays = false;
        Fake3D::gForceDetail = false;
        Fake3D::gFrame = {};
        // Thumbnail mode is off and high detail is forced on, so projection applies and
        // detail-only items draw unless a test changes these.
        Tweak::gLevelShotMode = false;
        gForceHighLOD = true;
        gStereoActive = 0;
        gStereoEye = 0;
    }

    // Runs `Band = <table>` and hands the table to the reader.
    static void Load(const std::string& table, Vector2 offset = {}, bool detailOnly = false)
    {
        // The text becomes the global Band, which the config then opens by name.
        FoundationTest::RunLua("Band = " + table);
        LuaConfig cfg;
        ASSERT_TRUE(cfg.Open("Band"));
        Fake3D::LoadBand(cfg, offset, detailOnly);
        cfg.Close();
        // The reader and Close together leave the Lua stack as they found it.
        EXPECT_EQ(FoundationTest::StackHeight(), 0);
    }

    // A frame of -1 instead of the default 0 marks an item whose frame follows its phase and the
    // entity's time.
    static Fake3D::SItem Item(float x, float y, float z, const char* animation = "spin", int frame = 0)
    {
        Fake3D::SItem item;
        item.x = x;
        item.y = y;
        item.z = z;
        item.Definition = Animation::GetAniDef(animation);
        item.Frame = frame;
        return item;
    }

    // The band entities the scene holds, in the order they were added.
    static std::vector<CFake3DItem*> Bands()
    {
        std::vector<CFake3DItem*> out;
        for (Scene::CEntity* e : Scene::Ents)
            if (auto* band = dynamic_cast<CFake3DItem*>(e))
                out.push_back(band);
        return out;
    }

    // One board frame at the camera: collect, then draw the layers. Returns the blits.
    std::vector<std::string> DrawFrame(Vector2 camera = {0, 0})
    {
        // Clearing first keeps only this frame's calls.
        mScreen.mCalls.clear();
        // Collection and drawing use the same camera and the same 800 x 600 view as mScreen.
        Animation::BuildVisibleLists(camera, 800, 600);
        Animation::DrawVisibleList(camera, mGraphics, 800, 600);
        return mScreen.mCalls;
    }

    // "<atlas> <x>,<y> f<frame>" for each blit of 32-pixel frames.
    std::vector<std::string> Blits(Vector2 camera = {0, 0})
    {
        std::vector<std::string> out;
        for (const std::string& call : DrawFrame(camera)) {
            // The word after the first space is the atlas name, with its trailing space kept, and
            // the next word is the position. The first number after "src=(" is the source x, which
            // divided by 32 gives the frame, so a source x of 96 reads as f3.
            const size_t name = call.find(' ') + 1, pos = call.find(' ', name) + 1, src = call.find("src=(") + 5;
            out.push_back(call.substr(name, pos - name) + call.substr(pos, call.find(' ', pos) - pos) + " f" +
                          std::to_string(std::stoi(call.substr(src)) / 32));
        }
        return out;
    }

    // Each blit is kept as a line of text in mCalls, which DrawFrame returns.
    KitTest::RecordingImage mScreen{800, 600, "screen"};
    Kit::Graphics mGraphics{&mScreen};
};

TEST_F(Fake3DTest, ProjectionTowardTheVanishingPointWithDepthModeAndEyeShift)
{
    struct SCase {
        const char* what;
        Vector3 point;
        bool shotMode;
        int stereo, eye;
        Vector2 expected;
    };
    const SCase cases[] = {
        {"behind the plane shrinks toward (cx, cy - P)", {100, 0, -400}, false, 0, 0, {50, -150}},
        {"in front grows away from it", {100, 0, 200}, false, 0, 0, {200, 300}},
        {"on the plane stays", {-70, 40, 0}, false, 0, 0, {-70, 40}},
        {"thumbnail mode leaves points in place", {100, 50, -400}, true, 0, 0, {100, 50}},
        {"thumbnail mode, in front", {100, 50, 300}, true, 1, 1, {100, 50}},
        {"an eye set without stereo on shifts nothing", {100, 0, 200}, false, 0, 1, {200, 300}},
        {"first eye, in front: 200 x 0.0125 to the right", {100, 0, 200}, false, 1, 0, {202.5f, 300}},
        {"second eye, in front: to the left", {100, 0, 200}, false, 1, 1, {197.5f, 300}},
        {"first eye, behind: to the left", {100, 0, -400}, false, 1, 0, {45, -150}},
    };
    for (const SCase& c : cases) {
        Tweak::gLevelShotMode = c.shotMode;
        gStereoActive = c.stereo;
        gStereoEye = c.eye;
        // BeginFrame runs after each case's flags are set, so each projection is made with that
        // case's mode.
        Fake3D::BeginFrame();
        Vector2 out;
        ASSERT_TRUE(Fake3D::Project(c.point.x, c.point.y, c.point.z, {0, 0}, out)) << c.what;
        EXPECT_FLOAT_EQ(out.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(out.y, c.expected.y) << c.what;
    }
    // The camera is the centre: the same offsets from it give the same offsets in the result.
    Tweak::gLevelShotMode = false;
    gStereoActive = 0;
    Fake3D::BeginFrame();
    Vector2 out;
    // The offset (100, 0) at z = -400 halves to 50 around x = 1000. For y, 500 - 300 + 300 x 0.5 =
    // 350.
    ASSERT_TRUE(Fake3D::Project(1100, 500, -400, {1000, 500}, out));
    EXPECT_FLOAT_EQ(out.x, 1050);
    EXPECT_FLOAT_EQ(out.y, 350);
    // At and beyond the eye the projection is unbounded or mirrored: refused.
    for (float z : {400.0f, 399.9999f, 500.0f, 1e30f})
        EXPECT_FALSE(Fake3D::Project(100, 0, z, {0, 0}, out)) << z;
}

// What the reader kept: "x,y,z f<frame>" of the back items, then of the front items.
std::vector<std::string> Kept()
{
    std::vector<std::string> out;
    // Back items come first, and each list keeps its own order.
    for (const auto* items : {&Fake3D::gBackItems, &Fake3D::gFrontItems})
        for (const Fake3D::SItem& item : *items) {
            char text[96];
            std::snprintf(text, sizeof text, "%g,%g,%g f%d", item.x, item.y, item.z, item.Frame);
            out.push_back(text);
        }
    return out;
}

TEST_F(Fake3DTest, BandReaderMapsDepthsToBandPositionsPerType)
{
    struct SCase {
        const char* what;
        const char* table;
        std::vector<std::string> kept;
    };
    // The frame is u x 4 for the 5-frame strip, where u is the band position. For -Z, z = -50
    // gives u = 0.5 and f2; for Z+, z = 25 gives (100 - 25) / 100 = 0.75 and f3. Only the auto
    // cases show the {10, 20} offset; the typed bands keep the mesh coordinates as read.
    const SCase cases[] = {
        {"-Z keeps 0 to -w (u = d / w), drops in front",
         R"({ Type = "-Z", Z_Band = 100, Animation = "strip",
              BandMesh = { {1, 2, -100}, {3, 4, -50}, {5, 6, 0}, {7, 8, 10} } })",
         {"1,2,-100 f4", "3,4,-50 f2", "5,6,0 f0"}},
        {"Z+ is (w + d) / w: in front up to w, nothing behind",
         R"({ Type = "Z+", Z_Band = 100, Animation = "strip",
              BandMesh = { {0, 0, -50}, {0, 0, 0}, {0, 0, 25}, {0, 0, 50}, {0, 0, 100}, {0, 0, 150} } })",
         {"0,0,0 f4", "0,0,25 f3", "0,0,50 f2", "0,0,100 f0"}},
        {"-Z+ is (d + w) / 2w: from w in front to w behind",
         R"({ Type = "-Z+", Z_Band = 100, Animation = "strip",
              BandMesh = { {0, 0, -150}, {0, 0, -100}, {0, 0, 0}, {0, 0, 100}, {0, 0, 150} } })",
         {"0,0,-100 f4", "0,0,0 f2", "0,0,100 f0"}},
        {"auto with one depth: zmin 4, zmax 6, u 0.5, offset added",
         R"({ Animation = "strip", BandMesh = { {1, 1, 5}, {2, 2, 5} } })", {"11,21,5 f2", "12,22,5 f2"}},
        {"auto spreads the strip from the largest z (frame 0) to the smallest (last frame)",
         R"({ Type = "auto", Animation = "strip", BandMesh = { {0, 0, -40}, {0, 0, -10}, {0, 0, -30}, {0, 0, 0} } })",
         {"10,20,-40 f4", "10,20,-10 f1", "10,20,-30 f3", "10,20,0 f0"}},
        {"the mesh's matrix has no effect",
         R"({ Type = "-Z", Z_Band = 10, Animation = "strip",
              BandMesh = { Transform = {2,0,0, 0,2,0, 0,0,2, 50,50,50}, {3, 4, -5} } })",
         {"3,4,-5 f2"}},
        {"an unknown type gives nothing", R"({ Type = "Z-", Z_Band = 100, BandMesh = { {0, 0, -50} } })", {}},
        {"no mesh gives nothing", R"({ Type = "-Z", Z_Band = 100, Animation = "strip" })", {}},
        {"a zero band width gives nothing", R"({ Type = "-Z", Z_Band = 0, BandMesh = { {0, 0, 0}, {0, 0, -1} } })",
         {}},
        {"points that are not numbers are dropped",
         R"({ Type = "-Z", Z_Band = 100, Animation = "strip", BandMesh = { {0/0, 0, -50}, {1/0, 0, -50}, {0, 0, -50} } })",
         {"0,0,-50 f2"}},
    };
    // In the auto case with z from -40 to 0, z = -10 sits a quarter of the way from the largest z,
    // so u = 0.25 and the frame is f1.
    for (const SCase& c : cases) {
        // The reader appends, so each case starts from empty lists.
        Fake3D::gFrontItems.clear();
        Fake3D::gBackItems.clear();
        Load(c.table, {10, 20});
        EXPECT_EQ(Kept(), c.kept) << c.what;
    }
    // Rejected tables, unknown types and dropped points produce no reports.
    EXPECT_EQ(TakeReports(), std::vector<std::string>{});
}

TEST_F(Fake3DTest, AnimatedBandsGetGeneratorPhasesAndTheirFlags)
{
    // This definition has zero frames; the test checks that a band using it keeps nothing.
    AddLoadedDef("empty", 0);
    GameRandom::SGenerator expected;
    expected.Seed(7);
    // This is a detail-only -Z+ band 50 wide: z = -10 lands in the back list and z = 10 in the
    // front list.
    Load(R"({ Type = "-Z+", Z_Band = 50, Animation = "spin", BandMesh = { {0, 0, -10}, {0, 0, 10} } })", {}, true);
    ASSERT_EQ(Fake3D::gBackItems.size(), 1u);
    ASSERT_EQ(Fake3D::gFrontItems.size(), 1u);
    for (const Fake3D::SItem* item : {&Fake3D::gBackItems[0], &Fake3D::gFrontItems[0]}) {
        // A looping definition keeps no fixed frame; -1 leaves the frame to phase and time.
        EXPECT_EQ(item->Frame, -1);
        EXPECT_TRUE(item->DetailOnly);
        EXPECT_EQ(item->Definition, Animation::GetAniDef("spin"));
        // Phases are successive generator values divided by 32767, taken in mesh order, which here
        // puts the back item before the front one.
        EXPECT_FLOAT_EQ(item->Phase, static_cast<float>(expected.Next()) / 32767.0f);
    }
    // No frames: nothing to pick a frame from, so nothing is kept. An empty name falls back to "no_data".
    Load(R"({ Animation = "empty", BandMesh = { {0, 0, -10} } })");
    Load(R"({ BandMesh = { {0, 0, -10} } })");
    ASSERT_EQ(Fake3D::gBackItems.size(), 2u);
    // The empty definition kept nothing, so the second back item is the one loaded with no name.
    EXPECT_EQ(Fake3D::gBackItems[1].Definition, Animation::GetAniDef("no_data"));
}

// Every item of a built tree, by leaf: the leaves' x coordinates, and whether inner nodes hold items.
std::multiset<float> LeafItems(const Fake3D::CItemTree& tree, bool* innerHoldsItems)
{
    std::multiset<float> xs;
    *innerHoldsItems = false;
    for (const auto& node : tree.GetNodes()) {
        // An axis of 0 or more marks an inner node; leaves have a negative axis.
        if (node.Axis >= 0)
            *innerHoldsItems = *innerHoldsItems || !node.Items.empty();
        for (const Fake3D::SItem& item : node.Items)
            xs.insert(item.x);
    }
    return xs;
}

TEST_F(Fake3DTest, SmallTreesAreWrappedAndLargeOnesHoldEveryItemOnce)
{
    std::vector<Fake3D::SItem> few;
    for (int i = 0; i < 9; ++i)
        few.push_back(Item(static_cast<float>(i * 100), 0, -10));
    // Nine items, under the 10 that each leaf of a split holds, end as a single leaf. The root
    // splits on x at 0 with an empty low child. The leaf box spans x 0 to 800 grown by 1 on each
    // side, which gives -1 to 801.
    const Fake3D::CItemTree small(few);
    const auto& nodes = small.GetNodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].Axis, 0);
    EXPECT_EQ(nodes[0].Split, 0.0f);
    EXPECT_TRUE(nodes[static_cast<size_t>(nodes[0].Children[0])].Items.empty()) << "low child";
    EXPECT_EQ(nodes[static_cast<size_t>(nodes[0].Children[1])].Items.size(), 9u) << "high child";
    EXPECT_EQ(nodes[static_cast<size_t>(nodes[0].Children[1])].Min[0], -1.0f) << "box of unit cubes";
    EXPECT_EQ(nodes[static_cast<size_t>(nodes[0].Children[1])].Max[0], 801.0f);

    GameRandom::SGenerator random;
    std::vector<Fake3D::SItem> many;
    std::multiset<float> xs;
    for (int i = 0; i < 1000; ++i) {
        // Distinct x so each item can be told apart; clusters so that splits pay off.
        const float x = static_cast<float>(i) + 0.5f + static_cast<float>(i % 4) * 3000.0f;
        many.push_back(Item(x, static_cast<float>(random.Next() % 2000), -static_cast<float>(random.Next() % 300)));
        xs.insert(x);
    }
    const Fake3D::CItemTree large(many);
    bool innerHoldsItems = true;
    // Equal multisets mean each item sits in exactly one leaf, with none lost or doubled.
    EXPECT_EQ(LeafItems(large, &innerHoldsItems), xs);
    EXPECT_FALSE(innerHoldsItems);
    EXPECT_GT(large.GetNodes().size(), 7u) << "the clusters are split apart";
    for (const auto& node : large.GetNodes())
        if (node.Axis < 0) {
            EXPECT_GE(node.Items.size(), 10u) << "no split leaves a child under 10 items";
            for (const Fake3D::SItem& item : node.Items)
                EXPECT_TRUE(item.x - 1 >= node.Min[0] && item.x + 1 <= node.Max[0] && item.z - 1 >= node.Min[2] &&
                            item.z + 1 <= node.Max[2]);
        }
}

TEST_F(Fake3DTest, BuildTreesMakesOneStaticEntityPerSideOverTheLevel)
{
    Fake3D::gFrontItems = {Item(0, 0, 10)};
    Fake3D::gBackItems = {Item(0, 0, -10), Item(5, 0, -20)};
    // BuildTrees moves the items into entities, leaving both lists empty.
    Fake3D::BuildTrees();
    EXPECT_TRUE(Fake3D::gFrontItems.empty());
    EXPECT_TRUE(Fake3D::gBackItems.empty());
    const std::vector<CFake3DItem*> bands = Bands();
    ASSERT_EQ(bands.size(), 2u);
    // Bands() keeps scene order, which here is the front entity first, then the back one.
    const int16_t layers[2] = {Fake3D::kFrontLayer, Fake3D::kBackLayer};
    for (int i = 0; i < 2; ++i) {
        CFake3DItem* band = bands[static_cast<size_t>(i)];
        EXPECT_EQ(band->GetAnimation(0)->Layer, layers[i]);
        EXPECT_EQ(band->GetTypeFlags(), 0x90u);
        EXPECT_TRUE(band->IsStatic());
        EXPECT_EQ(band->GetWorldBox(), Physics::gCollisionBounds);
        EXPECT_EQ(band->GetAnimationCount(), 1);
    }
    EXPECT_EQ(layers[0], -5000);
    EXPECT_EQ(layers[1], 5000);
    // Only a side with items gets an entity.
    Scene::Clear();
    Fake3D::gBackItems = {Item(0, 0, -10)};
    Fake3D::BuildTrees();
    ASSERT_EQ(Bands().size(), 1u);
    EXPECT_EQ(Bands()[0]->GetAnimation(0)->Layer, 5000);
}

TEST_F(Fake3DTest, ItemsDrawFarthestFirstAtTheirProjection)
{
    // Two equal depths: the order they were collected in stays.
    Fake3D::gBackItems = {Item(-300, 0, -100, "spin", 0), Item(-200, 0, -300, "spin", 1),
                          Item(-100, 0, -100, "spin", 2), Item(0, 0, -200, "spin", 3)};
    // (100, -200, 200) projects to (200, -100): x = 200 + 400 - 16, y = 300 + 100 - 16. The item at the eye
    // and the one beyond it are not drawn.
    Fake3D::gFrontItems = {Item(100, -200, 200, "spin", 1), Item(0, 0, 400), Item(0, 0, 500)};
    Fake3D::BuildTrees();
    // (-200, 0, -300): o = 1/1.75, x = -114.29 + 400 - 16 = 269, y = 300 - ((300 / 1.75) - 300) - 16.
    // (-300, 0, -100): o = 0.8, x = -240 + 400 - 16, y = 300 + 60 - 16.
    const std::vector<std::string> expected = {"spin 269,412 f1", "spin 384,384 f3", "spin 144,344 f0",
                                               "spin 304,344 f2", "spin 584,384 f1"};
    EXPECT_EQ(Blits(), expected);
    // The back band comes before an ordinary sprite, the front band after it.
    AddSprite("plain", {0, 0})->Add("no_data");
    const std::vector<std::string> all = Blits();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[4].substr(0, 7), "no_data");
    EXPECT_EQ(all[5], "spin 584,384 f1");
}

TEST_F(Fake3DTest, ManyItemsOfOneDepthKeepTheirCollectionOrder)
{
    // Forty items at one point stay in one leaf in the order they were loaded; only their frames differ.
    Animation::SAniDef& many = AddLoadedDef("many", 40);
    // The strip is 40 frames of 32 pixels wide, so each frame index has its own source x.
    many.Image->SetBits(nullptr, 32 * 40, 32, false);
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        Fake3D::gBackItems.push_back(Item(0, 0, -50, "many", i));
        // For (0, 0, -50), o = 400 / 450 and y = -300 + 300 x 0.889 = -33.3, so 300 + 33.3 - 16
        // gives row 317.
        expected.push_back("many 384,317 f" + std::to_string(i));
    }
    // This item is farther than the other forty, so it draws first even though it was added last;
    // z = -60 puts it at row 323.
    Fake3D::gBackItems.push_back(Item(0, 0, -60, "many", 0));
    expected.insert(expected.begin(), "many 384,323 f0");
    Fake3D::BuildTrees();
    EXPECT_EQ(Blits(), expected);
}

TEST_F(Fake3DTest, AnimatedFramesFollowPhaseAndEntityTimeAndDrawingChangesNothing)
{
    Fake3D::SItem item = Item(0, 0, 0, "spin", -1);
    item.Phase = 0.25f;
    Fake3D::gFrontItems = {item};
    Fake3D::BuildTrees();
    CFake3DItem* band = Bands().at(0);
    // ResetAll starts entity time at 0.
    Scene::ResetAll();
    struct SStep {
        int ticks;
        const char* frame;
    };
    // trunc((0.25 + time) x 10) mod 4.
    const SStep steps[] = {{0, "f2"}, {3, "f2"}, {5, "f3"}, {92, "f0"}, {10, "f1"}};
    for (const SStep& s : steps) {
        for (int t = 0; t < s.ticks; ++t)
            Scene::gDynamics.Update();
        const float time = band->GetTime();
        const std::vector<std::string> first = Blits();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].substr(first[0].rfind(' ') + 1), s.frame) << "time " << time;
        // Drawing twice in one tick gives the same frame and leaves the entity's time unchanged.
        EXPECT_EQ(Blits(), first) << "a second draw of the same tick";
        EXPECT_EQ(band->GetTime(), time);
    }
    // Reset sets the time back to 0.
    band->Reset();
    EXPECT_EQ(band->GetTime(), 0.0f);
}

TEST_F(Fake3DTest, DetailDisablingAndTheVisibleListBound)
{
    // A level band (detail only) and a goal band (always), each with one item per side.
    Fake3D::gBackItems = {Item(-100, 0, -10), Item(100, 0, -10)};
    Fake3D::gFrontItems = {Item(-100, 0, 10), Item(100, 0, 10)};
    // Only the first item of each side is detail-only, so low detail keeps two of the four.
    Fake3D::gBackItems[0].DetailOnly = Fake3D::gFrontItems[0].DetailOnly = true;
    Fake3D::BuildTrees();
    AddSprite("plain", {0, 0})->Add("no_data");
    auto count = [&](const char* name) {
        const std::vector<std::string> blits = Blits();
        // Counts the blits whose text starts with the name.
        return std::count_if(blits.begin(), blits.end(), [&](const std::string& b) { return b.rfind(name, 0) == 0; });
    };
    EXPECT_EQ(count("spin"), 4);
    gForceHighLOD = false;
    EXPECT_EQ(count("spin"), 2) << "low detail drops the level bands";
    Fake3D::gForceDetail = true;
    EXPECT_EQ(count("spin"), 4) << "forced detail brings them back";
    // Disabling arrays hides every band item, whatever the detail settings.
    Fake3D::gDisableArrays = true;
    EXPECT_EQ(count("spin"), 0);
    EXPECT_EQ(count("no_data"), 1) << "everything else is still drawn";
}

TEST_F(Fake3DTest, MoreVisibleItemsThanTheListHoldsStopAtTheBound)
{
    std::vector<Fake3D::SItem> items;
    // The items form a 200 x 200 grid: x from -200 to 198, y from -100 to 99, all at z = -1 near
    // the camera. That is 40000 items, more than the visible list holds.
    for (int i = 0; i < 40000; ++i)
        items.push_back(Item(static_cast<float>(i % 200) * 2 - 200, static_cast<float>(i / 200) - 100, -1));
    Fake3D::gBackItems = std::move(items);
    Fake3D::BuildTrees();
    // Drawing stops at FAKE_COUNT blits, and the overflow is reported once, as the text checked
    // below.
    EXPECT_EQ(Blits().size(), static_cast<size_t>(Fake3D::FAKE_COUNT));
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"FakeCount < FAKE_COUNT"});
}

} // namespace
