// Files and folders the program names itself under its write folder, made and opened without following a link.
#pragma once

#include "platform/file_search.h"

#include <string>

namespace Platform {

// `base` is the folder the program was given (the write folder: taken as it is, a link included); `relative`
// names something below it ("/" between its parts, "." parts skipped, ".." refused with EINVAL). Each folder on
// the way is opened from the one before with O_DIRECTORY | O_NOFOLLOW, so a link planted anywhere below the
// base stops the call instead of sending what the program writes elsewhere.

// Makes every folder of `relative` that does not exist yet (mode 0755 less the umask). True when each is a
// folder now; false with errno set (ELOOP or ENOTDIR where a link or a file stands in the way).
[[nodiscard]] bool MakeOwnFolders(const std::string& base, const std::string& relative);

// Opens the file `relative` for writing, emptied, or makes it (mode `mode` less the umask), after making its
// folders as MakeOwnFolders does. A link under its name is refused (ELOOP), as is anything but a plain file
// (EISDIR, EINVAL; a FIFO without a reader ENXIO), which is never waited on nor emptied. The descriptor, or -1
// with errno set.
[[nodiscard]] int CreateOwnFile(const std::string& base, const std::string& relative, unsigned mode = 0644);

// CreateOwnFile as a C runtime stream in "wb" mode; null with errno set.
FilePtr CreateOwnFileStream(const std::string& base, const std::string& relative, unsigned mode = 0644);

}  // namespace Platform
