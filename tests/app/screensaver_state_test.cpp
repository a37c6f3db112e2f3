// Screensaver mode's jitter filter and the idle blanking's limit, settings polls and blank/unblank rules.
#include "framework/app/screensaver_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ScreenSaverFilterTest, ThreeMovesAreJitterAndTheFourthIsNot)
{
    struct Move {
        int x, y;
        bool jitter;
    };
    const std::vector<Move> moves = {
        {100, 100, true},  // the reference itself: no move
        {101, 100, true},
        {101, 100, true},  // the same position again does not count
        {101, 102, true},
        {99, 102, true},   // third move
        {99, 103, false},  // fourth move ends the saver
    };
    Kit::ScreenSaverFilter filter;
    filter.TakeReference(100, 100);
    for (size_t i = 0; i < moves.size(); ++i)
        EXPECT_EQ(filter.IsJitter(moves[i].x, moves[i].y), moves[i].jitter) << "move " << i;
}

TEST(IdleBlankingTest, TheLimitIsTwoSecondsShortOfTheTimeoutAndAtLeastOne)
{
    struct Case {
        int timeoutSeconds;
        uint32_t limitMs;
    };
    const std::vector<Case> cases = {{-5, 1000}, {0, 1000}, {2, 1000}, {3, 1000}, {4, 2000}, {60, 58000}};
    for (const Case& c : cases) {
        Kit::IdleBlanking idle;
        idle.TakeSettings(0, c.timeoutSeconds, true);
        EXPECT_EQ(idle.mIdleLimit, c.limitMs) << c.timeoutSeconds;
    }
}

TEST(IdleBlankingTest, SettingsAreReadFirstAndThenEveryTenSeconds)
{
    Kit::IdleBlanking idle;
    EXPECT_TRUE(idle.SettingsDue(0));
    idle.TakeSettings(5000, 60, true);
    EXPECT_FALSE(idle.SettingsDue(15000));
    EXPECT_TRUE(idle.SettingsDue(15001));
    // The millisecond timer wraps: the poll still comes 10 s after the last read.
    idle.TakeSettings(0xFFFFF000u, 60, true);
    EXPECT_FALSE(idle.SettingsDue(0x1000u));
    EXPECT_TRUE(idle.SettingsDue(0xFFFFF000u + 10001u));
}

TEST(IdleBlankingTest, BlanksPastTheLimitAndUnblanksOnInputUnlessTheSystemSaverShows)
{
    struct Poll {
        uint32_t idle;
        bool saverRunning;
        bool redraw;
        bool blanked;
    };
    const std::vector<Poll> polls = {
        {1000, false, false, false},  // exactly the limit: not yet
        {1001, false, false, true},
        {0, true, false, true},       // input, but the system's screensaver shows: stay blanked
        {1000, false, false, true},   // still idle for the limit
        {999, false, true, false},    // input: unblanked, the screen is drawn again
        {0, false, false, false},
    };
    Kit::IdleBlanking idle;
    idle.TakeSettings(0, 3, true);
    for (size_t i = 0; i < polls.size(); ++i) {
        EXPECT_EQ(idle.Poll(polls[i].idle, polls[i].saverRunning), polls[i].redraw) << "poll " << i;
        EXPECT_EQ(idle.mIdleBlanked, polls[i].blanked) << "poll " << i;
    }
    // The system's screensaver switched off: no blanking, whatever the idle time.
    idle.Poll(5000, false);
    ASSERT_TRUE(idle.mIdleBlanked);
    idle.TakeSettings(20000, 3, false);
    EXPECT_FALSE(idle.mIdleBlanked);
    EXPECT_FALSE(idle.Poll(60000, false));
    EXPECT_FALSE(idle.mIdleBlanked);
}

}  // namespace
