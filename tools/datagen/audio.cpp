// Sound and music generator: short synthesised effects as 16-bit PCM WAV, and looping tracks (pad, bass,
// arpeggio, drums over a chord progression) encoded as Ogg Vorbis.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "space/foundation/lua_config.h"
#include "tools/datagen/datagen.h"

namespace DataGen {

namespace {

constexpr int kRate = 44100;  // samples a second
constexpr double kTwoPi = 6.283185307179586;

// A fixed noise source: the same hiss on every run.
struct SNoise {
    uint32_t state;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples)
{
    std::vector<uint8_t> out;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    PutTag(out, "RIFF");
    PutLe(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, kRate, 4);
    PutLe(out, kRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    PutTag(out, "data");
    PutLe(out, dataBytes, 4);
    for (float s : samples)
        PutLe(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))), 2);
    return out;
}

// Scales to the peak (dBFS) after removing any offset, so the result has no DC and peaks exactly there.
void Normalise(std::vector<float>& samples, double peakDb)
{
    double mean = 0;
    for (float s : samples)
        mean += s;
    mean /= std::max<size_t>(1, samples.size());
    float peak = 0;
    for (float& s : samples) {
        s = static_cast<float>(s - mean);
        peak = std::max(peak, std::fabs(s));
    }
    if (peak <= 0)
        return;
    const float gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& s : samples)
        s *= gain;
}

// A loop: whole cycles of Freq mixed (Mix, 0..1) with whole cycles of FreqEnd under a swell of Wobble whole
// cycles, both rounded to fit Duration. Its last sample is the silent start of the next cycle, so it joins
// itself without a seam and both ends are silent.
std::vector<float> MakeLoop(LuaConfig& cfg, double duration, double f0, double f1)
{
    const size_t n = static_cast<size_t>(duration * kRate);
    const double seconds = static_cast<double>(n) / kRate;
    const double k0 = std::max(1.0, std::round(f0 * seconds)), k1 = std::max(1.0, std::round(f1 * seconds));
    const double wobble = std::round(cfg.GetFloat("Wobble", 2)), mix = cfg.GetFloat("Mix", 0.3f);
    std::vector<float> samples(n + 1);
    for (size_t i = 0; i <= n; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(n);
        const double swell = 0.8 + 0.2 * std::cos(kTwoPi * wobble * u);
        samples[i] = static_cast<float>(((1.0 - mix) * std::sin(kTwoPi * k0 * u) + mix * std::sin(kTwoPi * k1 * u)) * swell);
    }
    Normalise(samples, cfg.GetFloat("PeakDb", -3.0f));
    return samples;
}

// One effect: an oscillator sweeping from Freq to FreqEnd, mixed with noise, under an attack-decay
// envelope whose ends are exactly zero, then a short fade so the first and last samples are silence.
bool MakeSound(LuaConfig& cfg, const std::string& out)
{
    const std::string name = cfg.GetString("Name", "");
    const double duration = cfg.GetFloat("Duration", 0.1f);
    const double f0 = cfg.GetFloat("Freq", 800), f1 = cfg.GetFloat("FreqEnd", static_cast<float>(f0));
    const double noise = cfg.GetFloat("Noise", 0), attack = cfg.GetFloat("Attack", 0.003f);
    const std::string wave = cfg.GetString("Wave", "sine");
    // "swell" rises from silence and falls back to it over the whole sound: a hum that loops without a click.
    const bool swell = cfg.GetString("Envelope", "") == "swell";
    if (name.empty() || duration <= 0.005 || duration > 5 || attack <= 0 || attack >= duration) {
        std::fprintf(stderr, "datagen: sound '%s': needs Name, Duration 0.005..5 s, 0 < Attack < Duration\n",
                     name.c_str());
        return false;
    }
    if (cfg.GetBool("Loop", false))
        return WriteFileIfChanged(out + "/" + name + ".wav", EncodeWav(MakeLoop(cfg, duration, f0, f1)));
    const size_t n = static_cast<size_t>(duration * kRate);
    std::vector<float> samples(n);
    SNoise hiss{static_cast<uint32_t>(cfg.GetInt("Seed", 7))};
    double phase = 0, low = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate, u = t / duration;
        const double f = f0 * std::pow(f1 / f0, u);  // exponential sweep: even in pitch
        phase += f / kRate;
        double osc = std::sin(kTwoPi * phase);
        if (wave == "triangle")
            osc = 2.0 * std::fabs(2.0 * (phase - std::floor(phase + 0.5))) - 1.0;
        low += (hiss.Next() - low) * 0.35;  // softened noise
        const double env = swell      ? std::sin(kTwoPi * 0.5 * u)
                           : t < attack ? t / attack
                                        : std::pow(1.0 - (t - attack) / (duration - attack), 2.0);
        samples[i] = static_cast<float>(((1.0 - noise) * osc + noise * low) * env);
    }
    Normalise(samples, cfg.GetFloat("PeakDb", -3.0f));
    // Normalising removed the offset; the ends are faded again (2 ms) so both are exactly silent.
    const size_t fade = std::min<size_t>(n / 4, kRate / 500);
    for (size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / fade;
        samples[i] *= g;
        samples[n - 1 - i] *= g;
    }
    return WriteFileIfChanged(out + "/" + name + ".wav", EncodeWav(samples));
}

