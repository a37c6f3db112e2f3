// The game sound layer over a fake sound manager: intervals, stealing, pause fades, keys, bad input, threads.
#include <gtest/gtest.h>

#include "fake_sound_manager.h"
#include "space/foundation/game_random.h"
#include "space/world/sound.h"
#include "support/global_resets.h"
#include "support/report_recorder.h"
#include "support/test_support.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using WorldTest::CFakeSoundInstance;
using WorldTest::CFakeSoundManager;

// Exercises the Sound layer against CFakeSoundManager. The fake records each instance's volume,
// pitch and release, and can be told how many updates a sound lasts (PlayUpdates), which files are
// missing, or to give no instance at all. The fixture installs the fake through ScopedManager and
// resets Sound's global state around every test, also clearing the play hook. Time advances only
// through Sound::Update, so fades, group intervals and the frame counter move by exactly the
// seconds passed. The tests cover voice slots and stealing, pause fades, key numbering, the
// sound-id table with its threaded bulk load, and RandomVariant's use of the game generator.
class SoundTest : public ::testing::Test {
protected:
    SoundTest() : mScope(&mManager) { Sound::ResetForTesting(); }
    ~SoundTest() override
    {
        // A test's hook may capture that test's locals, which are gone by now, so it is removed
        // before the reset.
        Sound::SetPlayHook({});
        Sound::ResetForTesting();
    }

    // Starts a sound and returns its key; the instance it got is Last().
    int Play(const std::string& name, int group, bool looping = false) { return Sound::Play(name, group, looping); }
    // Instances holds owning pointers, so the returned reference stays valid as later plays
    // append.
    CFakeSoundInstance& Last() { return *mManager.Instances.back(); }
    // Fills slots 0 to 29 with voices of one group, stepping past the group's interval between starts.
    std::vector<int> FillVoices(int group, bool looping)
    {
        std::vector<int> keys;
        // The EXPECT_NE fails at once if the 0.03 s step is shorter than the group's interval.
        for (int i = 0; i < Sound::kPlaySlots; ++i) {
            keys.push_back(Play("fill", group, looping));
            EXPECT_NE(keys.back(), -1);
            Sound::Update(0.03f);
        }
        return keys;
    }

    // Declared before mScope, so it is built first and outlives the scope that points at it.
    CFakeSoundManager mManager;
    Sound::ScopedManager mScope;
};

TEST_F(SoundTest, MinimumIntervalOfAGroup)
{
    const struct {
        int FirstGroup, SecondGroup;
        float Gap;
        bool Allowed;
    } cases[] = {
        {3, 3, 0.1f, false}, {3, 3, 0.2f, true},   {8, 8, 0.1f, false}, {1, 1, 0.02f, false},
        {1, 1, 0.03f, true}, {0, 0, 0.0f, true},   {3, 2, 0.0f, true},  {5, 5, 0.0f, true},
    };
    // Same-group replays inside the interval are refused: group 3 waits more than 0.1 s, and group
    // 1 waits 0.03 s. Groups 0 and 5 replay at once, and group 2 is not held back by group 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.FirstGroup << " then " << c.SecondGroup << " after " << c.Gap);
        Sound::StopAll();
        // This assert relies on StopAll also clearing the group's last start, since the case
        // before may have started group 3 only 0.1 s earlier.
        ASSERT_NE(Play("a", c.FirstGroup), -1);
        if (c.Gap > 0.0f)
            Sound::Update(c.Gap);
        EXPECT_EQ(Play("b", c.SecondGroup) != -1, c.Allowed);
    }
}

TEST_F(SoundTest, LoopingVoicesAreNeverStolen)
{
    // Every play slot holds a looping voice.
    FillVoices(2, true);
    // No group gets a voice, whatever its priority.
    for (int group = 0; group < Sound::kGroupCount; ++group)
        EXPECT_EQ(Play("more", group), -1) << group;
}

