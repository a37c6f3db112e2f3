// Checks sndconv end to end: one file per format, made here, goes through the tool, and the WAV it writes is
// held to a reference made outside the game's readers (the encoder's input, or libvorbisfile, libmpg123 and
// libopenmpt decoding the file directly). Run as: check_sndconv <sndconv> <work folder>.
#include "sound/mp3_fixtures.h"
#include "sound/music_fixtures.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Set once by main before RUN_ALL_TESTS. gTool is the tool's path. gWork is the folder where every
// test writes its inputs and where Convert puts the outputs and the captured standard error.
std::string gTool;
fs::path gWork;

// If the file cannot be opened, the stream yields no characters and the result is empty. Convert
// relies on this: a missing output becomes an empty string, which then fails the header check.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Le16 keeps only the low 16 bits, low byte first. Le32 writes the low half and then the high
// half, so 0x12345678 becomes 78 56 34 12. Be32 writes the most significant byte first, as the AU
// header needs.
std::string Le16(uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Be32(uint32_t v) { return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)}; }

// The format fields stay 0 and mSamples stays empty when the output is missing or is not laid out
// as Convert expects. mExit stays -1 when the tool did not exit normally.
struct SResult {
    int mExit = -1;
    std::string mErrors;   // standard error
    uint32_t mChannels = 0;
    uint32_t mRate = 0;
    uint32_t mBits = 0;
    std::vector<int16_t> mSamples;
};

// Runs the tool on the input and reads the WAV it wrote (16-bit PCM, "fmt " then "data", as it writes them).
SResult Convert(const std::string& input, const std::string& extraArgs = "")
{
    SResult r;
    // The output is named after the input's file name, so "noise.mp3" gives "noise.mp3.out.wav".
    // The unreadable-file test checks that this exact name does not exist.
    const fs::path output = gWork / (fs::path(input).filename().string() + ".out.wav");
    const fs::path errors = gWork / "stderr.txt";
    // Removing it first means an output left by an earlier run cannot pass for this one.
    fs::remove(output);
    // Paths are single-quoted for the shell. extraArgs is not quoted, so "--seconds 1.5" reaches
    // the tool as two arguments. Standard output is discarded. Standard error goes to stderr.txt,
    // which each run overwrites.
    const std::string command = "'" + gTool + "' " + extraArgs + " '" + input + "' '" + output.string() + "' >/dev/null 2>'" +
                                errors.string() + "'";
    const int status = std::system(command.c_str());
    // A run killed by a signal has no exit code and is recorded as -1.
    r.mExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.mErrors = ReadFile(errors);
    const std::string wav = ReadFile(output);
    // Only one fixed layout is read: "fmt " of 16 bytes at offset 12, "data" at offset 36, samples
    // from offset 44. Anything else returns with no samples, and the tests' comparisons then fail.
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 8, "WAVEfmt ") != 0 ||
        wav.compare(36, 4, "data") != 0)
        return r;
    auto u16 = [&](size_t at) { return uint32_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // A format tag of 1 means integer PCM.
    if (u16(20) != 1)
        return r;
    // These are the standard WAV header offsets: channels at 22, rate at 24, bits per sample at
    // 34, data size at 40.
    r.mChannels = u16(22);
    r.mRate = u32(24);
    r.mBits = u16(34);
    const uint32_t data = u32(40);
    // The declared data size must match the bytes after the header. This is a non-fatal check, so
    // decoding continues after it.
    EXPECT_EQ(data, wav.size() - 44) << input;
    // Reads whole 16-bit pairs; an odd trailing byte is dropped.
    for (size_t at = 44; at + 1 < wav.size(); at += 2)
        r.mSamples.push_back(int16_t(u16(at)));
    return r;
}

// Only the common prefix is compared, so a length mismatch goes unnoticed here. That is why the
// tests check sizes separately.
int MaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Root of the mean squared difference, relative to the root of the mean square of the reference.
double RelativeError(const std::vector<int16_t>& got, const std::vector<int16_t>& reference)
{
    double error = 0, power = 0;
    for (size_t i = 0; i < std::min(got.size(), reference.size()); ++i) {
        const double d = double(got[i]) - reference[i];
        error += d * d;
        power += double(reference[i]) * reference[i];
    }
    return power > 0 ? std::sqrt(error / power) : 1.0;
}

