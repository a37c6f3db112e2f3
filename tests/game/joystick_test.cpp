// The joystick over SDL's virtual joystick: averaging, button edges, a missing and an unplugged device, and
// a recorded demo replayed without the device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "support/virtual_joystick.h"
#include "space/flow/joystick.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"

namespace {

// Polls and returns the log.
std::string PollLogged()
{
    // Joystick::Poll reports through stdout, so capturing it lets the tests check exactly which
    // warning a poll printed.
    testing::internal::CaptureStdout();
    Joystick::Poll();
    return testing::internal::GetCapturedStdout();
}

class JoystickTest : public ::testing::Test {
protected:
    // The joystick state is global; releasing it after each test makes the next test's Init open
    // the device again.
    void TearDown() override { Joystick::Release(); }
};

TEST_F(JoystickTest, StickIsAveragedOverTwentyFivePolls)
{
    // A device with three axes and two buttons; the single-axis paddle below is refused.
    Platform::VirtualJoystick device(3, 2);
    ASSERT_TRUE(device.Attached());
    ASSERT_TRUE(Joystick::Init());
    // A second Init while the device is open still reports success.
    EXPECT_TRUE(Joystick::Init());  // already open
    device.SetAxis(0, 32767);
    device.SetAxis(1, -32768);
    Joystick::Poll();
    // A full deflection scales to 1000, and the average runs over 25 samples: 1000 / 25 = 40. The
    // minimum value gives -1000, so -40.
    EXPECT_EQ(Joystick::gX, 40);   // one full deflection among 24 zeros
    EXPECT_EQ(Joystick::gY, -40);
    EXPECT_EQ(Joystick::gZ, 0);
    // 24 more polls fill the ring with full samples: 25 * 1000 / 25 = 1000.
    for (int i = 1; i < 25; ++i)
        Joystick::Poll();
    EXPECT_EQ(Joystick::gX, 1000);
    EXPECT_EQ(Joystick::gY, -1000);
    device.SetAxis(0, 0);
    Joystick::Poll();  // the oldest full sample leaves the ring
    // 24 full samples and one zero: 24000 / 25 = 960.
    EXPECT_EQ(Joystick::gX, 960);
}

TEST_F(JoystickTest, ButtonEdges)
{
    Platform::VirtualJoystick device(2, 2);
    ASSERT_TRUE(Joystick::Init());
    // Traced from the tables: 1 on the poll a press is first seen, 2 while it stays held, 3 on the
    // poll it is let go, then 0.
    const bool held0[] = {true, true, true, false, false};
    const int want0[] = {1, 2, 2, 3, 0};
    const bool held1[] = {true, false, true, true, false};
    // Button 1 shows a release right after a single pressed poll (1 then 3), and a new press after
    // a release starts again at 1.
    const int want1[] = {1, 3, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        device.SetButton(0, held0[i]);
        device.SetButton(1, held1[i]);
        Joystick::Poll();
        EXPECT_EQ(Joystick::gButton0, want0[i]);
        EXPECT_EQ(Joystick::gButton1, want1[i]);
    }
}

TEST_F(JoystickTest, MissingAndUnpluggedDevices)
{
    // A device with a single axis is not a joystick for this game.
    {
        Platform::VirtualJoystick paddle(1, 2);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Joystick::Init());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "(WARN) Joystick not found\n");
        // With no device open, Poll returns without trying to acquire one, so it prints nothing.
        EXPECT_EQ(PollLogged(), "");  // no device: polls do nothing
    }

    // Held by pointer so it can be destroyed in the middle of the test, which unplugs it.
    auto device = std::make_unique<Platform::VirtualJoystick>(2, 2);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Joystick::Init());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(INFO) Joystick enabled\n");
    device->SetAxis(0, 32767);
    device->SetButton(0, true);
    // One full sample in the ring: gX becomes 40.
    Joystick::Poll();
    device.reset();
    // The open device is gone, so the poll warns and leaves the last values as they were.
    EXPECT_EQ(PollLogged(), "(WARN) Cannot acquire joystick\n");
    EXPECT_EQ(Joystick::gX, 40);  // the last state stays
    EXPECT_EQ(Joystick::gButton0, 1);
    // Plugged back in: the next poll finds it again.
    Platform::VirtualJoystick again(2, 2);
    again.SetAxis(0, 32767);
    EXPECT_EQ(PollLogged(), "");
    // The next poll acquires the new device without a new Init; two full samples in the ring give
    // 2000 / 25 = 80.
    EXPECT_EQ(Joystick::gX, 80);
}

class JoystickDemoTest : public KitTest::AppTest {
protected:
    // Release runs after the application fixture's own teardown work, so no joystick stays open
    // into the next test.
    void TearDown() override { Joystick::Release(); }
};

TEST_F(JoystickDemoTest, RecordedDemoReplaysWithoutTheDevice)
{
    struct SState {
        int X, Y, B0, B1;
        // A defaulted comparison lets whole recorded and replayed vectors be compared at once.
        bool operator==(const SState&) const = default;
    };
    auto read = [] { return SState{Joystick::gX, Joystick::gY, Joystick::gButton0, Joystick::gButton1}; };

    KitTest::TestApp recorder;
    recorder.Demo().Record();
    std::vector<SState> recorded;
    {
        Platform::VirtualJoystick device(2, 2);
        ASSERT_TRUE(Joystick::Init());
        for (int i = 0; i < 6; ++i) {
            // Each poll gets its own update count; playback sets the same counts again before each
            // poll.
            recorder.Clock().SetUpdateCount(i + 1);
            device.SetAxis(0, 5000 * i);
            device.SetAxis(1, -3000 * i);
            // Button 0 is held at steps 0 and 3, button 1 from step 4, so every edge state shows
            // up in the recording.
            device.SetButton(0, i % 3 == 0);
            device.SetButton(1, i >= 4);
            // The captured output is thrown away; it only keeps Init and Poll messages out of the
            // test log.
            testing::internal::CaptureStdout();
            Joystick::Poll();
            testing::internal::GetCapturedStdout();
            recorded.push_back(read());
        }
    }
    recorder.Demo().End();
    // Releasing here makes the player's Init start from nothing, with no device attached.
    Joystick::Release();

    KitTest::TestApp player;
    // The player replays the bytes the recorder wrote.
    player.Demo().PlayStream(recorder.Demo().Stream().Bytes(), 0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Joystick::Init());  // no device now: the recorded answer
    std::vector<SState> replayed;
    for (int i = 0; i < 6; ++i) {
        player.Clock().SetUpdateCount(i + 1);
        Joystick::Poll();
        replayed.push_back(read());
    }
    testing::internal::GetCapturedStdout();
    player.Demo().End();
    // With no device, the polls return the recorded states one for one.
    EXPECT_EQ(replayed, recorded);
    // The last step has the stick deflected and button 1 held, so equal vectors cannot come from
    // two all-zero runs.
    EXPECT_NE(recorded.back(), (SState{0, 0, 0, 0}));
}

}  // namespace