TEST_F(SoundTest, StealingMovesTheLeastImportantVoiceToAFadeSlot)
{
    // Sounds last far longer than the test, so only stealing and fades end them.
    mManager.PlayUpdates = 100000;
    const std::vector<int> keys = FillVoices(2, false);
    std::vector<CFakeSoundInstance*> fills;
    for (auto& instance : mManager.Instances)
        fills.push_back(instance.get());

    // Priority 1000 is not more important than 700.
    EXPECT_EQ(Play("low", 3), -1);

    // Group 1 outranks group 2, so the first fill voice moves to a fade slot and its play slot
    // goes to the new sound.
    const int a = Play("high", 1);
    ASSERT_NE(a, -1);
    EXPECT_TRUE(Sound::IsPlaying(keys[0])) << "stolen voices fade out in a fade slot";
    Sound::Update(0.03f);
    // After 0.03 s of a 0.1 s fade the volume is 1 - 0.3 = 0.7.
    EXPECT_NEAR(fills[0]->Volume, 0.7, 1e-4);
    EXPECT_FALSE(fills[0]->Released);

    // 0.03 s after the last start, group 1's interval allows another.
    const int b = Play("high", 1);
    ASSERT_NE(b, -1);
    Sound::Update(0.03f);
    // Both fade slots are busy: the voice with less fade left (the first stolen) makes room.
    const int c = Play("high", 1);
    // The first stolen voice, with the least fade left, is released outright; keys[1] and keys[2]
    // now hold the two fade slots.
    ASSERT_NE(c, -1);
    EXPECT_TRUE(fills[0]->Released);
    EXPECT_FALSE(Sound::IsPlaying(keys[0]));
    EXPECT_TRUE(Sound::IsPlaying(keys[1]));
    EXPECT_TRUE(Sound::IsPlaying(keys[2]));

    // The fades end after 0.1 s; the thieves play on.
    for (int i = 0; i < 12; ++i)
        Sound::Update(0.01f);
    // Twelve 0.01 s steps pass 0.1 s for both remaining fades, while keys[3] was never stolen.
    EXPECT_FALSE(Sound::IsPlaying(keys[1]));
    EXPECT_FALSE(Sound::IsPlaying(keys[2]));
    EXPECT_TRUE(fills[1]->Released && fills[2]->Released);
    for (int key : {a, b, c})
        EXPECT_TRUE(Sound::IsPlaying(key));
    EXPECT_TRUE(Sound::IsPlaying(keys[3]));
}

TEST_F(SoundTest, AFadingVoiceMakesRoomBeforeAnyIsStolen)
{
    mManager.PlayUpdates = 100000;
    const std::vector<int> keys = FillVoices(0, true);
    // Two voices start fading, and keys[7]'s shorter fade leaves it closer to silence.
    Sound::FadeOut(keys[4], 0.5f);
    Sound::FadeOut(keys[7], 0.2f);
    // Looping voices cannot be stolen, but the one closest to silence moves aside.
    const int key = Play("new", 5, true);
    ASSERT_NE(key, -1);
    // Moved aside rather than cut, keys[7] keeps fading.
    EXPECT_TRUE(Sound::IsPlaying(keys[7]));
    // 0.25 s passes the 0.2 s fade but not the 0.5 s one.
    for (int i = 0; i < 25; ++i)
        Sound::Update(0.01f);
    EXPECT_FALSE(Sound::IsPlaying(keys[7]));
    EXPECT_TRUE(Sound::IsPlaying(keys[4]));
    EXPECT_TRUE(Sound::IsPlaying(key));
}

TEST_F(SoundTest, VoicesEndWhenTheirSoundEnds)
{
    // The fake ends the sound after three updates, and the fourth Update notices and releases the
    // instance.
    mManager.PlayUpdates = 3;
    const int key = Play("short", 0);
    CFakeSoundInstance& instance = Last();
    for (int i = 0; i < 3; ++i)
        Sound::Update(0.01f);
    EXPECT_TRUE(Sound::IsPlaying(key));
    Sound::Update(0.01f);
    EXPECT_FALSE(Sound::IsPlaying(key));
    EXPECT_TRUE(instance.Released);
}

