// Whole-file saves that never leave a half-written file under the real name, and renames that never
// replace an existing file.
#pragma once

#include <cstddef>
#include <string>

namespace Platform {

// Writes every byte to the file descriptor, going on after interrupted writes; false on an error.
[[nodiscard]] bool WriteAllBytes(int fd, const char* data, size_t size);

// What kind of failure stopped a write, for telling the user. EWF_PathTooLong: the system takes no path that
// long (over 4,095 bytes, or a name over 255), so no later try succeeds either.
enum EWriteFailure { EWF_None, EWF_ReadOnly, EWF_DiskFull, EWF_PathTooLong, EWF_Other };

// Creates path + ".tmp" for writing as a new file (mode `mode` less the umask), never through a link: a
// file or link left under that name (a save that was killed, a planted link) is removed first, never its
// target. The descriptor, or -1 with errno set.
[[nodiscard]] int CreateTemporaryBeside(const std::string& path, unsigned mode);

// Flushes the folder that holds the path, so that a rename in it is durable.
void SyncFolderOf(const std::string& path);

// Writes the bytes to path + ".tmp" (made by CreateTemporaryBeside), flushes them to the disk and renames
// that file over the path, so the path holds either its old contents or the new ones; a link at the path is
// replaced, never followed. False with the reason in `error` and its kind in `kind` (each when given) on any
// failure; the file at the path is then untouched and the temporary file removed.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error,
                                       EWriteFailure* kind = nullptr);

// An advisory lock on "<path>.lock", held from construction to destruction, so that two processes that
// share a file do not interleave their saves of it. The lock file is never opened through a link. Where it
// cannot be made (a read-only folder, a link in its place) nothing is locked, and the save goes on alone.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int mFd = -1;
};

// Renames a file to a name that does not exist yet; false (nothing changed) when the new name exists or
// the rename fails.
[[nodiscard]] bool RenameIfFree(const std::string& from, const std::string& to);

}  // namespace Platform
