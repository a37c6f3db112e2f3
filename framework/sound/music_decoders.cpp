// The music decoders: PCM WAV read field by field, Ogg Vorbis through Tremor, MP3 through libmpg123, modules
// through libopenmpt;
// streams at other rates are resampled linearly to 44100 Hz.
#include "framework/sound/music_decoders.h"

#include "framework/sound/mp3_decoder.h"

#include "platform/audio_mixer.h"
#include "space/foundation/base/log.h"

#include <libopenmpt/libopenmpt.h>
#include <tremor/ivorbiscodec.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MusicDecoders {
namespace {

// Logs one warning naming the kind of file, its name and the reason it is not played; every opener
// in this file that answers null logs through here, except OpenPcm.
void Refuse(const char* kind, const std::string& name, const char* why)
{
    LogWarn("Music: %s file '%s' refused: %s\n", kind, name.c_str(), why);
}

// Each byte is shifted into place, lowest byte first; the last byte is widened to uint32_t before
// its 24-bit shift, so a byte of 0x80 or more does not shift into the sign bit of an int.
uint32_t LittleU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t LittleU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A PCM source at its own rate and channel count, turned into 44100 Hz stereo by linear interpolation.
class ResampledStream : public IDecoder {
public:
    // mStep is the source rate over the mix rate as a 32.32 fixed-point fraction: a 22050 Hz
    // source at a 44100 Hz mix rate gives (22050 << 32) / 44100 = 2^31, half a source frame per
    // output frame.
    ResampledStream(uint32_t rate, uint32_t channels, uint32_t bytesPerFrame)
        : mChannels(channels), mStep((uint64_t(rate) << 32) / Platform::kMixRate), mBytesPerFrame(bytesPerFrame)
    {
    }

    // mFraction is the output position between mCurrent and mNext in units of 1/2^32 of a source
    // frame. With a step of 2^31 the output goes mCurrent at t = 0, the midpoint at t = 0.5, then
    // the frames move on and t is 0 again, so each source frame yields two output frames.
    uint32_t Read(int16_t* out, uint32_t frames) override
    {
        uint32_t done = 0;
        // A source with no frame at all answers 0 and stays unprimed, so each later Read tries to
        // fetch again.
        if (!mPrimed) {
            if (!Fetch(mCurrent) )
                return 0;
            // False for a source of a single frame; the loop below then plays mCurrent once and
            // stops.
            mHaveNext = Fetch(mNext);
            mPrimed = true;
        }
        while (done < frames) {
            // Shifts the pair on by one source frame for each whole unit mFraction has passed; a
            // step above 2^32 (a source faster than the mix rate) can skip frames here.
            while (mFraction >= (uint64_t(1) << 32)) {
                // At the end the position stays past the last frame, so later reads give nothing.
                if (!mHaveNext)
                    return done;
                mFraction -= uint64_t(1) << 32;
                std::memcpy(mCurrent, mNext, sizeof mCurrent);
                mHaveNext = Fetch(mNext);
            }
            // Past the last frame there is nothing to interpolate toward, so only a position
            // exactly on it (fraction 0) is played.
            if (!mHaveNext && mFraction > 0)
                return done;
            const double t = double(mFraction) / double(uint64_t(1) << 32);
            for (int c = 0; c < 2; ++c) {
                const int16_t next = mHaveNext ? mNext[c] : mCurrent[c];
                // Linear blend of the pair: current 100, next 200 and t = 0.5 give 150. A mono
                // source has equal values in both channels through Spread.
                out[done * 2 + c] = static_cast<int16_t>(std::lround(mCurrent[c] + (next - mCurrent[c]) * t));
            }
            ++done;
            mFraction += mStep;
        }
        return done;
    }

    // `position` is in bytes of the source's own format: 10002 bytes of 16-bit stereo (4 bytes per
    // frame) is frame 2500, with the remainder dropped. Clearing mPrimed makes the next Read fetch
    // mCurrent and mNext afresh from the new frame.
    bool Seek(int64_t position) override
    {
        if (position < 0)
            return false;
        if (!SeekFrame(uint64_t(position) / mBytesPerFrame))
            return false;
        mPrimed = false;
        mFraction = 0;
        return true;
    }

