// The main loop of the application object: message pump, fixed-step updates on a time bank, drawing
// when something changed (or once a second), presenting, sleeping, and the deferred widget deletions.
#include "framework/widgets/app_widget_port.h"
#include "framework/app/kit_app_base.h"
#include "framework/app/demo_file.h"
#include "space/foundation/base/kit_utils.h"
#include "framework/graphics/stereo_output.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/sound/music_interface.h"
#include "framework/sound/sound_manager.h"
#include "platform/clock.h"

#include <cmath>

namespace Kit {

namespace {

// At most this much real time (ms) is banked: after a stall the loop catches up 20 updates at 10 ms.
constexpr double kMaxTimeBank = 200.0;
// While the loading thread runs, each pass leaves it up to this many milliseconds.
constexpr int kMaxLoaderYield = 250;

}  // namespace

void KitAppBase::MainLoop()
{
    while (!mShutdown) {
        mLeaveLoop = false;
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
    if (mLeaveLoop)
        return false;
    if (mLoopState == 3)
        mLoopState = 0;
    ++mUpdateDepth;

    if (mLoopState == 0) {
        PollNotifyMessages();
        Platform::Message msg;
        while (!mShutdown && Platform::PeekMessage(msg)) {
            Platform::TranslateMessage(msg);
            Platform::DispatchMessage(msg);
        }
        ProcessDemo();
        if (!ProcessDeferredMessages())
            mLoopState = 1;
        --mUpdateDepth;
        return true;
    }

    bool result = true;
    if (mStepMode == 0) {
        int before = mUpdateCount;
        result = Process(true);
        if (updated)
            *updated = mUpdateCount != before;
    } else if (mStepMode == 1) {
        mStepMode = 2;
        DoUpdateFrames();
        DrawDirtyStuff();
    } else {
        Platform::SleepMs(static_cast<uint32_t>(mFrameTime));
        mLoopState = 3;
    }
    --mUpdateDepth;
    return result;
}

bool KitAppBase::Process(bool allowSleep)
{
    if (mShutdownRequested.exchange(false, std::memory_order_acq_rel))
        Shutdown();

    double step = mUpdateMultiplier > 0.0 ? mFrameTime / mUpdateMultiplier : 0.0;

    if (DemoControlDialogOpen()) {
        // The run waits while a playback dialog is worked; only the dialog changes on the screen. Such
        // draws come with no update, so the game's clock (updates x frame time) does not move.
        ProcessSafeDeleteList();
        DrawDirtyStuff();
        mLoopState = 3;
        if (allowSleep)
            Platform::SleepMs(static_cast<uint32_t>(mFrameTime));
        return true;
    }

    if (mPlaying && (mUpdateCount < mFastForwardTarget || mFastForward)) {
        if (!mMuteOnFastForward && !mFastForwardRedraw) {
            Mute(true);
            mMuteOnFastForward = true;
        }
        while (mUpdateCount < mFastForwardTarget || mFastForward) {
            mTimeBank = 0.0;
            mLastTime = Platform::TimeMs();
            int before = mUpdateCount;
            if (DoUpdateFrames())
                ProcessSafeDeleteList();
            if (mUpdateCount == before)
                return true;
            // Every update of a demo is followed by its draw, also when running ahead: the game steps
            // inside its draw, so the draws must fall where they fell in the recorded run.
            DrawDirtyStuff();
            uint32_t tick = Platform::TickCount();
            if (!mFastForwardDrawTimeSet) {
                mLastFastForwardDraw = tick;
                mFastForwardDrawTimeSet = true;
            }
            if (tick - mLastFastForwardDraw >= 1000 || mFastForwardRedraw) {
                mFastForwardRedraw = false;
                mLastFastForwardDraw = tick;
                return true;
            }
            // The events of the update just run are due before the next one.
            ProcessDemo();
        }
    }
    if (mMuteOnFastForward) {
        mMuteOnFastForward = false;
        if (mSoundManager)
            mSoundManager->StopAllSounds();
        Unmute(true);
    }

    if (mPaused || mUpdateMultiplier <= 0.0) {
        ProcessSafeDeleteList();
        // Back to the message pump on the next step, so that input and a close still arrive; the
        // frame-time sleep keeps a stopped program from spinning.
        mLoopState = 3;
        if (allowSleep)
            Platform::SleepMs(static_cast<uint32_t>(mFrameTime));
        return true;
    }

    uint32_t now = Platform::TimeMs();
    int slept = 0;
    UpdateFTimeAcc();

    bool drawOrSleep = false;
    if (mLoopState == 1 && IsDemoActive()) {
        // While a demo records or plays, each update is followed by exactly one draw and no draw comes
        // without an update, whatever the machine's speed: the recorded run and its playback then draw
        // at the same update numbers.
        mLoopState = 3;
        if (mTimeBank < step) {
            if (!SleepUntilStep(step, allowSleep, slept))
                return false;
        } else if (DoUpdateFrames()) {
            ProcessSafeDeleteList();
            mTimeBank -= step;
            mUpdatedSinceDraw = true;
            mUpdatesSinceDraw = 0;
            DrawDirtyStuff();
        } else if (allowSleep) {
            // The update waits (for the loader's recorded completion, say): a millisecond's rest per pass
            // keeps the wait from taking a whole core, and the pump runs between the passes, so that a close
            // or the end of the session still arrives.
            Platform::SleepMs(1);
        }
    } else if (mLoopState == 1) {
        // After ceil(10 x multiplier) updates in a row a draw is forced, so that a saturated loop still
        // shows frames.
        int forceAfter = static_cast<int>(std::ceil(10.0 * mUpdateMultiplier));
        bool forceDraw = mUpdatesSinceDraw >= forceAfter && mLoadingThreadCompletedHandled;
        ++mUpdatesSinceDraw;
        if (forceDraw) {
            drawOrSleep = true;
        } else if (mTimeBank < step) {
            drawOrSleep = true;
        } else {
            if (DoUpdateFrames())
                mLoopState = 2;
            mUpdatedSinceDraw = true;
        }
    } else if (mLoopState == 2) {
        mLoopState = 3;
        ProcessSafeDeleteList();
        mTimeBank -= step;
    } else {
        drawOrSleep = true;
    }

    if (drawOrSleep) {
        mLoopState = 3;
        mUpdatesSinceDraw = 0;
        if (mUpdatedSinceDraw) {
            DrawDirtyStuff();
        } else if (!SleepUntilStep(step, allowSleep, slept)) {
            return false;
        }
    }

    if (mLoadingThreadRunning) {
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
    int wait = static_cast<int>(step - mTimeBank);
    if (wait <= 0)
        return true;
    if (!allowSleep)
        return false;
    ++mSleepCount;
    Platform::SleepMs(static_cast<uint32_t>(wait));
    slept = wait;
    return true;
}

void KitAppBase::UpdateFTimeAcc()
{
    uint32_t now = Platform::TimeMs();
    if (mLastTime == 0) {
        mLastTime = now;
        return;
    }
    uint32_t elapsed = now - mLastTime;
    mTimeBank = std::min(mTimeBank + static_cast<double>(elapsed), kMaxTimeBank);
    mLastTime = now;
}

void KitAppBase::ClearUpdateBacklog()
{
    mTimeBank = 0.0;
    mLastTime = Platform::TimeMs();
}

bool KitAppBase::DoUpdateFrames()
{
    if (mIdleBlanked)
        return false;
    auto handleCompletion = [this] {
        mLoadingThreadCompletedHandled = true;
        mLoadingThreadRunning = false;
        LoadingThreadCompleted();
    };
    if (mPlaying) {
        if (mLoadingThreadFinished && !mLoadingThreadCompletedHandled && mDemoLoadingComplete)
            handleCompletion();
        // The update waits for the recorded completion and for the next recorded event.
        bool eventDueNow = !mDemoNeedsHeader && mUpdateCount == mLastDemoUpdateCount;
        if (mLoadingThreadCompletedHandled != mDemoLoadingComplete || eventDueNow)
            return false;
    } else if (mLoadingThreadFinished && !mLoadingThreadCompletedHandled) {
        handleCompletion();
        if (mRecording)
            WriteDemoEventHeader(EDLE_LoadingDone);
    }
    UpdateFrames();
    return true;
}

void KitAppBase::UpdateFrames()
{
    ++mUpdateCount;
    if (!mMinimized && mWidgetPort)
        mWidgetPort->UpdateFrame();
    if (mMusicInterface)
        mMusicInterface->Update();
    // Shared images whose last reference went during this update are freed now.
    CleanSharedImages();
}

bool KitAppBase::DrawDirtyStuff()
{
    if (mRedrawFailing) {
        Redraw(nullptr);
        mUpdatedSinceDraw = false;
        return false;
    }

    RenderOverlays();

    uint32_t start = Platform::TimeMs();
    // No blanking for idleness in a demo: it would hold back a draw that the other run made.
    if (!IsDemoActive() && start - mLastIdlePoll > 1000) {
        mLastIdlePoll = start;
        CheckIdleBlank(start);
    }
    if (mIdleBlanked) {
        mUpdatedSinceDraw = false;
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
        mDrawing = true;
        drawn = mWidgetPort->DrawScreen();
        mDrawing = false;
    }
    if (stereo && gStereoWaitForAck)
        gStereoWaitForAck(gStereoHandle, gStereoEye);

    if (!((drawn || start - mLastDrawTime >= 1000) && static_cast<int32_t>(start - mNextDrawAllowed) >= 0)) {
        mUpdatedSinceDraw = false;
        return false;
    }

    ++mDrawCount;
    mDrawTimeTotal += static_cast<int>(Platform::TimeMs() - start);
    if (mDDInterface)
        DrawOverlayImages(mDDInterface->mScreenImage);

    if (mWaitForVSync && mIsPhysWindowed && mDDInterface) {
        uint32_t since = Platform::TimeMs() - mLastDrawTime;
        uint32_t period = static_cast<uint32_t>(mDDInterface->mMillisecondsPerFrame);
        if (since < period)
            Platform::SleepMs(period - since);
    }

    mLastDrawTime = Platform::TimeMs();
    Redraw(nullptr);
    UpdateFTimeAcc();
    mLastPresentTime = static_cast<int>(Platform::TimeMs() - mLastDrawTime);

    uint32_t timer = Platform::TimeMs();
    if (mLoadingThreadStarted && !mLoadingThreadFinished) {
        // While loading, frames are at least about 50 ms apart.
        mNextDrawAllowed += std::max<uint32_t>(timer - start, 15) + 35;
        if (static_cast<int32_t>(timer - mNextDrawAllowed) >= 0)
            mNextDrawAllowed = timer;
    } else {
        mNextDrawAllowed = timer;
    }
    mUpdatedSinceDraw = false;
    return true;
}

void KitAppBase::Redraw(const Rect* rect)
{
    if (mDrawing || mShutdown || mIdleBlanked || !mDDInterface)
        return;
    mDDInterface->mSettings = GetDisplaySettings();
    if (mDDInterface->Redraw(rect)) {
        if (mRedrawFailing) {
            mRedrawFailing = false;
            mLastRedrawAttempt = 0;
        }
        return;
    }

    DebugOutput("Redraw failed\n");
    mRedrawFailing = true;
    bool minimized = mMinimized || (mHWnd && mHWnd->IsMinimized());
    if (minimized)
        return;
    uint32_t now = Platform::TickCount();
    if (!(mActive || (mIsPhysWindowed && now - mLastRedrawAttempt > 1000)))
        return;
    mLastRedrawAttempt = now;
    if (mWidgetPort)
        mWidgetPort->SetScreenImage(nullptr);

    Platform::IntRect work = Platform::GetWorkArea();
    if (mIsWindowed && (mWidth >= work.Width() || mHeight >= work.Height())) {
        if (!mFullScreenFailed) {
            mWindowedModeFailed = true;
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
            mWidgetPort->SetScreenImage(mDDInterface->mScreenImage);
            mWidgetPort->MarkAllDirty();
        }
    } else if (result == DDInterface::RESULT_INVALID_COLORDEPTH && mIsWindowed) {
        if (mActive) {
            mWindowedModeFailed = true;
            SwitchScreenMode(false);
        }
    } else if (result == DDInterface::RESULT_3D_FAIL) {
        Set3DMode(false, true);
    }
    // Any other failure: tried again later.
}

void KitAppBase::SafeDeleteWidget(Widget* widget)
{
    mSafeDeleteList.emplace_back(mUpdateDepth, widget);
}

void KitAppBase::ProcessSafeDeleteList()
{
    for (auto it = mSafeDeleteList.begin(); it != mSafeDeleteList.end();) {
        if (it->first >= mUpdateDepth) {
            Widget* widget = it->second;
            it = mSafeDeleteList.erase(it);
            if (mWidgetPort)
                mWidgetPort->DeleteWidget(widget);
        } else {
            ++it;
        }
    }
}

void KitAppBase::WriteDemoEventHeader(int type)
{
    WriteDemoTimingBlock();
    mDemoBuffer.WriteBits(0, 1);
    mDemoBuffer.WriteBits(static_cast<uint32_t>(type), 5);
}

}  // namespace Kit
