// The game test harness: one run of the real program, scripted by update number and recorded.
#include "support/game/game_harness.h"

#include "space/ui/ui_layout.h"
#include "support/game/run_state_resets.h"
#include "support/global_resets.h"
#include "support/window_inject.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/imagelib/image_lib.h"
#include "framework/widgets/widget.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/logo_sequence.h"
#include "space/flow/music_selection.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/game_random.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/world_clock.h"

namespace KitTest {

namespace {

// Failed-check reports of every thread, with their context lines; each is answered Ignore.
std::mutex gReportLock;
// Guarded by gReportLock, because reports can come from any thread.
std::vector<std::string> gReports;

// Installed by ErrorHandlerInstalled and removed at the end of Run. It keeps the error history
// text that is current at the moment of the report.
void RecordReport(int)
{
    char history[kErrorHistorySize];
    GetErrorHistory(history);
    std::lock_guard<std::mutex> lock(gReportLock);
    gReports.emplace_back(history);
}

// Globals of the game that a run leaves behind and the next run of the same process must not see.
void ResetGameGlobals()
{
    // Called at the start of each Run, before RunGame.
    Game::ResetRulesForTesting();
    gTickCount = 0;
    gInterpolation = 1.0f;
    Sound::ResetForTesting();
    MusicSelection::Reset();
    LogoSequence::Skip();
    // A fixed seed, so that runs within one process draw the same numbers.
    GameRandom::Seed(1);
    // The run's debugger text before its log file opens waits for that file, as in a fresh process.
    ResetLogForTest();
}

}  // namespace

void LoaderWork::Begin()
{
    std::lock_guard<std::mutex> lock(mLock);
    mWorking = true;
    // Records which thread is loading, so that WaitWhileWorking can tell when it is called from
    // the loading thread itself.
    mWorker = std::this_thread::get_id();
}

void LoaderWork::End()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mWorking = false;
    }
    // Notifies after the lock is released.
    mEnded.notify_all();
}

void LoaderWork::WaitWhileWorking(uint64_t nanoseconds)
{
    std::unique_lock<std::mutex> lock(mLock);
    // A load on the calling thread itself (not threaded) has nobody to wait for.
    if (mWorker == std::this_thread::get_id())
        return;
    // Returns once End clears mWorking, or after the given time, whichever comes first.
    mEnded.wait_for(lock, std::chrono::nanoseconds(nanoseconds), [this] { return !mWorking; });
}

void HarnessClock::Sleep(uint64_t nanoseconds)
{
    // At most a frame time (10 ms) of real waiting per sleep: a long virtual sleep need not be a real one.
    if (std::this_thread::get_id() == mMainThread)
        mLoader.WaitWhileWorking(std::min<uint64_t>(nanoseconds, 10'000'000ull));
    // The harness clock's time only moves through Sleep: by the requested nanoseconds plus an
    // optional random extra.
    uint64_t extra = 0;
    if (mMaxExtraNs != 0) {
        std::lock_guard<std::mutex> lock(mLock);
        // A linear congruential step under the lock. The extra lies in 0..mMaxExtraNs: with a
        // limit of 1000, it is 0 to 1000 ns.
        mState = mState * 214013u + 2531011u;
        extra = (mState >> 8) % (mMaxExtraNs + 1);
    }
    // An atomic add, so other threads' reads of the time never go backwards.
    mNow.fetch_add(nanoseconds + extra);
}

GameHarness::GameHarness()
    : mDataFolder(mRoot.Path() / "data"), mUserData(mRoot.Path() / "User Data")
{
    // Both folders lie under mRoot's path and are created before any test writes to them.
    std::filesystem::create_directories(mDataFolder);
    std::filesystem::create_directories(mUserData);
}

GameHarness::~GameHarness() = default;

void GameHarness::UseUserDataFolder(const std::filesystem::path& folder)
{
    mUserData = folder;
    std::filesystem::create_directories(mUserData);
}

