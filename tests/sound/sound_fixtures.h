// Builders of sound files for the tests and the fuzz seeds: WAV chunks, Sun AU headers, and the samples
// of a loaded buffer.
#pragma once

#include "platform/audio_mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace SoundTest {

// The bytes of a file in the test data folder.
inline std::string Fixture(const std::string& name)
{
    std::ifstream in(std::string(KIT_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_FALSE(bytes.str().empty()) << name;
    return bytes.str();
}

inline std::string U16(uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; }
inline std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
inline std::string U32BigEndian(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}

// One chunk: id, size, bytes (no padding after an odd size).
inline std::string Chunk(const std::string& id, const std::string& bytes)
{
    return id + U32(static_cast<uint32_t>(bytes.size())) + bytes;
}
inline std::string FmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    const uint32_t block = channels * bits / 8;
    return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(block * rate) + U16(block) + U16(bits));
}
inline std::string Wav(const std::string& chunks)
{
    return "RIFF" + U32(static_cast<uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}
inline std::string Pcm16(const std::vector<int16_t>& samples)
{
    std::string bytes;
    for (int16_t s : samples)
        bytes += U16(static_cast<uint16_t>(s));
    return bytes;
}
// A 16-bit PCM WAV.
inline std::string Wav16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples)
{
    return Wav(FmtChunk(1, channels, rate, 16) + Chunk("data", Pcm16(samples)));
}

// A Sun AU file: header fields, then the data at the given offset.
inline std::string Au(uint32_t offset, uint32_t size, uint32_t encoding, uint32_t rate, uint32_t channels,
                      const std::string& data)
{
    std::string head = ".snd" + U32BigEndian(offset) + U32BigEndian(size) + U32BigEndian(encoding) +
                       U32BigEndian(rate) + U32BigEndian(channels);
    if (head.size() < offset)
        head.resize(offset, '\0');
    return head + data;
}

// The 16-bit samples of a buffer.
inline std::vector<int16_t> Samples16(const Platform::SoundBuffer& buffer)
{
    std::vector<int16_t> samples(buffer.GetSize() / 2);
    std::memcpy(samples.data(), buffer.Bytes(), samples.size() * 2);
    return samples;
}

}  // namespace SoundTest
