// Memory surfaces, blits, flips and presentation of the primary surface through SDL.
#include "platform/surface.h"
#include "platform/surface_test_hooks.h"

#include "platform/clock.h"
#include "platform/sdl_video.h"
#include "platform/simd_switch.h"
#include "platform/window_internal.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace Platform {

namespace {

DisplayBackend gBackend;
DisplayCounters gCounters;
std::mutex gCaptureLock;
bool gCapture = false;
int gCaptureWidth = 0;
int gCaptureHeight = 0;
std::vector<uint32_t> gCaptureFrame;

// What a window shows: its renderer (SDL's software one) and its streaming texture (XRGB8888, as big as the presented frame), into
// which every present converts the frame once. A windowed primary surface also has a frame (client size,
// primary format) that blits landing on part of the window compose into; a plain blit over the whole client
// area goes straight to the texture instead, and the frame then takes that blit's source in only when a
// later partial blit needs the rest of the picture.
struct Presenter {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    std::vector<uint8_t> frame;  // empty until a partial blit needs it
    int frameWidth = 0;
    int frameHeight = 0;
    int32_t framePitch = 0;
    PixelFormat frameFormat;
    // The last whole-area blit's source while `frame` does not hold the shown picture: the surface, and where
    // its first shown pixel is and how far apart its rows are.
    const Surface* shownSource = nullptr;
    const uint8_t* shownPixels = nullptr;
    int32_t shownPitch = 0;
};

std::map<Window*, Presenter>& Presenters()
{
    static auto* map = new std::map<Window*, Presenter>;
    return *map;
}

void DropPresenter(Window* w)
{
    auto& m = Presenters();
    auto it = m.find(w);
    if (it == m.end())
        return;
    if (it->second.texture)
        SDL_DestroyTexture(it->second.texture);
    if (it->second.renderer)
        SDL_DestroyRenderer(it->second.renderer);
    m.erase(it);
}

// Makes the windowed primary's frame hold the picture shown so far: the whole-area blit's source as it is
// now (the same pixels unless it was drawn on since), or black at first.
void PrepareFrame(Presenter& p)
{
    if (p.frame.empty())
        p.frame.assign(static_cast<size_t>(p.framePitch) * static_cast<size_t>(p.frameHeight), 0);
    if (!p.shownSource)
        return;
    for (int y = 0; y < p.frameHeight; ++y)
        std::memcpy(p.frame.data() + static_cast<ptrdiff_t>(y) * p.framePitch,
                    p.shownPixels + static_cast<ptrdiff_t>(y) * p.shownPitch, static_cast<size_t>(p.framePitch));
    p.shownSource = nullptr;
}

// Before a surface's pixels go or move, the frames that still show them take them in.
void ReleaseShownSource(const Surface* s)
{
    for (auto& [window, presenter] : Presenters())
        if (presenter.shownSource == s)
            PrepareFrame(presenter);
}

Presenter& PresenterFor(Window* w)
{
    static bool hooked = false;
    if (!hooked) {
        WindowAccess::AddDestroyHook(DropPresenter);
        hooked = true;
    }
    return Presenters()[w];
}

int BytesPerPixel(const PixelFormat& f) { return (f.mBitsPerPixel + 7) / 8; }

uint32_t ReadPixel(const uint8_t* p, int bpp)
{
    switch (bpp) {
    case 1: return p[0];
    case 2: return static_cast<uint32_t>(p[0] | (p[1] << 8));
    case 3: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    default: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<uint32_t>(p[3]) << 24);
    }
}

void WritePixel(uint8_t* p, int bpp, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    if (bpp > 1)
        p[1] = static_cast<uint8_t>(v >> 8);
    if (bpp > 2)
        p[2] = static_cast<uint8_t>(v >> 16);
    if (bpp > 3)
        p[3] = static_cast<uint8_t>(v >> 24);
}

// Where a channel sits in a pixel: the lowest bit of its mask and the length of the run of ones from there.
struct ChannelPlace {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

ChannelPlace PlaceOf(uint32_t mask)
{
    ChannelPlace c;
    c.mask = mask;
    if (!mask)
        return c;
    while (!((mask >> c.shift) & 1))
        ++c.shift;
    while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1))
        ++c.bits;
    return c;
}

