// The picture holder, the file lookup with its separate alpha image, and helpers shared by the codecs.
#include "framework/imagelib/image_codecs.h"

#include "space/foundation/base/kit_utils.h"
#include "space/foundation/file_io.h"
#include "space/foundation/base/log.h"
#include "platform/own_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ImageLib {

uint32_t gAlphaComposeColor = 0xFFFFFF;

// Every pixel starts at 0, transparent black, because of the value-initialising "()"; a decoder
// that stops early leaves the rest of the rows that way. The size is multiplied in size_t, so the
// product does not overflow int.
Image::Image(int width, int height)
    : mWidth(width), mHeight(height), mBits(new uint32_t[size_t(width) * size_t(height)]())
{
}

Image::~Image() = default;

void LogReadError(const char* kind, const std::string& name, const std::string& reason)
{
    LogError("Cannot read %s image '%s': %s\n", kind, name.c_str(), reason.c_str());
}

void LogWriteError(const char* kind, const std::string& name, const std::string& reason)
{
    LogError("Cannot write %s image '%s': %s\n", kind, name.c_str(), reason.c_str());
}

bool CheckPictureSize(const char* kind, const std::string& name, int64_t width, int64_t height,
                      const SDecodeLimits& limits)
{
    // Refuses a side of 0 or less, a side above kMaxSide, or an area above the limit; the area is
    // multiplied in 64 bits. For example, 16384 x 16384 gives 268435456 pixels, which equals the
    // default limit and is accepted.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        uint64_t(width) * uint64_t(height) > limits.mMaxPixels) {
        LogReadError(kind, name,
                     "picture size " + std::to_string(width) + " x " + std::to_string(height) + " refused");
        return false;
    }
    return true;
}

OutputFile::OutputFile(const char* kind, const std::string& fileName, const std::string& writeFolder)
    : mKind(kind), mName(fileName), mPath(Kit::ToSystemPath(fileName)), mFile(nullptr)
{
    // Without a write folder the path is opened directly. With one, the path must start with the
    // folder's system path, and only the remainder is handed to CreateOwnFileStream; otherwise
    // errno is set to EINVAL so the log line carries a reason.
    if (writeFolder.empty()) {
        mFile = std::fopen(mPath.c_str(), "wb");
        if (!mFile)
            LogWriteError(mKind, mName, "cannot open the file");
        return;
    }
    const std::string base = Kit::ToSystemPath(writeFolder);
    if (mPath.compare(0, base.size(), base) == 0)
        mFile = Platform::CreateOwnFileStream(base, mPath.substr(base.size())).release();
    else
        errno = EINVAL;
    if (!mFile)
        LogWriteError(mKind, mName, std::string("cannot open the file: ") + std::strerror(errno));
}

OutputFile::~OutputFile()
{
    // A file still open here was never committed, or its commit failed, so it is closed, deleted
    // and logged with the last reason given to Fail.
    if (mFile) {
        std::fclose(mFile);
        std::remove(mPath.c_str());
        LogWriteError(mKind, mName, mReason);
    }
}

void OutputFile::Fail(const std::string& reason)
{
    mFailed = true;
    mReason = reason;
}

bool OutputFile::Write(const void* data, size_t size)
{
    // After one failed write, this and every later call return false, although later writes are
    // still attempted.
    if (size > 0 && std::fwrite(data, 1, size, mFile) != size)
        mFailed = true;
    return !mFailed;
}

bool OutputFile::Commit()
{
    if (!mFile)
        return false;
    // ferror catches write errors that only surfaced while the data sat in the buffer.
    if (std::ferror(mFile))
        mFailed = true;
    if (mFailed)
        return false;  // the destructor deletes the file
    FILE* file = mFile;
    // mFile is cleared before fclose so the destructor does not close the file again; a failing
    // close deletes and logs the file here instead.
    mFile = nullptr;
    if (std::fclose(file) != 0) {
        std::remove(mPath.c_str());
        LogWriteError(mKind, mName, mReason);
        return false;
    }
    return true;
}

namespace {

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

using Decoder = std::unique_ptr<Image> (*)(Stream::IStream&, const std::string&, const SDecodeLimits&);

std::unique_ptr<Image> ReadFile(const std::string& fileName, Decoder decode)
{
    Stream::StreamPtr src = OpenImageFile(fileName);
    // When the file cannot be opened, null comes back without a log line at this level.
    if (!src)
        return nullptr;
    return decode(*src, fileName, SDecodeLimits{});
}

struct SReader {
    const char* mExtension;
    std::unique_ptr<Image> (*mRead)(const std::string&);
};

// The search order of GetImage.
const SReader kReaders[] = {
    {".tga", GetTGAImage}, {".jpg", GetJPEGImage},     {".png", GetPNGImage},
    {".gif", GetGIFImage}, {".j2k", GetJPEG2000Image}, {".jp2", GetJPEG2000Image},
};

}  // namespace

