// The main loop of the application object: message pump, fixed-step updates on a time bank, drawing
// when something changed (or once a second), presenting, sleeping, and the deferred widget deletions.
#include "framework/widgets/app_widget_port.h"
#include "framework/app/kit_app_base.h"
#include "framework/app/demo_file.h"
#include "space/foundation/base/kit_utils.h"
#include "framework/graphics/stereo_output.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_interface.h"
#include "framework/sound/music_interface.h"
#include "framework/sound/sound_manager.h"
#include "platform/clock.h"

#include <cmath>

namespace Kit {

namespace {

// While the loading thread runs, each pass leaves it up to this many milliseconds.
constexpr int kMaxLoaderYield = 250;

}  // namespace

void KitAppBase::MainLoop()
{
    while (!mRun.mShutdown) {
        mRun.mLeaveLoop = false;
        UpdateApp();
    }
}

bool KitAppBase::UpdateApp()
{
    for (;;) {
        bool updated = false;
        if (!UpdateAppStep(&updated))
            return false;
        if (updated)
            return true;
    }
}

bool KitAppBase::UpdateAppStep(bool* updated)
{
    if (updated)
        *updated = false;
    if (mRun.mLeaveLoop)
        return false;
    if (mRun.mCrashHideRequested.exchange(false, std::memory_order_acq_rel))
        HideAfterCrash();
    if (mLoop.mLoopState == 3)
        mLoop.mLoopState = 0;
    ++mLoop.mUpdateDepth;

    if (mLoop.mLoopState == 0) {
        const uint32_t tick = Platform::TickCount();
        if (!mLoop.mNotifyPolled || tick - mLoop.mLastNotifyPoll >= static_cast<uint32_t>(mClock.FrameTime())) {
            mLoop.mNotifyPolled = true;
            mLoop.mLastNotifyPoll = tick;
            PollNotifyMessages();
        }
        Platform::Message msg;
        while (!mRun.mShutdown && Platform::PeekMessage(msg)) {
            Platform::TranslateMessage(msg);
            Platform::DispatchMessage(msg);
        }
        ProcessDemo();
        if (!ProcessDeferredMessages())
            mLoop.mLoopState = 1;
        --mLoop.mUpdateDepth;
        return true;
    }

    bool result = true;
    if (mClock.StepMode() == LoopClock::STEP_OFF) {
        int before = mClock.UpdateCount();
        result = Process(true);
        if (updated)
            *updated = mClock.UpdateCount() != before;
    } else if (mClock.StepMode() == LoopClock::STEP_ONE) {
        mClock.SetStepMode(LoopClock::STEP_DONE);
        DoUpdateFrames();
        DrawDirtyStuff();
    } else {
        Platform::SleepMs(static_cast<uint32_t>(mClock.FrameTime()));
        mLoop.mLoopState = 3;
    }
    --mLoop.mUpdateDepth;
    return result;
}

bool KitAppBase::Process(bool allowSleep)
{
    if (mRun.mShutdownRequested.exchange(false, std::memory_order_acq_rel))
        Shutdown();

    double step = mClock.Step();

    if (DemoControlDialogOpen()) {
        // The run waits while a playback dialog is worked; only the dialog changes on the screen. Such
        // draws come with no update, so the game's clock (updates x frame time) does not move.
        ProcessSafeDeleteList();
        DrawDirtyStuff();
        mLoop.mLoopState = 3;
        if (allowSleep)
            Platform::SleepMs(static_cast<uint32_t>(mClock.FrameTime()));
        return true;
    }

    if (mDemo.IsPlaying() && mClock.IsFastForwarding()) {
        if (!mVolumes.mMuteOnFastForward && !mClock.RedrawRequested()) {
            Mute(true);
            mVolumes.mMuteOnFastForward = true;
        }
        while (mClock.IsFastForwarding()) {
            mClock.ClearBacklog(Platform::TimeMs());
            int before = mClock.UpdateCount();
            if (DoUpdateFrames())
                ProcessSafeDeleteList();
            if (mClock.UpdateCount() == before)
                return true;
            // Every update of a demo is followed by its draw, also when running ahead: the game steps
            // inside its draw, so the draws must fall where they fell in the recorded run.
            DrawDirtyStuff();
            uint32_t tick = Platform::TickCount();
            if (!mLoop.mFastForwardDrawTimeSet) {
                mLoop.mLastFastForwardDraw = tick;
                mLoop.mFastForwardDrawTimeSet = true;
            }
            if (tick - mLoop.mLastFastForwardDraw >= 1000 || mClock.RedrawRequested()) {
                mClock.TakeRedrawRequest();
                mLoop.mLastFastForwardDraw = tick;
                return true;
            }
            // The events of the update just run are due before the next one.
            ProcessDemo();
        }
    }
    if (mVolumes.mMuteOnFastForward) {
        mVolumes.mMuteOnFastForward = false;
        if (mSoundManager)
            mSoundManager->StopAllSounds();
        Unmute(true);
    }

    if (mClock.IsStopped()) {
        ProcessSafeDeleteList();
        // Back to the message pump on the next step, so that input and a close still arrive; the
        // frame-time sleep keeps a stopped program from spinning.
        mLoop.mLoopState = 3;
        if (allowSleep)
            Platform::SleepMs(static_cast<uint32_t>(mClock.FrameTime()));
        return true;
    }

    if (mDesktop.mIdle.mIdleBlanked) {
        // Idle-blanked: nothing updates or draws, so no step is ever spent and the loop would never wait.
        // Each pass polls the idle state (the draw does, once a second) and rests a frame time, the pump
        // running between the passes; the time that passed is no backlog to catch up on. The loader's end is
        // taken all the same: its hold on the desktop's screensaver ends with it, or a windowed start on an
        // idle desktop would keep the desktop from blanking and locking until the user came back. (A demo
        // never blanks: a playback waits for the recorded end.)
        if (!mDemo.IsPlaying())
            CompleteLoadingIfDone();
        ProcessSafeDeleteList();
        DrawDirtyStuff();
        ClearUpdateBacklog();
        mLoop.mLoopState = 3;
        if (allowSleep)
            Platform::SleepMs(static_cast<uint32_t>(mClock.FrameTime()));
        return true;
    }

    uint32_t now = Platform::TimeMs();
    int slept = 0;
    UpdateFTimeAcc();

    bool drawOrSleep = false;
    if (mLoop.mLoopState == 1 && mDemo.IsActive()) {
        // While a demo records or plays, each update is followed by exactly one draw and no draw comes
        // without an update, whatever the machine's speed: the recorded run and its playback then draw
        // at the same update numbers.
        mLoop.mLoopState = 3;
        if (!mClock.UpdateDue(step)) {
            if (!SleepUntilStep(step, allowSleep, slept))
                return false;
        } else if (DoUpdateFrames()) {
            ProcessSafeDeleteList();
            mClock.SpendStep(step);
            mLoop.mUpdatedSinceDraw = true;
            mLoop.mUpdatesSinceDraw = 0;
            DrawDirtyStuff();
        } else if (allowSleep) {
            // The update waits (for the loader's recorded completion, say): a millisecond's rest per pass
            // keeps the wait from taking a whole core, and the pump runs between the passes, so that a close
            // or the end of the session still arrives.
            Platform::SleepMs(1);
        }
    } else if (mLoop.mLoopState == 1) {
        // After ceil(10 x multiplier) updates in a row a draw is forced, so that a saturated loop still
        // shows frames.
        int forceAfter = static_cast<int>(std::ceil(10.0 * mClock.Multiplier()));
        bool forceDraw = mLoop.mUpdatesSinceDraw >= forceAfter && mLoader.mLoadingThreadCompletedHandled;
        ++mLoop.mUpdatesSinceDraw;
        if (forceDraw) {
            drawOrSleep = true;
        } else if (!mClock.UpdateDue(step)) {
            drawOrSleep = true;
        } else {
            if (DoUpdateFrames())
                mLoop.mLoopState = 2;
            mLoop.mUpdatedSinceDraw = true;
        }
    } else if (mLoop.mLoopState == 2) {
        mLoop.mLoopState = 3;
        ProcessSafeDeleteList();
        mClock.SpendStep(step);
    } else {
        drawOrSleep = true;
    }

    if (drawOrSleep) {
        mLoop.mLoopState = 3;
        mLoop.mUpdatesSinceDraw = 0;
        if (mLoop.mUpdatedSinceDraw) {
            DrawDirtyStuff();
        } else if (!SleepUntilStep(step, allowSleep, slept)) {
            return false;
        }
    }

    // The loader gets twice the time the pass worked. Not in a demo: there each pass is one update and its
    // draw and never catches up on updates, so the yield held every update back to about three draws' time
    // and the start-up logos, which count updates, stayed some ten times as long. A demo pass sleeps until the
    // next update is due, which leaves the loader its time.
    if (mLoader.mLoadingThreadRunning && !mDemo.IsActive()) {
        int worked = static_cast<int>(Platform::TimeMs() - static_cast<uint32_t>(slept) - now);
        int yield = worked * 2 - slept;
        if (yield > kMaxLoaderYield)
            yield = kMaxLoaderYield;
        if (yield >= 0) {
            if (!allowSleep)
                return false;
            Platform::SleepMs(static_cast<uint32_t>(yield));
        }
    }

    ProcessSafeDeleteList();
    return true;
}

bool KitAppBase::SleepUntilStep(double step, bool allowSleep, int& slept)
{
    int wait = mClock.WaitFor(step);
    if (wait <= 0)
        return true;
    if (!allowSleep)
        return false;
    mClock.CountSleep();
    Platform::SleepMs(static_cast<uint32_t>(wait));
    slept = wait;
    return true;
}

void KitAppBase::UpdateFTimeAcc()
{
    mClock.BankElapsed(Platform::TimeMs());
}

void KitAppBase::ClearUpdateBacklog()
{
    mClock.ClearBacklog(Platform::TimeMs());
}

void KitAppBase::CompleteLoading()
{
    mLoader.mLoadingThreadCompletedHandled = true;
    mLoader.mLoadingThreadRunning = false;
    UpdateDesktopScreenSaver();
    LoadingThreadCompleted();
}

void KitAppBase::CompleteLoadingIfDone()
{
    if (!mLoader.mLoadingThreadFinished || mLoader.mLoadingThreadCompletedHandled)
        return;
    CompleteLoading();
    mDemo.RecordEvent(EDLE_LoadingDone);
}

bool KitAppBase::DoUpdateFrames()
{
    if (mDesktop.mIdle.mIdleBlanked)
        return false;
    if (mDemo.IsPlaying()) {
        if (mLoader.mLoadingThreadFinished && !mLoader.mLoadingThreadCompletedHandled && mDemo.LoadingDoneSeen())
            CompleteLoading();
        // The loader is done but the stream, read to its end, never said so: the run would wait for ever.
        if (mLoader.mLoadingThreadFinished && !mLoader.mLoadingThreadCompletedHandled && !mDemo.LoadingDoneSeen() &&
            mDemo.StreamDone()) {
            mDemo.Stop("the demo file ends before its loading is done");
            return false;
        }
        // The update waits for the recorded completion and for the next recorded event.
        if (mLoader.mLoadingThreadCompletedHandled != mDemo.LoadingDoneSeen() || mDemo.EventDueNow())
            return false;
    } else {
        CompleteLoadingIfDone();
    }
    UpdateFrames();
    return true;
}

void KitAppBase::UpdateFrames()
{
    mClock.CountUpdate();
    if (!mInput.IsMinimized() && mWidgetPort)
        mWidgetPort->UpdateFrame();
    if (mMusicInterface)
        mMusicInterface->Update();
    // Shared images whose last reference went during this update are freed now.
    CleanSharedImages();
}

bool KitAppBase::DrawDirtyStuff()
{
    if (mLoop.mRedrawFailing) {
        Redraw(nullptr);
        mLoop.mUpdatedSinceDraw = false;
        return false;
    }

    RenderOverlays();

    uint32_t start = Platform::TimeMs();
    if (start - mDesktop.mIdle.mLastIdlePoll > 1000) {
        mDesktop.mIdle.mLastIdlePoll = start;
        UpdateDesktopScreenSaver();
        // No blanking for idleness in a demo: it would hold back a draw that the other run made.
        if (!mDemo.IsActive())
            CheckIdleBlank(start);
    }
    if (mDesktop.mIdle.mIdleBlanked) {
        mLoop.mUpdatedSinceDraw = false;
        return false;
    }

    // With the head-mounted display's stereo driver open, frames alternate between the eyes; otherwise every
    // frame is for eye 0, the request is dropped and an output left on is switched off.
    const bool stereo = gStereoRequested && gStereoHandle != -1;
    if (stereo) {
        if (!gStereoActive) {
            if (gStereoSetStereo)
                gStereoSetStereo(gStereoHandle, 1);
            gStereoActive = 1;
        }
        gStereoEye = 1 - gStereoEye;
    } else {
        gStereoEye = 0;
        gStereoRequested = 0;
        if (gStereoHandle != -1 && gStereoActive) {
            if (gStereoSetStereo)
                gStereoSetStereo(gStereoHandle, 0);
            gStereoActive = 0;
        }
    }

    bool drawn = false;
    if (mWidgetPort) {
        mLoop.mDrawing = true;
        drawn = mWidgetPort->DrawScreen();
        mLoop.mDrawing = false;
    }
    if (stereo && gStereoWaitForAck)
        gStereoWaitForAck(gStereoHandle, gStereoEye);

    if (!((drawn || start - mLoop.mLastDrawTime >= 1000) &&
          static_cast<int32_t>(start - mLoop.mNextDrawAllowed) >= 0)) {
        mLoop.mUpdatedSinceDraw = false;
        return false;
    }

    mClock.CountDraw(static_cast<int>(Platform::TimeMs() - start));
    if (mDDInterface)
        DrawOverlayImages(mDDInterface->GetScreenImage());

    if (mScreen.mWaitForVSync && mScreen.mIsPhysWindowed && mDDInterface) {
        uint32_t since = Platform::TimeMs() - mLoop.mLastDrawTime;
        uint32_t period = static_cast<uint32_t>(mDDInterface->GetMillisecondsPerFrame());
        if (since < period)
            Platform::SleepMs(period - since);
    }

    mLoop.mLastDrawTime = Platform::TimeMs();
    Redraw(nullptr);
    UpdateFTimeAcc();
    mClock.SetLastPresentTime(static_cast<int>(Platform::TimeMs() - mLoop.mLastDrawTime));

    uint32_t timer = Platform::TimeMs();
    if (mLoader.mLoadingThreadStarted && !mLoader.mLoadingThreadFinished) {
        // While loading, frames are at least about 50 ms apart.
        mLoop.mNextDrawAllowed += std::max<uint32_t>(timer - start, 15) + 35;
        if (static_cast<int32_t>(timer - mLoop.mNextDrawAllowed) >= 0)
            mLoop.mNextDrawAllowed = timer;
    } else {
        mLoop.mNextDrawAllowed = timer;
    }
    mLoop.mUpdatedSinceDraw = false;
    return true;
}

void KitAppBase::Redraw(const Rect* rect)
{
    if (mLoop.mDrawing || mRun.mShutdown || mDesktop.mIdle.mIdleBlanked || !mDDInterface)
        return;
    mDDInterface->SetSettings(GetDisplaySettings());
    if (mDDInterface->Redraw(rect)) {
        if (mLoop.mRedrawFailing) {
            mLoop.mRedrawFailing = false;
            mLoop.mLastRedrawAttempt = 0;
        }
        return;
    }

    DebugOutput("Redraw failed\n");
    // The failed present starts the recovery below: the render target's failure is not kept for the
    // question at exit.
    gD3DRenderTargetFailed = false;
    mLoop.mRedrawFailing = true;
    bool minimized = mInput.IsMinimized() || (mHWnd && mHWnd->IsMinimized());
    if (minimized)
        return;
    uint32_t now = Platform::TickCount();
    if (!(mInput.IsActive() || (mScreen.mIsPhysWindowed && now - mLoop.mLastRedrawAttempt > 1000)))
        return;
    mLoop.mLastRedrawAttempt = now;
    if (mWidgetPort)
        mWidgetPort->SetScreenImage(nullptr);

    Platform::IntRect work = Platform::GetWorkArea();
    if (mScreen.mIsWindowed && (mScreen.mWidth >= work.Width() || mScreen.mHeight >= work.Height())) {
        if (!mScreen.mFullScreenFailed) {
            mScreen.mWindowedModeFailed = true;
            DebugOutput("Switching to FS mode\n");
            SwitchScreenMode(false);
        } else {
            Popup(GetString("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            Shutdown();
        }
        return;
    }

    int result = InitDisplay();
    if (result == DDInterface::RESULT_OK) {
        ReInitImages();
        if (mWidgetPort) {
            mWidgetPort->SetScreenImage(mDDInterface->GetScreenImage());
            mWidgetPort->MarkAllDirty();
        }
    } else if (result == DDInterface::RESULT_INVALID_COLORDEPTH && mScreen.mIsWindowed) {
        if (mInput.IsActive()) {
            mScreen.mWindowedModeFailed = true;
            SwitchScreenMode(false);
        }
    } else if (result == DDInterface::RESULT_3D_FAIL) {
        Set3DMode(false, true);
    }
    // Any other failure: tried again later.
}

void KitAppBase::SafeDeleteWidget(Widget* widget)
{
    mLoop.mSafeDeleteList.emplace_back(mLoop.mUpdateDepth, widget);
}

void KitAppBase::ProcessSafeDeleteList()
{
    for (auto it = mLoop.mSafeDeleteList.begin(); it != mLoop.mSafeDeleteList.end();) {
        if (it->first >= mLoop.mUpdateDepth) {
            Widget* widget = it->second;
            it = mLoop.mSafeDeleteList.erase(it);
            if (mWidgetPort)
                mWidgetPort->DeleteWidget(widget);
        } else {
            ++it;
        }
    }
}

}  // namespace Kit
