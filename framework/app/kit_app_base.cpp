// Construction, start-up, run, shut-down and destruction of the application object, its crash texts and
// its write folder.
#include "framework/app/kit_app_base.h"
#include "framework/app/resource_manager.h"
#include "framework/app/resource_sounds.h"

#include "framework/widgets/app_widget_port.h"
#include "framework/sound/bass_music_interface.h"
#include "framework/sound/dsound_manager.h"
#include "framework/widgets/widget_manager.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"
#include "framework/app/random.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/font.h"
#include "framework/graphics/font_data.h"
#include "framework/sound/music_interface.h"
#include "platform/clock.h"
#include "platform/crash_handler.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/media_startup.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "platform/thread_info.h"
#include "platform/window.h"
#include "space/foundation/tweak_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace Kit {

KitAppBase* gKitAppBase = nullptr;

namespace {

// The string table entries the application starts with; every other identifier shows its default.
const std::pair<const char*, const wchar_t*> kStringTable[] = {
    {"DIALOG_BUTTON_OK", L"OK"},
    {"DIALOG_BUTTON_CANCEL", L"CANCEL"},
    {"UPDATE_CHECK_TITLE", L"Update Check"},
    {"UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ..."},
    {"UP_TO_DATE_TITLE", L"Up to Date"},
    {"UP_TO_DATE_BODY", L"There are no updates available for this product at this time."},
    {"NEW_VERSION_TITLE", L"New Version"},
    {"NEW_VERSION_BODY",
     L"There is an update available for this product.  Would you like to visit the web site to download it?"},
};

std::string ExecutableFolder()
{
    std::string path = Platform::ProgramPath();
    if (path.size() > 256)
        path.resize(256);
    return GetFileDir(path);
}

}  // namespace

AppPartMakers& GetAppPartMakers()
{
    // The shell's own widget manager, sound manager (the main window gives sound output) and music;
    // tests may replace any maker.
    static AppPartMakers makers = [] {
        AppPartMakers standard;
        standard.mWidgetManager = [](KitAppBase& app) { return std::make_shared<WidgetManager>(&app); };
        standard.mSoundManager = [](KitAppBase& app) {
            return std::make_shared<DSoundManager>(app.GetMainWindow(), app.Volumes().mUseFMod);
        };
        standard.mMusicInterface = [](KitAppBase& app) { return MakeDeviceMusicInterface(app.Volumes().mUseFMod); };
        return standard;
    }();
    return makers;
}

void SetupAppDataFolder(const std::string& productFolder, const std::string& versionFolder,
                        const std::string& companyFolder, bool /*force*/)
{
    std::string base = Platform::DataHome();
    if (base.empty())
        return;
    DebugOutput("CSIDL_COMMON_APPDATA is %s\n", base.c_str());
    std::string folder = RemoveTrailingSlash(base);
    for (const std::string* part : {&companyFolder, &productFolder, &versionFolder})
        if (!part->empty())
            folder += "/" + *part;
    SetAppDataFolder(folder + "/");
    // Every level: on a first run none of the company, product and version folders exist yet.
    MkDir(folder);
}

namespace {

// The crash handler's last words before its report: the live application silences its music and hides its
// window (on the crashing thread).
void HandleAppCrash()
{
    if (KitAppBase* app = gKitAppBase)
        app->HandleCrash();
}

}  // namespace

