// The head-mounted display's driver libraries: loading, start-up and shut-down, and the smoothed tracking.
#include "space/flow/head_tracker.h"

#include <algorithm>
#include <memory>

#include "framework/app/bit_buffer.h"
#include "framework/app/kit_app_base.h"
#include "framework/graphics/stereo_output.h"
#include "platform/shared_library.h"

namespace HeadTracker {

// Set to 1 only by Start, once OpenTracker returned 0 and the tracker was zeroed. Shutdown closes
// the tracker only while it is set, then clears it.
int gTrackerOpen = 0;
int gStereoWanted = 1;

namespace {

using VoidCall = void (*)();
using IntCall = int (*)();
using TrackingCall = int (*)(int*, int*, int*);
using HandleCall = void (*)(int);

// The ring is zero-filled at first and after Shutdown, so the first readings are averaged with
// zeros. For example, a first reading of 150 comes out as 150 / 15 = 10.
constexpr int kRingSize = 15;

// The one process-wide driver state: the library names, the loaded libraries, the entries looked
// up in them and the smoothing ring. An entry is usable only while its library is held, which is
// why FreeDrivers nulls the entries whenever it resets a library.
struct SDrivers {
    std::string TrackerName = kTrackerLibrary;
    std::string StereoName = kStereoLibrary;
    std::unique_ptr<Platform::SharedLibrary> Tracker;
    std::unique_ptr<Platform::SharedLibrary> Stereo;
    bool Loaded = false;  // LoadDrivers said EDR_Ok
    IntCall OpenTracker = nullptr;
    VoidCall CloseTracker = nullptr;
    VoidCall ZeroSet = nullptr;
    TrackingCall GetTracking = nullptr;
    IntCall StereoOpen = nullptr;
    HandleCall StereoClose = nullptr;
    // The last kRingSize readings, three values each. RingIndex is the slot the next reading
    // overwrites.
    int Ring[kRingSize][3] = {};
    int RingIndex = 0;
};

// A function-local static, so the state is built on first use.
SDrivers& Drivers()
{
    static SDrivers drivers;
    return drivers;
}

template <typename T>
T Entry(const Platform::SharedLibrary& library, const char* name)
{
    // LoadDrivers treats a null result here as a missing entry.
    return reinterpret_cast<T>(library.Find(name));
}

}  // namespace

void SetDriverNames(const std::string& tracker, const std::string& stereo)
{
    // Takes effect at the next LoadDrivers; libraries that are already open are not reopened.
    Drivers().TrackerName = tracker;
    Drivers().StereoName = stereo;
}

int LoadDrivers()
{
    SDrivers& d = Drivers();
    d.Tracker = Platform::SharedLibrary::Open(d.TrackerName);
    // Without the tracker library nothing else is looked up, and Loaded is not recomputed.
    if (!d.Tracker)
        return EDR_NoTracker;
    d.OpenTracker = Entry<IntCall>(*d.Tracker, "DRKOpenTracker");
    d.CloseTracker = Entry<VoidCall>(*d.Tracker, "DRKCloseTracker");
    d.ZeroSet = Entry<VoidCall>(*d.Tracker, "DRKZeroSet");
    d.GetTracking = Entry<TrackingCall>(*d.Tracker, "DRKGetTracking");
    d.Stereo = Platform::SharedLibrary::Open(d.StereoName);
    if (!d.Stereo)
        return EDR_NoStereo;
    d.StereoOpen = Entry<IntCall>(*d.Stereo, "DRKSTEREO_Open");
    d.StereoClose = Entry<HandleCall>(*d.Stereo, "DRKSTEREO_Close");
    gStereoSetStereo = Entry<StereoDriverCall>(*d.Stereo, "DRKSTEREO_SetStereo");
    gStereoSetLR = Entry<StereoDriverCall>(*d.Stereo, "DRKSTEREO_SetLR");
    // Older stereo drivers have no acknowledgement; the output works without it.
    gStereoWaitForAck = Entry<StereoDriverCall>(*d.Stereo, "DRKSTEREO_WaitForAck");
    // Loaded gates every later call through the entries (Start runs only on EDR_Ok, and Shutdown
    // checks Loaded), so WaitForAck, being optional, is left out of it.
    d.Loaded = d.OpenTracker && d.CloseTracker && d.ZeroSet && d.GetTracking && d.StereoOpen && d.StereoClose &&
               gStereoSetStereo && gStereoSetLR;
    return d.Loaded ? EDR_Ok : EDR_MissingEntry;
}

int FreeDrivers()
{
    SDrivers& d = Drivers();
    // The stereo side is released before the tracker check, so it is cleared even when no tracker
    // library is loaded.
    d.Stereo.reset();
    gStereoSetStereo = gStereoSetLR = gStereoWaitForAck = nullptr;
    d.StereoOpen = nullptr;
    d.StereoClose = nullptr;
    d.Loaded = false;
    if (!d.Tracker)
        return EDR_NotLoaded;
    if (d.CloseTracker)
        d.CloseTracker();
    d.Tracker.reset();
    d.OpenTracker = nullptr;
    d.CloseTracker = nullptr;
    d.ZeroSet = nullptr;
    d.GetTracking = nullptr;
    return EDR_Ok;
}

int Start()
{
    const int result = LoadDrivers();
    if (result != EDR_Ok)
        return result;
    SDrivers& d = Drivers();
    // A handle of -1 means no stereo output. The stereo output is then not switched on, but the
    // tracker is still opened.
    gStereoHandle = d.StereoOpen();
    if (gStereoHandle != -1)
        gStereoSetStereo(gStereoHandle, 1);
    // A non-zero code leaves the tracker closed and gTrackerOpen at 0, yet Start still returns
    // EDR_Ok.
    if (d.OpenTracker() == 0) {
        d.ZeroSet();
        gTrackerOpen = 1;
    }
    return result;
}

void Shutdown()
{
    SDrivers& d = Drivers();
    // The close entries are called only when Loaded is set, since only then is every one of them
    // non-null.
    if (d.Loaded) {
        if (gStereoHandle != -1) {
            gStereoSetStereo(gStereoHandle, 0);
            d.StereoClose(gStereoHandle);
        }
        if (gTrackerOpen)
            d.CloseTracker();
    }
    gStereoHandle = -1;
    gStereoActive = 0;
    gTrackerOpen = 0;
    FreeDrivers();
    // Empties the ring, so the next start's averages build up from zeros again.
    std::fill(&d.Ring[0][0], &d.Ring[0][0] + kRingSize * 3, 0);
    d.RingIndex = 0;
}

void Recentre()
{
    SDrivers& d = Drivers();
    // gStereoActive is set outside this file; recentring needs both the open tracker and active
    // stereo output.
    if (gTrackerOpen && gStereoActive && d.ZeroSet)
        d.ZeroSet();
}

}  // namespace HeadTracker

