// Edit widget: scripted key sequences (selection, word jumps, undo groups, clipboard, limits,
// listener refusals, password), mouse selection, the caret blink, drawing, and widgets that have no
// font yet or a glyph wider than the box.
#include "control_test_util.h"

#include "framework/widgets/edit_widget.h"

namespace KitTest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// An empty filter allows everything. The default refused key of -1 matches none of the key codes
// these tests send.
class EditLog : public Kit::EditListener {
public:
    EventLog mLog;
    std::function<bool(const std::string&)> mAllowText;
    std::function<bool(char)> mAllowChar;
    int mRefusedKey = -1;

    void EditWidgetText(int id, const std::string& text) override
    {
        mLog.push_back("Enter " + std::to_string(id) + " '" + text + "'");
    }
    bool AllowKey(int /*id*/, int keyCode) override { return keyCode != mRefusedKey; }
    bool AllowChar(int /*id*/, char ch) override { return !mAllowChar || mAllowChar(ch); }
    bool AllowText(int /*id*/, const std::string& text) override { return !mAllowText || mAllowText(text); }
    void CharRejected(int id) override { mLog.push_back("Rejected " + std::to_string(id)); }
};

// These are key codes for KeyDown and KeyUp. The characters typed with them are passed separately.
constexpr int kBack = 8, kEnter = 13, kShift = 16, kCtrl = 17, kEnd = 35, kHome = 36, kLeft = 37, kRight = 39,
              kDelete = 46;

class EditTest : public ControlTest {
protected:
    // The edit box is 200x20 at (10,10) and has the focus, so the manager's key events reach it.
    EditTest() : mEdit(3, &mListener)
    {
        mEdit.Resize(10, 10, 200, 20);
        mMgr.AddWidget(&mEdit);
        mMgr.SetFocus(&mEdit);
    }
    ~EditTest() override { mMgr.RemoveWidget(&mEdit); }

    void Type(const std::string& text)
    {
        for (char c : text)
            mMgr.KeyChar(c);
    }
    // A key as the platform delivers it: key down, its character when it has one, key up.
    void Key(int code, char ch = 0)
    {
        mMgr.KeyDown(code);
        if (ch)
            mMgr.KeyChar(ch);
        mMgr.KeyUp(code);
    }
    void ShiftKey(int code)
    {
        mMgr.KeyDown(kShift);
        Key(code);
        mMgr.KeyUp(kShift);
    }
    // Ctrl with a letter key, or with another key when ch is 0.
    void CtrlKey(int code, char ch = 0)
    {
        mMgr.KeyDown(kCtrl);
        Key(code, ch);
        mMgr.KeyUp(kCtrl);
    }
    // Backspace delivers character 8. Ctrl+Z delivers 26, the ASCII control code for Z, just as
    // 22, 3 and 24 below are V, C and X.
    void Backspace() { Key(kBack, 8); }
    void CtrlZ() { CtrlKey('Z', 26); }

    EditLog mListener;
    Kit::EditWidget mEdit;
};

// The using lines make the protected helpers public so the free-standing scripts can call them.
class EditScriptTest : public EditTest {
public:
    using EditTest::Backspace;
    using EditTest::CtrlKey;
    using EditTest::CtrlZ;
    using EditTest::Key;
    using EditTest::ShiftKey;
    using EditTest::Type;
    void SetClipboard(const std::string& text) { mApp.CopyToClipboard(text); }
};

using Script = std::function<void(EditScriptTest&, Kit::EditWidget&, EditLog&)>;

// mHilite of -1 means no selection. mCalls is the expected listener log and mClipboard the
// expected clipboard text.
struct KeyScript {
    const char* mName;
    Script mRun;
    std::string mText;
    int mCursor;
    int mHilite;
    std::vector<std::string> mCalls;
    std::string mClipboard;
};

// The text set and the cursor moved to one end, so that nothing is selected.
Script SetAt(const std::string& text, int endKey)
{
    // SetText selects all, so pressing Home or End leaves the cursor at that end with nothing
    // selected.
    return [text, endKey](EditScriptTest& t, Kit::EditWidget& e, EditLog&) {
        e.SetText(text);
        t.Key(endKey);
    };
}

