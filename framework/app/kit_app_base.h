// The framework's application object: identity, settings, start-up (Init), the run (Start), shut-down and
// the hooks a game overrides; also the settings store access and command-line options of the application.
#pragma once

#include "framework/app/app_config.h"
#include "framework/app/app_run.h"
#include "framework/app/app_settings.h"
#include "framework/app/bit_buffer.h"
#include "framework/app/demo_session.h"
#include "framework/app/loop_clock.h"
#include "framework/app/debug_overlays.h"
#include "framework/app/loading_thread_state.h"
#include "framework/app/desktop_state.h"
#include "framework/app/volume_state.h"
#include "framework/app/dialog_registry.h"
#include "framework/app/loop_timing.h"
#include "framework/app/window_input.h"
#include "space/foundation/base/kit_utils.h"
#include "framework/graphics/image_host.h"
#include "framework/graphics/shared_image.h"
#include "framework/graphics/value_types.h"
#include "framework/widgets/listeners.h"
#include "framework/widgets/widget_host.h"
#include "platform/window.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {
class MediaSubsystems;
class Window;
class SingleInstance;
}  // namespace Platform

namespace Kit {

class DDImage;
class Dialog;
class Font;
class AppWidgetPort;
class DDInterface;
struct DisplaySettings;
class Graphics;
class Image;
class MemoryImage;
class Widget;
class WidgetManager;
class ResourceManager;
class IResourceSounds;
class SoundManager;
class MusicInterface;
class KitAppBase;

// The application object, set by its constructor and cleared by its destructor.
extern KitAppBase* gKitAppBase;

// How the application makes the parts it owns. The widget manager's, sound manager's and music's makers
// are the shell's own; whoever provides another part installs its maker at start-up, before the
// application is made. A part without a maker is absent (sound and music then take their silent forms).
struct AppPartMakers {
    std::function<std::shared_ptr<WidgetManager>(KitAppBase&)> mWidgetManager;
    std::function<std::shared_ptr<ResourceManager>(KitAppBase&)> mResourceManager;
    std::function<std::shared_ptr<SoundManager>(KitAppBase&)> mSoundManager;
    std::function<std::shared_ptr<MusicInterface>(KitAppBase&)> mMusicInterface;
};
AppPartMakers& GetAppPartMakers();

// Sets the write folder to the data folder ($XDG_DATA_HOME, default ~/.local/share) + company, product and
// version folders, creating every level. `force` is kept for callers; the folder is always set up here.
void SetupAppDataFolder(const std::string& productFolder, const std::string& versionFolder,
                        const std::string& companyFolder, bool force);

// The id of the main window's frame timer.
constexpr uint32_t kFrameTimerId = 100;

// The version text written into demo headers and crash reports.
constexpr const char* kProductVersion = "1.0";

// A button listener first, so that the application can listen to buttons, and the dialogs' listener;
// then the image host of the memory images and fonts, and the host of the widgets.
class KitAppBase : public ButtonListener, public DialogListener, public ImageHost, public WidgetHost {
public:
    KitAppBase();
    ~KitAppBase() override;
    KitAppBase(const KitAppBase&) = delete;
    KitAppBase& operator=(const KitAppBase&) = delete;

