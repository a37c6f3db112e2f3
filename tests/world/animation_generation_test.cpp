// Lookups and load generations: stamping while a level loads, the preload that builds and frees atlases,
// late loads during play, and a load on another thread while the main thread draws.
#include <algorithm>
#include <thread>

#include "framework/graphics/graphics.h"
#include "support/recording_image.h"
#include "world/animation_fixture.h"

namespace {

using namespace AnimationTest;
using Animation::AniDefs;

class GenerationTest : public AnimationFixture {
protected:
    // A definition whose atlas the test loader can load.
    static void AddLoadable(const std::string& name)
    {
        AddDef(name);
        // 128 x 32 fits the default four 32 x 32 frames in one row.
        Store().Sizes[name] = {128, 32};
    }

    // Starts a level load of the given generation and looks the names up.
    static void StampLevel(int generation, const std::vector<std::string>& names)
    {
        // Lookups made while gLevelLoading is set stamp each definition with this generation, and
        // Preload then loads or frees by those stamps.
        Animation::gLoadGeneration = generation;
        Animation::gLevelLoading = true;
        for (const std::string& name : names)
            Animation::GetAniDef(name);
    }

    // Preloads and returns the progress reports; the callback answers false from report `stopAt` on.
    static std::vector<int> Preload(size_t stopAt = 1000)
    {
        struct SProgress {
            std::vector<int> Reports;
            size_t StopAt;
        } progress{{}, stopAt};
        Animation::Preload(&progress, [](void* context, int percent) {
            auto* p = static_cast<SProgress*>(context);
            p->Reports.push_back(percent);
            // Answers true while fewer than StopAt reports have arrived, so with stopAt 1 the very
            // first report answers false.
            return p->Reports.size() < p->StopAt;
        });
        return progress.Reports;
    }

    // operator[] adds an empty entry for an unknown name, so call this only with registered names.
    static bool Loaded(const std::string& name) { return AniDefs[name].Image != nullptr; }
};

TEST_F(GenerationTest, UnknownNameGivesNoDataUnchanged)
{
    AddLoadable("no_data");
    AniDefs["no_data"].Generation = 7;
    StampLevel(3, {});
    const Animation::IInfo* info = Animation::GetAniDef("nothing_by_this_name");
    // An unknown name resolves to the no_data definition itself, and DefinitionOf maps that info
    // back to it.
    EXPECT_EQ(info, &AniDefs["no_data"]);
    EXPECT_EQ(Animation::DefinitionOf(info), &AniDefs["no_data"]);
    Animation::gLevelLoading = false;
    AniDefs["no_data"].Generation = 7;
    Animation::GetAniDef("still_nothing");
    // Outside level loading, a fallback lookup leaves no_data's generation at 7.
    EXPECT_EQ(AniDefs["no_data"].Generation, 7);
    EXPECT_FALSE(Loaded("no_data"));
    AniDefs["no_data"].Image = std::make_unique<Kit::MemoryImage>();
    // The fallback info answers IsNoData, while a separately registered loaded definition does
    // not.
    EXPECT_TRUE(info->IsNoData());
    EXPECT_FALSE(AddLoadedDef("other").IsNoData());
}

TEST_F(GenerationTest, WithoutNoDataTheLookupFailsItsCheckAndStillAnswers)
{
    const Animation::IInfo* info = Animation::GetAniDef("ghost");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetNumFrames(), 0);
    // After the failed check the lookup still returns a zero-frame info.
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"i != AniDefs.end()"});
}

TEST_F(GenerationTest, PreloadReportsProgressPerAtlas)
{
    for (const char* name : {"a", "b", "c", "unused"})
        AddLoadable(name);
    StampLevel(3, {"c", "a", "b"});
    // Three stamped atlases give four reports ending at 100. The values 33 and 66 match 100 / 3
    // and 200 / 3 in integer arithmetic.
    EXPECT_EQ(Preload(), (std::vector<int>{33, 33, 66, 100}));
    EXPECT_TRUE(Loaded("a") && Loaded("b") && Loaded("c"));
    // Registered but never stamped, so Preload leaves it unloaded.
    EXPECT_FALSE(Loaded("unused"));
    EXPECT_FALSE(Animation::gLevelLoading);
    // The names of the atlases go to the loader exactly, once each (side by side, so in any order).
    std::vector<std::string> asked = Store().Asked;
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "c"}));

    StampLevel(4, {});
    // With nothing stamped, the preload reports 100 once.
    EXPECT_EQ(Preload(), std::vector<int>{100});
}

