// The input recording: a recorded run reads back field for field, a file that ends early leaves the fields
// it no longer holds as they were, and a replay tells the numbers of a level from those of a broken file.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

#include "space/flow/cinematic.h"
#include "support/test_support.h"

namespace {

using Cinematic::SFrame;

bool Same(const SFrame& a, const SFrame& b)
{
    return a.mAimTarget.x == b.mAimTarget.x && a.mAimTarget.y == b.mAimTarget.y && a.mFireHeld == b.mFireHeld &&
           a.mPlayerPos.x == b.mPlayerPos.x && a.mPlayerPos.y == b.mPlayerPos.y &&
           a.mPlayerVelocity.x == b.mPlayerVelocity.x && a.mPlayerVelocity.y == b.mPlayerVelocity.y;
}

TEST(CinematicFile, RecordedTicksReadBackThenTheLastValuesStay)
{
    KitTest::TempDir dir;
    const std::string path = (dir.Path() / "cinematic").string();
    const SFrame ticks[] = {{{1.5f, -2.0f}, true, {100.0f, 200.25f}, {-3.0f, 0.5f}},
                            {{7.0f, 8.0f}, false, {-99998.0f, 3.0f}, {0.0f, -0.0f}}};
    {
        auto file = Cinematic::CCinematicFile::Open(path, true);
        ASSERT_TRUE(file);
        for (const SFrame& t : ticks)
            ASSERT_TRUE(file->Write(t));
    }
    // Little-endian on disk: the first float 1.5 is 0x3FC00000.
    std::ifstream raw(path, std::ios::binary);
    char head[4] = {};
    raw.read(head, 4);
    EXPECT_EQ(std::string(head, 4), std::string("\x00\x00\xC0\x3F", 4));

    auto file = Cinematic::CCinematicFile::Open(path, false);
    ASSERT_TRUE(file);
    SFrame frame;
    for (const SFrame& t : ticks) {
        const Cinematic::SReadResult r = file->Read(frame);
        EXPECT_TRUE(r.mAim && r.mFire && r.mPlayerPos && r.mPlayerVelocity);
        EXPECT_TRUE(Same(frame, t));
    }
    const Cinematic::SReadResult end = file->Read(frame);
    EXPECT_FALSE(end.mAim || end.mFire || end.mPlayerPos || end.mPlayerVelocity);
    EXPECT_TRUE(Same(frame, ticks[1]));
}

TEST(CinematicFile, ShortTickReplacesOnlyWholeFields)
{
    SFrame written{{1.0f, 2.0f}, true, {3.0f, 4.0f}, {5.0f, 6.0f}};
    uint8_t bytes[Cinematic::kFrameBytes];
    Cinematic::EncodeFrame(written, bytes);
    // 20 bytes: aim, fire and position are whole, the velocity is cut.
    SFrame frame;
    frame.mPlayerVelocity = Vector2(9.0f, 9.0f);
    const Cinematic::SReadResult r = Cinematic::DecodeFrame(bytes, 20, frame);
    EXPECT_TRUE(r.mAim && r.mFire && r.mPlayerPos);
    EXPECT_FALSE(r.mPlayerVelocity);
    EXPECT_EQ(frame.mPlayerPos.y, 4.0f);
    EXPECT_EQ(frame.mPlayerVelocity.x, 9.0f);
    // 5 bytes: not even the aim point.
    SFrame untouched;
    EXPECT_FALSE(Cinematic::DecodeFrame(bytes, 5, untouched).mAim);
    EXPECT_EQ(untouched.mAimTarget.x, 0.0f);
}

// A replay takes only numbers a level can hold: a tick with any other came from a broken file.
TEST(CinematicFile, OnlyFiniteValuesWithinTheWorldAreInWorld)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        SFrame frame;
        bool inWorld;
    };
    const Case cases[] = {
        {"a flight", {{120.0f, -40.0f}, true, {-3000.0f, 2500.0f}, {4.5f, -7.0f}}, true},
        {"just inside", {{99998.99f, -99998.99f}, false, {-99998.99f, 99998.99f}, {99998.99f, -99998.99f}}, true},
        {"position at the bound", {{}, false, {99999.0f, 0.0f}, {}}, false},
        {"velocity at the bound", {{}, false, {}, {0.0f, -99999.0f}}, false},
        {"position the vector check refuses", {{}, false, {5e5f, 0.0f}, {}}, false},
        {"aim beyond", {{1.5e6f, 0.0f}, false, {}, {}}, false},
        {"position not a number", {{}, false, {0.0f, nan}, {}}, false},
        {"velocity infinite", {{}, false, {}, {-inf, 0.0f}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cinematic::InWorld(c.frame), c.inWorld) << c.name;
}

TEST(CinematicFile, UnopenableFileGivesNothing)
{
    KitTest::TempDir dir;
    EXPECT_FALSE(Cinematic::CCinematicFile::Open((dir.Path() / "missing" / "cinematic").string(), false));
    EXPECT_FALSE(Cinematic::CCinematicFile::Open((dir.Path() / "missing" / "cinematic").string(), true));
}

}  // namespace
