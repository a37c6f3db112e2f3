// The game's 15-bit generator: the known sequence and one state per thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "space/foundation/game_random.h"

// Seeding with 1 must give these five values in this order; each Next moves the generator on, so
// the loop checks both the values and their order.
TEST(GameRandom, SeedOneGivesTheClassicSequence)
{
    GameRandom::SGenerator g;
    g.Seed(1);
    const std::vector<int> expected = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(g.Next(), value);
}

TEST(GameRandom, ValuesStayInFifteenBits)
{
    // All 32 seed bits set; every one of 100000 draws must still lie in 0..kMax.
    GameRandom::SGenerator g;
    g.Seed(0xFFFFFFFFu);
    for (int i = 0; i < 100000; ++i) {
        const int v = g.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, GameRandom::kMax);
    }
}

TEST(GameRandom, EachThreadKeepsItsOwnState)
{
    // The main thread seeds 1 before the helper runs. The helper seeds 1 and skips one value, so
    // it sees the 2nd to 4th values. The main thread's first draw is still 41, which shows the
    // helper's draws left its state alone.
    GameRandom::Seed(1);
    int other[3] = {};
    std::thread t([&] {
        GameRandom::Seed(1);
        GameRandom::Next();  // the other thread moves ahead by one
        for (int& v : other) v = GameRandom::Next();
    });
    t.join();
    EXPECT_EQ(GameRandom::Next(), 41);
    EXPECT_EQ(other[0], 18467);
    EXPECT_EQ(other[1], 6334);
    EXPECT_EQ(other[2], 26500);
}
