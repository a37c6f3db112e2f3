// Demo recording of input and playback: the recorded events written as input reaches the widgets, the
// dispatcher that replays them at their update numbers, the playback keys and the jump and marker dialogs.
#include "framework/app/demo_file.h"
#include "framework/app/kit_app_base.h"

#include "framework/graphics/sys_font.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/edit_widget.h"
#include "framework/widgets/list_widget.h"
#include "framework/widgets/listeners.h"
#include "framework/widgets/widget_manager.h"
#include "platform/settings_store.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace Kit {

namespace {

// Ids of the playback dialogs, far from the game's own.
constexpr int kJumpDialogId = 0x7F01;
constexpr int kMarkerDialogId = 0x7F02;
constexpr int kJumpEditId = 100;
constexpr int kMarkerListId = 100;
// The jump time kept between runs, and the most characters taken from the field.
constexpr const char* kJumpTimeValue = "DemoJumpTime";
constexpr size_t kJumpTextMax = 500;
constexpr uint32_t kJumpStoredMax = 1000;
// Speed steps of '+' and '-'.
constexpr double kSpeedStep = 1.5;
// The jump dialog's seconds are held within this (over three years), so that folding fields never overflows.
constexpr int64_t kMaxJumpSeconds = 100000000;

int SaturatedInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A field of the jump text read as atoi reads it (leading blanks, a sign, digits up to the first other
// character), its size held within kMaxJumpSeconds.
int64_t JumpField(const std::string& field)
{
    size_t at = 0;
    while (at < field.size() && std::isspace(static_cast<unsigned char>(field[at])))
        ++at;
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-'))
        negative = field[at++] == '-';
    int64_t value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at)
        value = std::min(value * 10 + (field[at] - '0'), kMaxJumpSeconds);
    return negative ? -value : value;
}

} // namespace

// The controls of the two playback dialogs; the dialogs themselves belong to the application's set.
struct KitAppBase::DemoControls : public DialogListener, public EditListener, public ListListener {
    explicit DemoControls(KitAppBase& app) : mApp(app) {}

    void DialogButtonDepress(int dialogId, int buttonId) override
    {
        if (dialogId == kJumpDialogId && buttonId == Dialog::ID_OK && mEdit)
            mApp.JumpToTime(mEdit->mString);
        mApp.CloseDemoControls();
    }
    void EditWidgetText(int /*id*/, const std::string& text) override
    {
        // Enter in the field is the default button.
        mApp.JumpToTime(text);
        mApp.CloseDemoControls();
    }
    void ListClicked(int /*id*/, int line, int clicks) override
    {
        if (clicks != 2 || line < 0 || line >= static_cast<int>(mMarkerUpdates.size()))
            return;
        int update = mMarkerUpdates[static_cast<size_t>(line)];
        if (update <= mApp.mLoop.mUpdateCount)
            return;
        mApp.mLoop.mFastForwardTarget = update;
        mApp.CloseDemoControls();
    }

    KitAppBase& mApp;
    int mOpenDialog = 0;
    std::unique_ptr<EditWidget> mEdit;
    std::unique_ptr<ListWidget> mList;
    std::unique_ptr<Font> mFont;
    std::vector<int> mMarkerUpdates; // per line of the list
};

void KitAppBase::DemoControlsDeleter::operator()(DemoControls* controls) const
{
    delete controls;
}

// ---- recording ----

void KitAppBase::RecordDemoPointer(int x, int y)
{
    if (!mDemo.mRecording)
        return;
    x = ClampDemoPosition(x);
    y = ClampDemoPosition(y);
    int dx = x - mDemo.mDemoMouseX;
    int dy = y - mDemo.mDemoMouseY;
    if (dx == 0 && dy == 0)
        return;
    if (std::abs(dx) < kDemoShortMoveLimit && std::abs(dy) < kDemoShortMoveLimit) {
        WriteDemoTimingBlock();
        mDemo.mDemoBuffer.WriteBits(1, 1);
        mDemo.mDemoBuffer.WriteBits(EDSE_MouseMove, 1);
        mDemo.mDemoBuffer.WriteBits(static_cast<uint32_t>(dx) & 0x3F, 6);
        mDemo.mDemoBuffer.WriteBits(static_cast<uint32_t>(dy) & 0x3F, 6);
    } else {
        WriteDemoEventHeader(EDLE_MousePosition);
        mDemo.mDemoBuffer.WriteBits(static_cast<uint32_t>(x) & 0xFFF, 12);
        mDemo.mDemoBuffer.WriteBits(static_cast<uint32_t>(y) & 0xFFF, 12);
    }
    mDemo.mDemoMouseX = x;
    mDemo.mDemoMouseY = y;
}

