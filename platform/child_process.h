// Waiting for a child process whatever SIGCHLD disposition the program was started with.
#pragma once

#include <sys/types.h>

namespace Platform {

// With SIGCHLD ignored (a launcher may leave it so, and it survives exec) the kernel reaps each child as it ends:
// waitpid then fails with ECHILD where it would give the child's status, and that status is gone for good. So a
// child's answer never travels in its exit status alone, and a failed wait never means "not started".

// Where a child stands.
enum EChildState {
    ECS_Running,  // not ended yet
    ECS_Ended,    // ended and not reaped: its id, and its process group's, stay taken until ReapChild
    ECS_Gone,     // ended and reaped by the kernel (SIGCHLD ignored): its status is lost
};

// Looks at the child without waiting and without reaping it. Async-signal-safe.
EChildState LookAtChild(pid_t child);

// Waits for the child's end and reaps it: true with its wait status, false when the kernel reaped it (its status
// is lost). Async-signal-safe.
bool ReapChild(pid_t child, int& status);

}  // namespace Platform