    // Virtual operations, in the order of the framework's slots.
    virtual bool Process(bool allowSleep);
    virtual void UpdateFrames();
    virtual bool DoUpdateFrames();
    virtual void UpdateFramesF(float /*fraction*/) {}
    virtual void MakeWindow();
    virtual void EnforceCursor();
    // Whether the game draws its own pointer (the system cursor hidden over the active window): takes effect at
    // once, the system cursor too.
    void SetCustomCursors(bool on);
    // The widgets' way to change the cursor: stores the number and enforces it.
    void SetCursorNum(int cursorNum) override;
    // New dialogs report to the application.
    DialogListener* GetDefaultDialogListener() override { return this; }
    virtual void ReInitImages();
    virtual void DeleteNativeImageData();
    virtual void LoadingThreadCompleted() {}
    virtual std::shared_ptr<MusicInterface> CreateMusicInterface();
    virtual void InitHook() {}
    virtual void ShutdownHook() {}
    virtual void PreTerminate() {}
    virtual void LoadingThreadProc() {}
    virtual void WriteToRegistry();
    virtual void ReadFromRegistry();
    virtual void PreDisplayHook() {}
    virtual int MsgBox(const std::string& text, const std::string& caption, unsigned flags);
    void Popup(const std::string& text) override;
    virtual void SafeDeleteWidget(Widget* widget);
    virtual void HandleCrash();
    virtual std::string GetCrashInfo();
    virtual void SpareHook(int /*argument*/) {}
    virtual void Shutdown();
    virtual void DoParseCmdLine();
    virtual void ParseCmdLine(const std::string& text);
    virtual void HandleCmdLineParam(const std::string& key, const std::string& value);
    // The options HandleCmdLineParam knows, one line each ("-demofile=<file>   the demo file to record or
    // play"), listed on standard error after an unknown one. An application that adds options adds its lines.
    virtual std::vector<std::string> ValidCmdLineOptions() const;
    // What the command line asked of this start that only a run of its own can do (a playback, a recording), as
    // "this copy cannot ..." goes on ("play the demo <file>"); empty for nothing. A second copy asked for it does
    // not hand over to the running one: it says why it cannot, and ends with status 1. An application that adds
    // such options adds their work.
    virtual std::string OwnRunWork() const;
    virtual void HandleNotifyGameMessage(int type, int parameter);
    virtual void HandleGameAlreadyRunning();
    virtual void Start();
    virtual void Init();
    virtual void PreDDInterfaceInitHook() {}
    virtual void PostDDInterfaceInitHook() {}
    virtual bool ChangeDirHook(const std::string& /*folder*/) { return false; }
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    // Automatic mutes (focus lost, minimised, fast-forward) are counted apart from the user's.
    virtual void Mute(bool autoMute);
    virtual void Unmute(bool autoMute);
    virtual double GetLoadingThreadProgress();
    virtual void SwitchScreenMode(bool wantWindowed, bool want3D, bool force);
    virtual void SwitchScreenMode(bool wantWindowed);
    virtual void SwitchScreenMode();
    virtual void SetVideoOnlyDraw(bool videoOnly);
    Widget* GetFallbackWidget() override { return nullptr; }
    virtual void GotFocus() {}
    virtual void LostFocus() {}
    virtual bool IsAltKeyHandled(int ch);
    virtual bool DebugKeyDownImmediate(int /*key*/, bool /*ctrl*/, bool /*alt*/) { return false; }
    virtual void CloseRequestImmediate() {}
    virtual void ThreeDTestHook() {}
    virtual std::string GetSupplementText() { return {}; }
    virtual bool SpareQuery(int /*a*/, int /*b*/) { return false; }
    virtual bool DrawDirtyStuff();
    void DrawOverlay(Graphics* /*g*/) override {}
    virtual void Redraw(const Rect* rect);
    virtual void PreInitHook() {}
    virtual void MainLoop();
    virtual bool UpdateAppStep(bool* updated);
    virtual bool UpdateApp();
    virtual bool CanRestoreWindow() { return !mInput.IsWindowDisabled(); }

    // Loop helpers.
    void UpdateFTimeAcc();
    // Sleeps out the rest of the update step (ms); false when sleeping is not allowed in this pass.
    bool SleepUntilStep(double step, bool allowSleep, int& slept);
    void ClearUpdateBacklog();
    void ProcessSafeDeleteList();
    // Handles the loader's end: its completion is marked, the desktop's screensaver follows, the hook runs.
    void CompleteLoading();
    // Outside a playback: handles the loader's end once it came and records it in a recording demo.
    void CompleteLoadingIfDone();

