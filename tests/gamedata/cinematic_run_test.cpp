// The input recording in the running program on the built data set: the scripted pilot flies the first
// level's opening while the board records its input into "cinematic" in the write folder, 25 little-endian
// bytes a tick; a second run replays the file and the drone passes the same positions tick for tick; a
// captured replay saves its frames as numbered pictures; a broken file ends the replay where it breaks.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "campaign_run.h"
#include "framework/imagelib/image_lib.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/objects/player_interface.h"
#include "space/world/scene.h"
#include "support/game/scripted_pilot.h"

namespace {

namespace fs = std::filesystem;
using GameDataTest::CampaignGame;

const std::string kLevel = "c01_first_light";
// Game ticks of the opening: the launch, the first links and stars.
constexpr int kTicks = 300;
// Ticks a captured replay runs: past the launch, some seventy frames at 30 frames a second.
constexpr int kCaptureTicks = 250;

// What a tick left: the drone's position and the board's aim point.
struct STickSeen {
    Vector2 Pos;
    Vector2 Aim;
};

// A campaign run with the input-recording tweaks of its own (a run puts the tweaks back when it ends), and what
// each of its ticks left.
class CinematicGame : public CampaignGame {
public:
    CinematicGame(const std::string& tweaks, std::vector<STickSeen>& seen) : CampaignGame(kLevel)
    {
        Game().WriteData("user_tweaks.lua", "Tweaks = { Language = \"english\", SkipMainMenu = true, StartupLevel = \"" +
                                                kLevel + "\", " + tweaks + " }\n");
        Game().EachTick([&seen](CGameApp& app) {
            seen.push_back({gPlayerEntity ? gPlayerEntity->GetPos() : Vector2(), app.GetBoard()->GetAimTarget()});
        });
    }
    CinematicGame(const CinematicGame&) = delete;
    CinematicGame& operator=(const CinematicGame&) = delete;

