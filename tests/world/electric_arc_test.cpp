// The electric arc: strand shapes, colours and fading, the shimmer cycle and the value noise.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "space/foundation/game_random.h"
#include "space/world/electric_arc.h"
#include "support/recording_image.h"

namespace {

class ElectricArcTest : public testing::Test {
protected:
    // A fixed seed makes every random value these tests read repeat from run to run.
    void SetUp() override
    {
        GameRandom::Seed(11);
    }

    // The lines one draw makes, as "x1,y1 x2,y2 rgba(...)", for a camera at (0, 0).
    std::vector<std::string> Lines(CElectricArc& arc)
    {
        KitTest::RecordingImage screen(800, 600, "screen");
        Kit::Graphics graphics(&screen);
        // With the camera at (0, 0), the world point (-10, 0) lands at the screen pixel (390,
        // 300), as the drawing test checks.
        arc.Draw({{0, 0}, 400, 300, &graphics});
        std::vector<std::string> lines;
        for (const std::string& call : screen.mCalls) {
            EXPECT_EQ(call.rfind("DrawLine ", 0), 0u) << call;
            // Cuts off the 9-character "DrawLine " prefix and everything from " m=" on, leaving
            // the end points and the colour.
            lines.push_back(call.substr(9, call.find(" m=") - 9));
        }
        return lines;
    }
};

TEST_F(ElectricArcTest, SegmentCountFollowsTheLengthBetweenOneAndThirtyTwo)
{
    struct SCase {
        Vector2 a, b;
        int segments;
    };
    // The expected counts match the length divided by ten and rounded down, kept between 1 and 32:
    // 25 gives 2, 319 gives 31, 1000 stops at 32, and a length of 0, 5 or NaN gives 1.
    const SCase cases[] = {
        {{0, 0}, {3, 4}, 1}, {{10, 10}, {10, 10}, 1}, {{0, 0}, {0, 25}, 2}, {{0, 0}, {-319, 0}, 31},
        {{0, 0}, {1000, 0}, 32}, {{0, 0}, {NAN, 0}, 1},
    };
    CElectricArc arc;
    arc.mState = CElectricArc::ES_On;
    // A strand of n segments has n + 1 points, so the array holds one more point than
    // kMaxSegments.
    Vector2 points[ElectricArc::kMaxSegments + 1];
    for (const SCase& c : cases) {
        arc.mA = c.a;
        arc.mB = c.b;
        for (int k = 0; k < ElectricArc::kStrands; ++k) {
            ASSERT_EQ(arc.BuildStrand(k, points), c.segments) << c.b.x << "," << c.b.y;
            EXPECT_EQ(points[0], c.a);
            // A NaN end point never compares equal, so the end check is skipped for the NaN case.
            if (c.segments > 1 || !std::isnan(c.b.x)) {
                EXPECT_EQ(points[c.segments], c.b);
            }
        }
    }
}

TEST_F(ElectricArcTest, StrandsBendWithinTheirEnvelopeAndDifferFromEachOther)
{
    CElectricArc arc;
    arc.mA = {0, 0};
    arc.mB = {1000, 0};
    std::vector<std::vector<Vector2>> strands;
    for (int k = 0; k < ElectricArc::kStrands; ++k) {
        Vector2 points[ElectricArc::kMaxSegments + 1];
        const int n = arc.BuildStrand(k, points);
        strands.emplace_back(points, points + n + 1);
        for (int i = 1; i < n; ++i) {
            // Side offset: noise within the envelope (20 x 0.7) plus the wobble (5).
            EXPECT_LE(std::fabs(points[i].y), 14.0f + 5.0f + 1e-3f);
            EXPECT_GT(points[i].x, points[i - 1].x) << "base points advance along the arc";
        }
    }
    for (size_t a = 0; a < strands.size(); ++a)
        for (size_t b = a + 1; b < strands.size(); ++b)
            EXPECT_NE(strands[a], strands[b]) << "strands " << a << " and " << b;
    // Wider and highlighted arcs bend further from the same noise.
    Vector2 plain[33], wide[33];
    // Strand 0 is built from the same noise twice, first plain and then at twice the width with
    // highlighting; only one interior point has to move more than one unit further out.
    arc.BuildStrand(0, plain);
    arc.mWidthFactor = 2;
    arc.mHighlighted = true;
    arc.BuildStrand(0, wide);
    bool further = false;
    for (int i = 1; i < 32; ++i)
        further = further || std::fabs(wide[i].y) > std::fabs(plain[i].y) + 1;
    EXPECT_TRUE(further);
}

TEST_F(ElectricArcTest, DrawingUsesFadedColourAndHighlightsTheFirstStrand)
{
    CElectricArc arc;
    arc.mA = {-10, 0};
    arc.mB = {10, 0};
    arc.mColor = 0xFFFF0000u;
    EXPECT_TRUE(Lines(arc).empty()) << "off";
    arc.mState = CElectricArc::ES_On;
    EXPECT_TRUE(Lines(arc).empty()) << "fade 0";
    arc.mFade = 0.5f;
    // 20 units: two segments per strand; the middle point sits off the line, the ends in place.
    std::vector<std::string> lines = Lines(arc);
    // Ten lines are two segments for each strand, all in the red colour, whose alpha of 255 is
    // drawn as 63 at fade 0.5.
    ASSERT_EQ(lines.size(), 10u);
    for (const std::string& line : lines)
        EXPECT_NE(line.find("rgba(255,0,0,63)"), std::string::npos) << line;
    EXPECT_NE(lines[0].find("390,300 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("410,300 "), std::string::npos) << lines[1];

    // With highlighting, the first strand's two lines use a pale blue at alpha 127 and the rest
    // keep the faded red.
    arc.mHighlighted = true;
    lines = Lines(arc);
    ASSERT_EQ(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(i < 2 ? "rgba(221,226,255,127)" : "rgba(255,0,0,63)"), std::string::npos) << lines[i];
}

TEST_F(ElectricArcTest, UpdateFadesShimmersAndTurnsAFadedArcOff)
{
    CElectricArc arc;
    // A default arc is off, so Update leaves the phase at zero.
    arc.Update();
    EXPECT_EQ(arc.mPhase, 0) << "an arc that is off does nothing";

    arc.mState = CElectricArc::ES_On;
    arc.mFadeSpeed = 0.3f;
    // Fade grows by 0.3 on each tick and is held at 1; after 149 ticks the phase is 149, and tick
    // 150 wraps it to zero.
    for (int i = 0; i < 149; ++i)
        arc.Update();
    EXPECT_EQ(arc.mPhase, 149);
    EXPECT_EQ(arc.mFade, 1.0f) << "clamped";
    arc.Update();
    EXPECT_EQ(arc.mPhase, 0) << "the cycle is 150 ticks";

    // Fading out from 0.5 at -0.25: 0.25 after one tick, off with a new random phase after the second.
    arc.mState = CElectricArc::ES_FadingOut;
    arc.mFade = 0.5f;
    arc.mFadeSpeed = -0.25f;
    const float phase = arc.mRandomPhase;
    // A copy of the thread generator, taken before the updates, predicts the value the arc draws
    // when it turns off.
    GameRandom::SGenerator expected = GameRandom::ThreadGenerator();
    arc.Update();
    EXPECT_EQ(arc.mState, CElectricArc::ES_FadingOut);
    EXPECT_FLOAT_EQ(arc.mFade, 0.25f);
    EXPECT_EQ(arc.mRandomPhase, phase);
    arc.Update();
    EXPECT_EQ(arc.mState, CElectricArc::ES_Off);
    EXPECT_EQ(arc.mFade, 0.0f);
    // The drawn value, from 0 to 32767, is scaled to a phase between 0 and 2 pi.
    EXPECT_FLOAT_EQ(arc.mRandomPhase, static_cast<float>(expected.Next()) / 32767.0f * 2.0f * 3.14159265f);
    EXPECT_NE(arc.mRandomPhase, phase);
    // A lit arc at fade 0 stays on: only a fading arc turns itself off.
    arc.mState = CElectricArc::ES_On;
    arc.Update();
    EXPECT_EQ(arc.mState, CElectricArc::ES_On);
}

TEST_F(ElectricArcTest, NoiseTablesComeFromTheGeneratorAndTheCreationOrder)
{
    float table[ElectricArc::kNoiseSize];
    // x = 18 x 0x7C3448BE + 5 = 8 x 2^32 + 3148684641.
    ElectricArc::MakeNoiseTable(5, table);
    // Each entry is the generator state modulo 2^32 divided by 2^32 - 1, so it lies between 0 and
    // 1.
    EXPECT_FLOAT_EQ(table[0], 3148684641.0f / 4294967295.0f);
    for (float v : table)
        EXPECT_TRUE(v >= 0 && v <= 1);

    auto make = [] {
        // Resetting gNextSeed to 1 makes each run build the same tables, while two arcs created
        // one after the other get different tables.
        ElectricArc::gNextSeed = 1;
        std::vector<std::vector<float>> tables;
        for (int i = 0; i < 2; ++i) {
            CElectricArc arc;
            tables.emplace_back(arc.mNoise, arc.mNoise + ElectricArc::kNoiseSize);
        }
        return tables;
    };
    const auto first = make();
    EXPECT_EQ(make(), first) << "a second run";
    EXPECT_NE(first[0], first[1]) << "two arcs of one run";
}

TEST_F(ElectricArcTest, ValueNoiseBlendsSevenOctavesAndWrapsEverySixtyFourUnits)
{
    float table[ElectricArc::kNoiseSize];
    ElectricArc::MakeNoiseTable(99, table);
    // At s = 0 each octave reads table[0], and the weights 1, 1/2 and so on to 1/64 add up to
    // 127/64; halved, that is 0.9921875.
    EXPECT_FLOAT_EQ(ElectricArc::ValueNoise(table, 0), 0.9921875f * table[0]);
    // Between lattice points the first octave's weight is (1 - cos(0.5 pi)) / 2 = 0.5 at s = 0.5.
    float expected = 0;
    // Octave j samples at 0.5 times 2^j, wraps the lattice index modulo 64 and blends the two
    // neighbours with a cosine weight.
    for (int j = 0; j < 7; ++j) {
        const float y = 0.5f * static_cast<float>(1 << j);
        const int lo = static_cast<int>(std::floor(y)) % 64, hi = static_cast<int>(std::ceil(y)) % 64;
        const float w = (1 - std::cos((y - std::floor(y)) * 3.14159265f)) / 2;
        expected += std::pow(0.5f, static_cast<float>(j)) * (table[lo] * (1 - w) + table[hi] * w);
    }
    EXPECT_NEAR(ElectricArc::ValueNoise(table, 0.5f), expected * 0.5f, 1e-6f);
    // A negative position wraps like its positive counterpart, so -s reads the same point as 64 -
    // s.
    for (float s : {0.37f, 5.5f, 63.9f})
        EXPECT_NEAR(ElectricArc::ValueNoise(table, -s), ElectricArc::ValueNoise(table, 64 - s), 1e-4f) << s;
    for (float s = -300; s < 300; s += 0.731f) {
        const float v = ElectricArc::ValueNoise(table, s);
        EXPECT_TRUE(v >= 0 && v <= 0.9921875f) << s;
    }
    // A NaN result would fail this equality, so a huge argument must still give an ordinary
    // number.
    EXPECT_EQ(ElectricArc::ValueNoise(table, 1e30f), ElectricArc::ValueNoise(table, 1e30f)) << "no overflow";
}

} // namespace
