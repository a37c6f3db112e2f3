// The 3D capability test: its cached result, video memory, card lists, demo playback and depths it
// cannot test.
#include "framework/graphics/d3d_tester.h"
#include "platform/d3d_test_hooks.h"
#include "platform/settings_store.h"
#include "platform/surface_test_hooks.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Kit;

namespace {

// Runs D3DTester against the test display and 3D back-ends, with a SettingsStore file in a
// temporary folder. Run builds a tester that reads its card lists from that folder. It can connect
// the store so that the result is cached under kKey, and then runs the test. The Dword and Text
// helpers read cached values back. Both back-ends are reset in SetUp and TearDown, so memory, caps
// and failure codes set by one test last only for that test.
constexpr const char* kKey = "SOFTWARE\\Tester\\Test3D";

class D3DTesterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::ResetDisplayBackend();
        Platform::ResetD3DBackend();
        mStore = std::make_unique<Platform::SettingsStore>(mDir.Path() / "settings.ini");
    }
    void TearDown() override
    {
        Platform::ResetD3DBackend();
        Platform::ResetDisplayBackend();
    }
    // Without the store nothing is read or written, so each such run does the full test.
    std::unique_ptr<D3DTester> Run(bool useStore = true)
    {
        auto tester = std::make_unique<D3DTester>();
        tester->mCardListFolder = mDir.Path().string();
        if (useStore) {
            tester->mHooks.mStore = mStore.get();
            tester->mHooks.mKeyPath = kKey;
        }
        tester->RunTest(nullptr, nullptr);
        return tester;
    }
    // Checks that the value exists. Returns 0 when the query fails.
    uint32_t Dword(const char* name)
    {
        uint32_t type = 0, value = 0, size = sizeof value;
        EXPECT_EQ(mStore->QueryValue(kKey, name, type, &value, size), Platform::SettingsStore::EQR_Ok) << name;
        return value;
    }
    std::string Text(const char* name)
    {
        char buffer[256] = {};
        uint32_t type = 0, size = sizeof buffer;
        EXPECT_EQ(mStore->QueryValue(kKey, name, type, buffer, size), Platform::SettingsStore::EQR_Ok) << name;
        return std::string(buffer);
    }
    // Video memory for a total of `megabytes` MiB together with the desktop.
    static void SetTotalMemory(uint64_t megabytes)
    {
        Platform::DirectDraw* dd = nullptr;
        ASSERT_EQ(Platform::DirectDraw::Create(&dd), Platform::DD_OK);
        Platform::SurfaceDesc mode;
        ASSERT_EQ(dd->GetDisplayMode(mode), Platform::DD_OK);
        dd->Release();
        // Bytes per pixel times width times height of the current display mode.
        uint64_t desktop = static_cast<uint64_t>(mode.format.mBitsPerPixel / 8) * mode.width * mode.height;
        Platform::GetD3DBackend().mVideoMemory = (megabytes << 20) - desktop;
    }

    KitTest::TempDir mDir;
    std::unique_ptr<Platform::SettingsStore> mStore;
};

TEST_F(D3DTesterTest, FirstRunWritesTheCacheAndTheSecondReusesIt)
{
    // With this card list present, the first run ends without a warning or failure.
    mDir.Write("vhw.dat", "SDL software renderer\n");
    auto first = Run();
    EXPECT_EQ(first->mFailureReason, "");
    EXPECT_EQ(first->mWarning, "");
    EXPECT_TRUE(first->mDeviceCreated);
    EXPECT_TRUE(first->mResultsChanged);
    // The cache holds format version 2 and the 6 and 14 MiB memory figures that the test was run
    // with.
    EXPECT_EQ(Dword("Version"), 2u);
    EXPECT_EQ(Dword("MinVidMemory"), 6u);
    EXPECT_EQ(Dword("RecVidMemory"), 14u);
    EXPECT_EQ(Text("FailureReason"), "");
    EXPECT_EQ(Text("Warning"), "");
    uint8_t guid[16] = {};
    uint32_t type = 0, size = sizeof guid;
    ASSERT_EQ(mStore->QueryValue(kKey, "DisplayGUID", type, guid, size), Platform::SettingsStore::EQR_Ok);
    EXPECT_EQ(size, 16u);
    // The display GUID is stored as 16 raw bytes equal to the tester's.
    EXPECT_EQ(std::memcmp(guid, first->mDisplayGuid.data(), 16), 0);

    auto second = Run();
    // A matching cache is taken as it stands: no device is made and the results count as
    // unchanged.
    EXPECT_FALSE(second->mDeviceCreated);
    EXPECT_FALSE(second->mResultsChanged);
    EXPECT_EQ(second->mFailureReason, "");

    // Another minimum memory no longer matches the cache: the test runs in full again.
    auto third = std::make_unique<D3DTester>();
    third->mCardListFolder = mDir.Path().string();
    third->mHooks.mStore = mStore.get();
    third->mHooks.mKeyPath = kKey;
    // Differs from the cached 6 MiB.
    third->mMinVidMemory = 8;
    third->RunTest(nullptr, nullptr);
    EXPECT_TRUE(third->mDeviceCreated);
}

TEST_F(D3DTesterTest, VideoMemoryLimits)
{
    // 5 MiB in all is below the 6 MiB minimum, so the test fails before making a device.
    SetTotalMemory(5);
    auto small = Run(false);
    EXPECT_EQ(small->mFailureReason, "Not enough video memory.");
    EXPECT_FALSE(small->mDeviceCreated);
    // Close to 4 GiB the sum must not wrap around 32 bits into a small figure.
    Platform::GetD3DBackend().mVideoMemory = (4ull << 30) - 4096;
    auto large = Run(false);
    EXPECT_EQ(large->mFailureReason, "");
    EXPECT_TRUE(large->mDeviceCreated);
}

