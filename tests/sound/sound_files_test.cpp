// Sound files through LoadSound: the WAV, AU and Ogg Vorbis readers on good and broken files, the order of
// the search, and the decoded-sound cache (layout, reuse, staleness, damage, names without a cache).
#include "framework/sound/dsound_manager.h"
#include "framework/sound/sound_files.h"

#include "space/foundation/base/kit_utils.h"
#include "platform/audio_mixer.h"
#include "sound/sound_fixtures.h"
#include "space/foundation/file_io.h"
#include "kezpak/pak.h"
#include "kezpak/pak_writer.h"
#include "support/data_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace {

using namespace SoundTest;
namespace fs = std::filesystem;


// Each test writes its source files into mData, which LoadSound searches, and gets the
// decoded-sound cache in mWrite under "cached/"; every load goes into the one slot kId of
// mManager.
class SoundFilesTest : public ::testing::Test {
protected:
    // Pointing the app data folder at the temporary mWrite puts every cache file where the test
    // can inspect it; the destructor resets the folder to empty after each test.
    SoundFilesTest() { Kit::SetAppDataFolder(mWrite.Path().string()); }
    ~SoundFilesTest() override { Kit::SetAppDataFolder(""); }

    // The cache path drops the source extension: "sound/x" maps to <write>/cached/sound/x.wav
    // whether the source was .ogg or .au.
    fs::path CacheFile(const std::string& name) const { return mWrite.Path() / "cached" / (name + ".wav"); }
    // Every file under the write folder.
    std::vector<std::string> WrittenFiles() const
    {
        // Paths come back relative to the write folder, such as "cached/sound/x.wav"; only regular
        // files count, so an empty folder left behind still reads as nothing written.
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(mWrite.Path()))
            if (e.is_regular_file())
                files.push_back(fs::relative(e.path(), mWrite.Path()).string());
        return files;
    }
    // Null when the slot holds no sound, which the helpers below report as "none" or empty bytes.
    Platform::SoundBuffer* Loaded() { return mManager.GetSourceBuffer(kId); }
    // The loaded PCM bytes; empty when nothing is loaded.
    std::string LoadedBytes()
    {
        const Platform::SoundBuffer* b = Loaded();
        return b ? std::string(reinterpret_cast<const char*>(b->Bytes()), b->GetSize()) : std::string();
    }
    std::string Format()
    {
        const Platform::SoundBuffer* b = Loaded();
        if (!b)
            return "none";
        const Platform::SWaveFormat& f = b->GetFormat();
        // For four 16-bit stereo samples this gives "2ch 44100Hz 16bit 8B", the size being bytes
        // rather than frames.
        return std::to_string(f.mChannels) + "ch " + std::to_string(f.mSamplesPerSec) + "Hz " +
               std::to_string(f.mBitsPerSample) + "bit " + std::to_string(b->GetSize()) + "B";
    }

    static constexpr unsigned kId = 9;
    KitTest::ScopedDataFolder mData;
    KitTest::TempDir mWrite;
    std::shared_ptr<Platform::AudioMixer> mMixer = Platform::AudioMixer::Create();
    Kit::DSoundManager mManager{mMixer};
};

