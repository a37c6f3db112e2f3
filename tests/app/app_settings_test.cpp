// Settings of the application object in the store, its command-line options and numbered demo files.
#include "app_fixture.h"
#include "framework/app/command_line.h"
#include "space/foundation/crash_dump.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

using KitTest::AppTest;
using KitTest::TestApp;

// The settings key of the test app; sub-keys are appended after a backslash.
const std::string kKey = "SOFTWARE\\Maker\\Game";

// Reads a 4-byte value; ok is true only if the read succeeded and the type is a dword, and the
// value is returned either way, 0 when nothing was read.
uint32_t Dword(TestApp& app, const std::string& name, bool& ok)
{
    uint32_t type = 0, value = 0, size = 4;
    ok = app.RegistryRead(name, type, &value, size) && type == Platform::ERVT_Dword;
    return value;
}

}  // namespace

TEST_F(AppTest, SettingsConvertVolumesAndIgnoreValuesOfTheWrongType)
{
    // The values are stored before the app exists, so ReadFromRegistry finds them in the file.
    Platform::SettingsStore store(mDir.Path() / "config" / "settings.ini");
    ASSERT_TRUE(store.CreateKey(kKey));
    uint32_t v85 = 85, v0 = 0, v12 = 12;
    ASSERT_TRUE(store.SetValue(kKey, "MusicVolume", Platform::ERVT_Dword, &v85, 4));
    ASSERT_TRUE(store.SetValue(kKey, "PreferredX", Platform::ERVT_Dword, &v12, 4));
    ASSERT_TRUE(store.SetValue(kKey, "Muted", Platform::ERVT_Dword, &v0, 4));
    // ScreenMode holds a text, not a dword, so it is skipped and mIsWindowed stays false.
    ASSERT_TRUE(store.SetValue(kKey, "ScreenMode", Platform::ERVT_String, "0", 2));  // a text: ignored

    TestApp app;
    app.Screen().mIsWindowed = false;
    app.ReadFromRegistry();
    // A stored 85 reads as 0.85: the store keeps volumes as whole percents.
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.85);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.85);  // missing: default
    EXPECT_EQ(app.Screen().mPreferredX, 12);
    // PreferredY is missing and keeps -1.
    EXPECT_EQ(app.Screen().mPreferredY, -1);
    EXPECT_FALSE(app.Screen().mIsWindowed);
    // Reading writes nothing: Init marks the run once its one-copy check let it run.
    uint32_t inProgress = 0;
    EXPECT_FALSE(StoredDword(kKey, "InProgress", inProgress));

    struct Case {
        double volume;
        uint32_t stored;
    };
    // 0.857 gives 85, so the conversion does not round to nearest, yet 0.29, 0.57 and 0.58, whose
    // products with 100 fall just below 29, 57 and 58 in double arithmetic, still give those whole
    // numbers.
    for (Case c : {Case{0.857, 85}, Case{0.29, 29}, Case{0.57, 57}, Case{0.58, 58}, Case{1.0, 100}, Case{0.0, 0}}) {
        app.Volumes().mMusicVolume = c.volume;
        app.WriteToRegistry();
        uint32_t stored = 0;
        ASSERT_TRUE(StoredDword(kKey, "MusicVolume", stored));
        EXPECT_EQ(stored, c.stored) << c.volume;
    }
    // Writing stores InProgress as 0, and ScreenMode as 1 for mIsWindowed false.
    ASSERT_TRUE(StoredDword(kKey, "InProgress", inProgress));
    EXPECT_EQ(inProgress, 0u);
    uint32_t screenMode = 9;
    ASSERT_TRUE(StoredDword(kKey, "ScreenMode", screenMode));
    EXPECT_EQ(screenMode, 1u);

    // A volume read back and written again does not creep down from run to run.
    app.Volumes().mMusicVolume = 0.29;
    // Three write and read cycles; if any one lost a percent, the volume would end below 0.29.
    for (int run = 0; run < 3; ++run) {
        app.WriteToRegistry();
        app.ReadFromRegistry();
    }
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.29);
}

