// Folders of the program and of the user: the program's own folder and the XDG data, config and runtime
// folders.
#pragma once

#include <string>

namespace Platform {

// Full path of the running executable (from /proc/self/exe); empty when it cannot be read.
std::string ProgramPath();
// The folder that holds the executable, without a trailing "/"; empty when unknown.
std::string ProgramFolder();
// The user's home folder ($HOME, else the password database); empty when unknown.
std::string HomeFolder();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; no trailing "/".
std::string DataHome();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; no trailing "/".
std::string ConfigHome();
// $XDG_RUNTIME_DIR when it is an absolute path, else empty.
std::string RuntimeFolder();

}  // namespace Platform
