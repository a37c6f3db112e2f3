// The start-up logo list (loading, fade clock, alpha) and music selection over a recording music interface
// and over the real music player.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/foundation_test_util.h"
#include "framework/graphics/image.h"
#include "framework/sound/bass_music_interface.h"
#include "framework/sound/music_player.h"
#include "game/tga_fixture.h"
#include "platform/audio_mixer.h"
#include "space/flow/logo_sequence.h"
#include "space/flow/music_selection.h"
#include "support/data_folder.h"
#include "support/game/run_state_resets.h"

namespace {

// SetUp prepares the config state, and TearDown skips any list still loaded so that none remains
// for the next test.
class LogoSequenceTest : public ::testing::Test {
protected:
    void SetUp() override { FoundationTest::ConfigState(); }
    void TearDown() override { LogoSequence::Skip(); }

    // Loads a logo_sequence.lua text; every logo image it may name exists.
    void Load(const std::string& lua)
    {
        // Both logo images (4 x 2 and 2 x 2) are written on every load, so a list may name either
        // of them.
        mData.Write("logo_sequence.lua", lua);
        mData.Write("logos/a.tga", GameTest::Tga(4, 2));
        mData.Write("logos/b.tga", GameTest::Tga(2, 2));
        LogoSequence::Load();
    }

    // The alpha before each update until the list is done (at most `limit` updates).
    static std::vector<int> AlphasUntilDone(int limit = 50)
    {
        std::vector<int> alphas;
        for (int i = 0; i < limit && !LogoSequence::IsDone(); ++i) {
            int alpha = -1;
            Kit::Image* image = nullptr;
            LogoSequence::GetCurrent(alpha, image);
            alphas.push_back(alpha);
            LogoSequence::Update();
        }
        return alphas;
    }