TEST_F(SoundFilesTest, WavFilesAreReadChunkByChunk)
{
    const std::string pcm = Pcm16({100, -200, 300, -400});
    // A refused case expects format "none" and empty bytes.
    struct Case {
        const char* what;
        std::string file;
        std::string format;  // "none" when refused
        std::string bytes;   // the PCM expected when read
    } cases[] = {
        {"plain stereo", Wav(FmtChunk(1, 2, 44100, 16) + Chunk("data", pcm)), "2ch 44100Hz 16bit 8B", pcm},
        {"data before fmt", Wav(Chunk("data", pcm) + FmtChunk(1, 2, 8000, 8)), "1ch 22050Hz 16bit 8B", pcm},
        {"odd chunk, no padding", Wav(Chunk("junk", "abc") + FmtChunk(1, 1, 11025, 8) + Chunk("data", "xyz")),
         "1ch 11025Hz 8bit 3B", "xyz"},
        {"scrambled", Wav(Chunk("xor ", "\x0F") + FmtChunk(1, 1, 8000, 8) + Chunk("data", "\x0F\xF0")),
         "1ch 8000Hz 8bit 2B", std::string("\x00\xFF", 2)},
        {"float", Wav(FmtChunk(3, 1, 22050, 32) + Chunk("data", pcm)), "none", ""},
        {"extensible", Wav(FmtChunk(0xFFFE, 1, 22050, 16) + Chunk("data", pcm)), "none", ""},
        {"no channels", Wav(FmtChunk(1, 0, 22050, 16) + Chunk("data", pcm)), "none", ""},
        {"six channels", Wav(FmtChunk(1, 6, 22050, 16) + Chunk("data", Pcm16(std::vector<int16_t>(6)))), "none", ""},
        {"no rate", Wav(FmtChunk(1, 1, 0, 16) + Chunk("data", pcm)), "none", ""},
        {"half a block", Wav(FmtChunk(1, 2, 22050, 16) + Chunk("data", "ab")), "none", ""},
        {"no data", Wav(FmtChunk(1, 1, 22050, 16)), "none", ""},
        {"empty data", Wav(FmtChunk(1, 1, 22050, 16) + Chunk("data", "")), "none", ""},
        {"data claims 0x7FFFFFFF bytes",
         Wav(FmtChunk(1, 1, 22050, 16) + "data" + U32(0x7FFFFFFF) + std::string(56, 'x')), "none", ""},
        {"chunk runs past the end", Wav("junk" + U32(0xFFFFFFF0) + Chunk("data", pcm)), "none", ""},
        {"cut in the fmt chunk", Wav(FmtChunk(1, 1, 22050, 16)).substr(0, 30), "none", ""},
        {"cut in a chunk header", Wav(FmtChunk(1, 1, 22050, 16)) + "da", "none", ""},
        {"not RIFF", "RIFX" + U32(4) + "WAVE", "none", ""},
        {"not WAVE", "RIFF" + U32(4) + "AVI ", "none", ""},
        {"header only", "RIFF" + U32(4) + "WAVE", "none", ""},
        {"empty", "", "none", ""},
    };
    // Every case overwrites s.wav and loads into the same slot, so a refused load must also leave
    // the slot empty rather than keep the previous case's sound.
    for (const Case& c : cases) {
        mData.Write("s.wav", c.file);
        // The name has no extension; the search finds s.wav.
        EXPECT_EQ(mManager.LoadSound(kId, "s"), c.format != "none") << c.what;
        EXPECT_EQ(Format(), c.format) << c.what;
        EXPECT_EQ(LoadedBytes(), c.bytes) << c.what;
    }
    EXPECT_TRUE(WrittenFiles().empty());  // a WAV needs no decoding, so nothing is cached
}

// An archive entry packed with LZMA reads only forwards: the chunks it skips are read past, not sought.
TEST_F(SoundFilesTest, WavFilesLoadFromACompressedArchive)
{
    const std::string pcm = Pcm16({100, -200, 300, -400});
    // The archive is written to a folder apart from the one it packs.
    KitTest::TempDir source, out;
    {
        std::ofstream file(source.Path() / "s.wav", std::ios::binary);
        // An odd-sized junk chunk comes before fmt and a LIST chunk before data, so the reader has
        // to step over both before it reaches the PCM.
        file << Wav(Chunk("junk", std::string(301, 'j')) + FmtChunk(1, 2, 44100, 16) + Chunk("LIST", "abcd") +
                    Chunk("data", pcm));
    }
    const std::string pak = (out.Path() / "data.pak").string();
    std::string error;
    ASSERT_TRUE(KezPak::BuildPak(source.Path().string(), pak, KezPak::EPC_Lzma, error)) << error;
    // The archive is opened as the global pak before LoadSound and closed after it; no s.wav
    // exists in mData, so the sound can only come from the archive.
    KezPak::gPak = KezPak::OpenPak(std::fopen(pak.c_str(), "rb"));
    ASSERT_NE(KezPak::gPak, nullptr);
    EXPECT_TRUE(mManager.LoadSound(kId, "s"));
    EXPECT_EQ(Format(), "2ch 44100Hz 16bit 8B");
    EXPECT_EQ(LoadedBytes(), pcm);
    KezPak::ClosePak();
}