TEST_F(AppTest, SettingsOutsideTheirRangesAreClampedWhenRead)
{
    Platform::SettingsStore store(mDir.Path() / "config" / "settings.ini");
    ASSERT_TRUE(store.CreateKey(kKey));
    const struct {
        const char* name;
        uint32_t stored;
    } values[] = {
        {"MusicVolume", 0x7fffffff}, {"SfxVolume", 0xffffffff}, {"Muted", 0x7fffffff},
        {"PreferredX", 0x7fffffff},  {"PreferredY", 0x80000000},
    };
    for (const auto& v : values)
        ASSERT_TRUE(store.SetValue(kKey, v.name, Platform::ERVT_Dword, &v.stored, 4));

    TestApp app;
    app.ReadFromRegistry();
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 1.0);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.0);
    EXPECT_EQ(app.Volumes().mMuteCount, 1);
    EXPECT_EQ(app.Screen().mPreferredX, 32767);
    EXPECT_EQ(app.Screen().mPreferredY, -32767);
    // What is written back is the clamped value.
    app.WriteToRegistry();
    uint32_t stored = 0;
    ASSERT_TRUE(StoredDword(kKey, "MusicVolume", stored));
    // The clamped 1.0 goes back as 100.
    EXPECT_EQ(stored, 100u);
    ASSERT_TRUE(StoredDword(kKey, "PreferredX", stored));
    EXPECT_EQ(stored, 32767u);
}

TEST_F(AppTest, SubKeyNamesAndAnEmptyKey)
{
    TestApp app;
    uint32_t one = 1;
    // A name with a backslash writes into a sub-key under the app's key.
    ASSERT_TRUE(app.RegistryWrite("Test3D\\RuntimeError", Platform::ERVT_Dword, &one, 4));
    uint32_t stored = 0;
    ASSERT_TRUE(StoredDword(kKey + "\\Test3D", "RuntimeError", stored));
    EXPECT_EQ(stored, 1u);
    bool ok = false;
    // Names are matched without regard to case.
    EXPECT_EQ(Dword(app, "test3d\\runtimeerror", ok), 1u);
    EXPECT_TRUE(ok);
    app.RegistryEraseValue("Test3D\\RuntimeError");
    Dword(app, "Test3D\\RuntimeError", ok);
    EXPECT_FALSE(ok);

    // An empty key: no access at all, nothing recorded.
    std::filesystem::remove(mDir.Path() / "config" / "settings.ini");
    TestApp empty;
    empty.Identity().mRegKey = "";
    empty.Demo().Record();
    EXPECT_FALSE(empty.RegistryWrite("X", Platform::ERVT_Dword, &one, 4));
    uint32_t type = 0, size = 4;
    EXPECT_FALSE(empty.RegistryRead("X", type, &stored, size));
    empty.ReadFromRegistry();
    empty.WriteToRegistry();
    EXPECT_FALSE(std::filesystem::exists(mDir.Path() / "config" / "settings.ini"));
    // The recording got no bits at all: with no key, reads and writes are not recorded.
    EXPECT_EQ(empty.Demo().Stream().BitSize(), 0);
    empty.Demo().End();
}

