// The 3D capability test: video memory, the card lists, texture formats and four blend tests plus a
// clip test drawn through the 3D device and read back, with the result cached in the settings.
#pragma once

#include "platform/d3d_device.h"
#include "platform/settings_store.h"
#include "platform/surface.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Kit {

// What the test needs of the application: its settings store and key, and the demo seams that keep a
// replayed outcome equal to the recorded one.
struct D3DTestHooks {
    Platform::SettingsStore* mStore = nullptr;  // null: no cache
    std::string mKeyPath;                       // "SOFTWARE\<application key>\Test3D"
    std::function<bool()> mIsPlayingDemo;
    std::function<void(std::string&)> mSyncString;
    std::function<void(bool&)> mSyncBool;
};

class D3DTester {
public:
    static constexpr uint32_t kCacheVersion = 2;
    // Longest text read back from the cache, in bytes.
    static constexpr uint32_t kMaxCachedText = 4096;

    D3DTester();
    ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    void RunTest(Platform::DirectDraw* dd, Platform::Window* window);

    int mMinVidMemory = 6;   // MiB
    int mRecVidMemory = 14;  // MiB
    D3DTestHooks mHooks;
    std::string mCardListFolder = ".";  // where vhw.dat and vhwb.dat are read from
    std::string mFailureReason;
    std::string mWarning;
    bool mResultsChanged = false;
    bool mTestRan = false;
    bool mDeviceCreated = false;  // a device was made by the last run
    int mDriverYear = 0;
    std::string mDescription;
    std::array<uint8_t, 16> mDisplayGuid{};

    // True when the card may run in 3D by the card lists (or the year and vendor rule without them).
    bool IsCardAllowed(const std::string& description) const;

private:
    struct Objects;
    bool Init(Platform::DirectDraw* dd, Platform::Window* window);
    bool RunDrawingTests();
    bool ReadCache();
    void WriteCache();
    void Cleanup();
    std::unique_ptr<Objects> mObjects;
};

}  // namespace Kit
