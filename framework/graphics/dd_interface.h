// The one display of the application: the display object, primary, secondary and draw surfaces, the
// clipper, the screen image, the pixel format with the blitters' lookup tables, the display geometry
// (draw buffer, mode, aspect, presentation rectangle) and the presenting of finished frames.
#pragma once

#include "space/foundation/base/kit_utils.h"
#include "framework/graphics/d3d_tester.h"
#include "framework/graphics/pixel_format.h"
#include "framework/graphics/value_types.h"
#include "platform/surface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Kit {

class DDImage;
class Image;
class D3DInterface;

// What the display takes from the application: the draw buffer it asks for and the presentation
// choices. The application hands a fresh value before each set-up and each present; without an
// application these defaults serve (800x600, 32 bits, no forced aspect, page flipping allowed, no
// vertical-sync wait, no 3D test).
struct DisplaySettings {
    int mWidth = 800;  // draw buffer, pixels
    int mHeight = 600;
    int mBitsPerPixel = 32;  // asked for the full-screen mode
    bool mForceWindowAspect = false;  // widen the window to mWindowAspectNum : mWindowAspectDen
    int mWindowAspectNum = 4;
    int mWindowAspectDen = 3;
    bool mStretch = false;  // stretch the draw buffer over a widened display instead of centring it
    bool mAllowPageFlip = true;
    bool mWaitForVSync = false;
    bool mSoftVSyncWait = false;  // the loop waits itself; the display presents at once
    bool mPopupShown = false;     // a system box is up: full screen presents by blitting, not flipping
    bool mRun3DTest = false;      // the application asks for 3D (automatically or by a test)
    bool mAutoEnable3D = false;   // 3D is switched on when the test passes without a warning
    int mMinVidMemory = 6;        // MiB the 3D test requires
    int mRecVidMemory = 14;       // MiB below which it warns
};

// True when the primary surface's blue mask is below its green mask and green below red; set each
// time the display creates a surface. The fixed 5-6-5, 5-5-5 and 8-8-8 blitter paths depend on it.
extern bool gDisplayRGBOrdered;

// The display's pixel format only (all zero until a display is set up).
class NativeDisplay {
public:
    NativeDisplay();
    virtual ~NativeDisplay();
    PixelFormat mPixelFormat;
};

class DDInterface : public NativeDisplay {
public:
    enum : int {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7,  // no text of its own: "RESULT_UNKNOWN"
    };

    explicit DDInterface(const DisplaySettings& settings = DisplaySettings());
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // Sets the display up for the window, windowed or full screen; may be called again to switch.
    [[nodiscard]] int Init(Platform::Window* window, bool windowed);
    static std::string ResultToString(int result);
    // Chooses the surface the screen image draws into: the video-memory secondary surface or the
    // system-memory draw surface.
    void SetVideoOnlyDraw(bool videoOnly);
    // Presents the draw buffer (or one rectangle of it); true on success.
    [[nodiscard]] bool Redraw(const Rect* rect = nullptr);
    Platform::HResult CreateSurface(const Platform::SurfaceDesc& desc, Platform::Surface** out);
    // False for success; for a failure keeps "call: result name" in the error text and returns true.
    [[nodiscard]] bool CheckDXError(Platform::HResult result, const char* callName);
    void AddDDImage(DDImage* image);
    void RemoveDDImage(DDImage* image);
    void Cleanup();
    // Runs the 3D capability test once when the application asks for 3D; true when it ran.
    bool Do3DTest(Platform::Window* window);

    // The application's display (null before the application made one).
    static DDInterface* GetAppDisplay();
    static void SetAppDisplay(DDInterface* display);

    // Pure helpers of the geometry and the tables.
    struct Ratio {
        int mNum = 1;
        int mDen = 1;
    };
    static Ratio ReducedRatio(int width, int height);
    // True when a is wider than b.
    static bool IsWider(const Ratio& a, const Ratio& b);
    static void MaskShiftAndBits(uint32_t mask, int32_t& shift, int32_t& bits);

    // What the application asked for at the last set-up or present (see DisplaySettings).
    const DisplaySettings& GetSettings() const { return mSettings; }
    void SetSettings(const DisplaySettings& settings) { mSettings = settings; }

    // Drawing goes through Direct3D; the application switches it before the next Init.
    bool Is3D() const { return mIs3D; }
    void Set3D(bool on) { mIs3D = on; }
    // The 3D back-end (made with the display; its device exists only while a 3D display is set up).
    D3DInterface* GetD3DInterface() const { return mD3DInterface.get(); }
    // The display's recursive lock: the image set, the surfaces and the presenting run under it.
    CritSect& GetCritSect() { return mCritSect; }

    Platform::DirectDraw* GetDirectDraw() const { return mDD.Get(); }
    Platform::Surface* GetPrimarySurface() const { return mPrimarySurface.Get(); }
    Platform::Surface* GetSecondarySurface() const { return mSecondarySurface.Get(); }
    Platform::Surface* GetDrawSurface() const { return mDrawSurface.Get(); }
    // Puts another surface in the draw surface's place and returns the one it held (a screenshot reads the
    // draw surface through an image of its own meanwhile).
    Platform::RefPtr<Platform::Surface> SwapDrawSurface(Platform::RefPtr<Platform::Surface> surface)
    {
        std::swap(surface, mDrawSurface);
        return surface;
    }
    // The image the widgets draw into, over the draw or the secondary surface (null before Init).
    DDImage* GetScreenImage() const { return mScreenImage; }
    // Whether the image is one of the two cursor-area images (never drawn as the screen).
    bool IsCursorAreaImage(const DDImage* image) const
    {
        return image != nullptr && (image == mOldCursorAreaImage || image == mNewCursorAreaImage);
    }
    const DDImage* GetOldCursorAreaImage() const { return mOldCursorAreaImage; }

