// MP3 files for the tests, encoded from a known signal with LAME, and libmpg123's own decoding of a file as
// the reference the game's readers are held to.
#pragma once

#include <lame/lame.h>
#include <mpg123.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SoundTest {

// `frames` interleaved frames of a 440 Hz sine (the right channel at 660 Hz) at a third of full scale.
inline std::vector<int16_t> Tone(uint32_t channels, uint32_t rate, uint32_t frames)
{
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            samples.push_back(int16_t(std::lround(10000.0 * std::sin(2.0 * M_PI * (440.0 + 220.0 * c) * i / rate))));
    return samples;
}

// The samples encoded as a constant 128 kbit/s MP3 with the LAME header, so that a decoder that reads it
// trims the encoder's delay and padding and gives back as many frames as went in.
inline std::string EncodeMp3(uint32_t channels, uint32_t rate, const std::vector<int16_t>& samples)
{
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    lame_set_num_channels(lame.get(), int(channels));
    lame_set_in_samplerate(lame.get(), int(rate));
    lame_set_out_samplerate(lame.get(), int(rate));
    lame_set_mode(lame.get(), channels == 1 ? MONO : STEREO);
    lame_set_brate(lame.get(), 128);
    lame_set_quality(lame.get(), 5);
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0)
        return {};
    const int frames = int(samples.size() / channels);
    std::vector<unsigned char> out(size_t(frames) * 5 / 4 + 7200 + 16384);
    std::vector<int16_t> left(static_cast<size_t>(frames));
    std::vector<int16_t> right(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        left[size_t(i)] = samples[size_t(i) * channels];
        right[size_t(i)] = samples[size_t(i) * channels + channels - 1];
    }
    int used = lame_encode_buffer(lame.get(), left.data(), right.data(), frames, out.data(), int(out.size()));
    if (used < 0)
        return {};
    const int flushed = lame_encode_flush(lame.get(), out.data() + used, int(out.size()) - used);
    if (flushed < 0)
        return {};
    used += flushed;
    // The header frame at the start was written empty; now that the lengths are known, it is filled in.
    std::vector<unsigned char> tag(4096);
    const size_t tagBytes = lame_get_lametag_frame(lame.get(), tag.data(), tag.size());
    if (tagBytes > 0 && tagBytes <= size_t(used))
        std::copy(tag.begin(), tag.begin() + long(tagBytes), out.begin());
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(used));
}

struct SDecoded {
    long mRate = 0;
    int mChannels = 0;
    std::vector<int16_t> mSamples;  // interleaved
};

// The file decoded by libmpg123 straight from memory, 16-bit at its own rate; no samples when it fails.
inline SDecoded DecodeMp3WithLibrary(const std::string& file)
{
    SDecoded decoded;
    mpg123_init();
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, nullptr), mpg123_delete);
    if (!mh)
        return decoded;
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(mh.get());
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh.get()) != MPG123_OK)
        return decoded;
    std::vector<unsigned char> piece(65536);
    size_t done = 0;
    int result = mpg123_decode(mh.get(), reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                               piece.data(), piece.size(), &done);
    for (;;) {
        if (result == MPG123_NEW_FORMAT) {
            int encoding = 0;
            mpg123_getformat(mh.get(), &decoded.mRate, &decoded.mChannels, &encoding);
        }
        const auto* s = reinterpret_cast<const int16_t*>(piece.data());
        decoded.mSamples.insert(decoded.mSamples.end(), s, s + done / 2);
        if (result == MPG123_ERR || result == MPG123_DONE || (result == MPG123_NEED_MORE && done == 0))
            break;
        result = mpg123_decode(mh.get(), nullptr, 0, piece.data(), piece.size(), &done);
    }
    return decoded;
}

}  // namespace SoundTest
