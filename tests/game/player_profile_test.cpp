// User profiles and high scores: the file written and read back (within its bound), failed and interrupted saves,
// a path the system refuses, a broken file kept aside, one that cannot be read left alone, an earlier revision's
// copy, seeded tables, the level-end update and the user list operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "foundation/foundation_test_util.h"
#include "game_fixture.h"
#include "platform/atomic_file.h"
#include "platform/atomic_file_test_hooks.h"
#include "platform/file_read_test_hooks.h"
#include "platform/window.h"
#include "platform/window_test_hooks.h"
#include "space/flow/game_context.h"
#include "space/flow/level_list.h"
#include "space/flow/player_profile.h"
#include "space/flow/revision.h"
#include "space/ui/main_menu.h"
#include "support/data_folder.h"
#include "support/report_recorder.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace PlayerProfile;

using KitTest::ReadFile;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FoundationTest::ConfigState();
        mFolder = mData.Dir().Path() / "Write Folder" / "Zorvandel";
        fs::create_directories(mFolder);
        gProfilePath = (mFolder / "profile.lua").string();
        gLevelList.clear();
        CreateTables();
        LastActive = -1;
        ForgetNotices();
    }
    void TearDown() override
    {
        Platform::SetAtomicWriteHook(nullptr);
        gLevelList.clear();
        CreateTables();
        LastActive = -1;
        ForgetNotices();
    }

    fs::path Profile() const { return gProfilePath; }

    // The profile file holds the text: its load fails, the text is kept aside as profile.lua.bad and the player
    // told, and the next load reads a fresh profile.
    void ExpectKeptAside(const std::string& text)
    {
        std::ofstream(Profile(), std::ios::binary | std::ios::trunc) << text;
        EXPECT_FALSE(Load());
        EXPECT_TRUE(ReadFile(mFolder / "profile.lua.bad") == text) << "not kept aside as it was";
        EXPECT_EQ(TakeNotice(), "Your profile file was damaged. It is kept as profile.lua.bad, and a fresh profile starts.");
        EXPECT_TRUE(Load());
        EXPECT_EQ(GetUserCount(), 0);
        EXPECT_EQ(TakeNotice(), "");
    }

    // Two users (the first active), a deleted one, both tables for one level and its information.
    static void FillStore()
    {
        const int a = AddUser("A\"b\\c");
        SUser& user = gUsers[static_cast<size_t>(a)];
        user.LastCompleted = "level\"02";
        user.LastSelected = "line\nbreak";
        user.ScrollPos = 3;
        user.SelAndFireShowed = 1;
        user.Difficulty = 7;
        user.HelpShown = true;
        user.GameComplete = true;
        user.Levels["level01"] = {12000, 10, 2, 1, 14000, 1};
        user.Levels["level02"] = {500, 3, 0, 0, -1, 0};
        AddUser("Bea");
        gDeletedUsers.push_back(SUser{"Gone", "", "", 0, 0, 4, true, false, true, false, {}});
        gHiscores["level01"] = {{"A\"b\\c", 12000, 1}, {"Bea", 9000, 2}};
        gHiscores["empty"] = {};
        gTimeHiscores["level01"] = {{"A\"b\\c", 14000, 1}};
        gLevelInfo["level01"] = {10, 2, 1, 1500000};
        LastActive = 0;
    }

    KitTest::ScopedDataFolder mData;
    fs::path mFolder;
};

TEST_F(ProfileTest, WritesTheGoldenText)
{
    FillStore();
    const std::string golden = ReadFile(fs::path(KIT_TEST_DATA_DIR) / "profile" / "golden.lua");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(FormatProfile(), golden);
    ASSERT_TRUE(Save());
    EXPECT_EQ(ReadFile(Profile()), golden);
}

TEST_F(ProfileTest, EverythingSurvivesASaveAndALoad)
{
    FillStore();
    ASSERT_TRUE(Save());
    const std::string saved = FormatProfile();
    CreateTables();
    LastActive = -1;
    ASSERT_TRUE(Load());
    ASSERT_EQ(GetUserCount(), 2);
    EXPECT_EQ(gUsers[0].Name, "A\"b\\c");
    EXPECT_EQ(gUsers[0].LastSelected, "line\nbreak");
    EXPECT_EQ(gUsers[0].Levels.at("level01").Time, 14000);
    EXPECT_EQ(gUsers[0].Levels.at("level02").Time, -1);
    EXPECT_EQ(LastActive, 0);
    EXPECT_EQ(gHiscores.count("empty"), 0u);
    EXPECT_EQ(FormatProfile(), saved);
}

TEST_F(ProfileTest, AnActiveIndexBeyondTheUsersBecomesNone)
{
    AddUser("Solo");
    LastActive = 0;
    ASSERT_TRUE(Save());
    std::string text = ReadFile(Profile());
    text.replace(text.find("LastActive = 0"), 14, "LastActive = 5");
    std::ofstream(Profile(), std::ios::binary | std::ios::trunc) << text;
    ASSERT_TRUE(Load());
    EXPECT_EQ(LastActive, -1);
    EXPECT_FALSE(GetUser(LastActive).IsValid);
}

