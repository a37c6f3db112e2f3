// A campaign level in the running program on the built data set: the program starts straight into the level
// (with one pilot's profile, so the level end updates it), and what a run of it leaves for comparison: the
// ticks with their world-state hashes and the level result.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/level_list.h"
#include "space/flow/level_load.h"
#include "space/flow/revision.h"
#include "space/objects/player_interface.h"
#include "space/objects/star.h"
#include "space/ui/level_select_dialog.h"
#include "support/game/game_harness.h"
#include "support/game/run_state_resets.h"

namespace GameDataTest {

namespace fs = std::filesystem;

// The campaign, in play order.
inline const std::vector<std::string> kCampaign = {"c01_first_light", "c02_full_circle", "c03_ramp_rider",
                                                   "c04_currents",    "c05_power_surge", "c06_finish_line",
                                                   "c07_waymarks",    "c08_keys_and_doors", "c09_emblem",
                                                   "c10_creeper_hunt", "c11_rocket_alley", "c12_vibe_core"};

// How a level ended: the reason, the score with the time bonus, the stars lit and the level clock (ticks).
struct SLevelEnd {
    int Reason = -1;
    int Score = 0;
    int Stars = 0;
    int ElapsedTicks = 0;
    bool operator==(const SLevelEnd&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SLevelEnd& end)
{
    return out << "reason " << end.Reason << " score " << end.Score << " stars " << end.Stars << " clock "
               << end.ElapsedTicks;
}

// A recorded or replayed run: its ticks from the start of the program, its level end and its updates.
struct SCampaignRun {
    std::vector<KitTest::GameHarness::STick> Ticks;
    SLevelEnd End;
    int EndedAt = -1; // the update at which the level end was evaluated, -1 when it never was
    int Updates = 0;
};

// Whether the level end has been evaluated (its score with the time bonus, the profile update) since the
// watch was last armed. A finished game is not yet an ended level: a puzzle level finishes when its last piece
// is delivered and ends when the picture is whole, about 171 ticks later.
// The files the log says were opened during play, one a line.
inline std::string OpenedDuringPlay(const std::string& log)
{
    std::istringstream lines(log);
    std::string opened;
    for (std::string line; std::getline(lines, line);)
        if (line.find("Opened during play") != std::string::npos)
            opened += line + "\n";
    return opened;
}

inline bool gLevelEndSeen = false;
inline Game::LevelEndCallback gWatchedLevelEnd = nullptr;

inline int NoteLevelEnd(void* userData, EGameEndReason reason, Game::SLevelResult* result)
{
    gLevelEndSeen = true;
    return gWatchedLevelEnd ? gWatchedLevelEnd(userData, reason, result) : 0;
}

// Puts the note in front of the board's level-end callback (the board installs its own when it is made).
inline void WatchLevelEnd()
{
    Game::LevelEndCallback& callback = Game::gContext.OnLevelEndCallback;
    if (callback && callback != &NoteLevelEnd) {
        gWatchedLevelEnd = callback;
        callback = &NoteLevelEnd;
    }
}

// The level end has been evaluated (the level-end dialogs follow).
inline bool LevelEnded()
{
    return gLevelEndSeen;
}

inline SLevelEnd ReadLevelEnd()
{
    SLevelEnd end;
    end.Reason = static_cast<int>(GameEndReason);
    end.Score = gPlayer ? gPlayer->GetScore()->Score : 0;
    end.Stars = gPlayer ? gPlayer->GetScore()->Stars : 0;
    end.ElapsedTicks = Game::gContext.ElapsedTicks;
    return end;
}

// How a run of the program begins.
enum class EStart {
    // Straight in the level: the harness's data folder holds the built set's archive and music plus a
    // user_tweaks.lua that skips the menu and starts the level, and the write folder a profile with one pilot
    // who has seen the hints.
    Straight,
    // As the program starts from the command line: the built set's own data folder, no tweak file, a fresh
    // write folder (the way into the level is the player's: FrontEndPath).
    Fresh,
};

// A harness for a run of a campaign level.
class CampaignGame {
public:
    explicit CampaignGame(const std::string& level, EStart start = EStart::Straight)
    {
        const fs::path run = fs::path(KIT_GAME_RUN_DIR);
        std::ifstream revisionFile(fs::path(KIT_SOURCE_DIR) / "data" / "revision.txt", std::ios::binary);
        const std::string revision((std::istreambuf_iterator<char>(revisionFile)), std::istreambuf_iterator<char>());
        const fs::path folder = mGame.UserDataFolder() / "KezGames" / "Zorvandel" /
                                Revision::MakeVersionString(Revision::ParseRevision(revision.data(), revision.size()));
        mProfile = folder / "profile.lua";
        if (start == EStart::Fresh) {
            mGame.UseDataFolder(run / "data");
            return;
        }
        fs::create_symlink(run / "data.pak", mGame.DataFolder().parent_path() / "data.pak");
        fs::create_directory_symlink(run / "data" / "music", mGame.DataFolder() / "music");
        mGame.WriteData("user_tweaks.lua",
                        "Tweaks = { Language = \"english\", SkipMainMenu = true, StartupLevel = \"" + level + "\" }\n");
        fs::create_directories(folder);
        std::ofstream(mProfile, std::ios::binary)
            << "Users =\n{\n\tLastActive = 0;\n\t{\n\t\tName = \"Pilot\";\n\t\tSelAndFireShowed = 1;\n"
               "\t\tHelpShown = true;\n\t}\n}\n";
    }
    CampaignGame(const CampaignGame&) = delete;
    CampaignGame& operator=(const CampaignGame&) = delete;

