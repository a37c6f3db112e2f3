// Settings store: typed values, case-insensitive keys and names, sub-keys, atomic saves and broken files.
#include "platform/settings_store.h"
#include "support/memory_use.h"
#include "support/test_support.h"
#include "support/watchdog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    KitTest::TempDir mDir;
    Platform::SettingsStore mStore{mDir.Path() / "cfg" / "settings.ini"};

    bool SetDword(const std::string& key, const std::string& name, uint32_t v)
    {
        return mStore.SetValue(key, name, Platform::ERVT_Dword, &v, 4);
    }
    uint32_t GetDword(const std::string& key, const std::string& name)
    {
        uint32_t v = 0, type = 0, size = 4;
        EXPECT_EQ(mStore.QueryValue(key, name, type, &v, size), Platform::SettingsStore::EQR_Ok) << name;
        EXPECT_EQ(type, Platform::ERVT_Dword);
        return v;
    }
};

const char* const kKey = "SOFTWARE\\Maker\\Game";

}  // namespace

TEST_F(SettingsStoreTest, ValuesOfEveryTypeSurviveASecondStore)
{
    ASSERT_TRUE(mStore.CreateKey(kKey));
    EXPECT_TRUE(SetDword(kKey, "MusicVolume", 85));
    const char text[] = "a \"quoted\"\\ \xe9 text\n";
    EXPECT_TRUE(mStore.SetValue(kKey, "DemoJumpTime", Platform::ERVT_String, text, sizeof text));
    const uint8_t blob[] = {0, 1, 0xFE, 0xFF};
    EXPECT_TRUE(mStore.SetValue(kKey, "Blob", Platform::ERVT_Binary, blob, sizeof blob));
    const char raw[] = {'x', 0, 'y'};  // a text without its terminator keeps its exact bytes
    EXPECT_TRUE(mStore.SetValue(kKey, "Raw", Platform::ERVT_String, raw, sizeof raw));
    EXPECT_TRUE(mStore.SetValue(kKey, "", 7, nullptr, 0));

    Platform::SettingsStore other(mStore.File());
    EXPECT_EQ(GetDword("software\\MAKER\\game", "musicvolume"), 85u);
    char out[64] = {};
    uint32_t type = 0, size = sizeof out;
    ASSERT_EQ(other.QueryValue(kKey, "demojumptime", type, out, size), Platform::SettingsStore::EQR_Ok);
    EXPECT_EQ(type, Platform::ERVT_String);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(std::memcmp(out, text, sizeof text), 0);
    size = sizeof out;
    ASSERT_EQ(other.QueryValue(kKey, "Blob", type, out, size), Platform::SettingsStore::EQR_Ok);
    EXPECT_EQ(type, Platform::ERVT_Binary);
    EXPECT_EQ(std::memcmp(out, blob, sizeof blob), 0);
    size = sizeof out;
    ASSERT_EQ(other.QueryValue(kKey, "raw", type, out, size), Platform::SettingsStore::EQR_Ok);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(out, raw, 3), 0);
    size = 0;
    EXPECT_EQ(other.QueryValue(kKey, "", type, nullptr, size), Platform::SettingsStore::EQR_Ok);
    EXPECT_EQ(type, 7u);

    // Overwriting keeps one value; a short buffer gets nothing but the needed size.
    EXPECT_TRUE(SetDword(kKey, "MUSICVOLUME", 40));
    EXPECT_EQ(GetDword(kKey, "MusicVolume"), 40u);
    char small[4] = {'k', 'k', 'k', 'k'};
    size = sizeof small;
    EXPECT_EQ(other.QueryValue(kKey, "DemoJumpTime", type, small, size), Platform::SettingsStore::EQR_MoreData);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(small[0], 'k');

    EXPECT_TRUE(mStore.DeleteValue(kKey, "musicVOLUME"));
    size = 4;
    EXPECT_EQ(mStore.QueryValue(kKey, "MusicVolume", type, out, size), Platform::SettingsStore::EQR_NotFound);
    EXPECT_FALSE(mStore.DeleteValue(kKey, "MusicVolume"));
    EXPECT_TRUE(mStore.LastErrors().empty());
}

