// The settings table on its own: every stored row of the shell round-trips through a store and clamps what
// it reads; values of the wrong kind are refused; the run marker is saved as 0 and set apart from the reads.
#include "app_fixture.h"
#include "framework/app/app_settings.h"
#include "framework/graphics/dd_interface.h"
#include "platform/settings_store.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Kit::AppSettings;
using Kit::DisplaySettings;
using KitTest::AppTest;
using KitTest::TestApp;

// A store in memory: value name -> (type, bytes).
struct FakeStore {
    std::map<std::string, std::pair<uint32_t, std::vector<uint8_t>>> mValues;
    std::vector<std::string> mOrder;  // the names read and written, in order ("r:" or "w:" in front)

    void Put(const std::string& name, uint32_t value, uint32_t type = Platform::ERVT_Dword)
    {
        mValues[name] = {type, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}};
    }
    uint32_t Dword(const std::string& name) const
    {
        const std::vector<uint8_t>& b = mValues.at(name).second;
        return uint32_t(b.at(0)) | uint32_t(b.at(1)) << 8 | uint32_t(b.at(2)) << 16 | uint32_t(b.at(3)) << 24;
    }
    AppSettings::SStore Store()
    {
        return {[this](const std::string& name, uint32_t& type, void* data, uint32_t& size) {
                    mOrder.push_back("r:" + name);
                    auto it = mValues.find(name);
                    if (it == mValues.end() || it->second.second.size() > size)
                        return false;
                    type = it->second.first;
                    size = uint32_t(it->second.second.size());
                    std::memcpy(data, it->second.second.data(), size);
                    return true;
                },
                [this](const std::string& name, uint32_t type, const void* data, uint32_t size) {
                    mOrder.push_back("w:" + name);
                    const uint8_t* bytes = static_cast<const uint8_t*>(data);
                    mValues[name] = {type, std::vector<uint8_t>(bytes, bytes + size)};
                    return true;
                }};
    }
};

// The rows whose value is stored (not the run marker), or only those of one kind.
std::vector<const AppSettings::SRow*> ValueRows(const AppSettings& settings, const AppSettings::EKind* only = nullptr)
{
    std::vector<const AppSettings::SRow*> rows;
    for (const AppSettings::SRow& row : settings.Rows())
        if (row.mKey && row.mKind != AppSettings::EKind::RunMarker && (!only || row.mKind == *only))
            rows.push_back(&row);
    return rows;
}

// A value in the row's range that is not its default.
int NotTheDefault(const AppSettings::SRow& row) { return row.mDefault == row.mHigh ? row.mLow : row.mHigh; }

TEST_F(AppTest, EveryStoredRowStartsAtItsDefaultAndRoundTrips)
{
    TestApp app;
    AppSettings& settings = app.Settings();
    FakeStore store;
    const std::vector<const AppSettings::SRow*> rows = ValueRows(settings);
    ASSERT_FALSE(rows.empty());
    for (const AppSettings::SRow* row : rows) {
        EXPECT_EQ(row->mGet(), row->mDefault) << row->mKey;
        row->mSet(NotTheDefault(*row));
    }
    settings.Write(store.Store());
    for (const AppSettings::SRow* row : rows)
        row->mSet(row->mDefault);

    settings.Read(store.Store());
    for (const AppSettings::SRow* row : rows) {
        EXPECT_EQ(row->mGet(), NotTheDefault(*row)) << row->mKey;
        EXPECT_EQ(store.mValues.at(row->mKey).first, uint32_t(Platform::ERVT_Dword)) << row->mKey;
    }
}

TEST_F(AppTest, EveryStoredRowClampsWhatItReads)
{
    TestApp app;
    AppSettings& settings = app.Settings();
    const struct {
        int stored;
        bool aboveRange;
    } cases[] = {{0x7fffffff, true}, {int(0x80000000u), false}, {-100000, false}, {100000, true}};
    for (const auto& c : cases) {
        FakeStore store;
        for (const AppSettings::SRow& row : settings.Rows())
            if (row.mKey)
                store.Put(row.mKey, uint32_t(c.stored));
        settings.Read(store.Store());
        for (const AppSettings::SRow* row : ValueRows(settings)) {
            // A switch is on for any number but 0; a number ends at the nearer end of its range.
            const int want = row->mKind == AppSettings::EKind::Switch ? 1 : c.aboveRange ? row->mHigh : row->mLow;
            EXPECT_EQ(row->mGet(), want) << row->mKey << " read from " << c.stored;
            EXPECT_EQ(AppSettings::Clamped(*row, c.stored), want) << row->mKey;
        }
        // What is written back is the clamped value.
        settings.Write(store.Store());
        const AppSettings::EKind number = AppSettings::EKind::Number;
        for (const AppSettings::SRow* row : ValueRows(settings, &number))
            EXPECT_EQ(int(store.Dword(row->mKey)), c.aboveRange ? row->mHigh : row->mLow) << row->mKey;
    }
}