// A save that cannot complete leaves the previous file byte for byte.
TEST_F(ProfileTest, AFailedSaveKeepsTheOldFile)
{
    AddUser("Old");
    ASSERT_TRUE(Save());
    const std::string before = ReadFile(Profile());
    AddUser("New");

    Platform::SetAtomicWriteHook([] { return false; });  // the rename is refused
    EXPECT_FALSE(Save());
    Platform::SetAtomicWriteHook(nullptr);
    EXPECT_EQ(ReadFile(Profile()), before);

    fs::remove(mFolder / "profile.lua.tmp");
    fs::create_directory(mFolder / "profile.lua.tmp");  // the temporary file cannot be made
    EXPECT_FALSE(Save());
    EXPECT_EQ(ReadFile(Profile()), before);
}

// The save runs in a child process as an ordinary user, for whom folder permissions hold (root ignores them).
TEST_F(ProfileTest, AReadOnlyFolderFailsTheSave)
{
    AddUser("Old");
    ASSERT_TRUE(Save());
    const std::string before = ReadFile(Profile());
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(mData.Dir().Path(), open);
    fs::permissions(mFolder.parent_path(), open);
    fs::permissions(mFolder, open & ~fs::perms::owner_write);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            constexpr gid_t kNobody = 65534;
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                std::_Exit(3);
            AddUser("New");
            std::_Exit(Save() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    fs::permissions(mFolder, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(Profile()), before);
}

// Where the system takes no path that long (over 4,095 bytes, or a name over 255) the profile is not damaged:
// nothing is kept aside, and the player is told that nothing can be saved and why. A profile whose own path
// fits but whose temporary file's does not is read, and left as it is.
TEST_F(ProfileTest, APathTheSystemRefusesIsToldAndNothingIsKeptAside)
{
    KitTest::ReportRecorder reports;
    const fs::path root = mData.Dir().Path();
    const std::string told = "Your progress cannot be saved: the path of its folder is too long for the system.";
    struct SCase {
        fs::path Folder;
        bool Readable;  // profile.lua itself fits
    };
    const SCase cases[] = {
        {root / std::string(256, 'n'), false},
        {KitTest::PathOfLength(root, 4090), false},
        {KitTest::PathOfLength(root, 4095 - std::string("/profile.lua").size()), true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Folder.string().size());
        std::error_code error;
        fs::create_directories(c.Folder, error);
        gProfilePath = (c.Folder / "profile.lua").string();
        std::string before;
        if (c.Readable) {
            AddUser("Ann");
            before = FormatProfile();
            std::ofstream(Profile(), std::ios::binary) << before;
            CreateTables();
        }
        EXPECT_EQ(Load(), c.Readable);
        EXPECT_EQ(FindUser("Ann"), c.Readable ? 0 : -1);
        AddUser("Bea");
        EXPECT_FALSE(Save());
        EXPECT_EQ(TakeNotice(), told);
        EXPECT_EQ(TakeNotice(), "");
        EXPECT_EQ(ReadFile(Profile()), before);
        EXPECT_FALSE(fs::exists(Profile().string() + ".bad", error));
        CreateTables();
        ForgetNotices();
    }
    EXPECT_TRUE(reports.Histories().empty());
}

TEST_F(ProfileTest, ASaveKilledBeforeTheRenameLeavesTheOldFile)
{
    AddUser("Old");
    ASSERT_TRUE(Save());
    const std::string before = ReadFile(Profile());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AddUser("New");
            Platform::SetAtomicWriteHook([] {
                std::_Exit(7);
                return true;
            });
            (void)Save();
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(ReadFile(Profile()), before);
    EXPECT_TRUE(Load());
    EXPECT_EQ(GetUserCount(), 1);
}

TEST_F(ProfileTest, ABrokenProfileIsKeptAsideUnderAFreeName)
{
    KitTest::ReportRecorder reports;
    const std::string broken = "Users = { { Name = \"Lost\" ";
    std::ofstream(mFolder / "profile.lua.bad", std::ios::binary) << "older";
    std::ofstream(Profile(), std::ios::binary) << broken;
    EXPECT_FALSE(Load());
    EXPECT_EQ(ReadFile(mFolder / "profile.lua.bad"), "older");
    EXPECT_EQ(ReadFile(mFolder / "profile.lua.bad1"), broken);
    // A fresh profile took its place and reads.
    EXPECT_TRUE(Load());
    EXPECT_EQ(GetUserCount(), 0);
    // Told to the player once in a message box, never as a failed check (a crash box and a fatal box).
    EXPECT_TRUE(reports.Histories().empty());
    EXPECT_EQ(TakeNotice(), "Your profile file was damaged. It is kept as profile.lua.bad1, and a fresh profile starts.");
    EXPECT_EQ(TakeNotice(), "");
}

// A profile that runs for ever, or that would crash the load or take gigabytes, is damaged like any other: the
// load ends, the file is kept aside and the player told, whatever valid tables it built first. Those of a few
// bytes: string methods through the strings' metatable (the pattern matcher recursing until the stack
// overflows, its exponential backtracking, strings of 2 GiB and of 16 GiB in all) and a string doubled on.
TEST_F(ProfileTest, AProfileThatNeverEndsIsKeptAside)
{
    KitTest::ReportRecorder reports;
    for (const std::string endless :
         {"while true do end", "Users = { { Name = \"Ann\" } }\nrepeat until false",
          "local p=(\"a?\"):rep(1000000) local s=(\"a\"):rep(1000000) local r=s:find(p)",
          "local s=(\"a\"):rep(40) local p=(\"a?\"):rep(40)..s local r=s:find(p)", "local s=(\"x\"):rep(2147483647)",
          "t={} for i=1,1000 do t[i]=(\"x\"):rep(16777216)..i end",
          "Users = { { Name = \"Ann\" } } local s = \"x\" for i = 1, 40 do s = s .. s end"}) {
        SCOPED_TRACE(endless);
        ExpectKeptAside(endless);
        std::filesystem::remove(mFolder / "profile.lua.bad");
    }
    EXPECT_TRUE(reports.Histories().empty());
}

// The program is asked to end while a profile loads that would run for minutes within its limits: the load
// ends at once, and the file stays as it is, neither kept aside nor replaced by a save of empty tables.
TEST_F(ProfileTest, ATerminationRequestStopsTheLoadAndKeepsTheFile)
{
    KitTest::ReportRecorder reports;
    const std::string slow =
        "Users = { { Name = \"Ann\" } } local s = \"x\" for i = 1, 20 do s = s .. s end for i = 1, 1e9 do "
        "local t = s .. s end";
    std::ofstream(Profile(), std::ios::binary) << slow;
    Platform::WindowTestSeam::RaiseEndSession();
    const bool loaded = Load();
    const bool saved = Save();
    Platform::Message message;
    while (Platform::PeekMessage(message)) {
    }
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(Profile()), slow);
    EXPECT_FALSE(fs::exists(mFolder / "profile.lua.bad"));
    EXPECT_EQ(GetUserCount(), 0);
    EXPECT_EQ(TakeNotice(), "");
    EXPECT_TRUE(reports.Histories().empty());
}