// A looping stereo track: every note is written modulo the loop length, so tails that run past the end
// come back in at the start and the last sample joins the first without a seam.
class Loop {
public:
    explicit Loop(size_t length) : mLeft(length), mRight(length) {}
    size_t Length() const { return mLeft.size(); }
    void Add(size_t at, float value, float pan)  // pan -1 left .. 1 right
    {
        const size_t i = at % mLeft.size();
        mLeft[i] += value * (1.0f - pan) * 0.5f;
        mRight[i] += value * (1.0f + pan) * 0.5f;
    }
    std::vector<float> mLeft, mRight;
};

struct STrack {
    std::string name;
    int bpm = 100, bars = 12, root = 45, seed = 1;
    bool driving = false;
    std::vector<int> chords;  // scale degrees 1..7, one per bar, repeated
    bool minor = true;
};

int ScaleNote(const STrack& t, int degree)  // degree from 0, may exceed 6 (next octave)
{
    static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
    const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    const int step = degree - octave * 7;
    return t.root + 12 * octave + (t.minor ? kMinor : kMajor)[step];
}

// A note of a few sine partials under an attack / exponential decay envelope.
void Note(Loop& loop, size_t start, double seconds, double hz, float level, float pan, double attack,
          double decay, int partials, double detune)
{
    const size_t n = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
        env *= std::min(1.0, (seconds - t) / 0.02);  // 20 ms release at the note's end
        double v = 0;
        for (int p = 1; p <= partials; ++p)
            v += std::sin(kTwoPi * hz * p * (1.0 + detune * (p - 1)) * t) / (p * p * 0.6 + 0.4);
        loop.Add(start + i, static_cast<float>(v * env * level), pan);
    }
}

void Drums(Loop& loop, size_t beat, SNoise& noise)
{
    const size_t beats = loop.Length() / beat;
    for (size_t b = 0; b < beats; ++b) {
        // Kick on every beat: a sine falling from 110 to 45 Hz.
        double phase = 0;
        for (size_t i = 0; i < static_cast<size_t>(0.25 * kRate); ++i) {
            const double s = static_cast<double>(i) / kRate;
            phase += (45.0 + 65.0 * std::exp(-s * 30.0)) / kRate;
            loop.Add(b * beat + i, static_cast<float>(std::sin(kTwoPi * phase) * std::exp(-s * 12.0) * 0.55), 0);
        }
        // Hats on the off eighths, snare on beats 2 and 4.
        const size_t off = b * beat + beat / 2;
        float prev = 0;
        for (size_t i = 0; i < static_cast<size_t>(0.05 * kRate); ++i) {
            const float v = noise.Next();
            const float hp = v - prev;  // first difference: bright
            prev = v;
            loop.Add(off + i, hp * static_cast<float>(std::exp(-static_cast<double>(i) / kRate * 80.0) * 0.08), 0.3f);
        }
        if (b % 2 == 1)
            for (size_t i = 0; i < static_cast<size_t>(0.18 * kRate); ++i) {
                const double s = static_cast<double>(i) / kRate;
                loop.Add(b * beat + i,
                         static_cast<float>((noise.Next() * 0.6 + std::sin(kTwoPi * 190 * s) * 0.4) * std::exp(-s * 22.0) * 0.22),
                         -0.1f);
            }
    }
}