// Each level that making a key makes is a key line of its own in the file, as the program has always written it.
TEST_F(SettingsStoreTest, KeysMustExistAndSubKeysCreateEveryLevel)
{
    EXPECT_FALSE(mStore.KeyExists(kKey));
    EXPECT_FALSE(SetDword(kKey, "X", 1));  // a value needs an open key
    EXPECT_FALSE(std::filesystem::exists(mStore.File()));
    EXPECT_FALSE(mStore.CreateKey("\\\\"));  // no empty key paths
    ASSERT_TRUE(mStore.CreateKey(std::string(kKey) + "\\Test3D"));
    EXPECT_EQ(mDir.Read("cfg/settings.ini"), Platform::FormatSettings({}) +
                                                 "\n[SOFTWARE]\n\n[SOFTWARE\\Maker]\n\n[SOFTWARE\\Maker\\Game]\n"
                                                 "\n[SOFTWARE\\Maker\\Game\\Test3D]\n");
    EXPECT_TRUE(mStore.KeyExists("software\\maker"));
    EXPECT_TRUE(mStore.KeyExists("SOFTWARE\\Maker\\Game\\test3d\\"));
    EXPECT_TRUE(SetDword(std::string(kKey) + "\\Test3D", "RuntimeError", 1));
    EXPECT_EQ(GetDword("Software\\Maker\\Game\\TEST3D", "runtimeerror"), 1u);
}

TEST_F(SettingsStoreTest, StoreKilledWhileSavingKeepsItsPreviousValues)
{
    ASSERT_TRUE(mStore.CreateKey(kKey));
    ASSERT_TRUE(SetDword(kKey, "PreferredX", 12));
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            Platform::SettingsStore::SetSaveInterruptHook([] { std::raise(SIGKILL); });
            SetDword(kKey, "PreferredX", 99);
            SetDword(kKey, "PreferredY", 99);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(std::filesystem::exists(mStore.File().string() + ".tmp"));  // the half-written file
    Platform::SettingsStore reopened(mStore.File());
    uint32_t v = 0, type = 0, size = 4;
    ASSERT_EQ(reopened.QueryValue(kKey, "PreferredX", type, &v, size), Platform::SettingsStore::EQR_Ok);
    EXPECT_EQ(v, 12u);
    size = 4;
    EXPECT_EQ(reopened.QueryValue(kKey, "PreferredY", type, &v, size), Platform::SettingsStore::EQR_NotFound);
    EXPECT_TRUE(reopened.LastErrors().empty());
    // The next save goes through.
    EXPECT_TRUE(SetDword(kKey, "PreferredY", 5));
    EXPECT_EQ(GetDword(kKey, "PreferredY"), 5u);
}

TEST_F(SettingsStoreTest, BrokenLinesAreReportedAndTheOriginalIsKept)
{
    const std::string broken = "stray=1\n[SOFTWARE\\Maker\\Game]\n\"Good\"=dword:0000002a\n\"Bad\"=dword:xyz\n"
                               "\"Open=\"1\"\n[unclosed\n\"Lost\"=\"x\"\n";
    mDir.Write("cfg/settings.ini", broken);
    EXPECT_EQ(GetDword(kKey, "Good"), 42u);
    ASSERT_EQ(mStore.LastErrors().size(), 5u);
    EXPECT_NE(mStore.LastErrors()[0].find("line 1: value outside a key"), std::string::npos);
    EXPECT_NE(mStore.LastErrors()[2].find("line 5:"), std::string::npos);
    EXPECT_EQ(mDir.Read("cfg/settings.ini.broken"), broken);
    EXPECT_TRUE(SetDword(kKey, "Other", 1));
    EXPECT_EQ(mDir.Read("cfg/settings.ini.broken"), broken);  // not overwritten by the rewritten file
    EXPECT_EQ(GetDword(kKey, "Good"), 42u);
    EXPECT_TRUE(mStore.LastErrors().empty());
}

