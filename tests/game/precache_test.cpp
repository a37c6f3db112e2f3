// The precache pass over a small data folder: what it logs and loads on the first load, nothing on later
// ones, LazyLoad, a missing tweaks.lua or common_ani.lua, and a stop in the middle of the sounds.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "space/flow/precache.h"
#include "space/flow/random_objects.h"
#include "space/world/sound.h"
#include "support/data_folder.h"
#include "world/animation_fixture.h"
#include "world/fake_sound_manager.h"

namespace {

// A sound manager that sets the stop event when it is asked for its first sound.
class CStoppingSoundManager : public WorldTest::CFakeSoundManager {
public:
    bool LoadSound(unsigned int id, const std::string& fileName) override
    {
        if (mStopEvent)
            mStopEvent->store(true);
        return CFakeSoundManager::LoadSound(id, fileName);
    }
    std::atomic<bool>* mStopEvent = nullptr;
};

class PrecacheTest : public AnimationTest::AnimationFixture {
protected:
    void SetUp() override
    {
        AnimationFixture::SetUp();
        Precache::gDone = false;
        Precache::gLazyLoad = false;
        Precache::SetStopEvent(&mStop);
        UnloadRandomObjects();
        Sound::ClearSoundIds();
        mData.Write("tweaks.lua", "Tweaks = {}\n");
        mData.Write("sound/zap.wav", "RIFF");
        mData.Write("sound/boom.ogg", "OggS");
        mData.Write("particles/templates.lua", "Templates = {}\n");
        // Read but making no system (the first system needs pictures this test has not): logged, not reported.
        mData.Write("particles/precache_puff.lua", "-- no table Particle\n");
        mData.Write("particles2/precache_glow.lua", "Particle = { Animation = 'shared_b' }\n");
        mData.Write("common_ani.lua", "CommonAnimations = { 'shared_a', 7, 'shared_b' }\n");
        AnimationTest::AddDef("shared_a");
        AnimationTest::AddDef("shared_b");
        AnimationTest::AddDef("level_only");
        AnimationTest::Store().Sizes = {{"shared_a", {128, 32}}, {"shared_b", {128, 32}}};
    }
    void TearDown() override
    {
        Precache::SetStopEvent(nullptr);
        Precache::gDone = false;
        Sound::ClearSoundIds();
        UnloadRandomObjects();
        AnimationFixture::TearDown();
    }

    // The log of one pass.
    std::string Run()
    {
        testing::internal::CaptureStdout();
        Precache::Run();
        return testing::internal::GetCapturedStdout();
    }

