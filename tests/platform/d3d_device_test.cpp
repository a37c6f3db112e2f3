// The 3D device: fills, textured quads with blending into a surface's own pixels on both renderers (the
// OpenGL ones again under a virtual X server), what 2D drawing leaves between scenes, texture locks and
// formats, the draw log and an injected failure.
#include "platform/d3d_device.h"
#include "platform/d3d_test_hooks.h"
#include "platform/surface.h"
#include "platform/surface_test_hooks.h"
#include "support/test_support.h"
#include "support/xvfb_run.h"
#include "support/draw_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace Platform;

namespace {

class D3DDeviceTest : public ::testing::Test {
protected:
    // Both backends are reset before DirectDraw is created, so renderer choice, availability and
    // injected failures start from their defaults.
    void SetUp() override
    {
        ResetDisplayBackend();
        ResetD3DBackend();
        ASSERT_EQ(DirectDraw::Create(&mDD), DD_OK);
    }
    void TearDown() override
    {
        // The device goes before its target surface, and both before DirectDraw is released. The
        // backends are then reset so a test's changes do not reach the next one.
        mDevice.Reset();
        mTarget.Reset();
        mDD->Release();
        ResetD3DBackend();
        ResetDisplayBackend();
    }
    void MakeDevice(int w, int h, PixelFormat format = PixelFormat::Rgb32())
    {
        SurfaceDesc d;
        // The 3DDEVICE capability is what D3DDevice::Create is given a surface with. A surface
        // without it, in OffersNoDeviceWhenTheBackendHasNone, is used only where the backend has
        // no device.
        d.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        d.width = w;
        d.height = h;
        d.hasPixelFormat = true;
        d.format = format;
        Surface* s = nullptr;
        ASSERT_EQ(mDD->CreateSurface(d, &s), DD_OK);
        mTarget = RefPtr<Surface>(s);
        D3DDevice* device = nullptr;
        ASSERT_EQ(D3DDevice::Create(s, &device), DD_OK);
        mDevice = RefPtr<D3DDevice>(device);
    }
    // The method reads 4 bytes at x * 4, so it suits only 32-bit targets. It masks off the top
    // byte, leaving 0xRRGGBB.
    uint32_t Pixel(int x, int y)
    {
        SurfaceLock l;
        EXPECT_EQ(mTarget->Lock(nullptr, l, DDLOCK_READONLY), DD_OK);
        uint32_t v = 0;
        std::memcpy(&v, l.bits + y * l.pitch + x * 4, 4);
        static_cast<void>(mTarget->Unlock());
        return v & 0xFFFFFFu;
    }
    RefPtr<Texture> MakeTexture(int w, int h, uint32_t format, uint32_t texel)
    {
        Texture* t = nullptr;
        EXPECT_EQ(mDevice->CreateTexture(w, h, format, &t), DD_OK);
        SurfaceLock l;
        EXPECT_EQ(t->Lock(l, DDLOCK_WRITEONLY), DD_OK);
        int bpp = TextureBytesPerTexel(format);
        // Every texel receives the first bpp bytes of `texel`'s storage, whatever the format's
        // size.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(l.bits + y * l.pitch + x * bpp, &texel, static_cast<size_t>(bpp));
        EXPECT_EQ(t->Unlock(), DD_OK);
        return RefPtr<Texture>(t);
    }
    // A quad over pixels [x0, x1) x [y0, y1) with whole-pixel centres, as the back-end sends it.
    void Quad(float x0, float y0, float x1, float y1, uint32_t color)
    {
        // Corners sit half a pixel up and left, so pixel centres x0 .. x1 - 1 are covered. Quad(4,
        // 4, 8, 6) fills x 4..7 and y 4..5. In strip order the corners are top-left, bottom-left,
        // top-right, bottom-right, with texture coordinates 0..1.
        Vertex v[4] = {{x0 - 0.5f, y0 - 0.5f, color, 0, 0},
                       {x0 - 0.5f, y1 - 0.5f, color, 0, 1},
                       {x1 - 0.5f, y0 - 0.5f, color, 1, 0},
                       {x1 - 0.5f, y1 - 0.5f, color, 1, 1}};
        ASSERT_EQ(mDevice->DrawPrimitive(EP_TriangleStrip, v, 4), DD_OK);
    }

