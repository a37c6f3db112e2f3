// The data revision and profile text from "revision.txt", and the version string built from them.
#pragma once

#include <cstddef>
#include <string>

namespace Revision {

// The code's build number, first in the version string and the log's version line.
constexpr int kBuildCode = 4701;

// What revision.txt says: the data revision (-1 when the file is missing) and the profile text; `mRead` when
// the file was there to read.
struct SRevision {
    int mData = -1;
    std::string mProfile;
    bool mRead = false;
};

// Parses the bytes of revision.txt (at most the first 255 count, up to a NUL): trailing bytes below 32
// or above 127 are cut, then the last blank after the first byte splits "<revision> <profile>"; without
// one the whole text is the revision. The revision is a leading decimal number, 0 when there is none,
// clamped to the int range.
SRevision ParseRevision(const char* bytes, size_t size);

// Reads and parses "revision.txt" through the file layer; a missing file gives revision -1, no profile and
// `mRead` false.
SRevision ReadRevision();

// "v4701-<revision>" and, with a profile text, "-<profile>".
std::string MakeVersionString(const SRevision& revision);

}  // namespace Revision
