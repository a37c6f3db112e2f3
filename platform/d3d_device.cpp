// The 3D device on SDL's renderer: a software renderer over the render-target surface's own pixels,
// managed textures converted to ARGB for it, and the device's limits and identity.
#include "platform/d3d_device.h"
#include "platform/d3d_test_hooks.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {

D3DBackend gD3DBackend;
std::vector<DrawCall> gDrawLog;

// The stand-in's video memory: 256 MiB, what a card of the game's time would comfortably offer.
constexpr uint64_t kDefaultVideoMemory = 256ull << 20;

struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct SdlRendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct SdlTextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

uint32_t SdlFormatOf(const PixelFormat& f)
{
    if (f == PixelFormat::Rgb32())
        return SDL_PIXELFORMAT_RGB888;
    if (f == PixelFormat::Bgr32())
        return SDL_PIXELFORMAT_BGR888;
    if (f == PixelFormat::Rgb565())
        return SDL_PIXELFORMAT_RGB565;
    if (f == PixelFormat::Rgb555())
        return SDL_PIXELFORMAT_RGB555;
    if (f == PixelFormat::Rgb24())
        return SDL_PIXELFORMAT_RGB24;
    return SDL_PIXELFORMAT_UNKNOWN;
}

std::string RendererName()
{
    if (!gD3DBackend.mRendererName.empty())
        return gD3DBackend.mRendererName;
    return "software";
}

SDL_BlendMode SdlBlend(EBlend blend) { return blend == EB_Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

SDL_Color SdlColor(uint32_t argb)
{
    return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                     static_cast<Uint8>(argb >> 24)};
}

// One texel of a format as 0xAARRGGBB.
uint32_t TexelToArgb(uint32_t format, const uint8_t* p, const std::array<uint32_t, 256>* palette)
{
    switch (format) {
    case ETF_A8R8G8B8:
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    case ETF_A4R4G4B4: {
        uint32_t t = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
        uint32_t a = (t >> 12) & 15, r = (t >> 8) & 15, g = (t >> 4) & 15, b = t & 15;
        return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | b * 17;
    }
    case ETF_R5G6B5: {
        uint32_t t = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
        uint32_t r = (t >> 11) & 31, g = (t >> 5) & 63, b = t & 31;
        return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
    }
    case ETF_Palette8:
        return palette ? (*palette)[p[0]] : 0u;
    default:
        return 0;
    }
}

}  // namespace

struct RenderTexture {
    std::unique_ptr<SDL_Texture, SdlTextureDeleter> mTexture;
};

struct RendererState {
    std::unique_ptr<SDL_Surface, SdlSurfaceDeleter> mSurface;
    std::unique_ptr<SDL_Renderer, SdlRendererDeleter> mRenderer;
    const uint8_t* mBoundPixels = nullptr;
};

D3DBackend& GetD3DBackend() { return gD3DBackend; }
std::vector<DrawCall>& GetDrawLog() { return gDrawLog; }
void ResetD3DBackend()
{
    gD3DBackend = D3DBackend();
    gDrawLog.clear();
}

int TextureBytesPerTexel(uint32_t format)
{
    switch (format) {
    case ETF_A8R8G8B8:
        return 4;
    case ETF_A4R4G4B4:
    case ETF_R5G6B5:
        return 2;
    case ETF_Palette8:
        return 1;
    default:
        return 0;
    }
}

HResult GetAvailableVideoMemory(uint64_t* total, uint64_t* free)
{
    if (!gD3DBackend.mAvailable)
        return DDERR_UNSUPPORTED;
    uint64_t bytes = gD3DBackend.mVideoMemory ? gD3DBackend.mVideoMemory : kDefaultVideoMemory;
    if (total)
        *total = bytes;
    if (free)
        *free = bytes;
    return DD_OK;
}

