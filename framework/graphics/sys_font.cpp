// The system font: measuring by lines, drawing onto display surfaces and the coverage-image path.
#include "framework/graphics/sys_font.h"

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "platform/system_font.h"
#include "space/foundation/base/log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

namespace Kit {

namespace {

// This platform's display resolution, the one the point sizes are converted with.
constexpr int kPixelsPerInch = 96;

// Notes each face that is not installed once per run.
void NoteFallback(const Platform::SystemFont& font)
{
    if (!font.IsFallback())
        return;
    static std::mutex sMutex;
    static std::set<std::string> sNoted;
    std::lock_guard<std::mutex> lock(sMutex);
    if (sNoted.insert(font.GetDesc().face).second)
        LogWarn("System font \"%s\" is not installed; using \"%s\"\n", font.GetDesc().face.c_str(),
                font.GetMatchedFamily().c_str());
}

// One text pass: colour (0x00RRGGBB) and offset from the base point.
struct Pass {
    uint32_t mRgb;
    int mDx;
    int mDy;
};

// The passes of a draw: shadow first (black, one pixel right and down), then the text; each once
// more one pixel to the right with double draw.
std::vector<Pass> MakePasses(const Color& color, bool shadow, bool doubleDraw)
{
    std::vector<Pass> passes;
    if (shadow) {
        passes.push_back({0, 1, 1});
        if (doubleDraw)
            passes.push_back({0, 2, 1});
    }
    const uint32_t rgb = (static_cast<uint32_t>(std::clamp(color.mRed, 0, 255)) << 16) |
                         (static_cast<uint32_t>(std::clamp(color.mGreen, 0, 255)) << 8) |
                         static_cast<uint32_t>(std::clamp(color.mBlue, 0, 255));
    passes.push_back({rgb, 0, 0});
    if (doubleDraw)
        passes.push_back({rgb, 1, 0});
    return passes;
}

// A position in pixels truncated toward zero into the int range.
int ToPixel(double v)
{
    return static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// The text colour laid over a 0x00RRGGBB pixel with coverage 0..255.
uint32_t BlendRgb(uint32_t pixel, uint32_t rgb, int coverage)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int p = static_cast<int>((pixel >> shift) & 0xFF);
        const int c = static_cast<int>((rgb >> shift) & 0xFF);
        out |= static_cast<uint32_t>(p + (c - p) * coverage / 255) << shift;
    }
    return out;
}

}  // namespace

SysFont::SysFont(ImageHost* app, const std::string& faceName, int pointSize, int charSet)
{
    Init(app, faceName, pointSize, charSet, false, false, false, true);
}

SysFont::SysFont(const SysFont& other) : Font(), mApp(other.mApp)
{
    if (other.mFont)
        mFont = Platform::SystemFont::Create(other.mFont->GetDesc());
    mHeight = other.mHeight;
    mAscent = other.mAscent;
}

SysFont::~SysFont() = default;

int SysFont::CharacterHeight(int pointSize, int pixelsPerInch)
{
    // MulDiv: the 64-bit product divided with rounding half away from zero.
    const int64_t product = int64_t{pointSize} * pixelsPerInch;
    const int64_t rounded = product >= 0 ? (product + 36) / 72 : (product - 36) / 72;
    return static_cast<int>(-rounded);
}

void SysFont::Init(ImageHost* app, const std::string& faceName, int pointSize, int charSet,
                   bool bold, bool italic, bool underline, bool useDevicePixelsPerInch)
{
    (void)charSet;
    mApp = app;
    const int ppi = useDevicePixelsPerInch ? kPixelsPerInch : 96;
    Platform::SystemFontDesc desc;
    desc.face = faceName;
    desc.pixelHeight = std::abs(CharacterHeight(pointSize, ppi));
    desc.bold = bold;
    desc.italic = italic;
    desc.underline = underline;
    mFont = Platform::SystemFont::Create(desc);
    mHeight = 0;
    mAscent = 0;
    if (mFont) {
        NoteFallback(*mFont);
        mHeight = mFont->GetHeight();
        mAscent = mFont->GetAscent();
    } else {
        LogError("System font \"%s\" could not be created\n", faceName.c_str());
    }
    mDrawShadow = false;
    mDoubleDraw = false;
}