// A profile edited by hand may hold any number: each is read into the range the game uses (where it would
// overflow what the game computes, as the level select's speed + 1 at the largest int did) and saved so.
TEST_F(ProfileTest, NumbersAreReadIntoTheirRangesAndSavedSo)
{
    struct SCase {
        const char* key;  // which number of the profile below is given the value
        const char* value;
        int (*read)();
        int expected;
    };
    const SCase cases[] = {
        {"Difficulty", "2147483647", [] { return gUsers.at(0).Difficulty; }, kMaxDifficulty},
        {"Difficulty", "1e308", [] { return gUsers.at(0).Difficulty; }, kMaxDifficulty},
        {"Difficulty", "-3", [] { return gUsers.at(0).Difficulty; }, 0},
        {"ScrollPos", "-100", [] { return gUsers.at(0).ScrollPos; }, 0},
        {"SelAndFireShowed", "7", [] { return gUsers.at(0).SelAndFireShowed; }, 1},
        {"Score", "1e308", [] { return gUsers.at(0).Levels.at("l1").Score; }, kMaxScore},
        {"Score", "-5", [] { return gUsers.at(0).Levels.at("l1").Score; }, 0},
        {"Stars", "2147483647", [] { return gUsers.at(0).Levels.at("l1").Stars; }, kMaxCount},
        {"Creepers", "-1e308", [] { return gUsers.at(0).Levels.at("l1").Creepers; }, 0},
        {"Mines", "0/0", [] { return gUsers.at(0).Levels.at("l1").Mines; }, 0},
        {"Time", "-7", [] { return gUsers.at(0).Levels.at("l1").Time; }, -1},
        {"Time", "1e12", [] { return gUsers.at(0).Levels.at("l1").Time; }, kMaxTime},
        {"Medal", "9", [] { return gUsers.at(0).Levels.at("l1").Medal; }, kMaxMedal},
        {"Medal", "-1", [] { return gUsers.at(0).Levels.at("l1").Medal; }, 0},
        {"BestScore", "1e308", [] { return gHiscores.at("l1").at(0).Score; }, kMaxScore},
        {"BestScore", "-2147483648", [] { return gHiscores.at("l1").at(0).Score; }, 0},
        {"BestTime", "1e308", [] { return gTimeHiscores.at("l1").at(0).Score; }, kMaxTime},
        {"BestTime", "-9", [] { return gTimeHiscores.at("l1").at(0).Score; }, -1},
        {"InfoTime", "-2", [] { return gLevelInfo.at("l1").Time; }, -1},
        {"InfoTime", "1e308", [] { return gLevelInfo.at("l1").Time; }, std::numeric_limits<int>::max()},
        {"InfoMines", "1e9", [] { return gLevelInfo.at("l1").Mines; }, kMaxCount},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        // Every number in range but the case's.
        const auto number = [&c](const char* key, const char* name, const char* inRange) {
            return std::string(name) + " = " + (std::string(key) == c.key ? c.value : inRange) + "; ";
        };
        const std::string profile =
            "Users = { LastActive = 0; { Name = \"Ann\"; " + number("Difficulty", "Difficulty", "5") +
            number("ScrollPos", "ScrollPos", "250") + number("SelAndFireShowed", "SelAndFireShowed", "1") +
            "{ Level = \"l1\"; " + number("Score", "Score", "700") + number("Stars", "Stars", "3") +
            number("Creepers", "Creepers", "2") + number("Mines", "Mines", "1") + number("Time", "Time", "4500") +
            number("Medal", "Medal", "2") + "} } };\nHiscores = { { Level = \"l1\"; { Name = \"Ann\"; " +
            number("BestScore", "Score", "700") + "} } };\nTimeHiscores = { { Level = \"l1\"; { Name = \"Ann\"; " +
            number("BestTime", "Score", "4500") + "} } };\nLevelInfo = { { Level = \"l1\"; " +
            number("InfoTime", "Time", "1500000") + number("InfoMines", "Mines", "4") + "} };";
        std::ofstream(Profile(), std::ios::binary | std::ios::trunc) << profile;
        ASSERT_TRUE(Load());
        EXPECT_EQ(c.read(), c.expected);
        ASSERT_TRUE(Save());
        CreateTables();
        ASSERT_TRUE(Load());
        EXPECT_EQ(c.read(), c.expected);
    }
}

