// Camera following (smooth, leash, no target), the catch factor and the shake.
#include <gtest/gtest.h>

#include "space/world/camera.h"
#include "space/world/scene.h"

namespace {

// An entity the camera may follow, offering its own point and lag.
class CLeashTarget : public Scene::CEntity, public ICameraTarget {
public:
    CLeashTarget(Vector2 point, float lag) : Scene::CEntity(false), mPoint(point), mLag(lag) {}
    bool Update() override { return false; }
    Vector2 GetCameraPos() override { return mPoint; }
    // The lag sets how far the camera may trail the point before it is pulled along.
    float GetCameraLag() override { return mLag; }

private:
    Vector2 mPoint;
    float mLag;
};

// An entity without ICameraTarget, followed toward its position at the smooth rate.
class CPlainEntity : public Scene::CEntity {
public:
    CPlainEntity() : Scene::CEntity(false) {}
    bool Update() override { return false; }
};

class CameraTest : public ::testing::Test {
protected:
    // The camera is a global; resetting it before and after each test keeps tests from sharing
    // state.
    void SetUp() override { gCamera = SCamera(); }
    void TearDown() override { gCamera = SCamera(); }
};

struct SLeashCase {
    const char* Name;
    Vector2 Camera;
    Vector2 Target;
    float Lag;
    Vector2 Expected;
};

TEST_F(CameraTest, LeashHoldsInsideAndTrailsOutside)
{
    // Lag 300 holds the camera within 3 units: from 5 it is pulled to 3, and from (13, 9), 5 units
    // from (10, 5), it is pulled back along that line to 3 units away, (11.8, 7.4). Within 1/32 it
    // lands on the target whatever the lag.
    const SLeashCase cases[] = {
        {"inside the leash", {2, 0}, {0, 0}, 300, {2, 0}},
        {"beyond the leash", {5, 0}, {0, 0}, 300, {3, 0}},
        {"beyond, diagonal", {13, 9}, {10, 5}, 300, {11.8f, 7.4f}},
        {"within 1/32 snaps", {10.02f, 5}, {10, 5}, 0, {10, 5}},
        {"within 1/32 on a long leash", {10.02f, 5}, {10, 5}, 500, {10, 5}},
        {"zero leash lands", {17, -4}, {10, 5}, 0, {10, 5}},
    };
    for (const SLeashCase& c : cases) {
        SCOPED_TRACE(c.Name);
        CLeashTarget target(c.Target, c.Lag);
        gCamera.Target = &target;
        gCamera.Pos = gCamera.ViewPos = c.Camera;
        Camera::Update();
        EXPECT_NEAR(gCamera.Pos.x, c.Expected.x, 1e-4f);
        EXPECT_NEAR(gCamera.Pos.y, c.Expected.y, 1e-4f);
        // PrevPos keeps the position from before the update, and with no shake the view equals the
        // position.
        EXPECT_EQ(gCamera.PrevPos, c.Camera);
        EXPECT_EQ(gCamera.ViewPos, gCamera.Pos);
        gCamera.Target = nullptr;
    }
}

TEST_F(CameraTest, SnapIsExact)
{
    CLeashTarget target({100.0f, 100.0f}, 0.0f);
    gCamera.Target = &target;
    gCamera.Pos = {100.01f, 99.99f};
    Camera::Update();
    // The snap copies the target's coordinates exactly rather than approximately.
    EXPECT_EQ(gCamera.Pos, Vector2(100.0f, 100.0f));
}

TEST_F(CameraTest, SmoothFollowingOfPlainEntityAndOfNothing)
{
    CPlainEntity entity;
    entity.ResetPos({100.0f, 0.0f});
    gCamera.Target = &entity;
    Camera::Update();
    // 5 % of the distance per tick with the default rate.
    EXPECT_NEAR(gCamera.Pos.x, 5.0f, 1e-4f);
    Camera::Update();
    // The second tick gives 5 + 0.05 × 95 = 9.75.
    EXPECT_NEAR(gCamera.Pos.x, 9.75f, 1e-4f);

    // With no target the camera drifts toward the origin at the same rate: 100 → 95 and -40 → -38.
    gCamera.Target = nullptr;
    gCamera.Pos = {100.0f, -40.0f};
    Camera::Update();
    EXPECT_NEAR(gCamera.Pos.x, 95.0f, 1e-4f);
    EXPECT_NEAR(gCamera.Pos.y, -38.0f, 1e-4f);
}

TEST_F(CameraTest, CatchFactorScalesTheSmoothRate)
{
    const struct {
        float Factor;
        float After1, After2;
    } cases[] = {{10.0f, 32.0f, 16.0f}, {20.0f, 0.0f, 0.0f}, {1.0f, 60.8f, 57.76f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Factor);
        gCamera = SCamera();
        gCamera.CatchFactor = c.Factor;
        gCamera.Pos = {64.0f, 0.0f};
        Camera::Update();
        EXPECT_NEAR(gCamera.Pos.x, c.After1, 1e-4f);
        Camera::Update();
        EXPECT_NEAR(gCamera.Pos.x, c.After2, 1e-4f);
    }
}

TEST_F(CameraTest, ShakeStartsAtZeroDecaysAndLeavesThePositionAlone)
{
    // A long leash around the camera's own spot keeps Pos fixed, so any change of ViewPos comes
    // from the shake.
    CLeashTarget target({50.0f, 50.0f}, 1000.0f);
    gCamera.Target = &target;
    gCamera.Pos = {50.0f, 50.0f};
    gCamera.ShakeCountdown = Camera::kShakeTicks;

    Camera::Update();
    // f = 1 on the first tick: sin(10 pi) and sin(2 pi) are zero.
    EXPECT_NEAR(gCamera.ViewPos.x, 50.0f, 1e-4f);
    EXPECT_NEAR(gCamera.ViewPos.y, 50.0f, 1e-4f);
    int shaken = 0;
    for (int tick = 1; tick < Camera::kShakeTicks; ++tick) {
        Camera::Update();
        EXPECT_EQ(gCamera.Pos, Vector2(50.0f, 50.0f));
        const Vector2 offset = gCamera.ViewPos - gCamera.Pos;
        // The shake offset never exceeds 8 units.
        EXPECT_LE(offset.Length(), 8.0f * 1.0001f);
        if (offset.Length() > 0.01f)
            ++shaken;
    }
    EXPECT_GT(shaken, 0);
    // The countdown ends after kShakeTicks updates, and the next update adds no offset.
    EXPECT_EQ(gCamera.ShakeCountdown, 0);
    Camera::Update();
    EXPECT_EQ(gCamera.ViewPos, gCamera.Pos);
}

TEST(CameraShakeOffset, Formula)
{
    const Vector2 at1 = Camera::ShakeOffset(1.0f);
    EXPECT_NEAR(at1.x, 0.0f, 1e-5f);
    EXPECT_NEAR(at1.y, 0.0f, 1e-5f);
    // f = 0.05: (0.05 cos(0.1 pi) sin(0.5 pi), 0.05 sin(0.1 pi) sin(0.3 pi)).
    const Vector2 at = Camera::ShakeOffset(0.05f);
    EXPECT_NEAR(at.x, 0.05f * 0.9510565f, 1e-5f);
    EXPECT_NEAR(at.y, 0.05f * 0.3090170f * 0.8090170f, 1e-5f);
    // f = 0 gives no offset at all.
    EXPECT_EQ(Camera::ShakeOffset(0.0f), Vector2());
}

} // namespace
