// Screensaver mode's pointer-jitter filter and idle blanking after the system screensaver's timeout.
#pragma once

#include <cstdint>

namespace Kit {

// Screensaver mode (set by the command line) and its message filter's state: first message seen, ending
// (every message passes from then on), the reference pointer position and the number of pointer moves.
class ScreenSaverFilter {
public:
    // The pointer position (screen) the moves are counted from.
    void TakeReference(int x, int y);
    // Counts a move to a new position (screen); true while the moves are few enough to be jitter.
    bool IsJitter(int x, int y);

    bool mScreenSaver = false;
    bool mScrCreated = false;
    bool mScrEnding = false;
    int mScrRefX = 0;
    int mScrRefY = 0;
    int mScrMoveCount = 0;
};

// Blanking while the user is idle past the system screensaver's timeout (a window outside screensaver
// mode only).
class IdleBlanking {
public:
    // Whether the system's settings are due to be read again (every 10 s) at `now` (ms).
    bool SettingsDue(uint32_t now) const;
    // Takes the system's settings read at `now`: the screensaver timeout (s) and whether it is on. The
    // idle limit is 2 s short of the timeout, at least 1 s; with the screensaver off nothing is blanked.
    void TakeSettings(uint32_t now, int timeoutSeconds, bool active);
    // One poll with the user idle for `idle` ms (`saverRunning`: the system's screensaver is showing);
    // true when blanking has just ended and the screen must be drawn again.
    bool Poll(uint32_t idle, bool saverRunning);

    bool mIdleBlanked = false;        // the user is idle past the system screensaver timeout
    bool mScreenSaverActive = false;  // the system's screensaver setting, read every 10 s
    uint32_t mIdleLimit = 0;          // ms
    uint32_t mLastIdleSettingsRead = 0;
    bool mIdleSettingsRead = false;
    uint32_t mLastIdlePoll = 0;
    int mDesktopSaverAllowed = -1;  // what the desktop was last told: 0 blocked, 1 allowed, -1 nothing yet
};

}  // namespace Kit