// One channel of a pixel widened to 8 bits (top bits repeated into the low ones).
uint32_t Channel8(uint32_t pixel, const ChannelPlace& c)
{
    if (!c.mask)
        return 0;
    uint32_t v = (pixel & c.mask) >> c.shift;
    if (c.bits >= 8)
        return v >> (c.bits - 8);
    uint32_t out = v << (8 - c.bits);
    for (int have = c.bits; have < 8; have += c.bits)
        out |= v << (8 - c.bits) >> have;
    return out & 0xFF;
}

// The opaque 0xAARRGGBB value of every 16-bit pixel of a format, made once per format and thread: a frame
// then costs one look-up per pixel (256 KiB, kept in the cache over a frame) instead of three channel widenings.
const std::vector<uint32_t>& ArgbOf16(const PixelFormat& f)
{
    thread_local std::vector<uint32_t> table;
    thread_local PixelFormat tableFormat;
    if (table.empty() || !(tableFormat == f)) {
        const ChannelPlace r = PlaceOf(f.mRedMask), g = PlaceOf(f.mGreenMask), b = PlaceOf(f.mBlueMask);
        table.resize(65536);
        for (uint32_t v = 0; v < 65536; ++v)
            table[v] = 0xFF000000u | (Channel8(v, r) << 16) | (Channel8(v, g) << 8) | Channel8(v, b);
        tableFormat = f;
    }
    return table;
}

// One row of 5-6-5 pixels widened as Channel8 does (top bits repeated into the low ones), in arithmetic the
// compiler turns into vector code: faster than the table's one load per pixel.
inline __attribute__((always_inline)) void Row565ToArgbBody(const uint8_t* row, int width, uint32_t* dst)
{
    for (int x = 0; x < width; ++x) {
        uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        const uint32_t r = (v >> 11) & 0x1Fu, g = (v >> 5) & 0x3Fu, b = v & 0x1Fu;
        dst[x] = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    }
}

// An AVX2 copy is chosen where the SIMD switch allows AVX2 (integer arithmetic: the same pixels either way).
// Chosen at the first call rather than by the loader (an ifunc resolver runs before the sanitizers' runtimes
// are up, and crashes under them).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2"))) void Row565ToArgbAvx2(const uint8_t* row, int width, uint32_t* dst)
{
    Row565ToArgbBody(row, width, dst);
}
#endif

void Row565ToArgb(const uint8_t* row, int width, uint32_t* dst)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (Avx2SwitchedOn()) {
        Row565ToArgbAvx2(row, width, dst);
        return;
    }
#endif
    Row565ToArgbBody(row, width, dst);
}

}  // namespace

bool Row565UsesAvx2()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    return Avx2SwitchedOn();
#else
    return false;
#endif
}

namespace {

// Converts a frame into 0xAARRGGBB rows (alpha 255) `dstPitch` bytes apart: the picture a present shows, written
// once, straight where it goes. For a destination that ignores alpha (the XRGB8888 texture), `alphaMatters`
// false lets a 32-bit frame go row by row with memcpy.
void ToArgb(const uint8_t* px, int32_t pitch, int width, int height, const PixelFormat& f, uint8_t* out,
            int32_t dstPitch, bool alphaMatters)
{
    const int bpp = BytesPerPixel(f);
    const bool rgb32 = f == PixelFormat::Rgb32();
    const bool rgb565 = f == PixelFormat::Rgb565();
    const ChannelPlace r = PlaceOf(f.mRedMask), g = PlaceOf(f.mGreenMask), b = PlaceOf(f.mBlueMask);
    const uint32_t* table16 = bpp == 2 && !rgb565 ? ArgbOf16(f).data() : nullptr;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (rgb32 && !alphaMatters && pitch == dstPitch && static_cast<size_t>(pitch) == rowBytes) {
        std::memcpy(out, px, rowBytes * static_cast<size_t>(height));
        return;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = px + static_cast<ptrdiff_t>(y) * pitch;
        auto* dst = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(y) * dstPitch);
        if (rgb32 && !alphaMatters) {
            std::memcpy(dst, row, rowBytes);
        } else if (rgb32) {
            for (int x = 0; x < width; ++x)
                dst[x] = 0xFF000000u | ReadPixel(row + x * 4, 4);
        } else if (rgb565) {
            Row565ToArgb(row, width, dst);
        } else if (table16) {
            for (int x = 0; x < width; ++x)
                dst[x] = table16[ReadPixel(row + x * 2, 2)];
        } else if (f.mBitsPerPixel == 8) {
            for (int x = 0; x < width; ++x)
                dst[x] = 0xFF000000u | (row[x] * 0x010101u);
        } else {
            for (int x = 0; x < width; ++x) {
                const uint32_t v = ReadPixel(row + x * bpp, bpp);
                dst[x] = 0xFF000000u | (Channel8(v, r) << 16) | (Channel8(v, g) << 8) | Channel8(v, b);
            }
        }
    }
}