TEST_F(SoundFilesTest, AuFilesDecodeMuLawAndEightBitLinear)
{
    // The expected table below decodes 0x7F and 0xFF to 0, 0x80 to 31616 and 0x00 to -31616.
    const std::string muLaw("\x7F\xFF\x80\x00\xEF\xA5", 6);
    struct Case {
        const char* what;
        std::string file;
        std::string format;
        // Mu-law output is 16-bit and compared as samples; 8-bit linear output is compared as raw
        // bytes.
        std::vector<int16_t> samples;  // for 16-bit results
        std::string bytes;             // for 8-bit results
    } cases[] = {
        {"mu-law", Au(24, 6, 1, 8000, 1, muLaw), "1ch 8000Hz 16bit 12B", {0, 0, 31616, -31616, 128, 4 * (12192 - 64 * 0xA5)}, ""},
        {"data after a gap", Au(32, 2, 1, 8000, 2, std::string("\xFF\x80", 2)), "2ch 8000Hz 16bit 4B", {0, 31616}, ""},
        {"8-bit signed becomes offset", Au(24, 3, 2, 11025, 1, std::string("\x00\x7F\x80", 3)), "1ch 11025Hz 8bit 3B",
         {}, std::string("\x80\xFF\x00", 3)},
        {"unknown size reads to the end", Au(24, 0xFFFFFFFF, 2, 8000, 1, "abcd"), "1ch 8000Hz 8bit 4B", {},
         "\xE1\xE2\xE3\xE4"},
        {"16-bit linear", Au(24, 4, 3, 8000, 1, "abcd"), "none", {}, ""},
        {"size past the end", Au(24, 100, 1, 8000, 1, "abcd"), "none", {}, ""},
        {"offset past the end", Au(4000, 4, 1, 8000, 1, "").substr(0, 24) + "abcd", "none", {}, ""},
        {"no channels", Au(24, 4, 1, 8000, 0, "abcd"), "none", {}, ""},
        {"three channels", Au(24, 3, 2, 8000, 3, "abc"), "none", {}, ""},
        {"huge channel count", Au(24, 4, 1, 8000, 0x10001, "abcd"), "none", {}, ""},
        {"no rate", Au(24, 4, 1, 0, 1, "abcd"), "none", {}, ""},
        {"cut header", Au(24, 4, 1, 8000, 1, "abcd").substr(0, 14), "none", {}, ""},
        {"not AU", "RIFF" + Au(24, 4, 1, 8000, 1, "abcd").substr(4), "none", {}, ""},
    };
    for (const Case& c : cases) {
        mData.Write("s.au", c.file);
        EXPECT_EQ(mManager.LoadSound(kId, "s"), c.format != "none") << c.what;
        EXPECT_EQ(Format(), c.format) << c.what;
        // 8-bit results flip the top bit into offset form: 0x00 becomes 0x80, 0x7F becomes 0xFF,
        // and 'a' (0x61) becomes 0xE1.
        if (Loaded() && Loaded()->GetFormat().mBitsPerSample == 16) {
            EXPECT_EQ(Samples16(*Loaded()), c.samples) << c.what;
        } else {
            EXPECT_EQ(LoadedBytes(), c.bytes) << c.what;
        }
        // AU sounds are decoded and so cached; removing the cache makes each case decode its own
        // s.au rather than meet the previous case's cache of "s".
        fs::remove_all(mWrite.Path() / "cached");
    }
}

TEST_F(SoundFilesTest, OggVorbisDecodesThroughTheFileHooks)
{
    struct Case {
        const char* fixture;
        std::string format;
    } cases[] = {
        {"mono22050.ogg", "1ch 22050Hz 16bit 22050B"},
        {"stereo44100.ogg", "2ch 44100Hz 16bit 35280B"},
        {"six_channels.ogg", "none"},
    };
    for (const Case& c : cases) {
        mData.Write("s.ogg", Fixture(c.fixture));
        EXPECT_EQ(mManager.LoadSound(kId, "s"), c.format != "none") << c.fixture;
        EXPECT_EQ(Format(), c.format) << c.fixture;
        // A refused fixture has no samples to check.
        if (!Loaded())
            continue;
        // A sine of amplitude 0.5: the decoded peak is near 16384.
        const std::vector<int16_t> s = Samples16(*Loaded());
        const int16_t peak = *std::max_element(s.begin(), s.end());
        // Lossy decoding leaves the peak only near 16384, hence the wide tolerance.
        EXPECT_NEAR(peak, 16384, 1500) << c.fixture;
    }
}

