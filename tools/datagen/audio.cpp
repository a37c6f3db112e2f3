// Sound and music generator: short synthesised effects as 16-bit PCM WAV, and looping tracks (pad, bass,
// arpeggio, drums and a lead that develops a theme, section by section) encoded as Ogg Vorbis.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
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

// A drum groove over one bar of 16 sixteenths: 'x' a full hit, 'o' a soft one, anything else none.
struct SGroove {
    std::string kick, snare, hat;
    bool Empty() const { return kick.empty() && snare.empty() && hat.empty(); }
};

// A stretch of the arrangement: which parts play over which chords, and what the lead does with the theme.
struct SSection {
    int bars = 4;
    std::vector<int> chords;  // scale degrees from 1, one a bar, repeated
    std::string lead;         // one word a two-bar phrase, repeated (see LeadPhrase)
    std::string bass;         // "", "long", "half", "fifths", "pulse", "octave", "walk"
    std::string arp;          // "", "slow" (eighths), "fast" (sixteenths)
    bool pad = true;
    bool harmony = false;  // the lead doubled a third below
    SGroove drums;
    float level = 1.0f;
};

// A note of a melody on the sixteenth grid of a two-bar phrase (32 steps); degree from 0 = the tonic.
struct SMelodyNote {
    int degree = 0;
    int start = 0;
    int length = 1;
};

struct STrack {
    std::string name;
    int bpm = 100, root = 45, seed = 1, leadOctave = 1;
    const int* scale = nullptr;           // seven semitone steps from the tonic
    std::vector<SMelodyNote> theme;        // two bars
    std::vector<SSection> sections;
    float peakDb = -6.0f;
    float quality = 0.3f;  // of the Vorbis encoder, -0.1..1
};

const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kDorian[7] = {0, 2, 3, 5, 7, 9, 10};
const int kPhrygian[7] = {0, 1, 3, 5, 7, 8, 10};
const int kMixolydian[7] = {0, 2, 4, 5, 7, 9, 10};

const int* ScaleByName(const std::string& name)
{
    if (name == "minor")
        return kMinor;
    if (name == "major")
        return kMajor;
    if (name == "dorian")
        return kDorian;
    if (name == "phrygian")
        return kPhrygian;
    if (name == "mixolydian")
        return kMixolydian;
    return nullptr;
}

int FloorDiv7(int degree) { return degree >= 0 ? degree / 7 : (degree - 6) / 7; }

int ScaleNote(const STrack& t, int degree)  // degree from 0, may leave 0..6 (other octaves)
{
    const int octave = FloorDiv7(degree);
    return t.root + 12 * octave + t.scale[degree - octave * 7];
}

// The chord tone (root, third or fifth of the chord on `chordDegree`) nearest to the degree, the lower on a tie.
int NearestChordTone(int degree, int chordDegree)
{
    for (int distance = 0; distance < 4; ++distance)
        for (int candidate : {degree - distance, degree + distance}) {
            const int step = ((candidate - chordDegree) % 7 + 7) % 7;
            if (step == 0 || step == 2 || step == 4)
                return candidate;
        }
    return degree;
}

// A note of a few sine partials under an attack / exponential decay envelope, with a vibrato (depth as a
// fraction of the pitch, at 5.5 Hz) that sets in over the first 0.3 s. Each partial is a phasor turned by
// a fixed step, the step set anew every 64 samples (the vibrato moves slowly against that) and the phasor
// brought back to unit length there, so a note costs a few multiplications a sample.
void Note(Loop& loop, size_t start, double seconds, double hz, float level, float pan, double attack, double decay,
          int partials, double detune, double vibrato = 0)
{
    constexpr int kMaxPartials = 8;
    constexpr size_t kBlock = 64;
    partials = std::clamp(partials, 1, kMaxPartials);
    const size_t n = static_cast<size_t>(seconds * kRate);
    double re[kMaxPartials], im[kMaxPartials], stepRe[kMaxPartials], stepIm[kMaxPartials], weight[kMaxPartials];
    for (int p = 0; p < partials; ++p) {
        re[p] = 1;
        im[p] = 0;
        weight[p] = 1.0 / ((p + 1) * (p + 1) * 0.6 + 0.4);
    }
    const double fall = std::exp(-1.0 / (decay * kRate));  // the decay's factor a sample
    double env = 1;
    for (size_t block = 0; block < n; block += kBlock) {
        const double t0 = static_cast<double>(block) / kRate;
        const double bend = 1.0 + vibrato * std::min(1.0, t0 / 0.3) * std::sin(kTwoPi * 5.5 * t0);
        for (int p = 0; p < partials; ++p) {
            const double step = kTwoPi * hz * (p + 1) * (1.0 + detune * p) * bend / kRate;
            stepRe[p] = std::cos(step);
            stepIm[p] = std::sin(step);
            const double length = std::sqrt(re[p] * re[p] + im[p] * im[p]);
            re[p] /= length;
            im[p] /= length;
        }
        for (size_t i = block; i < std::min(n, block + kBlock); ++i) {
            const double t = static_cast<double>(i) / kRate;
            double gain = t < attack ? t / attack : (env *= fall);
            gain *= std::min(1.0, (seconds - t) / 0.02);  // 20 ms release at the note's end
            double v = 0;
            for (int p = 0; p < partials; ++p) {
                v += im[p] * weight[p];
                const double r = re[p] * stepRe[p] - im[p] * stepIm[p];
                im[p] = re[p] * stepIm[p] + im[p] * stepRe[p];
                re[p] = r;
            }
            loop.Add(start + i, static_cast<float>(v * gain * level), pan);
        }
    }
}