TEST_F(GenerationTest, ProgressAnswerFalseStopsThePreload)
{
    AddLoadable("a");
    AddLoadable("b");
    StampLevel(3, {"a", "b"});
    testing::internal::CaptureStdout();
    EXPECT_EQ(Preload(1), std::vector<int>{50});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Animation preload aborted from progress callback\n");
    // A false answer to the first report stops the preload before anything is loaded.
    EXPECT_FALSE(Loaded("a") || Loaded("b"));

    // Stopping after the first atlas leaves the rest for later.
    StampLevel(3, {"a", "b"});
    testing::internal::CaptureStdout();
    EXPECT_EQ(Preload(2), (std::vector<int>{50, 50}));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Loaded("a"));
    // With stopAt 2, a is loaded before the second report answers false, which leaves b unloaded.
    EXPECT_FALSE(Loaded("b"));
}

TEST_F(GenerationTest, PermanentAtlasSurvivesLevelsThatLookItUp)
{
    for (const char* name : {"common", "level3", "level4"})
        AddLoadable(name);
    StampLevel(1, {"common"});
    Preload();
    ASSERT_TRUE(Loaded("common"));

    StampLevel(3, {"common", "level3"});
    Preload();
    // A later level's lookup keeps generation 1, so that generation is never freed by later
    // preloads.
    EXPECT_EQ(AniDefs["common"].Generation, 1);
    StampLevel(4, {"level4"});
    Preload();
    EXPECT_TRUE(Loaded("common"));
    // level3 was stamped only by level 3, so the level 4 preload frees it.
    EXPECT_FALSE(Loaded("level3"));
    EXPECT_TRUE(Loaded("level4"));
}

TEST_F(GenerationTest, LateLookupLoadsOnceAndTheNextPreloadFreesIt)
{
    AddLoadable("late");
    AddLoadable("kept");
    std::vector<std::string> calls;
    // The callback receives its user data and the late name; here it records the names.
    Animation::gLateLoadCallback = {
        [](void* userData, std::string name) { static_cast<std::vector<std::string>*>(userData)->push_back(name); },
        &calls};
    StampLevel(3, {});
    Preload();

    testing::internal::CaptureStdout();
    Animation::GetAniDef("late");
    Animation::GetAniDef("late");
    // Two lookups of the same name warn once and call back once, and the late load gets generation
    // 0.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(WARN) Animation 'late' was not preloaded correctly\n");
    EXPECT_EQ(calls, std::vector<std::string>{"late"});
    EXPECT_TRUE(Loaded("late"));
    EXPECT_EQ(AniDefs["late"].Generation, 0);

    // A late load that the next level stamps again stays; one it does not is freed.
    AddLoadable("late2");
    testing::internal::CaptureStdout();
    Animation::GetAniDef("late2");
    testing::internal::GetCapturedStdout();
    StampLevel(4, {"late2"});
    Preload();
    // late was not stamped by level 4 and is freed, while late2, stamped again, stays.
    EXPECT_FALSE(Loaded("late"));
    EXPECT_TRUE(Loaded("late2"));
}

TEST_F(GenerationTest, ThreadedLevelLoadWhileTheCursorIsDrawn)
{
    Animation::SAniDef& cursor = AddLoadedDef("cursor_arrow", 1);
    StampLevel(1, {"cursor_arrow"});
    Preload();
    for (int i = 0; i < 40; ++i)
        AddLoadable("sprite" + std::to_string(i));

    KitTest::RecordingImage screen(800, 600);
    Kit::Graphics g(&screen);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int level = 3; level < 6; ++level) {
            Animation::gLoadGeneration.store(level, std::memory_order_release);
            Animation::gLevelLoading.store(true, std::memory_order_release);
            // Level 3 stamps even sprites from 0, level 4 odd ones from 1, and level 5 even ones
            // from 2. After the last preload sprite2 is loaded, while sprite0 and sprite1 are not.
            for (int i = level - 3; i < 40; i += 2)
                Animation::GetAniDef("sprite" + std::to_string(i));
            // Looking the permanent cursor up again must leave its generation at 1 while it is
            // being drawn.
            Animation::GetAniDef("cursor_arrow");
            Preload();
        }
        done = true;
    });
    size_t frames = 0;
    // frames == 0 forces at least one draw even if the loader finishes first.
    while (!done || frames == 0) {
        Animation::DrawFrame(g, &cursor, 10, 20, 0);
        ++frames;
    }
    loader.join();
    // One recorded blit per call shows the cursor atlas stayed drawable throughout the loads.
    EXPECT_EQ(screen.mCalls.size(), frames);
    EXPECT_EQ(cursor.Generation, 1);
    EXPECT_TRUE(Loaded("cursor_arrow"));
    EXPECT_TRUE(Loaded("sprite2") && !Loaded("sprite1") && !Loaded("sprite0"));
}

} // namespace
