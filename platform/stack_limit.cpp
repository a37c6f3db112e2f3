// The main thread's stack limit from getrlimit.
#include "platform/stack_limit.h"

#include <sys/resource.h>

namespace Platform {

uint64_t MainStackLimitBytes()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    return static_cast<uint64_t>(limit.rlim_cur);
}

}  // namespace Platform
