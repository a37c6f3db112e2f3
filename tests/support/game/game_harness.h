// The game test harness: the real program (GameMain::RunGame) on a data folder, with SDL's dummy drivers (or
// a real X server's video), virtual time, a write folder with capitals in its path, input by update number,
// run-until conditions, and what the run leaves behind: the log, failed-check reports, game sounds,
// world-state hashes per tick, ticks per draw and screenshots.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/image.h"
#include "platform/clock.h"
#include "space/flow/game_main.h"
#include "space/world/sound.h"
#include "support/test_support.h"

class CGameApp;

namespace UI {
class CTextWidget;
}  // namespace UI

namespace Kit {
class Widget;
}

namespace KitTest {

// Whether the level loader is at work (past the harness's hold and delay), for the run's main thread to wait on
// rather than spin through virtual time while the loader needs the processor.
class LoaderWork {
public:
    void Begin();
    void End();
    // While the loader works: blocks for up to the real time given, or until the work ends.
    void WaitWhileWorking(uint64_t nanoseconds);

private:
    std::mutex mLock;
    std::condition_variable mEnded;
    bool mWorking = false;
    std::thread::id mWorker;  // the thread of the load under way
};

// The run's virtual clock, read by every thread of the game: sleeps advance it at once. With jitter each
// sleep lasts a little longer than asked, by a repeatable pseudo-random amount (a machine of uneven speed).
// A sleep of the main thread while the loader works also waits in real time (see LoaderWork), so that one
// core is the loader's. What the game sees of time, and so every tick, stays the same: the update at which a
// load ends is the harness's (GameHarness::kLoadUpdates), not the loader's speed.
class HarnessClock : public Platform::IClock {
public:
    HarnessClock(uint64_t maxExtraNs, LoaderWork& loader)
        : mMaxExtraNs(maxExtraNs), mLoader(loader), mMainThread(std::this_thread::get_id())
    {
    }
    uint64_t Nanoseconds() override { return mNow.load(); }
    void Sleep(uint64_t nanoseconds) override;

private:
    std::atomic<uint64_t> mNow{1'000'000'000ull};
    std::mutex mLock;
    uint64_t mMaxExtraNs;
    uint32_t mState = 12345;
    LoaderWork& mLoader;
    std::thread::id mMainThread;  // the thread that runs the game's loop
};

class GameHarness : private IGameRunObserver {
public:
    // What happened in one game tick.
    struct STick {
        int mUpdate = 0;   // framework updates so far
        int mTick = 0;     // gTickCount after the tick
        uint64_t mHash = 0;
    };

    GameHarness();
    ~GameHarness() override;
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // The data folder: an empty fixture folder the test fills, or one given (such as the built set).
    const std::filesystem::path& DataFolder() const { return mDataFolder; }
    void UseDataFolder(const std::filesystem::path& folder) { mDataFolder = folder; }
    std::filesystem::path WriteData(const std::string& relative, const std::string& bytes) const;
    // The folder under which the game makes its write folder ("<root>/User Data"); the write folder itself
    // is known once a run has started.
    const std::filesystem::path& UserDataFolder() const { return mUserData; }
    // Another folder for XDG_DATA_HOME (a long path, say), made when missing.
    void UseUserDataFolder(const std::filesystem::path& folder);
    const std::string& WriteFolder() const { return mWriteFolder; }
    // The settings file every run uses (KIT_SETTINGS_FILE); a test may write it before a run.
    std::filesystem::path SettingsFile() const { return mRoot.Path() / "settings.ini"; }

    // Input and actions by framework update number (after that update).
    void At(int update, std::function<void(CGameApp&)> action);
    // A key press and its release, as the window would send them.
    void KeyAt(int update, int virtualKey);
    // Now: a left click at a point of the game's 800x600 picture, through the window pixel that shows it (the
    // pointer moves there first).
    static void ClickAt(CGameApp& app, int x, int y);
    // Now: a left click in the middle of a widget (a button, a dialog's control); returns the point clicked.
    static Kit::Point ClickMiddleOf(CGameApp& app, Kit::Widget& widget);
    // Run-until: the window is closed after the first update at which the condition holds.
    void CloseWhen(std::function<bool(CGameApp&)> condition);
    void CloseAfterUpdates(int updates);
    // The board is live (a load adopted, nothing loading or asked for) since this many updates.
    void CloseWhenLive(int updatesAfter = 0);
    void CloseWhenLog(const std::string& text);
    // Runs after every game tick, once its hash is taken (to watch the world tick by tick).
    void EachTick(std::function<void(CGameApp&)> watch) { mTickWatches.push_back(std::move(watch)); }
    // Runs after every drawn frame (to see what the frame showed, as it was drawn).
    void EachDraw(std::function<void(CGameApp&)> watch) { mDrawWatches.push_back(std::move(watch)); }
    // Forgets the actions, tick and draw watches and run-until conditions (a replay takes its input and its end from
    // the demo).
    void ClearScript()
    {
        mActions.clear();
        mTickWatches.clear();
        mDrawWatches.clear();
        mCloseConditions.clear();
    }
    // Whatever the script says, the run is ended after this many updates (a test never hangs).
    void SetUpdateLimit(int updates) { mUpdateLimit = updates; }