    KitTest::GameHarness& Game() { return mGame; }
    const fs::path& ProfileFile() const { return mProfile; }

    // Runs the program; the level end is read at the update it is evaluated. Resets the process-wide state
    // the run's start and its debug switches leave behind.
    SCampaignRun Run(const std::vector<std::string>& args, const std::function<bool(CGameApp&)>& step)
    {
        SCampaignRun run;
        Stars::ResetRunStateForTesting();
        gCurrentLevel = 0;
        gLevelEndSeen = false;
        // A fresh program has every level locked; the typed code of a run before must not carry over.
        gAllLevelsUnlocked = false;
        gUnlockCodeBuffer = {};
        mGame.CloseWhen([&](CGameApp& app) {
            WatchLevelEnd();
            const bool close = step(app);
            if (run.EndedAt < 0 && LevelEnded()) {
                run.EndedAt = app.Clock().UpdateCount();
                run.End = ReadLevelEnd();
            }
            return close;
        });
        EXPECT_EQ(mGame.Run(args), 0);
        gLevelEndSeen = false;
        gWatchedLevelEnd = nullptr;
        gSkipMainMenu = false;
        LevelList::gStartupLevel.clear();
        gCurrentLevel = 0;
        gAllLevelsUnlocked = false;
        gUnlockCodeBuffer = {};
        run.Ticks = mGame.Ticks();
        run.Updates = mGame.Updates();
        return run;
    }

private:
    KitTest::GameHarness mGame;
    fs::path mProfile;
};

// The ticks of a run against those of the run it is held to: the first count of each at the same update, with
// the same tick number and world hash; the first difference is the one reported.
inline void ExpectSameTicks(const std::vector<KitTest::GameHarness::STick>& ticks,
                            const std::vector<KitTest::GameHarness::STick>& expected, size_t count)
{
    ASSERT_GE(ticks.size(), count);
    ASSERT_GE(expected.size(), count);
    for (size_t i = 0; i < count; ++i) {
        const KitTest::GameHarness::STick& a = ticks[i];
        const KitTest::GameHarness::STick& b = expected[i];
        ASSERT_TRUE(a.mUpdate == b.mUpdate && a.mTick == b.mTick && a.mHash == b.mHash)
            << "tick " << i << ": update " << a.mUpdate << " tick " << a.mTick << " hash " << a.mHash
            << ", expected update " << b.mUpdate << " tick " << b.mTick << " hash " << b.mHash;
    }
}

// A kept recording: the demo file and, beside it, its ticks and level end as text.
inline void WriteTicks(const fs::path& path, const SCampaignRun& run)
{
    std::ofstream out(path, std::ios::binary);
    out << "end " << run.End.Reason << ' ' << run.End.Score << ' ' << run.End.Stars << ' ' << run.End.ElapsedTicks
        << ' ' << run.EndedAt << ' ' << run.Updates << '\n';
    for (const KitTest::GameHarness::STick& tick : run.Ticks)
        out << tick.mUpdate << ' ' << tick.mTick << ' ' << tick.mHash << '\n';
}

inline bool ReadTicks(const fs::path& path, SCampaignRun& run)
{
    std::ifstream in(path, std::ios::binary);
    std::string word;
    if (!(in >> word) || word != "end")
        return false;
    if (!(in >> run.End.Reason >> run.End.Score >> run.End.Stars >> run.End.ElapsedTicks >> run.EndedAt >>
          run.Updates))
        return false;
    KitTest::GameHarness::STick tick;
    while (in >> tick.mUpdate >> tick.mTick >> tick.mHash)
        run.Ticks.push_back(tick);
    return in.eof();
}

} // namespace GameDataTest
