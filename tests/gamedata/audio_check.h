// Readers and measures of the generated sounds and music: 16-bit PCM WAV files, Ogg Vorbis decoded to
// 16-bit samples, and the properties a clean effect or loop must have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GameDataTest {

struct SPcm {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
    size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// Reads a RIFF WAVE of 16-bit PCM field by field; false with a reason for anything else or a broken file.
bool ReadWav(const std::vector<uint8_t>& bytes, SPcm& pcm, std::string& error);
// Decodes a whole Ogg Vorbis stream; false with a reason when it does not decode.
bool DecodeVorbis(const std::vector<uint8_t>& bytes, SPcm& pcm, std::string& error);

// Loudest sample in dBFS (full scale 32768); -inf for silence.
double PeakDb(const SPcm& pcm);
// Mean of every sample of one channel as a fraction of full scale.
double DcOffset(const SPcm& pcm, int channel);
// How far the last frame of a loop jumps to its first, against the signal's own step sizes: the join
// difference divided by the 99.9th percentile of the differences between neighbouring frames (below 1
// means the seam is no larger than the steps the music itself makes).
double LoopJoinRatio(const SPcm& pcm, int channel);

}  // namespace GameDataTest