TEST_F(SoundFilesTest, SearchGoesOnPastRefusedForms)
{
    // A float WAV, refused by the WAV reader.
    mData.Write("s.wav", Wav(FmtChunk(3, 1, 22050, 32) + Chunk("data", "abcd")));
    // A damaged audio page among many: the decoder skips it and delivers fewer samples than announced.
    std::string ogg = Fixture("mono22050.ogg");
    std::vector<size_t> pages;
    for (size_t at = ogg.find("OggS"); at != std::string::npos; at = ogg.find("OggS", at + 1))
        pages.push_back(at);
    ASSERT_GT(pages.size(), 10u);
    // Flipping one byte 40 bytes into the middle page damages audio data without touching the page
    // list found above.
    ogg[pages[pages.size() / 2] + 40] ^= 0x55;
    mData.Write("s.ogg", ogg);
    mData.Write("s.au", Au(24, 2, 2, 8000, 1, "ab"));
    // The loaded format is the AU one, so both the refused WAV and the damaged Ogg were passed
    // over in the search.
    EXPECT_TRUE(mManager.LoadSound(kId, "s"));
    EXPECT_EQ(Format(), "1ch 8000Hz 8bit 2B");
    EXPECT_EQ(mManager.GetSourceDataSize(kId), 2u);

    // With the AU gone, every remaining form is refused: the load fails and the slot is left
    // empty.
    fs::remove(mData.Dir().Path() / "s.au");
    EXPECT_FALSE(mManager.LoadSound(kId, "s"));
    EXPECT_EQ(Loaded(), nullptr);
}

TEST_F(SoundFilesTest, DecodedSoundIsCachedWithItsSourceAndScrambledBytes)
{
    const fs::path source = mData.Write("sound/x.ogg", Fixture("mono22050.ogg"));
    ASSERT_TRUE(mManager.LoadSound(kId, "sound/x"));
    const std::vector<int16_t> decoded = Samples16(*Loaded());
    const uint32_t d = Loaded()->GetSize();

    ASSERT_TRUE(fs::exists(CacheFile("sound/x")));
    const std::string name = "sound/x.ogg";
    const uint64_t time = IO::GetFileWriteTime(name.c_str());
    ASSERT_NE(time, 0u);
    // The header is 71 + 11 bytes: 12 for RIFF/WAVE, 24 for fmt, 8 + 2 + 11 + 8 for the dep chunk
    // (length 21: name length, name, write time as low then high 32 bits), 9 for the one-byte xor
    // key chunk and 8 for the data chunk header.
    const std::string expectedHead = "RIFF" + U32(d + 36) + "WAVE" + "fmt " + U32(16) + U16(1) + U16(1) +
                                     U32(22050) + U32(44100) + U16(2) + U16(16) + "dep " + U32(11 + 10) + U16(11) +
                                     name + U32(uint32_t(time)) + U32(uint32_t(time >> 32)) + "xor " + U32(1) +
                                     char(SoundFiles::kCacheKey) + "data" + U32(d);
    std::string cache = mWrite.Read("cached/sound/x.wav");
    ASSERT_EQ(cache.size(), 71 + name.size() + d);
    EXPECT_EQ(cache.substr(0, 71 + name.size()), expectedHead);
    std::string pcm = cache.substr(71 + name.size());
    // XOR with the same key undoes the scrambling, giving back the decoded PCM.
    for (char& b : pcm)
        b = static_cast<char>(b ^ SoundFiles::kCacheKey);
    EXPECT_EQ(pcm, Pcm16(decoded));
    EXPECT_EQ(Samples16(*Loaded()), decoded);  // the buffer itself was never scrambled

    // The next load takes the cache: the Ogg file can be garbage as long as its time is unchanged.
    const auto written = fs::last_write_time(source);
    mData.Write("sound/x.ogg", "not an ogg file");
    fs::last_write_time(source, written);
    mManager.ReleaseSound(kId);
    ASSERT_TRUE(mManager.LoadSound(kId, "sound/x"));
    EXPECT_EQ(Samples16(*Loaded()), decoded);

    // A newer source is decoded again and the cache rewritten.
    mData.Write("sound/x.ogg", Fixture("stereo44100.ogg"));
    // A write time 10 seconds newer marks the cache stale.
    fs::last_write_time(source, written + std::chrono::seconds(10));
    ASSERT_TRUE(mManager.LoadSound(kId, "sound/x"));
    EXPECT_EQ(Format(), "2ch 44100Hz 16bit 35280B");
    cache = mWrite.Read("cached/sound/x.wav");
    // Offset 22 is the fmt channel count (12 + 8 + 2), now 2 from the stereo fixture.
    EXPECT_EQ(cache.substr(22, 2), U16(2));
    // The dep name starts at 46 (44 + 2 length bytes), so the low word of the new write time sits
    // at 46 + 11.
    EXPECT_EQ(cache.substr(46 + 11, 4), U32(uint32_t(IO::GetFileWriteTime(name.c_str()))));
}