// A file of 100,000 value lines under one key, and one of 100,000 keys, each read as fast as its size allows:
// every line used to look its key and name up among all before it, minutes for either (the watchdog is the
// test, far above the mended time, not a measurement). What they hold reads back in the file's order, and
// keys and names are found in any case, through the store as well.
TEST_F(SettingsStoreTest, AFileOfManyLinesReadsInItsOrderWithoutRegardToCase)
{
    constexpr int kLines = 100000;
    const std::string header = Platform::FormatSettings({});
    std::string oneKey = header + "\n[SOFTWARE\\Maker\\Game]\n";
    std::string manyKeys = header;
    char line[96];
    for (int i = 0; i < kLines; ++i) {
        std::snprintf(line, sizeof line, "\"Value%d\"=dword:%08x\n", i, unsigned(i));
        oneKey += line;
        std::snprintf(line, sizeof line, "\n[SOFTWARE\\Maker\\Key%d]\n\"V\"=dword:%08x\n", i, unsigned(i));
        manyKeys += line;
    }
    std::vector<std::string> errors;
    Platform::SSettingsData values;
    Platform::SSettingsData keys;
    {
        KitTest::Watchdog watchdog(60, "parsing 100,000 settings lines");
        values = Platform::ParseSettings(oneKey, &errors);
        keys = Platform::ParseSettings(manyKeys, &errors);
    }
    EXPECT_TRUE(errors.empty());
    // The files come back as they were: the parents "SOFTWARE" and "SOFTWARE\Maker" come first among the keys,
    // but they had no line of their own.
    EXPECT_EQ(Platform::FormatSettings(values), oneKey);
    EXPECT_EQ(Platform::FormatSettings(keys), manyKeys);
    ASSERT_EQ(keys.Keys().size(), size_t(kLines) + 2);
    EXPECT_EQ(keys.PathOf(keys.Keys()[1]), "SOFTWARE\\Maker");
    EXPECT_EQ(keys.PathOf(keys.Keys()[2]), "SOFTWARE\\Maker\\Key0");
    const Platform::SSettingKey* key = keys.FindKey("software\\MAKER\\key99999\\");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(keys.PathOf(*key), "SOFTWARE\\Maker\\Key99999");
    ASSERT_NE(key->FindValue("v"), nullptr);
    EXPECT_EQ(key->FindValue("v")->mData, (std::vector<uint8_t>{0x9f, 0x86, 0x01, 0x00}));
    const Platform::SSettingKey* game = values.FindKey("Software\\maker\\GAME");
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->Values().size(), size_t(kLines));
    EXPECT_EQ(game->Values()[54321].mName, "Value54321");
    EXPECT_EQ(game->FindValue("VALUE54321"), &game->Values()[54321]);
    EXPECT_EQ(game->FindValue("Value100000"), nullptr);

    // Through the store: a lookup in another case, a rewrite in another case keeps the value's place and takes
    // the new case, a deleted value leaves the others found where they were.
    mDir.Write("cfg/settings.ini", oneKey);
    {
        KitTest::Watchdog watchdog(60, "reading 100,000 settings lines");
        EXPECT_EQ(GetDword("software\\maker\\game", "value99999"), 99999u);
    }
    EXPECT_TRUE(SetDword(kKey, "VALUE7", 70));
    EXPECT_TRUE(mStore.DeleteValue(kKey, "value3"));
    EXPECT_FALSE(mStore.DeleteValue(kKey, "Value3"));
    EXPECT_EQ(GetDword(kKey, "value7"), 70u);
    EXPECT_EQ(GetDword(kKey, "Value4"), 4u);
    EXPECT_EQ(GetDword(kKey, "Value99999"), 99999u);
    uint32_t type = 0, size = 0;
    EXPECT_EQ(mStore.QueryValue(kKey, "Value3", type, nullptr, size), Platform::SettingsStore::EQR_NotFound);
    const std::string saved = mDir.Read("cfg/settings.ini");
    EXPECT_NE(saved.find("\"Value2\"=dword:00000002\n\"Value4\"=dword:00000004\n\"Value5\"=dword:00000005\n"
                         "\"Value6\"=dword:00000006\n\"VALUE7\"=dword:00000046\n\"Value8\"=dword:00000008\n"),
              std::string::npos);
}

TEST(SettingsLocation, EnvironmentChoosesTheFile)
{
    {
        KitTest::ScopedEnv file("KIT_SETTINGS_FILE", "/tmp/x/s.ini");
        EXPECT_EQ(Platform::DefaultSettingsFile("Maker\\Game"), "/tmp/x/s.ini");
    }
    KitTest::ScopedEnv file("KIT_SETTINGS_FILE", nullptr);
    {
        KitTest::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(Platform::DefaultSettingsFile("Maker\\Game"), "/cfg/Maker/Game/settings.ini");
        EXPECT_EQ(Platform::DefaultSettingsFile("..\\..\\etc"), "/cfg/etc/settings.ini");
        EXPECT_EQ(Platform::DefaultSettingsFile(""), "/cfg/kitapp/settings.ini");
    }
    KitTest::ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    KitTest::ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(Platform::DefaultSettingsFile("Maker\\Game"), "/home/u/.config/Maker/Game/settings.ini");
}