TEST(SettingsTable, OnlyValuesOfTheRightKindAndSizeAreTaken)
{
    int typed = 5;
    int untyped = 5;
    AppSettings settings;
    settings.Add({.mKey = "Typed", .mHigh = 100, .mGet = [&] { return typed; }, .mSet = [&](int v) { typed = v; }});
    settings.Add({.mKey = "Untyped",
                  .mHigh = 100,
                  .mGet = [&] { return untyped; },
                  .mSet = [&](int v) { untyped = v; },
                  .mAnyType = true});
    const struct {
        uint32_t type;
        std::vector<uint8_t> bytes;
        int typed;    // the value afterwards (5: left as it was)
        int untyped;
    } cases[] = {
        {Platform::ERVT_Dword, {7, 0, 0, 0}, 7, 7},
        {Platform::ERVT_Binary, {7, 0, 0, 0}, 5, 7},   // four bytes of another type count only where any type does
        {Platform::ERVT_String, {'7', 0}, 5, 5},
        {Platform::ERVT_Dword, {7, 0, 0, 0, 0, 0}, 5, 5},  // longer than a number
        {Platform::ERVT_Dword, {7, 0}, 5, 5},              // shorter
    };
    for (const auto& c : cases) {
        typed = untyped = 5;
        FakeStore store;
        store.mValues["Typed"] = {c.type, c.bytes};
        store.mValues["Untyped"] = {c.type, c.bytes};
        settings.Read(store.Store());
        EXPECT_EQ(typed, c.typed) << c.type << " of " << c.bytes.size() << " bytes";
        EXPECT_EQ(untyped, c.untyped) << c.type << " of " << c.bytes.size() << " bytes";
    }
}

// Reading writes nothing, the run marker included (a start refused as a second copy must change no file of the
// running one's); MarkRun sets the marker alone, and writing saves every row in order with the marker cleared.
TEST(SettingsTable, RowsAreReadAndWrittenInTheirOrderAndOnlyMarkRunSetsTheRunMarker)
{
    int a = 0;
    AppSettings settings;
    settings.Add({.mKey = "A", .mGet = [&] { return a; }, .mSet = [&](int v) { a = v; }});
    settings.Add({.mKey = "Running", .mKind = AppSettings::EKind::RunMarker});
    settings.Add({.mKey = "B", .mGet = [] { return 1; }, .mSet = [](int) {}});
    settings.Add({.mGet = [] { return 640; }, .mDisplayNumber = &DisplaySettings::mWidth});  // never stored

    FakeStore store;
    store.Put("A", 1);
    store.Put("Running", 0);
    settings.Read(store.Store());
    EXPECT_EQ(store.mOrder, (std::vector<std::string>{"r:A", "r:Running", "r:B"}));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(store.Dword("Running"), 0u);

    store.mOrder.clear();
    settings.MarkRun(store.Store());
    EXPECT_EQ(store.mOrder, std::vector<std::string>{"w:Running"});
    EXPECT_EQ(store.Dword("Running"), 1u);

    store.mOrder.clear();
    settings.Write(store.Store());
    EXPECT_EQ(store.mOrder, (std::vector<std::string>{"w:A", "w:Running", "w:B"}));
    EXPECT_EQ(store.Dword("Running"), 0u);  // a run that saves its settings ends cleanly
    EXPECT_EQ(settings.ForDisplay().mWidth, 640);
}

TEST_F(AppTest, TheDisplayTakesTheApplicationsScreenFields)
{
    TestApp app;
    const DisplaySettings fresh = app.GetDisplaySettings();
    EXPECT_EQ(fresh.mWidth, app.Screen().mWidth);
    EXPECT_EQ(fresh.mHeight, app.Screen().mHeight);
    EXPECT_FALSE(fresh.mWaitForVSync);
    // The stored row for vertical sync is also the display's.
    FakeStore store;
    store.Put("WaitForVSync", 1);
    app.Settings().Read(store.Store());
    app.Screen().mWidth = 1024;
    app.Screen().mHeight = 768;
    const DisplaySettings changed = app.GetDisplaySettings();
    EXPECT_TRUE(changed.mWaitForVSync);
    EXPECT_EQ(changed.mWidth, 1024);
    EXPECT_EQ(changed.mHeight, 768);
}

}  // namespace
