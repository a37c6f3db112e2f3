// The main loop's own state beside its clock: the state machine, draw timing and the widgets awaiting deletion.
#pragma once

#include <cstdint>
#include <list>
#include <utility>

namespace Kit {

class Widget;

// Served by kit_app_loop.cpp; times are ms on the TickCount clock.
struct LoopTiming {
    int mLoopState = 0;
    int mUpdatesSinceDraw = 0;
    int mUpdateDepth = 0;
    uint32_t mLastDrawTime = 0;
    uint32_t mNextDrawAllowed = 0;
    bool mDrawing = false;
    bool mUpdatedSinceDraw = true;
    bool mRedrawFailing = false;
    uint32_t mLastRedrawAttempt = 0;
    uint32_t mLastFastForwardDraw = 0;
    bool mFastForwardDrawTimeSet = false;
    // When the single-instance socket was last looked at: once per frame time is enough for a request to
    // come to the front, and each look is a system call.
    uint32_t mLastNotifyPoll = 0;
    bool mNotifyPolled = false;
    // Widgets whose deletion waits until the update depth they were handed in at unwinds.
    std::list<std::pair<int, Widget*>> mSafeDeleteList;
};

}  // namespace Kit
