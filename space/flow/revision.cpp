// Reads revision.txt into the data revision and profile text, and builds the version string.
#include "space/flow/revision.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "space/foundation/file_io.h"

namespace Revision {

namespace {

// The file is read into a 256-byte buffer that keeps its last byte for the terminating NUL.
constexpr size_t kMaxRevisionBytes = 255;

int ParseLeadingInt(const std::string& text)
{
    // strtol rather than atoi: an out-of-range number must not be undefined behaviour.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

SRevision ParseRevision(const char* bytes, size_t size)
{
    size = size < kMaxRevisionBytes ? size : kMaxRevisionBytes;
    std::string text(bytes, strnlen(bytes, size));
    while (!text.empty()) {
        const auto last = static_cast<unsigned char>(text.back());
        if (last >= 32 && last <= 127)
            break;
        text.pop_back();
    }
    SRevision result;
    // The blank is looked for from the last byte down to the second, so a leading blank splits nothing.
    const size_t blank = text.size() > 1 ? text.find_last_of(' ') : std::string::npos;
    if (blank != std::string::npos && blank >= 1) {
        result.mData = ParseLeadingInt(text.substr(0, blank));
        result.mProfile = text.substr(blank + 1);
    } else {
        result.mData = ParseLeadingInt(text);
    }
    return result;
}

SRevision ReadRevision()
{
    Stream::StreamPtr file = IO::OpenFile("revision.txt");
    if (!file)
        return SRevision{};
    char buffer[kMaxRevisionBytes] = {};
    const uint32_t read = file->Read(buffer, static_cast<uint32_t>(kMaxRevisionBytes));
    SRevision revision = ParseRevision(buffer, read);
    revision.mRead = true;
    return revision;
}

std::string MakeVersionString(const SRevision& revision)
{
    std::string version = "v" + std::to_string(kBuildCode) + "-" + std::to_string(revision.mData);
    if (!revision.mProfile.empty())
        version += "-" + revision.mProfile;
    return version;
}

}  // namespace Revision
