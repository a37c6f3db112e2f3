// Readers and measures of the generated sounds and music.
#include "audio_check.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace GameDataTest {

namespace {

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// The decoder's read callbacks over a byte vector.
struct SMemory {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};
size_t MemRead(void* out, size_t size, size_t count, void* source)
{
    auto* m = static_cast<SMemory*>(source);
    const size_t want = size * count, left = m->bytes->size() - m->pos, n = std::min(want, left);
    std::memcpy(out, m->bytes->data() + m->pos, n);
    m->pos += n;
    return size ? n / size : 0;
}

struct OggFileCloser {
    void operator()(OggVorbis_File* f) const
    {
        ov_clear(f);
        delete f;
    }
};

}  // namespace

bool ReadWav(const std::vector<uint8_t>& bytes, SPcm& pcm, std::string& error)
{
    pcm = {};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = Le(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (size > bytes.size() - body) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            if (size < 16 || Le(bytes, body, 2) != 1 || Le(bytes, body + 14, 2) != 16) {
                error = "not 16-bit PCM";
                return false;
            }
            pcm.channels = static_cast<int>(Le(bytes, body + 2, 2));
            pcm.rate = static_cast<int>(Le(bytes, body + 4, 4));
            if (pcm.channels < 1 || pcm.channels > 8 || pcm.rate < 1) {
                error = "bad channel count or rate";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data before format";
                return false;
            }
            for (size_t i = 0; i + 1 < size; i += 2)
                pcm.samples.push_back(static_cast<int16_t>(Le(bytes, body + i, 2)));
            return true;
        }
        at = body + size + (size & 1);
    }
    error = "no data chunk";
    return false;
}

bool DecodeVorbis(const std::vector<uint8_t>& bytes, SPcm& pcm, std::string& error)
{
    pcm = {};
    SMemory memory{&bytes, 0};
    const ov_callbacks callbacks = {MemRead, nullptr, nullptr, nullptr};
    std::unique_ptr<OggVorbis_File, OggFileCloser> file(new OggVorbis_File());
    if (ov_open_callbacks(&memory, file.get(), nullptr, 0, callbacks) != 0) {
        delete file.release();
        error = "not an Ogg Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(file.get(), -1);
    pcm.rate = static_cast<int>(info->rate);
    pcm.channels = info->channels;
    const ogg_int64_t total = ov_pcm_total(file.get(), -1);
    if (total > 0 && total < (int64_t{1} << 28))
        pcm.samples.reserve(static_cast<size_t>(total) * pcm.channels);
    char buffer[8192];
    int section = 0;
    for (;;) {
        const long n = ov_read(file.get(), buffer, sizeof buffer, &section);
        if (n == 0)
            break;
        if (n < 0) {
            error = "decoding error";
            return false;
        }
        // The decoder writes 16-bit samples in host order.
        const size_t have = pcm.samples.size();
        pcm.samples.resize(have + static_cast<size_t>(n) / 2);
        std::memcpy(pcm.samples.data() + have, buffer, static_cast<size_t>(n) / 2 * 2);
    }
    return true;
}

double PeakDb(const SPcm& pcm)
{
    int peak = 0;
    for (int16_t s : pcm.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak ? 20.0 * std::log10(peak / 32768.0) : -std::numeric_limits<double>::infinity();
}

double DcOffset(const SPcm& pcm, int channel)
{
    double sum = 0;
    for (size_t i = channel; i < pcm.samples.size(); i += pcm.channels)
        sum += pcm.samples[i];
    return pcm.Frames() ? sum / pcm.Frames() / 32768.0 : 0.0;
}

double LoopJoinRatio(const SPcm& pcm, int channel)
{
    const size_t frames = pcm.Frames();
    if (frames < 2)
        return 0;
    std::vector<int> steps;
    for (size_t f = 1; f < frames; ++f)
        steps.push_back(std::abs(pcm.samples[f * pcm.channels + channel] - pcm.samples[(f - 1) * pcm.channels + channel]));
    const size_t at = steps.size() * 999 / 1000;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at), steps.end());
    const int typical = std::max(1, steps[at]);
    const int join = std::abs(pcm.samples[channel] - pcm.samples[(frames - 1) * pcm.channels + channel]);
    return static_cast<double>(join) / typical;
}

}  // namespace GameDataTest
