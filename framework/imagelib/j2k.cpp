// JPEG-2000 code streams (".j2k") and JP2 files (".jp2") decoded from memory through OpenJPEG.
#include "framework/imagelib/image_codecs.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ImageLib {

namespace {

// The whole file in memory, read by OpenJPEG through the stream callbacks.
struct SMemoryStream {
    const uint8_t* mData;
    size_t mSize;
    size_t mPos;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* s = static_cast<SMemoryStream*>(user);
    if (s->mPos >= s->mSize)
        return OPJ_SIZE_T(-1);  // OpenJPEG's end-of-stream value
    size_t n = std::min(count, s->mSize - s->mPos);
    std::memcpy(buffer, s->mData + s->mPos, n);
    s->mPos += n;
    return n;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<SMemoryStream*>(user);
    if (count < 0) {
        size_t back = std::min(size_t(-count), s->mPos);
        s->mPos -= back;
        return -OPJ_OFF_T(back);
    }
    if (size_t(count) > s->mSize - s->mPos)
        return -1;  // past the end: OpenJPEG's failure value
    s->mPos += size_t(count);
    return count;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T pos, void* user)
{
    auto* s = static_cast<SMemoryStream*>(user);
    if (pos < 0 || size_t(pos) > s->mSize)
        return OPJ_FALSE;
    s->mPos = size_t(pos);
    return OPJ_TRUE;
}

void KeepError(const char* message, void* user)
{
    auto* text = static_cast<std::string*>(user);
    if (text->empty()) {
        *text = message;
        while (!text->empty() && (text->back() == '\n' || text->back() == '\r'))
            text->pop_back();
    }
}

void IgnoreMessage(const char*, void*) {}

// Owners of OpenJPEG's handles.
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

const uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
const uint8_t kCodeStreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};  // SOC then SIZ

// Which channel each component fills: red, green and blue from the first three colour components, grey
// into all three for one- and two-component pictures; the alpha-flagged component (else the fourth, or
// the second of two) becomes alpha.
enum EChannel { EC_Red, EC_Green, EC_Blue, EC_Alpha, EC_Grey, EC_None };

std::vector<EChannel> ChannelsOf(const opj_image_t& img)
{
    const int count = int(img.numcomps);
    int alpha = -1;
    for (int i = 0; i < count && alpha < 0; ++i)
        if (img.comps[i].alpha)
            alpha = i;
    if (alpha < 0 && (count == 4 || count == 2))
        alpha = count - 1;
    std::vector<EChannel> channels(size_t(count), EC_None);
    int colour = 0;
    for (int i = 0; i < count; ++i) {
        if (i == alpha)
            channels[size_t(i)] = EC_Alpha;
        else if (count <= 2)
            channels[size_t(i)] = colour++ == 0 ? EC_Grey : EC_None;
        else if (colour < 3)
            channels[size_t(i)] = EChannel(EC_Red + colour++);
    }
    return channels;
}

// The picture spans every component's grid: origin plus step times size, in reference-grid pixels.
void PictureSize(const opj_image_t& img, int64_t& width, int64_t& height)
{
    width = 0;
    height = 0;
    for (OPJ_UINT32 c = 0; c < img.numcomps; ++c) {
        const opj_image_comp_t& comp = img.comps[c];
        width = std::max(width, int64_t(comp.x0) * comp.dx + int64_t(comp.dx) * comp.w);
        height = std::max(height, int64_t(comp.y0) * comp.dy + int64_t(comp.dy) * comp.h);
    }
}

// Checks the component count and precisions and the picture size; "" when the picture can be read.
std::string CheckComponents(const opj_image_t& img)
{
    if (img.numcomps < 1 || img.numcomps > 4)
        return std::to_string(img.numcomps) + " components (1 to 4 are read)";
    for (OPJ_UINT32 c = 0; c < img.numcomps; ++c) {
        const opj_image_comp_t& comp = img.comps[c];
        if (comp.prec < 1 || comp.prec > 8)
            return "component " + std::to_string(c) + " has " + std::to_string(comp.prec) +
                   " bits (at most 8 are read)";
        if (comp.dx == 0 || comp.dy == 0)
            return "component " + std::to_string(c) + " has no sampling step";
    }
    return {};
}


// Big-endian fields of the code stream's headers.
uint32_t ReadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// OpenJPEG allocates the coding parameters of every tile while it reads the header, before the
// picture size can be checked: a header of a few bytes naming tens of thousands of tiles keeps it
// busy for minutes. The SIZ segment is read here first; "" when its size and tiling may be decoded.
constexpr uint64_t kMaxTiles = 4096;
constexpr uint64_t kMaxPixelsPerByte = 64 * 64;
constexpr uint64_t kAlwaysReadPixels = 2048 * 2048;

