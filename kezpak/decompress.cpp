// Compressed archive files: the packed block is read once and decoded with raw LZMA on demand.
#include <lzma.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kezpak/pak.h"
#include "platform/file_search.h"
#include "space/foundation/base/log.h"

namespace KezPak {
namespace {

// The stream's invariants hold in every build: a broken one stops the program with the C
// runtime's assertion text instead of handing out wrong bytes.
[[noreturn]] void AssertionFailed(const char* condition, int line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed: %s, file kezpak/decompress.cpp, line %d\n", condition, line);
    std::abort();
}
#define KEZPAK_ASSERT(condition, text, line) ((condition) ? (void)0 : AssertionFailed(text, line))

struct LzmaEnd {
    void operator()(lzma_stream* s) const
    {
        lzma_end(s);
        delete s;
    }
};

// The decoder holder: the packed block (5 property bytes, then the raw LZMA data) and the decoder
// reading it.
struct SDecoder {
    std::vector<uint8_t> Block;
    std::unique_ptr<lzma_stream, LzmaEnd> Stream;
    bool Failed = false;
};

// Why liblzma refuses a block's first property byte (pb * 5 + lp) * 9 + lc, or "" when it does not.
std::string PropertiesProblem(uint8_t byte)
{
    if (byte >= 9 * 5 * 5)
        return ": invalid LZMA properties byte " + std::to_string(byte);
    const uint32_t lc = byte % 9, lp = byte / 9 % 5, pb = byte / 45;
    if (lc + lp <= kLzmaMaxLcPlusLp)
        return "";
    return ": LZMA properties lc=" + std::to_string(lc) + " lp=" + std::to_string(lp) + " pb=" + std::to_string(pb) +
           " (lc + lp above " + std::to_string(kLzmaMaxLcPlusLp) + " is not supported)";
}

// Sets up raw LZMA1 decoding of block with a known unpacked size; an end marker right at that size
// is accepted as well. False for invalid properties, with why set when the properties say why.
bool CreateDecoder(SDecoder& decoder, uint32_t unpackedSize, std::string& why)
{
    lzma_filter filter{};
    filter.id = LZMA_FILTER_LZMA1;
    if (decoder.Block.size() < kLzmaPropertiesSize)
        return false;
    if (lzma_properties_decode(&filter, nullptr, decoder.Block.data(), kLzmaPropertiesSize) != LZMA_OK) {
        why = PropertiesProblem(decoder.Block[0]);
        return false;
    }
    std::unique_ptr<lzma_options_lzma, decltype(&std::free)> options(static_cast<lzma_options_lzma*>(filter.options),
                                                                    &std::free);
    // A dictionary larger than the whole output is never used; capping it keeps a damaged size
    // field from asking for gigabytes.
    options->dict_size = std::clamp<uint32_t>(options->dict_size, LZMA_DICT_SIZE_MIN,
                                              std::max<uint32_t>(unpackedSize, LZMA_DICT_SIZE_MIN));
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = unpackedSize;
    options->ext_size_high = 0;
    lzma_filter filters[2]{};
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    filters[0].options = options.get();
    filters[1].id = LZMA_VLI_UNKNOWN;

    decoder.Stream.reset(new lzma_stream(LZMA_STREAM_INIT));
    if (lzma_raw_decoder(decoder.Stream.get(), filters) != LZMA_OK)
        return false;
    decoder.Stream->next_in = decoder.Block.data() + kLzmaPropertiesSize;
    decoder.Stream->avail_in = decoder.Block.size() - kLzmaPropertiesSize;
    return true;
}

class SCompStream : public Stream::IStream {
public:
    SCompStream(FILE* file, uint32_t dataOffset, uint32_t unpackedSize)
        : mDataOffset(dataOffset), mSize(unpackedSize), mFile(file)
    {
    }

    uint32_t Read(void* buffer, uint32_t count) override
    {
        if (!mDecomp && !Start())
            return 0;
        if (mDecomp->Failed)
            return 0;
        const uint32_t n = std::min(count, mSize - std::min(mPosition, mSize));
        if (n == 0)
            return 0;
        lzma_stream& s = *mDecomp->Stream;
        s.next_out = static_cast<uint8_t*>(buffer);
        s.avail_out = n;
        while (s.avail_out > 0) {
            const lzma_ret ret = lzma_code(&s, LZMA_FINISH);
            if (ret == LZMA_STREAM_END)
                break;
            if (ret != LZMA_OK) {
                return Fail();
            }
        }
        const uint32_t produced = n - static_cast<uint32_t>(s.avail_out);
        if (produced < n)  // the data ended before the unpacked size
            return Fail();
        mPosition += produced;
        return produced;
    }
    uint32_t Tell() override { return mPosition; }
    // Only measuring is possible: before the first read, to the start or to the end.
    void Seek(int32_t offset, int origin) override
    {
        KEZPAK_ASSERT(!mDecomp, "!Decomp", 156);
        KEZPAK_ASSERT(offset == 0 && (origin == SEEK_SET || origin == SEEK_END || origin == SEEK_CUR),
                      "(org == SEEK_SET && ofs == 0) || (org == SEEK_END && ofs == 0) || (org == SEEK_CUR && ofs == 0)",
                      157);
        if (origin == SEEK_SET)
            mPosition = 0;
        else if (origin == SEEK_END)
            mPosition = mSize;
    }
    bool Eof() override { return mPosition == mSize; }
    uint32_t Size() override { return mSize; }

private:
    bool Start()
    {
        mDecomp = std::make_unique<SDecoder>();
        std::string why;
        uint8_t length[4];
        bool ok = Platform::ReadFileAt(mFile, mDataOffset, length, 4) == 4;
        if (ok) {
            mDecomp->Block.resize(ReadLittleU32(length));
            ok = Platform::ReadFileAt(mFile, static_cast<uint64_t>(mDataOffset) + 4, mDecomp->Block.data(),
                                      mDecomp->Block.size()) == mDecomp->Block.size() &&
                 CreateDecoder(*mDecomp, mSize, why);
        }
        if (!ok)
            Fail(why);
        return ok;
    }

    uint32_t Fail(const std::string& why = "")
    {
        if (!mDecomp->Failed)
            LogError("Cannot decompress PAK file data%s\n", why.c_str());
        mDecomp->Failed = true;
        return 0;
    }

    uint32_t mDataOffset;
    uint32_t mSize;
    uint32_t mPosition = 0;
    FILE* mFile;
    std::unique_ptr<SDecoder> mDecomp;
};

}  // namespace

Stream::StreamPtr CreateCompStream(FILE* file, uint32_t dataOffset, uint32_t unpackedSize)
{
    return std::make_unique<SCompStream>(file, dataOffset, unpackedSize);
}

}  // namespace KezPak