TEST_F(SoundTest, PauseFadesLoopingVoicesOnlyAndResumeRestoresTheirVolume)
{
    const struct {
        const char* Name;
        float Before;      // volume set before the pause, < 0 for none
        float During;      // volume set during the pause, < 0 for none
        float FadeTime;    // seconds of both fades
        float Expected;    // the looping voice's volume after resuming
    } cases[] = {
        {"plain", -1.0f, -1.0f, 0.1f, 1.0f},
        {"volume kept", 0.8f, -1.0f, 0.1f, 0.8f},
        {"volume set while paused", 0.8f, 0.6f, 0.1f, 0.6f},
        {"no fade time", 0.5f, -1.0f, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sound::StopAll();
        const int loop = Play("engine", 0, true);
        CFakeSoundInstance& looping = Last();
        const int once = Play("shot", 0, false);
        CFakeSoundInstance& single = Last();
        if (c.Before >= 0.0f)
            Sound::SetVolume(loop, c.Before);

        // FadeAllDown affects looping voices only, so the single shot stays at volume 1.
        Sound::FadeAllDown(c.FadeTime);
        // 0.15 s outlasts every FadeTime, and a zero FadeTime must finish at once without
        // producing NaN.
        for (int i = 0; i < 15; ++i) {
            Sound::Update(0.01f);
            EXPECT_FALSE(std::isnan(looping.Volume));
        }
        EXPECT_EQ(looping.Volume, 0.0);
        EXPECT_EQ(single.Volume, 1.0);
        if (c.During >= 0.0f) {
            // While paused, a new volume becomes the target that the fade up reaches.
            Sound::SetVolume(loop, c.During);
            EXPECT_EQ(looping.Volume, 0.0) << "held back until the fade up";
        }
        Sound::FadeAllUp(c.FadeTime);
        Sound::Update(0.01f);
        if (c.FadeTime > 0.0f) {
            // With a fade time, one 0.01 s step leaves the volume still below its target.
            EXPECT_LT(looping.Volume, c.Expected);
        }
        for (int i = 0; i < 15; ++i)
            Sound::Update(0.01f);
        EXPECT_NEAR(looping.Volume, c.Expected, 1e-5);
        // Once the fade up is over, SetVolume applies immediately.
        Sound::SetVolume(loop, 0.3f);
        EXPECT_NEAR(looping.Volume, 0.3, 1e-6) << "no fade left on the voice";
        EXPECT_TRUE(Sound::IsPlaying(once));
    }
}

TEST_F(SoundTest, FadeOutLowersTheVolumeAndEnds)
{
    const struct {
        float Time;
        int UpdatesToEnd;
    } cases[] = {{0.05f, 6}, {0.0f, 1}};
    // The voice ends on the update after its fade runs out: a 0.05 s fade survives five 0.01 s
    // steps and ends on the sixth, and a zero-time fade ends on the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Time);
        Sound::StopAll();
        const int key = Play("hum", 0, true);
        CFakeSoundInstance& instance = Last();
        Sound::FadeOut(key, c.Time);
        Sound::FadeOut(key, 10.0f); // already fading: no change
        Sound::SetVolume(key, 1.0f); // ignored while fading out
        for (int i = 0; i < c.UpdatesToEnd - 1; ++i) {
            Sound::Update(0.01f);
            EXPECT_FALSE(std::isnan(instance.Volume));
            EXPECT_LT(instance.Volume, 1.0);
        }
        EXPECT_TRUE(Sound::IsPlaying(key));
        Sound::Update(0.01f);
        EXPECT_FALSE(Sound::IsPlaying(key));
        EXPECT_TRUE(instance.Released);
    }
}

TEST_F(SoundTest, KeysWrapAndSkipMinusOne)
{
    const struct {
        int Start;
        int Then;
    } cases[] = {{INT_MAX, INT_MIN}, {-2, 0}, {0, 1}};
    // Keys step by one and wrap from INT_MAX to INT_MIN; -1 is the failure key, so -2 is followed
    // by 0.
    for (const auto& c : cases) {
        Sound::StopAll();
        Sound::SetNextKeyForTesting(c.Start);
        EXPECT_EQ(Play("beep", 0), c.Start);
        EXPECT_EQ(Play("beep", 0), c.Then);
    }
}

TEST_F(SoundTest, FrameCounterRunsFrom0To5999)
{
    // The counter adds one per Update, so the 6000th update brings it back to 0.
    for (int i = 0; i < 5999; ++i)
        Sound::Update(0.01f);
    EXPECT_EQ(Sound::GetFrameCounter(), 5999);
    Sound::Update(0.01f);
    EXPECT_EQ(Sound::GetFrameCounter(), 0);
}

TEST_F(SoundTest, StopAllReleasesEverySlot)
{
    mManager.PlayUpdates = 100000;
    std::vector<int> keys = FillVoices(2, false);
    // The two thieves push two fill voices into the fade slots, filling all 30 play slots and both
    // fade slots: 32 instances.
    keys.push_back(Play("steal", 1));
    Sound::Update(0.03f);
    keys.push_back(Play("steal", 1));
    ASSERT_EQ(mManager.Instances.size(), 32u);
    Sound::StopAll();
    for (auto& instance : mManager.Instances)
        EXPECT_TRUE(instance->Released);
    for (int key : keys)
        EXPECT_FALSE(Sound::IsPlaying(key));
    // Every slot is free again.
    const std::vector<int> again = FillVoices(0, true);
    EXPECT_EQ(again.size(), 30u);
}