void KitAppBase::RecordDemoButton(bool down, int clicks)
{
    if (!mDemo.mRecording)
        return;
    WriteDemoTimingBlock();
    mDemo.mDemoBuffer.WriteBits(1, 1);
    mDemo.mDemoBuffer.WriteBits(EDSE_MouseButton, 1);
    mDemo.mDemoBuffer.WriteBits(down ? 1 : 0, 1);
    mDemo.mDemoBuffer.WriteBits(static_cast<uint32_t>(clicks) & 0x7, 3);
}

void KitAppBase::RecordDemoByte(int type, int value)
{
    if (!mDemo.mRecording)
        return;
    WriteDemoEventHeader(type);
    mDemo.mDemoBuffer.WriteBits(static_cast<uint32_t>(value) & 0xFF, 8);
}

// ---- playback ----

void KitAppBase::ProcessDemo()
{
    if (!mDemo.mPlaying)
        return;
    // The run waits while a playback dialog is open.
    if (DemoControlDialogOpen())
        return;
    // A header already read stays due however few bits follow it (a close may end the stream on a byte's
    // boundary); a new one is read only while an event is left.
    while (!mRun.mShutdown && !mDemo.mClosing && mLoop.mUpdateCount == mDemo.mLastDemoUpdateCount &&
           (!mDemo.mDemoNeedsHeader || DemoEventsLeft(mDemo.mDemoBuffer))) {
        if (mDemo.mDemoNeedsHeader && !ReadDemoTimingBlock())
            break;
        mDemo.mDemoNeedsHeader = true;
        DispatchDemoEvent();
        CheckDemoEventEnd();
    }
}

void KitAppBase::CheckDemoEventEnd()
{
    // Past the last event the stream reads as zero bits; an event that began inside it and ran past its end
    // comes from a cut or damaged file, and what follows would be made up.
    if (mDemo.mDemoEventInStream && mDemo.mDemoBuffer.ReadPastEnd())
        StopDemoPlayback("the demo file ends in the middle of an event");
}

void KitAppBase::StopDemoPlayback(const std::string& why)
{
    if (!mDemo.mPlaying || mDemo.mClosing)
        return;
    // Nothing more is read from the stream, also by the settings and sync answers asked during the shut-down.
    mDemo.mClosing = true;
    const std::string text = StrFormat("The demo stopped at update %d: %s.", mLoop.mUpdateCount, why.c_str());
    LogError("%s (demo file '%s')\n", text.c_str(), mDemo.mDemoFileName.c_str());
    Popup(text);
    EndWithFailure();
}

void KitAppBase::DispatchDemoEvent()
{
    AppWidgetPort* port = mWidgetPort.get();
    auto moveTo = [&](int x, int y) {
        mDemo.mDemoMouseX = x;
        mDemo.mDemoMouseY = y;
        if (port)
            port->NoteInput();
        // As live: the widgets see the pointer only while the application is active.
        if (mInput.IsActive() && port)
            port->MouseMove(x, y);
    };
    if (mDemo.mDemoIsShort) {
        if (mDemo.mDemoType == EDSE_MouseMove) {
            int dx = mDemo.mDemoBuffer.ReadBits(6, true);
            int dy = mDemo.mDemoBuffer.ReadBits(6, true);
            moveTo(mDemo.mDemoMouseX + dx, mDemo.mDemoMouseY + dy);
        } else {
            bool down = mDemo.mDemoBuffer.ReadBits(1, false) != 0;
            int clicks = mDemo.mDemoBuffer.ReadBits(3, true);
            if (port) {
                port->NoteInput();
                if (down)
                    port->MouseDown(mDemo.mDemoMouseX, mDemo.mDemoMouseY, clicks);
                else
                    port->MouseUp(mDemo.mDemoMouseX, mDemo.mDemoMouseY, clicks);
            }
        }
        return;
    }
    switch (mDemo.mDemoType) {
    case EDLE_MousePosition: {
        int x = mDemo.mDemoBuffer.ReadBits(12, true);
        int y = mDemo.mDemoBuffer.ReadBits(12, true);
        moveTo(x, y);
        break;
    }
    case EDLE_Activate:
        mInput.SetActive(mDemo.mDemoBuffer.ReadBits(1, false) != 0);
        ApplyActivation();
        break;
    case EDLE_Minimize: {
        bool minimized = mDemo.mDemoBuffer.ReadBits(8, false) != 0;
        if (!mRun.mShutdown)
            ApplyMinimized(minimized);
        break;
    }
    case EDLE_KeyDown:
    case EDLE_KeyUp: {
        int key = mDemo.mDemoBuffer.ReadBits(8, false);
        if (port) {
            if (mDemo.mDemoType == EDLE_KeyDown)
                port->KeyDown(key);
            else
                port->KeyUp(key);
        }
        break;
    }
    case EDLE_KeyChar: {
        bool wide = mDemo.mDemoBuffer.ReadBits(1, false) != 0;
        int ch = mDemo.mDemoBuffer.ReadBits(wide ? 16 : 8, false);
        if (port)
            port->KeyChar(static_cast<char>(ch & 0xFF));
        break;
    }
    case EDLE_Close:
        Shutdown();
        break;
    case EDLE_MouseEnter:
        mInput.SetMouseIn(true);
        EnforceCursor();
        break;
    case EDLE_MouseLeave:
        PointerLeft(mDemo.mDemoMouseX, mDemo.mDemoMouseY);
        mInput.SetMouseIn(false);
        EnforceCursor();
        break;
    case EDLE_LoadingDone:
        mDemo.mDemoLoadingComplete = true;
        break;
    case EDLE_MouseWheel: {
        int delta = mDemo.mDemoBuffer.ReadBits(8, true);
        if (port) {
            port->NoteInput();
            port->MouseWheel(delta);
        }
        break;
    }
    case EDLE_ScreenMode:
        mScreen.mIsWindowed = mDemo.mDemoBuffer.ReadBits(8, false) != 0;
        mScreen.mRefreshRate = mDemo.mDemoBuffer.ReadBits(8, false);
        break;
    default:
        // Fillers, and the events that settings and sync operations consume in place.
        break;
    }
}