std::vector<float> RenderTrack(const STrack& t)
{
    const size_t beat = static_cast<size_t>(kRate) * 60 / t.bpm;
    Loop loop(beat * 4 * t.bars);
    SNoise noise{static_cast<uint32_t>(t.seed)};
    const double beatSec = static_cast<double>(beat) / kRate;
    for (int bar = 0; bar < t.bars; ++bar) {
        const int degree = t.chords[bar % t.chords.size()] - 1;
        const size_t barStart = beat * 4 * bar;
        // Pad: the triad held over the bar, soft attack, a long tail that rings into the next bar.
        for (int k = 0; k < 3; ++k)
            Note(loop, barStart, beatSec * 5, MidiToHz(ScaleNote(t, degree + 2 * k) + 12), 0.07f, -0.4f + 0.4f * k,
                 beatSec * 1.2, beatSec * 3, 4, 0.002);
        // Bass: the root, on every eighth when driving, on beats 1 and 3 when calm.
        const int bassNotes = t.driving ? 8 : 2;
        for (int i = 0; i < bassNotes; ++i)
            Note(loop, barStart + beat * 4 * i / bassNotes, beatSec * 4 / bassNotes * 0.9,
                 MidiToHz(ScaleNote(t, degree) - 12), 0.28f, 0, 0.005, t.driving ? 0.12 : 0.6, 3, 0);
        // Arpeggio: chord tones up and down, sixteenths when driving, eighths when calm.
        const int steps = t.driving ? 16 : 8;
        static const int kPattern[8] = {0, 2, 4, 7, 9, 7, 4, 2};
        for (int i = 0; i < steps; ++i) {
            const int tone = kPattern[(i + bar) % 8];
            Note(loop, barStart + beat * 4 * i / steps, beatSec * 4 / steps * 1.8,
                 MidiToHz(ScaleNote(t, degree + tone) + 12), t.driving ? 0.1f : 0.09f, (i % 2) ? 0.5f : -0.5f, 0.004,
                 t.driving ? 0.09 : 0.25, 3, 0);
        }
    }
    if (t.driving)
        Drums(loop, beat, noise);
    // The encoder sees silence before the first sample and after the last, and its error is largest
    // where the signal steps out of it. The loop therefore starts at its quietest moment within the beat
    // before bar 1 (the loop is periodic, so any start plays the same music), where that error is smallest.
    const size_t n = loop.Length(), window = 256;
    size_t start = 0;
    double quietest = 1e30;
    for (size_t at = n - beat; at < n; at += 16) {
        double energy = 0;
        for (size_t k = 0; k < window; ++k) {
            const size_t i = (at + n - window / 2 + k) % n;
            energy += loop.mLeft[i] * loop.mLeft[i] + loop.mRight[i] * loop.mRight[i];
        }
        if (energy < quietest) {
            quietest = energy;
            start = at;
        }
    }
    // Interleaved stereo from that start, normalised as one signal.
    std::vector<float> pcm(n * 2);
    for (size_t i = 0; i < n; ++i) {
        pcm[2 * i] = loop.mLeft[(start + i) % n];
        pcm[2 * i + 1] = loop.mRight[(start + i) % n];
    }
    Normalise(pcm, -1.5);
    return pcm;
}

