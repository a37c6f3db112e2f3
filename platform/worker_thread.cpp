// Worker threads on POSIX threads, with an explicit stack size.
#include "platform/worker_thread.h"

#include <pthread.h>

#include <limits.h>
#include <utility>

namespace Platform {

// Holds the callable on the heap; the new thread is given a pointer to mWork, so this state must
// outlive the thread.
struct WorkerThread::SState {
    pthread_t mThread{};
    std::function<void()> mWork;
};

namespace {

void* RunWork(void* argument)
{
    static_cast<std::function<void()>*>(argument)->operator()();
    return nullptr;
}

}  // namespace

WorkerThread::WorkerThread() = default;
WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(std::function<void()> work, size_t stackBytes)
{
    // Join comes before make_unique because replacing mState frees the old mWork, which a running
    // thread may still be calling.
    Join();
    mState = std::make_unique<SState>();
    mState->mWork = std::move(work);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    const size_t minimum = static_cast<size_t>(PTHREAD_STACK_MIN);
    // A request below PTHREAD_STACK_MIN is raised to it, since pthread_attr_setstacksize rejects
    // smaller sizes.
    if (stackBytes < minimum)
        stackBytes = minimum;
    const bool sized = pthread_attr_setstacksize(&attributes, stackBytes) == 0;
    // pthread_create runs only if the stack size was accepted; otherwise no thread starts.
    const bool created = sized && pthread_create(&mState->mThread, &attributes, RunWork, &mState->mWork) == 0;
    pthread_attr_destroy(&attributes);
    mRunning = created;
    return created;
}

void WorkerThread::Join()
{
    if (!mRunning)
        return;
    // mRunning is true only after a successful Start, so mState and mThread are valid here.
    pthread_join(mState->mThread, nullptr);
    mRunning = false;
}

}  // namespace Platform
