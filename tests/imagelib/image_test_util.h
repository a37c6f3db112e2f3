// Builders of test pictures in every format the image readers take, written with the codec libraries
// (PNG, JPEG, JPEG-2000) or by hand (GIF, TGA), plus small helpers around the decoded pixels.
#pragma once

#include "framework/imagelib/image_codecs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ImageTest {

using Bytes = std::vector<uint8_t>;

// A picture of 0xAARRGGBB pixels with every channel varying, alpha included.
std::vector<uint32_t> Pattern(int width, int height, bool opaque = false);

// The decoded pixels as a vector (empty for null).
std::vector<uint32_t> Pixels(const ImageLib::Image* image);

// Decodes a block of memory with one of the codecs.
std::unique_ptr<ImageLib::Image> Decode(decltype(&ImageLib::DecodeTGA) decoder, const Bytes& bytes);

// A TGA file: 18-byte header and the given pixel bytes.
Bytes MakeTga(int width, int height, int depth, int descriptor, const Bytes& pixels);

// PNG through libpng. `samples` are the raw row bytes for the colour type and depth (rows top first).
struct SPngSpec {
    int width = 0;
    int height = 0;
    int colorType = 6;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    Bytes samples;
    std::vector<uint32_t> palette;  // 0xRRGGBB entries for colour type 3
    Bytes transparency;             // tRNS alpha per palette entry
};
Bytes MakePng(const SPngSpec& spec);

// JPEG through libjpeg: components 1 (grey), 3 (RGB) or 4 (CMYK); samples interleaved, rows top first.
Bytes MakeJpeg(int width, int height, int components, const Bytes& samples, int quality = 90);

// JPEG-2000 through OpenJPEG, lossless: `planes` holds one plane of width x height samples per component.
Bytes MakeJpeg2000(int width, int height, int precision, const std::vector<std::vector<int>>& planes, bool jp2);

// LZW code stream of a GIF image, packed with the code sizes the reader uses.
class GifCodeWriter {
public:
    explicit GifCodeWriter(int minCodeSize);
    void Clear();
    void End();
    // Writes a code; every code after the first one since a clear adds a table entry on the reading side.
    void Code(int code);
    // Codes emitted so far since the last clear that added entries (the reader's next free code).
    int NextCode() const { return mNext; }
    int CodeSize() const { return mSize; }
    const Bytes& Data();

private:
    int mMin;
    int mSize = 0;
    int mMask = 0;
    int mNext = 0;
    bool mFirst = true;
    uint32_t mBits = 0;
    int mBitCount = 0;
    Bytes mOut;
};

// A real LZW encoding of the indices (dictionary strings, clear before the table fills, end code).
Bytes GifCompress(int minCodeSize, const Bytes& indices);

struct SGifSpec {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> globalPalette;  // 0xRRGGBB; size a power of two from 2 to 256, or empty
    std::vector<uint32_t> localPalette;
    bool interlaced = false;
    int transparent = -1;
    int minCodeSize = 8;
    Bytes lzw;  // the code stream, split into sub-blocks by MakeGif
};
Bytes MakeGif(const SGifSpec& spec);

// Writes bytes to a file; returns false on failure.
bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace ImageTest
