// The image codecs over an abstract byte source, the size limits they enforce, and the shared checks.
#pragma once

#include "framework/imagelib/image_lib.h"
#include "space/foundation/base/memory_stream.h"
#include "space/foundation/base/stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace ImageLib {

// The read-only stream over memory, under the name the image tests and fuzz targets use.
using MemoryStream = Stream::MemoryStream;

// Largest picture any reader accepts: a side of at most kMaxSide pixels and at most mMaxPixels pixels
// (the fuzz targets pass a smaller pixel count to keep each run short).
constexpr int kMaxSide = 16384;
struct SDecodeLimits {
    uint64_t mMaxPixels = uint64_t(kMaxSide) * kMaxSide;
};

// Writes "(ERROR) Cannot read <kind> image '<name>': <reason>" to the log.
void LogReadError(const char* kind, const std::string& name, const std::string& reason);

// Writes "(ERROR) Cannot write <kind> image '<name>': <reason>" to the log.
void LogWriteError(const char* kind, const std::string& name, const std::string& reason);

// Checks a picture size against the limits; logs and returns false when it is refused.
[[nodiscard]] bool CheckPictureSize(const char* kind, const std::string& name, int64_t width, int64_t height,
                      const SDecodeLimits& limits);

// The codecs. `name` only labels log lines.
std::unique_ptr<Image> DecodeTGA(Stream::IStream& src, const std::string& name, const SDecodeLimits& limits = {});
std::unique_ptr<Image> DecodePNG(Stream::IStream& src, const std::string& name, const SDecodeLimits& limits = {});
std::unique_ptr<Image> DecodeJPEG(Stream::IStream& src, const std::string& name, const SDecodeLimits& limits = {});
std::unique_ptr<Image> DecodeGIF(Stream::IStream& src, const std::string& name, const SDecodeLimits& limits = {});
std::unique_ptr<Image> DecodeJPEG2000(Stream::IStream& src, const std::string& name, const SDecodeLimits& limits = {});

// A loose output file opened with mode "wb" ("\" in the name taken as "/"). Unless Commit succeeds, the destructor closes and deletes it, so
// a failed writer leaves no partial file behind. Failures are logged as "(ERROR) Cannot write <kind> ...".
// With `writeFolder` the file name lies under that folder and is one the program names itself: it is made
// through Platform::CreateOwnFile, so no link below the folder is followed.
class OutputFile {
public:
    OutputFile(const char* kind, const std::string& fileName, const std::string& writeFolder = {});
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    FILE* Get() const { return mFile; }
    explicit operator bool() const { return mFile != nullptr; }
    [[nodiscard]] bool Write(const void* data, size_t size);
    // Marks the write as failed, with the reason for the log line.
    void Fail(const std::string& reason);
    // Closes the file; true when every write and the close succeeded. Otherwise the file is deleted.
    [[nodiscard]] bool Commit();

private:
    const char* mKind;
    std::string mName;  // as given, for the log
    std::string mPath;  // as the file system takes it
    FILE* mFile;
    bool mFailed = false;
    std::string mReason = "write error";
};

// How the readers open files: IO::OpenFile, or a stand-in that tests put in its place (null to restore).
using FileOpener = Stream::StreamPtr (*)(const char* path);
void SetFileOpener(FileOpener opener);
Stream::StreamPtr OpenImageFile(const std::string& fileName);

}  // namespace ImageLib
