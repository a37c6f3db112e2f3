// The application's window and input state on its own: the message queue's rules, focus from activation
// and minimise, the held modifier keys, the pointer's confinement and the input time stamps.
#include "framework/app/window_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kit::WindowInput;
using namespace Platform;

// Takes messages until TakeNext reports none left, returns their codes in the order taken and
// leaves the input empty.
std::vector<uint32_t> Drain(WindowInput& input)
{
    std::vector<uint32_t> got;
    for (Message m; input.TakeNext(m);)
        got.push_back(m.message);
    return got;
}

TEST(WindowInputTest, QueueingRules)
{
    using Q = WindowInput::Queueing;
    // A timer counts as repeated only when the last message queued is a timer; after a close
    // everything is dropped; a display change and a colour change drop each other even with other
    // messages between them.
    struct Case {
        const char* name;
        std::vector<uint32_t> before;  // queued first, each expected to be taken
        uint32_t message;
        Q expected;
    } cases[] = {
        {"into an empty queue", {}, WM_TIMER, Q::Queued},
        {"a timer after a timer", {WM_TIMER}, WM_TIMER, Q::RepeatedTimer},
        {"a timer after a key", {WM_TIMER, WM_KEYDOWN}, WM_TIMER, Q::Queued},
        {"a key after a timer", {WM_TIMER}, WM_KEYDOWN, Q::Queued},
        {"anything after a close", {WM_CLOSE}, WM_KEYDOWN, Q::Dropped},
        {"a timer after a close", {WM_CLOSE}, WM_TIMER, Q::Dropped},
        {"a second close", {WM_CLOSE}, WM_CLOSE, Q::Dropped},
        {"a colour change after a display change", {WM_DISPLAYCHANGE, WM_KEYDOWN}, WM_SYSCOLORCHANGE, Q::Dropped},
        {"a display change after a colour change", {WM_SYSCOLORCHANGE}, WM_DISPLAYCHANGE, Q::Dropped},
        {"a colour change after other messages", {WM_KEYDOWN, WM_MOUSEMOVE}, WM_SYSCOLORCHANGE, Q::Queued},
    };
    // Each case uses a fresh input: the earlier messages must all queue, and then the tested one
    // is offered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowInput input;
        for (uint32_t m : c.before)
            ASSERT_EQ(input.Enqueue({nullptr, m, 0, 0}), Q::Queued);
        EXPECT_EQ(input.Enqueue({nullptr, c.message, 7, 9}), c.expected);
        // Only a Queued result adds the message, because RepeatedTimer and Dropped both leave the
        // queue as it was.
        std::vector<uint32_t> expected = c.before;
        if (c.expected == Q::Queued)
            expected.push_back(c.message);
        EXPECT_EQ(input.QueuedCount(), expected.size());
        EXPECT_EQ(Drain(input), expected);
        EXPECT_FALSE(input.HasQueued());
    }
}

TEST(WindowInputTest, MessagesLeaveInOrderWithTheirParameters)
{
    WindowInput input;
    Message m;
    EXPECT_FALSE(input.TakeNext(m));
    // The pointer value is only compared when the message is taken out, never dereferenced.
    Window* window = reinterpret_cast<Window*>(uintptr_t{0x1000});
    input.Enqueue({window, WM_KEYDOWN, 'A', 3});
    // A negative lParam must come back unchanged.
    input.Enqueue({nullptr, WM_CHAR, 'a', -4});
    ASSERT_TRUE(input.TakeNext(m));
    EXPECT_EQ(m.window, window);
    EXPECT_EQ(m.message, uint32_t{WM_KEYDOWN});
    EXPECT_EQ(m.wParam, uintptr_t{'A'});
    EXPECT_EQ(m.lParam, 3);
    ASSERT_TRUE(input.TakeNext(m));
    EXPECT_EQ(m.message, uint32_t{WM_CHAR});
    EXPECT_EQ(m.lParam, -4);
    EXPECT_FALSE(input.TakeNext(m));
}

TEST(WindowInputTest, FocusIsActiveAndNotMinimised)
{
    // Each step changes one flag; focus follows, and UpdateFocus says whether it moved.
    struct Step {
        const char* what;
        bool active, minimized;
        bool changed, focus;
    } steps[] = {
        {"as made", true, false, false, true},
        {"deactivated", false, false, true, false},
        {"minimised while inactive", false, true, false, false},
        {"activated while minimised", true, true, false, false},
        {"restored", true, false, true, true},
        {"minimised", true, true, true, false},
        {"restored again", true, false, true, true},
    };
    // Steps apply one after another to the same input; focus is held only while active and not
    // minimised, UpdateFocus reports a change once, and a second call right after reports none.
    WindowInput input;
    EXPECT_TRUE(input.IsActive());
    EXPECT_TRUE(input.HasFocus());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        input.SetActive(s.active);
        input.SetMinimized(s.minimized);
        EXPECT_EQ(input.UpdateFocus(), s.changed);
        EXPECT_EQ(input.HasFocus(), s.focus);
        EXPECT_FALSE(input.UpdateFocus());
    }
    // SetMinimized reports a change only.
    EXPECT_FALSE(input.SetMinimized(false));
    // After the loop the window is restored, so minimising is a change the first time and not the
    // second.
    EXPECT_TRUE(input.SetMinimized(true));
    EXPECT_FALSE(input.SetMinimized(true));
}

TEST(WindowInputTest, CtrlAndAltFollowTheirKeysOnly)
{
    WindowInput input;
    // Only VK_CONTROL and VK_MENU move the flags; Shift and letter keys leave them alone, and
    // ClearModifiers drops both even while Ctrl was last noted down.
    input.NoteKey(VK_CONTROL, true);
    EXPECT_TRUE(input.CtrlDown());
    EXPECT_FALSE(input.AltDown());
    input.NoteKey(VK_MENU, true);
    input.NoteKey(VK_SHIFT, false);
    input.NoteKey('D', false);
    EXPECT_TRUE(input.CtrlDown());
    EXPECT_TRUE(input.AltDown());
    input.NoteKey(VK_CONTROL, false);
    EXPECT_FALSE(input.CtrlDown());
    EXPECT_TRUE(input.AltDown());
    input.NoteKey(VK_CONTROL, true);
    input.ClearModifiers();
    EXPECT_FALSE(input.CtrlDown());
    EXPECT_FALSE(input.AltDown());
}

TEST(WindowInputTest, ThePointerIsConfinedOnlyWhileAskedAndActive)
{
    struct Case {
        bool clip, active, confined;
    } cases[] = {{false, true, false}, {true, true, true}, {true, false, false}, {false, false, false}};
    // Confinement needs both the clip request and an active window, while GetClipCursor reports
    // the request whatever the activity.
    for (const Case& c : cases) {
        WindowInput input;
        input.SetClipCursor(c.clip);
        input.SetActive(c.active);
        EXPECT_EQ(input.ConfinesPointer(), c.confined) << c.clip << c.active;
        EXPECT_EQ(input.GetClipCursor(), c.clip);
    }
}

TEST(WindowInputTest, InputIsStampedWithTheLastTimersTime)
{
    WindowInput input;
    // NoteInput stamps the last input time with the last timer tick, so the 100 set before is
    // replaced by 5000.
    input.SetLastTimerTick(5000);
    input.SetLastInputTime(100);
    input.NoteInput();
    EXPECT_EQ(input.GetLastInputTime(), 5000u);
}

}  // namespace