// Runs the scripts one after another.
Script Then(Script first, std::function<void(EditScriptTest&)> next)
{
    return [first, next](EditScriptTest& t, Kit::EditWidget& e, EditLog& l) {
        first(t, e, l);
        next(t);
    };
}

TEST_F(EditScriptTest, KeyScripts)
{
    // Starting at 5, the cursor moves to 3 while the selection anchor stays at 5.
    const Script shiftLeftTwice = Then(SetAt("hello", kEnd), [](EditScriptTest& t) {
        t.ShiftKey(kLeft);
        t.ShiftKey(kLeft);
    });
    // Three Backspaces leave "he", and the single Ctrl+Z brings back all three characters with the
    // cursor at 5.
    const Script backspaceRunUndone = Then(SetAt("hello", kEnd), [](EditScriptTest& t) {
        for (int i = 0; i < 3; ++i)
            t.Backspace();
        t.CtrlZ();
    });
    // The password character is set before SetText. The whole "secret" is therefore selected when
    // the next script runs.
    const auto password = [](Script next) {
        return [next](EditScriptTest& t, Kit::EditWidget& e, EditLog& l) {
            e.mPasswordChar = '*';
            e.SetText("secret");
            next(t, e, l);
        };
    };
    const std::vector<KeyScript> cases = {
        {"SetText selects all, typing replaces it",
         [](EditScriptTest& t, Kit::EditWidget& e, EditLog&) {
             e.SetText("hello");
             t.Type("xy");
         },
         "xy", 2, -1, {}, ""},
        {"Shift+Left twice", shiftLeftTwice, "hello", 3, 5, {}, ""},
        {"then Left goes to the selection's start", Then(shiftLeftTwice, [](EditScriptTest& t) { t.Key(kLeft); }),
         "hello", 3, -1, {}, ""},
        {"Ctrl+Left to the last word's start",
         Then(SetAt("hello world", kEnd), [](EditScriptTest& t) { t.CtrlKey(kLeft); }), "hello world", 6, -1, {}, ""},
        {"Ctrl+Right to the next word's start", Then(SetAt("ab cd", kHome), [](EditScriptTest& t) { t.CtrlKey(kRight); }),
         "ab cd", 3, -1, {}, ""},
        {"a Backspace run is one undo step", backspaceRunUndone, "hello", 5, -1, {}, ""},
        {"a second Ctrl+Z redoes", Then(backspaceRunUndone, [](EditScriptTest& t) { t.CtrlZ(); }), "he", 2, -1, {}, ""},
        {"a typed run is one undo step",
         [](EditScriptTest& t, Kit::EditWidget&, EditLog&) {
             // Home ends the typed run, so "x" is its own undo step. Ctrl+Z removes only "x", and
             // the cursor returns to 0.
             t.Type("abc");
             t.Key(kHome);
             t.Type("x");
             t.CtrlZ();
         },
         "abc", 0, -1, {}, ""},
        {"a Delete run is one undo step",
         Then(SetAt("hello", kHome),
              [](EditScriptTest& t) {
                  // From position 1, three Deletes turn "hello" into "ho"; one Ctrl+Z restores it
                  // with the cursor at 1.
                  t.Key(kRight);
                  for (int i = 0; i < 3; ++i)
                      t.Key(kDelete);
                  t.CtrlZ();
              }),
         "hello", 1, -1, {}, ""},
        {"paste keeps the first line",
         Then(SetAt("xyz", kEnd),
              [](EditScriptTest& t) {
                  t.SetClipboard("abc\r\ndef");
                  t.CtrlKey('V', 22);
              }),
         "xyzabc", 6, -1, {}, "abc\r\ndef"},
        {"paste replaces the selection, skipping refused characters",
         [](EditScriptTest& t, Kit::EditWidget& e, EditLog& l) {
             t.SetClipboard("a1b2\nc");
             // The selected "xyz" is replaced. Digits are refused, and the paste stops at the line
             // break, leaving "ab".
             l.mAllowChar = [](char c) { return c < '0' || c > '9'; };
             e.SetText("xyz");
             t.CtrlKey('V', 22);
         },
         "ab", 2, -1, {}, "a1b2\nc"},
        {"paste follows the typing rule: no control characters, no bytes above 127",
         Then(SetAt("", kEnd),
              [](EditScriptTest& t) {
                  // The byte above 127 and the tab are dropped without a rejection, and the
                  // clipboard keeps its text.
                  t.SetClipboard("Ren\xE9\t!");
                  t.CtrlKey('V', 22);
              }),
         "Ren!", 4, -1, {}, "Ren\xE9\t!"},
        {"max chars 5 cuts the sixth character without rejecting it",
         [](EditScriptTest& t, Kit::EditWidget& e, EditLog& l) {
             e.mMaxChars = 5;
             SetAt("abcde", kEnd)(t, e, l);
             t.Type("f");
         },
         "abcde", 5, -1, {}, ""},
        {"max pixels cut from the end",
         [](EditScriptTest& t, Kit::EditWidget& e, EditLog&) {
             // With 10-pixel characters, "abcd" would be 40 pixels, past 35, so the text stops at
             // 3 characters.
             e.mMaxPixels = 35;
             t.Type("abcdef");
         },
         "abc", 3, -1, {}, ""},
        {"AllowText refusal restores text, cursor and selection",
         [](EditScriptTest& t, Kit::EditWidget& e, EditLog& l) {
             l.mAllowText = [](const std::string& text) { return text.find('x') == std::string::npos; };
             e.SetText("ab");
             // The refused "x" leaves the state SetText made: all selected, so the cursor is 2 and
             // the anchor 0.
             t.Type("x");
         },
         "ab", 2, 0, {}, ""},
        {"AllowChar refusal tells CharRejected",
         [](EditScriptTest& t, Kit::EditWidget&, EditLog& l) {
             l.mAllowChar = [](char c) { return c != '1'; };
             // The refused "1" is reported with the widget's id 3, and typing goes on with "b".
             t.Type("a1b");
         },
         "ab", 2, -1, {"Rejected 3"}, ""},
        {"a refused key does nothing",
         [](EditScriptTest& t, Kit::EditWidget& e, EditLog& l) {
             l.mRefusedKey = kLeft;
             SetAt("ab", kEnd)(t, e, l);
             // The refused Left leaves the cursor at the end.
             t.Key(kLeft);
         },
         "ab", 2, -1, {}, ""},
        {"password copy gives password characters and keeps the selection",
         password([](EditScriptTest& t, Kit::EditWidget&, EditLog&) { t.CtrlKey('C', 3); }), "secret", 6, 0, {},
         "******"},
        {"password cut removes the real text",
         password([](EditScriptTest& t, Kit::EditWidget&, EditLog&) {
             t.Key(kHome);
             t.ShiftKey(kRight);
             t.ShiftKey(kRight);
             // Home and two Shift+Rights select "se". The cut removes the real characters but puts
             // two password characters on the clipboard.
             t.CtrlKey('X', 24);
         }),
         "cret", 0, -1, {}, "**"},
        {"Enter tells the text; the Enter character is rejected",
         [](EditScriptTest& t, Kit::EditWidget& e, EditLog&) {
             e.SetText("go");
             // The Enter key reports the text with the widget's id, and its character 13 is then
             // rejected.
             t.Key(kEnter, 13);
         },
         "go", 2, -1, {"Enter 3 'go'", "Rejected 3"}, ""},
        {"Backspace on an empty text and Backspace characters reject nothing",
         [](EditScriptTest& t, Kit::EditWidget&, EditLog&) { t.Backspace(); }, "", 0, -1, {}, ""},
    };
    // Each case gets a fresh widget, listener and clipboard, so no state carries from one case to
    // the next.
    for (const KeyScript& c : cases) {
        SCOPED_TRACE(c.mName);
        Kit::EditWidget edit(3, &mListener);
        edit.Resize(10, 10, 200, 20);
        mMgr.AddWidget(&edit);
        mMgr.SetFocus(&edit);
        mListener = EditLog();
        mApp.CopyToClipboard("");
        c.mRun(*this, edit, mListener);
        EXPECT_EQ(edit.mString, c.mText);
        EXPECT_EQ(edit.mCursorPos, c.mCursor);
        EXPECT_EQ(edit.mHilitePos, c.mHilite);
        EXPECT_THAT(mListener.mLog, ElementsAreArray(c.mCalls));
        EXPECT_EQ(mApp.GetClipboard(), c.mClipboard);
        mMgr.RemoveWidget(&edit);
    }
}