HResult GetAdapterIdentifier(AdapterIdentifier& out)
{
    if (!gD3DBackend.mAvailable)
        return DDERR_UNSUPPORTED;
    std::string name = RendererName();
    out.mDescription = "SDL " + name + " renderer";
    out.mDriver = gD3DBackend.mDriverFile.empty() ? "sdl_" + name : gD3DBackend.mDriverFile;
    // FNV-1a over the name, spread over 16 bytes: the same renderer always gives the same identifier.
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 16; ++i) {
        for (char c : name) {
            h ^= static_cast<uint8_t>(c);
            h *= 1099511628211ull;
        }
        h ^= static_cast<uint64_t>(i);
        h *= 1099511628211ull;
        out.mGuid[static_cast<size_t>(i)] = static_cast<uint8_t>(h >> 56);
    }
    return DD_OK;
}

int GetDriverFileYear(const std::string&) { return gD3DBackend.mDriverYear; }

void TexturePalette::Release()
{
    if (--mRefs == 0)
        delete this;
}

HResult TexturePalette::GetEntries(uint32_t* argb, int count) const
{
    if (!argb || count < 0 || count > 256)
        return DDERR_INVALIDPARAMS;
    std::copy_n(mEntries.begin(), count, argb);
    return DD_OK;
}

Texture::~Texture()
{
    if (mDevice)
        mDevice->mTextures.erase(this);
}

void Texture::Release()
{
    if (--mRefs == 0)
        delete this;
}

HResult Texture::Lock(SurfaceLock& out, uint32_t flags)
{
    if (mLocked)
        return DDERR_SURFACEBUSY;
    mLocked = true;
    mLockedForWrite = (flags & DDLOCK_READONLY) == 0;
    out.bits = mTexels.data();
    out.pitch = mPitch;
    out.width = mWidth;
    out.height = mHeight;
    out.format = PixelFormat{TextureBytesPerTexel(mFormat) * 8, 0, 0, 0};
    return DD_OK;
}

HResult Texture::Unlock()
{
    if (!mLocked)
        return DDERR_NOTLOCKED;
    mLocked = false;
    if (mLockedForWrite)
        mDirty = true;
    return DD_OK;
}

HResult Texture::SetPalette(TexturePalette* palette)
{
    if (mFormat != ETF_Palette8)
        return DDERR_INVALIDPIXELFORMAT;
    mPalette = RefPtr<TexturePalette>::Share(palette);
    mDirty = true;
    return DD_OK;
}

D3DDevice::~D3DDevice()
{
    // The renderer goes with the device: textures that outlive it keep their texels but lose the
    // renderer's copy.
    for (Texture* texture : mTextures) {
        texture->mRender.reset();
        texture->mDevice = nullptr;
    }
}

void D3DDevice::Release()
{
    if (--mRefs == 0)
        delete this;
}

HResult D3DDevice::Create(Surface* target, D3DDevice** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!gD3DBackend.mAvailable)
        return DDERR_UNSUPPORTED;
    if (Failed(gD3DBackend.mCreateFailure))
        return gD3DBackend.mCreateFailure;
    if (!target)
        return DDERR_INVALIDPARAMS;
    RefPtr<D3DDevice> device(new D3DDevice());
    device->mState = std::make_unique<RendererState>();
    if (HResult r = device->Bind(target); Failed(r))
        return r;
    device->AddRef();
    *out = device.Get();
    return DD_OK;
}