// A value longer than the store keeps is refused when set; in a file it is an unreadable line: dropped, the
// file kept aside and reported once.
TEST_F(SettingsStoreTest, ValuesLongerThanTheLimitAreRefusedAndDroppedFromAFile)
{
    ASSERT_TRUE(mStore.CreateKey(kKey));
    ASSERT_TRUE(SetDword(kKey, "Kept", 7));
    const std::string longest(Platform::kMaxSettingValueBytes - 1, 'a');
    EXPECT_TRUE(mStore.SetValue(kKey, "Longest", Platform::ERVT_String, longest.c_str(),
                                static_cast<uint32_t>(longest.size() + 1)));
    const std::string tooLong(Platform::kMaxSettingValueBytes, 'a');
    EXPECT_FALSE(mStore.SetValue(kKey, "TooLong", Platform::ERVT_String, tooLong.c_str(),
                                 static_cast<uint32_t>(tooLong.size() + 1)));
    ASSERT_EQ(mStore.LastErrors().size(), 1u);
    EXPECT_NE(mStore.LastErrors()[0].find("refused"), std::string::npos) << mStore.LastErrors()[0];
    uint32_t type = 0, size = 0;
    EXPECT_EQ(mStore.QueryValue(kKey, "TooLong", type, nullptr, size), Platform::SettingsStore::EQR_NotFound);
    Platform::SSettingsFileReport report;
    EXPECT_FALSE(mStore.TakeFileReport(report));

    // A file written by hand (or by an older build) with a 1 MiB value.
    const std::string huge = "[SOFTWARE\\Maker\\Game]\n\"Kept\"=dword:00000007\n\"Huge\"=\"" +
                             std::string(1 << 20, 'x') + "\"\n\"After\"=dword:00000003\n";
    mDir.Write("cfg/settings.ini", huge);
    Platform::SettingsStore store(mStore.File());
    size = 0;
    EXPECT_EQ(store.QueryValue(kKey, "Huge", type, nullptr, size), Platform::SettingsStore::EQR_NotFound);
    uint32_t v = 0;
    size = 4;
    ASSERT_EQ(store.QueryValue(kKey, "After", type, &v, size), Platform::SettingsStore::EQR_Ok);
    EXPECT_EQ(v, 3u);
    EXPECT_EQ(mDir.Read("cfg/settings.ini.broken"), huge);
    ASSERT_TRUE(store.TakeFileReport(report));
    EXPECT_EQ(report.mKeptAs, mStore.File().string() + ".broken");
    ASSERT_EQ(report.mProblems.size(), 1u);
    EXPECT_NE(report.mProblems[0].find("line 3: value longer than 65536 bytes"), std::string::npos)
        << report.mProblems[0];
    EXPECT_FALSE(store.TakeFileReport(report));  // told once
    // The next save writes what was readable; the kept copy stays.
    EXPECT_TRUE(store.SetValue(kKey, "After", Platform::ERVT_Dword, &v, 4));
    EXPECT_EQ(mDir.Read("cfg/settings.ini").find("Huge"), std::string::npos);
    EXPECT_EQ(mDir.Read("cfg/settings.ini.broken"), huge);
}

// A key of 1,000 levels (2 KB) reads and is written back at its own size, its line once; one of 50,000 levels
// (100 KB) is refused as a value over the limit is: in a file an unreadable line, the file kept aside and
// reported, and when the key is made. Each level used to store and index the whole path above it and was
// written as a line of its own: 10,000 levels took seconds, half a gigabyte and a 100 MB file, and 50,000
// overflowed the stack in every start.
TEST_F(SettingsStoreTest, ADeepKeyIsKeptAtItsOwnSizeAndOneOverTheLimitRefused)
{
    auto deep = [](int levels) {
        std::string path = "A";
        for (int i = 1; i < levels; ++i)
            path += "\\A";
        return path;
    };
    const std::string kept = deep(1000);
    const std::string text = Platform::FormatSettings({}) + "\n[" + kept + "]\n\"Deep\"=dword:00000007\n" +
                             "\n[SOFTWARE\\Maker\\Game]\n\"Kept\"=dword:00000001\n";
    mDir.Write("cfg/settings.ini", text);
    EXPECT_EQ(GetDword(kept, "deep"), 7u);
    EXPECT_TRUE(mStore.KeyExists(deep(500)));  // its parents are keys too
    EXPECT_TRUE(mStore.LastErrors().empty());
    ASSERT_TRUE(SetDword(kKey, "Kept", 2));
    const std::string saved = mDir.Read("cfg/settings.ini");
    EXPECT_EQ(saved.size(), text.size());
    EXPECT_NE(saved.find("\n[" + kept + "]\n\"Deep\"=dword:00000007\n"), std::string::npos);
    EXPECT_TRUE(Platform::SettingsStore(mStore.File()).KeyExists(deep(999)));

    const std::string tooDeep = deep(50000);
    const std::string damaged = "[" + tooDeep + "]\n\"Lost\"=dword:00000001\n[SOFTWARE\\Maker\\Game]\n" +
                                "\"Kept\"=dword:00000003\n";
    mDir.Write("cfg/settings.ini", damaged);
    Platform::SettingsStore store(mStore.File());
    EXPECT_FALSE(store.KeyExists(tooDeep));
    EXPECT_FALSE(store.KeyExists("A"));
    uint32_t v = 0, type = 0, size = 4;
    ASSERT_EQ(store.QueryValue(kKey, "Kept", type, &v, size), Platform::SettingsStore::EQR_Ok);
    EXPECT_EQ(v, 3u);
    EXPECT_EQ(mDir.Read("cfg/settings.ini.broken"), damaged);
    Platform::SSettingsFileReport report;
    ASSERT_TRUE(store.TakeFileReport(report));
    const std::vector<std::string>& problems = report.mProblems;
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("line 1: key path longer than 4096 bytes"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("line 2: value outside a key"), std::string::npos) << problems[1];

    // Made by the program, the same key is refused and nothing is written.
    EXPECT_FALSE(store.CreateKey(tooDeep));
    ASSERT_EQ(store.LastErrors().size(), 1u);
    EXPECT_NE(store.LastErrors()[0].find("key path of 99999 bytes refused: the longest kept is 4096 bytes"),
              std::string::npos)
        << store.LastErrors()[0];
    EXPECT_EQ(mDir.Read("cfg/settings.ini"), damaged);
}