TEST_F(AppTest, RecordedSettingsAnswersReplayAndAreCutToTheBuffer)
{
    TestApp recorder;
    recorder.Demo().Record();
    const char big[] = "0123456789";
    ASSERT_TRUE(recorder.RegistryWrite("Big", Platform::ERVT_Binary, big, 10));
    char out[16] = {};
    uint32_t type = 0, size = sizeof out;
    ASSERT_TRUE(recorder.RegistryRead("Big", type, out, size));
    size = 4;
    // The failed read is recorded too, and the player returns the same false below.
    EXPECT_FALSE(recorder.RegistryRead("Missing", type, out, size));
    // The third read happens at update 7; the player asks at the same update.
    recorder.Clock().SetUpdateCount(7);
    size = sizeof out;
    ASSERT_TRUE(recorder.RegistryRead("Big", type, out, size));
    recorder.Demo().End();

    TestApp player;
    // The player replays the recorder's bytes from the start.
    player.Demo().PlayStream(recorder.Demo().Stream().Bytes(), 0);
    std::filesystem::remove(mDir.Path() / "config" / "settings.ini");  // playback never reads the store
    // During playback the write reports success without creating the settings file.
    EXPECT_TRUE(player.RegistryWrite("Big", Platform::ERVT_Binary, big, 10));
    char small[4] = {};
    size = sizeof small;
    // The recorded 10-byte reply is cut to the 4-byte buffer, and size comes back as 4.
    ASSERT_TRUE(player.RegistryRead("Big", type, small, size));
    EXPECT_EQ(type, static_cast<uint32_t>(Platform::ERVT_Binary));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(small, "0123", 4), 0);
    size = 4;
    EXPECT_FALSE(player.RegistryRead("Missing", type, small, size));
    player.Clock().SetUpdateCount(7);
    size = sizeof out;
    std::memset(out, 0, sizeof out);
    ASSERT_TRUE(player.RegistryRead("Big", type, out, size));  // still in step after the cut reply
    // This read gets the full 10 bytes, so cutting the earlier reply did not shift the recording.
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::memcmp(out, big, 10), 0);
    EXPECT_FALSE(std::filesystem::exists(mDir.Path() / "config" / "settings.ini"));
    // Once the demo is closed, the write still reports success and the read of Big fails.
    player.Demo().Close();
    EXPECT_TRUE(player.RegistryWrite("Big", Platform::ERVT_Binary, big, 10));
    EXPECT_FALSE(player.RegistryRead("Big", type, out, size));
    player.Demo().End();
}

// A copy whose settings saves are held (another copy owns the file) writes nothing, yet records every settings
// read and write with the answer a saving copy records, so that its demos stay those of any run.
TEST_F(AppTest, HeldSettingsSavesAreRecordedAsSavedOnes)
{
    const std::filesystem::path file = mDir.Path() / "config" / "settings.ini";
    // Each run starts without a settings file and resets HoldSaves to false before returning, so
    // held saves do not reach later runs.
    auto record = [&](bool held, bool& wrote) {
        std::filesystem::remove(file);
        Platform::UserSettings().HoldSaves(held);
        TestApp app;
        app.Demo().Record();
        app.ReadFromRegistry();
        app.Screen().mPreferredX = 123;
        app.WriteToRegistry();
        bool ok = false;
        EXPECT_EQ(Dword(app, "PreferredX", ok), 123u) << "the run reads back what it set";
        EXPECT_TRUE(ok);
        app.Demo().End();
        wrote = std::filesystem::exists(file);
        Platform::UserSettings().HoldSaves(false);
        return app.Demo().Stream().Bytes();
    };
    bool savingWrote = false;
    // Starts opposite to the expected result, so the check below depends on what record stores.
    bool heldWrote = true;
    const auto saving = record(false, savingWrote);
    const auto held = record(true, heldWrote);
    EXPECT_TRUE(savingWrote);
    EXPECT_FALSE(heldWrote);
    // The held run's recording matches the saving run's byte for byte.
    EXPECT_EQ(held, saving);
}