// Wraps the target's pixels in an SDL surface and makes the software renderer over it. The renderer
// lives as long as the device, so the textures made for it stay valid; a new target of the same format
// and size only moves the pixel pointer.
HResult D3DDevice::Bind(Surface* target)
{
    SurfaceLock probe;
    if (Failed(target->Lock(nullptr, probe, DDLOCK_READONLY)))
        return DDERR_SURFACEBUSY;
    static_cast<void>(target->Unlock());
    uint32_t sdlFormat = SdlFormatOf(probe.format);
    if (sdlFormat == SDL_PIXELFORMAT_UNKNOWN || !probe.bits)
        return DDERR_INVALIDPIXELFORMAT;
    SDL_Surface* current = mState->mSurface.get();
    if (current && current->w == probe.width && current->h == probe.height && current->pitch == probe.pitch &&
        current->format->format == sdlFormat) {
        current->pixels = probe.bits;
        mTarget = RefPtr<Surface>::Share(target);
        return DD_OK;
    }
    if (current)
        return DDERR_INVALIDPARAMS;  // textures belong to this renderer: a device keeps its target's shape
    std::unique_ptr<SDL_Surface, SdlSurfaceDeleter> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(probe.bits, probe.width, probe.height, probe.format.mBitsPerPixel,
                                           probe.pitch, sdlFormat));
    if (!surface)
        return DDERR_OUTOFMEMORY;
    std::unique_ptr<SDL_Renderer, SdlRendererDeleter> renderer(SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer)
        return DDERR_GENERIC;
    mState->mSurface = std::move(surface);
    mState->mRenderer = std::move(renderer);
    mTarget = RefPtr<Surface>::Share(target);
    return DD_OK;
}

HResult D3DDevice::GetCaps(DeviceCaps& out) const
{
    out = gD3DBackend.mCaps;
    if (out.mMaxTextureWidth == 0) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(mState->mRenderer.get(), &info) != 0)
            return DDERR_GENERIC;
        // The software renderer reports no limit; 2048 is what the cards of the game's time offered.
        out.mMaxTextureWidth = info.max_texture_width > 0 ? info.max_texture_width : 2048;
        out.mMaxTextureHeight = info.max_texture_height > 0 ? info.max_texture_height : 2048;
        out.mMinTextureWidth = 1;
        out.mMinTextureHeight = 1;
        out.mMaxTextureAspectRatio = 0;
        out.mTextureFormats = ETF_A8R8G8B8 | ETF_A4R4G4B4 | ETF_R5G6B5 | ETF_Palette8;
        out.mAlphaPalette = true;
    }
    return DD_OK;
}

HResult D3DDevice::CreateTexture(int width, int height, uint32_t format, Texture** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    DeviceCaps caps;
    static_cast<void>(GetCaps(caps));
    int bpp = TextureBytesPerTexel(format);
    if (bpp == 0 || (caps.mTextureFormats & format) == 0)
        return DDERR_INVALIDPIXELFORMAT;
    if (width <= 0 || height <= 0 || width > caps.mMaxTextureWidth || height > caps.mMaxTextureHeight)
        return DDERR_INVALIDPARAMS;
    std::unique_ptr<SDL_Texture, SdlTextureDeleter> sdlTexture(SDL_CreateTexture(
        mState->mRenderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height));
    if (!sdlTexture)
        return DDERR_OUTOFVIDEOMEMORY;
    auto* texture = new Texture();
    texture->mWidth = width;
    texture->mHeight = height;
    texture->mFormat = format;
    texture->mPitch = width * bpp;
    texture->mTexels.assign(static_cast<size_t>(texture->mPitch) * static_cast<size_t>(height), 0);
    texture->mDevice = this;
    mTextures.insert(texture);
    texture->mRender = std::make_unique<RenderTexture>();
    texture->mRender->mTexture = std::move(sdlTexture);
    *out = texture;
    return DD_OK;
}

HResult D3DDevice::CreatePalette(const uint32_t* argb, TexturePalette** out)
{
    if (!argb || !out)
        return DDERR_INVALIDPARAMS;
    auto* palette = new TexturePalette();
    std::copy_n(argb, 256, palette->mEntries.begin());
    *out = palette;
    return DD_OK;
}

HResult D3DDevice::SetRenderTarget(Surface* target)
{
    if (!target)
        return DDERR_INVALIDPARAMS;
    return Bind(target);
}

HResult D3DDevice::BeginScene()
{
    mInScene = true;
    return DD_OK;
}

HResult D3DDevice::EndScene()
{
    if (!mInScene)
        return DDERR_GENERIC;
    mInScene = false;
    SDL_RenderFlush(mState->mRenderer.get());
    return DD_OK;
}

