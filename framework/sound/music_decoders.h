// The music decoders: a whole music file in memory decoded to 44100 Hz stereo frames, with a position
// and a jump. WAV, Ogg Vorbis and MP3 streams count positions in decoded bytes; modules in orders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MusicDecoders {

class IDecoder {
public:
    virtual ~IDecoder() = default;
    // Fills up to `frames` interleaved stereo frames at 44100 Hz; fewer (0 included) at the end.
    virtual uint32_t Read(int16_t* out, uint32_t frames) = 0;
    // Streams: moves to the decoded byte position (whole frames, clamped to the end); modules: to the
    // order with row 0. False when the position cannot be reached.
    virtual bool Seek(int64_t position) = 0;
    // Streams: decoded bytes in the source's own format read so far; modules: rendered stereo bytes.
    virtual uint64_t Position() const = 0;
    // Where a looping song goes on after its end (a position as for Seek).
    virtual int64_t LoopStart() const { return 0; }
    // Modules only: the amplification as a gain factor (1 = the player's default loudness).
    virtual void SetAmplify(double /*gain*/) {}
};

using DecoderPtr = std::unique_ptr<IDecoder>;

// Each opener takes the file's bytes and answers a decoder or null (with a log line naming `name`) when
// the bytes are not a playable file of its kind.
DecoderPtr OpenWav(std::vector<uint8_t> bytes, const std::string& name);
DecoderPtr OpenOgg(std::vector<uint8_t> bytes, const std::string& name);
DecoderPtr OpenMp3(std::vector<uint8_t> bytes, const std::string& name);
DecoderPtr OpenModule(std::vector<uint8_t> bytes, const std::string& name);
// Interleaved little-endian PCM (1 or 2 channels, 8 or 16 bits, a playable rate) whose loop goes on at
// `loopStartFrame`; null when the format is not playable.
DecoderPtr OpenPcm(std::vector<uint8_t> pcm, uint32_t channels, uint32_t rate, uint32_t bits, uint64_t loopStartFrame);

}  // namespace MusicDecoders