// The largest profile the game writes is one at its bound: deleted pilots stay for good, so pilots made, flown
// and deleted grow the profile until its saves forget the oldest of them, and a save writes up to kMaxProfileBytes
// bytes. Seven pilots (the most the menu offers) and deleted ones, each with a record of every campaign level at its
// widest numbers and names, and full tables: the save past the bound keeps within it, and a profile of exactly
// the bound loads back whole. One byte more (a text that still runs) is damaged like any other, and so is a far
// larger one: kept aside, told, and the next load clean.
TEST_F(ProfileTest, TheLargestProfileTheGameWritesLoadsAndALargerTextIsKeptAside)
{
    mData.Write("level_list.lua", GameTest::RepositoryData("level_list.lua"));
    ASSERT_TRUE(LevelList::Load("level_list.lua"));
    ASSERT_GE(gLevelList.size(), 12u);
    std::string longestLevel;
    for (const SLevelListEntry& level : gLevelList)
        longestLevel = std::max(longestLevel, level.Name, [](const auto& a, const auto& b) { return a.size() < b.size(); });
    // The most a name typed in the menu escapes to: every letter a quote, and the suffix of a name taken.
    const std::string typed(CMainMenu2::kMaxNameChars, '"');
    const auto pilot = [&](const std::string& name) {
        SUser user{name, longestLevel, longestLevel, std::numeric_limits<int>::max(), 1, kMaxDifficulty,
                   true, true, true, true, {}};
        for (const SLevelListEntry& level : gLevelList)
            user.Levels[level.Name] = {kMaxScore, kMaxCount, kMaxCount, kMaxCount, kMaxTime, kMaxMedal};
        return user;
    };
    for (int i = 0; i < gMainMenu2MaxProfiles; ++i)
        gUsers.push_back(pilot(typed + "_" + std::to_string(i + 1)));
    for (const SLevelListEntry& level : gLevelList) {
        for (int i = 0; i < 10; ++i) {
            gHiscores[level.Name].push_back({typed + "_" + std::to_string(i + 1), kMaxScore, i});
            gTimeHiscores[level.Name].push_back({typed + "_" + std::to_string(i + 1), kMaxTime, i});
        }
        gLevelInfo[level.Name] = {kMaxCount, kMaxCount, kMaxCount, std::numeric_limits<int>::max()};
    }
    LastActive = gMainMenu2MaxProfiles - 1;
    const size_t live = FormatProfile().size();
    ASSERT_LT(live, kMaxProfileBytes / 4);
    for (int i = 0; FormatProfile().size() <= kMaxProfileBytes; ++i)
        gDeletedUsers.push_back(pilot(typed + "_" + std::to_string(i + 100)));
    const size_t deleted = gDeletedUsers.size();
    const size_t eachDeleted = (FormatProfile().size() - live) / deleted;

    // Past the bound, the save forgets the oldest deleted pilot and writes a text near it.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Save());
    testing::internal::GetCapturedStdout();
    const size_t kept = gDeletedUsers.size();
    EXPECT_LT(kept, deleted);
    EXPECT_LE(fs::file_size(Profile()), kMaxProfileBytes);
    EXPECT_GT(fs::file_size(Profile()), kMaxProfileBytes - 2 * eachDeleted);

    // Exactly at the bound (the newest deleted pilot's last level stands for any text of that length): written as
    // it is, nothing forgotten, and read back whole.
    gDeletedUsers.back().LastCompleted += std::string(kMaxProfileBytes - FormatProfile().size(), 'x');
    ASSERT_EQ(FormatProfile().size(), kMaxProfileBytes);
    ASSERT_TRUE(Save());
    EXPECT_EQ(gDeletedUsers.size(), kept);
    EXPECT_EQ(fs::file_size(Profile()), kMaxProfileBytes);
    const std::string largest = FormatProfile();
    CreateTables();
    ASSERT_TRUE(Load());
    EXPECT_EQ(FormatProfile(), largest);
    EXPECT_EQ(TakeNotice(), "");

    for (const std::string& larger : {largest + "\n", largest + "\n--" + std::string(size_t{4} << 20, 'x')}) {
        SCOPED_TRACE(larger.size());
        ExpectKeptAside(larger);
        fs::remove(mFolder / "profile.lua.bad");
    }
}

