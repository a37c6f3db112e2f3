// The manifest reader: defaults, frame rates, durations, origins, user points, frame records and reports.
#include <csignal>

#include "world/animation_fixture.h"

namespace {

using namespace AnimationTest;
using Animation::AniDefs;

// Clears the global Manifest before each test, so no table from an earlier load is read again.
class ManifestTest : public AnimationFixture {
protected:
    void SetUp() override
    {
        AnimationFixture::SetUp();
        FoundationTest::RunLua("Manifest = nil");
    }

    // Loads a manifest of one entry written as the manifest builder writes it.
    void LoadEntry(const std::string& name, int numFrames, const std::string& frames, const std::string& def,
                   const std::string& size)
    {
        // Builds one entry in the builder's layout; `frames` holds six numbers per frame (x, y,
        // offx, offy, w, h) and `size` is the Size field.
        const std::string text = "Manifest={\n{ Name=\"" + name + "\",HasFolder=true,NumFrames=" +
                                 std::to_string(numFrames) + ",Frames={" + frames + "},Def={" + def + "}," +
                                 size + "},\n};\n";
        Animation::LoadManifest(text.c_str());
    }
};

TEST_F(ManifestTest, ReadsEveryFieldOfAnEntry)
{
    // Two frames of six numbers each, a PingPong type and user point 3 set.
    LoadEntry("ship", 2, "0, 0, 1, 2, 30, 28,  30, 0, 3, 4, 26, 24,  ",
              "FPS = 20, Type = PingPong, Use32Bit = true, Org = {10, 12}, UserPoint3 = {14, 20},", "Size = {32, 32}");
    ASSERT_EQ(AniDefs.count("ship"), 1u);
    const Animation::SAniDef& def = AniDefs["ship"];
    EXPECT_EQ(def.NumFrames, 2);
    EXPECT_EQ(def.FPS, 20);
    // Two frames at 100 / 20 = 5 ticks each give 10.
    EXPECT_EQ(def.Duration, 10);
    EXPECT_EQ(def.Type, Animation::PingPong);
    EXPECT_TRUE(def.Use32Bit);
    EXPECT_EQ(def.Size.Width, 32);
    EXPECT_EQ(def.Size.Height, 32);
    EXPECT_EQ(def.Org.x, 10);
    EXPECT_EQ(def.Org.y, 12);
    // User points read relative to the origin: {14, 20} minus {10, 12} is (4, 8), and unset point
    // 4 reads x = -10.
    EXPECT_EQ(def.GetUserPoint(3).x, 4);
    EXPECT_EQ(def.GetUserPoint(3).y, 8);
    EXPECT_EQ(def.GetUserPoint(4).x, -10);
    const Animation::SFrame& second = def.Frames[1];
    EXPECT_EQ((std::vector<int>{second.x, second.y, second.offx, second.offy, second.w, second.h}),
              (std::vector<int>{30, 0, 3, 4, 26, 24}));
    // Reading the manifest loads no image.
    EXPECT_EQ(def.Image, nullptr);
}

// Frame rate and duration: a missing rate means 10; a rate must divide 100; passes last at least a tick.
TEST_F(ManifestTest, FrameRatesAndDurations)
{
    struct SCase {
        const char* def;
        int numFrames;
        int fps;
        int duration;
        bool reported;
    };
    const SCase cases[] = {
        {"", 4, 10, 40, false},
        {"FPS = 20", 8, 20, 40, false},
        {"FPS = 3", 3, 3, 100, true},
        {"FPS = 0", 4, 10, 40, true},
        {"FPS = -5", 4, 10, 40, true},
        {"FPS = 200", 1, 200, 1, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.def);
        // Clears the definitions so each case loads a fresh entry.
        AniDefs.clear();
        LoadEntry("a", c.numFrames, "", c.def, "Size = {8, 8}");
        EXPECT_EQ(AniDefs["a"].FPS, c.fps);
        EXPECT_EQ(AniDefs["a"].Duration, c.duration);
        EXPECT_EQ(TakeReports(), c.reported ? std::vector<std::string>{"invalid FPS"} : std::vector<std::string>{});
    }
}

TEST_F(ManifestTest, MissingOriginIsTheFrameCentreAndUserPointsAreRelativeToIt)
{
    LoadEntry("wide", 1, "0, 0, 0, 0, 64, 32,  ", "", "Size = {64, 32}");
    // With no Org the origin is the frame centre (32, 16), so unset user point 5 reads as its
    // negation.
    const Vector2 p = AniDefs["wide"].GetUserPoint(5);
    EXPECT_EQ(p.x, -32);
    EXPECT_EQ(p.y, -16);
}

TEST_F(ManifestTest, NoFramesIsReportedUnderTheEntryContext)
{
    LoadEntry("empty", 0, "", "", "Size = {8, 8}");
    // The single report's history carries both the message and the entry being loaded.
    const std::vector<std::string> histories = FoundationTest::ReportRecorder::Histories();
    ASSERT_EQ(histories.size(), 1u);
    EXPECT_NE(histories[0].find("animation has no frames"), std::string::npos);
    EXPECT_NE(histories[0].find("loading animation from manifest 'empty'"), std::string::npos);
    TakeReports();
    EXPECT_EQ(AniDefs["empty"].NumFrames, 0);
    // Even an entry with no frames lasts at least one tick.
    EXPECT_GE(AniDefs["empty"].Duration, 1);
}

TEST_F(ManifestTest, ZeroRateRunsNoDivisionByZero)
{
    // A trap on SIGFPE would end the test program; the clocks must never divide by the rate read.
    LoadEntry("zero", 2, "0, 0, 0, 0, 8, 8,  8, 0, 0, 0, 8, 8,  ", "FPS = 0, Type = PingPong", "Size = {8, 8}");
    TakeReports();
    Animation::SAniDef& def = AniDefs["zero"];
    // A 16 × 8 image gives the definition an atlas; without one the update shows frame 0 whatever
    // the clock says.
    def.Image = std::make_unique<Kit::MemoryImage>();
    def.Image->SetBits(nullptr, 16, 8, false);
    Animation::SInstance* s = AddSprite("s")->Add("zero");
    gTickCount = 15;
    // The reported rate 0 became 10, so tick 15 falls in frame 1 of the two.
    EXPECT_EQ(Animation::UpdateInstance({}, *s), 1);
}

TEST_F(ManifestTest, BadTextsAreReported)
{
    struct SCase {
        const char* text;
        const char* report;
    };
    const SCase cases[] = {
        {"Manifest = {", "LuaConfig::Execute(data, \"animation manifest\", &err)"},
        {"Manifest = { { Name = \"\", NumFrames = 1, Def = {} } }", "!name.empty()"},
        {"Manifest = { { Name = \"huge\", NumFrames = 1e9 } }", "animation has too many frames (1000000000)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        FoundationTest::RunLua("Manifest = nil");
        // Captures and discards what the Lua run prints for the bad texts.
        testing::internal::CaptureStdout();
        Animation::LoadManifest(c.text);
        testing::internal::GetCapturedStdout();
        const std::vector<std::string> reports = TakeReports();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports[0], c.report);
    }
    // The 1e9-frame entry is still stored, with its frame count clamped to kMaxFrames.
    EXPECT_EQ(AniDefs["huge"].NumFrames, Animation::kMaxFrames);
}

TEST_F(ManifestTest, PlayTypesAreNamedForTheManifest)
{
    LoadEntry("r", 1, "0, 0, 0, 0, 8, 8,  ", "Type = Random", "Size = {8, 8}");
    // Type names in the manifest resolve to the play-type constants.
    EXPECT_EQ(AniDefs["r"].Type, Animation::Random);
}

} // namespace