    // Window procedure of the main and the invisible window, and the input queue.
    intptr_t WindowProc(Platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool ProcessDeferredMessages();
    void UpdateFocusState();
    void ClearKeyStates();
    void ClipCursorToWindow(Platform::Window* window);

    // Where a window of the outer size goes in the work area: the preferred position pulled inside a
    // 4-pixel margin, or (preferred -1) centred horizontally at 38.2 % of the free height.
    static Platform::IntPoint WindowPlacement(const Platform::IntRect& work, int outerWidth, int outerHeight,
                                              int preferredX, int preferredY);
    // The question about hardware acceleration at exit, and the stored "Is3D" choice it leads to.
    void ConfirmHardwareAcceleration();
    // Gives the main window the application's icon.
    void SetMainWindowIcon();
    void CreateInvisibleWindow();
    void DestroyInvisibleWindow();
    void DestroyMainWindow();

    // Display set-up for the current window and mode; returns the display's result code.
    int InitDisplay();
    // The display's settings taken from this application's fields (the settings table's display rows).
    DisplaySettings GetDisplaySettings() const;
    void RecordScreenMode();
    void Set3DMode(bool want3D, bool reinit);

    // Ends the process with the code through the normal exit (statics destroyed, the application not).
    [[noreturn]] void ExitProgram(int exitCode);
    void LaunchLoadingThread();
    // The string table's text of an identifier, or the default.
    std::string GetString(const std::string& id, const std::string& defaultText) const;

    // Settings under "SOFTWARE\<registry key>"; a name "Sub\Name" addresses the value Name of sub-key Sub.
    [[nodiscard]] bool RegistryWrite(const std::string& name, uint32_t type, const void* data, uint32_t size);
    [[nodiscard]] bool RegistryRead(const std::string& name, uint32_t& type, void* data, uint32_t& size);
    void RegistryEraseValue(const std::string& name);
    // The settings table: the shell's rows, and after them those a game adds in its constructor.
    AppSettings& Settings() { return mSettings; }
    // Deletes the oldest numbered demo when `del` is set and at least `keep` exist; returns the largest number.
    int PruneDemoFiles(const std::string& prefix, int keep, bool del);

    // Delivers notifications of later copies (type 0: come to the front) to HandleNotifyGameMessage.
    void PollNotifyMessages();

    // Demo stream headers and files (the demo session does the work).
    void WriteDemoTimingBlock() { mDemo.WriteTimingBlock(); }
    bool ReadDemoTimingBlock() { return mDemo.ReadTimingBlock(); }
    // Reads the demo file named on the command line; its seed becomes the run's.
    [[nodiscard]] bool ReadDemoFile(std::string& error);

    // Demo playback (kit_app_demo.cpp). The dispatcher of recorded events, run before each update.
    void ProcessDemo();
    // A character typed while playing: speed, jumps, markers, pause, single step, sound.
    void DemoPlaybackKey(int ch);
    void ToggleDemoSound();
    void ShowJumpDialog();
    void ShowMarkerList();
    // The jump dialog's text ("minutes:seconds", any number of ':' fields) as seconds before the end; the
    // fast-forward target goes there.
    static int ParseJumpTime(const std::string& text);
    void JumpToTime(const std::string& text);
    // Whether the jump dialog or the marker list is open; the run waits meanwhile.
    bool DemoControlDialogOpen() const;
    // The demo being recorded or played, and the loop's clock (counts, speed, pause, fast-forward).
    DemoSession& Demo() { return mDemo; }
    LoopClock& Clock() { return mClock; }
    // Ends a recording and writes its file, once: the destructor does it as its last step, so that the file
    // holds what the teardown before it records. A file that cannot be written is told in a box and the log,
    // naming it, and the run ends with exit code 1 (handed over with AppRun::HandExitCodeTo): the recording
    // was what the run was for. False then.
    bool FinishDemoRecording();
    // The loop's state machine, draw timing and the widgets awaiting deletion.
    LoopTiming& Loop() { return mLoop; }

    // The configuration parts, read and changed by name: the identity texts (set by the application's
    // constructor, before Init) and the logical screen, window mode and display settings.
    AppIdentity& Identity() { return mIdentity; }
    ScreenSettings& Screen() { return mScreen; }

    // The run.
    // Ends the run with a failure: the loop stops and the program's exit code becomes 1.
    void EndWithFailure();
    // The run's flags, exit code, one-copy option and random seed (the demo's while playing).
    AppRun& Run() { return mRun; }
    // After Init: another running copy holds the write folder's lock, so this one (which runs on only as a
    // screen saver) shares its saves and must write none of them.
    bool SavesHeldByAnotherCopy() const;
    // Why this copy saves nothing (empty when it may): "another copy of <product> runs on the same saves
    // folder". Such a copy keeps its settings changes in memory for its own run and writes none of them.
    std::string SavesHeldReason() const;

    // The window and the input as the shell saw them last (activation, focus, the pointer and its
    // confinement). The open dialogs are reached through the dialog operations below.
    WindowInput& GetWindowInput() { return mInput; }

    // The parts with their own state and rules: volumes and mutes (with the FMOD option Init reads), the
    // loading thread, the debug keys and overlays, screensaver mode, idle blanking and a web page being
    // opened.
    VolumeState& Volumes() { return mVolumes; }
    LoadingThreadState& Loader() { return mLoader; }
    DebugOverlays& Overlays() { return mOverlays; }
    DesktopState& Desktop() { return mDesktop; }


    // Parts put in place of those the constructor and Init make (a test's doubles, a tool's own), installed
    // before Init; an empty field leaves that part as it is. Given a widget manager and no port, the shell's
    // own port over the manager serves.
    struct InstalledParts {
        // A window of the caller's as the main window (null: none); the application never destroys it
        // as long as the caller installs null before the application goes.
        // Each member initialised, so that a caller names only the parts it installs ({.mDisplay = ...}).
        std::optional<Platform::Window*> mMainWindow{};
        std::unique_ptr<DDInterface> mDisplay{};
        std::shared_ptr<WidgetManager> mWidgetManager{};
        std::unique_ptr<AppWidgetPort> mWidgetPort{};
    };
    void InstallParts(InstalledParts parts);

    // The owned parts (null where absent).
    Platform::Window* GetMainWindow() const { return mHWnd; }
    DDInterface* GetDisplay() const { return mDDInterface.get(); }
    const std::shared_ptr<WidgetManager>& GetWidgetManager() const { return mWidgetManager; }
    AppWidgetPort* GetWidgetPort() const { return mWidgetPort.get(); }
    const std::shared_ptr<ResourceManager>& GetResourceManager() const { return mResourceManager; }
    const std::shared_ptr<SoundManager>& GetSoundManager() const { return mSoundManager; }
    const std::shared_ptr<MusicInterface>& GetMusicInterface() const { return mMusicInterface; }

protected:
    // The settings path "SOFTWARE\<key>[\<sub-key>]" and the value name of a (possibly "Sub\Name") name.
    std::pair<std::string, std::string> RegistryPath(const std::string& name) const;
    // The write folder (ending in a separator), or "" when there is none.
    std::string WriteFolder() const;
    // A text value of the settings, read and written directly: never recorded nor replayed.
    bool ReadStoredText(const std::string& name, uint32_t maxBytes, std::string& text);
    void WriteStoredText(const std::string& name, const std::string& text);
    // A demo name as given on the command line: absolute paths are kept, others go into the write folder.
    std::string DemoPathFor(const std::string& name) const;

public:
    // Images, sounds, volumes, clipboard and demo synchronisation (kit_app_services.cpp).
    // The image set: every live memory image, for display changes. Changed under the display's lock.
    void AddMemoryImage(MemoryImage* image) override;
    void RemoveMemoryImage(MemoryImage* image) override;
    const uint8_t* GetSaturatingAddTable() const override { return mImages.mAdd8BitMaxTable; }
    void SetCleanSharedImages() override { mImages.mCleanSharedImages.store(true, std::memory_order_release); }
    const PixelFormat* GetDisplayFormat() const override;
    bool IsDisplay3D() const override;
    // The display's 3D back-end reads an image's pixels back from its textures and drops them.
    bool ReadBackImageBits(MemoryImage* image, uint32_t* bits) override;
    void RemoveImageTextures(MemoryImage* image) override;
    // Rebuild surfaces after a display change / drop surfaces and textures before one / drop the
    // display-format data; each walks a snapshot of the set taken under the display's lock.
    void DeleteExtraImageData();
    // A copy of the image set, taken under the display's lock.
    std::vector<MemoryImage*> GetMemoryImages();
    size_t GetMemoryImageCount();

    // A new display image with the file's pixels, or null when the file cannot be read.
    virtual DDImage* GetImage(const std::string& fileName, bool commitBits = true);
    // A reference on the shared image of (file, variant), both ignoring case; loaded once per entry.
    // A name beginning with '!' gives an empty image for the caller to fill.
    SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant = "",
                                  bool* isNew = nullptr);
    // Deletes shared images without references (called after every update).
    void CleanSharedImages();
    // The number of shared-image entries and the reference count of one (-1 when absent); for tests.
    size_t GetSharedImageCount();
    int GetSharedImageRefCount(const std::string& fileName, const std::string& variant = "");
    DDImage* CopyImage(Image* image, const Rect& rect);
    DDImage* CopyImage(Image* image);