    // The replay's recording, put where the program looks for it: its write folder.
    void GiveRecording(const fs::path& file) const
    {
        fs::copy_file(file, ProfileFile().parent_path() / "cinematic");
    }
    // Runs until the game has ticked so often; the pilot takes the level's messages (in a replay the board
    // shuts its pointer out). `each` runs after every update.
    void RunTicks(std::vector<STickSeen>& seen, size_t ticks, const std::function<void(CGameApp&)>& each = {})
    {
        KitTest::ScriptedPilot pilot;
        Game().SetUpdateLimit(6000);
        Run({}, [&](CGameApp& app) {
            pilot.Step(app);
            if (each)
                each(app);
            return seen.size() >= ticks;
        });
        for (const std::string& report : Game().Reports())
            ADD_FAILURE() << report;
    }
};

// The number of replay frames saved in the folder: captured000000.tga and on, without a gap.
int SavedFrames(const fs::path& folder)
{
    int count = 0;
    char name[32];
    for (;; ++count) {
        std::snprintf(name, sizeof name, "captured%06d.tga", count);
        if (!fs::exists(folder / name))
            return count;
    }
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A 32-bit little-endian float of the file, read here byte by byte (not by the game's reader).
float FloatAt(const std::string& bytes, size_t at)
{
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return std::bit_cast<float>(bits);
}

// The replay's drone at the recording's places, tick for tick; the first difference is reported.
void ExpectSamePositions(const std::vector<STickSeen>& replay, const std::vector<STickSeen>& recording, size_t count)
{
    ASSERT_GE(replay.size(), count);
    ASSERT_GE(recording.size(), count);
    for (size_t i = 0; i < count; ++i) {
        const Vector2& a = replay[i].Pos;
        const Vector2& b = recording[i].Pos;
        ASSERT_TRUE(a.x == b.x && a.y == b.y)
            << "tick " << i << ": replay (" << a.x << ", " << a.y << "), recording (" << b.x << ", " << b.y << ")";
    }
}

TEST(CinematicRun, ThePilotsInputRecordsAndReplaysTickForTickAndACapturedReplaySavesFrames)
{
    // The pilot flies the opening with the recording on.
    std::vector<STickSeen> recorded;
    CinematicGame recording("CinematicMode = 1", recorded);
    recording.RunTicks(recorded, kTicks);
    ASSERT_GE(recorded.size(), static_cast<size_t>(kTicks));
    const fs::path file = fs::path(recording.Game().WriteFolder()) / "cinematic";
    const std::string bytes = ReadBytes(file);
    // Every tick of the run, and only those, wrote 25 bytes.
    ASSERT_EQ(bytes.size(), 25 * recorded.size());
    ASSERT_EQ(recording.Game().Ticks().size(), recorded.size());

    // Each tick: the aim point, the fire button, then the drone's position and velocity as the tick began.
    int fireTicks = 0;
    int movingTicks = 0;
    for (size_t i = 0; i < recorded.size(); ++i) {
        const size_t at = 25 * i;
        ASSERT_EQ(FloatAt(bytes, at), recorded[i].Aim.x) << "tick " << i;
        ASSERT_EQ(FloatAt(bytes, at + 4), recorded[i].Aim.y) << "tick " << i;
        const uint8_t fire = static_cast<uint8_t>(bytes[at + 8]);
        ASSERT_LE(fire, 1) << "tick " << i;
        fireTicks += fire;
        if (i > 0) {
            ASSERT_EQ(FloatAt(bytes, at + 9), recorded[i - 1].Pos.x) << "tick " << i;
            ASSERT_EQ(FloatAt(bytes, at + 13), recorded[i - 1].Pos.y) << "tick " << i;
        }
        movingTicks += FloatAt(bytes, at + 17) != 0.0f || FloatAt(bytes, at + 21) != 0.0f;
    }
    EXPECT_GT(fireTicks, 0) << "the pilot never pressed";
    EXPECT_LT(fireTicks, static_cast<int>(recorded.size())) << "the pilot never let go";
    EXPECT_GT(movingTicks, kTicks / 4) << "the drone hardly flew";

    // The replay steers the drone from the file alone: the same places at every tick.
    std::vector<STickSeen> replayed;
    {
        CinematicGame replay("CinematicMode = 2", replayed);
        replay.GiveRecording(file);
        replay.RunTicks(replayed, recorded.size());
    }
    ExpectSamePositions(replayed, recorded, recorded.size());

    // A captured replay: one frame of 1/30 s per draw, each saved in the write folder, also while the board is
    // paused for 100 updates after 100 ticks (the pointer then has its menu form).
    std::vector<STickSeen> captured;
    CinematicGame capture("CinematicMode = 2, CaptureCinematic = true", captured);
    capture.GiveRecording(file);
    int pausedAt = -1;
    int savedAtPause = -1;
    int savedAfterPause = -1;
    capture.RunTicks(captured, kCaptureTicks, [&](CGameApp& app) {
        if (pausedAt < 0 && captured.size() >= 100) {
            pausedAt = app.Clock().UpdateCount();
            savedAtPause = SavedFrames(capture.Game().WriteFolder());
            Game::Shell().PauseBoard(1);
        } else if (pausedAt >= 0 && savedAfterPause < 0 && app.Clock().UpdateCount() >= pausedAt + 100) {
            savedAfterPause = SavedFrames(capture.Game().WriteFolder());
            Game::Shell().PauseBoard(-1);
        }
    });
    ExpectSamePositions(captured, recorded, kCaptureTicks);
    ASSERT_GE(savedAtPause, 0);
    ASSERT_GE(savedAfterPause, 0);
    EXPECT_GT(savedAfterPause - savedAtPause, 10) << "frames saved during a pause of 100 updates";
    const fs::path frames = capture.Game().WriteFolder();
    const int count = SavedFrames(frames);
    // About three ticks a frame, and the frames of the level's start before the first tick.
    EXPECT_GE(count, kCaptureTicks / 4);
    char name[32];
    std::snprintf(name, sizeof name, "captured%06d.tga", count - 1);
    const std::unique_ptr<ImageLib::Image> last = ImageLib::GetTGAImage((frames / name).string());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->mWidth, 800);
    EXPECT_EQ(last->mHeight, 600);
    // The level, not an empty screen.
    const uint32_t* pixels = last->GetBits();
    int differing = 0;
    for (int i = 0; i < last->mWidth * last->mHeight; ++i)
        differing += (pixels[i] & 0xFFFFFFu) != (pixels[0] & 0xFFFFFFu);
    EXPECT_GT(differing, 800 * 600 / 10);
    // For a look.
    const fs::path look = fs::path(KIT_BINARY_DIR) / "screenshots" / "cinematic_capture.png";
    fs::create_directories(look.parent_path());
    EXPECT_TRUE(ImageLib::WritePNGImage(look.string(), *last));

    // A file broken after 100 ticks (a position that is not a number) and cut short in its last tick: the
    // replay follows it up to there, then the drone flies on by itself from the values last read.
    std::string broken = bytes.substr(0, 25 * 110 + 20);
    for (size_t at = 25 * 100 + 9; at < 25 * 100 + 13; ++at)
        broken[at] = static_cast<char>(0xFF);
    const fs::path brokenFile = fs::path(KIT_BINARY_DIR) / "cinematic_broken";
    std::ofstream(brokenFile, std::ios::binary | std::ios::trunc) << broken;
    std::vector<STickSeen> followed;
    CinematicGame brokenReplay("CinematicMode = 2", followed);
    brokenReplay.GiveRecording(brokenFile);
    brokenReplay.RunTicks(followed, 200);
    ExpectSamePositions(followed, recorded, 100);
    EXPECT_NE(brokenReplay.Game().Log().find("(WARN) The input recording is broken at tick"), std::string::npos);
    ASSERT_GE(followed.size(), 200u);
    EXPECT_EQ(followed[199].Aim.x, recorded[99].Aim.x);
    EXPECT_EQ(followed[199].Aim.y, recorded[99].Aim.y);
}

} // namespace
