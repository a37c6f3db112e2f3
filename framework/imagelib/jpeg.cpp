// JPEG files through libjpeg: colour and grey files read into 0xAARRGGBB pixels, files written at quality 80.
#include "framework/imagelib/image_codecs.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace ImageLib {

namespace {

constexpr size_t kSourceBufferSize = 4096;  // bytes read from the file per refill

// libjpeg's standard error manager, except that a fatal error keeps its message and jumps back to the
// reader or writer instead of ending the process.
struct SJpegError {
    jpeg_error_mgr mMgr;
    jmp_buf mJump;
    char mMessage[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<SJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->mMessage);
    longjmp(err->mJump, 1);
}

// Warnings (corrupt data, a premature end) are not errors: the picture decodes as far as it goes.
void JpegQuietMessage(j_common_ptr) {}

void InitError(SJpegError& err)
{
    jpeg_std_error(&err.mMgr);
    err.mMgr.error_exit = JpegErrorExit;
    err.mMgr.output_message = JpegQuietMessage;
    err.mMessage[0] = 0;
}

// The data source: refills a 4096-byte buffer from the byte source.
struct SJpegSource {
    jpeg_source_mgr mMgr;
    Stream::IStream* mSource;
    JOCTET* mBuffer;
    bool mStartOfFile;
};

void SourceInit(j_decompress_ptr cinfo)
{
    reinterpret_cast<SJpegSource*>(cinfo->src)->mStartOfFile = true;
}

boolean SourceFill(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<SJpegSource*>(cinfo->src);
    size_t got = src->mSource->Read(src->mBuffer, kSourceBufferSize);
    if (got == 0) {
        if (src->mStartOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A truncated file ends with an inserted end-of-image marker; what is missing decodes as grey.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->mBuffer[0] = 0xFF;
        src->mBuffer[1] = JPEG_EOI;
        got = 2;
    }
    src->mMgr.next_input_byte = src->mBuffer;
    src->mMgr.bytes_in_buffer = got;
    src->mStartOfFile = false;
    return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<SJpegSource*>(cinfo->src);
    if (count <= 0)
        return;
    while (count > long(src->mMgr.bytes_in_buffer)) {
        count -= long(src->mMgr.bytes_in_buffer);
        SourceFill(cinfo);
    }
    src->mMgr.next_input_byte += count;
    src->mMgr.bytes_in_buffer -= size_t(count);
}

void SourceTerm(j_decompress_ptr) {}

// Owns the decompressor and destroys it on every exit.
struct JpegDecompressor {
    jpeg_decompress_struct mInfo{};
    bool mCreated = false;
    ~JpegDecompressor()
    {
        if (mCreated)
            jpeg_destroy_decompress(&mInfo);
    }
};

struct JpegCompressor {
    jpeg_compress_struct mInfo{};
    bool mCreated = false;
    ~JpegCompressor()
    {
        if (mCreated)
            jpeg_destroy_compress(&mInfo);
    }
};

// The libjpeg calls between setjmp and the end of the decoding; only plain locals live here, since a
// fatal libjpeg error jumps back over this frame.
bool DecodeJpegRows(JpegDecompressor& dec, SJpegError& err, Stream::IStream& source, std::unique_ptr<Image>& image,
                    std::vector<JSAMPLE>& row, std::string& refusal, const std::string& name,
                    const SDecodeLimits& limits)
{
    jpeg_decompress_struct* cinfo = &dec.mInfo;
    if (setjmp(err.mJump))
        return false;
    jpeg_create_decompress(cinfo);
    dec.mCreated = true;

    auto* src = static_cast<SJpegSource*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(SJpegSource)));
    src->mBuffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                    JPOOL_PERMANENT, kSourceBufferSize));
    src->mSource = &source;
    src->mStartOfFile = true;
    src->mMgr.init_source = SourceInit;
    src->mMgr.fill_input_buffer = SourceFill;
    src->mMgr.skip_input_data = SourceSkip;
    src->mMgr.resync_to_restart = jpeg_resync_to_restart;
    src->mMgr.term_source = SourceTerm;
    src->mMgr.bytes_in_buffer = 0;
    src->mMgr.next_input_byte = nullptr;
    cinfo->src = &src->mMgr;

    jpeg_read_header(cinfo, TRUE);
    // Four-component files (CMYK, YCCK) would need an ink model to become RGB: refused.
    if (cinfo->num_components != 1 && cinfo->num_components != 3) {
        refusal = std::to_string(cinfo->num_components) + " colour components (CMYK and YCCK are not read)";
        return false;
    }
    // A whole picture codes every 8 x 8 block of each component in at least one bit, and libjpeg fills what a
    // cut file lacks with grey: a file of a few bytes naming a huge picture is refused before the picture's
    // memory is asked for. The component with the fewest blocks (a subsampled chroma one) sets the bound.
    uint64_t fewestBlocks = UINT64_MAX;
    for (int c = 0; c < cinfo->num_components; ++c)
        fewestBlocks = std::min<uint64_t>(fewestBlocks, uint64_t(cinfo->comp_info[c].width_in_blocks) *
                                                            cinfo->comp_info[c].height_in_blocks);
    if (fewestBlocks > uint64_t(source.Size()) * 8) {
        refusal = "picture size " + std::to_string(cinfo->image_width) + " x " + std::to_string(cinfo->image_height) +
                  " larger than the data describe";
        return false;
    }
    jpeg_calc_output_dimensions(cinfo);
    if (!CheckPictureSize("JPEG", name, cinfo->output_width, cinfo->output_height, limits))
        return false;
    jpeg_start_decompress(cinfo);
    const int components = cinfo->output_components;
    if (components != 1 && components != 3) {
        refusal = std::to_string(components) + " output components";
        return false;
    }

    const JDIMENSION width = cinfo->output_width;
    image = std::make_unique<Image>(int(width), int(cinfo->output_height));
    row.resize(size_t(width) * size_t(components));
    while (cinfo->output_scanline < cinfo->output_height) {
        uint32_t* dst = image->GetBits() + size_t(cinfo->output_scanline) * width;
        JSAMPROW rowPtr = row.data();
        if (jpeg_read_scanlines(cinfo, &rowPtr, 1) != 1)
            break;
        const JSAMPLE* p = row.data();
        if (components == 1) {
            for (JDIMENSION x = 0; x < width; ++x)
                dst[x] = 0xFF000000u | (uint32_t(p[x]) * 0x010101u);
        } else {
            for (JDIMENSION x = 0; x < width; ++x, p += 3)
                dst[x] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

bool EncodeJpegRows(JpegCompressor& enc, SJpegError& err, FILE* file, const Image& image,
                    std::vector<JSAMPLE>& row)
{
    jpeg_compress_struct* cinfo = &enc.mInfo;
    if (setjmp(err.mJump))
        return false;
    jpeg_create_compress(cinfo);
    enc.mCreated = true;
    jpeg_stdio_dest(cinfo, file);
    cinfo->image_width = JDIMENSION(image.mWidth);
    cinfo->image_height = JDIMENSION(image.mHeight);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    // The standard luminance and chrominance tables scaled to 40 per cent (quality 80).
    jpeg_set_linear_quality(cinfo, jpeg_quality_scaling(80), TRUE);
    jpeg_start_compress(cinfo, TRUE);
    row.resize(size_t(image.mWidth) * 3);
    while (cinfo->next_scanline < cinfo->image_height) {
        const uint32_t* src = image.GetBits() + size_t(cinfo->next_scanline) * size_t(image.mWidth);
        for (int x = 0; x < image.mWidth; ++x) {
            row[size_t(x) * 3 + 0] = JSAMPLE(src[x] >> 16);
            row[size_t(x) * 3 + 1] = JSAMPLE(src[x] >> 8);
            row[size_t(x) * 3 + 2] = JSAMPLE(src[x]);
        }
        JSAMPROW rowPtr = row.data();
        jpeg_write_scanlines(cinfo, &rowPtr, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

std::unique_ptr<Image> DecodeJPEG(Stream::IStream& src, const std::string& name, const SDecodeLimits& limits)
{
    SJpegError err;
    JpegDecompressor dec;
    InitError(err);
    dec.mInfo.err = &err.mMgr;
    std::unique_ptr<Image> image;
    std::vector<JSAMPLE> row;
    std::string refusal;
    if (!DecodeJpegRows(dec, err, src, image, row, refusal, name, limits)) {
        if (!refusal.empty())
            LogReadError("JPEG", name, refusal);
        else if (err.mMessage[0])
            LogReadError("JPEG", name, err.mMessage);
        return nullptr;
    }
    return image;
}

bool WriteJPEGImage(const std::string& fileName, const Image& image)
{
    if (image.mWidth <= 0 || image.mHeight <= 0 || image.mWidth > JPEG_MAX_DIMENSION ||
        image.mHeight > JPEG_MAX_DIMENSION) {
        LogWriteError("JPEG", fileName,
                      "size " + std::to_string(image.mWidth) + " x " + std::to_string(image.mHeight) +
                          " does not fit the format");
        return false;
    }
    OutputFile file("JPEG", fileName);
    if (!file)
        return false;
    SJpegError err;
    JpegCompressor enc;
    InitError(err);
    enc.mInfo.err = &err.mMgr;
    std::vector<JSAMPLE> row;
    if (!EncodeJpegRows(enc, err, file.Get(), image, row)) {
        file.Fail(err.mMessage);
        return false;
    }
    return file.Commit();
}

}  // namespace ImageLib
