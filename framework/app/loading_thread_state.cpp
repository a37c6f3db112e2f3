// The loading thread's progress.
#include "framework/app/loading_thread_state.h"

namespace Kit {

double LoadingThreadState::Progress() const
{
    if (mLoadingThreadCompletedHandled)
        return 1.0;
    if (!mLoadingThreadStarted)
        return 0.0;
    // Read once, so the zero check and the division use the same value of the atomic count.
    int total = mNumLoadingThreadTasks;
    if (total == 0)
        return 0.0;
    double progress = static_cast<double>(mCompletedLoadingThreadTasks) / total;
    // Clamped: 5 tasks completed of 4 reported gives 1.25, which is returned as 1.
    return progress > 1.0 ? 1.0 : progress;
}

}  // namespace Kit