int SysFont::StringWidth(const std::string& text)
{
    if (!mFont)
        return 0;
    // Line breaks: "\r\n", "\n" and "\r".
    int widest = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        widest = std::max(widest, mFont->MeasureLine(text.data() + start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return widest;
}

Font* SysFont::Duplicate() { return new SysFont(*this); }

uint32_t SysFont::CoveragePixel(uint32_t overWhite, uint32_t overBlack)
{
    overWhite &= 0xFFFFFFu;
    overBlack &= 0xFFFFFFu;
    if (overWhite == overBlack)
        return 0xFF000000u | overWhite;
    if (overWhite == 0xFFFFFFu && overBlack == 0)
        return 0;
    int alpha = 255;
    uint32_t rgb = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const int w = static_cast<int>((overWhite >> shift) & 0xFF);
        const int b = static_cast<int>((overBlack >> shift) & 0xFF);
        const int a = b - w + 255;
        // A channel darker over black than over white by the full range has no coverage to
        // divide by: the pixel is transparent.
        if (a <= 0)
            return 0;
        alpha = std::min(alpha, a);
        rgb |= static_cast<uint32_t>(std::min(b * 255 / a, 255)) << shift;
    }
    return (static_cast<uint32_t>(alpha) << 24) | rgb;
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                         const Rect& clipRect)
{
    if (!g || !mFont)
        return;
    if (dynamic_cast<DDImage*>(g->mDestImage) != nullptr)
        DrawOnSurface(g, x, y, text, color, clipRect);
    else
        DrawSoftware(g, x, y, text, color);
}

void SysFont::DrawOnSurface(Graphics* g, int x, int y, const std::string& text, const Color& color,
                            const Rect& clipRect)
{
    auto* dd = static_cast<DDImage*>(g->mDestImage);
    if (!dd->mSurface)
        dd->GenerateDDSurface();
    if (!dd->mSurface || !dd->mDDInterface)
        return;
    AutoCrit displayLock(dd->mDDInterface->GetCritSect());
    // On the 3D draw surface the open scene is closed first, so the frame's 3D drawing is in the
    // pixels under the text; the image refuses its own lock there, so the surface is locked directly.
    // The next 3D drawing opens a new scene over the text.
    D3DInterface* d3d = dd->Drawing3D();
    Platform::SurfaceLock direct;
    if (d3d) {
        d3d->InterruptScene();
        if (dd->mLockCount > 0 || Platform::Failed(dd->mSurface->Lock(nullptr, direct, Platform::DDLOCK_WAIT)))
            return;
    }
    // Otherwise text goes into the surface's pixels under the image's own lock; an image that is
    // locked already is drawn through its current lock and stays locked.
    const bool wasLocked = d3d || dd->mLockCount > 0;
    if (!wasLocked && !dd->LockSurface())
        return;
    const Platform::SurfaceLock& lock = d3d ? direct : dd->mLockedSurfaceDesc;
    const int bpp = lock.format.mBitsPerPixel;
    const Rect area = clipRect.Intersection(Rect(0, 0, lock.width, lock.height));
    if ((bpp == 16 || bpp == 32) && lock.bits && area.mWidth > 0 && area.mHeight > 0) {
        const PixelFormat& display = dd->mDDInterface->mPixelFormat;
        // Base point in pixels as reals; each pass position is truncated after adding its offset.
        const double px = static_cast<double>(x) + g->mTransX;
        const double py = static_cast<double>(y) - mAscent + 1 + g->mTransY;
        std::vector<uint8_t> mask(static_cast<size_t>(area.mWidth) * static_cast<size_t>(area.mHeight));
        for (const Pass& pass : MakePasses(color, mDrawShadow, mDoubleDraw)) {
            std::fill(mask.begin(), mask.end(), uint8_t{0});
            // Truncated, then made relative to the clipped area (a whole-pixel shift).
            const int maskX = ToPixel(static_cast<double>(ToPixel(px + pass.mDx)) - area.mX);
            const int maskY = ToPixel(static_cast<double>(ToPixel(py + pass.mDy)) - area.mY);
            mFont->RenderLine(text.data(), text.size(), maskX, maskY, mask.data(), area.mWidth, area.mHeight,
                              area.mWidth);
            for (int row = 0; row < area.mHeight; ++row) {
                uint8_t* line = lock.bits + static_cast<ptrdiff_t>(area.mY + row) * lock.pitch;
                for (int col = 0; col < area.mWidth; ++col) {
                    const int cover = mask[static_cast<size_t>(row) * area.mWidth + col];
                    if (cover == 0)
                        continue;
                    const int sx = area.mX + col;
                    if (bpp == 16) {
                        uint16_t& p = reinterpret_cast<uint16_t*>(line)[sx];
                        uint32_t argb = DDImage::SurfaceToArgb(p, display);
                        p = static_cast<uint16_t>(
                            DDImage::ArgbToSurface(BlendRgb(argb, pass.mRgb, cover), display, lock.format));
                    } else {
                        uint32_t& p = reinterpret_cast<uint32_t*>(line)[sx];
                        p = (p & 0xFF000000u) | BlendRgb(p, pass.mRgb, cover);
                    }
                }
            }
        }
    }
    if (d3d)
        static_cast<void>(dd->mSurface->Unlock());
    else if (!wasLocked)
        dd->UnlockSurface();
    // The surface now holds the only up-to-date picture.
    dd->DeleteAllNonSurfaceData();
}

void SysFont::DrawSoftware(Graphics* g, int x, int y, const std::string& text, const Color& color)
{
    // A context without a destination image has nothing to draw into.
    if (!g->mDestImage || g->mDestImage->mWidth <= 0 || g->mDestImage->mHeight <= 0)
        return;
    const int w = StringWidth(text);
    const int h = mHeight;
    if (w <= 0 || h <= 0)
        return;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    // The text over a white and over a black background; the difference gives its coverage.
    std::vector<uint32_t> overWhite(count, 0xFFFFFFu);
    std::vector<uint32_t> overBlack(count, 0u);
    std::vector<uint8_t> mask(count);
    for (const Pass& pass : MakePasses(color, mDrawShadow, mDoubleDraw)) {
        std::fill(mask.begin(), mask.end(), uint8_t{0});
        mFont->RenderLine(text.data(), text.size(), pass.mDx, pass.mDy, mask.data(), w, h, w);
        for (size_t i = 0; i < count; ++i) {
            if (mask[i] == 0)
                continue;
            overWhite[i] = BlendRgb(overWhite[i], pass.mRgb, mask[i]);
            overBlack[i] = BlendRgb(overBlack[i], pass.mRgb, mask[i]);
        }
    }
    std::vector<uint32_t> bits(count);
    for (size_t i = 0; i < count; ++i)
        bits[i] = CoveragePixel(overWhite[i], overBlack[i]);
    MemoryImage image;
    image.SetBits(bits.data(), w, h);
    g->DrawImage(&image, x, ToPixel(static_cast<double>(y) - mAscent));
}

}  // namespace Kit