KitAppBase::KitAppBase()
{
    gKitAppBase = this;
    Platform::SetCrashHook(&HandleAppCrash);
    // Memory images made from now on enter this application's image set.
    SetImageHost(this);
    // Widgets set the cursor and new dialogs report through this application.
    SetWidgetHost(this);
    // Font layers load their images as this application's shared images.
    SetFontImageLoader([this](ImageHost*, const std::string& path, const std::string& variant,
                              SharedImageRef& image, bool& isNew) {
        image = GetSharedImage(path, variant, &isNew);
        return static_cast<bool>(image);
    });
    InstallWidgetServices();
    mIdentity.mProgramFolder = ExecutableFolder();
    mIdentity.mProductVersion = kProductVersion;
    mRun.mConstructionTick = Platform::TickCount();
    // Until the loop starts (which sets it again) the user counts as active since now: a draw before it must
    // not find the user idle since the clock's start.
    mInput.SetLastInputTime(mRun.mConstructionTick);
    mLoop.mLastDrawTime = Platform::TimeMs();
    mLoop.mNextDrawAllowed = mLoop.mLastDrawTime;
    for (int i = 0; i < 512; ++i)
        mImages.mAdd8BitMaxTable[i] = static_cast<uint8_t>(i < 256 ? i : 255);
    for (const auto& [id, text] : kStringTable)
        mDialogs.SetString(id, text);
    // The demo that -record and -play take when no -demofile names one lies in the write folder, where the
    // numbered ones and every other file the program writes are kept (the program's folder may not be
    // writable).
    mDemo.SetOwnFileName(WriteFolder(), mDemo.Prefix() + ".dmo");
    // A playback that cannot go on shows why and ends the run with exit code 1.
    mDemo.SetStopHandler([this](const std::string& text) {
        Popup(text);
        EndWithFailure();
    });
    DescribeSettings();
    mMedia = std::make_unique<Platform::MediaSubsystems>();
    mSingleInstance = std::make_unique<Platform::SingleInstance>();
    AppPartMakers& makers = GetAppPartMakers();
    if (makers.mWidgetManager)
        mWidgetManager = makers.mWidgetManager(*this);
    if (mWidgetManager)
        mWidgetPort = MakeWidgetManagerPort(mWidgetManager);
    mResourceManager = makers.mResourceManager ? makers.mResourceManager(*this) : std::make_shared<ResourceManager>(this);
    // No tablet-PC metric exists here, so page flipping stays allowed.
    mScreen.mTabletPC = false;
}

KitAppBase::~KitAppBase()
{
    // The parts go one by one from here on: a crash now is reported without the application's hook.
    Platform::SetCrashHook(nullptr);
    Shutdown();
    ConfirmHardwareAcceleration();
    // The loading thread may still be creating images and sounds: wait for it before the parts go.
    while (mLoader.Busy())
        Platform::SleepMs(20);
    if (mLoader.mLoadingThread.joinable())
        mLoader.mLoadingThread.join();
    DestroyInvisibleWindow();
    CloseDemoControls();
    // Widgets whose deletion waited for an update to unwind go now: no update comes any more.
    mLoop.mUpdateDepth = 0;
    ProcessSafeDeleteList();
    ReleaseDialogs();
    RemoveWidgetServices();
    mWidgetPort.reset();
    mWidgetManager.reset();
    mResourceManager.reset();
    mResourceSounds.reset();
    ReleaseImageServices();
    if (mDDInterface) {
        mDDInterface.reset();
        if (!DDInterface::GetAppDisplay())
            Tweak::gDisplayIs3D = nullptr;
    }
    mMusicInterface.reset();
    mSoundManager.reset();
    DestroyMainWindow();
    // The session's screensaver service hears the hold let go before the program leaves the bus.
    LogSessionScreenSaverFailures(Platform::EndSessionScreenSaverHold());
    gKitAppBase = nullptr;
    if (GetWidgetHost() == this)
        SetWidgetHost(nullptr);
    static_cast<void>(FinishDemoRecording());
    // What this run kept of its settings goes with it (changes held back for another copy or from an unreadable
    // file, what it read): a next run in this process reads the file afresh, as a new process does.
    Platform::UserSettings().Forget();
    mSingleInstance.reset();
    mMedia.reset();
    mRun.HandOverExitCode();
}

