// A stand-in for the head-mounted display's driver libraries, built in variants: the tracker library, the
// stereo library, and each with a fault. Every call is appended to a log the test reads back.
#include <string>

namespace {

// Log of every driver call, each entry followed by a semicolon, so an open then a close reads
// "OpenTracker;CloseTracker;". FakeCalls returns it and FakeClear empties it.
std::string gCalls;
// Nonzero makes DRKGetTracking return this code without writing its outputs.
int gCode = 0;
int gValues[3] = {};
// DRKOpenTracker returns this as is, while DRKSTEREO_Open maps 0 to handle 7 and any other value
// to -1.
int gOpenResult = 0;

void Note(const std::string& call) { gCalls += call + ";"; }

}  // namespace

extern "C" {

// Test controls.
__attribute__((visibility("default"))) const char* FakeCalls() { return gCalls.c_str(); }
__attribute__((visibility("default"))) void FakeClear() { gCalls.clear(); }
// The code and values stay until set again, because FakeClear empties only the call log.
__attribute__((visibility("default"))) void FakeSetTracking(int code, int a, int b, int c)
{
    gCode = code;
    gValues[0] = a;
    gValues[1] = b;
    gValues[2] = c;
}
__attribute__((visibility("default"))) void FakeSetOpenResult(int result) { gOpenResult = result; }

#ifdef FAKE_TRACKER
__attribute__((visibility("default"))) int DRKOpenTracker()
{
    Note("OpenTracker");
    return gOpenResult;
}
__attribute__((visibility("default"))) void DRKCloseTracker() { Note("CloseTracker"); }
#ifndef FAKE_NO_ZEROSET
__attribute__((visibility("default"))) void DRKZeroSet() { Note("ZeroSet"); }
#endif
__attribute__((visibility("default"))) int DRKGetTracking(int* a, int* b, int* c)
{
    Note("GetTracking");
    // On a nonzero code, the caller's three outputs keep whatever they held before the call.
    if (gCode != 0)
        return gCode;
    *a = gValues[0];
    *b = gValues[1];
    *c = gValues[2];
    return 0;
}
#endif

#ifdef FAKE_STEREO
__attribute__((visibility("default"))) int DRKSTEREO_Open()
{
    Note("Open");
    // A successful open always yields 7, so later calls log it, e.g. "SetStereo 7 1;".
    return gOpenResult == 0 ? 7 : -1;
}
// Each stereo call logs its arguments after the call name, separated by single blanks, e.g. "Close
// 7;".
__attribute__((visibility("default"))) void DRKSTEREO_Close(int handle) { Note("Close " + std::to_string(handle)); }
__attribute__((visibility("default"))) void DRKSTEREO_SetStereo(int handle, int on)
{
    Note("SetStereo " + std::to_string(handle) + " " + std::to_string(on));
}
__attribute__((visibility("default"))) void DRKSTEREO_SetLR(int handle, int eye)
{
    Note("SetLR " + std::to_string(handle) + " " + std::to_string(eye));
}
#ifndef FAKE_NO_WAITFORACK
__attribute__((visibility("default"))) void DRKSTEREO_WaitForAck(int handle, int eye)
{
    Note("WaitForAck " + std::to_string(handle) + " " + std::to_string(eye));
}
#endif
#endif

}  // extern "C"