TEST_F(SoundFilesTest, DamagedCacheFileIsDecodedAgainAndRewritten)
{
    // Mu-law bytes 0x80 to 0x83, whose decoded samples the loop below expects each time.
    mData.Write("sound/x.au", Au(24, 4, 1, 8000, 1, "\x80\x81\x82\x83"));
    ASSERT_TRUE(mManager.LoadSound(kId, "sound/x"));
    const std::string whole = mWrite.Read("cached/sound/x.wav");
    const struct {
        const char* what;
        std::string cache;
    } damage[] = {
        {"cut in the data", whole.substr(0, whole.size() - 3)},
        {"cut in the header", whole.substr(0, 30)},
        {"data size grown", whole.substr(0, whole.size() - 12) + U32(0xFFFFFFFF) + whole.substr(whole.size() - 8)},
        {"empty", ""},
    };
    for (const auto& c : damage) {
        mWrite.Write("cached/sound/x.wav", c.cache);
        EXPECT_TRUE(mManager.LoadSound(kId, "sound/x")) << c.what;
        EXPECT_EQ(Samples16(*Loaded()), (std::vector<int16_t>{31616, 30592, 29568, 28544})) << c.what;
        // Each damaged cache is replaced byte for byte by the cache the first load wrote.
        EXPECT_EQ(mWrite.Read("cached/sound/x.wav"), whole) << c.what;
    }
}

TEST_F(SoundFilesTest, NamesThatAreNotRelativeAreNeverCached)
{
    const std::string au = Au(24, 2, 1, 8000, 1, "ab");
    mData.Write("ab.au", au);
    // A drive-style name, treated as not relative.
    mData.Write("c:x.au", au);
    const fs::path absolute = mData.Write("abs/y.au", au);
    // Neither a plain one-part name, a drive-style name nor an absolute path writes anything under
    // the write folder.
    for (std::string name : {std::string("ab"), std::string("c:x"), (mData.Dir().Path() / "abs" / "y").string()}) {
        EXPECT_TRUE(mManager.LoadSound(kId, name)) << name;
        EXPECT_TRUE(WrittenFiles().empty()) << name;
    }
    // Nor is anything when there is no write folder.
    Kit::SetAppDataFolder("");
    mData.Write("sound/z.au", au);
    EXPECT_TRUE(mManager.LoadSound(kId, "sound/z"));
    EXPECT_FALSE(fs::exists(mData.Dir().Path() / "cached"));
}

TEST_F(SoundFilesTest, CacheThatCannotBeWrittenLeavesTheSoundLoaded)
{
    // A file where the cache folder would go.
    mWrite.Write("cached", "in the way");
    mData.Write("sound/x.au", Au(24, 2, 1, 8000, 1, "ab"));
    // The load still succeeds: two mu-law bytes decode to 4 bytes of 16-bit PCM.
    EXPECT_TRUE(mManager.LoadSound(kId, "sound/x"));
    EXPECT_EQ(Format(), "1ch 8000Hz 16bit 4B");
    // An empty cache path fails.
    EXPECT_FALSE(mManager.WriteCacheFile(kId, "", "sound/x.au"));
    // Slot 300 holds no sound, so writing fails even to a path in a writable folder.
    EXPECT_FALSE(mManager.WriteCacheFile(300, (mWrite.Path() / "c.wav").string(), "sound/x.au"));
}

}  // namespace
