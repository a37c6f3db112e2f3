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
#include "platform/message_box.h"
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
        if (update <= mApp.mClock.UpdateCount())
            return;
        mApp.mClock.FastForwardTo(update);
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

// ---- playback ----

void KitAppBase::ProcessDemo()
{
    if (!mDemo.IsPlaying())
        return;
    // The run waits while a playback dialog is open.
    if (DemoControlDialogOpen())
        return;
    DemoEvent event;
    while (!mRun.mShutdown && mDemo.TakeDueEvent(event)) {
        DispatchDemoEvent(event);
        mDemo.CheckEventEnd();
    }
}

void KitAppBase::DispatchDemoEvent(const DemoEvent& event)
{
    AppWidgetPort* port = mWidgetPort.get();
    if (event.mShort) {
        if (port)
            port->NoteInput();
        if (event.mType == EDSE_MouseMove) {
            // As live: the widgets see the pointer only while the application is active.
            if (mInput.IsActive() && port)
                port->MouseMove(event.mX, event.mY);
        } else if (port) {
            if (event.mFlag)
                port->MouseDown(event.mX, event.mY, event.mValue);
            else
                port->MouseUp(event.mX, event.mY, event.mValue);
        }
        return;
    }
    switch (event.mType) {
    case EDLE_MousePosition:
        if (port)
            port->NoteInput();
        if (mInput.IsActive() && port)
            port->MouseMove(event.mX, event.mY);
        break;
    case EDLE_Activate:
        mInput.SetActive(event.mFlag);
        ApplyActivation();
        break;
    case EDLE_Minimize:
        if (!mRun.mShutdown)
            ApplyMinimized(event.mFlag);
        break;
    case EDLE_KeyDown:
        if (port)
            port->KeyDown(event.mValue);
        break;
    case EDLE_KeyUp:
        if (port)
            port->KeyUp(event.mValue);
        break;
    case EDLE_KeyChar:
        if (port)
            port->KeyChar(static_cast<char>(event.mValue & 0xFF));
        break;
    case EDLE_Close:
        Shutdown();
        break;
    case EDLE_MouseEnter:
        mInput.SetMouseIn(true);
        EnforceCursor();
        break;
    case EDLE_MouseLeave:
        PointerLeft(event.mX, event.mY);
        mInput.SetMouseIn(false);
        EnforceCursor();
        break;
    case EDLE_MouseWheel:
        if (port) {
            port->NoteInput();
            port->MouseWheel(event.mValue);
        }
        break;
    case EDLE_ScreenMode:
        mScreen.mIsWindowed = event.mFlag;
        mScreen.mRefreshRate = event.mValue;
        break;
    default:
        // Fillers, the loading's completion (the session notes it), and the events that settings and sync
        // operations consume in place.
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
        mClock.SpeedUp();
        break;
    case '-':
        mClock.SlowDown();
        break;
    case '=':
        mClock.SetMultiplier(1.0);
        break;
    case '0':
        mClock.FastForwardTo(mDemo.Length());
        break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        mClock.FastForwardTo(SaturatedInt(static_cast<int64_t>(mDemo.Length()) -
                                          mClock.UpdatesIn(int64_t(kDigitSeconds[ch - '4']) * 1000)));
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
        mClock.FastForwardToEnd();
        break;
    case 'N':
    case 'n':
        mClock.SingleStep();
        break;
    case 'P':
    case 'p':
        mClock.SetPaused(!mClock.IsPaused());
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
    mClock.FastForwardTo(SaturatedInt(static_cast<int64_t>(mDemo.Length()) -
                                      mClock.UpdatesIn((static_cast<int64_t>(seconds) + 1) * 1000)));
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
    for (const auto& [name, update] : mDemo.MarkerList()) {
        if (update <= mClock.UpdateCount())
            continue;
        // Time from the marker to the end of the demo (ms); a marker of a damaged file past the end shows 0.
        const int64_t t =
            std::max<int64_t>(0, (static_cast<int64_t>(mDemo.Length()) - update) * int64_t(mClock.FrameTime()));
        c.mList->AddLine(StrFormat("%s (%02lld:%02lld:%02lld)", name.c_str(), static_cast<long long>(t / 3600000),
                                   static_cast<long long>((t / 60000) % 60), static_cast<long long>((t / 1000) % 60)),
                         false);
        c.mMarkerUpdates.push_back(update);
    }
    dialog->AddWidget(c.mList.get());
}

bool KitAppBase::FinishDemoRecording()
{
    if (!mDemo.IsRecording())
        return true;
    std::string error;
    const bool written = mDemo.WriteFile(static_cast<uint32_t>(mRun.mRandSeed), mIdentity.mProductVersion, error);
    mDemo.End();
    if (written)
        return true;
    LogError("%s\n", error.c_str());
    // The window is gone by now, so the box is the platform's own, which also prints the text on standard error
    // where there is no display.
    Platform::MessageBox(error, mIdentity.mTitle, Platform::MB_ICONERROR);
    mRun.SetFailed();
    return false;
}

} // namespace Kit
