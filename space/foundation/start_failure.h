// Failures while the program starts: a report then ends the program with its message on standard error
// and in a box, without the crash dump and the Abort, Retry, Ignore box of a failure in play.
#pragma once

#include <string>

namespace StartFailure {

// Installs the start's report hook (OnReport); "<product> cannot start" is the box's caption.
void Begin(const std::string& product);
// The start is over: from now on a report shows the fatal-error box (OnFatalError). A hook that something
// else installed in the meantime (a test's) stays.
void End();
// Whether the start's hook is the installed one.
bool IsStarting();

// The start's report hook: the newest report and its context lines become the message of Stop.
void OnReport(int);
// Tells the player why the program cannot start (standard error, the log, a box with OK) and ends the
// process with exit code 1 at once: nothing of the run was saved yet, and nothing is cleaned up.
[[noreturn]] void Stop(const std::string& message);

}  // namespace StartFailure