TEST_F(EditTest, CharactersAbove127OnlyWhenAllowed)
{
    // The byte 0xE9 is dropped until the service allows it. The fixture's destructor resets the
    // services afterwards.
    Type("\xE9");
    EXPECT_EQ(mEdit.mString, "");
    Kit::GetWidgetServices().mAllowCharsAbove127 = true;
    Type("\xE9");
    EXPECT_EQ(mEdit.mString, "\xE9");
}

TEST_F(EditTest, MouseClickDoubleClickAndDrag)
{
    mEdit.SetText("hello world");
    // 10-pixel characters: positions change at the characters' middles + 5.
    EXPECT_EQ(mEdit.GetCharAt(9, 0), 0);
    EXPECT_EQ(mEdit.GetCharAt(10, 0), 1);
    EXPECT_EQ(mEdit.GetCharAt(25, 0), 2);
    EXPECT_EQ(mEdit.GetCharAt(500, 0), 11);

    // Over the edit box the cursor number becomes 3; it returns to 0 once the pointer leaves the
    // box.
    mMgr.MouseMove(10 + 25, 15);
    EXPECT_EQ(mApp.mCursorNum, 3);
    // The widget is at x 10, so local x 25 gives position 2, and local 45 later gives 4 while the
    // anchor stays at 2.
    mMgr.MouseDown(10 + 25, 15, 1);
    EXPECT_EQ(mEdit.mCursorPos, 2);
    EXPECT_EQ(mEdit.mHilitePos, -1);
    mMgr.MouseMove(10 + 45, 15);
    mMgr.MouseUp(10 + 45, 15, 1);
    EXPECT_EQ(mEdit.mHilitePos, 2);
    EXPECT_EQ(mEdit.mCursorPos, 4);

    // A double click selects the word.
    mMgr.MouseDown(10 + 25, 15, 2);
    EXPECT_EQ(mEdit.mHilitePos, 0);
    EXPECT_EQ(mEdit.mCursorPos, 5);
    mMgr.MouseUp(10 + 25, 15, 2);
    EXPECT_EQ(mEdit.mHilitePos, 0);
    EXPECT_EQ(mEdit.mCursorPos, 5);

    // A click without moving leaves no selection.
    mMgr.MouseDown(10 + 95, 15, 1);
    mMgr.MouseUp(10 + 95, 15, 1);
    EXPECT_EQ(mEdit.mHilitePos, -1);
    mMgr.MouseMove(500, 500);
    EXPECT_EQ(mApp.mCursorNum, 0);
}

