// The 3D device on SDL's renderer: SDL's OpenGL renderer where the video driver offers it (a hidden
// window holds the context and a target texture mirrors the render-target surface), SDL's software
// renderer over the surface's own pixels otherwise; managed textures converted to ARGB for it, and the
// device's limits and identity.
#include "platform/d3d_device.h"
#include "platform/child_process.h"
#include "platform/d3d_test_hooks.h"
#include "platform/sdl_video.h"
#include "platform/unique_fd.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Platform {

namespace {

D3DBackend gD3DBackend;
// Bytes held by live textures: what the video memory figure counts as used.
uint64_t gTextureBytes = 0;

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
struct SdlWindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlWindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlRendererDeleter>;

// Whether the video driver may give SDL's OpenGL renderer at all: false for the drivers without a screen
// (the dummy driver of headless runs) and where SDL has no OpenGL renderer.
bool GpuRendererOffered(int* renderDriver = nullptr)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)
        return false;
    int index = -1;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, "opengl") == 0)
            index = i;
    }
    if (renderDriver)
        *renderDriver = index;
    return index >= 0;
}

// SDL's OpenGL renderer on a hidden window of its own (the program's window keeps its presenter), with
// render targets. False where the video driver has no OpenGL (the dummy driver of headless runs).
bool OpenGpuRenderer(WindowPtr& window, RendererPtr& renderer)
{
    int index = -1;
    if (!GpuRendererOffered(&index))
        return false;
    window.reset(SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN));
    if (!window)
        return false;
    renderer.reset(SDL_CreateRenderer(window.get(), index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
    if (!renderer) {
        window.reset();
        return false;
    }
    return true;
}

// What the OpenGL driver calls itself (its GL_RENDERER text), read while its context is current.
std::string GlRendererText()
{
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = get ? get(kGlRenderer) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Whether this machine's video driver gives the device OpenGL, and the GL driver's name; probed once per
// video driver by opening and closing the renderer.
struct SGpuProbe {
    std::string mVideoDriver;
    bool mAvailable = false;
    std::string mGlRenderer;
};

// Opens and closes the renderer in this process.
SGpuProbe ProbeHere()
{
    SGpuProbe probe;
    WindowPtr window;
    RendererPtr renderer;
    if (OpenGpuRenderer(window, renderer)) {
        probe.mAvailable = true;
        probe.mGlRenderer = GlRendererText();
    }
    return probe;
}

// The check in a child: the program started again with this variable naming the descriptor for the answer.
// An OpenGL context maps the GL driver, which stays mapped after the context has closed (with Mesa's llvmpipe
// some 75 MiB resident, LLVM the most of it); in the child it goes when the child ends, so a program that
// then draws in 2D never holds it.
constexpr const char* kProbeVariable = "KIT_GPU_PROBE_FD";
// The descriptor the child writes its answer to: "1" and the GL driver's name, or "0".
constexpr int kProbeAnswerFd = 3;

// Runs before main when this program was started as the check's child: answers and ends there, so that
// nothing of the program itself runs in it.
__attribute__((constructor)) void AnswerProbeIfChild()
{
    const char* fd = std::getenv(kProbeVariable);
    if (!fd || std::atoi(fd) != kProbeAnswerFd)
        return;
    // Its video starts as the program's does: SDL's own start would hold the desktop's screensaver off (on the
    // session bus, a hold that outlives the child where the service does not watch its callers).
    SetSdlVideoHints();
    std::string answer = "0";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        const SGpuProbe probe = ProbeHere();
        if (probe.mAvailable)
            answer = "1" + probe.mGlRenderer;
    }
    for (size_t done = 0; done < answer.size();) {
        const ssize_t n = write(kProbeAnswerFd, answer.data() + done, answer.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // No exit handlers and no SDL shut-down: the process and what it mapped go at once.
    _exit(0);
}

// The check in a child process on the same video driver. False when no child could be started (the caller
// then checks here); a child that fails or ends without an answer means no OpenGL.
bool ProbeInChild(const std::string& videoDriver, SGpuProbe& probe)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    UniqueFd readEnd(pipeFds[0]);
    UniqueFd writeEnd(pipeFds[1]);
    std::vector<std::string> variables;
    const std::string probeVar = std::string(kProbeVariable) + "=";
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, probeVar.c_str(), probeVar.size()) != 0 && std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0)
            variables.emplace_back(*e);
    variables.push_back(probeVar + std::to_string(kProbeAnswerFd));
    variables.push_back("SDL_VIDEODRIVER=" + videoDriver);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), nullptr};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // dup2 clears the close-on-exec flag of the copy: only the answer's descriptor reaches the child.
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), kProbeAnswerFd);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    writeEnd.Reset();

    std::string answer;
    char buffer[256];
    for (;;) {
        const ssize_t n = read(readEnd.Get(), buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    // A child whose status the kernel took (the program was started with SIGCHLD ignored) is judged by its answer
    // alone, which it writes in one piece as its last step.
    int status = 0;
    const bool ended = !ReapChild(child, status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    probe.mAvailable = ended && !answer.empty() && answer[0] == '1';
    probe.mGlRenderer = probe.mAvailable ? answer.substr(1) : std::string();
    return true;
}

const SGpuProbe& ProbeGpu()
{
    static SGpuProbe probe;
    static bool probed = false;
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    std::string name = driver ? driver : "";
    if (probed && probe.mVideoDriver == name)
        return probe;
    probe = SGpuProbe();
    probed = !name.empty();
    if (GpuRendererOffered() && !ProbeInChild(name, probe))
        probe = ProbeHere();
    probe.mVideoDriver = name;
    return probe;
}

bool UseGpu()
{
    switch (gD3DBackend.mRenderer) {
    case ERC_Software:
        return false;
    case ERC_OpenGL:
        return true;
    case ERC_Auto:
        break;
    }
    return ProbeGpu().mAvailable;
}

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
    return UseGpu() ? "opengl" : "software";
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

// Members in the order they must be made (they go in reverse): the window before its renderer, the
// software renderer's surface before it, the target texture after it.
struct RendererState {
    WindowPtr mWindow;  // OpenGL: the hidden window that holds the context
    // Software: the renderer draws straight into the target's pixels through this surface.
    std::unique_ptr<SDL_Surface, SdlSurfaceDeleter> mSurface;
    RendererPtr mRenderer;
    // OpenGL: drawing lands here; filled from the surface's pixels when a scene begins and read back
    // into them when it ends, so that 2D drawing between scenes (text) is kept on both sides.
    std::unique_ptr<SDL_Texture, SdlTextureDeleter> mTarget;
    bool mGpu = false;
    uint8_t* mBits = nullptr;  // the render-target surface's pixels
    int32_t mPitch = 0;
    int mWidth = 0;
    int mHeight = 0;
    uint32_t mFormat = SDL_PIXELFORMAT_UNKNOWN;
    std::vector<uint32_t> mScratch;  // the surface's pixels as ARGB, on their way to the target
    // The triangles of one draw call in SDL's form: kept from call to call, so that a frame of thousands of
    // draws allocates nothing.
    std::vector<SDL_Vertex> mTriangles;
};

D3DBackend& GetD3DBackend() { return gD3DBackend; }
bool IsOpenGLAvailable() { return EnsureSdlVideo() && ProbeGpu().mAvailable; }
void ResetD3DBackend() { gD3DBackend = D3DBackend(); }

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
        *free = bytes > gTextureBytes ? bytes - gTextureBytes : 0;
    return DD_OK;
}

HResult GetAdapterIdentifier(AdapterIdentifier& out)
{
    if (!gD3DBackend.mAvailable)
        return DDERR_UNSUPPORTED;
    std::string name = RendererName();
    out.mDescription = "SDL " + name + " renderer";
    // The OpenGL driver's own name follows, so that the card lists can tell the drivers apart.
    if (gD3DBackend.mRendererName.empty() && name == "opengl" && !ProbeGpu().mGlRenderer.empty())
        out.mDescription += " (" + ProbeGpu().mGlRenderer + ")";
    out.mDriver = gD3DBackend.mDriverFile.empty() ? "sdl_" + name : gD3DBackend.mDriverFile;
    // FNV-1a over the description, spread over 16 bytes: the same renderer on the same driver always
    // gives the same identifier, another driver another one (and the 3D test runs again).
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 16; ++i) {
        for (char c : out.mDescription) {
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
    gTextureBytes -= mTexels.size();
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

// Makes the renderer on the first target: SDL's OpenGL renderer with a target texture of the target's
// size, or the software renderer over the target's pixels. The renderer lives as long as the device, so
// the textures made for it stay valid; a new target of the same format and size only moves the pixel
// pointer.
HResult D3DDevice::Bind(Surface* target)
{
    SurfaceLock probe;
    if (Failed(target->Lock(nullptr, probe, DDLOCK_READONLY)))
        return DDERR_SURFACEBUSY;
    static_cast<void>(target->Unlock());
    uint32_t sdlFormat = SdlFormatOf(probe.format);
    if (sdlFormat == SDL_PIXELFORMAT_UNKNOWN || !probe.bits)
        return DDERR_INVALIDPIXELFORMAT;
    RendererState& st = *mState;
    if (st.mRenderer) {
        // Textures belong to this renderer: a device keeps its target's shape.
        if (st.mWidth != probe.width || st.mHeight != probe.height || st.mFormat != sdlFormat ||
            (!st.mGpu && st.mPitch != probe.pitch))
            return DDERR_INVALIDPARAMS;
        if (st.mSurface)
            st.mSurface->pixels = probe.bits;
    } else if (UseGpu()) {
        if (!OpenGpuRenderer(st.mWindow, st.mRenderer))
            return DDERR_UNSUPPORTED;
        st.mTarget.reset(SDL_CreateTexture(st.mRenderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           probe.width, probe.height));
        if (!st.mTarget || SDL_SetRenderTarget(st.mRenderer.get(), st.mTarget.get()) != 0)
            return DDERR_OUTOFVIDEOMEMORY;
        st.mGpu = true;
    } else {
        std::unique_ptr<SDL_Surface, SdlSurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormatFrom(
            probe.bits, probe.width, probe.height, probe.format.mBitsPerPixel, probe.pitch, sdlFormat));
        if (!surface)
            return DDERR_OUTOFMEMORY;
        RendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
        if (!renderer)
            return DDERR_GENERIC;
        st.mSurface = std::move(surface);
        st.mRenderer = std::move(renderer);
    }
    st.mBits = probe.bits;
    st.mPitch = probe.pitch;
    st.mWidth = probe.width;
    st.mHeight = probe.height;
    st.mFormat = sdlFormat;
    mTarget = RefPtr<Surface>::Share(target);
    return DD_OK;
}

// OpenGL: the surface's pixels into the target texture, so drawing lands on what 2D drawing left.
bool D3DDevice::PullTarget()
{
    RendererState& st = *mState;
    if (!st.mGpu)
        return true;
    st.mScratch.resize(static_cast<size_t>(st.mWidth) * static_cast<size_t>(st.mHeight));
    if (SDL_ConvertPixels(st.mWidth, st.mHeight, st.mFormat, st.mBits, st.mPitch, SDL_PIXELFORMAT_ARGB8888,
                          st.mScratch.data(), st.mWidth * 4) != 0)
        return false;
    return SDL_UpdateTexture(st.mTarget.get(), nullptr, st.mScratch.data(), st.mWidth * 4) == 0;
}

// OpenGL: the drawn target back into the surface's pixels. Software: the queued drawing into them.
bool D3DDevice::PushTarget()
{
    RendererState& st = *mState;
    if (!st.mGpu)
        return SDL_RenderFlush(st.mRenderer.get()) == 0;
    return SDL_RenderReadPixels(st.mRenderer.get(), nullptr, st.mFormat, st.mBits, st.mPitch) == 0;
}

// The software renderer draws each call at once, so the surface is current between calls; OpenGL keeps
// its queue until the scene ends.
void D3DDevice::FlushSoftware()
{
    if (!mState->mGpu)
        SDL_RenderFlush(mState->mRenderer.get());
}

bool D3DDevice::UsesOpenGL() const { return mState && mState->mGpu; }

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
    gTextureBytes += texture->mTexels.size();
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
    if (Failed(gD3DBackend.mPaletteFailure))
        return gD3DBackend.mPaletteFailure;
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

HResult D3DDevice::SetViewport(const Viewport& viewport)
{
    if (viewport.mWidth == 0 || viewport.mHeight == 0)
        return DDERR_INVALIDPARAMS;
    mViewport = viewport;
    return DD_OK;
}

HResult D3DDevice::GetViewport(Viewport& out) const
{
    out = mViewport;
    return DD_OK;
}

HResult D3DDevice::BeginScene()
{
    if (mInScene)
        return DDERR_GENERIC;
    if (!PullTarget())
        return DDERR_SURFACELOST;
    mInScene = true;
    return DD_OK;
}

HResult D3DDevice::EndScene()
{
    if (!mInScene)
        return DDERR_GENERIC;
    mInScene = false;
    return PushTarget() ? DD_OK : DDERR_SURFACELOST;
}

HResult D3DDevice::Clear(uint32_t argb)
{
    SDL_Renderer* r = mState->mRenderer.get();
    SDL_Color c = SdlColor(argb);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    if (SDL_RenderClear(r) != 0)
        return DDERR_GENERIC;
    // Outside a scene the surface takes the result at once.
    if (!mInScene && !PushTarget())
        return DDERR_SURFACELOST;
    FlushSoftware();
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
    FlushSoftware();
    return ok;
}

HResult D3DDevice::DrawPrimitive(EPrimitive type, const Vertex* vertices, int count)
{
    if (!vertices || count <= 0)
        return DDERR_INVALIDPARAMS;
    if (gD3DBackend.mDrawObserver) {
        DrawCall call;
        call.mType = type;
        call.mCount = count;
        call.mTexture = mTexture.Get();
        call.mBlend = mBlend;
        call.mVertices.assign(vertices, vertices + count);
        gD3DBackend.mDrawObserver(call);
    }
    if (Failed(gD3DBackend.mDrawFailure))
        return gD3DBackend.mDrawFailure;
    if (mInScene)
        return Render(type, vertices, count);
    // Outside a scene the draw stands alone: from the surface's pixels, back into them.
    if (!PullTarget())
        return DDERR_SURFACELOST;
    HResult r = Render(type, vertices, count);
    if (!PushTarget() && Succeeded(r))
        r = DDERR_SURFACELOST;
    return r;
}

HResult D3DDevice::Render(EPrimitive type, const Vertex* vertices, int count)
{
    SDL_Renderer* r = mState->mRenderer.get();
    // Whole coordinates are pixel centres here; SDL puts them at half coordinates.
    if (type == EP_LineStrip) {
        SDL_Color c = SdlColor(vertices[0].mColor);
        SDL_SetRenderDrawBlendMode(r, SdlBlend(mBlend));
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        for (int i = 0; i + 1 < count; ++i)
            SDL_RenderDrawLineF(r, vertices[i].mX, vertices[i].mY, vertices[i + 1].mX, vertices[i + 1].mY);
        FlushSoftware();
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
    std::vector<SDL_Vertex>& out = mState->mTriangles;
    out.clear();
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
    FlushSoftware();
    return DD_OK;
}

}  // namespace Platform
