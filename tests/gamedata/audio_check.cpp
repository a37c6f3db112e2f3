// The generated sounds and music loaded and played through the game's own sound manager and music player, and
// the measures of a clean effect or loop.
#include "audio_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "framework/sound/dsound_manager.h"
#include "framework/sound/music_player.h"
#include "platform/audio_mixer.h"
#include "support/report_recorder.h"

namespace GameDataTest {

namespace {

// The first report raised, as the reason of a failure.
bool Reported(const KitTest::ReportRecorder& recorder, std::string& error)
{
    // The recorder collects every report raised while it lives, and only the first one becomes the
    // reason.
    const std::vector<std::string> messages = recorder.Messages();
    if (messages.empty())
        return false;
    error = "report: " + messages.front();
    return true;
}

}  // namespace

bool LoadThroughSoundManager(const std::string& name, SPcm& pcm, std::string& error)
{
    // pcm is cleared first, so a failure never hands back samples from an earlier call.
    pcm = {};
    // The recorder is created before the manager, so reports raised during loading are caught.
    KitTest::ReportRecorder recorder;
    Kit::DSoundManager manager(Platform::AudioMixer::Create());
    if (!manager.LoadSound(0, name)) {
        error = "the sound loader refuses it";
        return false;
    }
    // A load that succeeds but raises a report still fails.
    if (Reported(recorder, error))
        return false;
    const Platform::SoundBuffer* buffer = manager.GetSourceBuffer(0);
    if (!buffer) {
        error = "loaded without samples";
        return false;
    }
    const Platform::SWaveFormat& format = buffer->GetFormat();
    pcm.rate = static_cast<int>(format.mSamplesPerSec);
    pcm.channels = format.mChannels;
    const uint8_t* bytes = buffer->Bytes();
    // 16-bit data is little-endian: the bytes 0x34 then 0x12 give 0x1234. The i + 1 bound drops an
    // odd trailing byte.
    if (format.mBitsPerSample == 16) {
        for (uint32_t i = 0; i + 1 < buffer->GetSize(); i += 2)
            pcm.samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    } else {
        // 8-bit samples are unsigned around 128.
        for (uint32_t i = 0; i < buffer->GetSize(); ++i)
            pcm.samples.push_back(static_cast<int16_t>((bytes[i] - 128) * 256));
    }
    return true;
}

bool PlayThroughMusicPlayer(const std::string& fileName, SPcm& pcm, std::string& error, double seconds)
{
    pcm = {};
    // The output is the mixer's, so the rate and channel count come from the mix constants, not
    // from the file.
    pcm.rate = static_cast<int>(Platform::kMixRate);
    pcm.channels = Platform::kMixChannels;
    KitTest::ReportRecorder recorder;
    const std::shared_ptr<Platform::AudioMixer> mixer = Platform::AudioMixer::Create();
    Kit::MusicPlayer player(mixer, Kit::MusicPlayer::EDM_Manual);
    const Kit::MusicPlayer::Handle song = player.LoadStream(fileName);
    if (!song) {
        error = "the music player does not open it";
        return false;
    }
    // With looping off, the song leaves the playing state at its end, which ends the loop below.
    player.SetLooping(song, false);
    player.Play(song, true);
    // A chunk well inside what one pump buffers, so the voice never runs dry between pumps.
    constexpr uint32_t kChunk = 4096;
    constexpr size_t kMaxFrames = size_t{Platform::kMixRate} * 600;  // 10 minutes: the song never ends
    std::vector<int16_t> chunk(kChunk * Platform::kMixChannels);
    // A positive duration gives a frame limit, for example 2 s at 44100 Hz is 88200 frames; 0
    // means play to the end.
    const size_t wanted = seconds > 0 ? static_cast<size_t>(seconds * pcm.rate) : 0;
    while (player.GetState(song) == Kit::MusicPlayer::ECS_Playing) {
        if (wanted > 0 && pcm.Frames() >= wanted) {
            // The output is cut to exactly `wanted` frames of two samples each.
            pcm.samples.resize(wanted * 2);
            return !Reported(recorder, error);
        }
        if (pcm.Frames() > kMaxFrames) {
            error = "the song does not end";
            return false;
        }
        // Pump decodes more of the song, then Render mixes one chunk, which is appended whole even
        // past the song's end.
        player.Pump();
        mixer->Render(chunk.data(), kChunk);
        pcm.samples.insert(pcm.samples.end(), chunk.begin(), chunk.end());
    }
    // The last chunk is padded with silence after the song's end.
    size_t frames = pcm.Frames();
    const size_t lastChunkStart = frames >= kChunk ? frames - kChunk : 0;
    while (frames > lastChunkStart && pcm.samples[frames * 2 - 1] == 0 && pcm.samples[frames * 2 - 2] == 0)
        --frames;
    pcm.samples.resize(frames * 2);
    return !Reported(recorder, error);
}

double PeakDb(const SPcm& pcm)
{
    int peak = 0;
    for (int16_t s : pcm.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Half of full scale, 16384, gives 20·log10(0.5) ≈ -6.02 dB.
    return peak ? 20.0 * std::log10(peak / 32768.0) : -std::numeric_limits<double>::infinity();
}

double DcOffset(const SPcm& pcm, int channel)
{
    double sum = 0;
    for (size_t i = channel; i < pcm.samples.size(); i += pcm.channels)
        sum += pcm.samples[i];
    // The channel's sum is divided by the frame count and then by 32768; empty input gives 0.
    return pcm.Frames() ? sum / pcm.Frames() / 32768.0 : 0.0;
}

double LoopJoinRatio(const SPcm& pcm, int channel)
{
    const size_t frames = pcm.Frames();
    // With fewer than two frames there is no step and no seam.
    if (frames < 2)
        return 0;
    std::vector<int> steps;
    for (size_t f = 1; f < frames; ++f)
        steps.push_back(std::abs(pcm.samples[f * pcm.channels + channel] - pcm.samples[(f - 1) * pcm.channels + channel]));
    // With 10000 steps, at = 9990; nth_element puts that rank's value in place without a full
    // sort.
    const size_t at = steps.size() * 999 / 1000;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at), steps.end());
    // The floor of 1 prevents a division by zero on a flat signal.
    const int typical = std::max(1, steps[at]);
    const int join = std::abs(pcm.samples[channel] - pcm.samples[(frames - 1) * pcm.channels + channel]);
    return static_cast<double>(join) / typical;
}

std::vector<double> LoudnessEnvelope(const SPcm& pcm, double frameSeconds, double seconds)
{
    // The window length is in frames, for example 0.05 s at 44100 Hz gives 2205.
    const size_t frameLength = static_cast<size_t>(frameSeconds * pcm.rate);
    const size_t frames = std::min(pcm.Frames(), static_cast<size_t>(seconds * pcm.rate));
    std::vector<double> envelope;
    // A zero window ends the loop at once, and a partial last window is dropped.
    for (size_t at = 0; frameLength > 0 && at + frameLength <= frames; at += frameLength) {
        double sum = 0;
        for (size_t i = at * pcm.channels; i < (at + frameLength) * pcm.channels; ++i)
            sum += static_cast<double>(pcm.samples[i]) * pcm.samples[i];
        envelope.push_back(std::sqrt(sum / static_cast<double>(frameLength * pcm.channels)));
    }
    return envelope;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min(a.size(), b.size());
    // Empty input gives 0 rather than dividing by zero.
    if (n == 0)
        return 0;
    double meanA = 0, meanB = 0;
    for (size_t i = 0; i < n; ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= static_cast<double>(n);
    meanB /= static_cast<double>(n);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

}  // namespace GameDataTest
