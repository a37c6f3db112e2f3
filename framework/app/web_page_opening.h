// A web page being handed to the desktop's browser, and the later decision whether the browser came up:
// it took the focus (success) or the program stayed in front (failure), judged only while the window's
// timer flows without a stall.
#pragma once

#include <cstdint>
#include <string>

namespace Kit {

class WebPageOpening {
public:
    enum class Outcome { Pending, Succeeded, Failed };

    // Starts waiting for the address at `tick` (ms); false when the same address is pending already.
    bool Begin(const std::string& address, bool quitAfter, uint32_t tick);
    // One timer message at `tick` (ms), the previous one having come at `lastTimerTick`; `active`: the
    // program is the active one. The caller ends the wait on a decision.
    Outcome OnTimer(uint32_t tick, uint32_t lastTimerTick, bool active);
    // The program became active or inactive: leaving it while waiting means the browser came up.
    Outcome OnActivate(bool active);
    // Ends the wait; true when the program is to shut down after the page.
    bool End();

    bool mURLOpening = false;
    bool mQuitAfterURL = false;
    std::string mURL;
    uint32_t mURLOpenTick = 0;
    uint32_t mTimerResumeTick = 0;
};

}  // namespace Kit
