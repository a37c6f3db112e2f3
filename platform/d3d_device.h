// The 3D device that stands where the Direct3D 7 hardware device stood: textured, coloured triangles
// and lines with normal or additive blending into a render-target surface, managed textures in four
// formats with lock and read-back, palettes, the device's limits, its video memory and its adapter
// identifier. It draws through SDL's OpenGL renderer where the machine has it and SDL's software renderer
// otherwise; either way the drawing is in the render-target surface's pixels when a scene ends.
#pragma once

#include "platform/dx_results.h"
#include "platform/ref_ptr.h"
#include "platform/surface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Platform {

// Texture formats by their identifiers (a bit set of them describes what the device offers).
enum ETextureFormat : uint32_t {
    ETF_None = 0,
    ETF_A8R8G8B8 = 1,
    ETF_A4R4G4B4 = 2,
    ETF_R5G6B5 = 4,
    ETF_Palette8 = 8,
};

// Texel size of a format in bytes (0 for none).
int TextureBytesPerTexel(uint32_t format);

enum EPrimitive : int { EP_TriangleList, EP_TriangleStrip, EP_TriangleFan, EP_LineStrip };
// Normal: source alpha over inverse source alpha. Additive: source alpha plus the destination.
enum EBlend : int { EB_Normal, EB_Additive };

// A screen-space vertex: pixel centres at whole coordinates, colour 0xAARRGGBB modulating the texel.
struct Vertex {
    float mX = 0;
    float mY = 0;
    uint32_t mColor = 0xFFFFFFFFu;
    float mU = 0;
    float mV = 0;
};

// The device's viewport: the target rectangle its vertices are placed in, in pixels, and its depth range.
struct Viewport {
    uint32_t mX = 0;
    uint32_t mY = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    float mMinZ = 0.0f;
    float mMaxZ = 1.0f;
    bool operator==(const Viewport&) const = default;
};

struct DeviceCaps {
    int mMinTextureWidth = 1;
    int mMinTextureHeight = 1;
    int mMaxTextureWidth = 0;
    int mMaxTextureHeight = 0;
    int mMaxTextureAspectRatio = 0;  // 0: no limit
    uint32_t mTextureFormats = 0;    // ETextureFormat bits
    bool mAlphaPalette = false;      // palettised textures keep per-entry alpha
};

struct AdapterIdentifier {
    std::string mDriver;       // driver file name
    std::string mDescription;  // the card as the user knows it
    std::array<uint8_t, 16> mGuid{};  // stable per renderer
};

// Video memory in bytes that textures and surfaces may use (total and free).
HResult GetAvailableVideoMemory(uint64_t* total, uint64_t* free);
// The identifier of the adapter the 3D device runs on; DDERR_UNSUPPORTED without a 3D renderer.
HResult GetAdapterIdentifier(AdapterIdentifier& out);
// The year of the driver file's last change, or 0 when it has none.
int GetDriverFileYear(const std::string& driverFile);

// 256 palette entries, kept as 0xAARRGGBB.
class TexturePalette {
public:
    void AddRef() { ++mRefs; }
    void Release();
    HResult GetEntries(uint32_t* argb, int count) const;

private:
    friend class D3DDevice;
    TexturePalette() = default;
    int mRefs = 1;
    std::array<uint32_t, 256> mEntries{};
};

class D3DDevice;
struct RenderTexture;

// A managed texture: pixels in its format, locked for writing or reading; the copy the renderer draws
// from is refreshed on the first draw after a write.
class Texture {
public:
    void AddRef() { ++mRefs; }
    void Release();
    HResult Lock(SurfaceLock& out, uint32_t flags);
    HResult Unlock();
    HResult SetPalette(TexturePalette* palette);
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t GetFormat() const { return mFormat; }

private:
    friend class D3DDevice;
    Texture() = default;
    ~Texture();
    int mRefs = 1;
    int mWidth = 0;
    int mHeight = 0;
    int32_t mPitch = 0;
    uint32_t mFormat = ETF_None;
    std::vector<uint8_t> mTexels;
    RefPtr<TexturePalette> mPalette;
    bool mLocked = false;
    bool mLockedForWrite = false;
    bool mDirty = true;
    D3DDevice* mDevice = nullptr;  // not owned; the device lets go of its textures when it goes
    std::unique_ptr<RenderTexture> mRender;
};

struct RendererState;

class D3DDevice {
public:
    // A device drawing into target (16, 24 or 32 bits); DDERR_UNSUPPORTED when no 3D renderer is offered,
    // DDERR_INVALIDPIXELFORMAT for other depths.
    static HResult Create(Surface* target, D3DDevice** out);
    void AddRef() { ++mRefs; }
    void Release();

    HResult GetCaps(DeviceCaps& out) const;
    HResult CreateTexture(int width, int height, uint32_t format, Texture** out);
    HResult CreatePalette(const uint32_t* argb, TexturePalette** out);
    HResult SetRenderTarget(Surface* target);
    // Vertices are screen coordinates of the target, so the viewport places nothing; the device keeps
    // it for whoever reads it back. An empty rectangle is refused.
    HResult SetViewport(const Viewport& viewport);
    HResult GetViewport(Viewport& out) const;
    HResult BeginScene();
    HResult EndScene();
    // Fills the whole render target with the colour (0xAARRGGBB).
    HResult Clear(uint32_t argb);
    HResult SetTexture(Texture* texture);
    HResult SetBlend(EBlend blend);
    HResult SetLinearFilter(bool on);
    HResult DrawPrimitive(EPrimitive type, const Vertex* vertices, int count);
    // True when the device draws through OpenGL rather than in software.
    bool UsesOpenGL() const;

private:
    friend class Texture;
    D3DDevice() = default;
    ~D3DDevice();
    HResult Bind(Surface* target);
    bool UploadIfDirty(Texture* texture);
    bool CopyRectangle(const Vertex* vertices);
    HResult Render(EPrimitive type, const Vertex* vertices, int count);
    bool PullTarget();
    bool PushTarget();
    void FlushSoftware();
    int mRefs = 1;
    RefPtr<Surface> mTarget;
    RefPtr<Texture> mTexture;
    EBlend mBlend = EB_Normal;
    bool mLinear = false;
    bool mInScene = false;
    Viewport mViewport;
    std::unique_ptr<RendererState> mState;
    std::set<Texture*> mTextures;  // live textures made here (not owned)
};

}  // namespace Platform