// A software renderer copies its texture into the window surface on the CPU, one more full-frame copy: where the
// window surface is the frame's size and in the texture's layout, the frame is converted straight into it
// instead (the renderer's own target, so the picture is the same). False when it is not such a surface.
bool PresentToWindowSurface(SDL_Window* native, const uint8_t* px, int32_t pitch, int width, int height,
                            const PixelFormat& f)
{
    SDL_Surface* target = SDL_GetWindowSurface(native);
    if (!target || target->w != width || target->h != height)
        return false;
    const uint32_t layout = target->format->format;
    if (layout != SDL_PIXELFORMAT_RGB888 && layout != SDL_PIXELFORMAT_ARGB8888)
        return false;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)
        return false;
    ToArgb(px, pitch, width, height, f, static_cast<uint8_t*>(target->pixels), target->pitch,
           layout == SDL_PIXELFORMAT_ARGB8888);
    if (SDL_MUSTLOCK(target))
        SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(native);
    return true;
}

// Shows a frame in the window: converted straight into the window's surface when the window is the frame's
// size, else once into the locked streaming texture and scaled by SDL's software renderer into the window with
// the aspect kept. Never through OpenGL: a GL context would keep the whole GL driver mapped for the run. Without a window only a capturing test sees it.
void PresentPixels(Window* window, const uint8_t* px, int32_t pitch, int width, int height, const PixelFormat& f)
{
    ++gCounters.presents;
    if (width <= 0 || height <= 0)
        return;
    {
        std::lock_guard<std::mutex> g(gCaptureLock);
        if (gCapture) {
            gCaptureFrame.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            ToArgb(px, pitch, width, height, f, reinterpret_cast<uint8_t*>(gCaptureFrame.data()), width * 4, true);
            gCaptureWidth = width;
            gCaptureHeight = height;
        }
    }
    if (!window || !window->GetNativeHandle())
        return;
    Presenter& p = PresenterFor(window);
    auto* native = static_cast<SDL_Window*>(window->GetNativeHandle());
    if (!p.renderer) {
        p.renderer = SDL_CreateRenderer(native, -1, SDL_RENDERER_SOFTWARE);
        if (!p.renderer)
            return;
    }
    if (PresentToWindowSurface(native, px, pitch, width, height, f))
        return;
    if (!p.texture || p.textureWidth != width || p.textureHeight != height) {
        if (p.texture)
            SDL_DestroyTexture(p.texture);
        // XRGB8888: the renderer copies it without blending, and a 32-bit frame is already in its layout.
        p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        p.textureWidth = width;
        p.textureHeight = height;
        if (!p.texture)
            return;
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
    }
    void* texels = nullptr;
    int texPitch = 0;
    if (SDL_LockTexture(p.texture, nullptr, &texels, &texPitch) != 0)
        return;
    ToArgb(px, pitch, width, height, f, static_cast<uint8_t*>(texels), texPitch, false);
    SDL_UnlockTexture(p.texture);
    // Letterbox the picture into the window, aspect kept; the renderer may have more pixels than the
    // window has points (high-density displays).
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(p.renderer, &ow, &oh);
    long long dw = ow;
    long long dh = static_cast<long long>(ow) * height / width;
    if (dh > oh) {
        dh = oh;
        dw = static_cast<long long>(oh) * width / height;
    }
    SDL_Rect dst = {static_cast<int>((ow - dw) / 2), static_cast<int>((oh - dh) / 2), static_cast<int>(dw),
                    static_cast<int>(dh)};
    // Bars only where the picture leaves some: a picture over the whole output needs no clearing first.
    if (dw != ow || dh != oh) {
        SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
        SDL_RenderClear(p.renderer);
    }
    SDL_RenderCopy(p.renderer, p.texture, nullptr, &dst);
    SDL_RenderPresent(p.renderer);
}

PixelFormat FormatForBits(int bits)
{
    switch (bits) {
    case 16: return gBackend.use555 ? PixelFormat::Rgb555() : PixelFormat::Rgb565();
    case 24: return PixelFormat::Rgb24();
    case 8: return PixelFormat::Indexed8();
    default: return gBackend.bgrOrder32 ? PixelFormat::Bgr32() : PixelFormat::Rgb32();
    }
}

