// The game's log: lines on standard output, redirected to space_log.txt in the write folder, each starting
// with its kind ("(INFO) ", "(WARN) ", "(ERROR) ", "(TIME) ").
#pragma once

#include "space/foundation/base/error_report.h"

// The log file's name in the write folder.
constexpr const char* kLogFileName = "space_log.txt";

// Reopens standard output as space_log.txt in the write folder, unbuffered. When the file cannot be
// opened (a read-only folder), or later when a line cannot be written to it (a full disk), the log goes to
// standard error instead. True when the log now goes to the file.
[[nodiscard]] bool RedirectLog();

// One log line each; the format carries its own "\n". A line is written in one piece, so lines from the
// main thread and the loader never interleave.
void LogInfo(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
void LogWarn(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
void LogError(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
void LogTime(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
// A line without prefix (start-up lines such as "Write folder: %s\n").
void LogLine(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
