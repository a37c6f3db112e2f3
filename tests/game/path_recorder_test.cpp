// The path recorder: a record at every interval and at every reversal, the 9-byte little-endian records,
// the ring of the last 999 points drawn as a line, and a file that does not open.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "space/flow/game_context.h"
#include "space/flow/path_recorder.h"
#include "space/foundation/base/kit_utils.h"
#include "space/objects/player_interface.h"
#include "space/world/command_buffer.h"
#include "space/world/physics.h"
#include "support/test_support.h"
#include "world/world_fixture.h"

namespace {

// A drone stand-in: a probe with a body whose velocity the test sets.
class CDroneProbe : public WorldTest::CProbe {
public:
    CDroneProbe() : CProbe("drone"), mBody(Physics::CreateBody(this, 10.0f)) {}
    Physics::IBody* GetBody() override { return mBody.get(); }
    std::unique_ptr<Physics::SBody> mBody;
};

struct SRecord {
    int Flag;
    float X, Y;
};

class PathRecorderTest : public WorldTest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        mOldFolder = Kit::GetAppDataFolder();
        Kit::SetAppDataFolder(mDir.Path().string() + "/");
        Game::gSaveTrajectoryFile = "path.td";
        Game::gSaveTrajectoryRecInterval = 0.1f;
        mDrone = new CDroneProbe();
        Scene::AddEntity(BBox(-10, -10, 10, 10), Vector2(100, 100), mDrone);
        gPlayerEntity = mDrone;
    }
    void TearDown() override
    {
        PathRecorder::Close();
        gPlayerEntity = nullptr;
        Kit::SetAppDataFolder(mOldFolder);
        Game::gSaveTrajectoryFile = "test.td";
        SceneFixture::TearDown();
    }

    // Ticks with the drone moving by `step` units a tick at the velocity's direction.
    void Fly(int ticks, Vector2 velocity)
    {
        mDrone->mBody->SetVelocity(velocity);
        for (int i = 0; i < ticks; ++i) {
            mDrone->SetPos(mDrone->GetPos() + velocity * 0.01f);
            PathRecorder::Tick();
        }
    }

    std::vector<SRecord> Records()
    {
        PathRecorder::Close();
        std::ifstream in(mDir.Path() / "path.td", std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.size() % 9, 0u);
        std::vector<SRecord> records;
        for (size_t at = 0; at + 9 <= bytes.size(); at += 9) {
            auto readFloat = [&](size_t from) {
                const uint32_t bits = bytes[from] | bytes[from + 1] << 8 | bytes[from + 2] << 16 |
                                      static_cast<uint32_t>(bytes[from + 3]) << 24;
                float value = 0.0f;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            };
            records.push_back({bytes[at], readFloat(at + 1), readFloat(at + 5)});
        }
        return records;
    }

    KitTest::TempDir mDir;
    std::string mOldFolder;
    CDroneProbe* mDrone = nullptr;
};

TEST_F(PathRecorderTest, RecordsEveryIntervalAndAtEachReversal)
{
    PathRecorder::Start();
    ASSERT_TRUE(PathRecorder::IsRecording());
    // 0.1 s is passed on the 11th tick (the clock must exceed the interval).
    Fly(25, Vector2(100, 0));
    // Turning back writes a flagged record at once, then the interval starts again.
    Fly(12, Vector2(-100, 0));
    const std::vector<SRecord> records = Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].Flag, 0);
    EXPECT_FLOAT_EQ(records[0].X, 111.0f);
    EXPECT_FLOAT_EQ(records[0].Y, 100.0f);
    EXPECT_EQ(records[1].Flag, 0);
    EXPECT_FLOAT_EQ(records[1].X, 122.0f);
    EXPECT_EQ(records[2].Flag, 1);
    EXPECT_FLOAT_EQ(records[2].X, 124.0f);
    EXPECT_EQ(records[3].Flag, 0);
    EXPECT_FLOAT_EQ(records[3].X, 113.0f);
    EXPECT_EQ(PathRecorder::GetPoints().size(), 4u);
}

TEST_F(PathRecorderTest, TheLineShowsTheLast999Points)
{
    Game::gSaveTrajectoryRecInterval = 0.0f;  // a record every tick
    PathRecorder::Start();
    Fly(1000, Vector2(100, 0));
    const std::vector<Vector2> points = PathRecorder::GetPoints();
    ASSERT_EQ(points.size(), 999u);
    EXPECT_FLOAT_EQ(points.front().x, 102.0f);
    EXPECT_FLOAT_EQ(points.back().x, 1100.0f);
    EXPECT_EQ(Records().size(), 1000u);
    // A new level starts an empty line.
    PathRecorder::Start();
    EXPECT_TRUE(PathRecorder::GetPoints().empty());
}

TEST_F(PathRecorderTest, AFileThatDoesNotOpenLeavesRecordingOff)
{
    Game::gSaveTrajectoryFile = "no such folder/path.td";
    testing::internal::CaptureStdout();
    PathRecorder::Start();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(PathRecorder::IsRecording());
    EXPECT_NE(log.find("(WARN) Cannot open the path file"), std::string::npos) << log;
    Fly(20, Vector2(100, 0));
    EXPECT_TRUE(PathRecorder::GetPoints().empty());
}

}  // namespace