// A name in another case is the same file, so the same sound: it is not loaded again (a launch sound asked
// for as "Start" once decoded its file a second time in play, beside the precached "start").
TEST_F(SoundTest, NamesInAnyCaseAreOneSoundLoadedOnce)
{
    // Ids start at 0, and the file is looked up as the lower-case name under "sound/".
    const int id = Sound::GetSoundId("start");
    ASSERT_EQ(id, 0);
    for (const char* name : {"Start", "START", "sTaRt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Sound::GetSoundId(name), id);
        EXPECT_NE(Play(name, 0), -1);
    }
    // Loaded maps id to file; a single entry means no spelling loaded the file again.
    EXPECT_EQ(mManager.Loaded.size(), 1u);
    EXPECT_EQ(mManager.LoadCounts["sound/start"], 1);
}

TEST_F(SoundTest, MissingSoundTakesNoIdAndIsTriedAgain)
{
    // The fake refuses this file.
    mManager.Missing.insert("sound/gone");
    EXPECT_EQ(Sound::GetSoundId("gone"), -1);
    // The failure was not remembered, so Play reads the file again: two reads.
    EXPECT_EQ(Play("gone", 0), -1);
    EXPECT_EQ(mManager.LoadCounts["sound/gone"], 2);
    // The failure took no id, so "here" gets 0.
    EXPECT_EQ(Sound::GetSoundId("here"), 0);
    mManager.Missing.clear();
    // Once the file exists, "gone" loads and takes the next id, 1.
    EXPECT_EQ(Sound::GetSoundId("gone"), 1);
    EXPECT_EQ(Sound::GetSoundId("here"), 0);
    EXPECT_EQ(mManager.LoadCounts["sound/here"], 1);
    EXPECT_EQ(mManager.Loaded[1], "sound/gone");
}

TEST_F(SoundTest, IdsRunOutAt256WithOneLogLine)
{
    // Fills every id there is.
    for (int i = 0; i < Sound::kMaxSoundIds; ++i)
        ASSERT_EQ(Sound::GetSoundId(KitTest::Numbered("s", i)), i);
    testing::internal::CaptureStdout();
    // Past the limit a new name gets -1 without a load, and the log names it only once, even
    // though Play asks for another name.
    EXPECT_EQ(Sound::GetSoundId("one_more"), -1);
    EXPECT_EQ(Play("and_another", 0), -1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("one_more"), std::string::npos) << log;
    // The first and the last "Sound:" are at the same position, so it occurs exactly once.
    EXPECT_EQ(log.find("Sound:"), log.rfind("Sound:")) << "one line only: " << log;
    EXPECT_EQ(Sound::GetSoundId("s17"), 17) << "known names still answer";
    EXPECT_EQ(mManager.LoadCounts.count("sound/one_more"), 0u);
}

// The start-up load of many sounds at once gives each name the id that loading them one by one gives, and the
// manager holds the same sounds under the same ids: a failed load in the middle, names in other cases, names
// known already, the last ids.
TEST_F(SoundTest, ThreadLoadOfManyGivesTheIdsOfOneByOne)
{
    struct Case {
        std::vector<std::string> known;  // loaded one by one first
        std::vector<std::string> names;
        std::set<std::string> missing;
    };
    std::vector<std::string> nearlyFull;
    // Leaves two free ids, so four new names run out partway through.
    for (int i = 0; i < Sound::kMaxSoundIds - 2; ++i)
        nearlyFull.push_back("s" + std::to_string(i));
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back("m" + std::to_string(i));
    for (const Case& c : {Case{{}, many, {}},
                          Case{{}, {"a", "gone", "B", "b", "c", "d"}, {"sound/gone"}},
                          Case{{}, {"gone", "a", "b"}, {"sound/gone"}},
                          Case{{"x"}, {"y", "X", "z", "x"}, {}},
                          Case{nearlyFull, {"p", "q", "r", "s"}, {}},
                          Case{nearlyFull, {"p", "gone", "q", "r"}, {"sound/gone"}}}) {
        SCOPED_TRACE(c.names.front());
        // Index 0 is the one-by-one path and index 1 the LoadSounds path; every result is compared
        // between the two.
        std::map<std::string, int> ids[2];
        std::map<unsigned, std::string> held[2];
        std::string logs[2];
        std::optional<int> counts[2];
        std::map<std::string, int> failedReads[2];
        for (int parallel = 0; parallel < 2; ++parallel) {
            Sound::ResetForTesting();
            Sound::ClearSoundIds();  // the failures named once per name, too
            mManager.Loaded.clear();
            mManager.Missing = c.missing;
            for (const std::string& name : c.known)
                Sound::GetSoundId(name);
            // Counts restart after the known names, so only the tested loads are counted.
            mManager.LoadCounts.clear();
            testing::internal::CaptureStdout();
            if (parallel) {
                counts[1] = Sound::LoadSounds(c.names, [] { return true; });
            } else {
                counts[0] = 0;
                for (const std::string& name : c.names)
                    *counts[0] += Sound::GetSoundId(name) >= 0 ? 1 : 0;
            }
            logs[parallel] = testing::internal::GetCapturedStdout();
            for (const std::string& file : c.missing)
                failedReads[parallel][file] = mManager.LoadCounts[file];
            // Asked again, a registered name answers its id without a load; a failed one is tried again.
            mManager.Missing.clear();
            for (const std::string& name : c.names)
                ids[parallel][name] = Sound::GetSoundId(name);
            // Loaded is taken after the second round of asks, so it includes the retried failures.
            held[parallel] = mManager.Loaded;
        }
        EXPECT_EQ(ids[1], ids[0]);
        EXPECT_EQ(held[1], held[0]);
        // The same failures and refusals are named, and the same names counted as loaded.
        EXPECT_EQ(logs[1], logs[0]);
        EXPECT_EQ(counts[1], counts[0]);
        // A sound that does not load is read as often as one by one reads it (the others after it may load
        // twice, to take their ids).
        EXPECT_EQ(failedReads[1], failedReads[0]);
    }
}

// Once keepGoing answers false no further sound starts, on any thread: here it lets exactly one through.
TEST_F(SoundTest, ThreadLoadOfManyStopsWhenToldAndAnotherLoadCompletesIt)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("m" + std::to_string(i));
    std::atomic<int> asked{0};
    // fetch_add gives 0 to the first caller only, whatever thread it runs on, so every later
    // answer is false.
    EXPECT_FALSE(Sound::LoadSounds(names, [&] { return asked.fetch_add(1) == 0; }));
    int loads = 0;
    for (const auto& [name, count] : mManager.LoadCounts)
        loads += count;
    EXPECT_EQ(loads, 1);
    // A full load then completes the set in name order: m0 at id 0 through m39 at id 39, the
    // earlier partial load notwithstanding.
    EXPECT_TRUE(Sound::LoadSounds(names, [] { return true; }));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(mManager.Loaded[static_cast<unsigned>(i)], "sound/m" + std::to_string(i));
}

