// The display layer: surfaces, formats, blits with key and stretch, flips and the presented frame.
#include "platform/surface_test_hooks.h"
#include "platform/surface.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Platform;

namespace {

// Fixture giving each test a fresh display backend, one DirectDraw object and a 64 by 48 popup
// window at screen position (30, 40); tests change backend settings through GetDisplayBackend
// before they make the surfaces those settings must shape.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first so settings a previous test changed (pitch padding, desktop depth,
        // refusals) do not shape this test's surfaces, and the counters are zeroed so blts counts
        // only this test's blits.
        ResetDisplayBackend();
        GetDisplayCounters() = {};
        // Capture is switched on so tests can read back what was shown with GetLastPresentedFrame;
        // TearDown switches it off again.
        SetFrameCapture(true);
        ASSERT_EQ(DirectDraw::Create(&mDD), DD_OK);
        WindowCreateInfo info;
        info.className = "MainWindow";
        info.style = WS_POPUP;
        // This position is why the windowed tests blit to {30, 40, 94, 88}: that rectangle is
        // exactly the client area in screen coordinates.
        info.x = 30;
        info.y = 40;
        info.width = 64;
        info.height = 48;
        mWindow = Window::Create(info);
        ASSERT_NE(mWindow, nullptr);
    }
    // Surfaces are released by each test, so only the DirectDraw object and window remain; the
    // final loop drains every queued message so none reaches the next test.
    void TearDown() override
    {
        mDD->Release();
        Window::Destroy(mWindow);
        SetFrameCapture(false);
        ResetDisplayBackend();
        Message m;
        while (PeekMessage(m)) {
        }
    }
    // EXPECT rather than ASSERT because a googletest ASSERT cannot be used in a function that
    // returns a value; on failure the caller gets whatever s holds, nullptr unless CreateSurface
    // wrote it.
    Surface* MakePlain(int w, int h)
    {
        SurfaceDesc d;
        d.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        d.width = w;
        d.height = h;
        Surface* s = nullptr;
        EXPECT_EQ(mDD->CreateSurface(d, &s), DD_OK);
        return s;
    }
    // The desktop's surface at the normal level, its clipper on the fixture's window.
    Surface* MakeWindowedPrimary()
    {
        EXPECT_EQ(mDD->SetCooperativeLevel(mWindow, DDSCL_NORMAL), DD_OK);
        SurfaceDesc pd;
        pd.caps = DDSCAPS_PRIMARYSURFACE;
        Surface* primary = nullptr;
        EXPECT_EQ(mDD->CreateSurface(pd, &primary), DD_OK);
        Clipper* clipper = nullptr;
        EXPECT_EQ(mDD->CreateClipper(&clipper), DD_OK);
        clipper->SetHWnd(mWindow);
        primary->SetClipper(clipper);
        clipper->Release();
        return primary;
    }
    // Rows are stepped by the lock's pitch rather than width times pixel size, because the backend
    // may pad each row (see LocksAreExclusiveAndPitchMayBePadded).
    static void Fill(Surface* s, uint32_t v)
    {
        SurfaceLock l;
        ASSERT_EQ(s->Lock(nullptr, l, DDLOCK_WAIT), DD_OK);
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                if (l.format.mBitsPerPixel == 16)
                    reinterpret_cast<uint16_t*>(l.bits + y * l.pitch)[x] = static_cast<uint16_t>(v);
                else
                    reinterpret_cast<uint32_t*>(l.bits + y * l.pitch)[x] = v;
            }
        s->Unlock();
    }
    // Returns the raw stored word through a read-only lock, not a widened colour: a 16-bit pixel
    // filled with 0xF800 reads back as 0xF800.
    static uint32_t At(Surface* s, int x, int y)
    {
        SurfaceLock l;
        EXPECT_EQ(s->Lock(nullptr, l, DDLOCK_READONLY), DD_OK);
        uint32_t v = l.format.mBitsPerPixel == 16 ? reinterpret_cast<uint16_t*>(l.bits + y * l.pitch)[x]
                                                 : reinterpret_cast<uint32_t*>(l.bits + y * l.pitch)[x];
        s->Unlock();
        return v;
    }
    DirectDraw* mDD = nullptr;
    Window* mWindow = nullptr;
};

}  // namespace

