// Waiting for a child process whatever SIGCHLD disposition the program was started with.
#include "platform/child_process.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

namespace Platform {

EChildState LookAtChild(pid_t child)
{
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == child ? ECS_Ended : ECS_Running;
        if (errno != EINTR)
            return ECS_Gone;
    }
}

bool ReapChild(pid_t child, int& status)
{
    for (;;) {
        if (waitpid(child, &status, 0) == child)
            return true;
        if (errno != EINTR)
            return false;
    }
}

}  // namespace Platform
