// Test hook of the files opened for reading by name: an open the system refuses, or reads that fail part way,
// as a file of another user or a failing disk gives them, without either. Tests only.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>

namespace Platform {

// What opening one path for reading meets.
struct SReadFault {
    // The open fails with this errno (EACCES, EIO, ...) as the system's refusal would; 0 opens the file.
    int mOpenError = 0;
    // The reads hand out this many bytes of the file, then every further read fails with mReadError;
    // negative: the reads never fail.
    int64_t mReadFailsAfter = -1;
    int mReadError = EIO;
};

// Asked with each path that OpenFileForReading opens, on the thread that opens it; the answer applies to that
// one open. An empty function removes the hook.
using ReadFaultHook = std::function<SReadFault(const char* path)>;
void SetReadFaultHook(ReadFaultHook hook);

}  // namespace Platform