    std::atomic<bool> mStop{false};
    WorldTest::CFakeSoundManager mSounds;
    Sound::ScopedManager mScope{&mSounds};
    KitTest::ScopedDataFolder mData;
};

TEST_F(PrecacheTest, FirstLoadLoadsEverythingOnceAndLaterLoadsSkipIt)
{
    const std::string log = Run();
    EXPECT_NE(log.find("(INFO) Precaching...\n(INFO) Precaching...\n"), std::string::npos) << log;
    for (const char* line : {"(INFO) Precached 2 sounds\n", "(INFO) Precached 2 particles\n",
                             "(INFO) Precached 1 particles2\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    EXPECT_TRUE(Precache::gDone);
    EXPECT_EQ(mSounds.LoadCounts["sound/zap"], 1);
    EXPECT_EQ(mSounds.LoadCounts["sound/boom"], 1);
    // The shared animations stay for the whole run (generation 1) and their atlases are built; a number in
    // the list names nothing, and what no list names is left alone.
    EXPECT_EQ(Animation::AniDefs["shared_a"].Generation, 1);
    EXPECT_EQ(Animation::AniDefs["shared_b"].Generation, 1);
    EXPECT_TRUE(Animation::AniDefs["shared_a"].Image);
    EXPECT_EQ(Animation::AniDefs["level_only"].Generation, 0);
    EXPECT_EQ(Animation::AniDefs.count("7"), 0u);

    EXPECT_EQ(Run(), "");
    EXPECT_EQ(mSounds.LoadCounts["sound/zap"], 1);
}

// A sound file that does not load (garbage or empty) is named once and not counted as precached.
TEST_F(PrecacheTest, ASoundThatDoesNotLoadIsNamedAndNotCounted)
{
    mSounds.Missing.insert("sound/zap");
    const std::string log = Run();
    EXPECT_NE(log.find("(INFO) Precached 1 sounds\n"), std::string::npos) << log;
    EXPECT_NE(log.find("(ERROR) Sound: cannot load 'sound/zap': no readable file of that name\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("sound/boom"), std::string::npos) << log;
    // Asked again in play it is tried again, without a second line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Sound::GetSoundId("zap"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(mSounds.LoadCounts["sound/zap"], 2);
}

TEST_F(PrecacheTest, LazyLoadLogsOnlyThatPrecachingIsOff)
{
    Precache::gLazyLoad = true;
    EXPECT_EQ(Run(), "(INFO) Precaching disabled\n");
    EXPECT_FALSE(Precache::gDone);
    EXPECT_TRUE(mSounds.LoadCounts.empty());
}

TEST_F(PrecacheTest, MissingTweaksFileIsAFailedCheckAndTheRestStillLoads)
{
    std::filesystem::remove("tweaks.lua");
    const std::string log = Run();
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"!!pf"});
    EXPECT_NE(log.find("(INFO) Precached 2 sounds\n"), std::string::npos) << log;
    EXPECT_TRUE(Precache::gDone);
}

TEST_F(PrecacheTest, MissingCommonAnimationsOnlySkipsTheAnimations)
{
    std::filesystem::remove("common_ani.lua");
    const std::string log = Run();
    for (const char* line : {"(INFO) Precached 2 sounds\n", "(INFO) Precached 2 particles\n",
                             "(INFO) Precached 1 particles2\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    EXPECT_EQ(Animation::AniDefs["shared_a"].Generation, 0);
    EXPECT_TRUE(Precache::gDone);
}

TEST_F(PrecacheTest, ABrokenCommonAnimationsFileIsReportedAndSkipped)
{
    mData.Write("common_ani.lua", "CommonAnimations = { 'shared_a'\n");
    const std::string log = Run();
    const std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("common_ani.lua"), std::string::npos) << reports[0];
    EXPECT_NE(log.find("(INFO) Precached 1 particles2\n"), std::string::npos) << log;
    EXPECT_EQ(Animation::AniDefs["shared_a"].Generation, 0);
    EXPECT_TRUE(Precache::gDone);
}

// The pass runs on the loader thread; the stop event is set by another thread while the first sound loads.
TEST_F(PrecacheTest, ThreadStoppedDuringTheSoundsLeavesItUndoneAndTheNextLoadStartsOver)
{
    CStoppingSoundManager stopping;
    stopping.mStopEvent = &mStop;
    {
        Sound::ScopedManager scope(&stopping);
        testing::internal::CaptureStdout();
        std::thread loader([] { Precache::Run(); });
        loader.join();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find("Precached"), std::string::npos) << log;
    }
    EXPECT_FALSE(Precache::gDone);
    // The sounds load side by side: the other one may have started before the stop was set, none twice.
    for (const auto& [name, count] : stopping.LoadCounts)
        EXPECT_EQ(count, 1) << name;

    mStop = false;
    std::string log;
    std::thread again([&] {
        testing::internal::CaptureStdout();
        Precache::Run();
        log = testing::internal::GetCapturedStdout();
    });
    again.join();
    EXPECT_NE(log.find("(INFO) Precaching...\n(INFO) Precaching...\n"), std::string::npos) << log;
    EXPECT_NE(log.find("(INFO) Precached 2 sounds\n"), std::string::npos) << log;
    EXPECT_TRUE(Precache::gDone);
}

}  // namespace
