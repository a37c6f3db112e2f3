// The sound file formats the program reads, one row each: the extension, how a song's file is recognised,
// the sound-effect reader and the music decoder. The effect loader, the music player, sndconv, the fuzz
// targets and the data check all take their lists from these rows.
#pragma once

#include "framework/sound/music_decoders.h"
#include "framework/sound/sound_files.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace SoundFormats {

using EffectReader = SoundFiles::BufferPtr (*)(Stream::StreamPtr, const SoundFiles::MixerPtr&, const std::string&);
using MusicOpener = MusicDecoders::DecoderPtr (*)(std::vector<uint8_t>, const std::string&);

// How the music player tells which decoder a song file needs.
enum class ERecognition {
    Magic,      // a streamed song whose bytes begin with the row's magic
    Extension,  // a streamed song whose name ends in the row's extension
    Otherwise,  // a streamed song no row before it took
    Module,     // a name whose extension no streamed format has: a tracker module
};

struct SFormat {
    const char* mExtension;  // lower case, without the dot; null for the modules' many extensions
    ERecognition mRecognition;
    const char* mMagic;          // the first bytes, for ERecognition::Magic; else null
    EffectReader mReadEffect;    // null: not read as a sound effect
    MusicOpener mOpenMusic;      // null: not played as music
    bool mEffectNeedsMp3Option;  // the effect loader tries it only when the application has the FMOD option
    bool mEffectCached;          // a decoded effect is kept as a cache file (PCM files are read as they are)
};

// Every format, in the order the effect loader tries them; the music player's streamed formats are
// recognised in the same order.
std::span<const SFormat> All();

// The row whose extension is `extension` (lower case, no dot), or null.
const SFormat* WithExtension(const std::string& extension);

// The music row for a file: the module row when `module` is set, else the first streamed row that recognises
// the bytes or the name.
const SFormat& MusicFormatFor(const std::vector<uint8_t>& bytes, const std::string& fileName, bool module);

// Whether a song named so is a tracker module: its extension is none of the streamed formats'.
bool IsModuleName(const std::string& fileName);

// The text after the file name's last '.', lower-cased; empty when the name (after its last folder separator)
// has no '.'.
std::string Extension(const std::string& fileName);

}  // namespace SoundFormats
