// Splitting of the application's command line into key/value options.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Kit {

// Walks `text` and calls `handle(key, value)` for each option: blanks outside double quotes end a token,
// quotes are dropped (a closing quote also ends the token), every '=' switches to the value and is dropped.
// "-demofile=\"a b.dmo\" -play" gives ("-demofile", "a b.dmo") and ("-play", "").
void SplitCmdLine(const std::string& text, const std::function<void(const std::string&, const std::string&)>& handle);

// The options part of a whole command line: the text after the first blank that follows the program name
// (skipping a quoted program name). Empty when there are no options; nothing when a quoted program name
// has no closing quote.
std::optional<std::string> CmdLineOptions(const std::string& commandLine);

}  // namespace Kit