    // Sounds and volumes (0 to 1). While muted, the music interface and the sound manager get 0.
    void PlaySample(int soundId);
    void PlaySample(int soundId, int pan);
    double GetMusicVolume() const { return mVolumes.mMusicVolume; }
    double GetSfxVolume() const { return mVolumes.mSfxVolume; }
    double GetMasterVolume() const;
    void SetMasterVolume(double volume);
    bool IsMuted() const { return mVolumes.IsMuted(); }

    std::string GetProductVersion(const std::string& path);
    void CopyToClipboard(const std::string& text);
    std::string GetClipboard();

    // Keep a value identical between a recorded run and its playback.
    void DemoSyncBuffer(Buffer& buffer);
    void DemoSyncString(std::string& text);
    static void DemoSyncBool(bool& flag);

    // Dialogs, message boxes, popups and the string table (kit_app_dialogs.cpp).
    // At most one dialog per id; a new one replaces the old, which is deleted once the update unwinds.
    virtual Dialog* NewDialog(int id, bool modal, const std::string& header, const std::string& lines,
                              const std::string& footer, int buttonMode);
    Dialog* DoDialog(int id, bool modal, const std::string& header, const std::string& lines,
                     const std::string& footer, int buttonMode);
    // A dialog without a size gets half the screen's width, centred, a fifth of the screen down.
    void AddDialog(int id, Dialog* dialog);
    void AddDialog(Dialog* dialog);
    Dialog* GetDialog(int id);
    bool KillDialog(int id, bool removeWidget, bool deleteWidget);
    bool KillDialog(int id);
    bool KillDialog(Dialog* dialog);
    int GetDialogCount();
    // Called after a modal dialog was added and before one is taken off the base-modal stack.
    virtual void ModalOpen() {}
    virtual void ModalClose() {}
    // The dialogs' buttons: yes/OK (1000) becomes button id + 2000, no/cancel (1001) id + 3000.
    void DialogButtonPress(int dialogId, int buttonId) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void SetString(const std::string& id, const std::wstring& text);
    // Wide forms of the message boxes: the texts are converted to narrow ones.
    int MsgBox(const std::wstring& text, const std::wstring& caption, unsigned flags);
    void Popup(const std::wstring& text);
    // Around a system message box: leaves nothing of a full-screen picture in its way, then makes the loop
    // forget the time the box was up and the keys and buttons held when it came.
    void BeginPopup();
    void EndPopup();
    // Screensaver mode shows no boxes: their texts go to "ScrError.txt" with the time and tick count.
    void LogScreenSaverError(const std::string& text);

