// The sound file readers (PCM WAV with the cache's extra chunks, Ogg Vorbis, MP3, Sun AU) over a stream, and
// the writer of decoded-sound cache files.
#pragma once

#include "space/foundation/base/stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Platform {
class AudioMixer;
class SoundBuffer;
}  // namespace Platform

namespace SoundFiles {

using BufferPtr = std::unique_ptr<Platform::SoundBuffer>;
using MixerPtr = std::shared_ptr<Platform::AudioMixer>;

// The one byte with which this program scrambles the PCM bytes of its cache files.
constexpr uint8_t kCacheKey = 0xA7;

// Each reader takes the stream (null: the file was not found) and returns a filled buffer of the mixer,
// or null when the file is refused; `name` only labels log lines. Sizes that the file claims are
// checked against the bytes it has before anything is allocated.
BufferPtr ReadWav(Stream::StreamPtr stream, const MixerPtr& mixer, const std::string& name);
BufferPtr DecodeOgg(Stream::StreamPtr stream, const MixerPtr& mixer, const std::string& name);
BufferPtr DecodeMp3(Stream::StreamPtr stream, const MixerPtr& mixer, const std::string& name);
BufferPtr ReadAu(Stream::StreamPtr stream, const MixerPtr& mixer, const std::string& name);

// A G.711 mu-law byte as a 16-bit sample.
int16_t MuLawSample(uint8_t byte);

// The disk file's last-write time (100 ns units since 1601); 0 when the file is not on disk.
uint64_t SourceFileTime(const std::string& fileName);

// The cache file of a source named without extension: by its relative path under the write folder's
// "cached" folder, which is made. Empty (nothing is cached) for an absolute name or without a write folder.
std::string CacheFileFor(const std::string& fileName);

// Writes the buffer as a cache file naming its source and the source's time; false (and no file left)
// when anything fails. The buffer's bytes are only read.
bool WriteCache(const Platform::SoundBuffer& buffer, const std::string& cacheName, const std::string& sourceName,
                uint64_t sourceTime);

}  // namespace SoundFiles