TEST_F(SurfaceTest, WindowedPrimaryPresentsBlitsIntoTheClipperWindow)
{
    Surface* primary = MakeWindowedPrimary();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->GetPixelFormat(), PixelFormat::Rgb32());
    SurfaceLock l;
    EXPECT_NE(primary->Lock(nullptr, l, 0), DD_OK);  // the desktop cannot be locked

    Surface* draw = MakePlain(64, 48);
    Fill(draw, 0x00FF0000u);
    IntRect dst = {30, 40, 30 + 64, 40 + 48};  // the client area in screen coordinates
    ASSERT_EQ(primary->Blt(&dst, draw, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    int w = 0, h = 0;
    std::vector<uint32_t> frame;
    ASSERT_TRUE(GetLastPresentedFrame(w, h, frame));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    // The presented frame is 32-bit with the top byte forced to 0xFF, so the surface value
    // 0x00FF0000 shows as 0xFFFF0000.
    EXPECT_EQ(frame[0], 0xFFFF0000u);
    EXPECT_EQ(frame[64 * 48 - 1], 0xFFFF0000u);
    draw->Release();
    primary->Release();
}

// A blit over the whole client area is shown straight from its source; a later blit over part of the window
// must still show that picture around it, also when the source is gone by then.
TEST_F(SurfaceTest, WindowedPrimaryKeepsTheWholeAreaPictureAroundAPartialBlit)
{
    struct Case {
        int bits;
        bool releaseSource;
        uint32_t red, blue;  // in the desktop format
    } cases[] = {{32, false, 0x00FF0000u, 0x000000FFu}, {32, true, 0x00FF0000u, 0x000000FFu}, {16, false, 0xF800u, 0x001Fu}};
    for (const Case& c : cases) {
        GetDisplayBackend().desktopBitsPerPixel = c.bits;
        Surface* primary = MakeWindowedPrimary();
        ASSERT_NE(primary, nullptr);

        Surface* whole = MakePlain(64, 48);
        Fill(whole, c.red);
        IntRect client = {30, 40, 30 + 64, 40 + 48};
        ASSERT_EQ(primary->Blt(&client, whole, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        // Releasing the whole-area source before the corner blit checks that the red shown around
        // the corner does not depend on that surface still existing.
        if (c.releaseSource)
            whole->Release();
        Surface* part = MakePlain(4, 2);
        Fill(part, c.blue);
        // The corner covers client pixels x 60 to 63 and y 46 to 47, so frame index 46*64+60 is
        // blue while 46*64+59, one pixel to its left, keeps the earlier red.
        IntRect corner = {30 + 60, 40 + 46, 30 + 64, 40 + 48};
        ASSERT_EQ(primary->Blt(&corner, part, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        int w = 0, h = 0;
        std::vector<uint32_t> frame;
        ASSERT_TRUE(GetLastPresentedFrame(w, h, frame));
        ASSERT_EQ(frame.size(), 64u * 48u);
        EXPECT_EQ(frame[0], 0xFFFF0000u) << c.bits << (c.releaseSource ? " bits, source released" : " bits");
        EXPECT_EQ(frame[46 * 64 + 59], 0xFFFF0000u);
        EXPECT_EQ(frame[46 * 64 + 60], 0xFF0000FFu);
        EXPECT_EQ(frame[64 * 48 - 1], 0xFF0000FFu);
        part->Release();
        if (!c.releaseSource)
            whole->Release();
        primary->Release();
    }
}

TEST_F(SurfaceTest, BltStretchesAndSkipsTheColourKey)
{
    Surface* src = MakePlain(2, 1);
    SurfaceLock l;
    ASSERT_EQ(src->Lock(nullptr, l, 0), DD_OK);
    reinterpret_cast<uint32_t*>(l.bits)[0] = 0x11;
    reinterpret_cast<uint32_t*>(l.bits)[1] = 0x22;
    src->Unlock();
    Surface* dst = MakePlain(4, 2);
    Fill(dst, 0x99);
    // With no rectangles the 2 by 1 source is stretched over the whole 4 by 2 destination: each
    // source pixel covers a 2 by 2 block, so x 0 and 1 take 0x11 and x 2 and 3 take 0x22 on both
    // rows.
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(At(dst, 0, 0), 0x11u);
    EXPECT_EQ(At(dst, 1, 1), 0x11u);
    EXPECT_EQ(At(dst, 2, 0), 0x22u);
    EXPECT_EQ(At(dst, 3, 1), 0x22u);

    Fill(dst, 0x99);
    src->SetColorKey(0x22, 0x22);
    // This rectangle is 2 by 1, the source's own size, so nothing is stretched: (1, 1) gets 0x11
    // and (2, 1) would get the key colour 0x22, so it is skipped.
    IntRect d = {1, 1, 3, 2};
    ASSERT_EQ(dst->Blt(&d, src, nullptr, DDBLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(At(dst, 1, 1), 0x11u);
    EXPECT_EQ(At(dst, 2, 1), 0x99u);  // key colour left the destination alone
    EXPECT_EQ(At(dst, 0, 0), 0x99u);

    // Its right edge of 5 lies beyond the width of 4, so the blit is refused; blts still reads 3
    // afterwards, so the refused call is counted along with the two that succeeded.
    IntRect outside = {3, 1, 5, 2};
    EXPECT_EQ(dst->Blt(&outside, src, nullptr, 0, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(GetDisplayCounters().blts, 3);
    src->Release();
    dst->Release();
}

TEST_F(SurfaceTest, LocksAreExclusiveAndPitchMayBePadded)
{
    GetDisplayBackend().pitchPadding = 12;
    Surface* s = MakePlain(5, 3);
    SurfaceLock a, b;
    ASSERT_EQ(s->Lock(nullptr, a, 0), DD_OK);
    // 5 pixels at 4 bytes in the default 32-bit format is 20 bytes, plus the 12 bytes of padding,
    // giving a pitch of 32.
    EXPECT_EQ(a.pitch, 5 * 4 + 12);
    // A second lock while the first is held is refused, and a second Unlock finds nothing locked.
    EXPECT_EQ(s->Lock(nullptr, b, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(), DD_OK);
    EXPECT_EQ(s->Unlock(), DDERR_NOTLOCKED);
    s->Release();
}

TEST_F(SurfaceTest, FullScreenModeFormatsAndFlip)
{
    ASSERT_EQ(mDD->SetCooperativeLevel(mWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_TRUE(mWindow->IsFullScreen());
    ASSERT_EQ(mDD->SetDisplayMode(64, 48, 16), DD_OK);
    SurfaceDesc pd;
    pd.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    pd.backBufferCount = 1;
    Surface* primary = nullptr;
    ASSERT_EQ(mDD->CreateSurface(pd, &primary), DD_OK);
    // The 16-bit mode set above gives a 5-6-5 primary, and its flip chain has the one back buffer
    // requested, fetched with GetAttachedSurface.
    EXPECT_EQ(primary->GetPixelFormat(), PixelFormat::Rgb565());
    Surface* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface(&back), DD_OK);
    Fill(back, 0xF800);  // pure red in 5-6-5
    ASSERT_EQ(primary->Flip(DDFLIP_WAIT), DD_OK);
    int w = 0, h = 0;
    std::vector<uint32_t> frame;
    ASSERT_TRUE(GetLastPresentedFrame(w, h, frame));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(frame[5], 0xFFFF0000u);
    back->Release();
    primary->Release();

    // With mode changes refused, SetDisplayMode reports an invalid mode; going back to the normal
    // level must still leave full screen.
    GetDisplayBackend().refuseDisplayMode = true;
    EXPECT_EQ(mDD->SetDisplayMode(800, 600, 32), DDERR_INVALIDMODE);
    mDD->SetCooperativeLevel(mWindow, DDSCL_NORMAL);
    EXPECT_FALSE(mWindow->IsFullScreen());
}

// Every 16-bit value of both layouts is shown with each field's top bits repeated into the low ones, one
// format after the other in the same thread (the widening is made once per format and must follow a switch).
TEST_F(SurfaceTest, PresentedFrameWidensEverySixteenBitValue)
{
    // Moves the field to the top of 8 bits and repeats its top bits below: 5-bit 31 gives 248 | 7
    // = 255, and 5-bit 16 gives 128 | 4 = 132.
    auto widen = [](uint32_t field, int bits) {
        const uint32_t top = field << (8 - bits);
        return top | (top >> bits);
    };
    struct Case {
        bool use555;
        int greenBits;
    } cases[] = {{false, 6}, {true, 5}, {false, 6}};
    ASSERT_EQ(mDD->SetCooperativeLevel(mWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    for (const Case& c : cases) {
        GetDisplayBackend().use555 = c.use555;
        ASSERT_EQ(mDD->SetDisplayMode(256, 256, 16), DD_OK);
        SurfaceDesc pd;
        pd.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        pd.backBufferCount = 1;
        Surface* primary = nullptr;
        ASSERT_EQ(mDD->CreateSurface(pd, &primary), DD_OK);
        Surface* back = nullptr;
        ASSERT_EQ(primary->GetAttachedSurface(&back), DD_OK);
        SurfaceLock l;
        ASSERT_EQ(back->Lock(nullptr, l, DDLOCK_WAIT), DD_OK);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                reinterpret_cast<uint16_t*>(l.bits + y * l.pitch)[x] = static_cast<uint16_t>(y * 256 + x);
        back->Unlock();
        ASSERT_EQ(primary->Flip(DDFLIP_WAIT), DD_OK);
        int w = 0, h = 0;
        std::vector<uint32_t> frame;
        ASSERT_TRUE(GetLastPresentedFrame(w, h, frame));
        ASSERT_EQ(frame.size(), 65536u);
        const int g = c.greenBits;
        int wrong = 0;
        for (uint32_t v = 0; v < 65536; ++v) {
            // Red starts at bit 5+g (bit 10 for 5-5-5, bit 11 for 5-6-5), green takes g bits from
            // bit 5 and blue the low 5; in 5-5-5 the top bit is masked away.
            const uint32_t expected = 0xFF000000u | widen((v >> (5 + g)) & 31, 5) << 16 |
                                      widen((v >> 5) & ((1u << g) - 1), g) << 8 | widen(v & 31, 5);
            // Only the first three mismatches of a format are reported, so one wrong widening does
            // not flood the output with 65536 failures.
            if (frame[v] != expected && ++wrong <= 3)
                ADD_FAILURE() << std::hex << "value " << v << " shown as " << frame[v] << ", not " << expected
                              << (c.use555 ? " (5-5-5)" : " (5-6-5)");
        }
        back->Release();
        primary->Release();
    }
    mDD->SetCooperativeLevel(mWindow, DDSCL_NORMAL);
}

TEST_F(SurfaceTest, DesktopFormatsAndRefusals)
{
    struct Case {
        int bits;
        bool use555;
        PixelFormat expected;
    } cases[] = {
        {32, false, PixelFormat::Rgb32()},
        {16, false, PixelFormat::Rgb565()},
        {16, true, PixelFormat::Rgb555()},
        {24, false, PixelFormat::Rgb24()},
        {8, false, PixelFormat::Indexed8()},
    };
    for (const Case& c : cases) {
        GetDisplayBackend().desktopBitsPerPixel = c.bits;
        GetDisplayBackend().use555 = c.use555;
        SurfaceDesc pd;
        pd.caps = DDSCAPS_PRIMARYSURFACE;
        Surface* primary = nullptr;
        ASSERT_EQ(mDD->CreateSurface(pd, &primary), DD_OK);
        EXPECT_EQ(primary->GetPixelFormat(), c.expected) << c.bits;
        // Off-screen surfaces are checked after each primary because they take the primary's
        // format, for the 8- and 24-bit desktops as well.
        Surface* plain = MakePlain(4, 4);  // off-screen surfaces take the primary's format
        EXPECT_EQ(plain->GetPixelFormat(), c.expected);
        plain->Release();
        primary->Release();
    }
    GetDisplayBackend().refuseVideoMemory = true;
    SurfaceDesc vd;
    vd.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    vd.width = vd.height = 8;
    Surface* s = nullptr;
    EXPECT_EQ(mDD->CreateSurface(vd, &s), DDERR_OUTOFVIDEOMEMORY);
    // With failSurfaceCreation set to 1, the plain surface made next still succeeds, while the
    // following video-memory request fails with DDERR_OUTOFMEMORY and leaves s null.
    GetDisplayBackend().failSurfaceCreation = 1;
    Surface* ok = MakePlain(2, 2);
    EXPECT_NE(ok, nullptr);
    ok->Release();
    EXPECT_EQ(mDD->CreateSurface(vd, &s), DDERR_OUTOFMEMORY);
    EXPECT_EQ(s, nullptr);
}

TEST_F(SurfaceTest, ScanLineFollowsTheClock)
{
    // The virtual clock stands still unless advanced, so each scan line read depends only on the
    // AdvanceMs calls.
    VirtualClock clock(0);
    ScopedClock use(clock);
    GetDisplayBackend().refreshRate = 100;  // 10 ms per refresh
    SurfaceDesc pd;
    pd.caps = DDSCAPS_PRIMARYSURFACE;
    Surface* primary = nullptr;
    ASSERT_EQ(mDD->CreateSurface(pd, &primary), DD_OK);
    // Starting at 99 rather than 0 shows that the first GetScanLine really wrote the 0 it is
    // expected to give.
    uint32_t line = 99;
    ASSERT_EQ(mDD->GetScanLine(&line), DD_OK);
    EXPECT_EQ(line, 0u);
    clock.AdvanceMs(5);
    ASSERT_EQ(mDD->GetScanLine(&line), DD_OK);
    // 5 ms is half of a 10 ms refresh, so the beam is past the first line; after waiting for the
    // blank to begin, the scan line call reports the vertical blank instead of a line.
    EXPECT_GT(line, 0u);
    mDD->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN);
    EXPECT_EQ(mDD->GetScanLine(&line), DDERR_VERTICALBLANKINPROGRESS);
    primary->Release();
}