HResult D3DDevice::Clear(uint32_t argb)
{
    SDL_Renderer* r = mState->mRenderer.get();
    SDL_Color c = SdlColor(argb);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    if (SDL_RenderClear(r) != 0)
        return DDERR_GENERIC;
    SDL_RenderFlush(r);
    return DD_OK;
}

HResult D3DDevice::SetTexture(Texture* texture)
{
    mTexture = RefPtr<Texture>::Share(texture);
    return DD_OK;
}

HResult D3DDevice::SetBlend(EBlend blend)
{
    mBlend = blend;
    return DD_OK;
}

HResult D3DDevice::SetLinearFilter(bool on)
{
    mLinear = on;
    return DD_OK;
}

// Converts the texture's texels to ARGB for the renderer after they were written.
bool D3DDevice::UploadIfDirty(Texture* texture)
{
    if (!texture->mDirty)
        return true;
    std::vector<uint32_t> argb(static_cast<size_t>(texture->mWidth) * static_cast<size_t>(texture->mHeight));
    int bpp = TextureBytesPerTexel(texture->mFormat);
    const std::array<uint32_t, 256>* palette = texture->mPalette ? &texture->mPalette->mEntries : nullptr;
    for (int y = 0; y < texture->mHeight; ++y) {
        const uint8_t* row = texture->mTexels.data() + static_cast<ptrdiff_t>(y) * texture->mPitch;
        for (int x = 0; x < texture->mWidth; ++x)
            argb[static_cast<size_t>(y) * static_cast<size_t>(texture->mWidth) + static_cast<size_t>(x)] =
                TexelToArgb(texture->mFormat, row + x * bpp, palette);
    }
    if (SDL_UpdateTexture(texture->mRender->mTexture.get(), nullptr, argb.data(), texture->mWidth * 4) != 0)
        return false;
    texture->mDirty = false;
    return true;
}