// A format SDL reports, as a surface of that format is laid out: every byte of a pixel counts (SDL's 24-bit
// XRGB8888 is 32 bits a pixel here), and an indexed format has no masks.
PixelFormat FormatOfSdl(uint32_t format)
{
    int bits = 0;
    Uint32 red = 0, green = 0, blue = 0, alpha = 0;
    if (SDL_ISPIXELFORMAT_INDEXED(format) || !SDL_PixelFormatEnumToMasks(format, &bits, &red, &green, &blue, &alpha))
        return {std::max(static_cast<int32_t>(SDL_BITSPERPIXEL(format)), 1), 0, 0, 0};
    return {static_cast<int32_t>(SDL_BYTESPERPIXEL(format)) * 8, red, green, blue};
}

// The desktop's format, which a windowed primary surface takes: the simulated back-end's when a test sets
// one, else the system's (32-bit RGB when it cannot tell).
PixelFormat DesktopFormat()
{
    if (gBackend.desktopBitsPerPixel > 0)
        return FormatForBits(gBackend.desktopBitsPerPixel);
    SDL_DisplayMode mode;
    if (!EnsureSdlVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return PixelFormat::Rgb32();
    return FormatOfSdl(mode.format);
}

// Whether a full-screen mode can be shown. The system's desktop keeps its depth in full screen (the mode's
// frames are converted to the desktop's format on their way out), and a desktop of 8 bits or fewer a pixel
// cannot show them: every mode is refused there. The simulated back-end changes depth as asked.
bool DesktopShowsModes()
{
    return gBackend.desktopBitsPerPixel > 0 || DesktopFormat().mBitsPerPixel > 8;
}

bool ClipToSurface(IntRect& r, int width, int height)
{
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left < r.right && r.top < r.bottom;
}

}  // namespace

// ---------------- Surface ----------------

void Surface::Release()
{
    if (--mRefs == 0)
        delete this;
}

Surface::~Surface()
{
    ReleaseShownSource(this);
    if (mBackBuffer)
        mBackBuffer->mFrontOf = nullptr;
    mBackBuffer.Reset();
    mClipper.Reset();
    if (mOwner && mOwner->mPrimary == this)
        mOwner->mPrimary = nullptr;
}

HResult Surface::Lock(const IntRect* rect, SurfaceLock& out, uint32_t flags)
{
    if (mLocked)
        return DDERR_SURFACEBUSY;
    if (mPixels.empty())
        return DDERR_UNSUPPORTED;  // a windowed primary surface is the desktop: not ours to lock
    IntRect r = rect ? *rect : IntRect{0, 0, mWidth, mHeight};
    if (!ClipToSurface(r, mWidth, mHeight))
        return DDERR_INVALIDRECT;
    ++gCounters.locks;
    mLocked = true;
    out.bits = mPixels.data() + static_cast<ptrdiff_t>(r.top) * mPitch + r.left * BytesPerPixel(mFormat);
    out.pitch = mPitch;
    out.width = r.Width();
    out.height = r.Height();
    out.format = mFormat;
    return DD_OK;
}

HResult Surface::Unlock()
{
    if (!mLocked)
        return DDERR_NOTLOCKED;
    mLocked = false;
    return DD_OK;
}