struct VorbisState {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    VorbisState() { vorbis_info_init(&info); vorbis_comment_init(&comment); }
    ~VorbisState()
    {
        if (started) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    VorbisState(const VorbisState&) = delete;
    VorbisState& operator=(const VorbisState&) = delete;
    bool started = false;
};

bool EncodeVorbis(const std::vector<float>& pcm, int serial, float quality, std::vector<uint8_t>& out)
{
    VorbisState v;
    if (vorbis_encode_init_vbr(&v.info, 2, kRate, quality) != 0)
        return false;
    vorbis_analysis_init(&v.dsp, &v.info);
    vorbis_block_init(&v.dsp, &v.block);
    ogg_stream_init(&v.stream, serial);  // a fixed serial number: the same bytes on every run
    v.started = true;
    const auto flush = [&](bool all) {
        ogg_page page;
        while (all ? ogg_stream_flush(&v.stream, &page) : ogg_stream_pageout(&v.stream, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    ogg_packet header, commentPacket, codebook;
    vorbis_analysis_headerout(&v.dsp, &v.comment, &header, &commentPacket, &codebook);
    ogg_stream_packetin(&v.stream, &header);
    ogg_stream_packetin(&v.stream, &commentPacket);
    ogg_stream_packetin(&v.stream, &codebook);
    flush(true);
    const size_t frames = pcm.size() / 2;
    constexpr size_t kChunk = 4096;
    const auto blocks = [&] {
        while (vorbis_analysis_blockout(&v.dsp, &v.block) == 1) {
            vorbis_analysis(&v.block, nullptr);
            vorbis_bitrate_addblock(&v.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&v.dsp, &packet)) {
                ogg_stream_packetin(&v.stream, &packet);
                flush(packet.e_o_s != 0);
            }
        }
    };
    for (size_t at = 0; at < frames; at += kChunk) {
        const size_t count = std::min(kChunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&v.dsp, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) {
            buffer[0][i] = pcm[2 * (at + i)];
            buffer[1][i] = pcm[2 * (at + i) + 1];
        }
        vorbis_analysis_wrote(&v.dsp, static_cast<int>(count));
        blocks();
    }
    // The end of the stream: the encoder flushes its last blocks and marks the final sample position,
    // so the decoder returns exactly the frames written.
    vorbis_analysis_wrote(&v.dsp, 0);
    blocks();
    flush(true);
    return true;
}

bool MakeTrack(LuaConfig& cfg, const std::string& out)
{
    STrack t;
    t.name = cfg.GetString("Name", "");
    t.bpm = cfg.GetInt("Bpm", 100);
    t.bars = cfg.GetInt("Bars", 12);
    t.root = cfg.GetInt("Root", 45);
    t.seed = cfg.GetInt("Seed", 1);
    t.driving = cfg.GetBool("Driving", false);
    t.minor = cfg.GetString("Scale", "minor") != "major";
    if (cfg.Open("Chords"))
        for (int i = 1; i <= cfg.GetLength(); ++i)
            t.chords.push_back(std::clamp(cfg.GetIntAt(i, 1), 1, 7));
    cfg.Close();
    // Whole samples a beat keep every loop exactly periodic.
    if (t.name.empty() || t.chords.empty() || t.bpm < 40 || t.bpm > 240 || (kRate * 60) % t.bpm != 0 || t.bars < 1 ||
        t.bars > 200) {
        std::fprintf(stderr, "datagen: track '%s': needs Name, Chords, Bars 1..200 and a Bpm 40..240 that divides %d\n",
                     t.name.c_str(), kRate * 60);
        return false;
    }
    const std::vector<float> pcm = RenderTrack(t);
    std::vector<uint8_t> ogg;
    if (!EncodeVorbis(pcm, t.seed * 7919 + static_cast<int>(t.name.size()), cfg.GetFloat("Quality", 0.3f), ogg)) {
        std::fprintf(stderr, "datagen: track '%s': the Vorbis encoder refused the settings\n", t.name.c_str());
        return false;
    }
    return WriteFileIfChanged(out + "/music/" + t.name + ".ogg", ogg);
}

}  // namespace

int GenerateSounds(const std::string& recipe, const std::string& out)
{
    return LoadRecipe(recipe) && ForEachRecipeEntry("Sounds", [&](LuaConfig& cfg) { return MakeSound(cfg, out); }) ? 0 : 1;
}

int GenerateMusic(const std::string& recipe, const std::string& out)
{
    return LoadRecipe(recipe) && ForEachRecipeEntry("Tracks", [&](LuaConfig& cfg) { return MakeTrack(cfg, out); }) ? 0 : 1;
}

}  // namespace DataGen