TEST_F(D3DTesterTest, CardListsAndTheYearAndVendorFallback)
{
    D3DTester tester;
    tester.mCardListFolder = mDir.Path().string();
    struct Case {
        const char* description;
        int year;
        bool allowed;
    };
    // With no lists, the vendor and the driver year decide. Matrox passes from 2002 but not 2001.
    // "ATIx" inside a longer word is not taken as the ATI vendor.
    const Case noLists[] = {
        {"ATI RADEON 9800", 2001, true}, {"NVIDIA GeForce4", 1999, true},  {"Matrox G400", 2001, false},
        {"Matrox G400", 2002, true},     {"Pirate ATIx card", 2001, false},
    };
    for (const Case& c : noLists) {
        tester.mDriverYear = c.year;
        EXPECT_EQ(tester.IsCardAllowed(c.description), c.allowed) << c.description << " " << c.year;
    }
    // One list ends its lines with CR LF and the other with LF; both must parse.
    mDir.Write("vhw.dat", "GeForce\r\nRadeon\n");
    mDir.Write("vhwb.dat", "Radeon 7000\n");
    tester.mDriverYear = 2005;
    EXPECT_TRUE(tester.IsCardAllowed("NVIDIA GeForce4"));
    EXPECT_FALSE(tester.IsCardAllowed("ATI Radeon 7000"));  // the blocking list wins
    EXPECT_TRUE(tester.IsCardAllowed("ATI Radeon 9800"));
    EXPECT_FALSE(tester.IsCardAllowed("Matrox G400"));  // a list exists: the year no longer helps

    // The run's card is in neither list, so it gets the warning with its own description.
    auto run = Run(false);
    EXPECT_EQ(run->mWarning, "Unsupported video card: " + run->mDescription);
}

TEST_F(D3DTesterTest, ACorruptCacheIsIgnoredAndTheTestRunsAgain)
{
    // The first run writes a valid cache, which each case then corrupts in one value.
    Run();
    struct Case {
        const char* name;
        uint32_t type;
        std::string bytes;
    };
    const Case cases[] = {
        {"text without terminator", Platform::ERVT_String, "abc"},
        // Made whole, not summed: gcc 12 at -O3 warns about a bound in the inlined copy of `string + char`.
        {"text longer than the limit", Platform::ERVT_String,
         [] {
             std::string text(5001, 'x');
             text.back() = '\0';
             return text;
         }()},
        {"text of the wrong type", Platform::ERVT_Binary, std::string("ok\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only FailureReason is overwritten. A bad value makes the tester distrust the whole
        // cache, so it runs the test again and rewrites the value.
        ASSERT_TRUE(mStore->SetValue(kKey, "FailureReason", c.type, c.bytes.data(),
                                     static_cast<uint32_t>(c.bytes.size())));
        auto again = Run();
        EXPECT_TRUE(again->mDeviceCreated);
        EXPECT_EQ(again->mFailureReason, "");
        EXPECT_EQ(Text("FailureReason"), "");  // rewritten whole
    }
}

TEST_F(D3DTesterTest, DemoPlaybackTakesTheRecordedOutcomeWithoutTheStore)
{
    std::vector<std::string> synced;
    auto tester = std::make_unique<D3DTester>();
    tester->mHooks.mStore = mStore.get();
    tester->mHooks.mKeyPath = kKey;
    // During demo playback the sync hooks supply the outcome. The first synced string becomes
    // "recorded failure", the second becomes empty, and every synced flag is set to true.
    tester->mHooks.mIsPlayingDemo = [] { return true; };
    tester->mHooks.mSyncString = [&](std::string& text) {
        synced.push_back(text);
        text = synced.size() == 1 ? "recorded failure" : "";
    };
    tester->mHooks.mSyncBool = [](bool& flag) { flag = true; };
    tester->RunTest(nullptr, nullptr);
    EXPECT_EQ(synced.size(), 2u);
    EXPECT_EQ(tester->mFailureReason, "recorded failure");
    EXPECT_TRUE(tester->mResultsChanged);
    EXPECT_FALSE(tester->mDeviceCreated);
    // The store is neither read nor written, so the key never comes into being.
    EXPECT_FALSE(mStore->KeyExists(kKey));
}

TEST_F(D3DTesterTest, DepthsThatCannotBeTested)
{
    // A 24-bit desktop is refused before any texture test.
    Platform::GetDisplayBackend().desktopBitsPerPixel = 24;
    EXPECT_EQ(Run(false)->mFailureReason, "Can't test 24-bit mode.");
    // Reset so the 24-bit desktop does not affect the next run.
    Platform::ResetDisplayBackend();
    // Only R5G6B5 is offered, with no A4R4G4B4 or A8R8G8B8 format.
    Platform::GetD3DBackend().mCaps.mMaxTextureWidth = Platform::GetD3DBackend().mCaps.mMaxTextureHeight = 256;
    Platform::GetD3DBackend().mCaps.mTextureFormats = Platform::ETF_R5G6B5;
    EXPECT_EQ(Run(false)->mFailureReason, "A4R4G4B4 and A8R8G8B8 texture formats not supported.");
}

TEST_F(D3DTesterTest, AFailedDrawBecomesTheFailureReason)
{
    Platform::GetD3DBackend().mDrawFailure = Platform::DDERR_SURFACELOST;
    // The failure text carries a "DXError - " prefix and no primitive name.
    EXPECT_EQ(Run(false)->mFailureReason, "DXError - DrawPrimitive: DDERR_SURFACELOST");
}

}  // namespace
