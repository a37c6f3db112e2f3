// The image codecs over an abstract byte source, the size limits they enforce, and the shared checks.
#pragma once

#include "framework/imagelib/image_lib.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace ImageLib {

// A read-only byte source a codec decodes from: a file of the file layer or a block of memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to count bytes; returns the number read, 0 at the end.
    virtual uint32_t Read(void* dest, uint32_t count) = 0;
    // Total size of the source in bytes.
    virtual uint32_t Size() = 0;
    // Current read position in bytes from the start.
    virtual uint32_t Tell() = 0;
};

// A byte source over memory the caller keeps alive.
class MemorySource final : public ByteSource {
public:
    MemorySource(const void* data, size_t size);
    uint32_t Read(void* dest, uint32_t count) override;
    uint32_t Size() override { return mSize; }
    uint32_t Tell() override { return mPos; }

private:
    const uint8_t* mData;
    uint32_t mSize;
    uint32_t mPos = 0;
};

// Largest picture any reader accepts: a side of at most kMaxSide pixels and at most maxPixels pixels
// (the fuzz targets pass a smaller pixel count to keep each run short).
constexpr int kMaxSide = 16384;
struct DecodeLimits {
    uint64_t maxPixels = uint64_t(kMaxSide) * kMaxSide;
};

// Writes "(ERROR) Cannot read <kind> image '<name>': <reason>" to the log.
void LogReadError(const char* kind, const std::string& name, const std::string& reason);

// Checks a picture size against the limits; logs and returns false when it is refused.
bool CheckPictureSize(const char* kind, const std::string& name, int64_t width, int64_t height,
                      const DecodeLimits& limits);

// The codecs. `name` only labels log lines.
std::unique_ptr<Image> DecodeTGA(ByteSource& src, const std::string& name, const DecodeLimits& limits = {});
std::unique_ptr<Image> DecodePNG(ByteSource& src, const std::string& name, const DecodeLimits& limits = {});
std::unique_ptr<Image> DecodeJPEG(ByteSource& src, const std::string& name, const DecodeLimits& limits = {});
std::unique_ptr<Image> DecodeGIF(ByteSource& src, const std::string& name, const DecodeLimits& limits = {});
std::unique_ptr<Image> DecodeJPEG2000(ByteSource& src, const std::string& name, const DecodeLimits& limits = {});

// A loose output file opened with mode "wb". Unless Commit succeeds, the destructor closes and deletes it, so
// a failed writer leaves no partial file behind. Failures are logged as "(ERROR) Cannot write <kind> ...".
class OutputFile {
public:
    OutputFile(const char* kind, const std::string& fileName);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    FILE* Get() const { return mFile; }
    explicit operator bool() const { return mFile != nullptr; }
    bool Write(const void* data, size_t size);
    // Closes the file; true when every write and the close succeeded. Otherwise the file is deleted.
    bool Commit();

private:
    const char* mKind;
    std::string mName;
    FILE* mFile;
    bool mFailed = false;
};

// Opens a file through the file layer as a byte source; null when it exists nowhere.
std::unique_ptr<ByteSource> OpenImageFile(const std::string& fileName);

}  // namespace ImageLib
