// The input recording: a recorded run reads back field for field, a file that ends early leaves the fields
// it no longer holds as they were, and a replay tells the numbers of a level from those of a broken file, also
// in the running game.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "space/flow/cinematic.h"
#include "space/flow/game_app.h"
#include "space/objects/player_interface.h"
#include "space/ui/dialog_descriptions.h"
#include "space/world/scene.h"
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

// A replay takes only numbers a level can hold, and only a drone that the tick's step (at its velocity for the
// step's seconds, a bounce turning either component to either axis) keeps in the world: a tick with any other
// came from a broken file.
TEST(CinematicFile, OnlyFiniteValuesWithinTheWorldAfterTheStepAreInWorld)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        SFrame frame;
        float stepSeconds;
        bool inWorld;
    };
    const Case cases[] = {
        // Without a step: the bound alone.
        {"a flight", {{120.0f, -40.0f}, true, {-3000.0f, 2500.0f}, {4.5f, -7.0f}}, 0.0f, true},
        {"just inside", {{99998.99f, -99998.99f}, false, {-99998.99f, 99998.99f}, {99998.99f, -99998.99f}}, 0.0f, true},
        {"position at the bound", {{}, false, {99999.0f, 0.0f}, {}}, 0.0f, false},
        {"velocity at the bound", {{}, false, {}, {0.0f, -99999.0f}}, 0.0f, false},
        {"position the vector check refuses", {{}, false, {5e5f, 0.0f}, {}}, 0.0f, false},
        {"aim beyond", {{1.5e6f, 0.0f}, false, {}, {}}, 0.0f, false},
        {"position not a number", {{}, false, {0.0f, nan}, {}}, 0.0f, false},
        {"velocity infinite", {{}, false, {}, {-inf, 0.0f}}, 0.0f, false},
        // One tick's step of 0.01 s (or 0.02 s at a time scale of 2).
        {"a flight, stepped", {{120.0f, -40.0f}, true, {-3000.0f, 2500.0f}, {4.5f, -7.0f}}, 0.01f, true},
        {"position and velocity just inside, stepped", {{}, false, {99998.99f, 99998.99f}, {99998.99f, 99998.99f}},
         0.01f, false},
        {"a drift that crosses the bound in the step", {{}, false, {-99998.0f, 0.0f}, {-150.0f, 0.0f}}, 0.01f, false},
        {"a drift that stops short of it", {{}, false, {-99998.0f, 0.0f}, {-50.0f, 0.0f}}, 0.01f, true},
        {"motion along x near the bound of y", {{}, false, {0.0f, 99998.5f}, {100.0f, 0.0f}}, 0.01f, false},
        {"a time scale of 1 near the bound", {{}, false, {99998.0f, 0.0f}, {60.0f, 0.0f}}, 0.01f, true},
        {"a time scale of 2 near the bound", {{}, false, {99998.0f, 0.0f}, {60.0f, 0.0f}}, 0.02f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cinematic::InWorld(c.frame, c.stepSeconds), c.inWorld) << c.name;
}

TEST(CinematicFile, UnopenableFileGivesNothing)
{
    KitTest::TempDir dir;
    EXPECT_FALSE(Cinematic::CCinematicFile::Open((dir.Path() / "missing" / "cinematic").string(), false));
    EXPECT_FALSE(Cinematic::CCinematicFile::Open((dir.Path() / "missing" / "cinematic").string(), true));
}

// The game replays a recording of the menu level whose ticks from tick 60 on put the drone at 99,998.99 on both
// axes with a velocity of 99,998.99 on both (each value inside the world's bound; the place the tick's step
// carries it to is outside): the replay follows the file up to there, then ends with the broken file's line,
// and no check fails (before, the step took the drone past the bound and the vector check failed).
TEST(CinematicReplay, ATickWhoseStepWouldCarryTheDroneOutOfTheWorldEndsTheReplay)
{
    constexpr size_t kTicks = 120;
    constexpr size_t kEditedFrom = 60;
    constexpr float kNearBound = 99998.99f;
    KitTest::GameHarness game;
    GameTest::WriteMinimalGame(game);
    // Runs the menu level (its menu taken away, so that it ticks) for kTicks ticks in the recording's mode.
    auto run = [&game](int mode, std::vector<Vector2>& seen) {
        game.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", CinematicMode = " + std::to_string(mode) + " }\n");
        game.ClearScript();
        game.EachTick([&seen](CGameApp&) { seen.push_back(gPlayerEntity ? gPlayerEntity->GetPos() : Vector2()); });
        game.CloseWhen([&seen](CGameApp& app) {
            if (app.GetDialog(EDI_MainMenu))
                app.KillDialog(EDI_MainMenu);
            return seen.size() >= kTicks;
        });
        return game.Run();
    };
    std::vector<Vector2> recorded;
    ASSERT_EQ(run(1, recorded), 0);
    const std::filesystem::path file = std::filesystem::path(game.WriteFolder()) / "cinematic";
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GE(bytes.size(), kTicks * Cinematic::kFrameBytes);
    // From tick 60 on: the position and the velocity (bytes 9 to 24 of a tick) near the bound.
    const uint32_t bits = std::bit_cast<uint32_t>(kNearBound);
    for (size_t tick = kEditedFrom; tick < bytes.size() / Cinematic::kFrameBytes; ++tick)
        for (size_t field = 0; field < 4; ++field)
            for (size_t b = 0; b < 4; ++b)
                bytes[tick * Cinematic::kFrameBytes + 9 + field * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xFFu);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    std::vector<Vector2> replayed;
    ASSERT_EQ(run(2, replayed), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    EXPECT_NE(game.Log().find("(WARN) The input recording is broken at tick"), std::string::npos) << game.Log();
    ASSERT_GE(replayed.size(), kTicks);
    for (size_t i = 0; i < kEditedFrom; ++i)
        ASSERT_TRUE(replayed[i].x == recorded[i].x && replayed[i].y == recorded[i].y) << "tick " << i;
    // The drone never went where the edited ticks would have put it.
    for (size_t i = kEditedFrom; i < replayed.size(); ++i)
        ASSERT_LT(std::fabs(replayed[i].x) + std::fabs(replayed[i].y), 10000.0f) << "tick " << i;
}

}  // namespace