HResult Surface::Blt(const IntRect* dstRect, Surface* src, const IntRect* srcRect, uint32_t flags, const BltFx* fx)
{
    if (mLocked || (src && src->mLocked))
        return DDERR_SURFACEBUSY;
    ++gCounters.blts;

    // Where the pixels land: our own memory, or for a windowed primary the clipper window's frame.
    uint8_t* target = mPixels.data();
    int32_t pitch = mPitch;
    int width = mWidth;
    int height = mHeight;
    int offsetX = 0;
    int offsetY = 0;
    Window* presentTo = nullptr;
    Presenter* frameOf = nullptr;
    bool windowedPrimary = (mCaps & DDSCAPS_PRIMARYSURFACE) && mPixels.empty();
    if (windowedPrimary) {
        presentTo = mClipper ? mClipper->GetWindow() : (mOwner ? mOwner->mWindow : nullptr);
        if (!presentTo)
            return DD_OK;  // nowhere to show it
        Presenter& p = PresenterFor(presentTo);
        IntRect cr = presentTo->GetClientRect();
        if (p.frameWidth != cr.Width() || p.frameHeight != cr.Height() || !(p.frameFormat == mFormat)) {
            p.frameWidth = cr.Width();
            p.frameHeight = cr.Height();
            p.frameFormat = mFormat;
            p.framePitch = p.frameWidth * BytesPerPixel(mFormat);
            p.frame.clear();
            p.shownSource = nullptr;
        }
        frameOf = &p;
        target = nullptr;  // the frame is made ready once the blit turns out to need it
        pitch = p.framePitch;
        width = p.frameWidth;
        height = p.frameHeight;
        IntPoint origin = presentTo->ClientToScreen({0, 0});
        offsetX = -origin.x;
        offsetY = -origin.y;
    }
    IntRect d = dstRect ? *dstRect : (windowedPrimary ? IntRect{-offsetX, -offsetY, width - offsetX, height - offsetY}
                                                      : IntRect{0, 0, mWidth, mHeight});
    d.left += offsetX;
    d.right += offsetX;
    d.top += offsetY;
    d.bottom += offsetY;
    if (d.left >= d.right || d.top >= d.bottom)
        return DDERR_INVALIDRECT;
    // Only a clipped (windowed primary) destination may reach outside; others must lie inside.
    if (!windowedPrimary && !ClipToSurface(d, width, height))
        return DDERR_INVALIDRECT;
    int bpp = BytesPerPixel(mFormat);
    // The windowed primary's frame with the picture shown so far, for a blit that lands on it.
    auto frameReady = [&] {
        if (frameOf) {
            PrepareFrame(*frameOf);
            target = frameOf->frame.data();
        }
    };

    if (flags & DDBLT_COLORFILL) {
        frameReady();
        uint32_t color = fx ? fx->fillColor : 0;
        for (int y = std::max(d.top, 0); y < std::min(d.bottom, height); ++y)
            for (int x = std::max(d.left, 0); x < std::min(d.right, width); ++x)
                WritePixel(target + static_cast<ptrdiff_t>(y) * pitch + x * bpp, bpp, color);
        if (mCaps & DDSCAPS_PRIMARYSURFACE)
            windowedPrimary ? PresentPixels(presentTo, target, pitch, width, height, mFormat) : Present();
        return DD_OK;
    }
    if (!src)
        return DDERR_INVALIDPARAMS;
    if (src->mPixels.empty() || BytesPerPixel(src->mFormat) != bpp)
        return DDERR_INVALIDPIXELFORMAT;
    IntRect s = srcRect ? *srcRect : IntRect{0, 0, src->mWidth, src->mHeight};
    if (!ClipToSurface(s, src->mWidth, src->mHeight))
        return DDERR_INVALIDRECT;

    bool useKey = (flags & (DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE)) != 0;
    uint32_t keyLow = 0, keyHigh = 0;
    if (flags & DDBLT_KEYSRCOVERRIDE) {
        keyLow = fx ? fx->keySrcLow : 0;
        keyHigh = fx ? fx->keySrcHigh : 0;
    } else if (flags & DDBLT_KEYSRC) {
        useKey = src->mHasColorKey;
        keyLow = src->mColorKeyLow;
        keyHigh = src->mColorKeyHigh;
    }
    bool mirrorX = fx && (flags & DDBLT_DDFX) && (fx->fxFlags & DDBLTFX_MIRRORLEFTRIGHT);
    bool mirrorY = fx && (flags & DDBLT_DDFX) && (fx->fxFlags & DDBLTFX_MIRRORUPDOWN);

    int dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
    if (frameOf && !useKey && !mirrorX && !mirrorY && dw == sw && dh == sh && d.left == 0 && d.top == 0 &&
        dw == width && dh == height) {
        // A plain copy over the whole client area is the next picture: presented straight from the source.
        frameOf->shownSource = src;
        frameOf->shownPixels = src->mPixels.data() + static_cast<ptrdiff_t>(s.top) * src->mPitch + s.left * bpp;
        frameOf->shownPitch = src->mPitch;
        PresentPixels(presentTo, frameOf->shownPixels, src->mPitch, width, height, mFormat);
        return DD_OK;
    }
    frameReady();

    // Copy the source first when it is the destination, so that overlapping rectangles read old pixels.
    std::vector<uint8_t> copy;
    const uint8_t* sp = src->mPixels.data();
    if (src == this) {
        copy = src->mPixels;
        sp = copy.data();
    }
    for (int y = 0; y < dh; ++y) {
        int ty = d.top + y;
        if (ty < 0 || ty >= height)
            continue;
        // Nearest source row and column for each destination pixel (a stretch when sizes differ).
        int sy = s.top + static_cast<int>(static_cast<long long>(mirrorY ? dh - 1 - y : y) * sh / dh);
        const uint8_t* srow = sp + static_cast<ptrdiff_t>(sy) * src->mPitch;
        uint8_t* drow = target + static_cast<ptrdiff_t>(ty) * pitch;
        if (!useKey && !mirrorX && dw == sw && d.left >= 0 && d.right <= width) {
            std::memcpy(drow + d.left * bpp, srow + s.left * bpp, static_cast<size_t>(dw) * bpp);
            continue;
        }
        for (int x = 0; x < dw; ++x) {
            int tx = d.left + x;
            if (tx < 0 || tx >= width)
                continue;
            int sx = s.left + static_cast<int>(static_cast<long long>(mirrorX ? dw - 1 - x : x) * sw / dw);
            uint32_t v = ReadPixel(srow + sx * bpp, bpp);
            if (useKey && v >= keyLow && v <= keyHigh)
                continue;
            WritePixel(drow + tx * bpp, bpp, v);
        }
    }
    if (mCaps & DDSCAPS_PRIMARYSURFACE) {
        if (windowedPrimary)
            PresentPixels(presentTo, target, pitch, width, height, mFormat);
        else
            Present();
    }
    return DD_OK;
}

