// sndconv: decodes a sound or music file through the game's own readers (WAV, Sun AU, Ogg Vorbis, MP3, or a
// tracker module rendered for a number of seconds) and writes it as a 16-bit PCM WAV.
#include "framework/sound/music_decoders.h"
#include "framework/sound/sound_files.h"
#include "framework/sound/sound_formats.h"
#include "platform/audio_mixer.h"
#include "space/foundation/base/memory_stream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Used when --seconds is not given. main accepts values above 0 and up to 3600.
constexpr double kDefaultModuleSeconds = 30.0;

// The extensions of the formats read as sound effects, as ".wav, .mp3, ...".
std::string EffectExtensions()
{
    // Only formats with an effect reader are listed, joined by ", ".
    std::string list;
    for (const SoundFormats::SFormat& format : SoundFormats::All())
        if (format.mReadEffect)
            list += std::string(list.empty() ? "" : ", ") + "." + format.mExtension;
    return list;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: sndconv [--seconds N] <input> <output.wav>\n"
                 "  Decodes <input> through the game's readers, chosen by its extension: %s;\n"
                 "  any other name is a tracker module, rendered at 44100 Hz stereo for N seconds (default %g)\n"
                 "  or to its end. Writes 16-bit PCM at the decoded rate and channel count.\n"
                 "  Exit code 0 on success, 1 when the output cannot be written, 2 on bad usage or input.\n",
                 EffectExtensions().c_str(), kDefaultModuleSeconds);
    // Returns 2, the bad-usage code, so callers can return it directly.
    return 2;
}

struct SDecoded {
    uint32_t mChannels = 0;
    uint32_t mRate = 0;
    std::vector<int16_t> mSamples;  // interleaved
};

// A sound effect's reader over the file's bytes; false when the reader refuses them.
bool DecodeEffect(SoundFormats::EffectReader reader, const std::vector<uint8_t>& bytes, const std::string& name,
                  SDecoded& out)
{
    // A fresh mixer is created on each call and handed to the reader.
    const std::shared_ptr<Platform::AudioMixer> mixer = Platform::AudioMixer::Create();
    const SoundFiles::BufferPtr buffer =
        reader(std::make_unique<Stream::MemoryStream>(bytes.data(), bytes.size()), mixer, name);
    if (!buffer)
        return false;
    const Platform::SWaveFormat& format = buffer->GetFormat();
    out.mChannels = format.mChannels;
    out.mRate = format.mSamplesPerSec;
    const uint8_t* data = buffer->Bytes();
    const uint32_t size = buffer->GetSize();
    // Any width other than 8 bits is read as 16-bit little-endian, and an odd trailing byte is
    // dropped.
    if (format.mBitsPerSample == 8) {
        // Unsigned 8-bit samples centred on 128 become the same level in 16 bits.
        for (uint32_t i = 0; i < size; ++i)
            out.mSamples.push_back(int16_t((int(data[i]) - 128) * 256));
    } else {
        for (uint32_t i = 0; i + 1 < size; i += 2)
            out.mSamples.push_back(int16_t(uint16_t(data[i] | data[i + 1] << 8)));
    }
    return true;
}

// A module rendered by the music player's decoder for up to `seconds`.
bool RenderModule(std::vector<uint8_t> bytes, const std::string& name, double seconds, SDecoded& out)
{
    MusicDecoders::DecoderPtr decoder = MusicDecoders::OpenModule(std::move(bytes), name);
    if (!decoder)
        return false;
    out.mChannels = 2;
    out.mRate = Platform::kMixRate;
    // For example, 1.5 s at 44100 Hz is 66150 frames, read 4096 at a time.
    const uint64_t frames = uint64_t(seconds * Platform::kMixRate);
    int16_t piece[4096 * 2];
    for (uint64_t done = 0; done < frames;) {
        const uint32_t want = uint32_t(std::min<uint64_t>(4096, frames - done));
        const uint32_t got = decoder->Read(piece, want);
        out.mSamples.insert(out.mSamples.end(), piece, piece + size_t(got) * 2);
        done += got;
        // A short read means the tune ended, so the output can be shorter than asked. A decoder
        // that yields nothing still counts as success, with an empty sound.
        if (got < want)
            break;
    }
    return true;
}

void PutU16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}

void PutU32(std::string& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

bool WriteWav(const std::string& path, const SDecoded& sound)
{
    // Each frame takes 2 bytes per channel. Stereo at 44100 Hz gives 4-byte blocks and 176400
    // bytes/s; the 44-byte header matches what check_sndconv reads.
    const uint32_t block = sound.mChannels * 2;
    const uint32_t data = uint32_t(sound.mSamples.size() * 2);
    std::string bytes = "RIFF";
    PutU32(bytes, data + 36);
    bytes += "WAVEfmt ";
    PutU32(bytes, 16);
    PutU16(bytes, 1);
    PutU16(bytes, sound.mChannels);
    PutU32(bytes, sound.mRate);
    PutU32(bytes, sound.mRate * block);
    PutU16(bytes, block);
    PutU16(bytes, 16);
    bytes += "data";
    PutU32(bytes, data);
    for (int16_t s : sound.mSamples)
        PutU16(bytes, uint16_t(s));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();
    // The stream is closed before its state is checked, so a failed flush also counts. The partial
    // file is removed, and main then exits with 1.
    if (!file) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = kDefaultModuleSeconds;
    int first = 1;
    // --seconds is recognised only as the first argument.
    if (argc > 2 && std::strcmp(argv[1], "--seconds") == 0) {
        char* end = nullptr;
        seconds = std::strtod(argv[2], &end);
        // This rejects an empty number, trailing characters, zero, negative values, NaN (through
        // !(seconds > 0.0)), and values above 3600.
        if (end == argv[2] || *end != '\0' || !(seconds > 0.0) || seconds > 3600.0)
            return Usage();
        first = 3;
    }
    if (argc - first != 2)
        return Usage();
    const std::string input = argv[first];
    const std::string output = argv[first + 1];

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "sndconv: cannot open '%s'\n", input.c_str());
        return 2;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string ext = SoundFormats::Extension(input);
    const SoundFormats::SFormat* format = SoundFormats::WithExtension(ext);
    SDecoded sound;
    // An unknown extension, or a format without an effect reader, goes down the module path, which
    // uses the --seconds value.
    const bool effect = format && format->mReadEffect;
    const bool read = effect ? DecodeEffect(format->mReadEffect, bytes, input, sound)
                             : RenderModule(std::move(bytes), input, seconds, sound);
    if (!read) {
        // The error is one line naming the input and the way it was read.
        std::fprintf(stderr, "sndconv: cannot read '%s' as %s\n", input.c_str(),
                     effect ? ("a ." + ext + " file").c_str() : "a tracker module");
        return 2;
    }
    if (!WriteWav(output, sound)) {
        std::fprintf(stderr, "sndconv: cannot write '%s'\n", output.c_str());
        return 1;
    }
    // This summary goes to standard output; errors go to standard error.
    std::printf("%s: %u channel(s), %u Hz, %zu frames\n", input.c_str(), sound.mChannels, sound.mRate,
                sound.mSamples.size() / sound.mChannels);
    return 0;
}