TEST_F(EditTest, CaretBlinksEvery41UpdatesWhileFocused)
{
    // The caret starts shown while focused and flips on updates 41 and 82.
    EXPECT_TRUE(mEdit.mShowingCursor);
    std::vector<int> toggles;
    for (int i = 1; i <= 83; ++i) {
        const bool before = mEdit.mShowingCursor;
        mEdit.Update();
        if (mEdit.mShowingCursor != before)
            toggles.push_back(i);
    }
    EXPECT_THAT(toggles, ElementsAre(41, 82));
    // Losing the focus hides the caret, and updates no longer make it blink.
    mMgr.SetFocus(nullptr);
    EXPECT_FALSE(mEdit.mShowingCursor);
    for (int i = 0; i < 100; ++i)
        mEdit.Update();
    EXPECT_FALSE(mEdit.mShowingCursor);
}

TEST_F(EditTest, DrawsTextThenSelectionOverIt)
{
    // SetText leaves the cursor at 3, so an anchor of 1 selects "bc". That spans x 4+10 = 14 for
    // 20 pixels, inside the 4-pixel text inset.
    mEdit.SetText("abc");
    mEdit.mHilitePos = 1;
    mEdit.Resize(0, 0, 100, 20);
    RecordingImage screen(200, 100);
    Kit::Graphics g(&screen);
    mEdit.Draw(&g);
    // The expected calls are background, text clipped to the inner box, the selection filled
    // black, the text again in white clipped to it, and the border last.
    EXPECT_THAT(screen.mCalls, ElementsAre("FillRect (0,0,100,20) rgba(255,255,255,255) m=0",
                                           "Text 'abc' 4,12 rgba(0,0,0,255) clip=(4,0,92,20)",
                                           "FillRect (14,4,20,12) rgba(0,0,0,255) m=0",
                                           "Text 'abc' 4,12 rgba(255,255,255,255) clip=(14,4,20,12)",
                                           "DrawRect (0,0,99,19) rgba(0,0,0,255) m=0"));

    // Without the focus the selection area is drawn in the text colour, unfilled.
    mMgr.SetFocus(nullptr);
    screen.mCalls.clear();
    mEdit.Draw(&g);
    // Without the focus there are 4 calls, since the selection gets no fill.
    EXPECT_EQ(screen.mCalls.size(), 4u);
    // The hidden caret moves the cursor's end 2 pixels right.
    EXPECT_EQ(screen.mCalls[2], "Text 'abc' 4,12 rgba(0,0,0,255) clip=(14,4,22,12)");
}