int GetHeadTracking(int& a, int& b, int& c)
{
    HeadTracker::SDrivers& d = HeadTracker::Drivers();
    // Without a GetTracking entry the code stays 1 and the caller's values are passed through the
    // demo sync unchanged.
    int code = 1;
    int values[3] = {a, b, c};
    if (d.GetTracking)
        code = d.GetTracking(&values[0], &values[1], &values[2]);
    if (Kit::gKitAppBase) {
        // A replay takes the recorded reading, so it needs no tracker.
        Kit::Buffer buffer;
        buffer.WriteInt32(code);
        for (int v : values)
            buffer.WriteInt32(v);
        Kit::gKitAppBase->DemoSyncBuffer(buffer);
        // The buffer is rewound and read back in the order it was written. Whatever the sync
        // leaves in it (the recorded reading during a replay) replaces the live code and values.
        buffer.SetReadPosition(0);
        code = buffer.ReadInt32();
        for (int& v : values)
            v = buffer.ReadInt32();
    }
    // A failing code leaves the ring untouched, so it never holds failed readings.
    if (code != 0)
        return code;
    int sums[3] = {};
    for (int i = 0; i < 3; ++i)
        d.Ring[d.RingIndex][i] = values[i];
    // With 15 slots the index wraps after slot 14 back to 0, overwriting the oldest reading.
    d.RingIndex = (d.RingIndex + 1) % HeadTracker::kRingSize;
    for (const auto& s : d.Ring)
        for (int i = 0; i < 3; ++i)
            sums[i] += s[i];
    // Integer division truncates: sums of 149 give 9.
    a = sums[0] / HeadTracker::kRingSize;
    b = sums[1] / HeadTracker::kRingSize;
    c = sums[2] / HeadTracker::kRingSize;
    return 0;
}