std::string CheckSizeSegment(const std::vector<uint8_t>& data, bool jp2, const std::string& name,
                             const SDecodeLimits& limits, bool& sizeRefused)
{
    size_t pos = 0;
    if (jp2) {
        // Top-level boxes up to the code stream box "jp2c".
        for (;;) {
            if (data.size() - pos < 8)
                return "no code stream box";
            uint64_t length = ReadBE32(&data[pos]);
            const bool isCodeStream = std::memcmp(&data[pos + 4], "jp2c", 4) == 0;
            size_t header = 8;
            if (length == 1) {
                if (data.size() - pos < 16)
                    return "no code stream box";
                length = uint64_t(ReadBE32(&data[pos + 8])) << 32 | ReadBE32(&data[pos + 12]);
                header = 16;
            }
            if (isCodeStream) {
                pos += header;
                break;
            }
            if (length == 0 || length < header || length > data.size() - pos)
                return "no code stream box";
            pos += size_t(length);
        }
    }
    // SOC, then SIZ: marker, length, Rsiz, then eight 32-bit fields.
    if (data.size() - pos < 4 + 2 + 2 + 8 * 4 || data[pos] != 0xFF || data[pos + 1] != 0x4F ||
        data[pos + 2] != 0xFF || data[pos + 3] != 0x51)
        return "no size segment after the start of the code stream";
    const uint8_t* siz = &data[pos + 8];
    const uint64_t xsiz = ReadBE32(siz), ysiz = ReadBE32(siz + 4);
    const uint64_t xosiz = ReadBE32(siz + 8), yosiz = ReadBE32(siz + 12);
    const uint64_t xtsiz = ReadBE32(siz + 16), ytsiz = ReadBE32(siz + 20);
    const uint64_t xtosiz = ReadBE32(siz + 24), ytosiz = ReadBE32(siz + 28);
    if (xosiz >= xsiz || yosiz >= ysiz || xtsiz == 0 || ytsiz == 0 || xtosiz > xosiz || ytosiz > yosiz)
        return "invalid picture or tile size";
    if (!CheckPictureSize("JPEG-2000", name, int64_t(xsiz - xosiz), int64_t(ysiz - yosiz), limits)) {
        sizeRefused = true;  // already logged
        return "picture too large";
    }
    const uint64_t tiles = ((xsiz - xtosiz + xtsiz - 1) / xtsiz) * ((ysiz - ytosiz + ytsiz - 1) / ytsiz);
    if (tiles > kMaxTiles)
        return std::to_string(tiles) + " tiles (at most " + std::to_string(kMaxTiles) + " are read)";
    // The decoder fills what a code stream leaves out, so a file of a few bytes can name a picture of hundreds
    // of megabytes. A byte of a real file describes far less than a 64 x 64 code block of samples; beyond
    // that (and beyond a picture of 2048 x 2048, always read) the size is refused before it is allocated.
    const uint64_t pixels = (xsiz - xosiz) * (ysiz - yosiz);
    if (pixels > std::max<uint64_t>(kAlwaysReadPixels, uint64_t(data.size()) * kMaxPixelsPerByte))
        return "picture size " + std::to_string(xsiz - xosiz) + " x " + std::to_string(ysiz - yosiz) +
               " larger than the data describe";
    return {};
}
}  // namespace

