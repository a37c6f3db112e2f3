// The game's log: lines on standard output, redirected to space_log.txt in the write folder, each starting
// with its kind ("(INFO) ", "(WARN) ", "(ERROR) ", "(TIME) ").
#pragma once

#include "space/foundation/base/error_report.h"

#include <string>

// The log file's name in the write folder.
constexpr const char* kLogFileName = "space_log.txt";

// Reopens standard output as space_log.txt in the write folder, unbuffered, and writes there the debugger
// text that came before it. When the file cannot be opened (no write folder, a read-only folder), or later
// when a line cannot be written to it (a full disk), standard error gets one line that says so, and after it
// only the warnings, the errors and what the player is told (every line when the environment asks for the
// debugger channel, Platform::kDebugOutputVariable). True when the log now goes to the file.
[[nodiscard]] bool RedirectLog();

// One log line each; the format carries its own "\n". A line is written in one piece, so lines from the
// main thread and the loader never interleave.
void LogInfo(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
void LogWarn(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
void LogError(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
void LogTime(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
// A line without prefix (start-up lines such as "Write folder: %s\n").
void LogLine(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
// What the player was just told in a box, as "(INFO) Message to the player: <text>": shown on standard error
// with the warnings and errors when the log has no file, since a player reads it there.
void LogToldPlayer(const std::string& text);
// The debugger channel's text (Kit::DebugOutput: start-up paths, the loop's statistics), as it is with its
// carriage returns dropped: into the log file, which a player does not read; held until the log has its file
// (at most 64 KiB), dropped when it has none (the channel itself is on standard error when that is asked for).
void LogDebugText(const std::string& text);
