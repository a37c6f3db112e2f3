// The loading thread's progress and whether the main thread must still wait for it.
#include "framework/app/loading_thread_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LoadingThreadStateTest, ProgressFollowsTheReportedTasks)
{
    struct Case {
        const char* what;
        bool started;
        bool handled;
        int tasks;
        int done;
        double progress;
    };
    // Progress is 0 before the start or with no tasks reported. Otherwise it is the done share of
    // the tasks, capped at 1, so 9 of 4 gives 1. A handled completion gives 1 whatever the start
    // flag says.
    const std::vector<Case> cases = {
        {"not started", false, false, 4, 2, 0.0},
        {"started without tasks", true, false, 0, 0, 0.0},
        {"a quarter done", true, false, 4, 1, 0.25},
        {"more done than reported", true, false, 4, 9, 1.0},
        {"completion handled", true, true, 0, 0, 1.0},
        {"handled before the start flag", false, true, 0, 0, 1.0},
    };
    for (const Case& c : cases) {
        Kit::LoadingThreadState loader;
        loader.mLoadingThreadStarted = c.started;
        loader.mLoadingThreadCompletedHandled = c.handled;
        loader.mNumLoadingThreadTasks = c.tasks;
        loader.mCompletedLoadingThreadTasks = c.done;
        EXPECT_DOUBLE_EQ(loader.Progress(), c.progress) << c.what;
    }
}

// Busy holds only from the start flag until the finish flag.
TEST(LoadingThreadStateTest, BusyFromTheStartUntilTheThreadFinishes)
{
    Kit::LoadingThreadState loader;
    EXPECT_FALSE(loader.Busy());
    loader.mLoadingThreadStarted = true;
    EXPECT_TRUE(loader.Busy());
    loader.mLoadingThreadFinished = true;
    EXPECT_FALSE(loader.Busy());
}

}  // namespace
