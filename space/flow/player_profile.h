// User profiles and high scores: the users with their best results per level, the deleted users, the
// score and time tables per level and the level information, kept in profile.lua in the write folder.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Game {
struct SLevelResult;
}
namespace Revision {
struct SRevision;
}

namespace PlayerProfile {

// A user's best results on one level. Time -1: none recorded; Medal 0 none, 1 gold, 2 silver, 3 bronze.
struct SUserLevel {
    int Score = 0;
    int Stars = 0;
    int Creepers = 0;
    int Mines = 0;
    int Time = -1;
    int Medal = 0;
};

struct SUser {
    std::string Name;
    std::string LastCompleted;
    std::string LastSelected;
    int ScrollPos = 0;
    int SelAndFireShowed = 0;
    int Difficulty = 0;
    bool OpenedDoor = false;
    bool HelpShown = false;
    bool Enraged = false;
    bool GameComplete = false;
    std::map<std::string, SUserLevel> Levels;
};

// One high-score entry; in the time table Score holds a time in hundredths. Sequence orders equal scores
// (older first) and is not saved.
struct SHiscore {
    std::string Name;
    int Score = 0;
    int Sequence = 0;
};

struct SLevelInfo {
    int Stars = 0;
    int Creepers = 0;
    int Mines = 0;
    int Time = -1;
};

// A user by index; User points into the user list and is null when not IsValid.
struct SUserRef {
    bool IsValid = false;
    SUser* User = nullptr;
};

using HiscoreTable = std::map<std::string, std::vector<SHiscore>>;

// The ranges of the numbers the game writes, to which the reader holds each number of the file (one edited by
// hand may hold any), so that what the game computes with them stays in range: speeds 0 (slowest) to 9 (full),
// scores up to kMaxScore (far above any level's: the campaign's gold scores lie below 400,000), times in
// hundredths up to kMaxTime (100 hours) or -1 (none recorded), counts of a level's objects up to kMaxCount,
// medals 0 (none) to 3 (bronze) and the level select's scroll position not below 0.
inline constexpr int kMaxDifficulty = 9;
inline constexpr int kMaxScore = 999'999'999;
inline constexpr int kMaxTime = 100 * 60 * 60 * 100;
inline constexpr int kMaxCount = 1'000'000;
inline constexpr int kMaxMedal = 3;

// The longest profile text that is read, and so the longest that is written: far above what the live pilots
// need (seven, the most the menu offers, with a record of every campaign level and full tables take 35 KB) and
// far below a text whose parse alone would hold the start for seconds (Lua 5.1 hashes at most 32 bytes of a
// string, so 6.8 MB of constants that differ only elsewhere take half a minute to parse). The deleted pilots
// have no such limit (one with every level played takes some 2 KB, and it stays until its name is taken again), so
// a save that would pass the bound forgets the oldest of them first.
inline constexpr size_t kMaxProfileBytes = size_t{1} << 20;

extern std::vector<SUser> gUsers;
extern std::vector<SUser> gDeletedUsers;
extern HiscoreTable gHiscores;
extern HiscoreTable gTimeHiscores;
extern std::map<std::string, SLevelInfo> gLevelInfo;
// Index of the active user, -1 for none.
extern int LastActive;
// Full path of profile.lua; the start-up places it in the write folder.
extern std::string gProfilePath;

// Empties every container.
void CreateTables();
// When the start's writes into the write folder are made: at once, or held until MakeStartWrites.
enum EStartWrites { ESW_AtOnce, ESW_Held };
// Start-up: profile.lua in the write folder, loaded. A write folder without one first takes a copy of the
// profile of the same build's highest earlier data revision, read as the profile is: one that cannot be read
// holds the saves of the run as the profile's own would, and one that is damaged is not copied; the player is to
// be told either, and the earlier file stays as it was.
// Held (ESW_Held), the start changes no file: the copy, a missing profile's first save and a damaged one kept
// aside and replaced wait for MakeStartWrites, and the start reads the profile as they would leave it, so that its
// tables are the same; what they tell the player and log waits with them. The program holds them until it knows
// that it runs: a start refused as a second copy on the same folders changes nothing of the running copy's.
void StartUp(const std::string& writeFolder, const Revision::SRevision& revision, EStartWrites writes = ESW_AtOnce);
// Makes the writes a held start kept, in their order, as it would have made them at once (the same files and
// names, notices and log lines), and writes at once from then on. When the earlier revision's copy cannot be
// written, the profile is loaded again from the file as it is, as the start would have loaded it.
void MakeStartWrites();
// Reads the profile file; a missing one is seeded and written first, a damaged one (it does not run, or
// holds no user list) is kept aside under a free name (profile.lua.bad, .bad1, ...), replaced by a fresh
// one, and the player is to be told. One the system does not let the program open or read (another user's
// file, a read error) is not damaged: it stays as it is, every save of the run is held, and the player is to
// be told why. A load that a termination request stopped leaves the file as it is and holds every save of the
// run. True when the file was read.
bool Load();
// Writes the whole store through a temporary file, under the profile's lock; a failed save leaves the old
// file as it was, and the first failure of a run is to be told to the player. The text keeps within
// kMaxProfileBytes: the oldest deleted pilots are forgotten first (each logged); when the rest alone passes
// the bound, the save fails. While the start's writes are held, the save waits with them (see StartUp).
bool Save();
// The next text the player is to be told in a message box (a damaged profile kept aside, saves that
// fail); empty when there is none. Each is given once.
std::string TakeNotice();
// Adds a text of the game's other files (a damaged settings file kept aside) to what the player is told.
void AddNotice(std::string notice);
// A notice taken while the player could not be shown it (a demo's playback shows no box its recording did not
// have): told at the run's end (Shutdown).
void TellAtExit(std::string notice);
// Forgets what was to be told and that a save failure was told, and lets saves write again (a run's start); the
// start's writes still held are dropped.
void ForgetNotices();
// No later save of this run writes the file (another copy runs on the same saves and will save its own view
// of them): each says why in the log, and the player is not told.
void HoldSaves(std::string reason);
int GetUserCount();
// The level's score table, highest first, at most 10 entries; empty for a level without one.
std::vector<SHiscore> GetScoreHiscores(const std::string& level);
SUserRef GetUser(int index);
SUserRef GetActiveUser();
void SetActiveUser(int index);
int AddUser(const std::string& name);
int FindUser(const std::string& name);
int FindDeletedUser(const std::string& name);
bool DeleteUser(int index);
int RestoreUser(int index);
bool PurgeDeletedUser(int index);
void EnsureLevelEntry(const std::string& level);
// Enters a completed level's result into the tables and the active user's record, fills the result's
// best time, high-score place and best-time flag, and saves.
void RecordLevelResult(Game::SLevelResult& result, const std::string& level);
// Default score tables for every list level that has none, the same on every first start.
void SeedHiscores();
// At exit: saves, tells in the system's message box what is still to be told (TellAtExit's first), empties the
// containers.
void Shutdown();

// The profile text as Save writes it.
std::string FormatProfile();
// A Lua string literal's inside: backslash, double quote and control bytes escaped.
std::string EscapeLuaString(const std::string& text);

}  // namespace PlayerProfile