// Another copy of the game sharing the folder holds the profile's lock: the save waits for it, so the two
// never write the same temporary file at once.
TEST_F(ProfileTest, ASaveWaitsForTheLockOfAnotherCopyThread)
{
    AddUser("Mine");
    std::atomic<bool> saved{false};
    std::thread saver;
    {
        Platform::FileLock other(gProfilePath);
        saver = std::thread([&saved] { saved = Save(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(saved.load());
        EXPECT_FALSE(fs::exists(Profile()));
    }
    saver.join();
    EXPECT_TRUE(saved.load());
    EXPECT_NE(ReadFile(Profile()).find("Mine"), std::string::npos);
}

// Score 10 seeds floors 8, 6, 4, 3, 2, 1 (each raised to a random 1..20 above it); Score 1 seeds nothing.
TEST_F(ProfileTest, SeedingIsTheSameOnEveryFirstStart)
{
    mData.Write("levels/ten.lev", "Score = 10");
    mData.Write("levels/one.lev", "Score = 1");
    mData.Write("level_list.lua", "'Ten', 'One', 'Nofile'");
    ASSERT_TRUE(LevelList::Load("level_list.lua"));
    ASSERT_TRUE(Load());
    EXPECT_TRUE(fs::exists(Profile()));
    EXPECT_EQ(gHiscores.count("one"), 0u);
    EXPECT_EQ(gHiscores.count("nofile"), 0u);
    ASSERT_EQ(gHiscores.count("ten"), 1u);
    std::vector<SHiscore> seeded = gHiscores["ten"];
    ASSERT_EQ(seeded.size(), 6u);
    EXPECT_TRUE(std::is_sorted(seeded.begin(), seeded.end(),
                               [](const SHiscore& a, const SHiscore& b) { return a.Score > b.Score; }));
    std::stable_sort(seeded.begin(), seeded.end(),
                     [](const SHiscore& a, const SHiscore& b) { return a.Sequence < b.Sequence; });
    const int floors[] = {8, 6, 4, 3, 2, 1};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_GE(seeded[i].Score, floors[i]) << i;
        EXPECT_TRUE(seeded[i].Score == floors[i] || seeded[i].Score <= 20) << i;
        EXPECT_FALSE(seeded[i].Name.empty());
    }
    const std::string first = FormatProfile();
    fs::remove(Profile());
    ASSERT_TRUE(Load());
    EXPECT_EQ(FormatProfile(), first);
}

Game::SLevelResult Result(int score, int time, int medal)
{
    Game::SLevelResult r;
    r.Score = score;
    r.Time = time;
    r.Medal = medal;
    r.StarsCollected = 4;
    r.StarsTotal = 5;
    r.GoldTime = 15000;
    return r;
}

TEST_F(ProfileTest, EqualScoresKeepTheTenOldest)
{
    SetActiveUser(AddUser("Pilot"));
    std::vector<int> places;
    for (int i = 0; i < 11; ++i) {
        Game::SLevelResult r = Result(500, 9000, 0);
        RecordLevelResult(r, "level01");
        places.push_back(r.HiscorePlace);
    }
    EXPECT_EQ(places, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
    ASSERT_EQ(gHiscores["level01"].size(), 10u);
    EXPECT_EQ(gTimeHiscores["level01"].size(), 10u);
    EXPECT_EQ(gLevelInfo["level01"].Stars, 5);
    EXPECT_EQ(gUsers[0].LastCompleted, "level01");
    EXPECT_EQ(gUsers[0].LastSelected, "level01");
}

TEST_F(ProfileTest, AnEqualScoreRanksBelowTheOlderOne)
{
    const std::pair<const char*, int> earlier[] = {{"Vega", 800}, {"Lyra", 500}};
    for (const auto& [name, score] : earlier) {
        SetActiveUser(AddUser(name));
        Game::SLevelResult r = Result(score, 9000, 0);
        RecordLevelResult(r, "level01");
    }
    SetActiveUser(AddUser("Pilot"));
    Game::SLevelResult r = Result(500, 9000, 0);
    RecordLevelResult(r, "level01");
    EXPECT_EQ(r.HiscorePlace, 3);
    EXPECT_EQ(gHiscores["level01"][1].Name, "Lyra");
}

TEST_F(ProfileTest, BestTimeAndBestValuesPerUser)
{
    SetActiveUser(AddUser("Pilot"));
    struct SStep {
        int time;
        int medal;
        bool madeBest;
        int bestTimeBefore;
        int storedTime;
        int storedMedal;
    };
    const SStep steps[] = {
        {9000, 3, true, -1, 9000, 3},  // first: the empty table counts, Time -1 is replaced
        {9000, 2, true, 9000, 9000, 2},  // an equal best time; silver replaces bronze
        {9500, 0, false, 9000, 9000, 2},  // no medal never replaces
        {8000, 1, true, 9000, 8000, 1},
        {8500, 2, false, 8000, 8000, 1},  // silver does not replace gold
    };
    for (const SStep& s : steps) {
        SCOPED_TRACE(s.time);
        Game::SLevelResult r = Result(100, s.time, s.medal);
        RecordLevelResult(r, "level01");
        EXPECT_EQ(r.MadeBestTime, s.madeBest);
        EXPECT_EQ(r.BestTime, s.bestTimeBefore);
        EXPECT_EQ(gUsers[0].Levels["level01"].Time, s.storedTime);
        EXPECT_EQ(gUsers[0].Levels["level01"].Medal, s.storedMedal);
    }
    EXPECT_EQ(gTimeHiscores["level01"].front().Score, 8000);
}

TEST_F(ProfileTest, WithoutAnActiveUserOnlyTheLevelInformationChanges)
{
    Game::SLevelResult r = Result(100, 9000, 1);
    r.MadeBestTime = true;
    RecordLevelResult(r, "level01");
    EXPECT_FALSE(r.MadeBestTime);
    EXPECT_TRUE(gHiscores.empty());
    EXPECT_EQ(gLevelInfo["level01"].Time, 1500000);
    EXPECT_TRUE(fs::exists(Profile()));
}

TEST_F(ProfileTest, DeletingUsersKeepsTheActiveIndexOnTheRightUser)
{
    struct SCase {
        int users;
        int active;
        int deleted;
        int activeAfter;
    };
    const SCase cases[] = {
        {1, 0, 0, -1}, {3, 2, 0, 1}, {3, 1, 1, 0}, {3, 0, 2, 0}, {3, -1, 1, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.deleted);
        CreateTables();
        for (int i = 0; i < c.users; ++i)
            AddUser("U" + std::to_string(i));
        SetActiveUser(c.active);
        ASSERT_TRUE(DeleteUser(c.deleted));
        EXPECT_EQ(LastActive, c.activeAfter);
        EXPECT_EQ(FindDeletedUser("U" + std::to_string(c.deleted)), 0);
        EXPECT_EQ(FindUser("U" + std::to_string(c.deleted)), -1);
    }
    EXPECT_FALSE(DeleteUser(7));
    EXPECT_EQ(RestoreUser(0), 2);
    EXPECT_EQ(FindUser("U1"), 2);
    EXPECT_EQ(RestoreUser(0), -1);
    EXPECT_FALSE(PurgeDeletedUser(0));
}

TEST_F(ProfileTest, UserReferencesAreIndependent)
{
    AddUser("One");
    AddUser("Two");
    const SUserRef first = GetUser(0);
    const SUserRef second = GetUser(1);
    ASSERT_TRUE(first.IsValid && second.IsValid);
    EXPECT_EQ(first.User->Name, "One");
    EXPECT_EQ(second.User->Name, "Two");
    EXPECT_FALSE(GetUser(-1).IsValid);
    EXPECT_FALSE(GetUser(2).IsValid);
    SetActiveUser(5);
    EXPECT_EQ(LastActive, -1);
    KitTest::ReportRecorder reports;
    EXPECT_FALSE(GetActiveUser().IsValid);
    EXPECT_EQ(KitTest::ReportRecorder::Messages(), std::vector<std::string>{"vp && vp->IsValid"});
}

TEST_F(ProfileTest, ScoreTablesAreTheTenBestHighestFirst)
{
    // A hand-edited file may hold a longer table out of order.
    for (int i = 0; i < 12; ++i)
        gHiscores["level01"].push_back({"P" + std::to_string(i), (i * 7) % 12 * 100, i});
    const std::vector<SHiscore> table = GetScoreHiscores("level01");
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table.front().Score, 1100);
    EXPECT_EQ(table.back().Score, 200);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const SHiscore& a, const SHiscore& b) { return a.Score > b.Score; }));
    EXPECT_TRUE(GetScoreHiscores("unknown").empty());
}

