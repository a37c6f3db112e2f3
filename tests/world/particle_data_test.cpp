// The shipped particle definitions under data/particles load by the game's rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/foundation_test_util.h"
#include "framework/graphics/image.h"
#include "space/world/image_lookup.h"
#include "space/world/particle.h"

namespace {

// Serves an image for every name, so that these checks see the definitions alone; whether each named
// image exists is the data set's check.
Kit::Image* AnyImage(const std::string&)
{
    static Kit::Image image;
    image.mWidth = image.mHeight = 16;
    return &image;
}

// The repository's data folder (beside tests/) as the current folder, as the game's data folder is.
class ParticleDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        FoundationTest::ConfigState();
        mOldFolder = std::filesystem::current_path();
        mFolder = std::filesystem::path(KIT_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "data";
        std::filesystem::current_path(mFolder);
        mOldLookup = SetImageLookup(AnyImage);
        Particle::ClearSystems();
        Particle::gTemplatesLoaded = false;
    }
    void TearDown() override
    {
        Particle::ClearSystems();
        Particle::gTemplatesLoaded = false;
        SetImageLookup(mOldLookup);
        std::filesystem::current_path(mOldFolder);
    }

    std::filesystem::path mFolder;
    std::filesystem::path mOldFolder;
    ImageLookup mOldLookup = nullptr;
    FoundationTest::ReportRecorder mReports;
};

TEST_F(ParticleDataTest, EveryShippedSystemFollowsTheRules)
{
    // The first load runs the templates, whatever it loads.
    EXPECT_EQ(Particle::LoadSystem("no_such_system"), nullptr);
    std::string error;
    EXPECT_TRUE(LuaConfig::Execute("assert(type(FadeKeys) == 'function' and #FadeOut == 2)", "check", &error)) << error;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder / "particles")) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".lua" || name == "templates")
            continue;
        SCOPED_TRACE(name);
        const Particle::CSystem* system = Particle::GetSystem(name);
        ASSERT_NE(system, nullptr);
        EXPECT_GE(system->Keys.size(), 2u);
        EXPECT_GT(system->SpawnPerSecond, 0.0f);
        for (const Particle::SKey& key : system->Keys)
            EXPECT_GE(key.Time, 0.0f);
    }
    EXPECT_TRUE(mReports.Histories().empty());
}

} // namespace
