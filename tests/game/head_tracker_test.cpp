// The head-mounted display's drivers, over stand-in driver libraries that log their calls: loading in its
// cases, start-up and shut-down, and the smoothed tracking.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/graphics/stereo_output.h"
#include "platform/shared_library.h"
#include "space/flow/head_tracker.h"

namespace {

// One stand-in library as the test sees it: its call log and its controls.
class FakeDriver {
public:
    // Opening a driver resets its call log, tracking values and open result, so each test starts
    // from the same fake state.
    explicit FakeDriver(const char* path) : mLibrary(Platform::SharedLibrary::Open(path))
    {
        EXPECT_NE(mLibrary, nullptr) << path;
        Call<void (*)()>("FakeClear")();
        Call<void (*)(int, int, int, int)>("FakeSetTracking")(0, 0, 0, 0);
        Call<void (*)(int)>("FakeSetOpenResult")(0);
    }
    std::string TakeCalls()
    {
        // The log text is copied into a string before FakeClear runs.
        std::string calls = Call<const char* (*)()>("FakeCalls")();
        Call<void (*)()>("FakeClear")();
        return calls;
    }
    void SetTracking(int code, int a, int b, int c) { Call<void (*)(int, int, int, int)>("FakeSetTracking")(code, a, b, c); }
    void SetOpenResult(int result) { Call<void (*)(int)>("FakeSetOpenResult")(result); }

private:
    template <typename T>
    T Call(const char* name)
    {
        // The looked-up symbol is cast to T, so T must match the function the library exports.
        return reinterpret_cast<T>(mLibrary->Find(name));
    }
    // The library handle is owned here and released when the FakeDriver goes.
    std::unique_ptr<Platform::SharedLibrary> mLibrary;
};

class HeadTrackerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Shutdown, the default driver names and zeroed stereo globals leave nothing loaded for
        // the next test.
        HeadTracker::Shutdown();
        HeadTracker::SetDriverNames(HeadTracker::kTrackerLibrary, HeadTracker::kStereoLibrary);
        gStereoRequested = 0;
        gStereoEye = 0;
    }
};

TEST_F(HeadTrackerTest, LoadDriversInItsCases)
{
    const struct {
        const char* name;
        const char* tracker;
        const char* stereo;
        int result;
    } cases[] = {
        {"no driver at all (the usual case)", HeadTracker::kTrackerLibrary, HeadTracker::kStereoLibrary, 1},
        {"tracker without stereo driver", KIT_FAKE_HMD_TRACKER, "missing_stereo.so", 5},
        {"a tracker entry missing", KIT_FAKE_HMD_TRACKER_NO_ZEROSET, KIT_FAKE_HMD_STEREO, 6},
        {"both drivers", KIT_FAKE_HMD_TRACKER, KIT_FAKE_HMD_STEREO, 0},
        {"a stereo driver without WaitForAck", KIT_FAKE_HMD_TRACKER, KIT_FAKE_HMD_STEREO_NO_ACK, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadTracker::SetDriverNames(c.tracker, c.stereo);
        EXPECT_EQ(HeadTracker::LoadDrivers(), c.result);
        // FreeDrivers returns 4 when nothing is loaded, which is the result-1 case, and 0
        // otherwise. Each case is freed so the next one starts empty.
        EXPECT_EQ(HeadTracker::FreeDrivers(), c.result == 1 ? 4 : 0);
        EXPECT_EQ(gStereoSetStereo, nullptr);
    }
    EXPECT_EQ(HeadTracker::FreeDrivers(), 4);  // nothing loaded
}

TEST_F(HeadTrackerTest, StartUpAndShutDownSequences)
{
    FakeDriver tracker(KIT_FAKE_HMD_TRACKER);
    FakeDriver stereo(KIT_FAKE_HMD_STEREO);
    HeadTracker::SetDriverNames(KIT_FAKE_HMD_TRACKER, KIT_FAKE_HMD_STEREO);
    // Start opens the stereo device, which returns handle 7, and turns stereo on; it then opens
    // the tracker and zeroes it.
    EXPECT_EQ(HeadTracker::Start(), 0);
    EXPECT_EQ(stereo.TakeCalls(), "Open;SetStereo 7 1;");
    EXPECT_EQ(tracker.TakeCalls(), "OpenTracker;ZeroSet;");
    EXPECT_EQ(gStereoHandle, 7);
    EXPECT_EQ(HeadTracker::gTrackerOpen, 1);

    // Recentre zeroes the tracker only while gStereoActive is set.
    HeadTracker::Recentre();  // stereo output not on yet: no re-centring
    EXPECT_EQ(tracker.TakeCalls(), "");
    gStereoActive = 1;
    HeadTracker::Recentre();
    EXPECT_EQ(tracker.TakeCalls(), "ZeroSet;");

    HeadTracker::Shutdown();
    EXPECT_EQ(stereo.TakeCalls(), "SetStereo 7 0;Close 7;");
    // The tracker is closed twice: once for the device, and once more when the library is
    // released, as the last check below shows.
    EXPECT_EQ(tracker.TakeCalls(), "CloseTracker;CloseTracker;");
    EXPECT_EQ(gStereoHandle, -1);
    EXPECT_EQ(HeadTracker::gTrackerOpen, 0);

    // Devices that do not open: no stereo handle, the tracker stays closed.
    tracker.SetOpenResult(3);
    stereo.SetOpenResult(3);
    EXPECT_EQ(HeadTracker::Start(), 0);
    EXPECT_EQ(stereo.TakeCalls(), "Open;");
    EXPECT_EQ(tracker.TakeCalls(), "OpenTracker;");
    EXPECT_EQ(gStereoHandle, -1);
    EXPECT_EQ(HeadTracker::gTrackerOpen, 0);
    HeadTracker::Shutdown();
    EXPECT_EQ(stereo.TakeCalls(), "");
    EXPECT_EQ(tracker.TakeCalls(), "CloseTracker;");  // the extra close of the library's release
}

TEST_F(HeadTrackerTest, TrackingIsSmoothedOverFifteenReadings)
{
    FakeDriver tracker(KIT_FAKE_HMD_TRACKER);
    HeadTracker::SetDriverNames(KIT_FAKE_HMD_TRACKER, KIT_FAKE_HMD_STEREO);
    ASSERT_EQ(HeadTracker::Start(), 0);
    tracker.SetTracking(0, 150, -30, 16);
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(GetHeadTracking(a, b, c), 0);
    // The average is over 15 readings with 14 of them zero: 150/15 = 10, -30/15 = -2, and 16/15
    // truncates to 1.
    EXPECT_EQ(a, 10);  // one reading among 14 zeros
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 1);
    // Fourteen more reads fill the window with equal readings, so the average is exact.
    for (int i = 1; i < 15; ++i)
        GetHeadTracking(a, b, c);
    EXPECT_EQ(a, 150);
    EXPECT_EQ(b, -30);
    EXPECT_EQ(c, 16);

    // An error code leaves the values as they were.
    tracker.SetTracking(9, 1, 2, 3);
    a = 11, b = 22, c = 33;
    // The nonzero code is returned and the outputs keep their earlier values.
    EXPECT_EQ(GetHeadTracking(a, b, c), 9);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
    EXPECT_EQ(c, 33);
}

}  // namespace