// A deleted pilot stays among the deleted ones for good, so pilots made, flown through every level and deleted
// grow the profile past the bound its reader keeps to. The saves forget the oldest deleted pilots, each with a
// line in the log, and keep every live pilot, table and level record, so that the next load reads them back.
TEST_F(ProfileTest, AProfileGrownPastTheBoundByDeletedPilotsLoadsBackWhole)
{
    mData.Write("level_list.lua", GameTest::RepositoryData("level_list.lua"));
    ASSERT_TRUE(LevelList::Load("level_list.lua"));
    SetActiveUser(AddUser("Ann"));
    for (const SLevelListEntry& level : gLevelList) {
        Game::SLevelResult r = Result(40000, 9000, 2);
        RecordLevelResult(r, level.Name);
    }
    const std::map<std::string, SUserLevel> everyLevel = gUsers[0].Levels;
    const auto deletePilot = [&everyLevel](int i) {
        const int index = AddUser("Gone " + std::to_string(i));
        gUsers[static_cast<size_t>(index)].Levels = everyLevel;
        return DeleteUser(index);
    };
    const size_t without = FormatProfile().size();
    ASSERT_TRUE(deletePilot(0));
    const size_t each = FormatProfile().size() - without;
    const int deleted = static_cast<int>(kMaxProfileBytes / each) + 10;
    for (int i = 1; i < deleted; ++i)
        ASSERT_TRUE(deletePilot(i));
    ASSERT_GT(FormatProfile().size(), kMaxProfileBytes);

    // A new pilot flies the first level, saved at its end.
    testing::internal::CaptureStdout();
    SetActiveUser(AddUser("Bea"));
    Game::SLevelResult r = Result(50000, 9000, 1);
    RecordLevelResult(r, gLevelList.front().Name);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("the oldest deleted pilot, \"Gone 0\", is forgotten"), std::string::npos) << log;
    ASSERT_LE(fs::file_size(Profile()), kMaxProfileBytes);

    // What the load must give back whole: the text less its deleted pilots.
    const auto livePart = [] {
        std::vector<SUser> deletedUsers = std::move(gDeletedUsers);
        gDeletedUsers.clear();
        const std::string text = FormatProfile();
        gDeletedUsers = std::move(deletedUsers);
        return text;
    };
    const std::string live = livePart();
    CreateTables();
    LastActive = -1;
    ASSERT_TRUE(Load());
    EXPECT_EQ(TakeNotice(), "");
    EXPECT_EQ(livePart(), live);
    ASSERT_EQ(GetUserCount(), 2);
    EXPECT_EQ(gUsers[0].Levels.size(), gLevelList.size());
    EXPECT_EQ(gUsers[1].Levels.size(), 1u);
    EXPECT_EQ(gHiscores.size(), gLevelList.size());
    EXPECT_EQ(gLevelInfo.size(), gLevelList.size());
    EXPECT_EQ(FindDeletedUser("Gone 0"), -1);
    EXPECT_EQ(FindDeletedUser("Gone " + std::to_string(deleted - 1)), static_cast<int>(gDeletedUsers.size()) - 1);
}

