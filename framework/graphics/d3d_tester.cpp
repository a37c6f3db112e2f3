// The 3D capability test: set-up checks, the cached result, the card lists and the drawing tests.
#include "framework/graphics/d3d_tester.h"
#include "framework/graphics/directx_errors.h"
#include "space/foundation/base/kit_utils.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Kit {

namespace {

// A failed step of the test; its text becomes the failure reason.
struct TestException : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns a failed device or DirectDraw result into a TestException whose text is "DXError - call:
// error string". The first failing step ends the surrounding try block, and that text becomes
// mFailureReason.
void Check(Platform::HResult r, const char* call)
{
    if (Platform::Failed(r))
        throw TestException(StrFormat("DXError - %s: %s", call, GetDirectXErrorString(r).c_str()));
}

// True when one non-empty line of the file occurs in the description, without regard to case; false
// also when the file cannot be opened (found is then false).
bool ListMatches(const std::string& path, const std::string& description, bool& found)
{
    // A missing or unreadable list sets found to false. IsCardAllowed uses that to choose the year
    // and vendor rule instead of the list.
    std::ifstream in(path);
    found = static_cast<bool>(in);
    if (!found)
        return false;
    std::string text = Lower(description);
    std::string line;
    while (std::getline(in, line)) {
        // Lines are trimmed and lower-cased before the search, so the entry "GeForce" matches the
        // description "NVIDIA GeForce2 MX".
        line = Trim(line);
        if (!line.empty() && text.find(Lower(line)) != std::string::npos)
            return true;
    }
    return false;
}

// The test surface is 100x100 and each texture is 64x64. So a quad drawn at (0, 0) covers only the
// top-left 64x64 pixels of the surface.
constexpr int kTestSize = 100;
constexpr int kTextureSize = 64;

}  // namespace

// Holds the device objects of one run. Cleanup drops them all at once by resetting the pointer.
// mReadBack holds the surface after each test as opaque 0xFFRRGGBB words, one per pixel, row by
// row.
struct D3DTester::Objects {
    Platform::RefPtr<Platform::DirectDraw> mDD;
    Platform::RefPtr<Platform::Surface> mSurface;
    Platform::RefPtr<Platform::D3DDevice> mDevice;
    Platform::RefPtr<Platform::Texture> mTexture1;
    Platform::RefPtr<Platform::Texture> mTexture2;
    uint32_t mFormat = Platform::ETF_A8R8G8B8;
    std::vector<uint32_t> mReadBack = std::vector<uint32_t>(kTestSize * kTestSize);
};

D3DTester::D3DTester() = default;
D3DTester::~D3DTester() = default;

void D3DTester::Cleanup() { mObjects.reset(); }

// Any match in vhwb.dat refuses the card outright. Otherwise the result of vhw.dat decides, as
// long as that file opened.
bool D3DTester::IsCardAllowed(const std::string& description) const
{
    bool found = false;
    if (ListMatches(mCardListFolder + "/vhwb.dat", description, found))
        return false;
    bool matches = ListMatches(mCardListFolder + "/vhw.dat", description, found);
    // With no vhw.dat, a driver file from 2002 or later is allowed, and so is any description
    // containing "nvidia", "radeon" or "ati ". The trailing space keeps "ati" from matching inside
    // other words.
    if (!found) {
        std::string d = Lower(description);
        return mDriverYear >= 2002 || d.find("nvidia") != std::string::npos || d.find("radeon") != std::string::npos ||
               d.find("ati ") != std::string::npos;
    }
    return matches;
}

void D3DTester::RunTest(Platform::DirectDraw* dd, Platform::Window* window)
{
    // While a demo plays, the test is skipped. The strings and the flag then come only from the
    // sync hooks below, so a replay sees the recorded outcome.
    if (!(mHooks.mIsPlayingDemo && mHooks.mIsPlayingDemo())) {
        mTestRan = false;
        mDeviceCreated = false;
        // Init returns false in two cases: when a step fails, and when ReadCache finds a cached
        // pass. The drawing tests run only after a full set-up.
        if (Init(dd, window)) {
            RunDrawingTests();
        } else if (mHooks.mStore && !mTestRan) {
            // This branch is reached on a cached pass and on an early Init failure.
            // mResultsChanged is true only if no FailureReason has been stored before. mTestRan is
            // set so that the cache is written.
            uint32_t type = 0, size = 0;
            mResultsChanged = mHooks.mStore->QueryValue(mHooks.mKeyPath, "FailureReason", type, nullptr, size) ==
                              Platform::SettingsStore::EQR_NotFound;
            mTestRan = true;
        }
        // The result of RunDrawingTests is not checked here. Its failure reason or warning is
        // already in the members, and it is cached all the same.
        if (mTestRan)
            WriteCache();
        Cleanup();
    }
    if (mHooks.mSyncString) {
        mHooks.mSyncString(mFailureReason);
        mHooks.mSyncString(mWarning);
    }
    if (mHooks.mSyncBool)
        mHooks.mSyncBool(mResultsChanged);
}

