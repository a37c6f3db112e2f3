// Builders of test pictures in every format the image readers take.
#include "imagelib/image_test_util.h"

#include <algorithm>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

namespace ImageTest {

// Builds 0xAARRGGBB pixels row by row. Red ramps from 0 to 255 across x, green down y, and blue
// along the diagonal. The std::max(1, ...) keeps a width or height of 1 from dividing by zero. For
// example, with width 5, x = 2 gives red 2 * 255 / 4 = 127.
std::vector<uint32_t> Pattern(int width, int height, bool opaque)
{
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unless `opaque` is set, alpha falls with x and y and wraps every 256 steps. For
            // example, x = 1, y = 2 gives 255 - 13 = 242.
            uint32_t a = opaque ? 255 : uint32_t(255 - (x * 7 + y * 3) % 256);
            uint32_t r = uint32_t(x * 255 / std::max(1, width - 1));
            uint32_t g = uint32_t(y * 255 / std::max(1, height - 1));
            uint32_t b = uint32_t((x + y) * 255 / std::max(1, width + height - 2));
            px[size_t(y) * size_t(width) + size_t(x)] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return px;
}

std::vector<uint32_t> Pixels(const ImageLib::Image* image)
{
    if (!image)
        return {};
    // Copies exactly width * height pixels from GetBits, so callers compare whole pictures with
    // ==.
    return std::vector<uint32_t>(image->GetBits(), image->GetBits() + size_t(image->mWidth) * size_t(image->mHeight));
}

std::unique_ptr<ImageLib::Image> Decode(decltype(&ImageLib::DecodeTGA) decoder, const Bytes& bytes)
{
    // The name "test" is what the readers put into their error lines, which the refusal tests
    // search for; the default SDecodeLimits are used.
    ImageLib::MemoryStream src(bytes.data(), bytes.size());
    return decoder(src, "test", ImageLib::SDecodeLimits{});
}

// The rest of the 18 header bytes stay zero, so there is no ID field or colour map and the pixel
// bytes follow at offset 18. Type 2 is uncompressed true-colour, and width and height are stored
// little-endian.
Bytes MakeTga(int width, int height, int depth, int descriptor, const Bytes& pixels)
{
    Bytes out(18 + pixels.size(), 0);
    out[2] = 2;
    out[12] = uint8_t(width);
    out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height);
    out[15] = uint8_t(height >> 8);
    out[16] = uint8_t(depth);
    out[17] = uint8_t(descriptor);
    std::copy(pixels.begin(), pixels.end(), out.begin() + 18);
    return out;
}

namespace {
// The libpng write callback appends each chunk of output to the Bytes registered as the io pointer
// in MakePng.
void PngAppend(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}
}  // namespace

