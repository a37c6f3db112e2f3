// The level list: names and titles, table entries and their flags, bad entries, the start-up level, the
// single-level list and a broken file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation_test_util.h"
#include "space/flow/level_list.h"
#include "space/foundation/localize.h"
#include "support/data_folder.h"
#include "support/report_recorder.h"

namespace {

// Each test starts from the configuration state and two strings, LEVEL_LEVEL07 with a translation
// and LEVEL_EMPTY with an empty one; TearDown clears both list globals so one test's list or
// start-up level does not leak into the next.
class LevelListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FoundationTest::ConfigState();
        LoadStringsFromText("LEVEL_LEVEL07 The Seventh Gate\nLEVEL_EMPTY \n");
    }
    void TearDown() override
    {
        FreeStrings();
        gLevelList.clear();
        // TheStartupLevelComesFirstWithItsCase sets this, and any later Load would otherwise put
        // that level in front of its list.
        LevelList::gStartupLevel.clear();
    }

    // Writes the body as level_list.lua in the scoped data folder and returns what LevelList::Load
    // reports.
    bool Load(const std::string& body)
    {
        mData.Write("level_list.lua", body);
        return LevelList::Load("level_list.lua");
    }

    KitTest::ScopedDataFolder mData;
};

TEST_F(LevelListTest, NamesAreLowerCaseAndTitlesComeFromTheLanguageFileOrTheName)
{
    // No LEVEL_LEVEL08 string exists, so its title falls back to the name as written, while Name
    // itself is lower-cased.
    ASSERT_TRUE(Load("'Level07', 'Level08', {Name='Deep_Space', CustomGameplay=true}, {Name='Flat', NoMap=true}"));
    ASSERT_EQ(LevelList::GetCount(), 4);
    struct SCase {
        const char* name;
        const char* title;
        bool custom;
        bool noMap;
    };
    const SCase expected[] = {
        {"level07", "The Seventh Gate", false, false},
        {"level08", "Level08", false, false},
        {"deep_space", "Deep_Space", true, false},
        {"flat", "Flat", false, true},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gLevelList[i].Name, expected[i].name);
        EXPECT_EQ(gLevelList[i].Title, expected[i].title);
        EXPECT_EQ(gLevelList[i].CustomGameplay, expected[i].custom);
        EXPECT_EQ(gLevelList[i].NoMap, expected[i].noMap);
    }
}

TEST_F(LevelListTest, AnEmptyTranslationFallsBackToTheName)
{
    ASSERT_TRUE(Load("'Empty'"));
    EXPECT_EQ(gLevelList[0].Title, "Empty");
}

TEST_F(LevelListTest, BadElementsAreReportedAndStayEmpty)
{
    KitTest::ReportRecorder reports;
    // Both bad entries keep their slots, so 'b' stays at index 3; the recorder holds exactly the
    // two messages below.
    ASSERT_TRUE(Load("'a', 42, {NoMap=true}, 'b'"));
    ASSERT_EQ(LevelList::GetCount(), 4);
    EXPECT_EQ(KitTest::ReportRecorder::Messages(),
              (std::vector<std::string>{"Empty level name in the level list, entry 2", "l.Name.size()"}));
    EXPECT_EQ(gLevelList[1].Name, "");
    EXPECT_EQ(gLevelList[3].Name, "b");
}

TEST_F(LevelListTest, TheStartupLevelComesFirstWithItsCase)
{
    // Set before the load, it is put at index 0 with its case kept and its name as title, so one
    // listed level gives a count of 2.
    LevelList::gStartupLevel = "Test_Arena";
    ASSERT_TRUE(Load("'a'"));
    ASSERT_EQ(LevelList::GetCount(), 2);
    EXPECT_EQ(gLevelList[0].Name, "Test_Arena");
    EXPECT_EQ(gLevelList[0].Title, "Test_Arena");
    EXPECT_EQ(gLevelList[1].Name, "a");
}

TEST_F(LevelListTest, SingleLevelReplacesTheList)
{
    ASSERT_TRUE(Load("'a', 'b'"));
    // Replaces the loaded 'a' and 'b'; the single entry gets an empty title and both flags false.
    LevelList::SetSingleLevel("Shot_Level");
    ASSERT_EQ(LevelList::GetCount(), 1);
    EXPECT_EQ(gLevelList[0].Name, "Shot_Level");
    EXPECT_EQ(gLevelList[0].Title, "");
    EXPECT_FALSE(gLevelList[0].CustomGameplay);
    EXPECT_FALSE(gLevelList[0].NoMap);
}

TEST_F(LevelListTest, ABrokenOrMissingFileKeepsTheOldList)
{
    ASSERT_TRUE(Load("'a', 'b'"));
    // Started after the good load, so only the two failed loads leave histories, one for the parse
    // error and one for the missing file.
    KitTest::ReportRecorder reports;
    EXPECT_FALSE(Load("'c', {"));
    EXPECT_FALSE(LevelList::Load("missing.lua"));
    ASSERT_EQ(LevelList::GetCount(), 2);
    EXPECT_EQ(gLevelList[1].Name, "b");
    EXPECT_EQ(KitTest::ReportRecorder::Histories().size(), 2u);
}

TEST_F(LevelListTest, AnEmptyListLoadsButIsNotAList)
{
    ASSERT_TRUE(Load("'a'"));
    // A file with only a comment returns false, yet unlike the broken file it leaves the list
    // empty.
    EXPECT_FALSE(Load("-- nothing yet\n"));
    EXPECT_EQ(LevelList::GetCount(), 0);
}

}  // namespace