bool D3DTester::Init(Platform::DirectDraw* dd, Platform::Window* window)
{
    try {
        // Cleanup drops the objects of any earlier run before new ones are made.
        Cleanup();
        mDriverYear = 0;
        mObjects = std::make_unique<Objects>();
        if (mHooks.mStore && !mHooks.mStore->KeyExists(mHooks.mKeyPath))
            static_cast<void>(mHooks.mStore->CreateKey(mHooks.mKeyPath));
        // A DirectDraw object passed in is shared, which adds a reference. One made here is
        // adopted from Create.
        if (dd) {
            mObjects->mDD = Platform::RefPtr<Platform::DirectDraw>::Share(dd);
        } else {
            Platform::DirectDraw* raw = nullptr;
            Check(Platform::DirectDraw::Create(&raw), "DirectDrawCreateEx");
            mObjects->mDD = Platform::RefPtr<Platform::DirectDraw>(raw);
        }
        Platform::AdapterIdentifier id;
        Check(Platform::GetAdapterIdentifier(id), "GetDeviceIdentifier");
        mDisplayGuid = id.mGuid;
        mDescription = id.mDescription;

        Platform::SurfaceDesc mode;
        Check(mObjects->mDD->GetDisplayMode(mode), "GetDisplayMode");
        uint64_t total = 0, free = 0;
        Platform::HResult r = Platform::GetAvailableVideoMemory(&total, &free);
        if (Platform::Failed(r)) {
            mWarning = StrFormat("GetAvailableVidMem failed: %s", GetDirectXErrorString(r).c_str());
        } else {
            // 64-bit sum: a card with close to 4 GiB must not wrap to a small figure.
            uint64_t bytes = static_cast<uint64_t>(mode.format.mBitsPerPixel / 8) * static_cast<uint64_t>(mode.width) *
                                 static_cast<uint64_t>(mode.height) +
                             total;
            uint64_t megabytes = bytes >> 20;
            if (megabytes < static_cast<uint64_t>(std::max(mMinVidMemory, 0))) {
                mFailureReason = "Not enough video memory.";
                return false;
            }
            if (megabytes < static_cast<uint64_t>(std::max(mRecVidMemory, 0)))
                mWarning = "Low video memory.";
        }
        if (mHooks.mStore) {
            // A cached pass ends Init here, before mTestRan is set. A cached failure, or a missing
            // or mismatched cache, goes on to a fresh test.
            if (ReadCache())
                return false;
            mTestRan = true;
        }
        // Clears whatever the memory check and ReadCache left, so the results come only from the
        // steps below.
        mFailureReason.clear();
        mWarning.clear();
        mDriverYear = Platform::GetDriverFileYear(id.mDriver);
        if (!IsCardAllowed(mDescription))
            mWarning = StrFormat("Unsupported video card: %s", mDescription.c_str());
        if (window)
            Check(mObjects->mDD->SetCooperativeLevel(window, Platform::DDSCL_NORMAL), "SetCooperativeLevel");

        Platform::SurfaceDesc d;
        d.caps = Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_3DDEVICE;
        d.width = kTestSize;
        d.height = kTestSize;
        Platform::Surface* surface = nullptr;
        Check(mObjects->mDD->CreateSurface(d, &surface), "CreateSurface (Primary)");
        mObjects->mSurface = Platform::RefPtr<Platform::Surface>(surface);
        Platform::D3DDevice* device = nullptr;
        Check(Platform::D3DDevice::Create(surface, &device), "CreateDevice");
        mObjects->mDevice = Platform::RefPtr<Platform::D3DDevice>(device);
        mDeviceCreated = true;
        Platform::DeviceCaps caps;
        Check(mObjects->mDevice->GetCaps(caps), "EnumTextureFormats");
        // A8R8G8B8 is preferred. A4R4G4B4 is accepted with a warning, and fill then packs pixels
        // to 16 bits. Without either format the test fails.
        if (!(caps.mTextureFormats & Platform::ETF_A8R8G8B8)) {
            mWarning = "A8R8G8B8 texture format not supported.";
            if (!(caps.mTextureFormats & Platform::ETF_A4R4G4B4)) {
                mFailureReason = "A4R4G4B4 and A8R8G8B8 texture formats not supported.";
                return false;
            }
            mObjects->mFormat = Platform::ETF_A4R4G4B4;
        }
        Platform::Texture* t = nullptr;
        Check(mObjects->mDevice->CreateTexture(kTextureSize, kTextureSize, mObjects->mFormat, &t),
              "CreateSurface (TextureSurface1)");
        mObjects->mTexture1 = Platform::RefPtr<Platform::Texture>(t);
        Check(mObjects->mDevice->CreateTexture(kTextureSize, kTextureSize, mObjects->mFormat, &t),
              "CreateSurface (TextureSurfacd2)");
        mObjects->mTexture2 = Platform::RefPtr<Platform::Texture>(t);
        return true;
    } catch (const TestException& e) {
        mFailureReason = e.what();
        return false;
    }
}