    // The video driver: SDL's dummy one by default; kept, the run takes the one the environment names (a
    // real X server, for a test that runs itself under one).
    void KeepVideoDriver(bool keep) { mKeepVideoDriver = keep; }
    // The system's message boxes: answered by the harness (OK, Ignore) and listed in MessageBoxes() by default;
    // shown, they come as the program shows them (on a real X server's screen with KeepVideoDriver, to be
    // answered or closed by the test) and are not listed.
    void ShowBoxes(bool show) { mShowBoxes = show; }
    // Time: virtual by default; with jitter each sleep lasts up to maxExtraNs longer.
    void SetJitter(uint64_t maxExtraNs) { mJitterNs = maxExtraNs; }
    // A threaded level load is seen ended at the tenth update that finds it under way (100 ms of the virtual
    // clock, about what a level's load takes), wherever the loader is: a quicker loader's end is not seen before
    // that update, and that update waits for a slower one. So the run and its ticks do not follow the machine's
    // speed or load. Held and slowed loads (below) end when the loader does instead.
    static constexpr int kLoadUpdates = 10;
    // Every level load begins this much real time late, on the loader thread.
    void SlowLoads(int milliseconds) { mSlowLoadMs = milliseconds; }
    // Off: Ticks() stays empty and no tick is hashed (a benchmark times the game without the harness's work).
    void RecordTicks(bool on) { mRecordTicks = on; }
    // While held, a level load waits on the loader thread before it begins; closing the run lets it go.
    void HoldLoads(bool hold) { mHoldLoads.store(hold); }

    // Screenshots of the screen image as PNG: after the first draw at or after an update, or after every draw
    // (<folder>/draw_<update>.png).
    void ShotAt(int update, const std::filesystem::path& png);
    void ShotEveryDraw(const std::filesystem::path& folder) { mShotFolder = folder; }

    // Runs the game with the arguments; returns its exit code. The current folder is restored after.
    int Run(const std::vector<std::string>& args = {});

    // What the last run left.
    std::string Log() const;
    std::vector<std::string> Reports() const;
    const std::vector<std::string>& MessageBoxes() const { return mBoxes; }
    const std::vector<Sound::SPlayRecord>& Sounds() const { return mSounds; }
    const std::vector<STick>& Ticks() const { return mTicks; }
    // Game ticks run by each draw, in draw order.
    const std::vector<int>& TicksPerDraw() const { return mTicksPerDraw; }
    // The first update at which the board was live after its first load; -1 when never.
    int LiveAtUpdate() const { return mLiveAt; }
    int Updates() const { return mUpdates; }

    // The world-state hash: every entity's kind, position, velocity and own fields, the level context's
    // counters and state, the main thread's generator and the tick count.
    static uint64_t WorldHash();

private:
    void ErrorHandlerInstalled() override;
    void AppMade(CGameApp& app) override;
    void Updated(CGameApp& app) override;
    void Drawn(CGameApp& app) override;
    void Ticked(CGameApp& app) override;
    void LoadBegins() override;
    void LoadEnds() override;
    ELoadPoll LoadPolled(int poll) override;
    void Ending(CGameApp& app) override;
    void Close(CGameApp& app);
    void Shot(CGameApp& app, const std::filesystem::path& png);

    TempDir mRoot;
    std::filesystem::path mDataFolder;
    std::filesystem::path mUserData;
    std::string mWriteFolder;
    std::multimap<int, std::function<void(CGameApp&)>> mActions;
    std::vector<std::function<void(CGameApp&)>> mTickWatches;
    std::vector<std::function<void(CGameApp&)>> mDrawWatches;
    std::vector<std::function<bool(CGameApp&)>> mCloseConditions;
    std::map<int, std::filesystem::path> mShots;
    std::filesystem::path mShotFolder;
    int mUpdateLimit = 20000;
    bool mKeepVideoDriver = false;
    bool mShowBoxes = false;
    uint64_t mJitterNs = 0;
    int mSlowLoadMs = 0;
    bool mRecordTicks = true;
    std::atomic<bool> mHoldLoads{false};
    LoaderWork mLoaderWork;

    std::vector<std::string> mBoxes;
    std::vector<Sound::SPlayRecord> mSounds;
    std::mutex mSoundLock;
    std::vector<STick> mTicks;
    std::vector<int> mTicksPerDraw;
    int mTicksAtLastDraw = 0;
    int mLiveAt = -1;
    int mUpdates = 0;
    bool mClosing = false;
};

// A text panel's words, joined by single blanks. Out of line: gcc 12 at -O3 warns about a bound in the
// inlined copies of the sum of a blank and a word.
std::string JoinedWords(const UI::CTextWidget& widget);

}  // namespace KitTest
