// The display: set-up for a window or full screen, pixel format and tables, surfaces and presenting.
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/stereo_output.h"

#include "framework/graphics/dd_image.h"
#include "framework/graphics/directx_errors.h"
#include "framework/graphics/graphics.h"
#include "platform/clock.h"
#include "space/foundation/base/log.h"

#include <algorithm>
#include <atomic>

namespace Kit {

// Set by CreateSurface from the primary's masks: true when blue sits in the lowest bits, then
// green, then red, as with 0x00FF0000, 0x0000FF00 and 0x000000FF.
bool gDisplayRGBOrdered = false;

namespace {

// Holds the display that GetAppDisplay returns. The release store and acquire load let a thread
// that sees the pointer also see the writes made before it was stored.
std::atomic<DDInterface*> gAppDisplay{nullptr};

using Platform::DD_OK;
using Platform::HResult;
using Platform::IntRect;

// Between two scan-line queries: 0.1 ms, short against a refresh line, and a step of virtual time in tests.
void PollPause() { Platform::GetClock().Sleep(100'000); }

// The drawing context's 3D flag: its destination is the draw surface of a display in 3D mode, which the 3D
// device draws (smooth stretches and blending then come from the device's filtering).
bool IsDrawnThrough3D(Image* image)
{
    // dynamic_cast yields null for images that are not DDImage, so those are never reported as 3D
    // destinations.
    const auto* ddImage = dynamic_cast<const DDImage*>(image);
    return ddImage != nullptr && ddImage->IsDrawSurface3D();
}

}  // namespace

NativeDisplay::NativeDisplay()
{
    // Masks, shifts, bit counts and depth all start at zero until Init reads the primary surface's
    // format.
    mPixelFormat = PixelFormat{{0, 0, 0, 0}, 0, 0, 0, 0, 0, 0};
}

NativeDisplay::~NativeDisplay() = default;

DDInterface* DDInterface::GetAppDisplay() { return gAppDisplay.load(std::memory_order_acquire); }
void DDInterface::SetAppDisplay(DDInterface* display) { gAppDisplay.store(display, std::memory_order_release); }

DDInterface::DDInterface(const DisplaySettings& settings)
    : mSettings(settings), mD3DInterface(std::make_unique<D3DInterface>())
{
    // The 3D side locks the same critical section as the display, so device work and presents do
    // not interleave.
    mD3DInterface->mCritSect = &mCritSect;
    // Installs the 3D-destination check as a global hook; each display constructed sets it to the
    // same function.
    gImageIs3DDestination = &IsDrawnThrough3D;
}

DDInterface::~DDInterface()
{
    // Cleanup takes the critical section itself; the lock below covers only the walk over the
    // image set.
    Cleanup();
    AutoCrit lock(mCritSect);
    // Images that outlive the display must not reach back into it.
    for (DDImage* image : mDDImageSet)
        image->mDDInterface = nullptr;
    mDDImageSet.clear();
    // Clears the app display only while it still points here, so a different display registered
    // meanwhile stays.
    if (GetAppDisplay() == this)
        SetAppDisplay(nullptr);
}

// Euclid's algorithm divides both sides by their greatest common divisor: for 1920x1080 the
// remainders end at 120, giving 16:9. A zero height returns 1:0, which IsWider treats as never
// wider.
DDInterface::Ratio DDInterface::ReducedRatio(int width, int height)
{
    if (height == 0)
        return {1, 0};
    int a = width;
    int b = height;
    while (b != 0) {
        int t = a % b;
        a = b;
        b = t;
    }
    if (a == 0)
        return {1, 0};
    return {width / a, height / a};
}

bool DDInterface::IsWider(const Ratio& a, const Ratio& b)
{
    // A zero denominator makes neither comparison meaningful: such a ratio is never wider.
    if (a.mDen == 0 || b.mDen == 0)
        return false;
    // Compares the two ratios through integer division, in both directions so that one truncation
    // cannot hide a difference. For a=16:9 and b=4:3, 4*9/3=12 is under 16, so the result is true.
    // For a=5:4 and b=4:3, 4*4/3=5 is not under 5 and 4 is not under 5*3/4=3, so the result is
    // false.
    return b.mNum * a.mDen / b.mDen < a.mNum || b.mNum < a.mNum * b.mDen / a.mDen;
}

void DDInterface::MaskShiftAndBits(uint32_t mask, int32_t& shift, int32_t& bits)
{
    shift = 0;
    bits = 0;
    // The early return matters: the loop below would never end on a zero mask.
    if (mask == 0)
        return;
    // shift becomes the index of the lowest set bit.
    while (!((mask >> shift) & 1u))
        ++shift;
    // bits is the span from the lowest to the highest set bit, not a count of set bits. For
    // 0xF800, shift is 11; mask>>15 is still 1 but mask>>16 is 0, so bits is 5.
    for (int k = 1; k <= 32 && shift + k - 1 < 32; ++k)
        if ((mask >> (shift + k - 1)) != 0)
            bits = k;
}

std::string DDInterface::ResultToString(int result)
{
    // Any value without a case here becomes RESULT_UNKNOWN.
    switch (result) {
    case RESULT_OK: return "RESULT_OK";
    case RESULT_FAIL: return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
    default: return "RESULT_UNKNOWN";
    }
}

// Returns true on failure, so callers write "if (CheckDXError(...)) return ...". Success leaves
// mErrorString as it was.
bool DDInterface::CheckDXError(HResult result, const char* callName)
{
    if (result == DD_OK)
        return false;
    mErrorString = StrFormat("%s: %s", callName, GetDirectXErrorString(result).c_str());
    return true;
}

void DDInterface::AddDDImage(DDImage* image)
{
    AutoCrit lock(mCritSect);
    // The set is walked under the same lock by the destructor, which detaches every image still in
    // it.
    mDDImageSet.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image)
{
    AutoCrit lock(mCritSect);
    mDDImageSet.erase(image);
}

HResult DDInterface::CreateSurface(const Platform::SurfaceDesc& desc, Platform::Surface** out)
{
    AutoCrit lock(mCritSect);
    if (!mDD)
        return Platform::DDERR_INVALIDOBJECT;
    HResult result = mDD->CreateSurface(desc, out);
    if (result != DD_OK)
        return result;
    // The primary's format decides the blitter paths; a depth other than 16 or 32 refuses every surface.
    Platform::PixelFormat primary = mPrimarySurface ? mPrimarySurface->GetPixelFormat() : (*out)->GetPixelFormat();
    gDisplayRGBOrdered = primary.mBlueMask < primary.mGreenMask && primary.mGreenMask < primary.mRedMask;
    if (primary.mBitsPerPixel != 16 && primary.mBitsPerPixel != 32) {
        (*out)->Release();
        *out = nullptr;
        return Platform::DDERR_INVALIDPIXELFORMAT;
    }
    return result;
}

const std::vector<int32_t>& DDInterface::GetAddTable(int channel) const
{
    // Channel 0 is red and 1 is green; any other value selects blue.
    return channel == 0 ? mRedAddTable : channel == 1 ? mGreenAddTable : mBlueAddTable;
}

const uint32_t* DDInterface::GetConvTable(int channel) const
{
    return channel == 0 ? mRedConvTable : channel == 1 ? mGreenConvTable : mBlueConvTable;
}

void DDInterface::RebuildTables()
{
    const PixelFormat& f = mPixelFormat;
    // Each add table saturates a sum of two channel values: index i in 0..2*max holds min(i, max).
    // For 5 bits, max is 31, the table has 63 entries and table[40] is 31.
    auto addTable = [](std::vector<int32_t>& table, int bits) {
        // The cap at 31 bits keeps 1 << bits from overflowing int.
        int32_t max = bits >= 31 ? 0x7FFFFFFF : (1 << bits) - 1;
        table.resize(static_cast<size_t>(2 * static_cast<int64_t>(max) + 1));
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = std::min<int32_t>(static_cast<int32_t>(i), max);
    };
    addTable(mRedAddTable, f.mRedBits);
    addTable(mGreenAddTable, f.mGreenBits);
    addTable(mBlueAddTable, f.mBlueBits);
    // Conversion tables scale an 8-bit level into the channel's field in place. With red mask
    // 0xF800 and a=128, 128*0xF800/255 is 0x7C7C; masking leaves 0x7800, level 15 of 31. a=255
    // gives the whole mask.
    for (uint32_t a = 0; a < 256; ++a) {
        mRedConvTable[a] = ((a * f.mRedMask) / 255u) & f.mRedMask;
        mGreenConvTable[a] = ((a * f.mGreenMask) / 255u) & f.mGreenMask;
        mBlueConvTable[a] = ((a * f.mBlueMask) / 255u) & f.mBlueMask;
    }
}

void DDInterface::Cleanup()
{
    AutoCrit lock(mCritSect);
    // Cleared first, so Redraw, which checks it under the same lock, refuses to present while
    // surfaces are torn down.
    mInitialized = false;
    if (mD3DInterface)
        mD3DInterface->Cleanup();
    // Images go before the surfaces they wrap, and surfaces before the DirectDraw object that
    // created them.
    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    mOldCursorArea.Reset();
    mNewCursorArea.Reset();
    delete mScreenImage;
    mScreenImage = nullptr;
    mDrawSurface.Reset();
    mSecondarySurface.Reset();
    mPrimarySurface.Reset();
    // Leaving exclusive mode before the object is released hands the screen back to the desktop
    // after full screen.
    if (mDD && mWindow)
        mDD->SetCooperativeLevel(mWindow, Platform::DDSCL_NORMAL);
    mDD.Reset();
}

// Runs the tester at most once per display, because the kept tester makes later calls return
// false. Returns true only when a test ran in this call.
bool DDInterface::Do3DTest(Platform::Window* window)
{
    if (m3DTester)
        return false;
    if (!mSettings.mRun3DTest && !mSettings.mAutoEnable3D)
        return false;
    m3DTester = std::make_unique<D3DTester>();
    m3DTester->mMinVidMemory = mSettings.mMinVidMemory;
    m3DTester->mRecVidMemory = mSettings.mRecVidMemory;
    m3DTester->mHooks = m3DTestHooks;
    m3DTester->RunTest(mDD.Get(), window);
    const bool failed = !m3DTester->mFailureReason.empty();
    const bool warned = !m3DTester->mWarning.empty();
    // mIs3D is switched on only by auto-enable with neither failure nor warning. It is forced off
    // on failure, or on a warning with mResultsChanged set; otherwise it keeps its previous value.
    if (mSettings.mAutoEnable3D && !failed && !warned)
        mIs3D = true;
    if (failed || (m3DTester->mResultsChanged && warned))
        mIs3D = false;
    mTested3D = true;
    m3DTestFailed = failed;
    return true;
}

int DDInterface::Init(Platform::Window* window, bool windowed)
{
    AutoCrit lock(mCritSect);
    mInitialized = false;
    // A repeated Init tears down the previous mode's images, surfaces and object before building
    // new ones.
    Cleanup();

    if (CheckDXError(Platform::DirectDraw::Create(mDD.Put()), "DirectDrawCreateEx"))
        return RESULT_DD_CREATE_FAIL;
    // The callback fires only for a test run in this call that reported changed results.
    if (Do3DTest(window) && m3DTester->mResultsChanged && mTestResultsChanged)
        mTestResultsChanged();

    mWindow = window;
    mWidth = mSettings.mWidth;
    mHeight = mSettings.mHeight;
    mAspect = ReducedRatio(mWidth, mHeight);
    Platform::IntPoint screen = Platform::GetScreenSize();
    mDesktopWidth = screen.x;
    mDesktopHeight = screen.y;
    mDesktopAspect = ReducedRatio(mDesktopWidth, mDesktopHeight);
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    // The presentation rect is where the draw buffer lands in the client area; by default it is
    // the whole buffer at the origin.
    mPresentationRect = Rect(0, 0, mWidth, mHeight);
    // Set again below only where this mode widens the picture: a former mode's widening does not stay.
    mIsWidescreen = false;
    mVSyncBroken = false;
    mRequestedBitsPerPixel = mSettings.mBitsPerPixel;
    mIsWindowed = windowed;
    mHasOldCursorArea = false;
    LogLine("Application requests %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mWidth),
            static_cast<unsigned long>(mHeight), mAspect.mNum, mAspect.mDen);

    Platform::RefPtr<Platform::Clipper> clipper;
    if (windowed) {
        Ratio forced = ReducedRatio(mSettings.mWindowAspectNum, mSettings.mWindowAspectDen);
        LogLine("Hack aspect is                   [%2d:%2d]\n", forced.mNum, forced.mDen);
        // Only a forced aspect wider than the requested one widens the window. With 800x600 and a
        // forced 16:9, IsWider(16:9, 4:3) holds and mDisplayWidth becomes 16*600/9 = 1066.
        if (mSettings.mForceWindowAspect && IsWider(forced, mAspect) && window) {
            mIsWidescreen = true;
            mDisplayHeight = mHeight;
            mDisplayWidth = forced.mNum * mHeight / forced.mDen;
            mDisplayAspect = forced;
            // Widen the window around its old client area.
            Platform::IntPoint origin = window->ClientToScreen({0, 0});
            // Centres the window on its old client area: left moves by (1066-800)/2 = 133, and top
            // does not move because the height is unchanged. Both are clamped at zero.
            int left = origin.x - (mDisplayWidth - mWidth) / 2;
            int top = origin.y - (mDisplayHeight - mHeight) / 2;
            window->Move(std::max(left, 0), std::max(top, 0), mDisplayWidth, mDisplayHeight);
            // With stretch, the draw buffer itself becomes 1066x600. Without it, the 800-wide
            // buffer sits at x=133 inside the wider window.
            if (mSettings.mStretch) {
                mWidth = mDisplayWidth;
                mHeight = mDisplayHeight;
                mAspect = mDisplayAspect;
                mPresentationRect = Rect(0, 0, mDisplayWidth, mDisplayHeight);
            } else {
                mPresentationRect = Rect((mDisplayWidth - mWidth) / 2, 0, mWidth, mHeight);
            }
        }
        LogLine("Window is            %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mDisplayWidth),
                static_cast<unsigned long>(mDisplayHeight), mDisplayAspect.mNum, mDisplayAspect.mDen);
        mDD->SetCooperativeLevel(window, Platform::DDSCL_NORMAL);

        Platform::SurfaceDesc primary;
        primary.caps = Platform::DDSCAPS_PRIMARYSURFACE | (mIs3D ? uint32_t{Platform::DDSCAPS_3DDEVICE} : 0u);
        // mPrimarySurface is still empty here, so CreateSurface takes gDisplayRGBOrdered from this
        // new primary.
        HResult r = CreateSurface(primary, mPrimarySurface.Put());
        if (r == Platform::DDERR_INVALIDPIXELFORMAT)
            return RESULT_INVALID_COLORDEPTH;
        if (CheckDXError(r, "CreateSurface Windowed Primary"))
            return RESULT_SURFACE_FAIL;

        Platform::SurfaceDesc draw;
        // In 3D, the draw surface lives in video memory that the device can target; in 2D it stays
        // in system memory.
        draw.caps = mIs3D ? (Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_3DDEVICE | Platform::DDSCAPS_VIDEOMEMORY)
                          : (Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_SYSTEMMEMORY);
        draw.width = mWidth;
        draw.height = mHeight;
        if (CheckDXError(CreateSurface(draw, mDrawSurface.Put()), "CreateSurface Windowed DrawSurface"))
            return RESULT_SURFACE_FAIL;
        if (CheckDXError(mDD->CreateClipper(clipper.Put()), "CreateClipper Windowed"))
            return RESULT_FAIL;
        // A clipper bound to the window keeps blits to the primary inside the window. If binding
        // fails, the primary is left without one.
        if (clipper->SetHWnd(window) == DD_OK)
            mPrimarySurface->SetClipper(clipper);
    } else {
        LogLine("Desktop is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mDesktopWidth),
                static_cast<unsigned long>(mDesktopHeight), mDesktopAspect.mNum, mDesktopAspect.mDen);
        // The full-screen window shows the display mode letterboxed into the desktop, aspect kept, and maps
        // the pointer back through the same rectangle (platform/window.h): the mode is the draw buffer's size
        // in 2D and 3D alike, so both paths place, scale and hit-test the picture the same way.
        LogLine("Display is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mDisplayWidth),
                static_cast<unsigned long>(mDisplayHeight), mDisplayAspect.mNum, mDisplayAspect.mDen);
        if (CheckDXError(mDD->SetCooperativeLevel(window, Platform::DDSCL_EXCLUSIVE | Platform::DDSCL_FULLSCREEN),
                         "SetCooperativeLevel FullScreen"))
            return RESULT_EXCLUSIVE_FAIL;
        // In full screen the mode is the requested size, since no widening applies on this path.
        if (CheckDXError(mDD->SetDisplayMode(mDisplayWidth, mDisplayHeight, mRequestedBitsPerPixel),
                         "SetDisplayMode FullScreen"))
            return RESULT_DISPCHANGE_FAIL;
        Platform::SurfaceDesc primary;
        // Creates a complex flipping primary with one back buffer. GetAttachedSurface below
        // fetches that back buffer as mSecondarySurface, which Redraw fills before each Flip.
        primary.caps = Platform::DDSCAPS_PRIMARYSURFACE | Platform::DDSCAPS_FLIP | Platform::DDSCAPS_COMPLEX |
                       (mIs3D ? uint32_t{Platform::DDSCAPS_3DDEVICE} : 0u);
        primary.backBufferCount = 1;
        if (CheckDXError(CreateSurface(primary, mPrimarySurface.Put()), "CreateSurface FullScreen Primary"))
            return RESULT_SURFACE_FAIL;
        if (CheckDXError(mPrimarySurface->GetAttachedSurface(mSecondarySurface.Put()), "GetAttachedSurface"))
            return RESULT_SURFACE_FAIL;
        Platform::SurfaceDesc draw;
        draw.caps = mIs3D ? (Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_3DDEVICE | Platform::DDSCAPS_VIDEOMEMORY)
                          : (Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_SYSTEMMEMORY);
        draw.width = mWidth;
        draw.height = mHeight;
        if (CheckDXError(CreateSurface(draw, mDrawSurface.Put()), "CreateSurface FullScreen DrawSurface"))
            return RESULT_SURFACE_FAIL;
        if (CheckDXError(mDD->CreateClipper(clipper.Put()), "CreateClipper FullScreen"))
            return RESULT_FAIL;
        if (clipper->SetHWnd(window) == DD_OK)
            mPrimarySurface->SetClipper(clipper);
        // Without page flipping, the GDI surface stays in front and Redraw blits straight to the
        // primary.
        if (!mSettings.mAllowPageFlip)
            mDD->FlipToGDISurface();
    }
    LogLine("Draw buffer is       %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(mWidth),
            static_cast<unsigned long>(mHeight), mAspect.mNum, mAspect.mDen);

    uint32_t hz = 0;
    HResult fr = mDD->GetMonitorFrequency(&hz);
    int rate = static_cast<int>(hz);
    // A failed query or a rate below 60 falls back to 60, and a rate above 100 to 100; either case
    // sets mVSyncBroken. mMillisecondsPerFrame is then the integer 1000/rate, 16 at 60 Hz and 10
    // at 100 Hz.
    if (fr != DD_OK || rate < 60 || rate > 100) {
        rate = (fr != DD_OK || rate < 60) ? 60 : 100;
        mVSyncBroken = true;
    }
    mRefreshRate = rate;
    mMillisecondsPerFrame = 1000 / rate;

    Platform::SurfaceDesc cursor;
    cursor.caps = Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_SYSTEMMEMORY;
    cursor.width = mCursorWidth;
    cursor.height = mCursorHeight;
    // Two system-memory surfaces of cursor size are created, each wrapped in a DDImage below.
    if (CheckDXError(CreateSurface(cursor, mOldCursorArea.Put()), "CreateSurface OldCursorArea"))
        return RESULT_SURFACE_FAIL;
    if (CheckDXError(CreateSurface(cursor, mNewCursorArea.Put()), "CreateSurface NewCursorArea"))
        return RESULT_SURFACE_FAIL;
    mOldCursorAreaImage = new DDImage(this);
    mOldCursorAreaImage->SetSurface(mOldCursorArea);
    mNewCursorAreaImage = new DDImage(this);
    mNewCursorAreaImage->SetSurface(mNewCursorArea);

    const Platform::PixelFormat primaryFormat = mPrimarySurface->GetPixelFormat();
    if (primaryFormat.mBitsPerPixel != 16 && primaryFormat.mBitsPerPixel != 32)
        return RESULT_INVALID_COLORDEPTH;
    PixelFormat& f = mPixelFormat;
    f.mBitsPerPixel = primaryFormat.mBitsPerPixel;
    f.mRedMask = primaryFormat.mRedMask;
    f.mGreenMask = primaryFormat.mGreenMask;
    f.mBlueMask = primaryFormat.mBlueMask;
    // The shifts and widths come from the masks. For 5-6-5, red gets shift 11 and 5 bits, green
    // shift 5 and 6 bits, and blue shift 0 and 5 bits.
    MaskShiftAndBits(f.mRedMask, f.mRedShift, f.mRedBits);
    MaskShiftAndBits(f.mGreenMask, f.mGreenShift, f.mGreenBits);
    MaskShiftAndBits(f.mBlueMask, f.mBlueShift, f.mBlueBits);
    // The tables depend on the masks and bit counts just set, so every Init rebuilds them.
    RebuildTables();

    // This must follow surface creation: it reads mSecondarySurface and mDrawSurface to build the
    // screen image. In windowed mode, it also creates the secondary surface.
    SetVideoOnlyDraw(mVideoOnlyDraw);
    if (mIs3D) {
        gD3DErrorText.clear();
        mD3DInterface->mWindow = window;
        mD3DInterface->mWidth = mWidth;
        mD3DInterface->mHeight = mHeight;
        // The 3D side gets its own reference to the same draw surface, so it renders into the
        // buffer that Redraw presents.
        mD3DInterface->mDrawSurface = Platform::RefPtr<Platform::Surface>::Share(mDrawSurface.Get());
        mD3DInterface->mIsWindowed = windowed;
        if (!mD3DInterface->InitDevice()) {
            // gD3DErrorText was cleared above, so this message holds only the text from this
            // device init.
            mErrorString = "3D init error: " + gD3DErrorText;
            return RESULT_3D_FAIL;
        }
    }
    // Set last, so every early return above leaves mInitialized false, and Redraw presents nothing
    // until it is true.
    mInitialized = true;
    return RESULT_OK;
}

void DDInterface::SetVideoOnlyDraw(bool videoOnly)
{
    AutoCrit lock(mCritSect);
    mVideoOnlyDraw = videoOnly;
    // After Init, full screen already holds the back buffer here, so this path runs in windowed
    // mode. A video-memory surface is tried whatever videoOnly is, and a failed attempt turns
    // video-only drawing off.
    if (!mSecondarySurface && mDD) {
        Platform::SurfaceDesc desc;
        desc.caps = Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_VIDEOMEMORY;
        desc.width = mWidth;
        desc.height = mHeight;
        if (CreateSurface(desc, mSecondarySurface.Put()) != DD_OK) {
            mSecondarySurface.Reset();
            mVideoOnlyDraw = false;
        }
    }
    // The screen image is rebuilt on every call, so it always wraps the surface that the current
    // mode draws into.
    delete mScreenImage;
    mScreenImage = new DDImage(this);
    mScreenImage->SetSurface(mVideoOnlyDraw ? mSecondarySurface : mDrawSurface);
    // The image is marked no-lock and video-memory exactly when it wraps the secondary surface.
    mScreenImage->mNoLock = mVideoOnlyDraw;
    mScreenImage->mVideoMemory = mVideoOnlyDraw;
}

void DDInterface::DrawCursorTo(Platform::Surface*)
{
    // Nothing in this system sets a cursor image: there is no background to save.
    mHasOldCursorArea = false;
}

void DDInterface::RestoreCursorArea()
{
    if (!mHasOldCursorArea)
        return;
}

HResult DDInterface::PresentWindowed(const IntRect& dest, const IntRect& src, bool vsync)
{
    Platform::BltFx fx;
    // A widescreen present scales the source into a destination of another size; the flag asks the
    // blitter for arithmetic stretching along y.
    if (mIsWidescreen)
        fx.fxFlags |= Platform::DDBLTFX_ARITHSTRETCHY;
    uint32_t flags = Platform::DDBLT_WAIT | Platform::DDBLT_DDFX;
    if (!vsync)
        return mPrimarySurface->Blt(&dest, mDrawSurface, &src, flags, &fx);

    // Split present: wait until the beam has passed the split line, then until it has left the window, and
    // copy the frame then, so that the copy does not meet the beam. A blit into the window shows the window's
    // whole picture at once, so the frame goes in one piece: a top half copied first would be shown over the
    // previous frame's bottom half. Each wait is bounded; after three missed frames the present waits for the
    // vertical blank instead.
    int halfHeight = mSettings.mHeight / 2;
    int split = dest.top + halfHeight;
    HResult result = DD_OK;
    bool done = false;
    if (mScanLineFailCount < 3) {
        uint32_t start = Platform::TickCount();
        // The beam must first be seen above the split, so a beam already below it at entry waits
        // for the next frame rather than triggering a blit at once.
        bool seenAbove = false;
        while (Platform::TickCount() - start < 200) {
            uint32_t line = 0;
            HResult r = mDD->GetScanLine(&line);
            bool inBlank = r == Platform::DDERR_VERTICALBLANKINPROGRESS;
            // A query error other than vertical blank ends the wait, and the frame counts as
            // missed.
            if (r != DD_OK && !inBlank)
                break;
            if (!inBlank && split - static_cast<int>(line) > 0 && static_cast<int>(line) < mDesktopHeight)
                seenAbove = true;
            if (seenAbove && (inBlank || static_cast<int>(line) >= split)) {
                mScanLineFailCount = 0;
                // firstLine is the beam's position when the split was passed; a later line below
                // it means the beam has wrapped to the top.
                uint32_t firstLine = inBlank ? 0 : line;
                uint32_t start2 = Platform::TickCount();
                // The second wait is bounded like the first.
                while (Platform::TickCount() - start2 < 200) {
                    uint32_t l2 = 0;
                    HResult r2 = mDD->GetScanLine(&l2);
                    // A failed query in this wait just polls again until the time bound runs out.
                    if (r2 != DD_OK && r2 != Platform::DDERR_VERTICALBLANKINPROGRESS)
                        continue;
                    // The second wait ends at a vertical blank, at a wrap, or once the beam is
                    // past the destination's bottom edge.
                    if (r2 == Platform::DDERR_VERTICALBLANKINPROGRESS || l2 < firstLine ||
                        static_cast<int>(l2) >= dest.top + (dest.bottom - dest.top))
                        break;
                    PollPause();
                }
                result = mPrimarySurface->Blt(&dest, mDrawSurface, &src, flags, &fx);
                done = true;
                break;
            }
            PollPause();
        }
        // Only a wait that never found the split counts as a miss. A successful split resets the
        // count, and at 3 the scan-line path is skipped.
        if (!done)
            ++mScanLineFailCount;
    }
    if (!done) {
        mDD->WaitForVerticalBlank(Platform::DDWAITVB_BLOCKBEGIN);
        result = mPrimarySurface->Blt(&dest, mDrawSurface, &src, flags, &fx);
    }
    return result;
}

bool DDInterface::Redraw(const Rect* rect)
{
    AutoCrit lock(mCritSect);
    // There is nothing to present before a successful Init or after Cleanup.
    if (!mInitialized || !mPrimarySurface || !mDrawSurface)
        return false;
    if (mIs3D) {
        // A device call failed during the frame: back to 2D for good.
        if (!gD3DErrorText.empty()) {
            mIs3D = false;
            return false;
        }
        // Ends the 3D scene so the draw surface holds the finished frame before it is copied.
        mD3DInterface->CloseScene();
    }
    IntRect dest;
    IntRect src;
    // A partial rect is copied one to one. In widescreen the whole buffer is always presented,
    // because there the source and destination rectangles differ.
    if (rect && !mIsWidescreen) {
        dest = src = {rect->mX, rect->mY, rect->mX + rect->mWidth, rect->mY + rect->mHeight};
    } else {
        dest = {mPresentationRect.mX, mPresentationRect.mY, mPresentationRect.mX + mPresentationRect.mWidth,
                mPresentationRect.mY + mPresentationRect.mHeight};
        src = {0, 0, mWidth, mHeight};
    }
    // Blits to the primary take screen coordinates, so the client origin is added.
    if (mWindow) {
        Platform::IntPoint origin = mWindow->ClientToScreen({0, 0});
        dest.left += origin.x;
        dest.right += origin.x;
        dest.top += origin.y;
        dest.bottom += origin.y;
    }
    Platform::SurfaceLock l;
    // The lock, released at once, makes the present wait until the draw surface can be locked.
    if (mDrawSurface->Lock(nullptr, l, Platform::DDLOCK_READONLY | Platform::DDLOCK_WAIT) == DD_OK)
        mDrawSurface->Unlock();

    // With a soft vsync wait set, the present itself never waits for the beam.
    bool vsync = mSettings.mWaitForVSync && !mSettings.mSoftVSyncWait;
    HResult result;
    const char* call;
    if (mIsWindowed) {
        mCursorOldX = mCursorX;
        mCursorOldY = mCursorY;
        if (!mVideoOnlyDraw) {
            DrawCursorTo(mDrawSurface);
            result = PresentWindowed(dest, src, vsync);
            RestoreCursorArea();
        } else {
            // In video-only mode the frame is already in the secondary surface, so a plain
            // vertical-blank wait replaces the split present.
            if (vsync)
                mDD->WaitForVerticalBlank(Platform::DDWAITVB_BLOCKBEGIN);
            DrawCursorTo(mSecondarySurface);
            result = mPrimarySurface->Blt(&dest, mSecondarySurface, &src, Platform::DDBLT_WAIT, nullptr);
        }
        call = "Redraw Windowed";
    } else if (!mSettings.mPopupShown && mSettings.mAllowPageFlip) {
        if (!mVideoOnlyDraw)
            mSecondarySurface->Blt(&dest, mDrawSurface, &src, Platform::DDBLT_WAIT, nullptr);
        mCursorOldX = mCursorX;
        mCursorOldY = mCursorY;
        DrawCursorTo(mSecondarySurface);
        result = mPrimarySurface->Flip(Platform::DDFLIP_WAIT);
        call = "Redraw FullScreen Flip";
    } else {
        // With a popup shown or flipping disabled, the GDI surface is in front, so the frame is
        // blitted straight onto the primary.
        result = mPrimarySurface->Blt(&dest, mDrawSurface, &src, Platform::DDBLT_WAIT, nullptr);
        call = "Redraw FullScreen Blt";
    }
    // The stereo driver shows the presented frame to the eye it was drawn for.
    if (gStereoActive && gStereoHandle != -1 && gStereoSetLR)
        gStereoSetLR(gStereoHandle, gStereoEye);
    // On failure, mErrorString names the present path that failed.
    bool ok = !CheckDXError(result, call);
    return ok;
}

}  // namespace Kit
