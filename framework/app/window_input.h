// The window and the input as the application's shell saw them last: activation, minimise and focus, the
// pointer over the client area and its confinement, the held Ctrl and Alt keys, the input times and the
// queue of window messages that waits for the loop.
#pragma once

#include "platform/window.h"

#include <cstddef>
#include <cstdint>
#include <list>

namespace Kit {

class WindowInput {
public:
    // What Enqueue did with a message: queued it, dropped a timer that repeats the queue's last one (the
    // window's default processing takes that), or dropped it silently.
    enum class Queueing { Queued, RepeatedTimer, Dropped };

    // Queues a message of the window procedure: one timer at the end of the queue, nothing after a close,
    // one colour or display change at a time.
    Queueing Enqueue(const Platform::Message& message);
    // The oldest queued message, taken off the queue; false when the queue is empty.
    bool TakeNext(Platform::Message& message);
    bool HasQueued() const { return !mDeferredMessages.empty(); }
    size_t QueuedCount() const { return mDeferredMessages.size(); }

    // Activation and minimise as the window reported them; focus is both "active" and "not minimised".
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    bool IsMinimized() const { return mMinimized; }
    // True when the state changed.
    bool SetMinimized(bool minimized);
    bool HasFocus() const { return mHasFocus; }
    // Takes the focus from activation and minimise; true when it changed.
    bool UpdateFocus();
    // A minimise the window procedure saw before the queued size message reaches the loop.
    void NoteMinimizedByProc(bool minimized) { mMinimizedByProc = minimized; }

    // The window is disabled (a system box owns the input); it is not restored meanwhile.
    bool IsWindowDisabled() const { return mWindowDisabled; }
    void SetWindowDisabled(bool disabled) { mWindowDisabled = disabled; }

    // The pointer is over the client area.
    bool IsMouseIn() const { return mMouseIn; }
    void SetMouseIn(bool in) { mMouseIn = in; }
    // Confine the pointer to the window while active.
    void SetClipCursor(bool clip) { mClipCursor = clip; }
    bool GetClipCursor() const { return mClipCursor; }
    // Whether the pointer is confined now: asked for and the window active.
    bool ConfinesPointer() const { return mActive && mClipCursor; }
    // The widgets' cursor number.
    int GetCursorNum() const { return mCursorNum; }
    void SetCursorNum(int cursorNum) { mCursorNum = cursorNum; }

    // Ctrl and Alt as the window procedure saw their keys go down and up (virtual key codes).
    void NoteKey(uintptr_t key, bool down);
    bool CtrlDown() const { return mCtrlDown; }
    bool AltDown() const { return mAltDown; }
    void ClearModifiers();

    // Times (ms, TickCount): of the last frame timer, and of the last input, which is stamped with the
    // last timer's time.
    void NoteInput() { mLastInputTime = mLastTimerTick; }
    uint32_t GetLastInputTime() const { return mLastInputTime; }
    void SetLastInputTime(uint32_t tick) { mLastInputTime = tick; }
    uint32_t GetLastTimerTick() const { return mLastTimerTick; }
    void SetLastTimerTick(uint32_t tick) { mLastTimerTick = tick; }
    // When the system last asked to power the monitor down (0: never).
    uint32_t GetMonitorPowerTick() const { return mMonitorPowerTick; }
    void SetMonitorPowerTick(uint32_t tick) { mMonitorPowerTick = tick; }

    // The registered message by which a later copy of the program notifies this one (0: none).
    uint32_t GetNotifyMessage() const { return mNotifyGameMessage; }
    void SetNotifyMessage(uint32_t message) { mNotifyGameMessage = message; }

private:
    int mCursorNum = 0;
    bool mMouseIn = false;
    bool mMinimized = false;
    bool mWindowDisabled = false;
    bool mActive = true;
    bool mHasFocus = true;
    bool mCtrlDown = false;
    bool mAltDown = false;
    uint32_t mLastInputTime = 0;
    uint32_t mLastTimerTick = 0;
    uint32_t mNotifyGameMessage = 0;
    std::list<Platform::Message> mDeferredMessages;
    bool mMinimizedByProc = false;
    bool mClipCursor = false;
    uint32_t mMonitorPowerTick = 0;
};

}  // namespace Kit