bool D3DTester::ReadCache()
{
    // Stays true unless every value below matches and is taken.
    mResultsChanged = true;
    Platform::SettingsStore& store = *mHooks.mStore;
    if (!store.KeyExists(mHooks.mKeyPath))
        return false;
    // A number matches only if it is a 4-byte Dword equal to the expected value. So a change of
    // kCacheVersion or of either memory limit forces a new test.
    auto dword = [&](const char* name, uint32_t expected) {
        uint32_t type = 0, value = 0, size = sizeof value;
        return store.QueryValue(mHooks.mKeyPath, name, type, &value, size) == Platform::SettingsStore::EQR_Ok &&
               type == Platform::ERVT_Dword && size == sizeof value && value == expected;
    };
    // A cached text is taken only when it fits and is terminated; anything else makes the test run again.
    auto text = [&](const char* name, std::string& out) {
        std::vector<char> buffer(kMaxCachedText);
        uint32_t type = 0, size = kMaxCachedText;
        // The size returned includes the terminator. For example, "Low video memory." is stored as
        // 18 bytes, and its last byte must be zero.
        if (store.QueryValue(mHooks.mKeyPath, name, type, buffer.data(), size) != Platform::SettingsStore::EQR_Ok ||
            type != Platform::ERVT_String || size == 0 || size > kMaxCachedText || buffer[size - 1] != '\0')
            return false;
        out.assign(buffer.data(), strnlen(buffer.data(), size));
        return true;
    };
    if (!dword("Version", kCacheVersion) || !dword("MinVidMemory", static_cast<uint32_t>(mMinVidMemory)) ||
        !dword("RecVidMemory", static_cast<uint32_t>(mRecVidMemory)))
        return false;
    std::array<uint8_t, 16> guid{};
    uint32_t type = 0, size = static_cast<uint32_t>(guid.size());
    // A cached result belongs to one display adapter. A different GUID, or one of another length,
    // makes the test run again.
    if (store.QueryValue(mHooks.mKeyPath, "DisplayGUID", type, guid.data(), size) != Platform::SettingsStore::EQR_Ok ||
        size != guid.size() || guid != mDisplayGuid)
        return false;
    std::string failure, warning;
    if (!text("FailureReason", failure) || !text("Warning", warning))
        return false;
    mFailureReason = failure;
    mWarning = warning;
    mResultsChanged = false;
    // Only a cached pass ends the test. A cached failure sends Init on to a fresh run.
    return mFailureReason.empty();
}

void D3DTester::WriteCache()
{
    Platform::SettingsStore* store = mHooks.mStore;
    if (!store || (!store->KeyExists(mHooks.mKeyPath) && !store->CreateKey(mHooks.mKeyPath)))
        return;
    const std::string& key = mHooks.mKeyPath;
    // The order of values matches names, and each is written as a 4-byte Dword, the form ReadCache
    // expects.
    uint32_t values[3] = {kCacheVersion, static_cast<uint32_t>(mMinVidMemory), static_cast<uint32_t>(mRecVidMemory)};
    const char* names[3] = {"Version", "MinVidMemory", "RecVidMemory"};
    // Settings failures only mean the cache is not used next time.
    for (int i = 0; i < 3; ++i)
        static_cast<void>(store->SetValue(key, names[i], Platform::ERVT_Dword, &values[i], sizeof values[i]));
    static_cast<void>(store->SetValue(key, "DisplayGUID", Platform::ERVT_Binary, mDisplayGuid.data(),
                                      static_cast<uint32_t>(mDisplayGuid.size())));
    // Each string is written with its terminator (size plus one), because ReadCache rejects text
    // whose last byte is not zero.
    static_cast<void>(store->SetValue(key, "FailureReason", Platform::ERVT_String, mFailureReason.c_str(),
                                      static_cast<uint32_t>(mFailureReason.size() + 1)));
    static_cast<void>(store->SetValue(key, "Warning", Platform::ERVT_String, mWarning.c_str(),
                                      static_cast<uint32_t>(mWarning.size() + 1)));
}