    // mSourceFrame counts frames fetched, which includes the look-ahead frame in mNext, so this
    // runs one frame past the frame being blended.
    uint64_t Position() const override { return mSourceFrame * mBytesPerFrame; }

protected:
    // One source frame as stereo; false at the end.
    virtual bool ReadFrame(int16_t* stereo) = 0;
    // Moves the source to the frame (clamped to the end) and sets mSourceFrame.
    virtual bool SeekFrame(uint64_t frame) = 0;

    // A mono source gives its single sample to both channels; a stereo one gives sample `c`.
    int16_t Spread(const int16_t* samples, int c) const { return samples[mChannels == 1 ? 0 : c]; }
    // The frame at `used` of a block of decoded frames, as stereo; moves `used` on. Always true.
    bool TakeFrame(const int16_t* pcm, uint32_t& used, int16_t* stereo) const
    {
        // `pcm` holds mChannels interleaved samples per frame, so frame `used` starts at used *
        // mChannels.
        const int16_t* samples = pcm + size_t(used) * mChannels;
        stereo[0] = Spread(samples, 0);
        stereo[1] = Spread(samples, 1);
        ++used;
        return true;
    }
    // The next source frame ReadFrame delivers: Fetch advances it after each frame, and SeekFrame
    // sets it.
    uint64_t mSourceFrame = 0;
    uint32_t mChannels;

private:
    bool Fetch(int16_t* stereo)
    {
        if (!ReadFrame(stereo))
            return false;
        ++mSourceFrame;
        return true;
    }

    // Source frames advanced per output frame, in 32.32 fixed point.
    uint64_t mStep;
    uint32_t mBytesPerFrame;
    uint64_t mFraction = 0;
    bool mPrimed = false;
    bool mHaveNext = false;
    // The source frames the output blends between, each already spread to stereo.
    int16_t mCurrent[2] = {};
    int16_t mNext[2] = {};
};

// ---- WAV ----

class WavStream : public ResampledStream {
public:
    // The loop start is clamped to the frame count and turned into bytes so it can be handed
    // straight to Seek: frame 1000 of 16-bit stereo is 4000 bytes.
    WavStream(std::vector<uint8_t> bytes, size_t data, uint64_t frames, uint32_t rate, uint32_t channels, uint32_t bits,
              uint64_t loopStartFrame = 0)
        : ResampledStream(rate, channels, channels * bits / 8), mBytes(std::move(bytes)), mData(data),
          mFrames(frames), mBits(bits), mLoopStart(std::min(loopStartFrame, frames) * channels * bits / 8)
    {
    }

    int64_t LoopStart() const override { return int64_t(mLoopStart); }

protected:
    bool ReadFrame(int16_t* stereo) override
    {
        if (mSourceFrame >= mFrames)
            return false;
        // mData is where the samples begin within mBytes: the data chunk's body for a WAV file, 0
        // for raw PCM.
        const uint8_t* p = mBytes.data() + mData + mSourceFrame * mChannels * (mBits / 8);
        int16_t samples[2];
        for (uint32_t c = 0; c < mChannels; ++c)
            samples[c] = mBits == 8 ? static_cast<int16_t>((p[c] - 128) << 8)
                                    : static_cast<int16_t>(LittleU16(p + c * 2));
        // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512; 16-bit
        // samples are read as little-endian signed values.
        stereo[0] = Spread(samples, 0);
        stereo[1] = Spread(samples, 1);
        return true;
    }

