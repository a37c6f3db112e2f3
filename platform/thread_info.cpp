// Thread ids and thread processor time from the kernel.
#include "platform/thread_info.h"

#include <time.h>
#include <unistd.h>

namespace Platform {

uint32_t CurrentThreadId()
{
    return static_cast<uint32_t>(::gettid());
}

uint64_t ThreadCpuNanoseconds()
{
    timespec now{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace Platform