    KitTest::ScopedDataFolder mData;
};

TEST_F(LogoSequenceTest, FadesInHoldsAndFadesOut)
{
    // Fade in over 2 updates, hold for 1, fade out over 2, giving five values: 1, 128, 255, 255,
    // 128.
    Load("LogoSequence={ {Src='logos/a', Timing={2,1,2}} }");
    ASSERT_FALSE(LogoSequence::IsDone());
    int alpha = 0;
    Kit::Image* image = nullptr;
    LogoSequence::GetCurrent(alpha, image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(AlphasUntilDone(), (std::vector<int>{1, 128, 255, 255, 128}));
    LogoSequence::GetCurrent(alpha, image);
    // Once the list is done, GetCurrent gives alpha 0 and no image, and Update returns false.
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(image, nullptr);
    EXPECT_FALSE(LogoSequence::Update());
}

TEST_F(LogoSequenceTest, EntriesRunInFileOrderAndSpentOrNegativeTimesEnd)
{
    const struct {
        const char* name;
        const char* lua;
        std::vector<int> alphas;
    } cases[] = {
        {"no time at all is gone after one update", "LogoSequence={ {Src='logos/a', Timing={0,0,0}} }", {0}},
        {"a negative time counts as none", "LogoSequence={ {Src='logos/a', Timing={-5,1,-2}} }", {255}},
        {"missing times are 0", "LogoSequence={ {Src='logos/a', Timing={0,2}} }", {255, 255}},
        {"two logos follow each other", "LogoSequence={ {Src='logos/a', Timing={0,1,0}}, {Src='logos/b', Timing={1,0,1}} }",
         {255, 1, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each Load replaces the list from the previous case, so every case starts from its own
        // list only.
        Load(c.lua);
        EXPECT_EQ(AlphasUntilDone(), c.alphas);
    }
}

TEST_F(LogoSequenceTest, MissingBrokenOrSkippedListShowsNothing)
{
    LogoSequence::Load();  // no file
    EXPECT_TRUE(LogoSequence::IsDone());
    // The missing closing brace keeps the script from running.
    Load("LogoSequence={ {Src='logos/a', Timing={1,1,1}} ");  // does not run
    EXPECT_TRUE(LogoSequence::IsDone());
    Load("Other={}");  // runs but defines no list; an earlier run's list does not come back
    EXPECT_TRUE(LogoSequence::IsDone());
    Load("LogoSequence={ {Src='logos/a', Timing={9,9,9}}, {Src='logos/b', Timing={9,9,9}} }");
    EXPECT_FALSE(LogoSequence::IsDone());
    LogoSequence::Skip();
    EXPECT_TRUE(LogoSequence::IsDone());
    EXPECT_FALSE(LogoSequence::Update());
}

// Records every call; a song plays from FadeIn until a stopping FadeOut.
class RecordingMusic : public Kit::MusicInterface {
public:
    // Every load succeeds, and is logged with its id and file.
    bool LoadMusic(int id, const std::string& file) override
    {
        mCalls.push_back("load " + std::to_string(id) + " " + file);
        return true;
    }
    void FadeIn(int id, int offset, double speed, bool noLoop) override
    {
        mCalls.push_back("in " + std::to_string(id) + " " + std::to_string(offset) + " " + Speed(speed) +
                         (noLoop ? " once" : " loop"));
        // mPlaying holds the ids faded in and not yet stopped; IsPlaying answers from it.
        mPlaying.insert(id);
    }
    void FadeOut(int id, bool stop, double speed) override
    {
        mCalls.push_back("out " + std::to_string(id) + (stop ? " stop " : " keep ") + Speed(speed));
        if (stop)
            mPlaying.erase(id);
    }
    bool IsPlaying(int id) override { return mPlaying.count(id) != 0; }

    // The calls since the last Take, loads left out.
    std::vector<std::string> TakeFades()
    {
        std::vector<std::string> fades;
        for (const std::string& call : mCalls)
            if (call.rfind("load", 0) != 0)
                fades.push_back(call);
        mCalls.clear();
        return fades;
    }

    std::vector<std::string> mCalls;
    std::set<int> mPlaying;

private:
    // Prints 0.01 exactly, because std::to_string would give "0.010000".
    static std::string Speed(double speed) { return speed == 0.01 ? "0.01" : std::to_string(speed); }
};

class MusicSelectionTest : public ::testing::Test {
protected:
    // Reset runs before the interface is set, so ids and tracks start fresh in each test.
    void SetUp() override
    {
        MusicSelection::Reset();
        MusicSelection::SetInterface(&mMusic);
    }
    void TearDown() override
    {
        // The interface is cleared before Reset, because mMusic is destroyed with the fixture.
        MusicSelection::SetInterface(nullptr);
        MusicSelection::Reset();
    }

    RecordingMusic mMusic;
};

TEST_F(MusicSelectionTest, TrackNumbersIgnoreCaseAndLoadTheLowerCaseFile)
{
    // The lookup ignores case, and every call loads the lower-case file again, even for an id
    // already known. The empty name gives 0 and loads nothing.
    EXPECT_EQ(GetMusicId("Menu"), 1);
    EXPECT_EQ(GetMusicId("menu"), 1);
    EXPECT_EQ(GetMusicId("Death"), 2);
    EXPECT_EQ(GetMusicId(""), 0);
    EXPECT_EQ(mMusic.mCalls, (std::vector<std::string>{"load 1 music/menu.ogg", "load 1 music/menu.ogg",
                                                        "load 2 music/death.ogg"}));
}

TEST_F(MusicSelectionTest, MainTrackCrossFades)
{
    PlayMusic("menu");
    // Offset -1 and speed 0.01, looping.
    EXPECT_EQ(mMusic.TakeFades(), (std::vector<std::string>{"in 1 -1 0.01 loop"}));
    PlayMusic("music");
    EXPECT_EQ(mMusic.TakeFades(), (std::vector<std::string>{"out 1 stop 0.01", "in 2 -1 0.01 loop"}));
    EXPECT_EQ(gCurrentMusic, 2);
    // The current track again: nothing to fade.
    PlayMusic("Music");
    EXPECT_TRUE(mMusic.TakeFades().empty());
    // An old track that has stopped meanwhile is not faded out.
    mMusic.mPlaying.clear();
    PlayMusic("menu");
    EXPECT_EQ(mMusic.TakeFades(), (std::vector<std::string>{"in 1 -1 0.01 loop"}));
}

TEST_F(MusicSelectionTest, BerserkOverlay)
{
    StopBerserkMusic();  // no overlay: nothing
    EXPECT_TRUE(mMusic.mCalls.empty());

    PlayMusic("music");
    mMusic.TakeFades();
    StartBerserkMusic();
    // After Reset the ids restart, so here "music" is 1 and the berserk track is 2. The main track
    // is faded with keep, not stopped.
    EXPECT_EQ(mMusic.TakeFades(), (std::vector<std::string>{"out 1 keep 0.01", "in 2 -1 0.01 loop"}));
    EXPECT_EQ(gBerserkMusic, 2);
    // A second start while the overlay plays restarts it over the quiet main track.
    StartBerserkMusic();
    EXPECT_EQ(mMusic.TakeFades(), (std::vector<std::string>{"out 2 stop 0.01", "out 1 keep 0.01",
                                                            "in 2 -1 0.01 loop"}));
    StopBerserkMusic();
    EXPECT_EQ(mMusic.TakeFades(), (std::vector<std::string>{"out 2 stop 0.01", "in 1 -1 0.01 loop"}));
    EXPECT_EQ(gBerserkMusic, 0);

    // Replaying the current track only ends the overlay.
    StartBerserkMusic();
    mMusic.TakeFades();
    PlayMusic("music");
    // The overlay stops and the main track fades back in, without a stop and restart of track 1.
    EXPECT_EQ(mMusic.TakeFades(), (std::vector<std::string>{"out 2 stop 0.01", "in 1 -1 0.01 loop"}));
    EXPECT_EQ(gCurrentMusic, 1);
    EXPECT_EQ(gBerserkMusic, 0);
}

// Over the real player, switching back to a track opens no second decoder for it.
TEST(MusicSelectionPlayer, SwitchingBackOpensNoNewDecoder)
{
    KitTest::ScopedDataFolder data;
    // The fixture ogg is copied under both track names, so each name can open a decoder of its
    // own.
    std::ifstream in(std::string(KIT_TEST_DATA_DIR) + "/../../sound/data/stereo44100.ogg", std::ios::binary);
    const std::string ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(ogg.empty());
    data.Write("music/menu.ogg", ogg);
    data.Write("music/music.ogg", ogg);
    auto player = std::make_shared<Kit::MusicPlayer>(Platform::AudioMixer::Create(), Kit::MusicPlayer::EDM_Manual);
    Kit::BassMusicInterface music(player);
    MusicSelection::Reset();
    MusicSelection::SetInterface(&music);
    PlayMusic("menu");
    PlayMusic("music");
    PlayMusic("menu");
    // Three plays of two tracks open two decoders; returning to "menu" reuses the decoder it
    // already had.
    EXPECT_EQ(player->DecodersOpened(), 2);
    EXPECT_EQ(gCurrentMusic, 1);
    MusicSelection::SetInterface(nullptr);
    MusicSelection::Reset();
}

}  // namespace