    // The geometry chosen by Init (pixels): the draw buffer, the display (the mode in full screen, the
    // client size in a window), whether the display was widened beyond the draw buffer's aspect, and where
    // the draw buffer lands in the display.
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetDisplayWidth() const { return mDisplayWidth; }
    int GetDisplayHeight() const { return mDisplayHeight; }
    bool IsWidescreen() const { return mIsWidescreen; }
    const Rect& GetPresentationRect() const { return mPresentationRect; }
    // The refresh rate (Hz, 60 to 100) and the frame time (ms) taken from it; whether the measured rate was
    // unusable (the application then stops relying on vertical sync).
    int GetRefreshRate() const { return mRefreshRate; }
    int GetMillisecondsPerFrame() const { return mMillisecondsPerFrame; }
    bool IsVSyncBroken() const { return mVSyncBroken; }
    // Presents in a row whose wait for the beam failed (from 3 on the windowed present waits for the blank).
    int GetScanLineFailCount() const { return mScanLineFailCount; }
    // Set by the last Init that returned 0, cleared by the next Init.
    bool IsInitialized() const { return mInitialized; }
    Platform::Window* GetWindow() const { return mWindow; }
    bool IsWindowed() const { return mIsWindowed; }

    // The blitters' tables for the primary surface's masks (channel 0 red, 1 green, 2 blue): the additive
    // clamp table (2 x max + 1 entries, entry i = min(i, max)) and the alpha-scaled mask table (256 entries).
    const std::vector<int32_t>& GetAddTable(int channel) const;
    const uint32_t* GetConvTable(int channel) const;

    // The 3D test: whether it ran for this display and failed, the tester (null until it ran), what it needs
    // of the application, and the application's hook told when a run found results other than the cached.
    bool Tested3D() const { return mTested3D; }
    bool Failed3DTest() const { return m3DTestFailed; }
    D3DTester* Get3DTester() const { return m3DTester.get(); }
    // A tester with results of the caller's in place of a run (null: the test has not run).
    void Set3DTester(std::unique_ptr<D3DTester> tester) { m3DTester = std::move(tester); }
    D3DTestHooks& Get3DTestHooks() { return m3DTestHooks; }
    void SetTestResultsChanged(std::function<void()> hook) { mTestResultsChanged = std::move(hook); }

    // The last failure: "call: result name".
    const std::string& GetErrorString() const { return mErrorString; }

private:
    DisplaySettings mSettings;
    bool mIs3D = false;
    // The 3D back-end (made with the display; its device exists only while a 3D display is set up).
    std::unique_ptr<D3DInterface> mD3DInterface;
    CritSect mCritSect;
    Platform::RefPtr<Platform::DirectDraw> mDD;
    Platform::RefPtr<Platform::Surface> mPrimarySurface;
    Platform::RefPtr<Platform::Surface> mSecondarySurface;
    Platform::RefPtr<Platform::Surface> mDrawSurface;
    int mWidth = 0;
    int mHeight = 0;
    Ratio mAspect;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    Ratio mDesktopAspect;
    bool mIsWidescreen = false;  // aspect corrected: the display is wider than the draw buffer
    int mDisplayWidth = 0;
    int mDisplayHeight = 0;
    Ratio mDisplayAspect;
    // Results of Init for the application: where the draw buffer lands in the window or screen, and
    // whether the refresh rate was unusable (the application then stops relying on vertical sync).
    Rect mPresentationRect;
    bool mVSyncBroken = false;
    int mRequestedBitsPerPixel = 32;
    int mRefreshRate = 60;
    int mMillisecondsPerFrame = 16;
    int mScanLineFailCount = 0;
    // Additive clamp tables (2 x max + 1 entries, entry i = min(i, max)) and alpha-scaled masks.
    std::vector<int32_t> mRedAddTable;
    std::vector<int32_t> mGreenAddTable;
    std::vector<int32_t> mBlueAddTable;
    uint32_t mRedConvTable[256] = {};
    uint32_t mGreenConvTable[256] = {};
    uint32_t mBlueConvTable[256] = {};
    bool mInitialized = false;
    Platform::Window* mWindow = nullptr;
    bool mIsWindowed = true;
    DDImage* mScreenImage = nullptr;
    std::set<DDImage*> mDDImageSet;
    bool mVideoOnlyDraw = false;
    int mCursorWidth = 64;
    int mCursorHeight = 64;
    int mCursorX = 0;
    int mCursorY = 0;
    int mCursorOldX = 0;
    int mCursorOldY = 0;
    bool mHasOldCursorArea = false;
    Platform::RefPtr<Platform::Surface> mOldCursorArea;
    Platform::RefPtr<Platform::Surface> mNewCursorArea;
    DDImage* mOldCursorAreaImage = nullptr;
    DDImage* mNewCursorAreaImage = nullptr;
    bool mTested3D = false;      // the 3D test ran for this display
    bool m3DTestFailed = false;  // it reported a failure
    // The 3D test (made once, by the first Init that wants it) and what it needs of the application.
    std::unique_ptr<D3DTester> m3DTester;
    D3DTestHooks m3DTestHooks;
    // Told when a test run by Init found results other than the cached ones (the application's hook).
    std::function<void()> mTestResultsChanged;
    std::string mErrorString;

    void RebuildTables();
    // The overlay cursor: nothing sets a cursor image, so drawing only clears the saved flag.
    void DrawCursorTo(Platform::Surface* surface);
    void RestoreCursorArea();
    Platform::HResult PresentWindowed(const Platform::IntRect& dest, const Platform::IntRect& src, bool vsync);
};

}  // namespace Kit