std::unique_ptr<Image> DecodeJPEG2000(Stream::IStream& src, const std::string& name, const SDecodeLimits& limits)
{
    const uint32_t size = src.Size() - std::min(src.Size(), src.Tell());
    std::vector<uint8_t> data(size);
    if (src.Read(data.data(), size) != size) {
        LogReadError("JPEG-2000", name, "short read");
        return nullptr;
    }
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    if (size >= sizeof(kJp2Signature) && std::memcmp(data.data(), kJp2Signature, sizeof(kJp2Signature)) == 0)
        format = OPJ_CODEC_JP2;
    else if (size >= sizeof(kCodeStreamStart) &&
             std::memcmp(data.data(), kCodeStreamStart, sizeof(kCodeStreamStart)) == 0)
        format = OPJ_CODEC_J2K;
    if (format == OPJ_CODEC_UNKNOWN) {
        LogReadError("JPEG-2000", name, "neither a JP2 file nor a JPEG-2000 code stream");
        return nullptr;
    }

    bool sizeRefused = false;
    const std::string tiling = CheckSizeSegment(data, format == OPJ_CODEC_JP2, name, limits, sizeRefused);
    if (!tiling.empty()) {
        if (!sizeRefused)
            LogReadError("JPEG-2000", name, tiling);
        return nullptr;
    }

    std::string error;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
    SMemoryStream memory{data.data(), data.size(), 0};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(64 * 1024, OPJ_TRUE));
    if (!codec || !stream) {
        LogReadError("JPEG-2000", name, "cannot create the decoder");
        return nullptr;
    }
    opj_set_error_handler(codec.get(), KeepError, &error);
    opj_set_warning_handler(codec.get(), IgnoreMessage, nullptr);
    opj_set_info_handler(codec.get(), IgnoreMessage, nullptr);
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    opj_stream_set_user_data_length(stream.get(), data.size());
    opj_stream_set_read_function(stream.get(), StreamRead);
    opj_stream_set_skip_function(stream.get(), StreamSkip);
    opj_stream_set_seek_function(stream.get(), StreamSeek);

    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    opj_image_t* rawImage = nullptr;
    bool ok = opj_setup_decoder(codec.get(), &params) && opj_read_header(stream.get(), codec.get(), &rawImage);
    std::unique_ptr<opj_image_t, ImageDeleter> img(rawImage);
    if (!ok || !img) {
        LogReadError("JPEG-2000", name, error.empty() ? "cannot read the header" : error);
        return nullptr;
    }
    // Components and size are checked from the header, before anything of the picture's size is allocated.
    int64_t width = 0;
    int64_t height = 0;
    std::string refusal = CheckComponents(*img);
    if (!refusal.empty()) {
        LogReadError("JPEG-2000", name, refusal);
        return nullptr;
    }
    PictureSize(*img, width, height);
    if (!CheckPictureSize("JPEG-2000", name, width, height, limits))
        return nullptr;
    if (!opj_decode(codec.get(), stream.get(), img.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        LogReadError("JPEG-2000", name, error.empty() ? "cannot decode the picture" : error);
        return nullptr;
    }
    refusal = CheckComponents(*img);
    for (OPJ_UINT32 c = 0; refusal.empty() && c < img->numcomps; ++c)
        if (!img->comps[c].data)
            refusal = "component " + std::to_string(c) + " was not decoded";
    if (!refusal.empty()) {
        LogReadError("JPEG-2000", name, refusal);
        return nullptr;
    }
    PictureSize(*img, width, height);
    if (!CheckPictureSize("JPEG-2000", name, width, height, limits))
        return nullptr;

    auto image = std::make_unique<Image>(int(width), int(height));
    uint32_t* bits = image->GetBits();
    const std::vector<EChannel> channels = ChannelsOf(*img);
    bool hasAlpha = false;
    for (OPJ_UINT32 c = 0; c < img->numcomps; ++c) {
        const opj_image_comp_t& comp = img->comps[c];
        const EChannel channel = channels[c];
        if (channel == EC_None)
            continue;
        hasAlpha |= channel == EC_Alpha;
        // Samples are brought to 8 bits; signed ones are offset to 0..255 first.
        uint32_t scale = 0;  // the 8-bit sample times this gives the channel bits
        switch (channel) {
        case EC_Red: scale = 0x10000; break;
        case EC_Green: scale = 0x100; break;
        case EC_Blue: scale = 0x1; break;
        case EC_Alpha: scale = 0x1000000; break;
        case EC_Grey: scale = 0x010101; break;
        case EC_None: break;
        }
        const int shift = 8 - int(comp.prec);
        const uint32_t mask = (1u << comp.prec) - 1;
        const int32_t offset = comp.sgnd ? int32_t(1) << (comp.prec - 1) : 0;
        for (OPJ_UINT32 row = 0; row < comp.h; ++row) {
            const int64_t top = int64_t(comp.y0) * comp.dy + int64_t(row) * comp.dy;
            for (OPJ_UINT32 col = 0; col < comp.w; ++col) {
                const int32_t v = comp.data[size_t(row) * comp.w + col];
                const uint32_t sample = (((uint32_t(v) + uint32_t(offset)) & mask) << shift) * scale;
                const int64_t left = int64_t(comp.x0) * comp.dx + int64_t(col) * comp.dx;
                for (int64_t y = top; y < std::min(top + comp.dy, height); ++y)
                    for (int64_t x = left; x < std::min(left + comp.dx, width); ++x)
                        bits[y * width + x] |= sample;
            }
        }
    }
    if (!hasAlpha)
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
            bits[i] |= 0xFF000000u;
    return image;
}

}  // namespace ImageLib
