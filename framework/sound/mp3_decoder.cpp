// MP3 decoding through libmpg123, reading the file's bytes from memory through replaced I/O callbacks.
#include "framework/sound/mp3_decoder.h"

#include "platform/audio_mixer.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Mp3 {

// The file's bytes and the read position the library's callbacks move.
struct Decoder::SInput {
    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
};

// Owns the library handle.
struct Decoder::SHandle {
    mpg123_handle* mHandle = nullptr;
    ~SHandle()
    {
        if (mHandle) {
            mpg123_close(mHandle);
            mpg123_delete(mHandle);
        }
    }
};

namespace {

mpg123_ssize_t ReadHook(void* handle, void* buffer, size_t bytes)
{
    auto* in = static_cast<Decoder::SInput*>(handle);
    const size_t count = std::min(bytes, in->mBytes.size() - in->mPosition);
    if (count > 0)
        std::memcpy(buffer, in->mBytes.data() + in->mPosition, count);
    in->mPosition += count;
    return static_cast<mpg123_ssize_t>(count);
}

off_t SeekHook(void* handle, off_t offset, int whence)
{
    auto* in = static_cast<Decoder::SInput*>(handle);
    const int64_t size = int64_t(in->mBytes.size());
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(in->mPosition) : size;
    const int64_t target = base + int64_t(offset);
    if (target < 0 || target > size)
        return -1;
    in->mPosition = size_t(target);
    return off_t(target);
}

}  // namespace

std::unique_ptr<Decoder> Decoder::Open(std::vector<uint8_t> bytes, std::string& why)
{
    // Since 1.27 the library sets itself up on first use; older ones need this once.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });

    std::unique_ptr<Decoder> decoder(new Decoder);
    decoder->mInput = std::make_unique<SInput>();
    decoder->mInput->mBytes = std::move(bytes);
    decoder->mHandle = std::make_unique<SHandle>();
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        why = mpg123_plain_strerror(err);
        return nullptr;
    }
    decoder->mHandle->mHandle = mh;
    // No messages of the library's own on standard error: a refused file is logged by the caller.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // 16-bit samples at the file's own rate and channel count: no resampling, no mixing down.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_replace_reader_handle(mh, ReadHook, SeekHook, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, decoder->mInput.get()) != MPG123_OK ||
        mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) {
        why = "not an MPEG audio stream";
        return nullptr;
    }
    if (channels < 1 || channels > 2 || encoding != MPG123_ENC_SIGNED_16 || rate < long(Platform::kFrequencyMin) ||
        rate > long(Platform::kFrequencyMax)) {
        why = "unplayable channels or rate";
        return nullptr;
    }
    decoder->mRate = uint32_t(rate);
    decoder->mChannels = uint32_t(channels);
    return decoder;
}

Decoder::~Decoder() = default;

uint32_t Decoder::Read(int16_t* out, uint32_t frames)
{
    mpg123_handle* mh = mHandle->mHandle;
    const size_t frameBytes = size_t(mChannels) * 2;
    size_t filled = 0;  // bytes
    const size_t wanted = size_t(frames) * frameBytes;
    while (filled < wanted && mError.empty()) {
        size_t done = 0;
        const int result =
            mpg123_read(mh, reinterpret_cast<unsigned char*>(out) + filled, wanted - filled, &done);
        filled += done;
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            // One stream, one format: a part in another format is the end of what plays.
            if (uint32_t(rate) != mRate || uint32_t(channels) != mChannels)
                mError = "the format changes within the stream";
            continue;
        }
        if (result == MPG123_DONE)
            break;
        if (result != MPG123_OK) {
            mError = mpg123_strerror(mh);
            break;
        }
        if (done == 0)
            break;  // no progress: nothing more comes
    }
    // The library hands out whole sample frames; a stray byte would be dropped.
    return uint32_t(filled / frameBytes);
}

bool Decoder::SeekFrame(uint64_t frame, uint64_t& reached)
{
    mpg123_handle* mh = mHandle->mHandle;
    const off_t length = mpg123_length(mh);
    off_t target = off_t(std::min<uint64_t>(frame, uint64_t(INT64_MAX / 2)));
    if (length >= 0)
        target = std::min(target, length);
    const off_t at = mpg123_seek(mh, target, SEEK_SET);
    if (at < 0)
        return false;
    reached = uint64_t(at);
    mError.clear();
    return true;
}

}  // namespace Mp3