// Settings files as editors save them: lines ended by LF, CR LF or CR alone, with or without a UTF-8 byte order
// mark before the first line. Each is read whole and nothing is kept as damaged; a change writes the file as the
// store always has (LF, no mark). CR alone used to make the file one long comment line, whose values the exit's
// save then replaced with the defaults; the mark made the key line unreadable and lost its values.
TEST_F(SettingsStoreTest, EveryLineEndAndAByteOrderMarkReadTheWholeFile)
{
    const char* const lines[] = {"[SOFTWARE\\Maker\\Game]", "\"MusicVolume\"=dword:00000021", "; a note",
                                 "\"Name\"=\"Ann Lee\"", "", "[SOFTWARE\\Maker\\Game\\Test3D]", "@=hex:01,02"};
    struct SCase {
        const char* Name;
        const char* End;
        bool Mark;
    };
    const SCase cases[] = {
        {"LF", "\n", false},          {"CR LF", "\r\n", false},          {"CR", "\r", false},
        {"mark, LF", "\n", true},     {"mark, CR LF", "\r\n", true},     {"mark, CR", "\r", true},
    };
    const std::string written = Platform::FormatSettings({}) +
                                "\n[SOFTWARE\\Maker\\Game]\n\"MusicVolume\"=dword:00000022\n\"Name\"=\"Ann Lee\"\n"
                                "\n[SOFTWARE\\Maker\\Game\\Test3D]\n@=hex:01,02\n";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string text = c.Mark ? "\xEF\xBB\xBF" : "";
        for (const char* line : lines)
            text += std::string(line) + c.End;
        mDir.Write("cfg/settings.ini", text);
        Platform::SettingsStore store(mStore.File());
        uint32_t v = 0, type = 0, size = 4;
        ASSERT_EQ(store.QueryValue(kKey, "MusicVolume", type, &v, size), Platform::SettingsStore::EQR_Ok);
        EXPECT_EQ(v, 0x21u);
        char out[16] = {};
        size = sizeof out;
        ASSERT_EQ(store.QueryValue(kKey, "Name", type, out, size), Platform::SettingsStore::EQR_Ok);
        EXPECT_STREQ(out, "Ann Lee");
        size = sizeof out;
        ASSERT_EQ(store.QueryValue(std::string(kKey) + "\\Test3D", "", type, out, size),
                  Platform::SettingsStore::EQR_Ok);
        EXPECT_EQ(size, 2u);
        EXPECT_TRUE(store.LastErrors().empty()) << store.LastErrors()[0];
        Platform::SSettingsFileReport report;
        EXPECT_FALSE(store.TakeFileReport(report));
        EXPECT_FALSE(std::filesystem::exists(mStore.File().string() + ".broken"));
        v = 0x22;
        ASSERT_TRUE(store.SetValue(kKey, "MusicVolume", Platform::ERVT_Dword, &v, 4));
        EXPECT_EQ(mDir.Read("cfg/settings.ini"), written);
    }
}

// The store reads its file once, sees a file that another program replaced, and saves a batch of changes in
// one write at its end.
TEST_F(SettingsStoreTest, ABatchIsSavedOnceAndAReplacedFileIsReadAgain)
{
    ASSERT_TRUE(mStore.CreateKey(kKey));
    ASSERT_TRUE(SetDword(kKey, "A", 1));
    const std::string saved = mDir.Read("cfg/settings.ini");
    {
        Platform::SettingsBatch batch(mStore);
        EXPECT_TRUE(SetDword(kKey, "A", 2));
        EXPECT_TRUE(SetDword(kKey, "B", 3));
        EXPECT_TRUE(mStore.DeleteValue(kKey, "B"));
        EXPECT_TRUE(SetDword(kKey, "C", 4));
        EXPECT_EQ(GetDword(kKey, "A"), 2u);  // the batch's values are read back before the save
        EXPECT_EQ(mDir.Read("cfg/settings.ini"), saved);
    }
    Platform::SettingsStore other(mStore.File());
    EXPECT_EQ(GetDword(kKey, "A"), 2u);
    uint32_t v = 0, type = 0, size = 4;
    ASSERT_EQ(other.QueryValue(kKey, "C", type, &v, size), Platform::SettingsStore::EQR_Ok);
    EXPECT_EQ(v, 4u);
    EXPECT_EQ(other.QueryValue(kKey, "B", type, &v, size), Platform::SettingsStore::EQR_NotFound);

    // Another program replaces the file: the next read sees it.
    mDir.Write("cfg/settings.ini", "[SOFTWARE\\Maker\\Game]\n\"A\"=dword:00000009\n");
    EXPECT_EQ(GetDword(kKey, "A"), 9u);
    // An empty batch has nothing to fail; a failed save is the batch's result.
    mStore.BeginBatch();
    EXPECT_TRUE(mStore.EndBatch());
    mStore.BeginBatch();
    ASSERT_TRUE(SetDword(kKey, "A", 5));
    std::filesystem::create_directory(mStore.File().string() + ".tmp");  // the temporary file cannot be made
    EXPECT_FALSE(mStore.EndBatch());
    std::filesystem::remove(mStore.File().string() + ".tmp");
    EXPECT_EQ(GetDword(kKey, "A"), 9u);  // what the file holds
}

