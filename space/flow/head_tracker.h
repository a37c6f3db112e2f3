// The head-mounted display: its head-tracker driver (three tracking values, smoothed) and its stereo driver
// (frames shown to each eye in turn), both libraries loaded at run time when present.
#pragma once

#include <string>

namespace HeadTracker {

// Default library names; tests point them elsewhere with SetDriverNames.
inline constexpr const char* kTrackerLibrary = "libzorvandel_tracker.so";
inline constexpr const char* kStereoLibrary = "libzorvandel_stereo.so";

// LoadDrivers' results.
enum EDriverResult {
    EDR_Ok = 0,
    EDR_NoTracker = 1,
    EDR_NotLoaded = 4,  // FreeDrivers without a tracker library
    EDR_NoStereo = 5,
    EDR_MissingEntry = 6,
};

// Non-zero once the tracker was opened and zeroed.
extern int gTrackerOpen;
// The player's choice of stereo output (the options dialog writes it); the board requests stereo output
// from it while the game runs full screen. On at start.
extern int gStereoWanted;

void SetDriverNames(const std::string& tracker, const std::string& stereo);
// Loads both libraries and looks up their entries: EDR_Ok when every entry but the stereo driver's
// WaitForAck was found.
int LoadDrivers();
// Frees both libraries (closing the tracker once more when it has a close entry); EDR_NotLoaded when the
// tracker library was not loaded, else EDR_Ok.
int FreeDrivers();
// Start-up: with the drivers loaded, opens the stereo output and switches it on, then opens and zeroes the
// tracker. Returns LoadDrivers' result.
int Start();
// Shut-down: switches the stereo output off and closes it, closes the tracker, frees the drivers.
void Shutdown();
// Makes the current head position the zero point (the board's re-centre key); only while the tracker is open
// and stereo output is on.
void Recentre();

}  // namespace HeadTracker

// The driver's tracking code: 0 with the three values averaged over the last 15 readings; any other code
// leaves the values unchanged. A demo records each reading, so a replay needs no tracker.
int GetHeadTracking(int& a, int& b, int& c);
