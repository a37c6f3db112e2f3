// Files and folders the program names itself under its write folder, walked with openat and never through a link.
#include "platform/own_files.h"

#include "platform/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace Platform {

namespace {

// The parts of a relative name; false (EINVAL) for a ".." part or an absolute name.
bool SplitOwnName(const std::string& relative, std::vector<std::string>& parts)
{
    if (!relative.empty() && relative.front() == '/') {
        errno = EINVAL;
        return false;
    }
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (part == "..") {
            errno = EINVAL;
            return false;
        }
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return true;
}

constexpr int kOwnFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens (making it when missing) each of `count` first parts below the base; the last one's descriptor.
int OpenOwnFolderChain(const std::string& base, const std::vector<std::string>& parts, size_t count)
{
    UniqueFd folder(::open(base.empty() ? "." : base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        return -1;
    for (size_t i = 0; i < count; ++i) {
        const char* name = parts[i].c_str();
        int next = ::openat(folder.Get(), name, kOwnFolderFlags);
        if (next < 0 && errno == ENOENT) {
            // Another copy may make it between the two calls: EEXIST then opens what it made.
            if (::mkdirat(folder.Get(), name, 0755) != 0 && errno != EEXIST)
                return -1;
            next = ::openat(folder.Get(), name, kOwnFolderFlags);
        }
        if (next < 0)
            return -1;
        folder.Reset(next);
    }
    return folder.Release();
}

}  // namespace

bool MakeOwnFolders(const std::string& base, const std::string& relative)
{
    std::vector<std::string> parts;
    if (!SplitOwnName(relative, parts))
        return false;
    UniqueFd folder(OpenOwnFolderChain(base, parts, parts.size()));
    return folder.Get() >= 0;
}

int CreateOwnFile(const std::string& base, const std::string& relative, unsigned mode)
{
    std::vector<std::string> parts;
    if (!SplitOwnName(relative, parts))
        return -1;
    if (parts.empty()) {
        errno = EISDIR;
        return -1;
    }
    UniqueFd folder(OpenOwnFolderChain(base, parts, parts.size() - 1));
    if (folder.Get() < 0)
        return -1;
    // Not emptied on opening: only once it is known to be a plain file. O_NONBLOCK keeps a FIFO from holding
    // the program until someone reads it.
    UniqueFd file(::openat(folder.Get(), parts.back().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        static_cast<mode_t>(mode)));
    if (file.Get() < 0)
        return -1;
    UniqueFd kept(KeepRegularFile(file.Release()));
    if (kept.Get() < 0 || ::ftruncate(kept.Get(), 0) != 0)
        return -1;
    return kept.Release();
}

FilePtr CreateOwnFileStream(const std::string& base, const std::string& relative, unsigned mode)
{
    UniqueFd fd(CreateOwnFile(base, relative, mode));
    if (fd.Get() < 0)
        return nullptr;
    FilePtr file(::fdopen(fd.Get(), "wb"));
    if (file)
        fd.Release();
    return file;
}

}  // namespace Platform
