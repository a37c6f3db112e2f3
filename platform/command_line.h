// The process's command line as one text: the arguments joined by blanks, those holding blanks quoted.
#pragma once

#include <string>
#include <vector>

namespace Platform {

// Joins arguments into one line; an argument with a blank or tab (or an empty one) is put in double quotes.
std::string JoinCommandLine(const std::vector<std::string>& args);

// The arguments of this process (program name first): those given to SetCommandLineArgs, else the ones
// the system started it with.
std::vector<std::string> CommandLineArgs();
// JoinCommandLine(CommandLineArgs()).
std::string CommandLine();

// Replaces the arguments that CommandLineArgs reports (the entry point passes argv; tests pass their own).
void SetCommandLineArgs(std::vector<std::string> args);

}  // namespace Platform