    bool SeekFrame(uint64_t frame) override
    {
        // Always succeeds; a frame past the end leaves the next ReadFrame answering false.
        mSourceFrame = std::min(frame, mFrames);
        return true;
    }

private:
    std::vector<uint8_t> mBytes;
    size_t mData;
    uint64_t mFrames;
    uint32_t mBits;
    uint64_t mLoopStart;  // bytes
};

bool PlayablePcm(uint32_t channels, uint32_t rate, uint32_t bits)
{
    // Only the shapes every stream here can turn into stereo: 1 or 2 channels, 8 or 16 bits, and a
    // rate within the platform's range.
    return channels >= 1 && channels <= 2 && (bits == 8 || bits == 16) && rate >= Platform::kFrequencyMin &&
           rate <= Platform::kFrequencyMax;
}

// ---- Ogg Vorbis ----

// The file's bytes as the decoder's input, read through the callbacks.
struct SMemoryInput {
    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
};

size_t MemoryRead(void* buffer, size_t size, size_t count, void* handle)
{
    auto* in = static_cast<SMemoryInput*>(handle);
    if (size == 0)
        return 0;
    // Behaves like fread: only whole items are copied. Size 4, count 5 with 10 bytes left copies 2
    // items (8 bytes) and leaves 2 bytes unread.
    const size_t items = std::min(count, (in->mBytes.size() - in->mPosition) / size);
    if (items > 0)
        std::memcpy(buffer, in->mBytes.data() + in->mPosition, items * size);
    in->mPosition += items * size;
    return items;
}

int MemorySeek(void* handle, ogg_int64_t offset, int whence)
{
    auto* in = static_cast<SMemoryInput*>(handle);
    // Answers 0 on success and -1 for a target before the start or past the end, leaving the
    // position unchanged; the end itself is a valid target.
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(in->mPosition) : int64_t(in->mBytes.size());
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(in->mBytes.size()))
        return -1;
    in->mPosition = size_t(target);
    return 0;
}

long MemoryTell(void* handle) { return static_cast<long>(static_cast<SMemoryInput*>(handle)->mPosition); }

class OggStream : public ResampledStream {
public:
    OggStream(std::unique_ptr<SMemoryInput> input, uint32_t rate, uint32_t channels)
        : ResampledStream(rate, channels, channels * 2), mInput(std::move(input))
    {
    }
    ~OggStream() override
    {
        // mFile holds an open stream only once Open has set mOpen.
        if (mOpen)
            ov_clear(&mFile);
    }

    static std::unique_ptr<OggStream> Open(std::vector<uint8_t> bytes, const std::string& name)
    {
        // The input lives on the heap and its pointer is moved into the stream, so the address
        // handed to the library as its data source stays valid for the stream's life.
        auto input = std::make_unique<SMemoryInput>();
        input->mBytes = std::move(bytes);
        OggVorbis_File file;
        // No close hook: the input is freed with the stream, not by the library.
        ov_callbacks hooks{MemoryRead, MemorySeek, nullptr, MemoryTell};
        if (ov_open_callbacks(input.get(), &file, nullptr, 0, hooks) < 0) {
            Refuse("Ogg Vorbis", name, "not an Ogg Vorbis stream");
            return nullptr;
        }
        const vorbis_info* info = ov_info(&file, -1);
        if (!info || info->channels < 1 || info->rate < 1 || !PlayablePcm(uint32_t(info->channels), uint32_t(info->rate), 16)) {
            ov_clear(&file);
            Refuse("Ogg Vorbis", name, "unplayable channels or rate");
            return nullptr;
        }
        std::unique_ptr<OggStream> stream(
            new OggStream(std::move(input), uint32_t(info->rate), uint32_t(info->channels)));
        stream->mFile = file;
        stream->mOpen = true;
        return stream;
    }

protected:
    bool ReadFrame(int16_t* stereo) override
    {
        // Refills mPcm when every decoded frame is used: ov_read answers bytes, so 4096 bytes of
        // stereo are 1024 frames. A result of 0 is the end; a negative one sets mFailed, so later
        // calls answer false without decoding until SeekFrame clears it.
        while (mUsed >= mHave) {
            if (mFailed)
                return false;
            int section = 0;
            const long got = ov_read(&mFile, reinterpret_cast<char*>(mPcm), int(sizeof mPcm), &section);
            if (got == OV_HOLE)
                continue;  // a gap in the data: decoding goes on after it
            if (got <= 0) {
                mFailed = got < 0;
                return false;
            }
            mHave = uint32_t(got) / (2 * mChannels);
            mUsed = 0;
        }
        return TakeFrame(mPcm, mUsed, stereo);
    }