// Live pilots, tables and level information are never forgotten: when they alone pass the bound, the save fails
// as any other does (the file before it stays, and the player is told once), so no start meets a profile the game
// wrote and refuses it; with a deleted pilot to forget first, and with none (that save wrote the text past the
// bound, told nothing, and the next start kept the file aside as damaged).
TEST_F(ProfileTest, ASaveThatCannotKeepWithinTheBoundKeepsTheOldFile)
{
    for (const bool withDeleted : {true, false}) {
        SCOPED_TRACE(withDeleted ? "with a deleted pilot" : "without a deleted pilot");
        CreateTables();
        ForgetNotices();
        SetActiveUser(AddUser("Ann"));
        if (withDeleted)
            gDeletedUsers.push_back(SUser{"Gone", "", "", 0, 0, 0, false, false, false, false, {}});
        ASSERT_TRUE(Save());
        const std::string before = ReadFile(Profile());
        for (int i = 0; FormatProfile().size() <= kMaxProfileBytes; i += 1000)
            for (int j = i; j < i + 1000; ++j)
                gUsers[0].Levels["level" + std::to_string(j)] = {};
        EXPECT_FALSE(Save());
        EXPECT_TRUE(ReadFile(Profile()) == before) << "the profile changed";
        EXPECT_EQ(FindDeletedUser("Gone"), withDeleted ? 0 : -1);
        EXPECT_EQ(TakeNotice(), "Your progress cannot be saved.");
        EXPECT_FALSE(Save());
        EXPECT_EQ(TakeNotice(), "");
        // The file before the failed saves is the one the next start reads.
        CreateTables();
        ASSERT_TRUE(Load());
        EXPECT_EQ(GetUserCount(), 1);
        EXPECT_EQ(TakeNotice(), "");
    }
}

// A profile that is there but that the program may not read (another user's file: its open refused; a failing
// disk: a read that fails part way) is not damaged: it stays as it is under its own name, no save of the run
// replaces it, the player is told why once, and the start after the fault reads its pilot.
TEST_F(ProfileTest, AProfileThatCannotBeReadIsToldAndLeftAsItIs)
{
    SetActiveUser(AddUser("Ann"));
    ASSERT_TRUE(Save());
    const std::string before = ReadFile(Profile());
    for (const KitTest::SUnreadableFile& c : KitTest::kUnreadableFiles) {
        SCOPED_TRACE(c.Name);
        CreateTables();
        LastActive = -1;
        ForgetNotices();
        {
            KitTest::ScopedReadFault fault("profile.lua", c.Fault);
            EXPECT_FALSE(Load());
            EXPECT_EQ(GetUserCount(), 0);
            EXPECT_EQ(TakeNotice(), std::string("Your profile profile.lua cannot be read (") + c.Reason +
                                        "). It stays as it is; nothing is saved in this game.");
            SetActiveUser(AddUser("Bea"));
            Game::SLevelResult r = Result(100, 9000, 1);
            RecordLevelResult(r, "level01");
            EXPECT_FALSE(Save());
            EXPECT_EQ(TakeNotice(), "");
        }
        EXPECT_EQ(ReadFile(Profile()), before);
        EXPECT_FALSE(fs::exists(mFolder / "profile.lua.bad"));
        ForgetNotices();
        ASSERT_TRUE(Load());
        EXPECT_EQ(FindUser("Ann"), 0);
        EXPECT_EQ(FindUser("Bea"), -1);
    }
}