// Draws an upright rectangle strip (top-left, bottom-left, top-right, bottom-right) with a copy of the
// texture's part; false when the strip is not such a rectangle.
bool D3DDevice::CopyRectangle(const Vertex* v)
{
    Texture* t = mTexture.Get();
    const bool upright = v[0].mX == v[1].mX && v[2].mX == v[3].mX && v[0].mY == v[2].mY && v[1].mY == v[3].mY &&
                         v[0].mU == v[1].mU && v[2].mU == v[3].mU && v[0].mV == v[2].mV && v[1].mV == v[3].mV &&
                         v[0].mColor == v[1].mColor && v[0].mColor == v[2].mColor && v[0].mColor == v[3].mColor;
    const float w = v[2].mX - v[0].mX, h = v[1].mY - v[0].mY;
    if (!upright || w <= 0 || h <= 0 || v[2].mU < v[0].mU || v[1].mV < v[0].mV || v[0].mU < 0 || v[0].mV < 0 ||
        v[2].mU > 1 || v[1].mV > 1)
        return false;
    const float tw = static_cast<float>(t->mWidth), th = static_cast<float>(t->mHeight);
    SDL_Rect src{static_cast<int>(std::lround(v[0].mU * tw)), static_cast<int>(std::lround(v[0].mV * th)),
                 static_cast<int>(std::lround((v[2].mU - v[0].mU) * tw)),
                 static_cast<int>(std::lround((v[1].mV - v[0].mV) * th))};
    if (src.w <= 0 || src.h <= 0 || !UploadIfDirty(t))
        return false;
    SDL_Texture* sdlTexture = t->mRender->mTexture.get();
    SDL_Color c = SdlColor(v[0].mColor);
    SDL_SetTextureBlendMode(sdlTexture, SdlBlend(mBlend));
    SDL_SetTextureScaleMode(sdlTexture, mLinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetTextureColorMod(sdlTexture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(sdlTexture, c.a);
    SDL_FRect dst{v[0].mX + 0.5f, v[0].mY + 0.5f, w, h};
    SDL_Renderer* r = mState->mRenderer.get();
    const bool ok = SDL_RenderCopyF(r, sdlTexture, &src, &dst) == 0;
    SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdlTexture, 255);
    SDL_RenderFlush(r);
    return ok;
}

HResult D3DDevice::DrawPrimitive(EPrimitive type, const Vertex* vertices, int count)
{
    if (!vertices || count <= 0)
        return DDERR_INVALIDPARAMS;
    DrawCall call;
    call.mType = type;
    call.mCount = count;
    call.mTexture = mTexture.Get();
    call.mBlend = mBlend;
    call.mVertices.assign(vertices, vertices + count);
    gDrawLog.push_back(std::move(call));
    if (Failed(gD3DBackend.mDrawFailure))
        return gD3DBackend.mDrawFailure;

    SDL_Renderer* r = mState->mRenderer.get();
    // Whole coordinates are pixel centres here; SDL puts them at half coordinates.
    if (type == EP_LineStrip) {
        SDL_Color c = SdlColor(vertices[0].mColor);
        SDL_SetRenderDrawBlendMode(r, SdlBlend(mBlend));
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        for (int i = 0; i + 1 < count; ++i)
            SDL_RenderDrawLineF(r, vertices[i].mX, vertices[i].mY, vertices[i + 1].mX, vertices[i + 1].mY);
        SDL_RenderFlush(r);
        return DD_OK;
    }

    // An upright textured rectangle in one colour is copied texel for texel: the renderer's triangle
    // interpolation repeats a texel now and then over a long span.
    if (type == EP_TriangleStrip && count == 4 && mTexture && CopyRectangle(vertices))
        return DD_OK;
    // A quarter texel onwards (inside the texture) keeps nearest sampling on the intended texel: the
    // renderer's interpolation otherwise rounds exact texel edges down now and then.
    float nudgeU = 0, nudgeV = 0;
    if (Texture* t = mTexture.Get()) {
        nudgeU = 0.25f / static_cast<float>(t->mWidth);
        nudgeV = 0.25f / static_cast<float>(t->mHeight);
    }
    std::vector<SDL_Vertex> out;
    auto push = [&](const Vertex& v) {
        out.push_back(SDL_Vertex{SDL_FPoint{v.mX + 0.5f, v.mY + 0.5f}, SdlColor(v.mColor),
                                 SDL_FPoint{std::min(v.mU + nudgeU, 1.0f), std::min(v.mV + nudgeV, 1.0f)}});
    };
    switch (type) {
    case EP_TriangleList:
        for (int i = 0; i + 2 < count; i += 3) {
            push(vertices[i]);
            push(vertices[i + 1]);
            push(vertices[i + 2]);
        }
        break;
    case EP_TriangleStrip:
        for (int i = 0; i + 2 < count; ++i) {
            push(vertices[i]);
            push(vertices[i + 1]);
            push(vertices[i + 2]);
        }
        break;
    case EP_TriangleFan:
        for (int i = 1; i + 1 < count; ++i) {
            push(vertices[0]);
            push(vertices[i]);
            push(vertices[i + 1]);
        }
        break;
    case EP_LineStrip:
        break;
    }
    if (out.empty())
        return DD_OK;
    SDL_Texture* sdlTexture = nullptr;
    if (Texture* t = mTexture.Get()) {
        if (!UploadIfDirty(t))
            return DDERR_GENERIC;
        sdlTexture = t->mRender->mTexture.get();
        SDL_SetTextureBlendMode(sdlTexture, SdlBlend(mBlend));
        SDL_SetTextureScaleMode(sdlTexture, mLinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    } else {
        SDL_SetRenderDrawBlendMode(r, SdlBlend(mBlend));
    }
    if (SDL_RenderGeometry(r, sdlTexture, out.data(), static_cast<int>(out.size()), nullptr, 0) != 0)
        return DDERR_GENERIC;
    SDL_RenderFlush(r);
    return DD_OK;
}

}  // namespace Platform
