// Envelopes, track lines and the bounding-box growth by a point.
#include <gtest/gtest.h>

#include "foundation/foundation_test_util.h"
#include "space/world/envelope.h"
#include "space/world/track_line.h"

#include <cmath>
#include <string>

namespace {

TEST(Envelope, ValueOverItsPhases)
{
    // The cases fit the fields as amount 2, attack 1, hold 1 and release 2: a linear rise to 2 by
    // t = 1, the hold until t = 2, then a fall reaching 0 at t = 4. So t = 3 gives 1, and times
    // outside 0..4 give 0.
    const SEnvelope env{2.0f, 1.0f, 1.0f, 2.0f};
    const struct {
        float T, Expected;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 2.0f}, {1.5f, 2.0f},
                 {2.0f, 2.0f},  {3.0f, 1.0f}, {4.0f, 0.0f}, {4.5f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(env.GetValue(c.T), c.Expected) << "t = " << c.T;
}

TEST(Envelope, ZeroAttackGivesNothingAtStartAndTheAmountAfterOneUpdate)
{
    SEnvelopeSet set;
    // The two numbers after the envelope are the channel and the key that Update and Remove go by.
    // Adding does not advance time, so the value starts at 0.
    set.Add({3.0f, 0.0f, 1.0f, 0.0f}, 0, 7);
    EXPECT_EQ(set.Value, 0.0f);
    // With a zero attack, t = 0 sits on the attack's edge, and the value there must still be a
    // number.
    EXPECT_FALSE(std::isnan(SEnvelope{3.0f, 0.0f, 1.0f, 0.0f}.GetValue(0.0f)));
    // 0.01 s is already past the zero-length attack, so the full amount 3 applies.
    set.Update(0.01f);
    EXPECT_FLOAT_EQ(set.Value, 3.0f);
    // Release 0: past the hold it drops straight to 0, and then leaves the set.
    set.Update(1.0f);
    EXPECT_EQ(set.Value, 0.0f);
    EXPECT_TRUE(set.Envelopes.empty());
}

TEST(EnvelopeSet, LeavesTheSetOnceElapsedPassesItsLength)
{
    SEnvelopeSet set;
    set.Add({2.0f, 1.0f, 1.0f, 2.0f}, 3, 1);
    // Two steps of 2 s bring elapsed to 4, the full length 1 + 1 + 2.
    set.Update(2.0f);
    set.Update(2.0f);
    EXPECT_EQ(set.Envelopes.size(), 1u) << "elapsed exactly 4 still belongs";
    // 4.01 passes the length, so the envelope is dropped and the value falls to 0.
    set.Update(0.01f);
    EXPECT_TRUE(set.Envelopes.empty());
    EXPECT_EQ(set.Value, 0.0f);
    // LargestChannel keeps the channel it saw even after the set empties.
    EXPECT_EQ(set.LargestChannel, 3u);
}

TEST(EnvelopeSet, AddingAgainKeepsElapsedCappedAtTheNewAttack)
{
    SEnvelopeSet set;
    set.Add({2.0f, 1.0f, 1.0f, 2.0f}, 0, 5);
    // At 1.5 s the first envelope is in its hold.
    set.Update(1.5f);
    // Same key, longer attack: keeps 1.5 s, so 3 x 1.5 / 2.
    set.Add({3.0f, 2.0f, 1.0f, 1.0f}, 0, 5);
    EXPECT_FLOAT_EQ(set.Value, 2.25f);
    // Same key, shorter attack: the elapsed time falls to 0.5 s.
    set.Add({4.0f, 0.5f, 1.0f, 1.0f}, 0, 5);
    // The map value's first member is the elapsed time, cut from 1.5 to the new attack of 0.5.
    EXPECT_FLOAT_EQ(set.Envelopes.begin()->second.first, 0.5f);
    // Elapsed equals the 0.5 s attack, so the value is already the full 4.
    EXPECT_FLOAT_EQ(set.Value, 4.0f);
    EXPECT_EQ(set.Envelopes.size(), 1u);
}

TEST(EnvelopeSet, TwoEnvelopesTheLargerCountsAndRemoveDropsOne)
{
    SEnvelopeSet set;
    set.Add({1.0f, 0.1f, 10.0f, 1.0f}, 0, 1);
    set.Add({5.0f, 1.0f, 0.0f, 1.0f}, 2, 1);
    // The set's value is the larger of the two. At 0.2 s the first is past its 0.1 s attack at 1
    // and the second is 5 x 0.2 = 1; at 0.8 s the second gives 5 x 0.8 = 4.
    set.Update(0.2f);
    EXPECT_FLOAT_EQ(set.Value, 1.0f);
    set.Update(0.6f);
    EXPECT_FLOAT_EQ(set.Value, 4.0f);
    // Removing channel 2, key 1 leaves only the first envelope; a pair that was never added
    // changes nothing.
    set.Remove(2, 1);
    EXPECT_FLOAT_EQ(set.Value, 1.0f);
    set.Remove(9, 9);
    EXPECT_EQ(set.Envelopes.size(), 1u);
}

TEST(EnvelopeSet, NegativeAmountIsReported)
{
    FoundationTest::ReportRecorder recorder;
    SEnvelopeSet set;
    set.Add({-1.0f, 1.0f, 1.0f, 1.0f}, 0, 0);
    ASSERT_EQ(FoundationTest::ReportRecorder::Histories().size(), 1u);
    // The report carries the failed condition's text and the word envelope.
    EXPECT_NE(FoundationTest::ReportRecorder::Histories()[0].find("env.Amount >= 0.0f"), std::string::npos);
    EXPECT_NE(FoundationTest::ReportRecorder::Histories()[0].find("envelope"), std::string::npos);
}

CTrackLine MakeTrack(std::initializer_list<Vector2> points, bool closed)
{
    CTrackLine track;
    for (const Vector2& p : points)
        track.Points.push_back({p.x, p.y, 0.0f, 0.0f});
    // Closed is set before UpdateLengths, which, as the totals below show, counts the segment back
    // to the first point only on closed tracks.
    track.Closed = closed;
    track.UpdateLengths();
    return track;
}

TEST(TrackLine, ClosedSquareWrapsBothWays)
{
    const CTrackLine track = MakeTrack({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    // Four sides of 10 give 40. The last point starts at distance 30, and its length is the
    // closing side back to (0, 0).
    EXPECT_FLOAT_EQ(track.TotalLength, 40.0f);
    EXPECT_FLOAT_EQ(track.Points[3].Distance, 30.0f);
    EXPECT_FLOAT_EQ(track.Points[3].Length, 10.0f);
    const struct {
        float D;
        Vector2 Expected;
        int Index;
    } cases[] = {{0.0f, {0, 0}, 0},   {5.0f, {5, 0}, 0},   {45.0f, {5, 0}, 0},   {-5.0f, {0, 5}, 3},
                 {35.0f, {0, 5}, 3}, {10.0f, {10, 0}, 1}, {25.0f, {5, 10}, 2}, {-85.0f, {0, 5}, 3}};
    // Distances wrap by the total: 45 becomes 5, while -5 and 35 land halfway up the closing side
    // at (0, 5), and so does -85 + 3 x 40 = 35. The index is that of the segment's first point.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.D);
        int index = -1;
        const Vector2 p = track.GetPointAt(c.D, &index);
        EXPECT_NEAR(p.x, c.Expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.Expected.y, 1e-4f);
        EXPECT_EQ(index, c.Index);
    }
}

TEST(TrackLine, OpenLineWrapsAndHasNoClosingSegment)
{
    const CTrackLine track = MakeTrack({{0, 0}, {3, 4}, {3, 10}}, false);
    // Lengths 5 (the 3-4-5 triangle) and 6 make 11; the last point of an open line has no segment.
    EXPECT_FLOAT_EQ(track.TotalLength, 11.0f);
    EXPECT_EQ(track.Points[2].Length, 0.0f);
    int index = -1;
    // 8 is 3 into the second segment, so y = 4 + 3 = 7.
    Vector2 p = track.GetPointAt(8.0f, &index);
    EXPECT_NEAR(p.y, 7.0f, 1e-4f);
    EXPECT_EQ(index, 1);
    // 12 wraps to 1, a fifth of the first segment, giving x = 3 / 5 = 0.6.
    p = track.GetPointAt(12.0f, &index);
    EXPECT_NEAR(p.x, 0.6f, 1e-4f);
    EXPECT_EQ(index, 0);
}

TEST(TrackLine, NoLengthGivesTheFirstPointWithoutNaN)
{
    const struct {
        const char* Name;
        CTrackLine Track;
        Vector2 Expected;
    } cases[] = {
        {"no points", MakeTrack({}, true), {0, 0}},
        {"one point", MakeTrack({{4, 2}}, true), {4, 2}},
        {"all points equal", MakeTrack({{4, 2}, {4, 2}, {4, 2}}, false), {4, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Track.TotalLength, 0.0f);
        // With no length, any distance, negative ones included, gives the first point (or the
        // origin when there are no points) and index 0.
        for (float d : {0.0f, 3.0f, -3.0f}) {
            int index = -1;
            EXPECT_EQ(c.Track.GetPointAt(d, &index), c.Expected);
            EXPECT_EQ(index, 0);
        }
    }
}

TEST(TrackLine, RepeatedPointIsSkipped)
{
    const CTrackLine track = MakeTrack({{0, 0}, {10, 0}, {10, 0}, {10, 10}}, false);
    int index = -1;
    // The duplicate makes a zero-length segment; distance 10 resolves to the later copy, index 2,
    // not to segment 1.
    const Vector2 p = track.GetPointAt(10.0f, &index);
    EXPECT_EQ(p, Vector2(10.0f, 0.0f));
    EXPECT_EQ(index, 2);
    // 15 lies 5 into the segment that starts at the repeated point.
    EXPECT_FALSE(std::isnan(track.GetPointAt(15.0f).y));
}

TEST(BBoxGrowth, ExtendByPoint)
{
    BBox box(0.0f, 0.0f, 1.0f, 1.0f);
    // A point beyond the box moves only the sides it passes: minY to -2 and maxX to 3.
    BBox::ExtendByPoint(box, {3.0f, -2.0f});
    EXPECT_EQ(box, BBox(0.0f, -2.0f, 3.0f, 1.0f));
    // A point inside leaves the box as it was.
    BBox::ExtendByPoint(box, {0.5f, 0.5f});
    EXPECT_EQ(box, BBox(0.0f, -2.0f, 3.0f, 1.0f));
}

} // namespace