// An Ogg Vorbis file of the samples through libvorbisenc at quality 0.6.
std::string EncodeOgg(uint32_t channels, uint32_t rate, const std::vector<int16_t>& samples)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // On failure the result is empty. The test then writes an empty file, and its reference decode
    // has nothing to compare.
    if (vorbis_encode_init_vbr(&info, long(channels), long(rate), 0.6f) != 0)
        return {};
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::string out;
    ogg_page page;
    auto writePages = [&](bool flush) {
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
        }
    };
    ogg_packet header, commentPacket, codebook;
    // The three header packets go in first and are flushed, so the audio packets start on a fresh
    // page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebook);
    writePages(true);
    // A trailing partial frame, fewer samples than channels, is ignored.
    const size_t frames = samples.size() / channels;
    // Feeds 1024 frames per pass. For 22050 frames that is 21 full pieces and one of 546, then a
    // pass with n = 0.
    for (size_t at = 0;; at += 1024) {
        // After the last piece, a piece of none ends the stream.
        const size_t n = at < frames ? std::min<size_t>(1024, frames - at) : 0;
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The analysis buffer is one array per channel. Interleaved input is split by channel
            // and scaled by 1/32768 to [-1, 1).
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (uint32_t c = 0; c < channels; ++c)
                    buffer[c][i] = float(samples[(at + i) * channels + c]) / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(n));
        }
        // Drains each block that is ready: analysis, then bitrate management, then its packets
        // into pages. pageout only emits pages that are full.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                writePages(false);
            }
        }
        // The loop ends only after the end-of-stream pass, so the blocks that pass releases are
        // encoded too.
        if (n == 0)
            break;
    }
    // Emits the last, partly filled page.
    writePages(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// libvorbisfile's decoding of a file on disk, 16-bit little-endian.
std::vector<int16_t> DecodeOggWithLibvorbis(const fs::path& path)
{
    std::vector<int16_t> samples;
    OggVorbis_File file;
    // If the file cannot be opened, the result is empty, and the Ogg test's size assertion stops
    // it.
    if (ov_fopen(path.c_str(), &file) != 0)
        return samples;
    char piece[8192];
    int section = 0;
    // Asks for little-endian, 2-byte, signed samples. ov_read returns a byte count: 0 at the end,
    // negative for a hole in the data, which is skipped.
    for (long got; (got = ov_read(&file, piece, sizeof piece, 0, 2, 1, &section)) != 0;) {
        if (got < 0)
            continue;
        const auto* s = reinterpret_cast<const int16_t*>(piece);
        // The byte count halved is the number of 16-bit samples.
        samples.insert(samples.end(), s, s + got / 2);
    }
    ov_clear(&file);
    return samples;
}

// libopenmpt's own rendering of a module at 44100 Hz stereo, played once, for up to `seconds`.
std::vector<int16_t> RenderWithLibopenmpt(const std::string& module, double seconds)
{
    std::vector<int16_t> samples;
    // Logging is silenced and errors are ignored; an unreadable module gives null and an empty
    // result.
    openmpt_module* m = openmpt_module_create_from_memory2(module.data(), module.size(), openmpt_log_func_silent,
                                                           nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                                           nullptr, nullptr);
    if (!m)
        return samples;
    // A repeat count of 0 plays the tune once, so reads return 0 at its end instead of looping.
    openmpt_module_set_repeat_count(m, 0);
    // For example, 1.5 s gives 66150 frames.
    const size_t frames = size_t(seconds * 44100);
    int16_t piece[1024 * 2];
    for (size_t done = 0; done < frames;) {
        // The call returns frames; each frame is 2 interleaved samples.
        const size_t got = openmpt_module_read_interleaved_stereo(m, 44100, std::min<size_t>(1024, frames - done), piece);
        if (got == 0)
            break;
        samples.insert(samples.end(), piece, piece + got * 2);
        done += got;
    }
    openmpt_module_destroy(m);
    return samples;
}

TEST(Sndconv, WavIsWrittenAsItsSamplesIn16Bits)
{
    // 8-bit mono at 11025 Hz: the tool writes the same levels in 16 bits.
    std::vector<int16_t> reference;
    std::string pcm;
    for (int i = 0; i < 5000; ++i) {
        // An amplitude of 100 keeps each byte between 28 and 228. The reference is the same level
        // in 16 bits: 228 becomes 100 × 256 = 25600.
        const uint8_t b = uint8_t(128 + std::lround(100 * std::sin(i * 0.05)));
        pcm += char(b);
        reference.push_back(int16_t((b - 128) * 256));
    }
    // The header declares a RIFF size of 36 + data, a 16-byte fmt chunk, PCM, mono, 11025 Hz,
    // 11025 bytes/s, 1-byte blocks and 8 bits, followed by the data chunk.
    const std::string wav = "RIFF" + Le32(36 + uint32_t(pcm.size())) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(1) +
                            Le32(11025) + Le32(11025) + Le16(1) + Le16(8) + "data" + Le32(uint32_t(pcm.size())) + pcm;
    WriteFile(gWork / "tone.wav", wav);
    const SResult r = Convert((gWork / "tone.wav").string());
    ASSERT_EQ(r.mExit, 0) << r.mErrors;
    EXPECT_EQ(r.mChannels, 1u);
    EXPECT_EQ(r.mRate, 11025u);
    EXPECT_EQ(r.mBits, 16u);
    EXPECT_EQ(r.mSamples, reference);
}

TEST(Sndconv, AuLinearSamplesKeepTheirLevels)
{
    // Sun's 8-bit linear encoding (2), signed, stereo at 8000 Hz.
    std::vector<int16_t> reference;
    std::string data;
    for (int i = 0; i < 3000; ++i) {
        // Even and odd samples use different frequencies, so the two interleaved channels differ
        // and a swap or mix-up would show.
        const int8_t s = int8_t(std::lround(90 * std::sin(i * 0.03 * (1 + i % 2))));
        data += char(s);
        reference.push_back(int16_t(s * 256));
    }
    // The AU header is big-endian: magic, header size 24, data size, encoding 2, rate 8000,
    // channels 2.
    const std::string au = ".snd" + Be32(24) + Be32(uint32_t(data.size())) + Be32(2) + Be32(8000) + Be32(2) + data;
    WriteFile(gWork / "tone.au", au);
    const SResult r = Convert((gWork / "tone.au").string());
    ASSERT_EQ(r.mExit, 0) << r.mErrors;
    EXPECT_EQ(r.mChannels, 2u);
    EXPECT_EQ(r.mRate, 8000u);
    EXPECT_EQ(r.mSamples, reference);
}

TEST(Sndconv, OggVorbisMatchesLibvorbisWithinTheFixedPointDecodersRounding)
{
    const std::vector<int16_t> input = SoundTest::Tone(2, 22050, 22050);
    // Encoded with the same channel count and rate the test then expects from the tool.
    WriteFile(gWork / "tone.ogg", EncodeOgg(2, 22050, input));
    const std::vector<int16_t> reference = DecodeOggWithLibvorbis(gWork / "tone.ogg");
    // This holds the encode-and-decode round trip to the input's length, so the tool's size check
    // below is meaningful.
    ASSERT_EQ(reference.size(), input.size());
    const SResult r = Convert((gWork / "tone.ogg").string());
    ASSERT_EQ(r.mExit, 0) << r.mErrors;
    EXPECT_EQ(r.mChannels, 2u);
    EXPECT_EQ(r.mRate, 22050u);
    EXPECT_EQ(r.mSamples.size(), reference.size());
    // The game's decoder works in fixed point, the reference in floating point: they differ by rounding
    // only, a few steps of 32768.
    EXPECT_LE(MaxDifference(r.mSamples, reference), 8);
    // And both are near the encoder's input (quality 0.6 keeps a pure tone within 5 %).
    EXPECT_LT(RelativeError(r.mSamples, input), 0.05);
}

TEST(Sndconv, Mp3MatchesLibmpg123AndTheEncodersInput)
{
    const std::vector<int16_t> input = SoundTest::Tone(1, 44100, 44100);
    const std::string mp3 = SoundTest::EncodeMp3(1, 44100, input);
    WriteFile(gWork / "tone.mp3", mp3);
    const SoundTest::SDecoded reference = SoundTest::DecodeMp3WithLibrary(mp3);
    const SResult r = Convert((gWork / "tone.mp3").string());
    ASSERT_EQ(r.mExit, 0) << r.mErrors;
    EXPECT_EQ(r.mChannels, 1u);
    EXPECT_EQ(r.mRate, 44100u);
    // Unlike the Ogg check, this requires sample-for-sample identity with the library's decoding.
    EXPECT_EQ(r.mSamples, reference.mSamples);
    EXPECT_EQ(r.mSamples.size(), input.size());
    // 128 kbit/s keeps a pure tone within 5 % of the input.
    EXPECT_LT(RelativeError(r.mSamples, input), 0.05);
}

TEST(Sndconv, ModuleRendersLikeLibopenmptForTheSecondsAsked)
{
    const std::string module = SoundTest::Mod(64);
    WriteFile(gWork / "tune.mod", module);
    const SResult r = Convert((gWork / "tune.mod").string(), "--seconds 1.5");
    ASSERT_EQ(r.mExit, 0) << r.mErrors;
    EXPECT_EQ(r.mChannels, 2u);
    EXPECT_EQ(r.mRate, 44100u);
    // 1.5 s at 44100 Hz is 66150 frames × 2 channels = 132300 samples. The tool stops early at the
    // tune's end, so this also requires the tune to last that long.
    EXPECT_EQ(r.mSamples.size(), size_t(1.5 * 44100) * 2);
    const std::vector<int16_t> reference = RenderWithLibopenmpt(module, 1.5);
    EXPECT_EQ(r.mSamples.size(), reference.size());
    // The player dithers its 16-bit output, and the dither follows how many frames each call asks for: a few
    // steps of 32768 either way, far below the tune.
    EXPECT_LE(MaxDifference(r.mSamples, reference), 4);
    // A bound on the overall deviation, not just on the worst single sample.
    EXPECT_LT(RelativeError(r.mSamples, reference), 0.001);
    ASSERT_FALSE(r.mSamples.empty());
    // The peak check keeps output that is nearly silent from passing both comparisons.
    EXPECT_GT(*std::max_element(r.mSamples.begin(), r.mSamples.end()), 1000) << "the tune is heard";
}

TEST(Sndconv, UnreadableFilesExitWithTwoAndOneLine)
{
    // Bytes of 'x' form no valid stream. missing.wav is never written, which covers the path where
    // the tool cannot open its input.
    WriteFile(gWork / "noise.mp3", std::string(4000, 'x'));
    WriteFile(gWork / "noise.ogg", std::string(4000, 'x'));
    WriteFile(gWork / "noise.it", std::string(600, 'x'));
    for (const char* name : {"noise.mp3", "noise.ogg", "noise.it", "missing.wav"}) {
        const SResult r = Convert((gWork / name).string());
        EXPECT_EQ(r.mExit, 2) << name;
        // Exactly one newline means one line of error text.
        EXPECT_EQ(std::count(r.mErrors.begin(), r.mErrors.end(), '\n'), 1) << name << ": " << r.mErrors;
        EXPECT_NE(r.mErrors.find(name), std::string::npos) << r.mErrors;
        // A failed read must leave no output file behind.
        EXPECT_FALSE(fs::exists(gWork / (std::string(name) + ".out.wav"))) << name;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // InitGoogleTest runs first and removes its own flags, so argc then counts only the two paths.
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_sndconv <sndconv> <work folder>\n");
        return 2;
    }
    gTool = argv[1];
    gWork = argv[2];
    // The work folder is emptied and recreated on each run, so no file from an earlier run is
    // seen.
    fs::remove_all(gWork);
    fs::create_directories(gWork);
    return RUN_ALL_TESTS();
}
