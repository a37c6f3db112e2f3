// The generated sounds and music as the game hears them (loaded by its sound manager, played by its music
// player into an offline mixer) and the properties a clean effect or loop must have.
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

// Loads the sound `name` (as the game names it: "sound/click", any extension the loader takes) through the
// game's sound manager over an offline mixer, from the file layer of the current folder, and hands back
// the samples it holds; false with a reason when the loader refuses it or reports.
bool LoadThroughSoundManager(const std::string& name, SPcm& pcm, std::string& error);
// Plays a music file once, not looping, through the game's music player (decoded only when pumped) into an
// offline mixer and hands back the mixed 44100 Hz stereo output up to the song's end, or its first
// `seconds` when that is above 0; false with a reason when the player does not open the file, reports, or
// the song does not end.
bool PlayThroughMusicPlayer(const std::string& fileName, SPcm& pcm, std::string& error, double seconds = 0);

// Loudest sample in dBFS (full scale 32768); -inf for silence.
double PeakDb(const SPcm& pcm);
// Mean of every sample of one channel as a fraction of full scale.
double DcOffset(const SPcm& pcm, int channel);
// How far the last frame of a loop jumps to its first, against the signal's own step sizes: the join
// difference divided by the 99.9th percentile of the differences between neighbouring frames (below 1
// means the seam is no larger than the steps the music itself makes).
double LoopJoinRatio(const SPcm& pcm, int channel);
// The loudness over time: the RMS of all channels over each whole frame of `frameSeconds`, over the first
// `seconds` (or all of it when shorter).
std::vector<double> LoudnessEnvelope(const SPcm& pcm, double frameSeconds, double seconds);
// Pearson's correlation of two series over the length of the shorter one; 0 when either is flat there.
double Correlation(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace GameDataTest
