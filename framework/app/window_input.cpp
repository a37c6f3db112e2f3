// The window and input state of the application's shell: the message queue's rules, focus and the held
// modifier keys.
#include "framework/app/window_input.h"

namespace Kit {

using namespace Platform;

// Applies the queue's merging rules against what is already waiting. A timer right after a timer
// is not queued (RepeatedTimer). Once WM_CLOSE is last, every later message is dropped. Only one
// system-colour or display change waits at a time. An empty queue accepts anything.
WindowInput::Queueing WindowInput::Enqueue(const Message& message)
{
    if (!mDeferredMessages.empty()) {
        uint32_t last = mDeferredMessages.back().message;
        if (message.message == WM_TIMER && last == WM_TIMER)
            return Queueing::RepeatedTimer;
        if (last == WM_CLOSE)
            return Queueing::Dropped;
        if (message.message == WM_SYSCOLORCHANGE || message.message == WM_DISPLAYCHANGE) {
            for (const Message& m : mDeferredMessages)
                if (m.message == WM_SYSCOLORCHANGE || m.message == WM_DISPLAYCHANGE)
                    return Queueing::Dropped;
        }
    }
    mDeferredMessages.push_back(message);
    return Queueing::Queued;
}

// Hands out messages first-in, first-out; false when none wait.
bool WindowInput::TakeNext(Message& message)
{
    if (mDeferredMessages.empty())
        return false;
    message = mDeferredMessages.front();
    mDeferredMessages.pop_front();
    return true;
}

// True only on a real change, so the caller reacts once per transition.
bool WindowInput::SetMinimized(bool minimized)
{
    if (minimized == mMinimized)
        return false;
    mMinimized = minimized;
    return true;
}

// Focus means active and not minimised, so an active but minimised window has none; true only when
// focus changed.
bool WindowInput::UpdateFocus()
{
    bool hasFocus = mActive && !mMinimized;
    if (hasFocus == mHasFocus)
        return false;
    mHasFocus = hasFocus;
    return true;
}

// Only Ctrl and Alt (VK_MENU) are tracked; any other key is ignored.
void WindowInput::NoteKey(uintptr_t key, bool down)
{
    if (key == VK_CONTROL)
        mCtrlDown = down;
    if (key == VK_MENU)
        mAltDown = down;
}

void WindowInput::ClearModifiers()
{
    mCtrlDown = false;
    mAltDown = false;
}

}  // namespace Kit