void Kick(Loop& loop, size_t at, float level)  // a sine falling from 110 to 45 Hz
{
    double phase = 0;
    for (size_t i = 0; i < static_cast<size_t>(0.25 * kRate); ++i) {
        const double s = static_cast<double>(i) / kRate;
        phase += (45.0 + 65.0 * std::exp(-s * 30.0)) / kRate;
        loop.Add(at + i, static_cast<float>(std::sin(kTwoPi * phase) * std::exp(-s * 12.0) * 0.55 * level), 0);
    }
}

void Snare(Loop& loop, size_t at, float level, SNoise& noise)
{
    for (size_t i = 0; i < static_cast<size_t>(0.18 * kRate); ++i) {
        const double s = static_cast<double>(i) / kRate;
        loop.Add(at + i,
                 static_cast<float>((noise.Next() * 0.6 + std::sin(kTwoPi * 190 * s) * 0.4) * std::exp(-s * 22.0) * 0.22 * level),
                 -0.1f);
    }
}

// Bright noise (its first difference) decaying at `rate` per second: a closed hat at 80, a cymbal at 3.
void Hiss(Loop& loop, size_t at, double seconds, double rate, float level, float pan, SNoise& noise)
{
    float prev = 0;
    for (size_t i = 0; i < static_cast<size_t>(seconds * kRate); ++i) {
        const float v = noise.Next();
        const float hp = v - prev;
        prev = v;
        loop.Add(at + i, hp * static_cast<float>(std::exp(-static_cast<double>(i) / kRate * rate) * level), pan);
    }
}

float StepLevel(const std::string& pattern, int step)
{
    if (step >= static_cast<int>(pattern.size()))
        return 0;
    return pattern[step] == 'x' ? 1.0f : pattern[step] == 'o' ? 0.55f : 0.0f;
}