// A new data revision's first start copies the newest earlier revision's profile, read as the profile itself
// is: one that cannot be read holds the saves of the run (a fresh profile saved in the new folder would stand
// in its place for good), and one larger than the bound is not copied; either is told, and the earlier file
// stays as it was.
TEST_F(ProfileTest, AnEarlierRevisionsProfileIsReadAsTheProfileIs)
{
    const fs::path product = mFolder / "saves";
    const fs::path earlier = product / "v4701-11" / "profile.lua";
    const std::string writeFolder = (product / "v4701-12").string() + "/";
    Revision::SRevision revision;
    revision.mData = 12;
    revision.mRead = true;
    AddUser("Ann");
    const std::string ann = FormatProfile();
    CreateTables();
    struct SCase {
        const char* Name;
        std::string Bytes;
        Platform::SReadFault Fault;
        const char* Told;
        bool Saved;  // the fresh profile of the new folder
    };
    const SCase cases[] = {
        {"unreadable", ann, KitTest::kUnreadableFiles[0].Fault,
         "Your profile profile.lua cannot be read (Permission denied). It stays as it is; nothing is saved in this "
         "game.",
         false},
        {"larger than the bound", ann + "\n--" + std::string(kMaxProfileBytes, 'x'), {},
         "The profile of an earlier version is damaged. It stays where it was, and a fresh profile starts.", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(product);
        fs::create_directories(earlier.parent_path());
        std::ofstream(earlier, std::ios::binary) << c.Bytes;
        {
            KitTest::ScopedReadFault fault("v4701-11/profile.lua", c.Fault);
            StartUp(writeFolder, revision);
            EXPECT_EQ(FindUser("Ann"), -1);
            EXPECT_EQ(TakeNotice(), c.Told);
            EXPECT_EQ(TakeNotice(), "");
            EXPECT_EQ(fs::exists(gProfilePath), c.Saved);
        }
        EXPECT_TRUE(ReadFile(earlier) == c.Bytes) << "the earlier profile changed";
    }
    // Once it can be read, the next start copies it.
    fs::remove_all(product);
    fs::create_directories(earlier.parent_path());
    std::ofstream(earlier, std::ios::binary) << ann;
    StartUp(writeFolder, revision);
    EXPECT_EQ(FindUser("Ann"), 0);
    EXPECT_EQ(TakeNotice(), "");
}

// A start whose writes are held (the program does not know yet whether another copy runs on the folder) changes no
// file and tells nothing: a missing profile is not saved, a damaged one not kept aside nor replaced, an earlier
// revision's not copied in; its tables are those the writes would leave. Made, the writes leave the same files,
// tables, notices and log lines as a start that made them at once, also where they fail (the copy or the save
// cannot be written) or where the copied profile turns out damaged.
TEST_F(ProfileTest, AHeldStartChangesNoFileUntilItsWritesAreMadeAndThenEndsAsAnyStart)
{
    mData.Write("levels/ten.lev", "Score = 10");
    mData.Write("level_list.lua", "'Ten'");
    ASSERT_TRUE(LevelList::Load("level_list.lua"));
    AddUser("Ann");
    const std::string ann = FormatProfile();
    CreateTables();
    const fs::path product = mFolder / "saves";
    const std::string writeFolder = (product / "v4701-12").string() + "/";
    Revision::SRevision revision;
    revision.mData = 12;
    revision.mRead = true;
    // Every file under the product folder, by name, with its contents.
    const auto files = [&product] {
        std::map<std::string, std::string> all;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(product))
            all[entry.path().string()] = entry.is_directory() ? "<folder>" : ReadFile(entry.path());
        return all;
    };
    // What one start came to: its tables, what it tells the player, its log lines (sorted: a held start logs its
    // reading before the copy it read) and the files it leaves.
    struct SOutcome {
        std::string Tables;
        std::vector<std::string> Told;
        std::vector<std::string> Logged;
        std::map<std::string, std::string> Files;
    };
    const auto ended = [&files](const std::string& log) {
        SOutcome outcome{FormatProfile(), {}, {}, files()};
        for (std::string notice = TakeNotice(); !notice.empty(); notice = TakeNotice())
            outcome.Told.push_back(notice);
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            outcome.Logged.push_back(line);
        std::sort(outcome.Logged.begin(), outcome.Logged.end());
        return outcome;
    };
    struct SCase {
        const char* Name;
        const char* Profile;  // the write folder's profile.lua; null for none
        std::string Earlier;  // the earlier revision's profile; empty for none
        bool WritesFail;      // every whole-file write is refused
        bool Writes;          // the start changes the folder
    };
    const char* const broken = "Users = { { Name = \"Lost\" ";
    const SCase cases[] = {
        {"missing", nullptr, "", false, true},
        {"missing, its save failing", nullptr, "", true, false},
        {"damaged", broken, "", false, true},
        {"an earlier revision's to copy", nullptr, ann, false, true},
        {"an earlier revision's that cannot be copied", nullptr, ann, true, false},
        {"an earlier revision's that is damaged", nullptr, broken, false, true},
        {"read as it is", "Users = { LastActive = 0; { Name = \"Bea\" } }", ann, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto prepare = [&] {
            fs::remove_all(product);
            fs::create_directories(writeFolder);
            if (c.Profile)
                std::ofstream(writeFolder + "profile.lua", std::ios::binary) << c.Profile;
            if (!c.Earlier.empty()) {
                fs::create_directories(product / "v4701-11");
                std::ofstream(product / "v4701-11" / "profile.lua", std::ios::binary) << c.Earlier;
            }
            bool (*const refuse)() = [] { return false; };
            Platform::SetAtomicWriteHook(c.WritesFail ? refuse : nullptr);
            return files();
        };

        const std::map<std::string, std::string> before = prepare();
        testing::internal::CaptureStdout();
        StartUp(writeFolder, revision, ESW_Held);
        const std::string heldTables = FormatProfile();
        const std::map<std::string, std::string> whileHeld = files();
        const std::string toldWhileHeld = TakeNotice();
        MakeStartWrites();
        const SOutcome held = ended(testing::internal::GetCapturedStdout());
        EXPECT_EQ(whileHeld, before);
        EXPECT_EQ(toldWhileHeld, "");

        prepare();
        testing::internal::CaptureStdout();
        StartUp(writeFolder, revision);
        const SOutcome once = ended(testing::internal::GetCapturedStdout());
        Platform::SetAtomicWriteHook(nullptr);
        EXPECT_EQ(held.Tables, once.Tables);
        EXPECT_EQ(held.Told, once.Told);
        EXPECT_EQ(held.Logged, once.Logged);
        EXPECT_EQ(held.Files, once.Files);
        // What the held start read before its writes: the same tables, unless the copy it read could not be
        // written, after which the file as it is was loaded again.
        if (!c.WritesFail || c.Earlier.empty())
            EXPECT_EQ(heldTables, once.Tables);
        if (c.Writes)
            EXPECT_NE(once.Files, before) << "the start wrote nothing to hold";
    }
}

// A NUL byte in the profile (here before the score tables) makes it damaged like any other: kept aside whole and
// told, never read up to the NUL with the tables after it seeded afresh and the pilot's best score lost.
TEST_F(ProfileTest, AProfileWithANulByteIsKeptAside)
{
    SetActiveUser(AddUser("Ann"));
    Game::SLevelResult r = Result(4321, 9000, 1);
    RecordLevelResult(r, "level01");
    std::string text = FormatProfile();
    text.insert(text.find("\nHiscores"), 1, '\0');
    ExpectKeptAside(text);
}

}  // namespace