// A store whose saves are held (another copy owns the file) answers every change as saved and reads it back,
// but leaves the file as the other copy writes it; letting go drops what was kept back.
TEST_F(SettingsStoreTest, HeldSavesLeaveTheFileToTheOtherCopyAndAreDroppedWhenLetGo)
{
    ASSERT_TRUE(mStore.CreateKey(kKey));
    ASSERT_TRUE(SetDword(kKey, "A", 1));
    mStore.HoldSaves(true);
    // Before this copy changes anything it follows the file.
    mDir.Write("cfg/settings.ini", "[SOFTWARE\\Maker\\Game]\n\"A\"=dword:00000002\n");
    EXPECT_EQ(GetDword(kKey, "A"), 2u);
    const std::string othersFile = mDir.Read("cfg/settings.ini");
    EXPECT_TRUE(SetDword(kKey, "A", 3));
    EXPECT_TRUE(mStore.CreateKey(std::string(kKey) + "\\Test3D"));
    EXPECT_TRUE(SetDword(std::string(kKey) + "\\Test3D", "Version", 7));
    EXPECT_TRUE(mStore.DeleteValue(kKey, "A"));
    EXPECT_TRUE(SetDword(kKey, "A", 4));
    {
        Platform::SettingsBatch batch(mStore);
        EXPECT_TRUE(SetDword(kKey, "B", 5));
    }
    EXPECT_EQ(GetDword(kKey, "A"), 4u);
    EXPECT_EQ(GetDword(kKey, "B"), 5u);
    EXPECT_EQ(mDir.Read("cfg/settings.ini"), othersFile);
    // The other copy saves again at its exit: this copy keeps its own view while it holds it.
    mDir.Write("cfg/settings.ini", "[SOFTWARE\\Maker\\Game]\n\"A\"=dword:00000009\n");
    const std::string othersLast = mDir.Read("cfg/settings.ini");
    EXPECT_EQ(GetDword(kKey, "A"), 4u);
    mStore.HoldSaves(false);
    EXPECT_EQ(mDir.Read("cfg/settings.ini"), othersLast);
    EXPECT_EQ(GetDword(kKey, "A"), 9u);
    uint32_t v = 0, type = 0, size = 4;
    EXPECT_EQ(mStore.QueryValue(kKey, "B", type, &v, size), Platform::SettingsStore::EQR_NotFound);
    // Saves go on as before once let go.
    EXPECT_TRUE(SetDword(kKey, "A", 10));
    EXPECT_EQ(Platform::SettingsStore(mStore.File()).QueryValue(kKey, "A", type, &v, size),
              Platform::SettingsStore::EQR_Ok);
    EXPECT_EQ(v, 10u);
}

