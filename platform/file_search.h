// Disk access the file layer needs beyond the C runtime: folder search with wildcards (FindFirstFile's
// role), file times, and positioned reads on a shared FILE (pread).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// The one owner of a C runtime FILE: closes it when it goes.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// One entry of a folder search.
struct SFindEntry {
    std::string Name;        // name without folder, case as stored on disk
    bool IsDirectory = false;
    uint64_t Size = 0;       // bytes
    uint64_t WriteTime = 0;  // last write, 100 ns units since 1 January 1601 UTC
};

// Searches one folder: the pattern is a folder, "/" (or "\\") and a mask with "*" and "?" wildcards,
// matched without regard to ASCII letter case; a mask ending in ".*" also matches names without a dot
// ("*.*" matches everything). A pattern without a folder searches the current folder. "." and ".." are
// reported like any other entry. The entries come sorted by their name bytes. Returns false (and no
// entries) when the folder cannot be read.
bool FindFiles(const std::string& pattern, std::vector<SFindEntry>& entries);

// True when the mask matches the name under the rules of FindFiles.
bool MatchFileMask(const char* mask, const char* name);

// Last-write time of a file in 100 ns units since 1 January 1601 UTC; false when it cannot be read or
// names a folder.
bool GetFileWriteTime(const char* path, uint64_t& writeTime);

// Opens a regular file with the open(2) flags given (O_RDONLY, O_WRONLY | O_CREAT | O_NOFOLLOW, ...; mode
// for a file it makes), never waiting: the open does not block on a FIFO without a writer or on a device, and
// whatever is not a regular file is refused, so no later read or write blocks either. The descriptor (close
// on exec, blocking again as usual), or -1 with errno set. Where something other than a file stands at the
// path (a link too, when the flags hold O_NOFOLLOW), `refusal` (when given) says what it is: "a FIFO, not a
// file", "a folder, not a file", ...; it is left empty where nothing is there or the system refused.
// Files the program names itself and data files are opened through it.
int OpenRegularFile(const char* path, int flags, unsigned mode = 0, std::string* refusal = nullptr);

// Takes a descriptor opened with O_NONBLOCK (so that a FIFO or a device did not hold the open) and keeps it
// only when it is a regular file: then blocking again as usual, and returned. Otherwise it is closed and -1
// returned, errno EISDIR for a folder and EINVAL for anything else, `refusal` (when given) saying what it is.
int KeepRegularFile(int fd, std::string* refusal = nullptr);

// Opens a regular file for reading in binary mode (fopen "rb") through OpenRegularFile, following links;
// anything else (a folder, as on Windows, a FIFO, a device) gives null, with `refusal` (when given) as there.
FILE* OpenFileForReading(const char* path, std::string* refusal = nullptr);

// Reads up to count bytes at a byte offset of the file without moving (or using) the FILE's own
// position, so that several threads may read one FILE at once. Returns the bytes read: fewer than
// count only at the end of the file or on an error.
size_t ReadFileAt(FILE* file, uint64_t offset, void* buffer, size_t count);

// Size in bytes of an open file; false when it cannot be found out.
bool GetOpenFileSize(FILE* file, uint64_t& size);

}  // namespace Platform