    DirectDraw* mDD = nullptr;
    RefPtr<Surface> mTarget;
    RefPtr<D3DDevice> mDevice;
};

// The drawing tests, once per renderer; OpenGL is skipped where the video driver has none.
class D3DDeviceDrawTest : public D3DDeviceTest, public ::testing::WithParamInterface<ERendererChoice> {
protected:
    void SetUp() override
    {
        D3DDeviceTest::SetUp();
        // The renderer is chosen before the skip check, so the fixture's device is made on the
        // parameter's renderer.
        GetD3DBackend().mRenderer = GetParam();
        if (GetParam() == ERC_OpenGL && !IsOpenGLAvailable())
            GTEST_SKIP() << "no OpenGL here: these run under a virtual X server in "
                            "D3DDeviceOnOpenGL.PassesTheDrawingTestsUnderAVirtualXServer";
    }
    void WritePixel(int x, int y, uint32_t value)
    {
        SurfaceLock l;
        ASSERT_EQ(mTarget->Lock(nullptr, l, DDLOCK_WRITEONLY), DD_OK);
        std::memcpy(l.bits + y * l.pitch + x * 4, &value, 4);
        ASSERT_EQ(mTarget->Unlock(), DD_OK);
    }
};

// The instance names "software" and "opengl" are what the Xvfb test's filter ".../opengl" selects.
INSTANTIATE_TEST_SUITE_P(Renderers, D3DDeviceDrawTest, ::testing::Values(ERC_Software, ERC_OpenGL),
                         [](const ::testing::TestParamInfo<ERendererChoice>& info) {
                             return std::string(info.param == ERC_OpenGL ? "opengl" : "software");
                         });

TEST_P(D3DDeviceDrawTest, FillsExactlyTheQuadsPixels)
{
    MakeDevice(16, 16);
    ASSERT_EQ(mDevice->Clear(0xFF000000u), DD_OK);
    ASSERT_EQ(mDevice->BeginScene(), DD_OK);
    Quad(4, 4, 8, 6, 0xFFFF8000u);
    ASSERT_EQ(mDevice->EndScene(), DD_OK);
    // By the half-pixel rule, (4, 4) and (7, 5) are inside and each neighbour just past an edge
    // stays black.
    EXPECT_EQ(Pixel(4, 4), 0xFF8000u);
    EXPECT_EQ(Pixel(7, 5), 0xFF8000u);
    EXPECT_EQ(Pixel(3, 4), 0u);
    EXPECT_EQ(Pixel(8, 4), 0u);
    EXPECT_EQ(Pixel(4, 6), 0u);
}

TEST_P(D3DDeviceDrawTest, BlendsTexturesNormallyAndAdditively)
{
    struct Case {
        const char* name;
        uint32_t format;
        uint32_t texel;
        uint32_t vertexColor;
        EBlend blend;
        uint32_t expected;  // over a (64, 64, 64) background
    };
    // Over grey 64, half alpha gives red 255 * 0.5 + 64 * 0.5, about 160 (0xA0), and green and
    // blue 32 (0x20). Vertex alpha 0x80 modulating an opaque texel gives the same. Additive gives
    // 0x40 + 0x40 = 0x80. 0xF0F0 as A4R4G4B4 is opaque pure green.
    const Case cases[] = {
        {"opaque ARGB", ETF_A8R8G8B8, 0xFF0000FFu, 0xFFFFFFFFu, EB_Normal, 0x0000FFu},
        {"half alpha over grey", ETF_A8R8G8B8, 0x80FF0000u, 0xFFFFFFFFu, EB_Normal, 0xA02020u},
        {"vertex alpha modulates", ETF_A8R8G8B8, 0xFFFF0000u, 0x80FFFFFFu, EB_Normal, 0xA02020u},
        {"additive", ETF_A8R8G8B8, 0xFF404040u, 0xFFFFFFFFu, EB_Additive, 0x808080u},
        {"R5G6B5 white", ETF_R5G6B5, 0xFFFFu, 0xFFFFFFFFu, EB_Normal, 0xFFFFFFu},
        {"A4R4G4B4 opaque green", ETF_A4R4G4B4, 0xF0F0u, 0xFFFFFFFFu, EB_Normal, 0x00FF00u},
    };
    MakeDevice(8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears first, so no case's result leaks into the next.
        ASSERT_EQ(mDevice->Clear(0xFF404040u), DD_OK);
        RefPtr<Texture> t = MakeTexture(4, 4, c.format, c.texel);
        ASSERT_EQ(mDevice->SetTexture(t.Get()), DD_OK);
        ASSERT_EQ(mDevice->SetBlend(c.blend), DD_OK);
        Quad(0, 0, 8, 8, c.vertexColor);
        uint32_t got = Pixel(3, 3);
        for (int shift : {0, 8, 16}) {
            int g = static_cast<int>((got >> shift) & 0xFF), e = static_cast<int>((c.expected >> shift) & 0xFF);
            // Each colour channel may differ by 2 to allow for renderer rounding.
            EXPECT_NEAR(g, e, 2) << "channel at bit " << shift;
        }
        ASSERT_EQ(mDevice->SetTexture(nullptr), DD_OK);
    }
}

TEST_P(D3DDeviceDrawTest, PalettisedTexturesDrawThroughTheirPalette)
{
    MakeDevice(4, 4);
    uint32_t entries[256] = {};
    // Only entry 7 is set, and each texel holds index 7, so the quad must come out green.
    entries[7] = 0xFF00FF00u;
    TexturePalette* raw = nullptr;
    ASSERT_EQ(mDevice->CreatePalette(entries, &raw), DD_OK);
    RefPtr<TexturePalette> palette(raw);
    RefPtr<Texture> t = MakeTexture(2, 2, ETF_Palette8, 7);
    ASSERT_EQ(t->SetPalette(palette.Get()), DD_OK);
    ASSERT_EQ(mDevice->SetTexture(t.Get()), DD_OK);
    Quad(0, 0, 4, 4, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
    uint32_t back[256] = {};
    // The palette's entries read back as they were given.
    ASSERT_EQ(palette->GetEntries(back, 256), DD_OK);
    EXPECT_EQ(back[7], 0xFF00FF00u);
}

// Text and other 2D drawing land in the surface between scenes: the next scene draws over them and
// keeps them; a draw outside a scene is in the surface at once.
TEST_P(D3DDeviceDrawTest, KeepsWhatWasDrawnIntoTheSurfaceBetweenScenes)
{
    MakeDevice(16, 16);
    ASSERT_EQ(mDevice->Clear(0xFF000000u), DD_OK);
    ASSERT_EQ(mDevice->BeginScene(), DD_OK);
    Quad(0, 0, 4, 4, 0xFF0000FFu);
    ASSERT_EQ(mDevice->EndScene(), DD_OK);
    // The top byte written is 0, but Pixel masks it off.
    WritePixel(10, 10, 0x00FFFF00u);
    ASSERT_EQ(mDevice->BeginScene(), DD_OK);
    Quad(4, 4, 8, 8, 0xFF00FF00u);
    ASSERT_EQ(mDevice->EndScene(), DD_OK);
    EXPECT_EQ(Pixel(1, 1), 0x0000FFu);
    EXPECT_EQ(Pixel(10, 10), 0xFFFF00u);
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
    // This draw is outside any scene and must be in the surface at once, without disturbing the
    // pixel written between scenes.
    Quad(12, 12, 16, 16, 0xFFFF0000u);
    EXPECT_EQ(Pixel(13, 13), 0xFF0000u);
    EXPECT_EQ(Pixel(10, 10), 0xFFFF00u);
}

TEST_P(D3DDeviceDrawTest, DrawsInto16BitTargets)
{
    MakeDevice(8, 8, PixelFormat::Rgb565());
    ASSERT_EQ(mDevice->Clear(0xFF000000u), DD_OK);
    Quad(2, 2, 6, 6, 0xFFFF0000u);
    SurfaceLock l;
    ASSERT_EQ(mTarget->Lock(nullptr, l, DDLOCK_READONLY), DD_OK);
    uint16_t inside = 0, outside = 0;
    std::memcpy(&inside, l.bits + 3 * l.pitch + 3 * 2, 2);
    std::memcpy(&outside, l.bits + 1 * l.pitch + 1 * 2, 2);
    static_cast<void>(mTarget->Unlock());
    // In RGB565, full red is the top five bits: 0xF800.
    EXPECT_EQ(inside, 0xF800u);
    EXPECT_EQ(outside, 0u);
}

// Runs the drawing tests on OpenGL in a child under a virtual X server (Mesa's llvmpipe).
TEST(D3DDeviceOnOpenGL, PassesTheDrawingTestsUnderAVirtualXServer)
{
    // The variable being set means this process is already the child under the X server, so the
    // child must not launch another one.
    if (std::getenv("KIT_XVFB_FBDIR"))
        GTEST_SKIP() << "already under the X server";
    if (!KitTest::XvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    KitTest::TempDir dir;
    std::string text;
    // The child runs only the opengl instances. A skip inside it becomes a skip here; otherwise
    // the run must exit 0 with a PASSED line and no FAILED line.
    int rc = KitTest::RunSelfUnderXvfb(dir.Path(), "Renderers/D3DDeviceDrawTest.*/opengl", text, false);
    if (text.find("[  SKIPPED ]") != std::string::npos)
        GTEST_SKIP() << "under the X server: " << text;
    EXPECT_EQ(rc, 0) << text;
    EXPECT_NE(text.find("[  PASSED  ]"), std::string::npos) << text;
    EXPECT_EQ(text.find("[  FAILED  ]"), std::string::npos) << text;
}

// Whether this process maps an OpenGL driver: the vendor library that libglvnd loads, Mesa's DRI driver or LLVM.
bool GlDriverMapped()
{
    // Each line of the process's memory map is searched for the three library name fragments.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libGLX_") != std::string::npos || line.find("_dri.so") != std::string::npos ||
            line.find("libLLVM") != std::string::npos)
            return true;
    return false;
}

// The check for OpenGL and a window shown in 2D leave no GL driver in the process (the check opens OpenGL in a
// child of its own, the presenter draws through the window's surface); the device's own GL renderer maps it.
TEST_F(D3DDeviceTest, TheCheckAndA2DWindowMapNoGlDriver)
{
    // In the parent, this same test is rerun under Xvfb with leak checks off, and the parent then
    // returns. The body below runs only in the child.
    if (!std::getenv("KIT_XVFB_FBDIR")) {
        if (!KitTest::XvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        KitTest::TempDir dir;
        std::string text;
        KitTest::SXvfbOptions options;
        options.mLeakChecks = false;
        const int rc =
            KitTest::RunSelfUnderXvfb(dir.Path(), "D3DDeviceTest.TheCheckAndA2DWindowMapNoGlDriver", text, options);
        if (text.find("[  SKIPPED ]") != std::string::npos)
            GTEST_SKIP() << "under the X server: " << text;
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
        return;
    }
    if (!IsOpenGLAvailable())
        GTEST_SKIP() << "the X server has no OpenGL";
    EXPECT_FALSE(GlDriverMapped()) << "after the check";
    // The driver's name came back from the child.
    AdapterIdentifier id;
    ASSERT_EQ(GetAdapterIdentifier(id), DD_OK);
    // The description must read "SDL opengl renderer (...)", ending in ')'.
    EXPECT_EQ(id.mDescription.rfind("SDL opengl renderer (", 0), 0u) << id.mDescription;
    EXPECT_EQ(id.mDescription.back(), ')') << id.mDescription;

    WindowCreateInfo info;
    info.className = "MainWindow";
    info.style = WS_POPUP | WS_VISIBLE;
    info.width = 64;
    info.height = 48;
    Window* window = Window::Create(info);
    ASSERT_NE(window, nullptr);
    // The primary surface is clipped to the window, so the blit to the window's client rectangle
    // goes through the 2D presenter.
    ASSERT_EQ(mDD->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    SurfaceDesc pd;
    pd.caps = DDSCAPS_PRIMARYSURFACE;
    Surface* rawPrimary = nullptr;
    ASSERT_EQ(mDD->CreateSurface(pd, &rawPrimary), DD_OK);
    RefPtr<Surface> primary(rawPrimary);
    Clipper* clipper = nullptr;
    ASSERT_EQ(mDD->CreateClipper(&clipper), DD_OK);
    clipper->SetHWnd(window);
    primary->SetClipper(clipper);
    clipper->Release();
    SurfaceDesc d;
    d.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.width = 64;
    d.height = 48;
    Surface* rawDraw = nullptr;
    ASSERT_EQ(mDD->CreateSurface(d, &rawDraw), DD_OK);
    RefPtr<Surface> draw(rawDraw);
    const IntPoint origin = window->ClientToScreen({0, 0});
    const IntRect client = {origin.x, origin.y, origin.x + 64, origin.y + 48};
    const int before = GetDisplayCounters().presents;
    EXPECT_EQ(primary->Blt(&client, draw.Get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The presents counter rising shows the 2D path really drew.
    EXPECT_GT(GetDisplayCounters().presents, before);
    EXPECT_FALSE(GlDriverMapped()) << "after presenting in 2D";

    // Only after choosing the OpenGL renderer and making a device is the driver expected to be
    // mapped.
    GetD3DBackend().mRenderer = ERC_OpenGL;
    MakeDevice(16, 16);
    EXPECT_TRUE(GlDriverMapped()) << "with the device on OpenGL";
    // The surfaces and device are released before the window they draw to is destroyed.
    mDevice.Reset();
    mTarget.Reset();
    primary.Reset();
    draw.Reset();
    Window::Destroy(window);
}

TEST_F(D3DDeviceTest, TextureLocksAreExclusiveAndRefuseBadRequests)
{
    MakeDevice(4, 4);
    Texture* t = nullptr;
    // Each refused creation is expected to leave t null, which is checked after the first.
    EXPECT_EQ(mDevice->CreateTexture(8, 8, ETF_None, &t), DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(mDevice->CreateTexture(0, 8, ETF_A8R8G8B8, &t), DDERR_INVALIDPARAMS);
    EXPECT_EQ(mDevice->CreateTexture(1 << 20, 8, ETF_A8R8G8B8, &t), DDERR_INVALIDPARAMS);
    ASSERT_EQ(mDevice->CreateTexture(8, 8, ETF_R5G6B5, &t), DD_OK);
    RefPtr<Texture> held(t);
    SurfaceLock l;
    ASSERT_EQ(held->Lock(l, DDLOCK_WRITEONLY), DD_OK);
    // 8 texels of 2 bytes each give a pitch of 16.
    EXPECT_EQ(l.pitch, 16);
    EXPECT_EQ(held->Lock(l, DDLOCK_WRITEONLY), DDERR_SURFACEBUSY);
    EXPECT_EQ(held->Unlock(), DD_OK);
    EXPECT_EQ(held->Unlock(), DDERR_NOTLOCKED);
    // A palette applies only to a palettised texture, so R5G6B5 refuses it.
    EXPECT_EQ(held->SetPalette(nullptr), DDERR_INVALIDPIXELFORMAT);
}

TEST_F(D3DDeviceTest, ShowsDrawsToAnObserverAndReturnsAnInjectedFailure)
{
    MakeDevice(4, 4);
    KitTest::ScopedDrawLog log;
    // The vertex colours 1, 2 and 3 let the log's copy be matched vertex by vertex.
    Vertex v[3] = {{0, 0, 1, 0, 0}, {3, 0, 2, 0, 0}, {0, 3, 3, 0, 0}};
    ASSERT_EQ(mDevice->DrawPrimitive(EP_TriangleList, v, 3), DD_OK);
    // From here on the draw returns this error, and the log is still expected to record the call.
    GetD3DBackend().mDrawFailure = DDERR_SURFACELOST;
    EXPECT_EQ(mDevice->DrawPrimitive(EP_LineStrip, v, 2), DDERR_SURFACELOST);
    ASSERT_EQ(log.Calls().size(), 2u);
    EXPECT_EQ(log.Calls()[0].mType, EP_TriangleList);
    EXPECT_EQ(log.Calls()[0].mVertices[1].mColor, 2u);
    EXPECT_EQ(log.Calls()[1].mType, EP_LineStrip);
    EXPECT_EQ(log.Calls()[1].mCount, 2);
}

// Resident memory of this process in bytes ("VmRSS" of /proc/self/status, in KiB there), 0 when unknown.
size_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return static_cast<size_t>(std::stoull(line.substr(6))) * 1024;
    return 0;
}

// A long session draws millions of primitives: the device must hold nothing per draw call. AddressSanitizer
// keeps freed blocks back for a while (its quarantine, up to 256 MiB), and SDL's renderer frees some per
// draw: the case measures in a child of its own without that quarantine.
TEST_F(D3DDeviceTest, ManyDrawsLeaveResidentMemoryAlone)
{
    if (!std::getenv("KIT_RESIDENT_CHILD")) {
        KitTest::TempDir dir;
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Existing sanitizer options are kept, joined by ':'. With none set, the result is
        // "quarantine_size_mb=0:detect_leaks=0".
        const std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                    "quarantine_size_mb=0:detect_leaks=0";
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        // The sharding variables are removed so the child runs its one filtered test whatever
        // shard the parent is. Its output goes to a log that is shown on failure.
        const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX KIT_RESIDENT_CHILD=1 ASAN_OPTIONS='" +
                                    options + "' '" + self +
                                    "' --gtest_filter=D3DDeviceTest.ManyDrawsLeaveResidentMemoryAlone > '" +
                                    (dir.Path() / "child.log").string() + "' 2>&1";
        const int rc = std::system(command.c_str());
        std::ifstream log(dir.Path() / "child.log");
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
        return;
    }
    MakeDevice(64, 64);
    RefPtr<Texture> texture = MakeTexture(16, 16, ETF_A8R8G8B8, 0xFF336699u);
    const Vertex triangle[3] = {{1, 1, 0xFF00FF00u, 0, 0}, {30, 2, 0xFF00FF00u, 1, 0}, {2, 30, 0xFF00FF00u, 0, 1}};
    // Frames of a thousand draws, half textured quads, half plain triangles, as the game sends them.
    auto drawFrames = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            ASSERT_EQ(mDevice->BeginScene(), DD_OK);
            for (int i = 0; i < 500; ++i) {
                ASSERT_EQ(mDevice->SetTexture(texture.Get()), DD_OK);
                Quad(static_cast<float>(i % 40), 4, static_cast<float>(i % 40 + 20), 24, 0xFFFFFFFFu);
                ASSERT_EQ(mDevice->SetTexture(nullptr), DD_OK);
                ASSERT_EQ(mDevice->DrawPrimitive(EP_TriangleList, triangle, 3), DD_OK);
            }
            ASSERT_EQ(mDevice->EndScene(), DD_OK);
        }
    };
    // The first frames size the renderer's own buffers.
    drawFrames(10);
    const size_t before = ResidentBytes();
    ASSERT_GT(before, 0u);
    drawFrames(200);  // 200,000 primitives
    const size_t after = ResidentBytes();
    // 200,000 primitives may add less than 1 MiB of resident memory over the warmed-up level.
    EXPECT_LT(after, before + (size_t{1} << 20)) << "grew by " << (after - before) / 1024 << " KiB";
}

TEST_F(D3DDeviceTest, OffersNoDeviceWhenTheBackendHasNone)
{
    // With the backend unavailable, creating a device and reading the adapter identifier both
    // return DDERR_UNSUPPORTED, and the device pointer stays null.
    GetD3DBackend().mAvailable = false;
    SurfaceDesc d;
    d.caps = DDSCAPS_OFFSCREENPLAIN;
    d.width = 4;
    d.height = 4;
    Surface* s = nullptr;
    ASSERT_EQ(mDD->CreateSurface(d, &s), DD_OK);
    RefPtr<Surface> surface(s);
    D3DDevice* device = nullptr;
    EXPECT_EQ(D3DDevice::Create(s, &device), DDERR_UNSUPPORTED);
    EXPECT_EQ(device, nullptr);
    AdapterIdentifier id;
    EXPECT_EQ(GetAdapterIdentifier(id), DDERR_UNSUPPORTED);
}

TEST_F(D3DDeviceTest, AdapterIdentifierIsStablePerRenderer)
{
    AdapterIdentifier a, b, c;
    ASSERT_EQ(GetAdapterIdentifier(a), DD_OK);
    ASSERT_EQ(GetAdapterIdentifier(b), DD_OK);
    EXPECT_EQ(a.mGuid, b.mGuid);
    // Changing the renderer's name must change the GUID and appear in the description.
    GetD3DBackend().mRendererName = "opengl";
    ASSERT_EQ(GetAdapterIdentifier(c), DD_OK);
    EXPECT_NE(a.mGuid, c.mGuid);
    EXPECT_NE(c.mDescription.find("opengl"), std::string::npos);
}

}  // namespace