std::unique_ptr<Image> GetTGAImage(const std::string& fileName) { return ReadFile(fileName, DecodeTGA); }
std::unique_ptr<Image> GetJPEGImage(const std::string& fileName) { return ReadFile(fileName, DecodeJPEG); }
std::unique_ptr<Image> GetPNGImage(const std::string& fileName) { return ReadFile(fileName, DecodePNG); }
std::unique_ptr<Image> GetGIFImage(const std::string& fileName) { return ReadFile(fileName, DecodeGIF); }
std::unique_ptr<Image> GetJPEG2000Image(const std::string& fileName)
{
    return ReadFile(fileName, DecodeJPEG2000);
}

std::unique_ptr<Image> GetImage(const std::string& fileName, bool lookForAlpha)
{
    // The separator is the later of "/" and "\"; a dot only starts an extension after it.
    size_t slash = fileName.rfind('/');
    size_t backslash = fileName.rfind('\\');
    size_t sep = std::string::npos;
    // Example: "pics/a.b/img" has its dot at 6 and its separator at 8, so it has no extension and
    // every reader is tried on "pics/a.b/img.tga", "pics/a.b/img.jpg" and so on.
    if (slash == std::string::npos || (backslash != std::string::npos && slash < backslash))
        sep = backslash;
    else
        sep = slash;
    size_t dot = fileName.rfind('.');
    std::string base = fileName;
    std::string ext;
    if (dot != std::string::npos && (sep == std::string::npos || sep < dot)) {
        base = fileName.substr(0, dot);
        ext = fileName.substr(dot);
    }

    std::unique_ptr<Image> image;
    for (const SReader& reader : kReaders) {
        // With no extension every reader is tried in table order and the first image read wins.
        // With an extension only the matching entries are tried, ignoring case, so ".JPG" reads as
        // JPEG. An extension found in no entry gives no image, but the alpha image is still looked
        // for.
        if (ext.empty() || EqualsIgnoringCase(ext, reader.mExtension)) {
            image = reader.mRead(base + reader.mExtension);
            if (image)
                break;
        }
    }
    if (!lookForAlpha)
        return image;

    // "dir/name" -> "dir/_name", else "_dir/name".
    size_t insertAt = sep == std::string::npos ? 0 : sep + 1;
    std::string alphaName = fileName.substr(0, insertAt) + "_" + fileName.substr(insertAt);
    // The alpha lookup passes false, so an alpha image never gets an alpha image of its own.
    // Example: "dir/a.png" tries "dir/_a.png" and then "_dir/a.png".
    std::unique_ptr<Image> alpha = GetImage(alphaName, false);
    if (!alpha && insertAt != 0)
        alpha = GetImage("_" + fileName, false);
    if (!alpha)
        return image;

    const size_t count = size_t(alpha->mWidth) * size_t(alpha->mHeight);
    if (image) {
        // The alpha is merged only when both sizes match, and it comes from the low (blue) byte of
        // each alpha pixel. With differing sizes the picture is returned untouched.
        if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight) {
            uint32_t* dst = image->GetBits();
            const uint32_t* src = alpha->GetBits();
            for (size_t i = 0; i < count; ++i)
                dst[i] = (dst[i] & 0x00FFFFFF) | ((src[i] & 0xFF) << 24);
        }
        return image;
    }
    uint32_t* bits = alpha->GetBits();
    // Without a picture, the alpha image itself becomes the result, with its low byte as alpha and
    // gAlphaComposeColor as the colour.
    for (size_t i = 0; i < count; ++i)
        bits[i] = ((bits[i] & 0xFF) << 24) | gAlphaComposeColor;
    return alpha;
}

namespace {
FileOpener gFileOpener = IO::OpenFile;
}  // namespace

// Passing null puts IO::OpenFile back.
void SetFileOpener(FileOpener opener) { gFileOpener = opener ? opener : IO::OpenFile; }

Stream::StreamPtr OpenImageFile(const std::string& fileName)
{
    return gFileOpener(fileName.c_str());
}

}  // namespace ImageLib