void KitAppBase::ConfirmHardwareAcceleration()
{
    if (!mDDInterface)
        return;
    // Both questions: Yes or No, with the string table's text of the identifier. A box that the session's end, a
    // lost display or a crash closed was answered by nobody: its No is no choice of the player's to store.
    auto ask = [this](const char* id, const char* defaultText) {
        return Platform::AskMessageBox(
            GetString(id, defaultText),
            mIdentity.mFullCompanyName + " " + GetString("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation"),
            Platform::MB_YESNO | Platform::MB_ICONQUESTION);
    };
    auto storeIs3D = [this](uint32_t value) {
        static_cast<void>(RegistryWrite("Is3D", Platform::ERVT_Dword, &value, sizeof value));
    };
    // A run that switched 3D confirms the choice; a Yes there needs no second question.
    if (mScreen.mSwitched3D) {
        uint32_t type = 0;
        uint32_t stored = 0;
        uint32_t size = sizeof(stored);
        bool hasChoice = RegistryRead("Is3D", type, &stored, size) && type == Platform::ERVT_Dword;
        bool testFailedOrNone = !mDDInterface->Tested3D() || mDDInterface->Failed3DTest();
        bool askedYes = false;
        if (!hasChoice && testFailedOrNone && mDDInterface->Is3D()) {
            const int answer = ask("HARDWARE_ACCEL_SWITCHED_ON",
                                   "Hardware Acceleration was switched on during this session.\r\nIf this resulted "
                                   "in slower performance, it should be switched off.\r\nWould you like to keep "
                                   "Hardware Acceleration switched on?")
                                   .mAnswer;
            mDDInterface->Set3D(answer == Platform::IDYES);
            if (answer != Platform::IDYES)
                return;  // not stored: the next run asks again
            askedYes = true;
        }
        if (hasChoice || !testFailedOrNone || askedYes)
            storeIs3D(mDDInterface->Is3D() ? 1 : 0);
        if (askedYes)
            return;
    }
    // The 3D device refused the draw surface as its render target during the run (and no failed present
    // has cleared that since): the player may have seen a broken picture.
    if (gD3DRenderTargetFailed && !mDesktop.mSaver.mScreenSaver) {
        const Platform::SBoxOutcome answer =
            ask("HARDWARE_ACCEL_NOT_WORKING",
                "Hardware Acceleration may not have been working correctly during this session.\r\nIf you noticed "
                "graphics problems, you may want to turn off Hardware Acceleration.\r\nWould you like to keep "
                "Hardware Acceleration switched on?");
        if (answer.mAnswer == Platform::IDNO && !answer.mClosedFromOutside)
            storeIs3D(0);
    }
}

