// The web page's wait and its timer-based decision.
#include "framework/app/web_page_opening.h"

namespace Kit {

namespace {

// The window timer must have flowed without a stall for this long before the outcome is decided.
constexpr uint32_t kTimerStallMs = 500;
constexpr uint32_t kTimerFlowMs = 5000;
constexpr uint32_t kURLSucceededAfterMs = 8000;  // inactive: the browser took the focus
constexpr uint32_t kURLFailedAfterMs = 12000;    // still active: no browser came up

}  // namespace

bool WebPageOpening::Begin(const std::string& address, bool quitAfter, uint32_t tick)
{
    if (mURLOpening && address == mURL)
        return false;
    mQuitAfterURL = quitAfter;
    mURLOpening = true;
    mURL = address;
    mURLOpenTick = tick;
    return true;
}

WebPageOpening::Outcome WebPageOpening::OnTimer(uint32_t tick, uint32_t lastTimerTick, bool active)
{
    if (tick - lastTimerTick > kTimerStallMs)
        mTimerResumeTick = tick;
    if (!mURLOpening || tick - mTimerResumeTick <= kTimerFlowMs)
        return Outcome::Pending;
    uint32_t waited = tick - mURLOpenTick;
    if (waited > kURLSucceededAfterMs && !active)
        return Outcome::Succeeded;
    if (waited > kURLFailedAfterMs && active)
        return Outcome::Failed;
    return Outcome::Pending;
}

WebPageOpening::Outcome WebPageOpening::OnActivate(bool active)
{
    return mURLOpening && !active ? Outcome::Succeeded : Outcome::Pending;
}

bool WebPageOpening::End()
{
    mURLOpening = false;
    return mQuitAfterURL;
}

}  // namespace Kit
