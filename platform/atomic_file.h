// Whole-file saves that never leave a half-written file under the real name, and renames that never
// replace an existing file.
#pragma once

#include <cstddef>
#include <string>

namespace Platform {

// Writes every byte to the file descriptor, going on after interrupted writes; false on an error.
[[nodiscard]] bool WriteAllBytes(int fd, const char* data, size_t size);

// Writes the bytes to path + ".tmp", flushes them to the disk and renames that file over the path, so the
// path holds either its old contents or the new ones. False with the reason in `error` (when given) on any
// failure; the file at the path is then untouched (the ".tmp" file may remain).
[[nodiscard]] bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error);

// Renames a file to a name that does not exist yet; false (nothing changed) when the new name exists or
// the rename fails.
[[nodiscard]] bool RenameIfFree(const std::string& from, const std::string& to);

}  // namespace Platform