void KitAppBase::Init()
{
    mRun.TakePrimaryThread(std::this_thread::get_id(), Platform::CurrentThreadId());
    if (mRun.mShutdown)
        return;

    // The display and sound layers stand on SDL: without its video subsystem nothing can start. Without a
    // display the start-up has said so on standard error, and that one message is the player's; the box is for
    // a display library that cannot be loaded.
    if (!mMedia->Start()) {
        DebugOutput("SDL start-up failed: %s\n", mMedia->Error().c_str());
        if (mMedia->NoDisplay())
            ExitProgram(1);
        MsgBox(GetString("APP_REQUIRES_DIRECTX", "This application requires DirectX to run.  You can get DirectX at "
                                                 "https://www.libsdl.org/"),
               GetString("YOU_NEED_DIRECTX", "You need DirectX"), Platform::MB_ICONERROR);
        ExitProgram(1);
    }

    PreInitHook();
    // Until the one-copy check below has let this copy run, nothing of the settings file changes (a damaged one is
    // not kept aside yet), and what the start itself writes (the run's mark, what the options ask for) waits: a
    // start refused there changes nothing of the running copy's files.
    Platform::UserSettings().HoldSaves(true);
    ReadFromRegistry();
    if (!mRun.mCmdLineParsed)
        DoParseCmdLine();

    if (mDesktop.mSaver.mScreenSaver)
        mRun.mOnlyAllowOneCopy = false;

    if (!ChangeDirHook(mIdentity.mProgramFolder) && !mIdentity.mProgramFolder.empty()) {
        std::error_code ec;
        std::filesystem::current_path(ToSystemPath(mIdentity.mProgramFolder), ec);
    }

    std::filesystem::path lockFolder = Platform::RuntimeFolder();
    if (lockFolder.empty())
        lockFolder = std::filesystem::path(WriteFolder().empty() ? std::string(".") : ToSystemPath(WriteFolder()));
    mInput.SetNotifyMessage(Platform::RegisterWindowMessage(mIdentity.mProdName + "Notify"));
    // The write folder is locked too: a copy started with another runtime folder would otherwise run on the
    // same saves, and the later exit would save its older view of them over the other copy's.
    const std::filesystem::path writeFolder =
        WriteFolder().empty() ? std::filesystem::path() : std::filesystem::path(ToSystemPath(WriteFolder()));
    if (!mSingleInstance->Acquire(lockFolder, mIdentity.mProdName, writeFolder))
        HandleGameAlreadyRunning();
    // A copy that runs on beside another on the same saves (a screen saver) leaves the settings to that copy:
    // its exit would save its older view of them over what the other saved at its own.
    const bool savesHeld = SavesHeldByAnotherCopy();
    if (savesHeld)
        LogWarn("The settings are not saved in this run: %s\n", SavesHeldReason().c_str());
    Platform::UserSettings().HoldSaves(savesHeld);
    MarkRunInProgress();
    mRun.MakeStartChanges();

    gRandomGenerator.Seed(static_cast<uint32_t>(mRun.TakeRandSeed(Platform::TickCount())));

    if (mDemo.IsPlaying()) {
        std::string error;
        if (!ReadDemoFile(error)) {
            mDemo.End();
            Popup(error);
            ExitProgram(1);
        }
    }

    std::srand(Platform::TickCount());

    CreateInvisibleWindow();
    Platform::InstallEndSessionSignals();

    PreDisplayHook();
    if (mWidgetPort)
        mWidgetPort->SetMouseMapping(Rect(0, 0, mScreen.mWidth, mScreen.mHeight),
                                     Rect(0, 0, mScreen.mWidth, mScreen.mHeight));

    // A window as large as the desktop's usable area cannot be shown whole: start in full screen.
    if (mScreen.mIsWindowed) {
        Platform::IntRect work = Platform::GetWorkArea();
        if (mScreen.mWidth >= work.Width() || mScreen.mHeight >= work.Height()) {
            mScreen.mIsWindowed = false;
            mScreen.mWindowedModeFailed = true;
        }
    }

    MakeWindow();

    if (mDemo.IsPlaying()) {
        // The first recorded event is the screen mode of the first display initialisation.
        mDemo.ReplayScreenMode(mScreen.mIsWindowed, mScreen.mRefreshRate);
    }

    // The manager runs silent by itself when no audio device opens.
    if (!mSoundManager && GetAppPartMakers().mSoundManager)
        mSoundManager = GetAppPartMakers().mSoundManager(*this);
    if (mSoundManager && mResourceManager && !mResourceSounds) {
        mResourceSounds = std::make_shared<ResourceSounds>(*mSoundManager);
        mResourceManager->SetSounds(mResourceSounds.get());
    }
    SetSfxVolume(mVolumes.mSfxVolume);
    mMusicInterface = CreateMusicInterface();
    SetMusicVolume(mVolumes.mMusicVolume);

    if (mDesktop.mSaver.mScreenSaver) {
        mInput.SetCursorNum(11);
        EnforceCursor();
    }

    InitHook();
    mRun.mInitialized = true;
}

void KitAppBase::Start()
{
    if (mRun.mShutdown)
        return;
    LaunchLoadingThread();

    if (mHWnd)
        mHWnd->Show(true);

    uint32_t t0 = Platform::TimeMs();
    mRun.mRunning = true;
    mInput.SetLastInputTime(t0);
    mInput.SetLastTimerTick(t0);

    MainLoop();
    mRun.mRunning = false;
    // A crash on another thread while the loop ended: its handler ends the process, as a crashed run ends.
    Platform::StopIfCrashBeingReported();

    while (mLoader.Busy())
        Platform::SleepMs(20);

    DebugOutput("Seconds       = %g\r\n", static_cast<double>(Platform::TimeMs() - t0) / 1000.0);
    DebugOutput("Sleep Count   = %d\r\n", mClock.SleepCount());
    DebugOutput("Update Count  = %d\r\n", mClock.UpdateCount());
    DebugOutput("Draw Count    = %d\r\n", mClock.DrawCount());
    DebugOutput("Draw Time     = %d\r\n", mClock.DrawTimeTotal());
    DebugOutput("Screen Blt    = %d\r\n", mClock.LastPresentTime());
    if (mClock.DrawTimeTotal() + mClock.LastPresentTime() > 0)
        DebugOutput("Avg FPS       = %d\r\n", mClock.AverageFps());

    PreTerminate();
    WriteSettingsOnce();
}