// ---- playback controls ----

void KitAppBase::DemoPlaybackKey(int ch)
{
    // Seconds before the end that the digit keys 4 to 9 jump to.
    static constexpr int kDigitSeconds[] = {120, 90, 60, 30, 10, 5};
    if (DemoControlDialogOpen())
        return; // the keys belong to the open dialog
    switch (ch) {
    case '+':
        mLoop.mUpdateMultiplier *= kSpeedStep;
        break;
    case '-':
        mLoop.mUpdateMultiplier /= kSpeedStep;
        break;
    case '=':
        mLoop.mUpdateMultiplier = 1.0;
        break;
    case '0':
        mLoop.mFastForwardTarget = mDemo.mDemoLength;
        break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        mLoop.mFastForwardTarget = SaturatedInt(static_cast<int64_t>(mDemo.mDemoLength) -
                                                int64_t(kDigitSeconds[ch - '4']) * 1000 / mLoop.mFrameTime);
        break;
    case 'J':
    case 'j':
        ShowJumpDialog();
        break;
    case 'L':
    case 'l':
        ShowMarkerList();
        break;
    case 'M':
    case 'm':
        mLoop.mFastForward = true;
        break;
    case 'N':
    case 'n':
        mLoop.mFastForwardTarget = mLoop.mUpdateCount + 1;
        mLoop.mFastForwardRedraw = true;
        break;
    case 'P':
    case 'p':
        mLoop.mPaused = !mLoop.mPaused;
        ClearUpdateBacklog();
        break;
    case 'S':
    case 's':
        ToggleDemoSound();
        break;
    default:
        break;
    }
}

void KitAppBase::ToggleDemoSound()
{
    if (mVolumes.mMusicVolume != 0.0) {
        mVolumes.mDemoMusicVolume = mVolumes.mMusicVolume;
        SetMusicVolume(0.0);
    } else {
        SetMusicVolume(mVolumes.mDemoMusicVolume);
    }
    if (mVolumes.mSfxVolume != 0.0) {
        mVolumes.mDemoSfxVolume = mVolumes.mSfxVolume;
        SetSfxVolume(0.0);
    } else {
        SetSfxVolume(mVolumes.mDemoSfxVolume);
    }
}

