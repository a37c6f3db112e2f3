// Tests of the tweak files: layering of tweaks.lua, user_tweaks.lua and level_shot_tweaks.lua, and
// the configuration lock shared by a reloading thread and a reading thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "foundation_test_util.h"
#include "space/foundation/tweak_files.h"
#include "space/foundation/tweak_value.h"

using FoundationTest::ReportRecorder;

namespace {

// The compiled defaults. SaveTweakDefaults in SetUp records them, and each test expects them back
// when no file sets a key.
int gLayerInt = 100;
float gLayerFloat = 0.5f;
unsigned int gLayerColour = 0x00102030;
std::string gLayerName = "compiled";

// Runs during static initialisation, so these four are registered before any SetUp saves the
// defaults.
const bool kRegistered = [] {
    RegisterTweak("LayerInt", Tweak::CreateTweakValue(&gLayerInt), TweakRegistry());
    RegisterTweak("LayerFloat", Tweak::CreateTweakValue(&gLayerFloat), TweakRegistry());
    RegisterTweak("LayerColour", Tweak::CreateTweakValue(&gLayerColour), TweakRegistry())->Flags = Value::EVF_Color;
    RegisterTweak("LayerName", Tweak::CreateTweakValue(&gLayerName), TweakRegistry());
    return true;
}();

class TweakFilesTest : public ::testing::Test {
protected:
    // The order matters: defaults are saved only after the foundation tweaks, ForceHighLOD among
    // them, are registered, so that RestoreTweakDefaults resets those as well.
    void SetUp() override
    {
        FoundationTest::ConfigState();
        RegisterFoundationTweaks();
        SaveTweakDefaults();
    }
    void TearDown() override
    {
        // Cleared so that a later test does not load level_shot_tweaks.lua.
        Tweak::gLevelShotMode = false;
        RestoreTweakDefaults();
    }

    KitTest::ScopedDataFolder mFolder;
    ReportRecorder mReports;
};

}  // namespace

TEST_F(TweakFilesTest, LaterFilesOverrideAndRemovedKeysFallBack)
{
    // With no tweak files present, every value keeps its compiled default.
    LoadTweaks();
    EXPECT_EQ(gLayerInt, 100);

    mFolder.Write("tweaks.lua", "Tweaks = { LayerInt = 1, LayerFloat = 0.25, LayerColour = 0xFF808080 }");
    mFolder.Write("user_tweaks.lua", "Tweaks = { LayerInt = 2 }");
    // user_tweaks.lua is read after tweaks.lua and overrides LayerInt only; the other keys keep
    // tweaks.lua's values.
    LoadTweaks();
    EXPECT_EQ(gLayerInt, 2);
    EXPECT_EQ(gLayerFloat, 0.25f);
    EXPECT_EQ(gLayerColour, 0xFF808080u);

    mFolder.Write("user_tweaks.lua", "Tweaks = { }");
    // A key removed from a file does not keep its last value: LayerInt falls back to tweaks.lua's
    // 1, and once tweaks.lua is emptied every value returns to its default.
    LoadTweaks();
    EXPECT_EQ(gLayerInt, 1);

    mFolder.Write("tweaks.lua", "Tweaks = { }");
    LoadTweaks();
    EXPECT_EQ(gLayerInt, 100);
    EXPECT_EQ(gLayerFloat, 0.5f);
    EXPECT_EQ(gLayerColour, 0x00102030u);

    // Keys are matched exactly, and a value of the wrong Lua type is ignored.
    mFolder.Write("tweaks.lua", "Tweaks = { layerint = 5, LayerFloat = '0.75', LayerName = 'set' }");
    LoadTweaks();
    EXPECT_EQ(gLayerInt, 100);
    EXPECT_EQ(gLayerFloat, 0.5f);
    EXPECT_EQ(gLayerName, "set");
    // Neither the wrong-case key nor the string given for a float raises a report.
    EXPECT_TRUE(ReportRecorder::Histories().empty());
}

