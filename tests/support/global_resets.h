// For tests: resets of the framework's and the world's process-wide state, back to how a fresh process has it.
// Each is defined beside the state it resets, the only code that reaches that state; the program calls none.
#pragma once

// The log as a fresh process has it: no file had yet (so debugger text waits for one) and none given up.
void ResetLogForTest();

namespace Platform {
// Closes the connection to the session bus and forgets its screensaver hold (a test's bus has gone).
void ResetSessionScreenSaverForTest();
}  // namespace Platform

namespace Kit {
// Forgets every marked value and the newest change seen, as at start-up.
void ResetMarkedValuesForTest();
// Forgets the cached processor cycle rate, so that the next PerfTimer::CycleRate measures again.
void ResetPerfCycleRateForTest();
}  // namespace Kit

namespace Sound {
// The key the next started voice takes (for the wrap-around of the keys).
void SetNextKeyForTesting(int key);
// Back to the start of a run: no voices, no names, ids, keys and frame counter from 0.
void ResetForTesting();
}  // namespace Sound