void KitAppBase::Shutdown()
{
    if (mRun.OnOtherThread(std::this_thread::get_id())) {
        // Another thread only asks; the main loop's next pass does the work.
        mRun.mShutdownRequested.store(true, std::memory_order_release);
        return;
    }
    // A crashed run ends as a crash ends it, by its handler, with nothing saved and no thread waited for (the
    // faulted one never ends).
    Platform::StopIfCrashBeingReported();
    if (!mRun.BeginShutdown())
        return;
    ShutdownHook();
    if (mDemo.IsPlaying()) {
        SetMusicVolume(mVolumes.mDemoMusicVolume);
        SetSfxVolume(mVolumes.mDemoSfxVolume);
    }
    if (mMusicInterface)
        mMusicInterface->StopAllMusic();
    while (mLoader.mComThreadRunning)
        Platform::SleepMs(10);
    if (!mScreen.mIsPhysWindowed && mDDInterface && mDDInterface->GetDirectDraw())
        mDDInterface->GetDirectDraw()->RestoreDisplayMode();
    if (mHWnd)
        mHWnd->Hide();
    if (mRun.mReadFromRegistry)
        WriteSettingsOnce();
}

std::shared_ptr<MusicInterface> KitAppBase::CreateMusicInterface()
{
    AppPartMakers& makers = GetAppPartMakers();
    // Without a music library or an audio device, the silent base interface serves.
    if (!makers.mMusicInterface || !mMedia->AudioAvailable())
        return std::make_shared<MusicInterface>();
    return makers.mMusicInterface(*this);
}

void KitAppBase::InstallParts(InstalledParts parts)
{
    if (parts.mMainWindow)
        mHWnd = *parts.mMainWindow;
    if (parts.mDisplay)
        mDDInterface = std::move(parts.mDisplay);
    if (parts.mWidgetManager) {
        mWidgetManager = std::move(parts.mWidgetManager);
        if (!parts.mWidgetPort)
            mWidgetPort = MakeWidgetManagerPort(mWidgetManager);
    }
    if (parts.mWidgetPort)
        mWidgetPort = std::move(parts.mWidgetPort);
}

void KitAppBase::EndWithFailure()
{
    mRun.SetFailed();
    Shutdown();
}

void KitAppBase::ExitProgram(int exitCode)
{
    std::exit(exitCode);
}

void KitAppBase::HandleGameAlreadyRunning()
{
    if (!mRun.mOnlyAllowOneCopy)
        return;
    const std::string work = OwnRunWork();
    std::string text;
    if (!work.empty()) {
        // Handed over, the running copy would do nothing of it: the caller (a script, say) must hear that.
        text = "Another copy of " + mIdentity.mProdName + " runs on these folders, so this one cannot " + work +
               ". Close it, then start this one again.";
    } else if (mSingleInstance->RunningElsewhere()) {
        // It listens in another runtime folder: nothing reaches it.
        text = GetString("ALREADY_RUNNING", "Another copy of " + mIdentity.mProdName +
                                                " is running with the same saves folder. Close it before starting "
                                                "this one.");
    } else if (mSingleInstance->NotifyRunningInstance(0, 0)) {
        // The hand-over is all this start does: one line says so, and nothing else is printed (the log file is
        // the running copy's).
        std::fprintf(stderr, "%s is running already: its window was brought to the front.\n",
                     mIdentity.mProdName.c_str());
        ExitProgram(0);
    } else {
        // It holds the folders but answers no hand-over: it has crashed and shows its report, or hangs.
        text = "Another copy of " + mIdentity.mProdName +
               " holds these folders but does not answer (it may have crashed and still show its report). Close "
               "it before starting this one.";
    }
    text += "\n" + WriteFolder();
    DebugOutput("%s\n", text.c_str());
    Platform::FatalMessageBox(text, mIdentity.mProdName);
    ExitProgram(1);
}

std::string KitAppBase::OwnRunWork() const
{
    if (mDemo.IsPlaying())
        return "play the demo " + mDemo.FileName();
    if (mDemo.IsRecording())
        return "record the demo " + mDemo.FileName();
    return {};
}