    // Debug keys, overlays, screenshots and the image dump (kit_app_debug.cpp).
    // The function keys of the debug set; true when the key was used up.
    virtual bool DebugKeyDown(int key);
    // The screen into the next free "_screenshots/image<n>.png" of the write folder.
    void TakeScreenshot();
    // Every image of the set into "_dump" with thumbnails and the index "imagelist.html".
    void DumpImages();
    void ShowVideoStats();
    // The text ShowVideoStats shows.
    std::string GetVideoStatsText();
    // The frame-rate measurement of the FPS overlay: counts one draw attempt and returns the value
    // shown (0 right after a restart, then frames per measured second).
    int CountFPSFrame();
    void RestartFPSMeasurement();
    // The overlay texts: "FPS: %d", the pointer position, the time left in a played demo.
    std::string GetFPSText();
    std::string GetDemoTimeText() const;
    // The draw step's overlays: render the FPS (or pointer) and demo-time images, then copy them onto
    // the screen image in its bottom right corner.
    void RenderOverlays();
    void DrawOverlayImages(Image* screen);

    // Screensaver mode, idle blanking and web pages (kit_app_screensaver.cpp).
    // The filter the window procedure runs first in screensaver mode; true: handled, return `result`. Pointer
    // moves count where the desktop has the pointer (Platform::GetDesktopCursorPos), not by their message's place.
    bool ScreenSaverWindowProc(intptr_t lParam, intptr_t& result, Platform::Window* window, uint32_t message,
                               uintptr_t wParam);
    // Polled by the draw step at most once a second: blanks while the user is idle (windowed only).
    void CheckIdleBlank(uint32_t now);
    // Whether the program lets the desktop's screensaver start when asked (the answer only the window in front
    // is asked for): once the loader's completion has been handled, in a window, outside screensaver mode.
    bool DesktopScreenSaverAllowed() const;
    // Whether the main window is in front: active and not minimised.
    bool WindowInFront() const;
    // Tells the desktop whether its screensaver may start, when that changed (as the window is made, as it is
    // activated, deactivated, minimised or restored, at the loader's completion and at every idle poll): held
    // off only while the window is in front and the program would refuse it.
    void UpdateDesktopScreenSaver();
    // Holds off or lets go the session bus's screensaver service (the service hears of changes only) and logs
    // what the service failed or left unanswered since the last call.
    void HoldSessionScreenSaver(bool hold);
    void LogSessionScreenSaverFailures(const std::vector<std::string>& failures);
    // Hands the address to the desktop's browser; the outcome is decided later by focus and timer.
    [[nodiscard]] bool OpenURL(const std::string& address, bool shutdownAfter = false);
    virtual void URLOpenSucceeded(const std::string& address);
    virtual void URLOpenFailed(const std::string& address);
    // The window procedure's part of the outcome: on WM_TIMER, and on WM_ACTIVATEAPP.
    void URLCheckTimer(uint32_t tick);
    void URLCheckActivateApp(bool active);

protected:
    // Where the applied volumes go: the music interface and the sound manager when they exist.
    virtual void ApplyMusicVolume(double volume);
    virtual void ApplySfxVolume(double volume);
    // Installs the application's services for the standard controls (fonts, loop step, dialog closing,
    // clipboard), and takes them back; the constructor's and the destructor's parts.
    void InstallWidgetServices();
    void RemoveWidgetServices();
    // Deletes every dialog still open (the destructor's part).
    void ReleaseDialogs();
    // Deletes the shared images and stops being the image host (the destructor's part).
    void ReleaseImageServices();
    // The display's recursive lock, or the application's own before there is a display.
    CritSect& DisplayCritSect() const;

