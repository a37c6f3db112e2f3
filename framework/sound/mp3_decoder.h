// MP3 decoding through libmpg123 from bytes in memory: 16-bit samples at the file's own rate and channel count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mp3 {

class Decoder {
public:
    // A decoder over the bytes, or null with `why` saying what is wrong when they hold no MPEG audio stream
    // with 1 or 2 channels at a playable rate.
    static std::unique_ptr<Decoder> Open(std::vector<uint8_t> bytes, std::string& why);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    uint32_t Rate() const { return mRate; }
    uint32_t Channels() const { return mChannels; }
    // Up to `frames` interleaved frames into `out`; fewer (0 included) at the end or when decoding failed,
    // which Error() then tells.
    uint32_t Read(int16_t* out, uint32_t frames);
    // Moves to the frame, clamped to the end; false when the stream cannot be positioned.
    bool SeekFrame(uint64_t frame, uint64_t& reached);
    // Empty while decoding goes well; the reason it stopped otherwise.
    const std::string& Error() const { return mError; }

    // The bytes and read position behind the library's read and seek callbacks.
    struct SInput;

private:
    struct SHandle;
    Decoder() = default;

    std::unique_ptr<SInput> mInput;
    std::unique_ptr<SHandle> mHandle;
    uint32_t mRate = 0;
    uint32_t mChannels = 0;
    std::string mError;
};

}  // namespace Mp3