std::filesystem::path GameHarness::WriteData(const std::string& relative, const std::string& bytes) const
{
    // The path is relative to the data folder, and an existing file is overwritten: "levels/a.lua"
    // goes to data/levels/a.lua.
    const std::filesystem::path path = mDataFolder / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void GameHarness::At(int update, std::function<void(CGameApp&)> action)
{
    // Updated runs every action registered for the update count it reaches.
    mActions.emplace(update, std::move(action));
}

void GameHarness::KeyAt(int update, int virtualKey)
{
    At(update, [virtualKey](CGameApp& app) {
        // Press and release are pushed together, giving one key stroke on that update.
        Platform::Inject::PushKey(app.GetMainWindow(), virtualKey, true);
        Platform::Inject::PushKey(app.GetMainWindow(), virtualKey, false);
    });
}

void GameHarness::ClickAt(CGameApp& app, int x, int y)
{
    // Client coordinates are turned into the window's real ones, then a move and a press and
    // release of button 1 are pushed there.
    const Platform::IntPoint real = Platform::Inject::ClientToReal(app.GetMainWindow(), {x, y});
    Platform::Inject::PushMouseMove(app.GetMainWindow(), real.x, real.y);
    Platform::Inject::PushMouseButton(app.GetMainWindow(), 1, true, real.x, real.y);
    Platform::Inject::PushMouseButton(app.GetMainWindow(), 1, false, real.x, real.y);
}

Kit::Point GameHarness::ClickMiddleOf(CGameApp& app, Kit::Widget& widget)
{
    const Kit::Point at = widget.GetAbsPos();
    // The middle is the absolute position plus half the size: a widget at (100,40) sized 50x20 is
    // clicked at (125,50).
    const Kit::Point middle{at.mX + widget.mWidth / 2, at.mY + widget.mHeight / 2};
    ClickAt(app, middle.mX, middle.mY);
    return middle;
}

void GameHarness::CloseWhen(std::function<bool(CGameApp&)> condition)
{
    mCloseConditions.push_back(std::move(condition));
}

void GameHarness::CloseAfterUpdates(int updates)
{
    // Closes once the update count reaches `updates`.
    CloseWhen([updates](CGameApp& app) { return app.Clock().UpdateCount() >= updates; });
}

void GameHarness::CloseWhenLive(int updatesAfter)
{
    CloseWhen(
        [this, updatesAfter](CGameApp& app) { return mLiveAt >= 0 && app.Clock().UpdateCount() >= mLiveAt + updatesAfter; });
}

void GameHarness::CloseWhenLog(const std::string& text)
{
    // Reads the whole log file on every check.
    CloseWhen([this, text](CGameApp&) { return Log().find(text) != std::string::npos; });
}

void GameHarness::ShotAt(int update, const std::filesystem::path& png)
{
    // One shot per update; a later call for the same update replaces the path.
    mShots[update] = png;
}

int GameHarness::Run(const std::vector<std::string>& args)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // The video driver is "dummy" unless mKeepVideoDriver is set and a driver was given. The XDG
    // folders and the runtime folder point into mRoot, so the run's files land there.
    ScopedEnv video("SDL_VIDEODRIVER", mKeepVideoDriver && driver ? driver : "dummy");
    ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    ScopedEnv data("XDG_DATA_HOME", mUserData.string().c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (mRoot.Path() / "User Config").string().c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", mRoot.Path().string().c_str());
    ScopedEnv settings("KIT_SETTINGS_FILE", SettingsFile().string().c_str());
    HarnessClock harnessClock(mJitterNs, mLoaderWork);
    Platform::ScopedClock clock(harnessClock);
    std::optional<Platform::ScopedMessageBoxAnswerer> answerer;
    if (!mShowBoxes)
        answerer.emplace([this](const Platform::MessageBoxRequest& box) {
            mBoxes.push_back(box.caption + ": " + box.text);
            // Also where a death test looks for it.
            std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
            return (box.flags & 0xF) == Platform::MB_ABORTRETRYIGNORE ? Platform::IDIGNORE : Platform::IDOK;
        });
    Platform::ScopedStandardOutput output;
    // Saved and put back after the run, whichever folder the game moved to.
    const std::filesystem::path folder = std::filesystem::current_path();
    {
        std::lock_guard<std::mutex> lock(gReportLock);
        gReports.clear();
    }
    // Per-run records are cleared, so one harness can call Run more than once.
    mBoxes.clear();
    mSounds.clear();
    mTicks.clear();
    mTicksPerDraw.clear();
    mTicksAtLastDraw = 0;
    mLiveAt = -1;
    mUpdates = 0;
    mClosing = false;
    ResetGameGlobals();
    Sound::SetPlayHook([this](const Sound::SPlayRecord& record) {
        std::lock_guard<std::mutex> lock(mSoundLock);
        mSounds.push_back(record);
    });
    // From here the game calls back into this harness: on the error handler, the app being made,
    // updates, draws, ticks and loads.
    SetGameRunObserver(this);
    // The harness's own data folder states a revision as every data set does; -1 keeps the write folder its
    // runs always had ("v4701--1"). A test writes its own revision.txt where the revision matters.
    if (mDataFolder == mRoot.Path() / "data" && !std::filesystem::exists(mDataFolder / "revision.txt"))
        WriteData("revision.txt", "-1");
    const int code = GameMain::RunGame(mDataFolder.string(), args);
    // The hooks are undone after RunGame returns.
    SetGameRunObserver(nullptr);
    Sound::SetPlayHook({});
    SetErrorReportHandler(nullptr);
    std::filesystem::current_path(folder);
    return code;
}

std::string GameHarness::Log() const
{
    // mWriteFolder is set in AppMade. Before that it is empty, and the log is looked for in the
    // current folder.
    std::ifstream file(mWriteFolder + "space_log.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> GameHarness::Reports() const
{
    std::lock_guard<std::mutex> lock(gReportLock);
    return gReports;
}

uint64_t GameHarness::WorldHash()
{
    // The order matters. Each entity adds its type flags, position, previous position, velocity
    // when it has a body, and its own state. Then come the context, game state, difficulty, random
    // state and tick count, so two runs can be compared tick by tick.
    SStateHash hash;
    for (Scene::CEntity* entity : Scene::Ents) {
        hash.Add(entity->GetTypeFlags());
        hash.Add(entity->GetPos());
        hash.Add(entity->GetPrevPos());
        if (Physics::IBody* body = entity->GetBody())
            hash.Add(body->GetVelocity());
        entity->AddStateHash(hash);
    }
    const Game::SContext& context = Game::gContext;
    hash.Add(context.ElapsedTicks);
    hash.Add(static_cast<int>(GameState));
    hash.Add(context.Difficulty);
    hash.Add(GameRandom::ThreadGenerator().mState);
    hash.Add(gTickCount);
    return hash.mValue;
}

void GameHarness::ErrorHandlerInstalled()
{
    SetErrorReportHandler(&RecordReport);
}

void GameHarness::AppMade(CGameApp&)
{
    // Remembered so that Log can find space_log.txt.
    mWriteFolder = Kit::GetAppDataFolder();
}

void GameHarness::Updated(CGameApp& app)
{
    mUpdates = app.Clock().UpdateCount();
    // The first update at which the board reports itself live.
    if (mLiveAt < 0 && app.GetBoard() && app.GetBoard()->GetLoadState() == ELS_Live)
        mLiveAt = app.Clock().UpdateCount();
    // Actions run on every update, even after closing has begun.
    auto [first, last] = mActions.equal_range(app.Clock().UpdateCount());
    for (auto it = first; it != last; ++it)
        it->second(app);
    // Once closing has begun, Close is not issued again.
    if (mClosing)
        return;
    // The update limit acts as a close condition of its own. After one condition holds, the
    // remaining ones are not called.
    bool close = app.Clock().UpdateCount() >= mUpdateLimit;
    for (const auto& condition : mCloseConditions)
        close = close || condition(app);
    if (close)
        Close(app);
}

void GameHarness::Close(CGameApp& app)
{
    mClosing = true;
    // Releases held loads so that a loader spinning in LoadBegins can finish and the app can
    // close.
    mHoldLoads.store(false);
    // If there is a window, a close event is pushed to it; without one, Shutdown is called
    // directly.
    if (app.GetMainWindow())
        Platform::Inject::PushWindowEvent(app.GetMainWindow(), Platform::Inject::WindowEvent::Close);
    else
        app.Shutdown();
}

void GameHarness::Drawn(CGameApp& app)
{
    // Ticks since the previous draw: 10 at the last draw and 13 now records 3.
    mTicksPerDraw.push_back(gTickCount - mTicksAtLastDraw);
    mTicksAtLastDraw = gTickCount;
    // Outside demos a draw need not follow every update: a shot waits for the first draw at or after its
    // update.
    while (!mShots.empty() && mShots.begin()->first <= app.Clock().UpdateCount()) {
        Shot(app, mShots.begin()->second);
        mShots.erase(mShots.begin());
    }
    if (!mShotFolder.empty())
        Shot(app, mShotFolder / ("draw_" + std::to_string(app.Clock().UpdateCount()) + ".png"));
    for (const auto& watch : mDrawWatches)
        watch(app);
}

void GameHarness::Shot(CGameApp& app, const std::filesystem::path& png)
{
    Kit::DDImage* screen = app.GetDisplay() ? app.GetDisplay()->GetScreenImage() : nullptr;
    if (!screen || !screen->GetBits())
        return;
    ImageLib::Image picture(screen->GetWidth(), screen->GetHeight());
    const uint32_t* bits = screen->GetBits();
    for (int i = 0; i < picture.mWidth * picture.mHeight; ++i)
        picture.GetBits()[i] = bits[i] | 0xFF000000u;
    std::filesystem::create_directories(png.parent_path());
    // The write's result is ignored, and a failed shot does not stop the run.
    static_cast<void>(ImageLib::WritePNGImage(png.string(), picture));
}

void GameHarness::Ticked(CGameApp& app)
{
    if (mRecordTicks)
        mTicks.push_back({app.Clock().UpdateCount(), gTickCount, WorldHash()});
    for (const auto& watch : mTickWatches)
        watch(app);
}

void GameHarness::LoadBegins()
{
    // Spins on the loading thread in 1 ms steps until the load is released, which Close also does.
    while (mHoldLoads.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (mSlowLoadMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(mSlowLoadMs));
    // Begin comes after the hold and the slowing, so the main thread does not wait on the loader
    // during that time.
    mLoaderWork.Begin();
}

void GameHarness::LoadEnds()
{
    mLoaderWork.End();
}

ELoadPoll GameHarness::LoadPolled(int poll)
{
    // A held or slowed load is meant to go on in real time while the game runs.
    if (mHoldLoads.load() || mSlowLoadMs > 0)
        return ELP_AsLoaderSays;
    // Otherwise a load ends after kLoadUpdates polls, however long the real load takes.
    return poll >= kLoadUpdates ? ELP_Ended : ELP_NotYet;
}

void GameHarness::Ending(CGameApp&) {}

std::string JoinedWords(const UI::CTextWidget& widget)
{
    // The words' slices of mWordText are joined by single spaces: words "Start" and "Game" give
    // "Start Game".
    std::string text;
    for (const UI::STextWord& word : widget.mWords) {
        if (!text.empty())
            text += ' ';
        text.append(widget.mWordText, word.Start, word.Length);
    }
    return text;
}

}  // namespace KitTest