    bool SeekFrame(uint64_t frame) override
    {
        // The length in frames, or a negative value when the library cannot tell it; the frame is
        // then used unclamped.
        const ogg_int64_t total = ov_pcm_total(&mFile, -1);
        const ogg_int64_t target = total >= 0 ? std::min<ogg_int64_t>(ogg_int64_t(frame), total) : ogg_int64_t(frame);
        if (ov_pcm_seek(&mFile, target) != 0)
            return false;
        mSourceFrame = uint64_t(target);
        // Drops the decoded block so the next ReadFrame decodes from the new place.
        mHave = mUsed = 0;
        mFailed = false;
        return true;
    }

private:
    std::unique_ptr<SMemoryInput> mInput;
    OggVorbis_File mFile{};
    bool mOpen = false;
    bool mFailed = false;
    // Its size in bytes is what ov_read may fill at once.
    int16_t mPcm[4096] = {};
    uint32_t mHave = 0;
    uint32_t mUsed = 0;
};

// ---- MP3 ----

class Mp3Stream : public ResampledStream {
public:
    // The base is built before mDecoder takes `decoder`, so reading its rate and channels here
    // still sees the decoder.
    Mp3Stream(std::unique_ptr<Mp3::Decoder> decoder, std::string name)
        : ResampledStream(decoder->Rate(), decoder->Channels(), decoder->Channels() * 2), mDecoder(std::move(decoder)),
          mName(std::move(name))
    {
    }

protected:
    bool ReadFrame(int16_t* stereo) override
    {
        if (mUsed >= mHave) {
            // Refills one piece at a time; a short or empty answer means the end or a decoding
            // failure, and Error() tells which.
            mHave = mDecoder->Read(mPcm, kPieceFrames);
            mUsed = 0;
            if (mHave == 0) {
                // mErrorLogged is never cleared, so a stream logs its failure once, even across
                // seeks.
                if (!mDecoder->Error().empty() && !mErrorLogged) {
                    LogWarn("Music: MP3 file '%s' ends early: %s\n", mName.c_str(), mDecoder->Error().c_str());
                    mErrorLogged = true;
                }
                return false;
            }
        }
        return TakeFrame(mPcm, mUsed, stereo);
    }

    bool SeekFrame(uint64_t frame) override
    {
        uint64_t reached = 0;
        if (!mDecoder->SeekFrame(frame, reached))
            return false;
        // The decoder clamps to the end, so `reached` is taken as the new frame rather than
        // `frame`.
        mSourceFrame = reached;
        mHave = mUsed = 0;
        return true;
    }

private:
    static constexpr uint32_t kPieceFrames = 1152;  // one MPEG layer III frame
    std::unique_ptr<Mp3::Decoder> mDecoder;
    std::string mName;
    bool mErrorLogged = false;
    // Room for a stereo piece; a mono piece fills the first half.
    int16_t mPcm[kPieceFrames * 2] = {};
    uint32_t mHave = 0;
    uint32_t mUsed = 0;
};

// ---- Modules ----

class ModuleStream : public IDecoder {
public:
    explicit ModuleStream(openmpt_module* module) : mModule(module) {}
    // The stream owns the module handed to its constructor.
    ~ModuleStream() override { openmpt_module_destroy(mModule); }

    uint32_t Read(int16_t* out, uint32_t frames) override
    {
        // The module renders straight at the mix rate, so nothing is resampled; each 16-bit stereo
        // frame counts 4 bytes.
        const size_t got = openmpt_module_read_interleaved_stereo(mModule, int32_t(Platform::kMixRate), frames, out);
        mRendered += got * 4;
        return static_cast<uint32_t>(got);
    }

    bool Seek(int64_t position) override
    {
        // `position` is an order index, so only the module's existing orders are accepted;
        // Position counts from 0 again after the jump.
        if (position < 0 || position >= openmpt_module_get_num_orders(mModule))
            return false;
        openmpt_module_set_position_order_row(mModule, int32_t(position), 0);
        mRendered = 0;
        return true;
    }

    uint64_t Position() const override { return mRendered; }

    void SetAmplify(double gain) override
    {
        // The player's gain is in millibel; a gain of 0 is as quiet as it goes.
        const double millibel = gain > 0.0 ? 2000.0 * std::log10(gain) : -10000.0;
        // 2000 · log10(gain) millibel: gain 2 gives about 602, 1 gives 0, 0.5 gives about -602;
        // the result is clamped to -10000..2000.
        openmpt_module_set_render_param(mModule, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                        int32_t(std::clamp(millibel, -10000.0, 2000.0)));
    }

private:
    openmpt_module* mModule;
    uint64_t mRendered = 0;
};

}  // namespace