void Surface::Present()
{
    Window* w = mOwner ? mOwner->mWindow : nullptr;
    if (mClipper && mClipper->GetWindow())
        w = mClipper->GetWindow();
    PresentPixels(w, mPixels.data(), mPitch, mWidth, mHeight, mFormat);
}

HResult Surface::Flip(uint32_t flags)
{
    if (!(mCaps & DDSCAPS_FLIP) || !mBackBuffer)
        return DDERR_NOTFLIPPABLE;
    if (mLocked || mBackBuffer->mLocked)
        return DDERR_SURFACEBUSY;
    ++gCounters.flips;
    ReleaseShownSource(this);
    ReleaseShownSource(mBackBuffer.Get());
    std::swap(mPixels, mBackBuffer->mPixels);
    Present();
    return DD_OK;
}

HResult Surface::GetAttachedSurface(Surface** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = mBackBuffer;
    if (!mBackBuffer)
        return DDERR_INVALIDOBJECT;
    mBackBuffer->AddRef();  // handed out to the caller
    return DD_OK;
}

HResult Surface::SetColorKey(uint32_t low, uint32_t high)
{
    mHasColorKey = true;
    mColorKeyLow = low;
    mColorKeyHigh = high;
    return DD_OK;
}

HResult Surface::GetSurfaceDesc(SurfaceDesc& out) const
{
    out.caps = mCaps;
    out.width = mWidth;
    out.height = mHeight;
    out.backBufferCount = mBackBuffer ? 1 : 0;
    out.hasPixelFormat = true;
    out.format = mFormat;
    out.pitch = mPitch;
    return DD_OK;
}

HResult Surface::SetClipper(Clipper* clipper)
{
    mClipper = RefPtr<Clipper>::Share(clipper);
    return DD_OK;
}

// ---------------- Clipper ----------------

void Clipper::Release()
{
    if (--mRefs == 0)
        delete this;
}

HResult Clipper::SetHWnd(Window* window)
{
    mWindow = window;
    return DD_OK;
}

// ---------------- DirectDraw ----------------

HResult DirectDraw::Create(DirectDraw** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!EnsureSdlVideo())
        return DDERR_GENERIC;
    *out = new DirectDraw;
    return DD_OK;
}

void DirectDraw::Release()
{
    if (--mRefs == 0)
        delete this;
}

DirectDraw::~DirectDraw() = default;

HResult DirectDraw::SetCooperativeLevel(Window* window, uint32_t flags)
{
    if (flags & DDSCL_EXCLUSIVE) {
        if (!window)
            return DDERR_INVALIDPARAMS;
        if (gBackend.refuseExclusive)
            return DDERR_NOEXCLUSIVEMODE;
        mWindow = window;
        mExclusive = true;
        if (flags & DDSCL_FULLSCREEN)
            window->SetFullScreen(true);
        return DD_OK;
    }
    if (mExclusive && mWindow && window == mWindow)
        window->SetFullScreen(false);
    mExclusive = false;
    mModeWidth = mModeHeight = mModeBits = 0;
    mWindow = window;
    return DD_OK;
}