bool KitAppBase::SavesHeldByAnotherCopy() const { return mSingleInstance && mSingleInstance->WriteFolderHeld(); }

std::string KitAppBase::SavesHeldReason() const
{
    if (!SavesHeldByAnotherCopy())
        return {};
    return "another copy of " + mIdentity.mProdName + " runs on the same saves folder";
}

void KitAppBase::HandleNotifyGameMessage(int type, int /*parameter*/)
{
    if (type != 0 || !mHWnd)
        return;
    if (mHWnd->IsMinimized() && CanRestoreWindow())
        mHWnd->Restore();
    mHWnd->Show(true);
}

void KitAppBase::PollNotifyMessages()
{
    // A later copy's request arrives as the registered notify message to the main window.
    for (const auto& [type, parameter] : mSingleInstance->PollNotifications()) {
        if (mHWnd && mInput.GetNotifyMessage() != 0)
            Platform::PostMessage(mHWnd, mInput.GetNotifyMessage(), static_cast<uintptr_t>(type), parameter);
        else
            HandleNotifyGameMessage(type, parameter);
    }
}

double KitAppBase::GetLoadingThreadProgress()
{
    return mLoader.Progress();
}

void KitAppBase::LaunchLoadingThread()
{
    if (mLoader.mLoadingThreadStarted)
        return;
    mLoader.mLoadingThreadRunning = true;
    mLoader.mLoadingThreadStarted = true;
    mLoader.mLoadingThread = std::thread([this] {
        LoadingThreadProc();
        DebugOutput("Resource Loading Time: %d\r\n", static_cast<int>(Platform::TickCount() - mRun.mConstructionTick));
        mLoader.mLoadingThreadFinished.store(true, std::memory_order_release);
    });
}

void KitAppBase::HandleCrash()
{
    // This runs in the crash's signal handler, on whichever thread faulted, maybe with a lock held that the fault
    // interrupted: the music's player lock on its decoder thread, or the display lock of SDL's connection to the
    // X server on the primary thread. Nothing here waits for another thread or for such a lock. The music is
    // muted through a switch that takes no lock, never through the volume setters.
    mVolumes.mMusicVolume = 0.0;
    if (mMusicInterface)
        mMusicInterface->Silence();
    // The window goes at once and without SDL, whose hide waits for the server's unmap (which the primary
    // thread's message pump can take first) and for SDL's connection.
    if (mHWnd)
        mHWnd->HideNow();
    // A later start must not hand over to this copy, which never shows its window again.
    if (mSingleInstance)
        mSingleInstance->StopAnswering();
    mRun.mCrashed.store(true, std::memory_order_release);
    // The cursor is SDL's too: the primary thread sets it at its loop's next pass, with SDL's own hide, which
    // then finds the window unmapped and waits for nothing. After a fault on the primary thread itself nobody
    // does: the report does not wait for it.
    if (mRun.OnOtherThread(std::this_thread::get_id()))
        mRun.mCrashHideRequested.store(true, std::memory_order_release);
}

void KitAppBase::HideAfterCrash()
{
    if (mHWnd)
        mHWnd->Hide();
    EnforceCursor();
    Platform::StopIfCrashBeingReported();
}

std::string KitAppBase::GetCrashInfo()
{
    unsigned s = (Platform::TickCount() - mRun.mConstructionTick) / 1000;
    return "Product: " + mIdentity.mProdName + "\r\n" + "Version: " + mIdentity.mProductVersion + "\r\n" +
           "Time Loaded: " +
           StrFormat("%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>((s / 60) % 60),
                     static_cast<int>(s % 60)) +
           "\r\nFullscreen: " + (mScreen.mIsWindowed ? "No" : "Yes") +
           "\r\nPrimary ThreadId: " + StrFormat("%X", mRun.mPrimaryThreadNumber) + "\r\n";
}

std::string KitAppBase::GetString(const std::string& id, const std::string& defaultText) const
{
    return mDialogs.GetString(id, defaultText);
}

std::string KitAppBase::WriteFolder() const
{
    return GetAppDataFolder();
}

}  // namespace Kit
