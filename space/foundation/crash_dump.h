// Crash dumps and the fatal-error box: text crash reports with a backtrace in the folder crashdumps beside
// the executable (or in the write folder), the "Crash" box, and the hook that shows failed checks.
#pragma once

#include "platform/crash_handler.h"

#include <string>

// The program's code version, written into crash dump names and the start-up log.
constexpr int kCodeVersion = 4701;

// Installs the crash handler for the process. The dump folders are the folder crashdumps beside the
// executable and, when that cannot be written, crashdumps in the write folder (Kit::GetAppDataFolder at
// the time of this call).
[[nodiscard]] bool InstallCrashDumpHandler();
// Replaces the two dump folders (tests; an empty text skips that folder).
void SetCrashDumpFolders(const std::string& primary, const std::string& fallback);
// Writes a crash report for the context (null: the current state, no crash). Returns null on success, else
// the reason no report was written. The path of the last report is kept (GetLastCrashDumpPath).
const char* WriteCrashDump(const Platform::CrashContext* context);
const char* GetLastCrashDumpPath();
// Writes the dump and shows the "Crash" box. 1 when the dump was saved, 0 when not.
int UnhandledExceptionHandler(const Platform::CrashContext* context);
// Writes a dump of the current state (with the "Crash" box) and returns normally.
void ForceCrashDump();
// Crash dump, then the history in the "Fatal error" box: Abort ends the process with exit code 1, Retry
// stops in an attached debugger and returns, Ignore returns.
void ShowFatalError();
// The report hook the entry point installs (argument unused).
void OnFatalError(int);
// The file name of a dump written at the given time: "mdmp-4701-YYMMDDhhmmss.dmp" (a text report).
std::string CrashDumpFileName(const Platform::UtcTime& time);