    // The shell's share of a minimise or restore, of an activation change, and of the pointer leaving the
    // client area at (x, y); the same for live and replayed events.
    void ApplyMinimized(bool minimized);
    void ApplyActivation();
    void PointerLeft(int x, int y);
    // One replayed event, applied as the live one is.
    void DispatchDemoEvent(const DemoEvent& event);
    // The playback dialogs' controls (kit_app_demo.cpp).
    struct DemoControls;
    struct DemoControlsDeleter {
        void operator()(DemoControls* controls) const;
    };
    void CloseDemoControls();
    // Opens one playback dialog (closing the other) with the playback controls as its listener.
    Dialog* OpenDemoControlDialog(int id, const std::string& caption, const std::string& footer, int buttonMode,
                                  int width, int height);

private:
    // The application's state lives in the parts below, each served by one source file; callers reach it
    // through the operations and the parts' doors above.

    // What the crash hook leaves to the primary thread after a crash on another: SDL's own hide of the main
    // window (already withdrawn) and the cursor. Then the run is over: the thread stops there for good, and the
    // crash handler ends the process once its box is closed or the session ends.
    void HideAfterCrash();
    // WriteToRegistry with every value saved in one write of the settings file (kit_app_settings.cpp).
    void WriteSettingsOnce();
    // Sets a value in the settings store, making its key when missing; no demo records or replays it.
    [[nodiscard]] bool StoreValue(const std::string& name, uint32_t type, const void* data, uint32_t size);
    // Init's step once the one-copy check let this copy run: the stored mark of a run in progress, outside
    // screensaver mode.
    void MarkRunInProgress();
    // The shell's rows of the settings table (kit_app_settings.cpp), made by the constructor.
    void DescribeSettings();
    // RegistryRead and RegistryWrite as the settings table reaches the store.
    AppSettings::SStore SettingsStore();
    AppSettings mSettings;