int KitAppBase::ParseJumpTime(const std::string& text)
{
    int64_t seconds = 0;
    size_t start = 0;
    for (;;) {
        size_t colon = text.find(':', start);
        std::string field = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        seconds = std::clamp(seconds * 60 + JumpField(field), -kMaxJumpSeconds, kMaxJumpSeconds);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return static_cast<int>(seconds);
}

void KitAppBase::JumpToTime(const std::string& text)
{
    std::string taken = text.substr(0, std::min(text.size(), kJumpTextMax));
    WriteStoredText(kJumpTimeValue, taken);
    int seconds = ParseJumpTime(taken);
    mLoop.mFastForwardTarget = SaturatedInt(static_cast<int64_t>(mDemo.mDemoLength) -
                                            (static_cast<int64_t>(seconds) + 1) * 1000 / mLoop.mFrameTime);
}

bool KitAppBase::DemoControlDialogOpen() const
{
    return mDemoControls && mDemoControls->mOpenDialog != 0;
}

void KitAppBase::CloseDemoControls()
{
    if (!mDemoControls || mDemoControls->mOpenDialog == 0)
        return;
    DemoControls& c = *mDemoControls;
    if (Dialog* dialog = GetDialog(c.mOpenDialog)) {
        for (Widget* w : {static_cast<Widget*>(c.mEdit.get()), static_cast<Widget*>(c.mList.get())})
            if (w && w->mParent == dialog)
                dialog->RemoveWidget(w);
        KillDialog(c.mOpenDialog);
    }
    c.mOpenDialog = 0;
    // Nothing that happened while the dialog was up is caught up on.
    ClearUpdateBacklog();
}

Dialog* KitAppBase::OpenDemoControlDialog(int id, const std::string& caption, const std::string& footer, int buttonMode,
                                          int width, int height)
{
    CloseDemoControls();
    if (!mDemoControls)
        mDemoControls.reset(new DemoControls(*this));
    Dialog* dialog = NewDialog(id, true, caption, "", footer, buttonMode);
    dialog->mDialogListener = mDemoControls.get();
    // Centred, a fifth of the screen down.
    dialog->Resize((mScreen.mWidth - width) / 2, mScreen.mHeight / 5, width, height);
    AddDialog(id, dialog);
    mDemoControls->mOpenDialog = id;
    return dialog;
}

void KitAppBase::ShowJumpDialog()
{
    constexpr int kWidth = 320;
    constexpr int kHeight = 160;
    Dialog* dialog =
        OpenDemoControlDialog(kJumpDialogId, "Jump To Time", "", Dialog::BUTTONS_OK_CANCEL, kWidth, kHeight);
    DemoControls& c = *mDemoControls;
    c.mEdit = std::make_unique<EditWidget>(kJumpEditId, &c);
    c.mEdit->Resize(dialog->mContentInsetLeft, 56, kWidth - dialog->mContentInsetLeft - dialog->mContentInsetRight, 24);
    dialog->AddWidget(c.mEdit.get());
    std::string stored;
    if (ReadStoredText(kJumpTimeValue, kJumpStoredMax, stored))
        c.mEdit->SetText(stored);
    // All selected, so that typing replaces it.
    c.mEdit->mHilitePos = 0;
    c.mEdit->mCursorPos = static_cast<int>(c.mEdit->mString.size());
    if (mWidgetManager)
        mWidgetManager->SetFocus(c.mEdit.get());
}

void KitAppBase::ShowMarkerList()
{
    constexpr int kWidth = 360;
    constexpr int kHeight = 360;
    Dialog* dialog =
        OpenDemoControlDialog(kMarkerDialogId, "Marker List", "Close", Dialog::BUTTONS_FOOTER, kWidth, kHeight);
    DemoControls& c = *mDemoControls;
    if (!c.mFont)
        c.mFont = std::make_unique<SysFont>(this, "Tahoma", 12);
    c.mList = std::make_unique<ListWidget>(kMarkerListId, c.mFont.get(), &c);
    // Left-justified lines start a little left of the list's box; centred ones stay inside it.
    c.mList->mJustify = ListWidget::JUSTIFY_CENTER;
    // The client area less 10 pixels on every side, below the header and above the button.
    int top = dialog->mContentInsetTop + 26;
    c.mList->Resize(dialog->mContentInsetLeft, top, kWidth - dialog->mContentInsetLeft - dialog->mContentInsetRight,
                    kHeight - top - dialog->mContentInsetBottom - dialog->mButtonHeight - 10);
    c.mMarkerUpdates.clear();
    for (const auto& [name, update] : mDemo.mDemoMarkerList) {
        if (update <= mLoop.mUpdateCount)
            continue;
        // Time from the marker to the end of the demo (ms); a marker of a damaged file past the end shows 0.
        const int64_t t =
            std::max<int64_t>(0, (static_cast<int64_t>(mDemo.mDemoLength) - update) * int64_t(mLoop.mFrameTime));
        c.mList->AddLine(StrFormat("%s (%02lld:%02lld:%02lld)", name.c_str(), static_cast<long long>(t / 3600000),
                                   static_cast<long long>((t / 60000) % 60), static_cast<long long>((t / 1000) % 60)),
                         false);
        c.mMarkerUpdates.push_back(update);
    }
    dialog->AddWidget(c.mList.get());
}

} // namespace Kit