// Held (a start that does not know yet whether another copy runs on the file), the store changes nothing of its
// file, a damaged one included: an unreadable line, or more bytes than it reads, is read as far as it goes, and not
// kept aside nor told. A start refused then left the running copy's file as it was. Let go, the store reads the
// file again and keeps it aside and tells it, as at any start.
TEST_F(SettingsStoreTest, AHeldStoreKeepsADamagedFileAsideOnlyOnceLetGo)
{
    struct SCase {
        const char* Name;
        std::string Text;
        uintmax_t Size;        // the file's size, past its text sparse
        uint32_t MusicVolume;  // what reads while held; 0 for nothing
    };
    const std::string text = "[SOFTWARE\\Maker\\Game]\n\"MusicVolume\"=dword:00000021\n";
    const SCase cases[] = {
        {"an unreadable line", text + "\"Bad\"=dword:xyz\n", 0, 0x21},
        {"larger than the store reads", text, Platform::kMaxSettingsFileBytes + 1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = (mDir.Path() / c.Name / "settings.ini").string();
        mDir.Write(std::string(c.Name) + "/settings.ini", c.Text);
        if (c.Size > 0)
            std::filesystem::resize_file(file, c.Size);
        const uintmax_t size = std::filesystem::file_size(file);
        const ino_t inode = KitTest::InodeOf(file);
        Platform::SettingsStore store(file);
        store.HoldSaves(true);
        uint32_t v = 0, type = 0, bytes = 4;
        const auto result = store.QueryValue(kKey, "MusicVolume", type, &v, bytes);
        if (c.MusicVolume != 0) {
            EXPECT_EQ(result, Platform::SettingsStore::EQR_Ok);
            EXPECT_EQ(v, c.MusicVolume);
        } else {
            EXPECT_EQ(result, Platform::SettingsStore::EQR_NotFound);
        }
        const uint32_t one = 1;
        EXPECT_TRUE(store.CreateKey(kKey));
        EXPECT_TRUE(store.SetValue(kKey, "InProgress", Platform::ERVT_Dword, &one, 4));
        Platform::SSettingsFileReport report;
        EXPECT_FALSE(store.TakeFileReport(report));
        EXPECT_FALSE(std::filesystem::exists(file + ".broken"));
        EXPECT_EQ(KitTest::InodeOf(file), inode);
        EXPECT_EQ(std::filesystem::file_size(file), size);

        store.HoldSaves(false);
        ASSERT_TRUE(store.TakeFileReport(report));
        EXPECT_EQ(report.mKeptAs, file + ".broken");
        EXPECT_EQ(KitTest::InodeOf(file + ".broken"), inode);
        EXPECT_EQ(std::filesystem::file_size(file + ".broken"), size);
        // What was set while held is dropped with the hold; the next change is saved into a sound file.
        EXPECT_TRUE(store.CreateKey(kKey));
        EXPECT_TRUE(store.SetValue(kKey, "InProgress", Platform::ERVT_Dword, &one, 4));
        EXPECT_LT(std::filesystem::file_size(file), 4096u);
        EXPECT_FALSE(store.TakeFileReport(report));
    }
}

// A settings file that is there but cannot be read (another user's file: its open refused; a failing disk: a read
// that fails part way) is told once, naming the file and the system's reason, and nothing of it is used. The
// program's changes answer as saved and read back, in a batch too, but none reaches the file: it stays as it was,
// the same file, with nothing beside it. Forgotten (the next start), the store reads the player's values again and
// saves as usual. The open refused was taken as a missing file and the failed read as the file's end: the next
// change replaced the player's settings with the defaults.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsToldLeftAsItIsAndNeverSavedOver)
{
    const std::string players = "[SOFTWARE\\Maker\\Game]\n\"MusicVolume\"=dword:00000021\n\"PreferredX\"=dword:0000000c\n";
    const std::string file = mStore.File().string();
    for (const KitTest::SUnreadableFile& c : KitTest::kUnreadableFiles) {
        SCOPED_TRACE(c.Name);
        mDir.Write("cfg/settings.ini", players);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        {
            KitTest::ScopedReadFault fault("settings.ini", c.Fault);
            uint32_t v = 0, type = 0, size = 4;
            EXPECT_EQ(mStore.QueryValue(kKey, "MusicVolume", type, &v, size), Platform::SettingsStore::EQR_NotFound);
            Platform::SSettingsFileReport report;
            ASSERT_TRUE(mStore.TakeFileReport(report));
            EXPECT_EQ(report.mKeptAs, "");
            EXPECT_EQ(report.mUnreadableReason, c.Reason);
            ASSERT_EQ(report.mProblems.size(), 1u);
            // A read that failed part way says where.
            const std::string problem = file + " cannot be read: " + c.Reason;
            EXPECT_TRUE(report.mProblems[0] == problem || report.mProblems[0] == problem + " after 10 bytes")
                << report.mProblems[0];

            EXPECT_TRUE(mStore.CreateKey(kKey));
            EXPECT_TRUE(SetDword(kKey, "MusicVolume", 85));
            mStore.BeginBatch();
            EXPECT_TRUE(SetDword(kKey, "PreferredX", 5));
            EXPECT_TRUE(mStore.DeleteValue(kKey, "MusicVolume"));
            EXPECT_TRUE(mStore.EndBatch());
            EXPECT_EQ(GetDword(kKey, "PreferredX"), 5u);
            EXPECT_FALSE(mStore.TakeFileReport(report));  // told once
        }
        // Readable again, the file is still not the store's to write while it keeps it.
        EXPECT_TRUE(SetDword(kKey, "PreferredX", 6));
        EXPECT_EQ(mDir.Read("cfg/settings.ini"), players);
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(std::filesystem::exists(file + ".broken"));
        EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

        mStore.Forget();
        EXPECT_EQ(GetDword(kKey, "MusicVolume"), 0x21u);
        EXPECT_EQ(GetDword(kKey, "PreferredX"), 12u);
        Platform::SSettingsFileReport report;
        EXPECT_FALSE(mStore.TakeFileReport(report));
        EXPECT_TRUE(SetDword(kKey, "PreferredX", 7));
        EXPECT_NE(mDir.Read("cfg/settings.ini").find("\"PreferredX\"=dword:00000007"), std::string::npos);
        mStore.Forget();
    }
}

// A settings file larger than the store reads is kept aside unread, moved under its new name, and told as a
// damaged one; the next change writes a fresh file, and the next start reads it cleanly. It was read whole before
// anything was looked at: a file of hundreds of megabytes ended every start in an allocation failure. A save
// that would write a file that large fails and leaves the file as it was, so that what is saved reads back.
TEST_F(SettingsStoreTest, AFileLargerThanTheStoreReadsIsKeptAsideUnreadAndNoneSuchIsSaved)
{
    const std::string file = mStore.File().string();
    mDir.Write("cfg/settings.ini", "[SOFTWARE\\Maker\\Game]\n\"MusicVolume\"=dword:00000021\n");
    const uintmax_t size = Platform::kMaxSettingsFileBytes + 1;
    std::filesystem::resize_file(file, size);  // sparse: costs no disk
    struct stat original {};
    ASSERT_EQ(::stat(file.c_str(), &original), 0);
    uint32_t v = 0, type = 0, bytes = 4;
    EXPECT_EQ(mStore.QueryValue(kKey, "MusicVolume", type, &v, bytes), Platform::SettingsStore::EQR_NotFound);
    Platform::SSettingsFileReport report;
    ASSERT_TRUE(mStore.TakeFileReport(report));
    EXPECT_EQ(report.mKeptAs, file + ".broken");
    EXPECT_EQ(report.mUnreadableReason, "");
    EXPECT_EQ(report.mProblems, std::vector<std::string>{file + " has 8388609 bytes, more than the 8388608 a "
                                                                "settings file may have: it is not read"});
    struct stat kept {};
    ASSERT_EQ(::stat((file + ".broken").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, original.st_ino);  // moved, not copied
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(mStore.CreateKey(kKey));
    ASSERT_TRUE(SetDword(kKey, "MusicVolume", 0x22));
    mStore.Forget();
    EXPECT_EQ(GetDword(kKey, "MusicVolume"), 0x22u);
    EXPECT_FALSE(mStore.TakeFileReport(report));
    EXPECT_TRUE(mStore.LastErrors().empty());

    // 50 values of 64 KiB, written as 192 KiB of hex each.
    const std::string saved = mDir.Read("cfg/settings.ini");
    const std::vector<uint8_t> block(Platform::kMaxSettingValueBytes, 0xAB);
    mStore.BeginBatch();
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(mStore.SetValue(kKey, "Block" + std::to_string(i), Platform::ERVT_Binary, block.data(),
                                    static_cast<uint32_t>(block.size())));
    EXPECT_FALSE(mStore.EndBatch());
    ASSERT_EQ(mStore.LastErrors().size(), 1u);
    EXPECT_NE(mStore.LastErrors()[0].find("more than the 8388608 it would read back"), std::string::npos)
        << mStore.LastErrors()[0];
    EXPECT_EQ(mDir.Read("cfg/settings.ini"), saved);
    EXPECT_EQ(GetDword(kKey, "MusicVolume"), 0x22u);
}

// A file of 250 keys, each a path of 4,096 bytes in one-letter levels (1 MB, half a million keys), holds memory in
// proportion to its size once parsed: each level was a key of its own with its name, its value list and an index
// entry of its own, some 140 bytes for each byte of the file (1.4 GB for a file of 10 MB, which ended every start
// under a limit of 1 GB in an allocation failure). It reads back whole.
TEST(SettingsData, AFileOfManyDeepKeysHoldsMemoryInProportionToItsSize)
{
    size_t levels = 0;
    const std::string text = KitTest::DeepSettingsKeys(250, &levels);
    const std::string last = text.substr(text.rfind('[') + 1, text.rfind(']') - text.rfind('[') - 1);
    std::vector<std::string> errors;
    const size_t before = KitTest::HeapBytesInUse();
    const Platform::SSettingsData data = Platform::ParseSettings(text, &errors);
    const size_t held = KitTest::HeapBytesInUse() - before;
    EXPECT_TRUE(errors.empty());
    EXPECT_LT(held, 32 * text.size()) << held / text.size() << " bytes for each byte of the file";
    EXPECT_EQ(data.Keys().size(), levels);
    const Platform::SSettingKey* key = data.FindKey(last);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(data.PathOf(*key), last);
    EXPECT_NE(key->FindValue("v"), nullptr);
}
