// Sound files: the WAV, Ogg Vorbis, MP3 and Sun AU readers, the cache writer, and the manager's search over the
// cache and the formats.
#include "framework/sound/sound_files.h"

#include "space/foundation/base/kit_utils.h"
#include "framework/sound/dsound_manager.h"
#include "framework/sound/mp3_decoder.h"
#include "framework/sound/sound_formats.h"
#include "platform/audio_mixer.h"
#include "platform/own_files.h"
#include "space/foundation/file_io.h"
#include "space/foundation/base/log.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace SoundFiles {
namespace {

// Reads the fields of a file in order; a short read marks the reader failed.
class FieldReader {
public:
    explicit FieldReader(Stream::IStream& stream) : mStream(stream) {}
    bool Ok() const { return mOk; }
    bool Bytes(void* out, uint32_t count)
    {
        if (mStream.Read(out, count) != count)
            mOk = false;
        return mOk;
    }
    bool Tag(const char* tag)
    {
        char got[4] = {};
        return Bytes(got, 4) && std::memcmp(got, tag, 4) == 0;
    }
    uint8_t U8()
    {
        uint8_t b[1] = {};
        Bytes(b, 1);
        return b[0];
    }
    uint16_t U16()
    {
        uint8_t b[2] = {};
        Bytes(b, 2);
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    uint32_t U32()
    {
        uint8_t b[4] = {};
        Bytes(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    uint32_t U32BigEndian()
    {
        uint8_t b[4] = {};
        Bytes(b, 4);
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    }

private:
    Stream::IStream& mStream;
    bool mOk = true;
};

// Reads and drops `count` bytes; false when the stream ends first.
bool SkipForward(Stream::IStream& stream, uint32_t count)
{
    uint8_t sink[4096];
    while (count > 0) {
        const uint32_t piece = std::min<uint32_t>(count, sizeof sink);
        if (stream.Read(sink, piece) != piece)
            return false;
        count -= piece;
    }
    return true;
}

uint32_t BytesLeft(Stream::IStream& stream)
{
    const uint32_t size = stream.Size();
    const uint32_t at = stream.Tell();
    return at < size ? size - at : 0;
}

void Refuse(const char* kind, const std::string& name, const char* reason)
{
    LogWarn("Sound '%s' not read as %s: %s\n", name.c_str(), kind, reason);
}

// A new buffer in the format, filled by `fill` through a lock over all of it; null when the buffer is
// refused or the fill fails.
template <typename Fill>
BufferPtr MakeBuffer(const MixerPtr& mixer, const Platform::SWaveFormat& format, uint64_t bytes, const char* kind,
                     const std::string& name, Fill fill)
{
    if (bytes > Platform::kBufferBytesMax) {
        Refuse(kind, name, "too large");
        return nullptr;
    }
    BufferPtr buffer = Platform::SoundBuffer::Create(mixer, format, static_cast<uint32_t>(bytes));
    if (!buffer) {
        Refuse(kind, name, "unplayable format or size");
        return nullptr;
    }
    void* data = nullptr;
    if (!buffer->Lock(0, buffer->GetSize(), &data))
        return nullptr;
    const bool filled = fill(static_cast<uint8_t*>(data));
    if (!buffer->Unlock() || !filled)
        return nullptr;
    return buffer;
}

// ---- Ogg Vorbis through the file hooks ----

int SeekHook(void* handle, ogg_int64_t offset, int whence)
{
    if (!handle)
        return -1;
    static_cast<Stream::IStream*>(handle)->Seek(static_cast<int32_t>(offset), whence);
    return 0;
}

// Clears the decoder (closing its stream through the close hook) when it goes.
class OggFile {
public:
    explicit OggFile(OggVorbis_File* file) : mFile(file) {}
    ~OggFile() { ov_clear(mFile); }
    OggFile(const OggFile&) = delete;
    OggFile& operator=(const OggFile&) = delete;

private:
    OggVorbis_File* mFile;
};

void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

BufferPtr ReadWav(Stream::StreamPtr stream, const MixerPtr& mixer, const std::string& name)
{
    if (!stream)
        return nullptr;
    FieldReader in(*stream);
    if (!in.Tag("RIFF"))
        return nullptr;
    in.U32();
    if (!in.Tag("WAVE"))
        return nullptr;
    // Before any "fmt " chunk: 1 channel, 22050 samples per second, 16 bits, unscrambled.
    Platform::SWaveFormat format{1, 22050, 16};
    uint8_t key = 0;
    if (stream->Eof())
        return nullptr;
    while (!stream->Eof()) {
        char id[4] = {};
        in.Bytes(id, 4);
        const uint32_t size = in.U32();
        if (!in.Ok())
            return nullptr;
        const uint32_t start = stream->Tell();
        if (std::memcmp(id, "fmt ", 4) == 0) {
            const uint16_t tag = in.U16();
            const uint16_t channels = in.U16();
            const uint32_t rate = in.U32();
            in.U32();  // bytes per second: follows from the rest
            in.U16();  // block alignment: likewise
            const uint16_t bits = in.U16();
            if (!in.Ok())
                return nullptr;
            if (tag != 1) {
                Refuse("WAV", name, "not PCM");
                return nullptr;
            }
            format = Platform::SWaveFormat{channels, rate, bits};
        } else if (std::memcmp(id, "dep ", 4) == 0) {
            const uint16_t length = std::min<uint16_t>(in.U16(), 255);
            std::string source(length, '\0');
            in.Bytes(source.data(), length);
            const uint32_t low = in.U32();
            const uint32_t high = in.U32();
            if (!in.Ok())
                return nullptr;
            const uint64_t now = SourceFileTime(source);
            if (uint32_t(now) != low || uint32_t(now >> 32) != high)
                return nullptr;  // the source has changed since the cache was written
        } else if (std::memcmp(id, "xor ", 4) == 0) {
            key = in.U8();
            if (!in.Ok())
                return nullptr;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (size > BytesLeft(*stream)) {
                Refuse("WAV", name, "data larger than the file");
                return nullptr;
            }
            return MakeBuffer(mixer, format, size, "WAV", name, [&](uint8_t* data) {
                if (stream->Read(data, size) != size)
                    return false;
                for (uint32_t i = 0; i < size; ++i)
                    data[i] ^= key;
                return true;
            });
        }
        // Chunks follow each other without padding, also after an odd size.
        const uint64_t next = uint64_t(start) + size;
        if (next > stream->Size())
            return nullptr;
        // Forward by reading: a compressed archive entry cannot seek once it has been read from.
        if (next >= stream->Tell()) {
            if (!SkipForward(*stream, static_cast<uint32_t>(next - stream->Tell())))
                return nullptr;
        } else {
            stream->Seek(static_cast<int32_t>(next), SEEK_SET);
        }
    }
    return nullptr;
}

BufferPtr DecodeOgg(Stream::StreamPtr stream, const MixerPtr& mixer, const std::string& name)
{
    if (!stream)
        return nullptr;
    ov_callbacks hooks{KitFileRead, SeekHook, KitFileClose, KitFileTell};
    OggVorbis_File file;
    // A failed open leaves the stream with its caller; a successful one hands it to the decoder.
    if (ov_open_callbacks(stream.get(), &file, nullptr, 0, hooks) < 0)
        return nullptr;
    stream.release();
    OggFile hold(&file);
    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 ||
        info->rate > long(Platform::kFrequencyMax)) {
        Refuse("Ogg Vorbis", name, "unplayable channels or rate");
        return nullptr;
    }
    const uint32_t block = uint32_t(info->channels) * 2;
    if (total <= 0 || uint64_t(total) > Platform::kBufferBytesMax / block) {
        Refuse("Ogg Vorbis", name, "bad length");
        return nullptr;
    }
    const uint32_t bytes = static_cast<uint32_t>(total) * block;
    // The announced length is only a claim: the samples are gathered as they come, and the buffer is
    // made once all of them have come.
    std::vector<char> pcm;
    pcm.reserve(std::min<uint32_t>(bytes, 1u << 20));
    constexpr uint32_t kPiece = 16384;
    while (pcm.size() < bytes) {
        const size_t have = pcm.size();
        const uint32_t want = std::min<uint32_t>(kPiece, bytes - static_cast<uint32_t>(have));
        pcm.resize(have + want);
        int section = 0;
        const long got = ov_read(&file, pcm.data() + have, static_cast<int>(want), &section);
        if (got <= 0) {
            pcm.resize(have);
            break;
        }
        pcm.resize(have + static_cast<size_t>(got));
    }
    if (pcm.size() != bytes) {
        Refuse("Ogg Vorbis", name, "fewer samples than announced");
        return nullptr;
    }
    const Platform::SWaveFormat format{static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), 16};
    return MakeBuffer(mixer, format, bytes, "Ogg Vorbis", name, [&](uint8_t* data) {
        std::memcpy(data, pcm.data(), bytes);
        return true;
    });
}

BufferPtr DecodeMp3(Stream::StreamPtr stream, const MixerPtr& mixer, const std::string& name)
{
    if (!stream)
        return nullptr;
    // The whole file in memory: effects are short, and the decoder seeks in it to find its frames.
    const uint32_t size = stream->Size();
    if (size > Platform::kBufferBytesMax) {
        Refuse("MP3", name, "too large");
        return nullptr;
    }
    std::vector<uint8_t> bytes(size);
    if (stream->Read(bytes.data(), size) != size) {
        Refuse("MP3", name, "short read");
        return nullptr;
    }
    std::string why;
    std::unique_ptr<Mp3::Decoder> decoder = Mp3::Decoder::Open(std::move(bytes), why);
    if (!decoder) {
        Refuse("MP3", name, why.c_str());
        return nullptr;
    }
    const uint32_t block = decoder->Channels() * 2;
    std::vector<int16_t> pcm;
    constexpr uint32_t kPieceFrames = 8192;
    for (;;) {
        const size_t have = pcm.size();
        if (have * 2 > Platform::kBufferBytesMax) {
            Refuse("MP3", name, "too large");
            return nullptr;
        }
        pcm.resize(have + size_t(kPieceFrames) * decoder->Channels());
        const uint32_t got = decoder->Read(pcm.data() + have, kPieceFrames);
        pcm.resize(have + size_t(got) * decoder->Channels());
        if (got < kPieceFrames)
            break;
    }
    if (!decoder->Error().empty()) {
        Refuse("MP3", name, decoder->Error().c_str());
        return nullptr;
    }
    const uint64_t bytesOut = uint64_t(pcm.size()) * 2;
    if (bytesOut == 0 || bytesOut % block != 0) {
        Refuse("MP3", name, "no samples");
        return nullptr;
    }
    const Platform::SWaveFormat format{static_cast<uint16_t>(decoder->Channels()), decoder->Rate(), 16};
    return MakeBuffer(mixer, format, bytesOut, "MP3", name, [&](uint8_t* data) {
        // The buffer holds little-endian samples, as this machine does.
        std::memcpy(data, pcm.data(), size_t(bytesOut));
        return true;
    });
}

int16_t MuLawSample(uint8_t byte)
{
    const int c = byte | 0x80;
    int m;
    if (c >= 0xF0)
        m = (0xFF - c) * 2;
    else if (c >= 0xE0)
        m = (0xF7 - c) * 4;
    else if (c >= 0xD0)
        m = (0xEB - c) * 8;
    else if (c >= 0xC0)
        m = (0xDD - c) * 16;
    else if (c >= 0xB0)
        m = (0xCE - c) * 32;
    else if (c >= 0xA0)
        m = 12192 - 64 * c;
    else if (c >= 0x90)
        m = 22368 - 128 * c;
    else
        m = 40672 - 256 * c;
    return static_cast<int16_t>((byte >= 0x80 ? m : -m) * 4);
}

BufferPtr ReadAu(Stream::StreamPtr stream, const MixerPtr& mixer, const std::string& name)
{
    if (!stream)
        return nullptr;
    FieldReader in(*stream);
    if (!in.Tag(".snd"))
        return nullptr;
    const uint32_t offset = in.U32BigEndian();
    uint32_t size = in.U32BigEndian();
    const uint32_t encoding = in.U32BigEndian();
    const uint32_t rate = in.U32BigEndian();
    const uint32_t channels = in.U32BigEndian();
    if (!in.Ok())
        return nullptr;
    if (encoding != 1 && encoding != 2) {
        Refuse("AU", name, "neither mu-law nor 8-bit linear");
        return nullptr;
    }
    const uint32_t fileSize = stream->Size();
    if (offset > fileSize || offset > uint32_t(std::numeric_limits<int32_t>::max())) {
        Refuse("AU", name, "data offset past the end");
        return nullptr;
    }
    stream->Seek(static_cast<int32_t>(offset), SEEK_SET);
    const uint32_t left = fileSize - offset;
    if (size == 0xFFFFFFFF)
        size = left;  // "unknown size": the rest of the file
    if (size > left || channels > 2) {
        Refuse("AU", name, size > left ? "data larger than the file" : "too many channels");
        return nullptr;
    }
    const uint16_t outBits = encoding == 1 ? 16 : 8;
    const Platform::SWaveFormat format{static_cast<uint16_t>(channels), rate, outBits};
    std::vector<uint8_t> encoded;
    return MakeBuffer(mixer, format, uint64_t(size) * outBits / 8, "AU", name, [&](uint8_t* data) {
        encoded.resize(size);
        if (stream->Read(encoded.data(), size) != size)
            return false;
        if (encoding == 2) {
            // Sun's 8-bit linear samples are signed; the buffer's 8-bit samples are offset by 128.
            for (uint32_t i = 0; i < size; ++i)
                data[i] = encoded[i] ^ 0x80;
        } else {
            for (uint32_t i = 0; i < size; ++i) {
                const uint16_t s = static_cast<uint16_t>(MuLawSample(encoded[i]));
                data[2 * i] = static_cast<uint8_t>(s);
                data[2 * i + 1] = static_cast<uint8_t>(s >> 8);
            }
        }
        return true;
    });
}

uint64_t SourceFileTime(const std::string& fileName) { return IO::GetFileWriteTime(fileName.c_str()); }

std::string CacheFileFor(const std::string& fileName)
{
    // Relative names are cached under the write folder; absolute ones are not, nor is anything when there
    // is no write folder.
    const bool relative = fileName.size() > 2 && fileName[0] != '\\' && fileName[0] != '/' && fileName[1] != ':';
    if (!relative || Kit::GetAppDataFolder().empty())
        return {};
    std::string cacheName = Kit::GetAppDataFolder() + "cached\\" + fileName + ".wav";
    // The cache's folders are the program's own: where a link (or a file) stands in their place nothing is
    // cached, and nothing is made through it.
    const std::string base = Kit::ToSystemPath(Kit::GetAppDataFolder());
    if (!Platform::MakeOwnFolders(base, Kit::GetFileDir(Kit::ToSystemPath(cacheName).substr(base.size()))))
        return {};
    return cacheName;
}

bool WriteCache(const Platform::SoundBuffer& buffer, const std::string& cacheName, const std::string& sourceName,
                uint64_t sourceTime)
{
    if (cacheName.empty() || sourceName.size() > 0xFFFF)
        return false;
    const Platform::SWaveFormat& format = buffer.GetFormat();
    const uint32_t d = buffer.GetSize();
    const uint32_t n = static_cast<uint32_t>(sourceName.size());
    std::vector<uint8_t> head;
    PutTag(head, "RIFF");
    PutU32(head, d + 36);  // as a plain WAV with only "fmt " and "data" would have it
    PutTag(head, "WAVE");
    PutTag(head, "fmt ");
    PutU32(head, 16);
    PutU16(head, 1);
    PutU16(head, format.mChannels);
    PutU32(head, format.mSamplesPerSec);
    PutU32(head, format.BytesPerSec());
    PutU16(head, format.BlockAlign());
    PutU16(head, format.mBitsPerSample);
    PutTag(head, "dep ");
    PutU32(head, n + 10);
    PutU16(head, n);
    head.insert(head.end(), sourceName.begin(), sourceName.end());
    PutU32(head, static_cast<uint32_t>(sourceTime));
    PutU32(head, static_cast<uint32_t>(sourceTime >> 32));
    PutTag(head, "xor ");
    PutU32(head, 1);
    head.push_back(kCacheKey);
    PutTag(head, "data");
    PutU32(head, d);

    // Cache names lie in the write folder (CacheFileFor); the file is opened without following a link there.
    const std::string path = Kit::ToSystemPath(cacheName);
    const std::string base = Kit::ToSystemPath(Kit::GetAppDataFolder());
    if (base.empty() || path.compare(0, base.size(), base) != 0)
        return false;
    Platform::FilePtr file = Platform::CreateOwnFileStream(base, path.substr(base.size()));
    if (!file) {
        LogWarn("Cannot write the sound cache file '%s'\n", cacheName.c_str());
        return false;
    }
    bool ok = std::fwrite(head.data(), 1, head.size(), file.get()) == head.size();
    // Scrambled piece by piece in a scratch block: the buffer may be playing through its duplicates.
    const uint8_t* bytes = buffer.Bytes();
    uint8_t scratch[4096];
    for (uint32_t at = 0; ok && at < d; at += sizeof scratch) {
        const uint32_t count = std::min<uint32_t>(sizeof scratch, d - at);
        for (uint32_t i = 0; i < count; ++i)
            scratch[i] = bytes[at + i] ^ kCacheKey;
        ok = std::fwrite(scratch, 1, count, file.get()) == count;
    }
    ok = std::fclose(file.release()) == 0 && ok;
    if (!ok) {
        // A partial cache file would only be refused on the next load: leave none.
        std::remove(path.c_str());
        LogWarn("Cannot write the sound cache file '%s'\n", cacheName.c_str());
    }
    return ok;
}

}  // namespace SoundFiles

namespace Kit {

bool DSoundManager::ReadWith(SoundFormats::EffectReader reader, unsigned int id, const std::string& fileName)
{
    return InstallBuffer(id, reader(Stream::StreamPtr(IO::OpenFile(fileName.c_str())), mMixer, fileName));
}

bool DSoundManager::ReadWavFile(unsigned int id, const std::string& fileName)
{
    return ReadWith(SoundFiles::ReadWav, id, fileName);
}

// The MP3 decoder that the FMOD option brings: libmpg123 here, reading through the file layer like the others.
bool DSoundManager::DecodeWithFmod(unsigned int id, const std::string& fileName)
{
    return ReadWith(SoundFiles::DecodeMp3, id, fileName);
}

bool DSoundManager::DecodeOggFile(unsigned int id, const std::string& fileName)
{
    return ReadWith(SoundFiles::DecodeOgg, id, fileName);
}

bool DSoundManager::ReadAuFile(unsigned int id, const std::string& fileName)
{
    return ReadWith(SoundFiles::ReadAu, id, fileName);
}

bool DSoundManager::GetSourceFileTime(const std::string& fileName, uint64_t& time)
{
    time = SoundFiles::SourceFileTime(fileName);
    return time != 0;
}

bool DSoundManager::WriteCacheFile(unsigned int id, const std::string& cacheName, const std::string& sourceName)
{
    if (cacheName.empty() || id >= kMaxSounds)
        return false;
    // Kept alive for the write by its own reference, so that the lock is not held while writing.
    std::shared_ptr<Platform::SoundBuffer> buffer;
    {
        std::lock_guard<std::recursive_mutex> hold(mLock);
        buffer = mSourceBuffers[id];
    }
    return buffer && SoundFiles::WriteCache(*buffer, cacheName, sourceName, SoundFiles::SourceFileTime(sourceName));
}

bool DSoundManager::LoadSound(unsigned int id, const std::string& fileName)
{
    if (id >= kMaxSounds)
        return false;
    ReleaseSound(id);
    if (!mMixer)
        return true;
    {
        std::lock_guard<std::recursive_mutex> hold(mLock);
        mSourceFileNames[id] = fileName;
    }
    const std::string cacheName = SoundFiles::CacheFileFor(fileName);
    if (!cacheName.empty() && ReadWavFile(id, cacheName))
        return true;
    // The source files by extension, in the table's order; what had to be decoded is kept in the cache.
    for (const SoundFormats::SFormat& format : SoundFormats::All()) {
        if (!format.mReadEffect || (format.mEffectNeedsMp3Option && !mUseFmod))
            continue;
        const std::string sourceName = fileName + "." + format.mExtension;
        if (!ReadWith(format.mReadEffect, id, sourceName))
            continue;
        if (format.mEffectCached) {
            WriteCacheFile(id, cacheName, sourceName);
            AllowAllAccess(cacheName);
        }
        return true;
    }
    return false;
}

}  // namespace Kit
