// The sound formats' table: which decoder a song gets from its bytes and name, and which names are modules.
#include "framework/sound/sound_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(SoundFormats, SongsGetTheirDecoderByHeaderThenNameThenAsOgg)
{
    const struct {
        const char* bytes;
        const char* name;
        bool module;
        const char* format;  // null: the module row
    } cases[] = {
        {"RIFF....WAVE", "music/a.mp3", false, "wav"},  // the header wins over the name
        {"RIF", "music/short.wav", false, "ogg"},       // too short for the header: not taken as a WAV
        {"ID3.", "music/a.MP3", false, "mp3"},
        {"OggS", "music/a.ogg", false, "ogg"},
        {"junk", "music/a.au", false, "ogg"},  // AU is no music format: the last streamed row takes it
        {"junk", "music/a.mp3.d/tune", false, "ogg"},
        {"RIFF", "music/a.wav", true, nullptr},  // the caller's module flag decides
    };
    for (const auto& c : cases) {
        const SoundFormats::SFormat& format = SoundFormats::MusicFormatFor(Bytes(c.bytes), c.name, c.module);
        ASSERT_NE(format.mOpenMusic, nullptr) << c.name;
        if (c.format)
            EXPECT_STREQ(format.mExtension, c.format) << c.name;
        else
            EXPECT_EQ(format.mRecognition, SoundFormats::ERecognition::Module) << c.name;
    }
}

TEST(SoundFormats, ModuleNamesAreThoseNoStreamedFormatHas)
{
    const struct {
        const char* name;
        bool module;
    } cases[] = {
        {"music/a.ogg", false}, {"music/a.WAV", false}, {"music/a.mp3", false},
        {"music/a.xm", true},   {"music/a.au", true},   {"music/tune", true},
        {"music.ogg/tune", true},  // the dot belongs to a folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundFormats::IsModuleName(c.name), c.module) << c.name;
}

TEST(SoundFormats, EveryRowIsReachable)
{
    // A row the loaders could never pick is a format added in one place but not in the others.
    for (const SoundFormats::SFormat& format : SoundFormats::All()) {
        EXPECT_TRUE(format.mReadEffect || format.mOpenMusic);
        if (format.mRecognition == SoundFormats::ERecognition::Module) {
            EXPECT_EQ(format.mExtension, nullptr);
            continue;
        }
        ASSERT_NE(format.mExtension, nullptr);
        EXPECT_EQ(SoundFormats::WithExtension(format.mExtension), &format) << format.mExtension;
        EXPECT_EQ(format.mRecognition == SoundFormats::ERecognition::Magic, format.mMagic != nullptr)
            << format.mExtension;
    }
}

}  // namespace