Bytes MakePng(const SPngSpec& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng longjmps back here on any write error; the structs are freed and the failure becomes
    // an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng failed to write the test picture");
    }
    png_set_write_fn(png, &out, PngAppend, PngFlush);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colors;
    for (uint32_t c : spec.palette)
        colors.push_back(png_color{png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    if (!colors.empty())
        png_set_PLTE(png, info, colors.data(), int(colors.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    png_write_info(png, info);
    // The row length is derived from the sample count, so `samples` must hold `height` rows of
    // equal length. For example, 4 RGBA 8-bit pixels give 16 bytes per row.
    const size_t rowBytes = spec.samples.size() / size_t(spec.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(const_cast<png_bytep>(spec.samples.data() + size_t(y) * rowBytes));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes MakeJpeg(int width, int height, int components, const Bytes& samples, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The standard error manager is used, so libjpeg reports a failure through its own error exit.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    // The colour space must be set before jpeg_set_defaults, whose defaults depend on it. Any
    // count other than 1 or 3 is taken as CMYK.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Row n starts at n * width * components bytes into the interleaved samples.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(mem, mem + memSize);
    // The buffer that jpeg_mem_dest allocated belongs to the caller and is freed once copied.
    free(mem);
    return out;
}

namespace {
// The write position inside a growing byte vector, shared by the three OpenJPEG stream callbacks
// below.
struct SOutStream {
    Bytes* mOut;
    size_t mPos;
};
// Writes at the current position rather than at the end, so bytes rewritten after a seek back
// overwrite in place. The vector grows when the write runs past its end.
OPJ_SIZE_T OutWrite(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* s = static_cast<SOutStream*>(user);
    if (s->mPos + count > s->mOut->size())
        s->mOut->resize(s->mPos + count);
    std::memcpy(s->mOut->data() + s->mPos, buffer, count);
    s->mPos += count;
    return count;
}
// Moves the position by a relative count and zero-fills any gap past the end.
OPJ_OFF_T OutSkip(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<SOutStream*>(user);
    s->mPos = size_t(OPJ_OFF_T(s->mPos) + count);
    if (s->mPos > s->mOut->size())
        s->mOut->resize(s->mPos);
    return count;
}
// Moves to an absolute position; growing the vector here keeps later writes inside it.
OPJ_BOOL OutSeek(OPJ_OFF_T pos, void* user)
{
    auto* s = static_cast<SOutStream*>(user);
    s->mPos = size_t(pos);
    if (s->mPos > s->mOut->size())
        s->mOut->resize(s->mPos);
    return OPJ_TRUE;
}
}  // namespace

Bytes MakeJpeg2000(int width, int height, int precision, const std::vector<std::vector<int>>& planes, bool jp2)
{
    // Each component is unsigned, unsubsampled (dx = dy = 1) and covers the full picture at the
    // given precision.
    std::vector<opj_image_cmptparm_t> parms(planes.size());
    for (auto& p : parms) {
        std::memset(&p, 0, sizeof(p));
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(width);
        p.h = OPJ_UINT32(height);
        p.prec = OPJ_UINT32(precision);
        p.sgnd = 0;
    }
    // Three or more planes are tagged sRGB and get the multiple-component transform; fewer are
    // grey.
    OPJ_COLOR_SPACE space = planes.size() >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    opj_image_t* image = opj_image_create(OPJ_UINT32(planes.size()), parms.data(), space);
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    for (size_t c = 0; c < planes.size(); ++c)
        for (size_t i = 0; i < planes[c].size(); ++i)
            image->comps[c].data[i] = planes[c][i];
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_mct = planes.size() >= 3 ? 1 : 0;
    params.numresolution = 2;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    Bytes out;
    SOutStream sink{&out, 0};
    // OPJ_FALSE makes this an output stream; writes reach `out` only through the callbacks and
    // `sink`.
    opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, OutWrite);
    opj_stream_set_skip_function(stream, OutSkip);
    opj_stream_set_seek_function(stream, OutSeek);
    // The && chain stops at the first failing step; the stream, codec and image are destroyed
    // before any throw.
    bool ok = opj_setup_encoder(codec, &params, image) && opj_start_compress(codec, image, stream) &&
              opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        throw std::runtime_error("OpenJPEG failed to write the test picture");
    return out;
}

// The writer starts in the state the reader has after a clear. For minimum size 2, the clear code
// is 4, the end code is 5, codes are 3 bits wide and the next free entry is 6.
GifCodeWriter::GifCodeWriter(int minCodeSize) : mMin(minCodeSize)
{
    mSize = mMin + 1;
    mMask = (1 << mSize) - 1;
    mNext = (1 << mMin) + 2;
}

// Packs the code least-significant bit first at the current width and flushes whole bytes. It then
// tracks the reader's table: a clear resets it, the first code after a clear adds no entry, and
// each later code adds one.
void GifCodeWriter::Code(int code)
{
    mBits |= uint32_t(code) << mBitCount;
    mBitCount += mSize;
    while (mBitCount >= 8) {
        mOut.push_back(uint8_t(mBits));
        mBits >>= 8;
        mBitCount -= 8;
    }
    const int clear = 1 << mMin;
    if (code == clear) {
        mSize = mMin + 1;
        mMask = (1 << mSize) - 1;
        mNext = clear + 2;
        mFirst = true;
    } else if (mFirst) {
        mFirst = false;
    } else if (mNext < 4096) {
        ++mNext;
        // The width grows once the next entry reaches 1 << size, so following codes are one bit
        // wider. With min 2, entry 8 switches from 3 to 4 bits and the mask goes from 7 to 15.
        // Growth stops at 12 bits, and mNext stops at 4096.
        if ((mNext & mMask) == 0 && mNext < 4096) {
            ++mSize;
            mMask += mNext;
        }
    }
}

// Clear and end codes go through Code, so they are packed at the current width and update the
// table state.
void GifCodeWriter::Clear() { Code(1 << mMin); }
void GifCodeWriter::End() { Code((1 << mMin) + 1); }

const Bytes& GifCodeWriter::Data()
{
    // A last partial byte is flushed with zero high bits.
    if (mBitCount > 0) {
        mOut.push_back(uint8_t(mBits));
        mBits = 0;
        mBitCount = 0;
    }
    return mOut;
}

// Standard LZW over the indices. The dictionary maps (string code, next index) to a new code; the
// longest known string is extended until the pair is unknown, then that string's code is written
// and the pair is added.
Bytes GifCompress(int minCodeSize, const Bytes& indices)
{
    GifCodeWriter writer(minCodeSize);
    const int clear = 1 << minCodeSize;
    std::map<std::pair<int, int>, int> dict;
    int next = clear + 2;
    writer.Clear();
    // Empty input still gives a valid stream: a clear code followed by the end code.
    if (indices.empty()) {
        writer.End();
        return writer.Data();
    }
    int w = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        int k = indices[i];
        auto it = dict.find({w, k});
        if (it != dict.end()) {
            // For example, the indices 0 0 0 with min 2 write 0 and add (0,0) = 6, then extend to
            // 6. Code 6 is written at the end.
            w = it->second;
            continue;
        }
        writer.Code(w);
        dict[{w, k}] = next++;
        w = k;
        // Once entry 4094 is reached, a clear resets this dictionary and, through the clear code,
        // the reader's table as well.
        if (next >= 4094) {
            writer.Clear();
            dict.clear();
            next = clear + 2;
        }
    }
    writer.Code(w);
    writer.End();
    return writer.Data();
}

namespace {
// Low byte first, as GIF stores 16-bit values.
void AppendLe16(Bytes& out, int v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Gives the bits value for which 2 << bits is at least the entry count; GIF stores a table of
// 2^(bits + 1) entries. For example, 4 entries give 1 and 64 give 5, while 0 to 2 entries give 0.
int TableBits(size_t entries)
{
    int bits = 0;
    while ((2u << bits) < entries)
        ++bits;
    return bits;
}
void AppendTable(Bytes& out, const std::vector<uint32_t>& table)
{
    // Pads the table with black up to that power of two, writing 3 bytes per entry in R, G, B
    // order.
    for (size_t i = 0; i < (2u << TableBits(table.size())); ++i) {
        uint32_t c = i < table.size() ? table[i] : 0;
        out.push_back(uint8_t(c >> 16));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
}
}  // namespace

Bytes MakeGif(const SGifSpec& spec)
{
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    AppendLe16(out, spec.width);
    AppendLe16(out, spec.height);
    // Byte 10 is the table flag and size, followed by background index 0 and aspect 0. With a
    // 4-entry global table the 13-byte header is followed by 12 table bytes, so extras start at
    // byte 25.
    out.push_back(spec.globalPalette.empty() ? 0 : uint8_t(0x80 | TableBits(spec.globalPalette.size())));
    out.push_back(0);
    out.push_back(0);
    if (!spec.globalPalette.empty())
        AppendTable(out, spec.globalPalette);
    if (spec.transparent >= 0)
        out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(spec.transparent), 0});
    out.push_back(0x2C);
    AppendLe16(out, 0);
    AppendLe16(out, 0);
    AppendLe16(out, spec.width);
    AppendLe16(out, spec.height);
    // Bit 0x40 of the image descriptor marks interlacing, and 0x80 with the size bits marks a
    // local table.
    uint8_t packed = spec.interlaced ? 0x40 : 0;
    if (!spec.localPalette.empty())
        packed |= uint8_t(0x80 | TableBits(spec.localPalette.size()));
    out.push_back(packed);
    if (!spec.localPalette.empty())
        AppendTable(out, spec.localPalette);
    out.push_back(uint8_t(spec.minCodeSize));
    // The code stream is cut into length-prefixed sub-blocks of at most 255 bytes. For example,
    // 600 bytes become blocks of 255, 255 and 90.
    for (size_t i = 0; i < spec.lzw.size(); i += 255) {
        size_t n = std::min<size_t>(255, spec.lzw.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), spec.lzw.begin() + long(i), spec.lzw.begin() + long(i + n));
    }
    out.push_back(0);
    // A zero-length block ends the image data and 0x3B is the trailer.
    out.push_back(0x3B);
    return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // False if the file could not be opened or the write failed.
    return bool(f);
}

}  // namespace ImageTest
