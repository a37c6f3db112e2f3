// The table of sound file formats and the look-ups on it.
#include "framework/sound/sound_formats.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace SoundFormats {
namespace {

using ER = ERecognition;

// The effect loader's order of trying: PCM first (no decoding, no cache), then MP3 (only with the FMOD
// option), Ogg Vorbis and Sun AU. A song is a WAV by its "RIFF" header whatever its name, an MP3 by its
// name, and any other streamed song is taken as Ogg Vorbis.
constexpr SFormat kFormats[] = {
    {"wav", ER::Magic, "RIFF", SoundFiles::ReadWav, MusicDecoders::OpenWav, false, false},
    {"mp3", ER::Extension, nullptr, SoundFiles::DecodeMp3, MusicDecoders::OpenMp3, true, true},
    {"ogg", ER::Otherwise, nullptr, SoundFiles::DecodeOgg, MusicDecoders::OpenOgg, false, true},
    {"au", ER::Extension, nullptr, SoundFiles::ReadAu, nullptr, false, true},
    {nullptr, ER::Module, nullptr, nullptr, MusicDecoders::OpenModule, false, false},
};

bool IsStreamed(const SFormat& format) { return format.mOpenMusic && format.mRecognition != ER::Module; }

}  // namespace

std::span<const SFormat> All() { return kFormats; }

const SFormat* WithExtension(const std::string& extension)
{
    for (const SFormat& format : kFormats)
        if (format.mExtension && extension == format.mExtension)
            return &format;
    return nullptr;
}

const SFormat& MusicFormatFor(const std::vector<uint8_t>& bytes, const std::string& fileName, bool module)
{
    const SFormat* moduleRow = nullptr;
    const std::string extension = Extension(fileName);
    for (const SFormat& format : kFormats) {
        if (format.mRecognition == ER::Module)
            moduleRow = &format;
        if (module || !IsStreamed(format))
            continue;
        const size_t magicSize = format.mMagic ? std::strlen(format.mMagic) : 0;
        const bool recognised =
            format.mRecognition == ER::Otherwise ||
            (format.mRecognition == ER::Extension && extension == format.mExtension) ||
            (format.mRecognition == ER::Magic && bytes.size() >= magicSize &&
             std::equal(bytes.begin(), bytes.begin() + std::ptrdiff_t(magicSize), format.mMagic));
        if (recognised)
            return format;
    }
    // The table has a module row and a streamed row that takes any other song.
    return *moduleRow;
}

bool IsModuleName(const std::string& fileName)
{
    const SFormat* format = WithExtension(Extension(fileName));
    return !format || !IsStreamed(*format);
}

std::string Extension(const std::string& fileName)
{
    const size_t dot = fileName.rfind('.');
    const size_t slash = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace SoundFormats