TEST_F(AppTest, CommandLineOptionsSplitAndApply)
{
    // The program path is dropped, and each option is split at its '=' into a name and a value.
    Platform::SetCommandLineArgs({"/opt/the game/game", "-demofile=a b.dmo", "-play", "-screensaver",
                                  "-changedir=/srv/g"});
    TestApp app;
    app.DoParseCmdLine();
    EXPECT_TRUE(app.Run().mCmdLineParsed);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(app.mParams, (Pairs{{"-demofile", "a b.dmo"}, {"-play", ""}, {"-screensaver", ""},
                                  {"-changedir", "/srv/g"}}));
    // A relative demo name is placed in the write folder.
    EXPECT_EQ(app.Demo().FileName(), WritePath("a b.dmo").string());
    EXPECT_TRUE(app.Demo().IsPlaying());
    EXPECT_FALSE(app.Demo().IsRecording());
    EXPECT_TRUE(app.Desktop().mSaver.mScreenSaver);
    // -changedir sets the program folder.
    EXPECT_EQ(app.Identity().mProgramFolder, "/srv/g");

    struct Case {
        const char* line;
        Pairs expected;
    };
    // An unclosed quote and a bare program name give no pairs; "2=3" shows that further '=' signs
    // are dropped from the value, leaving "23".
    const Case cases[] = {
        {"\"C:\\no closing quote -play", {}},
        {"game", {}},
        {"\"prog name\" -record -demofile=/abs/x.dmo", {{"-record", ""}, {"-demofile", "/abs/x.dmo"}}},
        {"game -recnum -playnum=2=3", {{"-recnum", ""}, {"-playnum", "23"}}},
    };
    for (const Case& c : cases) {
        TestApp parsed;
        parsed.mForwardParams = false;
        Platform::SetCommandLineArgs({});
        auto options = Kit::CmdLineOptions(c.line);
        // For the unclosed quote either no options come back or they hold no pairs; the
        // expectation of an empty list covers both.
        if (options)
            parsed.ParseCmdLine(*options);
        EXPECT_EQ(parsed.mParams, c.expected) << c.line;
    }
}

TEST_F(AppTest, UnknownOptionShowsThePopupAndFails)
{
    Platform::SetCommandLineArgs({"game", "-bogus"});
    TestApp app;
    // The child process has to exit with code 1 and print this message.
    EXPECT_EXIT(app.DoParseCmdLine(), ::testing::ExitedWithCode(1), "Invalid command line parameter: -bogus");
    // -crash goes down the crash path at once.
    EXPECT_DEATH(app.HandleCmdLineParam("-crash", ""), "");
}

TEST_F(AppTest, CrashOptionLeavesACrashReport)
{
    // The fast style forks the child directly, and the crash handler is installed inside it.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::filesystem::path folder = mDir.Path() / "crashdumps";
    TestApp app;
    EXPECT_EXIT(
        {
            SetCrashDumpFolders(folder.string(), "");
            ASSERT_TRUE(InstallCrashDumpHandler());
            app.HandleCmdLineParam("-crash", "");
        },
        ::testing::KilledBySignal(SIGSEGV), "Crash dump saved to");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    // Exactly one dump file, whose name has to match this pattern.
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(mdmp-4701-\d{12}\.dmp)"))) << names[0];
    std::ifstream in(folder / names[0]);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Backtrace:\n"), std::string::npos);
}