TEST_F(EditTest, KeysBeforeTheFirstDrawMakeTheFont)
{
    mFontRequests.clear();
    Kit::EditWidget fresh(1, nullptr);
    fresh.KeyChar('a');
    // The first key makes the 10-point font; later keys reuse it, so the request count stays 1.
    EXPECT_THAT(mFontRequests, ElementsAre("Arial Unicode MS 10 cs0"));
    fresh.KeyDown(kLeft);
    fresh.KeyDown(kEnd);
    fresh.KeyChar('b');
    EXPECT_EQ(fresh.mString, "ab");
    EXPECT_EQ(mFontRequests.size(), 1u);

    // No font at all: keys and drawing still work.
    mNoSystemFont = true;
    Kit::EditWidget bare(1, nullptr);
    bare.Resize(0, 0, 50, 20);
    bare.KeyChar('a');
    bare.SetText("long text", false);
    RecordingImage screen(100, 100);
    Kit::Graphics g(&screen);
    bare.Draw(&g);
    EXPECT_EQ(bare.mString, "long text");
}

TEST_F(EditTest, GlyphWiderThanTheBoxEndsTheScroll)
{
    mSystemFontCharWidth = 20;
    Kit::EditWidget narrow(1, nullptr);
    narrow.Resize(0, 0, 12, 20);
    // A 20-pixel glyph in a 12-wide box: the scroll stops at 2, and FocusCursor leaves it there.
    narrow.KeyChar('W');
    narrow.SetText("WWW", false);
    EXPECT_EQ(narrow.mLeftPos, 2);
    narrow.FocusCursor(true);
    EXPECT_EQ(narrow.mLeftPos, 2);

    // A wider box scrolls the cursor into view.
    mSystemFontCharWidth = 10;
    Kit::EditWidget wide(1, nullptr);
    // In the 58-wide box SetText puts the cursor at the end and scrolls to 9; Home scrolls back to
    // 0 and End returns to 9.
    wide.Resize(0, 0, 58, 20);
    wide.SetText("abcdefghij", false);
    EXPECT_EQ(wide.mLeftPos, 9);
    wide.KeyDown(kHome);
    EXPECT_EQ(wide.mLeftPos, 0);
    wide.KeyDown(kEnd);
    EXPECT_EQ(wide.mLeftPos, 9);
}

}  // namespace
}  // namespace KitTest