// The notes of one two-bar phrase, made from the theme by the word: "T" the theme, "I" its inversion about
// its first note, "R" its retrograde, "H" its first bar at half speed, "D" the whole theme at double speed
// and again a third higher, "C" its first bar and then a held close on the tonic, "-" a rest; a signed
// number after the letter moves the phrase by that many scale steps ("T+2", "I-1").
bool LeadPhrase(const std::vector<SMelodyNote>& theme, const std::string& word, std::vector<SMelodyNote>& notes)
{
    notes.clear();
    if (word == "-")
        return true;
    if (word.empty() || std::string("TIRHDC").find(word[0]) == std::string::npos)
        return false;
    int shift = 0;
    if (word.size() > 1) {
        if ((word[1] != '+' && word[1] != '-') || word.size() < 3 || word.size() > 4 ||
            word.find_first_not_of("0123456789", 2) != std::string::npos)
            return false;
        shift = std::stoi(word.substr(2)) * (word[1] == '-' ? -1 : 1);
    }
    const int first = theme.front().degree;
    switch (word[0]) {
    case 'T':
        notes = theme;
        break;
    case 'I':
        for (SMelodyNote n : theme) {
            n.degree = 2 * first - n.degree;
            notes.push_back(n);
        }
        break;
    case 'R':
        for (auto it = theme.rbegin(); it != theme.rend(); ++it)
            notes.push_back({it->degree, 32 - it->start - it->length, it->length});
        break;
    case 'H':
        for (SMelodyNote n : theme)
            if (n.start < 16)
                notes.push_back({n.degree, n.start * 2, std::min(n.length * 2, 32 - n.start * 2)});
        break;
    case 'D':
        for (int half = 0; half < 2; ++half)
            for (const SMelodyNote& n : theme)
                notes.push_back({n.degree + 2 * half, 16 * half + n.start / 2, std::max(1, n.length / 2)});
        break;
    case 'C':
        for (SMelodyNote n : theme)
            if (n.start < 16) {
                n.length = std::min(n.length, 16 - n.start);
                notes.push_back(n);
            }
        notes.push_back({0, 16, 16});
        break;
    }
    for (SMelodyNote& n : notes)
        n.degree += shift;
    return true;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        const size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// One section from `barStart` (samples). Notes ring on past its end into the next section.
void RenderSection(const STrack& t, const SSection& s, size_t barStart, size_t beat, SNoise& noise, Loop& loop)
{
    const double beatSec = static_cast<double>(beat) / kRate;
    const size_t sixteenth = beat / 4;
    const float level = s.level;
    const auto chordAt = [&](int bar) { return s.chords[static_cast<size_t>(bar) % s.chords.size()] - 1; };
    for (int bar = 0; bar < s.bars; ++bar) {
        const int degree = chordAt(bar);
        const size_t at = barStart + beat * 4 * static_cast<size_t>(bar);
        if (s.pad)  // the triad held over the bar, soft attack, a tail that rings into the next bar
            for (int k = 0; k < 3; ++k)
                Note(loop, at, beatSec * 5, MidiToHz(ScaleNote(t, degree + 2 * k) + 12), 0.07f * level, -0.4f + 0.4f * k,
                     beatSec * 1.2, beatSec * 3, 4, 0.002);
        // Bass: (beat in sixteenths, degree above the chord's root, length in sixteenths) for each note.
        std::vector<std::array<int, 3>> bass;
        if (s.bass == "long")
            bass = {{0, 0, 15}};
        else if (s.bass == "half")
            bass = {{0, 0, 7}, {8, 0, 7}};
        else if (s.bass == "fifths")
            bass = {{0, 0, 7}, {8, 4, 7}};
        else if (s.bass == "pulse" || s.bass == "octave")
            for (int i = 0; i < 8; ++i)
                bass.push_back({2 * i, s.bass == "octave" && i % 2 ? 7 : 0, 2});
        else if (s.bass == "walk") {
            // Root, third, fifth, and a step leading to the next bar's root.
            const int next = chordAt(bar + 1) - degree;
            bass = {{0, 0, 4}, {4, 2, 4}, {8, 4, 4}, {12, next + (next > 0 ? -1 : 1), 4}};
        }
        const bool longBass = s.bass == "long" || s.bass == "half" || s.bass == "fifths";
        for (const auto& [step, above, length] : bass)
            Note(loop, at + sixteenth * step, beatSec * length / 4 * 0.9, MidiToHz(ScaleNote(t, degree + above) - 12),
                 0.28f * level, 0, 0.005, longBass ? 0.6 : 0.12, 3, 0);
        if (!s.arp.empty()) {  // chord tones up and down
            const int steps = s.arp == "fast" ? 16 : 8;
            static const int kPattern[8] = {0, 2, 4, 7, 9, 7, 4, 2};
            for (int i = 0; i < steps; ++i)
                Note(loop, at + beat * 4 * i / steps, beatSec * 4 / steps * 1.8,
                     MidiToHz(ScaleNote(t, degree + kPattern[(i + bar) % 8]) + 12), (steps == 16 ? 0.08f : 0.09f) * level,
                     (i % 2) ? 0.5f : -0.5f, 0.004, steps == 16 ? 0.09 : 0.25, 3, 0);
        }
        if (!s.drums.Empty()) {
            // The last bar of a section leads into the next with a snare run over its second half.
            const bool fill = bar == s.bars - 1 && s.bars >= 4;
            static const std::string kFill = "........o.o.xoxx";
            if (bar == 0)  // a cymbal opens the section
                Hiss(loop, at, 1.5, 3.0, 0.05f * level, 0.4f, noise);
            for (int step = 0; step < 16; ++step) {
                const size_t hit = at + sixteenth * static_cast<size_t>(step);
                if (const float k = StepLevel(s.drums.kick, step); k > 0)
                    Kick(loop, hit, k * level);
                const float snare = fill && step >= 8 ? StepLevel(kFill, step) : StepLevel(s.drums.snare, step);
                if (snare > 0)
                    Snare(loop, hit, snare * level, noise);
                if (const float h = StepLevel(s.drums.hat, step); h > 0)
                    Hiss(loop, hit, 0.05, 80.0, 0.08f * h * level, 0.3f, noise);
            }
        }
    }
    // The lead: each two-bar phrase made from the theme; a note that starts on beat 1 or 3 moves to the
    // nearest tone of its bar's chord, so the melody and the harmony agree where the ear weighs most.
    const std::vector<std::string> words = Words(s.lead);
    std::vector<SMelodyNote> notes;
    for (int phrase = 0; !words.empty() && phrase * 2 < s.bars; ++phrase) {
        LeadPhrase(t.theme, words[static_cast<size_t>(phrase) % words.size()], notes);
        for (const SMelodyNote& n : notes) {
            const int bar = phrase * 2 + n.start / 16;
            if (bar >= s.bars)
                break;
            int degree = n.degree;
            if (n.start % 8 == 0)
                degree = NearestChordTone(degree, chordAt(bar));
            const size_t start = barStart + sixteenth * static_cast<size_t>(phrase * 32 + n.start);
            const double seconds = beatSec * n.length / 4 * 0.95;
            const double hz = MidiToHz(ScaleNote(t, degree) + 12 * t.leadOctave);
            // The note, and its echo three sixteenths later on the other side.
            Note(loop, start, seconds + 0.3, hz, 0.12f * level, -0.15f, 0.02, 0.5 + seconds, 4, 0, 0.004);
            Note(loop, start + sixteenth * 3, seconds + 0.3, hz, 0.035f * level, 0.6f, 0.02, 0.5 + seconds, 2, 0, 0.004);
            if (s.harmony)
                Note(loop, start, seconds + 0.3, MidiToHz(ScaleNote(t, degree - 2) + 12 * t.leadOctave), 0.06f * level,
                     0.3f, 0.03, 0.5 + seconds, 3, 0, 0.004);
        }
    }
}

std::vector<float> RenderTrack(const STrack& t)
{
    const size_t beat = static_cast<size_t>(kRate) * 60 / t.bpm;
    int bars = 0;
    for (const SSection& s : t.sections)
        bars += s.bars;
    Loop loop(beat * 4 * static_cast<size_t>(bars));
    SNoise noise{static_cast<uint32_t>(t.seed)};
    size_t sectionStart = 0;
    for (const SSection& s : t.sections) {
        RenderSection(t, s, sectionStart, beat, noise, loop);
        sectionStart += beat * 4 * static_cast<size_t>(s.bars);
    }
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
    Normalise(pcm, t.peakDb);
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

// The theme: words "degree/eighths" (degree from 1 = the tonic, "r" a rest) over exactly two bars.
bool ParseTheme(const std::string& text, std::vector<SMelodyNote>& theme)
{
    int at = 0;
    for (const std::string& word : Words(text)) {
        const size_t slash = word.find('/');
        if (slash == std::string::npos || slash == 0 || slash + 1 == word.size() ||
            word.find_first_not_of("0123456789", slash + 1) != std::string::npos || word.size() - slash > 3)
            return false;
        const int eighths = std::stoi(word.substr(slash + 1));
        const std::string degree = word.substr(0, slash);
        if (eighths < 1 || at + 2 * eighths > 32)
            return false;
        if (degree != "r") {
            const size_t digits = degree[0] == '-' ? 1 : 0;
            if (digits == degree.size() || degree.size() > 3 ||
                degree.find_first_not_of("0123456789", digits) != std::string::npos)
                return false;
            theme.push_back({std::stoi(degree) - 1, at, 2 * eighths});
        }
        at += 2 * eighths;
    }
    return at == 32 && !theme.empty();
}

bool ReadSection(LuaConfig& cfg, const std::vector<SMelodyNote>& theme, SSection& s)
{
    s.bars = cfg.GetInt("Bars", 4);
    if (cfg.Open("Chords"))
        for (int i = 1; i <= cfg.GetLength(); ++i)
            s.chords.push_back(cfg.GetIntAt(i, 0));
    cfg.Close();
    s.lead = cfg.GetString("Lead", "");
    s.bass = cfg.GetString("Bass", "");
    s.arp = cfg.GetString("Arp", "");
    s.pad = cfg.GetBool("Pad", true);
    s.harmony = cfg.GetBool("Harmony", false);
    s.level = cfg.GetFloat("Level", 1.0f);
    if (cfg.Open("Drums")) {
        s.drums.kick = cfg.GetString("Kick", "");
        s.drums.snare = cfg.GetString("Snare", "");
        s.drums.hat = cfg.GetString("Hat", "");
    }
    cfg.Close();
    std::vector<SMelodyNote> notes;
    for (const std::string& word : Words(s.lead))
        if (!LeadPhrase(theme, word, notes))
            return false;
    static const char* const kBass[] = {"", "long", "half", "fifths", "pulse", "octave", "walk"};
    const auto grooveOk = [](const std::string& p) { return p.size() <= 16; };
    return s.bars >= 1 && s.bars <= 64 && !s.chords.empty() &&
           std::all_of(s.chords.begin(), s.chords.end(), [](int c) { return c >= 1 && c <= 7; }) &&
           std::find(std::begin(kBass), std::end(kBass), s.bass) != std::end(kBass) &&
           (s.arp.empty() || s.arp == "slow" || s.arp == "fast") && s.level > 0 && s.level <= 2 &&
           grooveOk(s.drums.kick) && grooveOk(s.drums.snare) && grooveOk(s.drums.hat);
}

// Reads one track of the recipe; false with the reason on stderr when it is not valid.
bool ReadTrack(LuaConfig& cfg, STrack& t)
{
    t.name = cfg.GetString("Name", "");
    t.bpm = cfg.GetInt("Bpm", 100);
    t.root = cfg.GetInt("Root", 45);
    t.seed = cfg.GetInt("Seed", 1);
    t.leadOctave = cfg.GetInt("LeadOctave", 1);
    t.peakDb = cfg.GetFloat("PeakDb", -6.0f);
    t.quality = cfg.GetFloat("Quality", 0.3f);
    t.scale = ScaleByName(cfg.GetString("Scale", "minor"));
    const std::string themeText = cfg.GetString("Theme", "1/16");
    bool ok = ParseTheme(themeText, t.theme);
    int bars = 0;
    if (cfg.Open("Sections"))
        for (int i = 1; i <= cfg.GetLength() && ok; ++i) {
            SSection s;
            ok = cfg.OpenIndex(i) && ReadSection(cfg, t.theme, s);
            cfg.Close();
            bars += s.bars;
            t.sections.push_back(s);
            if (!ok)
                std::fprintf(stderr, "datagen: track '%s': section %d: needs Bars 1..64, Chords 1..7, a known Bass and "
                             "Arp, lead words of T I R H D C or -, Level 0..2 and grooves of 16 steps\n",
                             t.name.c_str(), i);
        }
    cfg.Close();
    // Whole samples a beat keep every loop exactly periodic.
    if (!ok || t.name.empty() || !t.scale || t.sections.empty() || t.bpm < 40 || t.bpm > 240 ||
        (kRate * 60) % t.bpm != 0 || bars > 200 || t.leadOctave < 0 || t.leadOctave > 2 || t.peakDb > -1 ||
        t.peakDb < -20) {
        std::fprintf(stderr,
                     "datagen: track '%s': needs Name, Sections (200 bars at most), a Theme of two bars, a Scale "
                     "(minor, major, dorian, phrygian, mixolydian), LeadOctave 0..2, PeakDb -20..-1 and a Bpm 40..240 "
                     "that divides %d\n",
                     t.name.c_str(), kRate * 60);
        return false;
    }
    return true;
}

}  // namespace

int GenerateSounds(const std::string& recipe, const std::string& out)
{
    return LoadRecipe(recipe) && ForEachRecipeEntry("Sounds", [&](LuaConfig& cfg) { return MakeSound(cfg, out); }) ? 0 : 1;
}

int GenerateMusic(const std::string& recipe, const std::string& out)
{
    std::vector<STrack> tracks;
    bool ok = LoadRecipe(recipe) && ForEachRecipeEntry("Tracks", [&](LuaConfig& cfg) {
        tracks.emplace_back();
        return ReadTrack(cfg, tracks.back());
    });
    if (!ok)
        return 1;
    // The tracks are independent: up to four are rendered and encoded side by side, each into bytes of its
    // own (the same whichever thread makes them), and written in the recipe's order.
    std::vector<std::vector<uint8_t>> oggs(tracks.size());
    std::vector<char> encoded(tracks.size(), 0);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < tracks.size(); i = next++) {
            const STrack& t = tracks[i];
            encoded[i] = EncodeVorbis(RenderTrack(t), t.seed * 7919 + static_cast<int>(t.name.size()), t.quality, oggs[i]);
        }
    };
    std::vector<std::thread> workers;
    const size_t count = std::min<size_t>({4, tracks.size(), std::max(1u, std::thread::hardware_concurrency())});
    for (size_t i = 1; i < count; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (!encoded[i])
            std::fprintf(stderr, "datagen: track '%s': the Vorbis encoder refused the settings\n", tracks[i].name.c_str());
        ok = encoded[i] && WriteFileIfChanged(out + "/music/" + tracks[i].name + ".ogg", oggs[i]) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace DataGen