TEST_F(AppTest, NumberedDemosLiveInTheWriteFolder)
{
    // kitappx and kitapp-7 do not affect numbering here: the highest number is 3, so the next demo
    // is 4.
    for (const char* name : {"kitapp1.dmo", "kitapp2.dmo", "kitapp3.dmo", "kitappx.dmo", "kitapp-7.dmo"})
        mDir.Write(std::string("write/") + name, "d");
    mDir.Write("kitapp9.dmo", "elsewhere");  // the working folder does not count
    TestApp recorder;
    // Keeping 3 with 1, 2, 3 and the new 4 means the oldest, kitapp1, goes and 2, 3 and 4 stay.
    recorder.HandleCmdLineParam("-recnum", "3");
    EXPECT_EQ(recorder.Demo().FileName(), WritePath("kitapp4.dmo").string());
    EXPECT_TRUE(recorder.Demo().IsRecording());
    // The oldest goes once the one-copy check let this copy run: a second copy deletes none of the first's.
    EXPECT_TRUE(std::filesystem::exists(WritePath("kitapp1.dmo")));
    // Old demos are deleted here, not when the option is handled, as the check just before shows.
    recorder.Run().MakeStartChanges();
    EXPECT_FALSE(std::filesystem::exists(WritePath("kitapp1.dmo")));
    EXPECT_TRUE(std::filesystem::exists(WritePath("kitapp2.dmo")));

    for (const char* name : {"kitapp2.dmo", "kitapp3.dmo"})
        std::filesystem::remove(WritePath(name));
    mDir.Write("write/kitapp4.dmo", "d");
    mDir.Write("write/kitapp5.dmo", "d");
    TestApp player;
    // With 4 and 5 in the folder, the 2nd newest is 5 - 1 = 4.
    player.HandleCmdLineParam("-playnum", "2");
    EXPECT_EQ(player.Demo().FileName(), WritePath("kitapp4.dmo").string());
    EXPECT_TRUE(player.Demo().IsPlaying());
    EXPECT_FALSE(player.Demo().IsRecording());
    EXPECT_TRUE(std::filesystem::exists(WritePath("kitapp4.dmo")));  // playing deletes nothing

    for (const char* name : {"kitapp4.dmo", "kitapp5.dmo", "kitappx.dmo", "kitapp-7.dmo"})
        std::filesystem::remove(WritePath(name));
    TestApp first;
    // No numbered demos are left, so an empty count starts at kitapp1.
    first.HandleCmdLineParam("-recnum", "");
    EXPECT_EQ(first.Demo().FileName(), WritePath("kitapp1.dmo").string());
    player.Demo().End();
    recorder.Demo().End();
    first.Demo().End();
}

// -playnum=n plays the n-th newest numbered demo: n - 1 places before the newest, at least none, so that any
// n below 2 (text too) plays the newest. A value beyond the int range counts as its bound: the lowest int
// once overflowed on the way, and a larger n names a demo that is not there (its playback then says so).
// -recnum keeps such a count as its bound too instead of wrapping it round to a small one.
TEST_F(AppTest, PlaynumPlaysTheNthNewestAndTheNewestForAnyValueBelowTwo)
{
    mDir.Write("write/kitapp4.dmo", "d");
    mDir.Write("write/kitapp5.dmo", "d");
    struct SCase {
        const char* Value;
        const char* File;
    };
    // The newest is 5, so n names 5 - (n - 1): "3" gives kitapp3, which does not exist, and
    // 99999999999, held at 2147483647, gives 5 - 2147483646 = -2147483641.
    const SCase cases[] = {
        {"2", "kitapp4.dmo"},   {"1", "kitapp5.dmo"},           {"", "kitapp5.dmo"},
        {"0", "kitapp5.dmo"},   {"-5", "kitapp5.dmo"},          {"text", "kitapp5.dmo"},
        {"2x", "kitapp5.dmo"},  {"-2147483648", "kitapp5.dmo"}, {"-99999999999", "kitapp5.dmo"},
        {"3", "kitapp3.dmo"},   {"99999999999", "kitapp-2147483641.dmo"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Value);
        TestApp player;
        player.HandleCmdLineParam("-playnum", c.Value);
        EXPECT_EQ(player.Demo().FileName(), WritePath(c.File).string());
        EXPECT_TRUE(player.Demo().IsPlaying());
        player.Demo().End();
    }

    // Keeping 2^32 + 1 demos keeps them all; it was read as keeping 1.
    TestApp recorder;
    // With 4 and 5 present, the new demo is number 6.
    recorder.HandleCmdLineParam("-recnum", "4294967297");
    EXPECT_EQ(recorder.Demo().FileName(), WritePath("kitapp6.dmo").string());
    EXPECT_TRUE(std::filesystem::exists(WritePath("kitapp4.dmo")));
    recorder.Demo().End();
}
