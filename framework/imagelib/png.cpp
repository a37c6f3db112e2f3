// PNG files through libpng: any PNG read into 8-bit 0xAARRGGBB pixels, and 8-bit RGBA files written.
#include "framework/imagelib/image_codecs.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace ImageLib {

static_assert(std::endian::native == std::endian::little,
              "PNG rows are read as B, G, R, A bytes straight into 0xAARRGGBB words");

namespace {

// libpng keeps ancillary chunks (text, palettes, profiles) whole in memory, and a chunk's header names its
// length before its bytes are read: without limits a 43-byte file naming a 1.8 GB chunk is allocated and
// zeroed at that size. No picture the program reads needs more than these.
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
constexpr png_uint_32 kMaxAncillaryChunks = 128;

// Owns libpng's read or write structures; destroys them on every exit.
class PngHandle {
public:
    explicit PngHandle(bool reading) : mReading(reading) {}
    ~PngHandle()
    {
        if (mReading)
            png_destroy_read_struct(&mPng, mInfo ? &mInfo : nullptr, nullptr);
        else
            png_destroy_write_struct(&mPng, mInfo ? &mInfo : nullptr);
    }
    PngHandle(const PngHandle&) = delete;
    PngHandle& operator=(const PngHandle&) = delete;

    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;

private:
    bool mReading;
};

// What the libpng callbacks see. The error message is kept for the log line.
struct SPngContext {
    Stream::IStream* mSource = nullptr;
    std::string mError;
};

void PngError(png_structp png, png_const_charp message)
{
    auto* ctx = static_cast<SPngContext*>(png_get_error_ptr(png));
    ctx->mError = message;
    png_longjmp(png, 1);
}

void PngWarning(png_structp png, png_const_charp message)
{
    // libpng only warns about a chunk longer than the chunk limit and then allocates it whole: here it ends the
    // read ("<chunk>: chunk data is too large").
    if (std::strstr(message, "chunk data is too large"))
        PngError(png, message);
}

void PngRead(png_structp png, png_bytep data, size_t length)
{
    auto* ctx = static_cast<SPngContext*>(png_get_io_ptr(png));
    if (length > UINT32_MAX || ctx->mSource->Read(data, uint32_t(length)) != length)
        png_error(png, "Read Error");
}

// The libpng calls between setjmp and the end of the read. Only plain locals live here, since a libpng
// error jumps back over this frame. Returns false after an error or a refused picture.
bool ReadPngRows(png_structp png, png_infop info, std::unique_ptr<Image>& image, std::vector<png_bytep>& rows,
                 const std::string& name, const SDecodeLimits& limits)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!CheckPictureSize("PNG", name, width, height, limits))
        return false;

    // Every variant becomes 8-bit B, G, R, A: palettes, low-bit greys and tRNS expanded, 16-bit channels
    // scaled down, greys copied into red, green and blue, 0xFF added where there is no alpha.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected row layout");

    image = std::make_unique<Image>(int(width), int(height));
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(image->GetBits() + size_t(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

bool WritePngRows(png_structp png, png_infop info, FILE* file, const Image& image)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_color_8 sigBits{};
    sigBits.red = sigBits.green = sigBits.blue = sigBits.alpha = 8;
    png_set_sBIT(png, info, &sigBits);
    png_set_IHDR(png, info, png_uint_32(image.mWidth), png_uint_32(image.mHeight), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < image.mHeight; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(image.GetBits() + size_t(y) * size_t(image.mWidth)));
    png_write_end(png, info);
    return true;
}

}  // namespace

std::unique_ptr<Image> DecodePNG(Stream::IStream& src, const std::string& name, const SDecodeLimits& limits)
{
    SPngContext ctx;
    ctx.mSource = &src;
    PngHandle handle(true);
    handle.mPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, PngError, PngWarning);
    if (!handle.mPng || !(handle.mInfo = png_create_info_struct(handle.mPng))) {
        LogReadError("PNG", name, "cannot create the decoder");
        return nullptr;
    }
    png_set_read_fn(handle.mPng, &ctx, PngRead);
    png_set_user_limits(handle.mPng, png_uint_32(kMaxSide), png_uint_32(kMaxSide));
    png_set_chunk_malloc_max(handle.mPng, kMaxChunkBytes);
    png_set_chunk_cache_max(handle.mPng, kMaxAncillaryChunks);

    std::unique_ptr<Image> image;
    std::vector<png_bytep> rows;
    if (!ReadPngRows(handle.mPng, handle.mInfo, image, rows, name, limits)) {
        if (!ctx.mError.empty())
            LogReadError("PNG", name, ctx.mError);
        return nullptr;
    }
    return image;
}

namespace {

bool WritePNGFile(const std::string& fileName, const std::string& writeFolder, const Image& image)
{
    if (image.mWidth <= 0 || image.mHeight <= 0) {
        LogWriteError("PNG", fileName, "empty picture");
        return false;
    }
    OutputFile file("PNG", fileName, writeFolder);
    if (!file)
        return false;
    SPngContext ctx;
    PngHandle handle(false);
    handle.mPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, PngError, PngWarning);
    if (!handle.mPng || !(handle.mInfo = png_create_info_struct(handle.mPng))) {
        file.Fail("cannot create the encoder");
        return false;
    }
    if (!WritePngRows(handle.mPng, handle.mInfo, file.Get(), image)) {
        file.Fail(ctx.mError);
        return false;
    }
    return file.Commit();
}

}  // namespace

bool WritePNGImage(const std::string& fileName, const Image& image)
{
    return WritePNGFile(fileName, {}, image);
}

bool WriteOwnPNGImage(const std::string& writeFolder, const std::string& name, const Image& image)
{
    return WritePNGFile(writeFolder + name, writeFolder, image);
}

}  // namespace ImageLib