HResult DirectDraw::SetDisplayMode(int width, int height, int mBitsPerPixel)
{
    if (!mExclusive)
        return DDERR_NOEXCLUSIVEMODE;
    if (gBackend.refuseDisplayMode || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        !DesktopShowsModes())
        return DDERR_INVALIDMODE;
    if (mBitsPerPixel != 8 && mBitsPerPixel != 16 && mBitsPerPixel != 24 && mBitsPerPixel != 32)
        return DDERR_INVALIDMODE;
    mModeWidth = width;
    mModeHeight = height;
    mModeBits = mBitsPerPixel;
    if (mWindow)
        WindowSizeAccess::SetClientSize(mWindow, width, height);
    return DD_OK;
}

HResult DirectDraw::RestoreDisplayMode()
{
    mModeWidth = mModeHeight = mModeBits = 0;
    return DD_OK;
}

HResult DirectDraw::CreateSurface(const SurfaceDesc& desc, Surface** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    ++gCounters.createSurface;
    if (gBackend.failSurfaceCreation >= 0) {
        if (gBackend.failSurfaceCreation-- == 0)
            return DDERR_OUTOFMEMORY;
    }
    bool fullScreenMode = mExclusive && mModeWidth > 0;
    auto* s = new Surface;
    s->mCaps = desc.caps;
    if (desc.caps & DDSCAPS_PRIMARYSURFACE) {
        IntPoint screen = GetScreenSize();
        s->mWidth = fullScreenMode ? mModeWidth : screen.x;
        s->mHeight = fullScreenMode ? mModeHeight : screen.y;
        s->mFormat = fullScreenMode ? FormatForBits(mModeBits) : DesktopFormat();
    } else {
        if (desc.width <= 0 || desc.height <= 0 || desc.width > 16384 || desc.height > 16384) {
            delete s;
            return DDERR_INVALIDPARAMS;
        }
        if ((desc.caps & DDSCAPS_VIDEOMEMORY) && gBackend.refuseVideoMemory) {
            delete s;
            return DDERR_OUTOFVIDEOMEMORY;
        }
        s->mWidth = desc.width;
        s->mHeight = desc.height;
        s->mFormat = desc.hasPixelFormat ? desc.format
                                         : (mPrimary ? mPrimary->mFormat
                                                     : (fullScreenMode ? FormatForBits(mModeBits) : DesktopFormat()));
    }
    int bpp = BytesPerPixel(s->mFormat);
    s->mPitch = ((s->mWidth * bpp + 3) & ~3) + gBackend.pitchPadding;
    // A windowed primary surface is the desktop: blits to it go into its window's frame instead.
    bool windowedPrimary = (desc.caps & DDSCAPS_PRIMARYSURFACE) && !fullScreenMode;
    if (!windowedPrimary)
        s->mPixels.assign(static_cast<size_t>(s->mPitch) * static_cast<size_t>(s->mHeight), 0);
    s->mOwner = RefPtr<DirectDraw>::Share(this);
    if (desc.caps & DDSCAPS_PRIMARYSURFACE) {
        mPrimary = s;
        if ((desc.caps & DDSCAPS_FLIP) && desc.backBufferCount > 0 && !windowedPrimary) {
            auto* back = new Surface;
            back->mCaps = DDSCAPS_BACKBUFFER | (desc.caps & DDSCAPS_3DDEVICE);
            back->mWidth = s->mWidth;
            back->mHeight = s->mHeight;
            back->mFormat = s->mFormat;
            back->mPitch = s->mPitch;
            back->mPixels.assign(s->mPixels.size(), 0);
            back->mOwner = RefPtr<DirectDraw>::Share(this);
            back->mFrontOf = s;
            s->mBackBuffer = RefPtr<Surface>(back);
        }
    }
    *out = s;
    return DD_OK;
}

HResult DirectDraw::CreateClipper(Clipper** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = new Clipper;
    return DD_OK;
}

HResult DirectDraw::GetMonitorFrequency(uint32_t* hertz)
{
    if (!hertz)
        return DDERR_INVALIDPARAMS;
    if (gBackend.refreshRate > 0) {
        *hertz = static_cast<uint32_t>(gBackend.refreshRate);
        return DD_OK;
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        *hertz = static_cast<uint32_t>(mode.refresh_rate);
        return DD_OK;
    }
    *hertz = 0;
    return DDERR_UNSUPPORTED;
}

namespace {
// The simulated beam: a refresh period of `lines` visible lines plus a blank of a twentieth of them.
struct Beam {
    uint64_t periodNs;
    uint64_t phaseNs;
    uint32_t lines;
    uint32_t total;
};
}  // namespace

