// Every case of a game test program starts with the process-wide state a fresh process has, so that the
// program can run its cases in shares of one process each in any order.
#include <gtest/gtest.h>

#include "space/foundation/game_random.h"
#include "support/game/run_state_resets.h"

namespace {

class CaseStart : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        // Cases that draw without seeding expect the first numbers of a new process.
        GameRandom::ThreadGenerator() = GameRandom::SGenerator();
        // The level rules as a fresh process has them: a run leaves its last level playing, with goal targets
        // in the scene it deleted, which a case that ticks objects outside a run would meet.
        Game::ResetRulesForTesting();
    }
};

// Registered before main: GoogleTest's listener list exists from the first use of the unit test.
const bool gRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CaseStart());
    return true;
}();

}  // namespace