DecoderPtr OpenWav(std::vector<uint8_t> bytes, const std::string& name)
{
    const size_t size = bytes.size();
    // A RIFF file has "RIFF" at offset 0 and the form type at offset 8; chunks start at offset 12.
    if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        Refuse("WAV", name, "no RIFF WAVE header");
        return nullptr;
    }
    uint16_t tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    // A chunk of odd length is followed by a pad byte that a file may leave out at its end: `at` can pass
    // the end by one.
    for (size_t at = 12; at <= size && size - at >= 8;) {
        const uint8_t* chunk = bytes.data() + at;
        const uint64_t length = LittleU32(chunk + 4);
        const size_t body = at + 8;
        // A "fmt " chunk too short for its first 16 bytes is skipped like any other chunk. Its
        // format tag, channels, rate and bits sit at offsets 0, 2, 4 and 14.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16 && size - body >= 16) {
            tag = LittleU16(bytes.data() + body);
            channels = LittleU16(bytes.data() + body + 2);
            rate = LittleU32(bytes.data() + body + 4);
            bits = LittleU16(bytes.data() + body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format must come before the data and have tag 1, plain PCM.
            if (!haveFormat || tag != 1 || !PlayablePcm(channels, rate, bits)) {
                Refuse("WAV", name, "not 8- or 16-bit PCM with 1 or 2 channels at a playable rate");
                return nullptr;
            }
            // A data chunk longer than the file plays what is there.
            const uint64_t have = std::min<uint64_t>(length, size - body);
            // A trailing partial frame is dropped: 10 bytes of 16-bit stereo are 2 frames.
            const uint64_t frames = have / (channels * bits / 8u);
            return std::make_unique<WavStream>(std::move(bytes), body, frames, rate, channels, bits);
        }
        // A chunk running past the end of the file ends the walk.
        if (length > size - body)
            break;
        // An odd length is followed by a pad byte: a 5-byte chunk at 12 puts the next one at 12 +
        // 8 + 5 + 1 = 26.
        at = body + size_t(length) + (length & 1);
    }
    Refuse("WAV", name, "no data chunk");
    return nullptr;
}

DecoderPtr OpenPcm(std::vector<uint8_t> pcm, uint32_t channels, uint32_t rate, uint32_t bits, uint64_t loopStartFrame)
{
    // No log line here, unlike the file openers.
    if (!PlayablePcm(channels, rate, bits))
        return nullptr;
    const uint64_t frames = pcm.size() / (channels * bits / 8);
    // The samples start at offset 0; WavStream clamps the loop start to the frame count.
    return std::make_unique<WavStream>(std::move(pcm), 0, frames, rate, channels, bits, loopStartFrame);
}

DecoderPtr OpenOgg(std::vector<uint8_t> bytes, const std::string& name) { return OggStream::Open(std::move(bytes), name); }

DecoderPtr OpenMp3(std::vector<uint8_t> bytes, const std::string& name)
{
    std::string why;
    std::unique_ptr<Mp3::Decoder> decoder = Mp3::Decoder::Open(std::move(bytes), why);
    if (!decoder) {
        // The reason comes from Mp3::Decoder::Open.
        Refuse("MP3", name, why.c_str());
        return nullptr;
    }
    return std::make_unique<Mp3Stream>(std::move(decoder), name);
}

DecoderPtr OpenModule(std::vector<uint8_t> bytes, const std::string& name)
{
    // The header first: the module player's set-up costs megabytes of cleared memory, and a file that is no
    // module is mostly told apart by its first bytes.
    if (openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, bytes.data(), bytes.size(), bytes.size(),
                                  openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                  nullptr) == OPENMPT_PROBE_FILE_HEADER_RESULT_FAILURE) {
        Refuse("module", name, "not a module format the player knows");
        return nullptr;
    }
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                                nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                                                nullptr, nullptr);
    // A header the probe did not reject can still fail to load in full.
    if (!module) {
        Refuse("module", name, "not a module format the player knows");
        return nullptr;
    }
    // The song ends at its end; looping is the music player's choice.
    openmpt_module_set_repeat_count(module, 0);
    return std::make_unique<ModuleStream>(module);
}

}  // namespace MusicDecoders