TEST_F(TweakFilesTest, LuaErrorIsReportedInsideTheFileContextAndKeepsEarlierValues)
{
    mFolder.Write("tweaks.lua", "Tweaks = { LayerInt = 1 }");
    mFolder.Write("user_tweaks.lua", "Tweaks = { LayerInt = 2 ");
    // The unclosed table in user_tweaks.lua fails to parse, and LayerInt keeps tweaks.lua's 1.
    LoadTweaks();
    EXPECT_EQ(gLayerInt, 1);
    const auto& histories = ReportRecorder::Histories();
    ASSERT_EQ(histories.size(), 1u);
    // rfind at position 0 returning 0 tests that the history starts with this text.
    EXPECT_EQ(histories[0].rfind("Failed to load LUA file 'user_tweaks.lua'. ctx_name = ''\n", 0), 0u) << histories[0];
    EXPECT_NE(histories[0].find("\n...loading tweaks from 'user_tweaks.lua'\nPress retry to debug"),
              std::string::npos)
        << histories[0];
}

TEST_F(TweakFilesTest, LevelShotFileOnlyInLevelShotMode)
{
    mFolder.Write("tweaks.lua", "Tweaks = { LayerInt = 1 }");
    mFolder.Write("level_shot_tweaks.lua", "Tweaks = { LayerInt = 3 }");
    LoadTweaks();
    EXPECT_EQ(gLayerInt, 1);
    // Only in level-shot mode is level_shot_tweaks.lua read, and it overrides tweaks.lua.
    Tweak::gLevelShotMode = true;
    LoadTweaks();
    EXPECT_EQ(gLayerInt, 3);
}

TEST_F(TweakFilesTest, HighLODFollowsTheDisplayOrTheTweak)
{
    EXPECT_FALSE(IsHighLOD());
    mFolder.Write("tweaks.lua", "Tweaks = { ForceHighLOD = true }");
    LoadTweaks();
    EXPECT_TRUE(IsHighLOD());
    EXPECT_EQ(TweakRegistry().at("ForceHighLOD")->GetGroup(), "LOD");
    mFolder.Write("tweaks.lua", "Tweaks = { }");
    LoadTweaks();
    EXPECT_FALSE(IsHighLOD());
    // The display callback alone turns high LOD on; it is reset afterwards so that later tests see
    // no callback.
    Tweak::gDisplayIs3D = [] { return true; };
    EXPECT_TRUE(IsHighLOD());
    Tweak::gDisplayIs3D = nullptr;
}

// One thread reloads the tweak files while another reads tweak values and walks a table; the
// configuration lock keeps them apart (run under ThreadSanitizer with KIT_TSAN).
TEST_F(TweakFilesTest, ReloadingAndReadingOnTwoThreads)
{
    mFolder.Write("tweaks.lua", "Tweaks = { LayerInt = 1, LayerName = 'one' }\nShared = { 1, 2, { 3 } }");
    mFolder.Write("user_tweaks.lua", "Tweaks = { LayerInt = 2, LayerName = 'two' }");
    LoadTweaks();
    std::atomic<bool> done{false};
    std::thread reloader([&] {
        for (int i = 0; i < 100; ++i)
            LoadTweaks();
        done = true;
    });
    int reads = 0;
    bool allValid = true;
    Value::IValue* name = TweakRegistry().at("LayerName");
    // Reads continue until the reloader finishes, and at least 100 times.
    while (!done || reads < 100) {
        {
            // Only the raw global is read under ConfigLock; ToString and the LuaConfig walk below
            // are called without it.
            ConfigLock lock;
            // A reload may be seen at any point, so the default 100, tweaks.lua's 1 and
            // user_tweaks.lua's 2 are all accepted.
            allValid = allValid && (gLayerInt == 2 || gLayerInt == 1 || gLayerInt == 100);
        }
        const std::string text = name->ToString();
        allValid = allValid && (text == "two" || text == "one" || text == "compiled");
        LuaConfig config;
        config.Open("Shared");
        config.OpenIndex(3);
        // Shared[3] is the table { 3 }: its missing key "x" gives the default 0, and its first
        // element is 3.
        allValid = allValid && config.GetInt("x", 0) == 0 && config.GetIntAt(1, 0) == 3;
        // One Close per Open; StackHeight at the end checks that the Lua stack came back to 0.
        config.Close();
        config.Close();
        ++reads;
    }
    reloader.join();
    EXPECT_TRUE(allValid);
    EXPECT_EQ(gLayerInt, 2);
    EXPECT_EQ(FoundationTest::StackHeight(), 0);
}