static Beam CurrentBeam(DirectDraw& dd, int height)
{
    uint32_t hz = 60;
    uint32_t got = 0;
    if (dd.GetMonitorFrequency(&got) == DD_OK && got > 0)
        hz = got;
    Beam b;
    b.periodNs = 1'000'000'000ull / hz;
    b.phaseNs = GetClock().Nanoseconds() % b.periodNs;
    b.lines = static_cast<uint32_t>(std::max(height, 1));
    b.total = b.lines + std::max<uint32_t>(b.lines / 20, 1);
    return b;
}

HResult DirectDraw::GetScanLine(uint32_t* line)
{
    if (!line)
        return DDERR_INVALIDPARAMS;
    if (!gBackend.scanLines.empty()) {
        size_t i = std::min(gBackend.scanLineCalls++, gBackend.scanLines.size() - 1);
        int scripted = gBackend.scanLines[i];
        *line = scripted < 0 ? 0 : static_cast<uint32_t>(scripted);
        return scripted < 0 ? DDERR_VERTICALBLANKINPROGRESS : DD_OK;
    }
    int height = mPrimary ? mPrimary->mHeight : GetScreenSize().y;
    Beam b = CurrentBeam(*this, height);
    uint32_t l = static_cast<uint32_t>(b.phaseNs * b.total / b.periodNs);
    if (l >= b.lines) {
        *line = 0;
        return DDERR_VERTICALBLANKINPROGRESS;
    }
    *line = l;
    return DD_OK;
}

HResult DirectDraw::WaitForVerticalBlank(uint32_t)
{
    int height = mPrimary ? mPrimary->mHeight : GetScreenSize().y;
    Beam b = CurrentBeam(*this, height);
    uint64_t blankStart = (b.periodNs * b.lines + b.total - 1) / b.total;  // first instant of the blank
    uint64_t wait = blankStart >= b.phaseNs ? blankStart - b.phaseNs : b.periodNs - b.phaseNs + blankStart;
    GetClock().Sleep(wait);
    return DD_OK;
}

HResult DirectDraw::FlipToGDISurface() { return DD_OK; }

HResult DirectDraw::GetDisplayMode(SurfaceDesc& out)
{
    bool fullScreenMode = mExclusive && mModeWidth > 0;
    IntPoint screen = GetScreenSize();
    out.caps = 0;
    out.width = fullScreenMode ? mModeWidth : screen.x;
    out.height = fullScreenMode ? mModeHeight : screen.y;
    out.hasPixelFormat = true;
    out.format = fullScreenMode ? FormatForBits(mModeBits) : DesktopFormat();
    out.pitch = out.width * BytesPerPixel(out.format);
    return DD_OK;
}

// ---------------- test backend ----------------

DisplayBackend& GetDisplayBackend() { return gBackend; }
void ResetDisplayBackend() { gBackend = DisplayBackend(); }
DisplayCounters& GetDisplayCounters() { return gCounters; }

void SetFrameCapture(bool on)
{
    std::lock_guard<std::mutex> g(gCaptureLock);
    gCapture = on;
    if (!on) {
        gCaptureFrame.clear();
        gCaptureWidth = gCaptureHeight = 0;
    }
}

bool GetLastPresentedFrame(int& width, int& height, std::vector<uint32_t>& pixels)
{
    std::lock_guard<std::mutex> g(gCaptureLock);
    if (gCaptureFrame.empty())
        return false;
    width = gCaptureWidth;
    height = gCaptureHeight;
    pixels = gCaptureFrame;
    return true;
}

void ConvertPresentedFrame(const uint8_t* pixels, int32_t pitch, int width, int height, const PixelFormat& format,
                           uint8_t* out, int32_t outPitch, bool alphaMatters)
{
    ToArgb(pixels, pitch, width, height, format, out, outPitch, alphaMatters);
}

void PresentToWindow(Window* window, const uint32_t* argb, int width, int height)
{
    // Through the window's own surface: a second window needs no renderer of its own.
    if (!window || !window->GetNativeHandle() || width <= 0 || height <= 0)
        return;
    auto* native = static_cast<SDL_Window*>(window->GetNativeHandle());
    SDL_Surface* target = SDL_GetWindowSurface(native);
    if (!target)
        return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                             width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!source)
        return;
    SDL_BlitScaled(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(native);
}

}  // namespace Platform