    // The memory images and the shared images (kit_app_services.cpp).
    struct ImageCache {
        struct SharedImageEntry {
            SharedImage mShared;
            std::once_flag mLoaded;  // the image is made by the first lookup; others wait for it
        };
        using SharedImageKey = std::pair<std::string, std::string>;
        std::set<MemoryImage*> mMemoryImageSet;
        std::map<SharedImageKey, std::unique_ptr<SharedImageEntry>> mSharedImageMap;
        std::atomic<bool> mCleanSharedImages{false};
        mutable CritSect mImageCritSect;
        // Additive blending: entry i is min(i, 255).
        uint8_t mAdd8BitMaxTable[512];
    };

    AppIdentity mIdentity;
    ScreenSettings mScreen;
    LoopClock mClock;
    LoopTiming mLoop;
    AppRun mRun;
    WindowInput mInput;
    VolumeState mVolumes;
    LoadingThreadState mLoader;
    // Stamps its events with the clock's update count.
    DemoSession mDemo{mClock};
    DebugOverlays mOverlays;
    DesktopState mDesktop;
    ImageCache mImages;
    DialogRegistry mDialogs;

    // Owned parts: windows, display, media start-up, the single-instance lock, the widget manager and
    // what the shell asks of it (null: no widgets), resources, sound and music.
    Platform::Window* mHWnd = nullptr;
    Platform::Window* mInvisHWnd = nullptr;
    std::unique_ptr<DDInterface> mDDInterface;
    std::unique_ptr<Platform::MediaSubsystems> mMedia;
    std::unique_ptr<Platform::SingleInstance> mSingleInstance;
    std::unique_ptr<AppWidgetPort> mWidgetPort;
    std::shared_ptr<WidgetManager> mWidgetManager;
    std::shared_ptr<ResourceManager> mResourceManager;
    std::shared_ptr<SoundManager> mSoundManager;
    std::shared_ptr<MusicInterface> mMusicInterface;
    // The resource manager reaches the sound manager through this (made with the sound manager).
    std::shared_ptr<IResourceSounds> mResourceSounds;
    // The playback dialogs' controls (kit_app_demo.cpp).
    std::unique_ptr<DemoControls, DemoControlsDeleter> mDemoControls;

    // Creates the main window for the current mode and the display on first use.
    void CreateMainWindow();
    // Mouse messages of the input queue.
    void HandleMouseMessage(const Platform::Message& m);
    void CheckPointerInWindow();
};

}  // namespace Kit