TEST_F(SoundTest, NoInstanceLeavesTheSlotFree)
{
    // The fake hands out no instance.
    mManager.NoInstances = true;
    EXPECT_EQ(Play("x", 0), -1);
    mManager.NoInstances = false;
    // Key 0 here shows that the failed play used up no key.
    EXPECT_EQ(Play("x", 0), 0) << "no key was used up";
}

TEST_F(SoundTest, UnknownKeysAndGroupsAreIgnored)
{
    const int key = Play("tone", 0, true);
    CFakeSoundInstance& instance = Last();
    // -1, a key never issued, and a far one: every call with them does nothing.
    for (int bad : {-1, key + 1, 12345}) {
        Sound::FadeOut(bad, 0.1f);
        Sound::SetVolume(bad, 0.2f);
        Sound::SetPitch(bad, 3.0f);
        EXPECT_FALSE(Sound::IsPlaying(bad));
    }
    Sound::Update(0.5f);
    EXPECT_EQ(instance.Volume, 1.0);
    // Pitch is still the fake's starting 0, and a known key then takes even a negative pitch.
    EXPECT_EQ(instance.Pitch, 0.0);
    EXPECT_TRUE(Sound::IsPlaying(key));
    Sound::SetPitch(key, -2.0f);
    EXPECT_EQ(instance.Pitch, -2.0);

    testing::internal::CaptureStdout();
    // Groups 9 and -1 are refused; their log output is captured and dropped.
    EXPECT_EQ(Play("tone", 9), -1);
    EXPECT_EQ(Play("tone", -1), -1);
    testing::internal::GetCapturedStdout();
}