bool D3DTester::RunDrawingTests()
{
    using namespace Platform;
    Objects& o = *mObjects;
    // Writes one 64x64 texture through a pixel function. For A4R4G4B4, the top nibble of each
    // channel is kept: 0x80FF0000 becomes 0x8F00.
    auto fill = [&](Texture* texture, uint32_t (*pixel)(int x, uint32_t argb), uint32_t argb) {
        SurfaceLock l;
        Check(texture->Lock(l, DDLOCK_WRITEONLY | DDLOCK_WAIT), "Lock Texture");
        for (int y = 0; y < kTextureSize; ++y)
            for (int x = 0; x < kTextureSize; ++x) {
                uint32_t v = pixel(x, argb);
                if (o.mFormat == ETF_A4R4G4B4) {
                    uint16_t t = static_cast<uint16_t>(((v >> 16) & 0xF000u) | ((v >> 12) & 0x0F00u) |
                                                       ((v >> 8) & 0x00F0u) | ((v >> 4) & 0x000Fu));
                    std::memcpy(l.bits + y * l.pitch + x * 2, &t, 2);
                } else {
                    std::memcpy(l.bits + y * l.pitch + x * 4, &v, 4);
                }
            }
        Check(texture->Unlock(), "Texture Unlock");
    };
    auto draw = [&](Texture* texture, float x, float y, uint32_t color) {
        // Four corners in strip order make a 64x64 quad. The half-pixel offset puts texel centres
        // on pixel centres. The texture is unbound again after the draw.
        Vertex v[4] = {{x - 0.5f, y - 0.5f, color, 0, 0},
                       {x - 0.5f, y - 0.5f + kTextureSize, color, 0, 1},
                       {x - 0.5f + kTextureSize, y - 0.5f, color, 1, 0},
                       {x - 0.5f + kTextureSize, y - 0.5f + kTextureSize, color, 1, 1}};
        Check(o.mDevice->SetTexture(texture), "SetTexture theTexture");
        Check(o.mDevice->DrawPrimitive(EP_TriangleStrip, v, 4), "DrawPrimitive");
        Check(o.mDevice->SetTexture(nullptr), "SetTexture NULL");
    };
    auto readBack = [&] {
        SurfaceLock l;
        Check(o.mSurface->Lock(nullptr, l, DDLOCK_WAIT), "CopyPrimary Lock");
        const Platform::PixelFormat f = l.format;
        // Only 16- and 32-bit surfaces can be read back. 24-bit gets its own message, and the
        // surface is unlocked before the throw.
        if (f.mBitsPerPixel != 32 && f.mBitsPerPixel != 16) {
            static_cast<void>(o.mSurface->Unlock());
            throw TestException(f.mBitsPerPixel == 24 ? "Can't test 24-bit mode." : "Invalid Color Depth");
        }
        // Each channel's top bit lands on bit 23, 15 or 7.
        auto channel = [](uint32_t pixel, uint32_t mask, int top) {
            if (mask == 0)
                return 0u;
            // Finds the mask's highest set bit, then shifts the channel so that bit sits at top.
            // For example, 5-6-5 red (mask 0xF800, high bit 15) is shifted left by 8, so red 31
            // reads as 0xF80000.
            int high = 31;
            while (!(mask & (1u << high)))
                --high;
            uint32_t v = pixel & mask;
            return (high > top ? v >> (high - top) : v << (top - high)) & (0xFFu << (top - 7));
        };
        for (int y = 0; y < kTestSize; ++y)
            for (int x = 0; x < kTestSize; ++x) {
                uint32_t p = 0;
                std::memcpy(&p, l.bits + y * l.pitch + x * (f.mBitsPerPixel / 8), static_cast<size_t>(f.mBitsPerPixel / 8));
                o.mReadBack[static_cast<size_t>(y * kTestSize + x)] =
                    0xFF000000u | channel(p, f.mRedMask, 23) | channel(p, f.mGreenMask, 15) | channel(p, f.mBlueMask, 7);
            }
        static_cast<void>(o.mSurface->Unlock());
    };
    // The squared RGB distance. The tests count a pixel as wrong above 768, so being 16 off in all
    // three channels (3 x 256) still passes.
    auto distance = [](uint32_t p, uint32_t rgb) {
        int d = 0;
        for (int shift : {0, 8, 16}) {
            int c = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF);
            d += c * c;
        }
        return d;
    };
    auto solid = [](int, uint32_t argb) { return argb; };
    struct Blend {
        const char* failure;
        const char* notUniform;
        EBlend blend;
        uint32_t image1, image2, color2, expected;
    };
    // The device's blends: normal (source alpha, inverse source alpha) and additive (source alpha, one).
    // An opaque source makes "one, one" and "source alpha, one" the same.
    const Blend tests[] = {
        {"Alpha blend Not Supported", "Alpha blend test not uniform.", EB_Normal, 0xFF0000FFu, 0x80FF0000u,
         0xFFFFFFFFu, 0x7F007Fu},
        {"Additive blend not supported.", "Additive blend test not uniform.", EB_Additive, 0xFF404040u, 0xFF404040u,
         0xFFFFFFFFu, 0x808080u},
        {"AlphaAdd blend not supported.", "AlphaAdd blend test not uniform.", EB_Additive, 0xFF404040u,
         0x80808080u, 0xFFFFFFFFu, 0x808080u},
        {"AlphaModulated blend not supported.", "AlphaModulated blend test not uniform.", EB_Normal, 0xFF0000FFu,
         0xFFFF0000u, 0x80FFFFFFu, 0x7F007Fu},
    };
    for (const Blend& t : tests) {
        try {
            // BeginScene is checked with an empty call name, so its failure text names no call.
            Check(o.mDevice->BeginScene(), "");
            Check(o.mDevice->Clear(0xFF000000u), "Clear");
            Check(o.mDevice->SetBlend(EB_Normal), "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
            fill(o.mTexture1.Get(), solid, t.image1);
            draw(o.mTexture1.Get(), 0, 0, 0xFFFFFFFFu);
            Check(o.mDevice->SetBlend(t.blend), "D3DRENDERSTATE_SRCBLEND");
            fill(o.mTexture1.Get(), solid, t.image2);
            draw(o.mTexture1.Get(), 0, 0, t.color2);
            Check(o.mDevice->EndScene(), "EndScene");
            readBack();
        } catch (const TestException& e) {
            // Ends a scene that may still be open after the failed step. The result is ignored,
            // since the failure already decides the outcome.
            static_cast<void>(o.mDevice->EndScene());
            mFailureReason = e.what();
            return false;
        }
        int off = 0;
        bool uniform = true;
        // Only the top-left 10x10 pixels are checked. Any pixel out of tolerance fails the whole
        // test. Pixels that differ from the first one only give a warning, and a later case's
        // warning replaces an earlier one.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                uint32_t p = o.mReadBack[static_cast<size_t>(y * kTestSize + x)];
                off += distance(p, t.expected) > 768 ? 1 : 0;
                uniform = uniform && p == o.mReadBack[0];
            }
        if (off > 0) {
            mFailureReason = t.failure;
            return false;
        }
        if (!uniform)
            mWarning = t.notUniform;
    }
    // Clip test: stripes drawn at (-2, -2) must land whole where they are visible.
    try {
        Check(o.mDevice->BeginScene(), "");
        Check(o.mDevice->Clear(0xFF000000u), "Clear");
        Check(o.mDevice->SetBlend(EB_Normal), "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA");
        // Odd texture columns are white and even ones black. The pixel function ignores its colour
        // argument.
        fill(o.mTexture1.Get(), [](int x, uint32_t) { return x % 2 ? 0xFFFFFFFFu : 0xFF000000u; }, 0);
        draw(o.mTexture1.Get(), -2, -2, 0xFFFFFFFFu);
        Check(o.mDevice->EndScene(), "EndScene");
        readBack();
        int off = 0;
        // Drawn at (-2, -2), texture column 2 lands on screen column 0. A shift of two keeps the
        // parity, so screen column x expects white when x is odd. Only the 62x62 visible part is
        // checked, and a mismatch there is only a warning.
        for (int y = 0; y < 62; ++y)
            for (int x = 0; x < 62; ++x)
                off += distance(o.mReadBack[static_cast<size_t>(y * kTestSize + x)], x % 2 ? 0xFFFFFFu : 0u) > 768;
        if (off > 0)
            mWarning = "Clip problem detected.";
    } catch (const TestException& e) {
        static_cast<void>(o.mDevice->EndScene());
        mFailureReason = e.what();
        return false;
    }
    return true;
}

}  // namespace Kit
