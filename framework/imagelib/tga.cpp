// Uncompressed 32-bit TGA files: reader and writer.
#include "framework/imagelib/image_codecs.h"

#include "space/foundation/base/byte_order.h"

#include <cstdio>
#include <vector>

namespace ImageLib {

namespace {

// The header is 18 bytes: width at bytes 12..13, height at 14..15 (both little-endian), bits per
// pixel at 16 and the descriptor at 17.
constexpr uint32_t kHeaderSize = 18;
constexpr uint8_t kDescRightToLeft = 0x10;
// Descriptor bit meaning the first stored row is the image's top row; without it rows run
// bottom-up.
constexpr uint8_t kDescTopFirst = 0x20;

}  // namespace

std::unique_ptr<Image> DecodeTGA(Stream::IStream& src, const std::string& name, const SDecodeLimits& limits)
{
    uint8_t header[kHeaderSize];
    uint32_t got = src.Read(header, kHeaderSize);
    // Sixteen bytes are the least accepted because width and height end at byte 15.
    if (got < 16) {
        LogReadError("TGA", name, "file too short for a header");
        return nullptr;
    }
    // A header cut off before its last two bytes reads as 32 bits per pixel, top row first.
    uint8_t depth = got > 16 ? header[16] : 32;
    uint8_t descriptor = got > 17 ? header[17] : 0x28;
    int width = ReadLittleU16(header + 12);
    int height = ReadLittleU16(header + 14);
    if (depth != 32) {
        LogReadError("TGA", name, std::to_string(depth) + " bits per pixel (only 32 is read)");
        return nullptr;
    }
    if (descriptor & kDescRightToLeft) {
        LogReadError("TGA", name, "right-to-left pixel order");
        return nullptr;
    }
    // Computed in 64 bits because 65535 × 65535 × 4 does not fit in 32. This is checked against
    // the bytes left after the header before anything is allocated; for example, 100 × 50 needs
    // 20000 bytes.
    const uint64_t pixelBytes = uint64_t(width) * uint64_t(height) * 4;
    if (uint64_t(src.Size()) < uint64_t(src.Tell()) + pixelBytes) {
        LogReadError("TGA", name,
                     "file too short for " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
        return nullptr;
    }
    // An empty picture returns here, so CheckPictureSize limits never apply to it.
    if (width == 0 || height == 0)
        return std::make_unique<Image>(width, height);
    if (!CheckPictureSize("TGA", name, width, height, limits))
        return nullptr;

    auto image = std::make_unique<Image>(width, height);
    // One row of stored bytes. Each pixel is read as a little-endian word, so stored B, G, R, A
    // becomes 0xAARRGGBB.
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        if (src.Read(row.data(), uint32_t(row.size())) != row.size()) {
            LogReadError("TGA", name, "short read");
            return nullptr;
        }
        // Bottom-up files store the last row first.
        int dstRow = (descriptor & kDescTopFirst) ? y : height - 1 - y;
        // With height 4 and bottom-up order, the first stored row (y = 0) lands in row 3.
        uint32_t* dst = image->GetBits() + size_t(dstRow) * size_t(width);
        for (int x = 0; x < width; ++x)
            dst[x] = ReadLittleU32(&row[size_t(x) * 4]);
    }
    return image;
}

namespace {

bool WriteTGAFile(const std::string& fileName, const std::string& writeFolder, const Image& image)
{
    // Width and height must fit the header's 16-bit fields.
    if (image.mWidth < 0 || image.mHeight < 0 || image.mWidth > 0xFFFF || image.mHeight > 0xFFFF) {
        LogWriteError("TGA", fileName,
                      "size " + std::to_string(image.mWidth) + " x " + std::to_string(image.mHeight) +
                          " does not fit the format");
        return false;
    }
    OutputFile file("TGA", fileName, writeFolder);
    if (!file)
        return false;

    uint8_t header[kHeaderSize] = {};
    header[2] = 2;  // uncompressed true colour
    header[12] = uint8_t(image.mWidth);
    header[13] = uint8_t(image.mWidth >> 8);
    header[14] = uint8_t(image.mHeight);
    header[15] = uint8_t(image.mHeight >> 8);
    header[16] = 32;
    // 0x28 is the same descriptor the reader assumes when the header is cut short.
    header[17] = 8 | kDescTopFirst;  // 8 alpha bits, top row first
    bool ok = file.Write(header, kHeaderSize);

    std::vector<uint8_t> row(size_t(image.mWidth) * 4);
    // Writing stops after the first failed write.
    for (int y = 0; ok && y < image.mHeight; ++y) {
        const uint32_t* src = image.GetBits() + size_t(y) * size_t(image.mWidth);
        for (int x = 0; x < image.mWidth; ++x) {
            // Bytes go out as B, G, R, A, which is the inverse of the reader's ReadLittleU32.
            row[size_t(x) * 4 + 0] = uint8_t(src[x]);        // blue
            row[size_t(x) * 4 + 1] = uint8_t(src[x] >> 8);   // green
            row[size_t(x) * 4 + 2] = uint8_t(src[x] >> 16);  // red
            row[size_t(x) * 4 + 3] = uint8_t(src[x] >> 24);  // alpha
        }
        ok = file.Write(row.data(), row.size());
    }
    return file.Commit();
}

}  // namespace

bool WriteTGAImage(const std::string& fileName, const Image& image)
{
    // Passes an empty write folder.
    return WriteTGAFile(fileName, {}, image);
}

bool WriteOwnTGAImage(const std::string& writeFolder, const std::string& name, const Image& image)
{
    // The path is writeFolder directly followed by name, with nothing inserted between them.
    return WriteTGAFile(writeFolder + name, writeFolder, image);
}

}  // namespace ImageLib