TEST_F(SoundTest, HookSeesEveryPlay)
{
    std::vector<Sound::SPlayRecord> seen;
    Sound::SetPlayHook([&](const Sound::SPlayRecord& r) { seen.push_back(r); });
    mManager.Missing.insert("sound/nope");
    // The hook gets a record for a successful play and a failed one alike, the failed one carrying
    // key -1.
    const int key = Play("door", 4, true);
    Play("nope", 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Name, "door");
    EXPECT_EQ(seen[0].Group, 4);
    EXPECT_TRUE(seen[0].Looping);
    EXPECT_EQ(seen[0].Key, key);
    EXPECT_EQ(seen[1].Name, "nope");
    EXPECT_EQ(seen[1].Key, -1);
}

TEST_F(SoundTest, ThreadLoaderRegistersWhileMainThreadPlays)
{
    // Short sounds, so voices keep ending while the loader runs.
    mManager.PlayUpdates = 5;
    constexpr int kNames = 200;
    // The loader registers 200 names, and every tenth step it starts, changes and fades a looping
    // voice from its own thread, while the main thread plays and updates.
    std::thread loader([] {
        for (int i = 0; i < kNames; ++i) {
            Sound::GetSoundId(KitTest::Numbered("n", i));
            if (i % 10 == 0) {
                const int key = Sound::Play(KitTest::Numbered("n", i / 2), 6, true);
                Sound::SetVolume(key, 0.5f);
                Sound::FadeOut(key, 0.05f);
            }
        }
    });
    for (int i = 0; i < 300; ++i) {
        const int key = Sound::Play(KitTest::Numbered("n", i % 40), 0, false);
        Sound::IsPlaying(key);
        Sound::Update(0.01f);
    }
    loader.join();

    std::set<int> ids;
    for (int i = 0; i < kNames; ++i) {
        const std::string name = KitTest::Numbered("n", i);
        // Each name was read exactly once, though both threads asked for n0 to n39.
        EXPECT_EQ(mManager.LoadCounts["sound/" + name], 1) << name;
        ids.insert(Sound::GetSoundId(name));
    }
    // The ids are exactly 0 to 199, with no gaps and no repeats.
    EXPECT_EQ(ids.size(), static_cast<size_t>(kNames));
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), kNames - 1);
}

} // namespace

TEST(SoundVariantTest, AppendsOneDigitOfTheRangeFromTheGameGenerator)
{
    // RandomVariant draws from the shared GameRandom generator, so seeding it fixes the names.
    GameRandom::Seed(5);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(Sound::RandomVariant("bounce", 0, 1));
    // Over 200 draws, both ends of the inclusive range appear.
    EXPECT_EQ(seen, (std::set<std::string>{"bounce0", "bounce1"}));

    seen.clear();
    for (int i = 0; i < 200; ++i)
        seen.insert(Sound::RandomVariant("creeper_coll", 1, 3));
    EXPECT_EQ(seen, (std::set<std::string>{"creeper_coll1", "creeper_coll2", "creeper_coll3"}));

    // The same seed draws the same names.
    GameRandom::Seed(9);
    const std::string first = Sound::RandomVariant("icy_coll", 1, 4);
    GameRandom::Seed(9);
    EXPECT_EQ(Sound::RandomVariant("icy_coll", 1, 4), first);
}

TEST(SoundVariantTest, BadBoundsAreReportedAndGiveTheLowestDigitWithoutDrawing)
{
    struct SCase {
        int Min;
        int Max;
        const char* Expected;
    };
    // Equal bounds, reversed bounds and a negative min each fail the check, and the digit comes
    // from min, or 0 when min is -1.
    const SCase cases[] = {{1, 1, "door1"}, {3, 2, "door3"}, {-1, 4, "door0"}};
    for (const SCase& c : cases) {
        KitTest::ReportRecorder reports;
        GameRandom::Seed(3);
        EXPECT_EQ(Sound::RandomVariant("door", c.Min, c.Max), c.Expected) << c.Min << ".." << c.Max;
        ASSERT_EQ(reports.Messages().size(), 1u);
        EXPECT_NE(reports.Messages()[0].find("min >=0 && min < max && max <= 9"), std::string::npos);
        // The report's history names the 'sound' context.
        EXPECT_NE(reports.Histories()[0].find("'sound'"), std::string::npos);
        // Nothing was drawn: the generator is where the seed left it.
        GameRandom::SGenerator fresh;
        fresh.Seed(3);
        // The next shared draw equals a freshly seeded generator's first draw, so nothing was
        // drawn.
        EXPECT_EQ(GameRandom::Next(), fresh.Next());
    }
}
