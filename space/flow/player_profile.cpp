// User profiles and high scores: the containers, the level-end update, and profile.lua written and read.
#include "space/flow/player_profile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/crash_handler.h"
#include "platform/file_search.h"
#include "platform/message_box.h"
#include "space/flow/game_context.h"
#include "space/flow/level_list.h"
#include "space/flow/revision.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"
#include "space/foundation/file_io.h"
#include "space/foundation/game_random.h"
#include "space/foundation/localize.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/translated_format.h"

namespace PlayerProfile {

std::vector<SUser> gUsers;
std::vector<SUser> gDeletedUsers;
HiscoreTable gHiscores;
HiscoreTable gTimeHiscores;
std::map<std::string, SLevelInfo> gLevelInfo;
int LastActive = -1;
std::string gProfilePath = "profile.lua";

namespace {

// Entries a level's high-score table keeps.
constexpr size_t kTableSize = 10;
// Entries seeded into an empty score table.
constexpr int kSeededEntries = 6;

const char* const kDefaultNames[13] = {"Ace",    "Nova",  "Orbit", "Comet",  "Pulsar", "Quasar", "Vega",
                                       "Rigel",  "Lyra",  "Sirius", "Nebula", "Astra", "Zenith"};

// Orders equal scores oldest first; grows for the whole run.
int gSequence = 0;

// What the player is still to be told, oldest first; each told once per run.
std::vector<std::string> gNotices;
// What was taken while the player could not be shown it (a demo's playback), for the run's end.
std::vector<std::string> gExitNotices;
bool gSaveFailureTold = false;
// A damaged profile that could not be kept aside, one whose load a termination request stopped, or one the
// system does not let the program read: no save may replace it. gUnloadedProfile is that file.
bool gSavesHeld = false;
std::string gUnloadedProfile;
// Why no save of this run may write the file at all (another copy runs on the same saves); empty when saves go.
std::string gSavesHeldElsewhere;
// The start's writes wait until the program knows that it runs (StartUp with ESW_Held): each does, once made,
// what the start would have done at once; one that returns false leaves the file other than the start read it.
bool gStartWritesHeld = false;
std::vector<std::function<bool()>> gStartWrites;
// The profile's text as the held writes would leave it, which the held start reads in the file's stead.
std::optional<std::string> gHeldText;

bool ScoreOrder(const SHiscore& a, const SHiscore& b)
{
    if (a.Score != b.Score)
        return a.Score > b.Score;
    return a.Sequence < b.Sequence;
}

// Smaller times first; negative times (none recorded) sink to the end.
bool TimeOrder(const SHiscore& a, const SHiscore& b)
{
    if (a.Score == b.Score)
        return a.Sequence < b.Sequence;
    if (a.Score < 0 || b.Score < 0)
        return a.Score > b.Score;
    return a.Score < b.Score;
}

// ---- writing ----

std::string Quoted(const std::string& text)
{
    return "\"" + EscapeLuaString(text) + "\"";
}

void AppendUser(std::string& out, const SUser& user)
{
    out += "\t{\n";
    out += "\t\tName = " + Quoted(user.Name) + ";\n";
    out += "\t\tLastCompleted = " + Quoted(user.LastCompleted) + ";\n";
    out += "\t\tLastSelected = " + Quoted(user.LastSelected) + ";\n";
    out += Kit::StrFormat("\t\tScrollPos = %d;\n", user.ScrollPos);
    out += Kit::StrFormat("\t\tSelAndFireShowed = %d;\n", user.SelAndFireShowed);
    out += Kit::StrFormat("\t\tDifficulty = %d;\n", user.Difficulty);
    const auto flag = [&out](const char* name, bool value) {
        out += Kit::StrFormat("\t\t%s = %s;\n", name, value ? "true" : "false");
    };
    flag("OpenedDoor", user.OpenedDoor);
    flag("HelpShown", user.HelpShown);
    flag("Enraged", user.Enraged);
    flag("GameComplete", user.GameComplete);
    bool first = true;
    for (const auto& [level, entry] : user.Levels) {
        if (!first)
            out += ",\n";
        first = false;
        out += "\t\t{\n";
        out += "\t\t\tLevel = " + Quoted(level) + ";\n";
        out += Kit::StrFormat("\t\t\tStars = %d;\n\t\t\tCreepers = %d;\n\t\t\tMines = %d;\n", entry.Stars,
                              entry.Creepers, entry.Mines);
        out += Kit::StrFormat("\t\t\tScore = %d;\n\t\t\tTime = %d;\n\t\t\tMedal = %d;\n", entry.Score, entry.Time,
                              entry.Medal);
        out += "\t\t}";
    }
    if (!first)
        out += "\n";
    out += "\t}";
}

// Opens a block: "\nName =\n{\n" (the first block has no leading newline).
void OpenBlock(std::string& out, const char* name)
{
    if (!out.empty())
        out += "\n";
    out += Kit::StrFormat("%s =\n{\n", name);
}

// Records of a block: separated by ",", each followed by "\n".
template <class Range, class Writer>
void AppendRecords(std::string& out, const Range& records, Writer write)
{
    bool first = true;
    for (const auto& record : records) {
        if (!first)
            out += ",\n";
        first = false;
        write(out, record);
    }
    if (!first)
        out += "\n";
    out += "};";
}

void AppendHiscores(std::string& out, const char* name, const HiscoreTable& table)
{
    OpenBlock(out, name);
    std::vector<const HiscoreTable::value_type*> levels;
    for (const auto& level : table)
        if (!level.second.empty())
            levels.push_back(&level);
    AppendRecords(out, levels, [](std::string& o, const HiscoreTable::value_type* level) {
        o += "\t{\n\t\tLevel = " + Quoted(level->first) + ";\n";
        bool first = true;
        for (const SHiscore& entry : level->second) {
            if (!first)
                o += ",\n";
            first = false;
            o += "\t\t{\n\t\t\tName = " + Quoted(entry.Name) + ";\n";
            o += Kit::StrFormat("\t\t\tScore = %d;\n\t\t}", entry.Score);
        }
        if (!first)
            o += "\n";
        o += "\t}";
    });
}

// ---- reading ----

// A number of the open table held to its range, as the game writes it; a missing one, or one of another type,
// is the default.
int GetInRange(LuaConfig& config, const char* name, int def, int low, int high)
{
    return std::clamp(config.GetInt(name, def), low, high);
}

void ReadUsers(const char* table, std::vector<SUser>& users)
{
    LuaConfig config;
    if (config.Open("ProfileFile") && config.Open(table) && config.IsTable()) {
        if (std::string(table) == "Users")
            LastActive = config.GetInt("LastActive", -1);
        const int count = config.GetLength();
        for (int i = 1; i <= count; ++i) {
            if (config.OpenIndex(i) && config.IsTable()) {
                SUser user;
                user.Name = config.GetString("Name", "");
                user.LastCompleted = config.GetString("LastCompleted", "");
                user.LastSelected = config.GetString("LastSelected", "");
                user.ScrollPos = GetInRange(config, "ScrollPos", 0, 0, std::numeric_limits<int>::max());
                user.SelAndFireShowed = GetInRange(config, "SelAndFireShowed", 0, 0, 1);
                user.Difficulty = GetInRange(config, "Difficulty", 0, 0, kMaxDifficulty);
                user.OpenedDoor = config.GetBool("OpenedDoor", false);
                user.HelpShown = config.GetBool("HelpShown", false);
                user.Enraged = config.GetBool("Enraged", false);
                user.GameComplete = config.GetBool("GameComplete", false);
                const int levels = config.GetLength();
                for (int j = 1; j <= levels; ++j) {
                    if (config.OpenIndex(j) && config.IsTable()) {
                        const std::string level = config.GetString("Level", "");
                        if (!level.empty()) {
                            SUserLevel& entry = user.Levels[level];
                            entry.Creepers = GetInRange(config, "Creepers", 0, 0, kMaxCount);
                            entry.Score = GetInRange(config, "Score", 0, 0, kMaxScore);
                            entry.Stars = GetInRange(config, "Stars", 0, 0, kMaxCount);
                            entry.Mines = GetInRange(config, "Mines", 0, 0, kMaxCount);
                            entry.Time = GetInRange(config, "Time", -1, -1, kMaxTime);
                            entry.Medal = GetInRange(config, "Medal", 0, 0, kMaxMedal);
                        }
                    }
                    config.Close();
                }
                users.push_back(std::move(user));
            }
            config.Close();
        }
    }
    // Levels are counted by the cursor, so closing every level it opened is its destructor's work.
}

// Scores (0 to kMaxScore) or times (-1 to kMaxTime), as the table holds.
void ReadHiscores(const char* name, HiscoreTable& table, int low, int high)
{
    LuaConfig config;
    if (!config.Open("ProfileFile") || !config.Open(name) || !config.IsTable())
        return;
    const int count = config.GetLength();
    for (int i = 1; i <= count; ++i) {
        if (config.OpenIndex(i) && config.IsTable()) {
            const std::string level = config.GetString("Level", "");
            std::vector<SHiscore> entries;
            const int n = level.empty() ? 0 : config.GetLength();
            for (int j = 1; j <= n; ++j) {
                if (config.OpenIndex(j) && config.IsTable()) {
                    SHiscore entry{config.GetString("Name", ""), GetInRange(config, "Score", 0, low, high),
                                   ++gSequence};
                    if (!entry.Name.empty())
                        entries.push_back(std::move(entry));
                }
                config.Close();
            }
            if (!entries.empty()) {
                std::vector<SHiscore>& list = table[level];
                list.insert(list.end(), entries.begin(), entries.end());
            }
        }
        config.Close();
    }
}

void ReadLevelInfo()
{
    LuaConfig config;
    if (!config.Open("ProfileFile") || !config.Open("LevelInfo") || !config.IsTable())
        return;
    const int count = config.GetLength();
    for (int i = 1; i <= count; ++i) {
        if (config.OpenIndex(i) && config.IsTable()) {
            const std::string level = config.GetString("Level", "");
            if (!level.empty()) {
                SLevelInfo& info = gLevelInfo[level];
                info.Creepers = GetInRange(config, "Creepers", 0, 0, kMaxCount);
                // The gold time in hundredths, times 100.
                info.Time = GetInRange(config, "Time", -1, -1, std::numeric_limits<int>::max());
                info.Mines = GetInRange(config, "Mines", 0, 0, kMaxCount);
                info.Stars = GetInRange(config, "Stars", 0, 0, kMaxCount);
            }
        }
        config.Close();
    }
}

// What reading a profile file's bytes came to: read whole; nothing there (or a path the system takes no file
// at: the save says so); there, but the system does not let the program read it (another user's file, a
// failing disk: `problem` is the system's reason), which is no damaged file; or no profile the game writes (not
// a plain file, or larger than the bound), a damaged one.
enum EProfileRead { EPR_Read, EPR_Missing, EPR_Unreadable, EPR_Damaged };

EProfileRead ReadProfileText(const std::string& path, std::string& text, std::string& problem)
{
    std::string notAFile;
    const Platform::FilePtr file(Platform::OpenFileForReading(path.c_str(), &notAFile));
    if (!file) {
        const int code = errno;
        problem = notAFile.empty() ? std::string(std::strerror(code)) : "it is " + notAFile;
        if (!notAFile.empty())
            return EPR_Damaged;
        return code == ENOENT || code == ENAMETOOLONG ? EPR_Missing : EPR_Unreadable;
    }
    // Up to one byte past the bound, so that a file of gigabytes is not read whole to learn its size. A read
    // that fails part way is an unreadable file, not its end.
    text.assign(kMaxProfileBytes + 1, '\0');
    errno = 0;
    const size_t size = std::fread(text.data(), 1, text.size(), file.get());
    if (std::ferror(file.get())) {
        problem = std::strerror(errno != 0 ? errno : EIO);
        return EPR_Unreadable;
    }
    if (size > kMaxProfileBytes) {
        problem = Kit::StrFormat("it is larger than any profile the game writes (more than %zu bytes)", kMaxProfileBytes);
        return EPR_Damaged;
    }
    text.resize(size);
    return EPR_Read;
}

// A write of the start: made at once, or, while the start's writes are held, kept for MakeStartWrites.
void StartWrite(std::function<bool()> write)
{
    if (gStartWritesHeld)
        gStartWrites.push_back(std::move(write));
    else
        static_cast<void>(write());
}

// The profile as this start sees it: the text a held write of the start leaves in its place, else the file.
EProfileRead ReadOwnProfile(std::string& text, std::string& problem)
{
    if (gHeldText) {
        text = *gHeldText;
        return EPR_Read;
    }
    return ReadProfileText(gProfilePath, text, problem);
}

// Runs the profile text (every byte of it: a NUL is no end) in an environment of its own and within the limits
// of data, so that it can only build its tables; they are reached afterwards through the global ProfileFile.
// Failed, with the problem in `problem`, when it does not run or spends a limit, and when it holds no user
// list: every save writes one, so a file without it (an empty or cut file that still runs) is damaged as well.
// Stopped when the program was asked to end while it ran.
LuaConfig::EDataRun RunProfile(const std::string& text, const std::string& path, std::string& problem)
{
    const LuaConfig::EDataRun run = LuaConfig::ExecuteInOwnTable(text, path.c_str(), "ProfileFile", &problem);
    if (run != LuaConfig::EDR_Ran)
        return run;
    LuaConfig config;
    if (config.Open("ProfileFile") && config.Open("Users") && config.IsTable())
        return LuaConfig::EDR_Ran;
    problem = "it holds no user list";
    return LuaConfig::EDR_Failed;
}

// Moves an unreadable profile aside under the first free name profile.lua.bad, .bad1, .bad2, ...; returns
// that name, or nothing when the file could not be moved.
std::string KeepAside(const std::string& path)
{
    for (int i = 0; i < 10000; ++i) {
        const std::string aside = path + ".bad" + (i == 0 ? std::string() : std::to_string(i));
        if (Platform::RenameIfFree(path, aside)) {
            LogWarn("The profile file '%s' could not be read; it was kept as '%s'\n", path.c_str(), aside.c_str());
            return aside;
        }
    }
    LogWarn("The profile file '%s' could not be read nor kept aside\n", path.c_str());
    return {};
}

// No save of this run writes the profile: the file that did not load stays in its place. Nothing more is told
// of saves that fail.
void HoldSavesFor(const std::string& path)
{
    gSavesHeld = true;
    gSaveFailureTold = true;
    gUnloadedProfile = path;
}

// A profile that is there but that the system does not let the program read is not damaged: it stays as it is
// under its own name, no save of this run replaces it (or, for an earlier revision's, a fresh one in its
// stead), and the player is told why nothing is saved.
void HoldUnreadable(const std::string& path, const std::string& reason)
{
    LogError("The profile file '%s' cannot be read: %s. It stays as it is, and nothing is saved in this run\n",
             path.c_str(), reason.c_str());
    HoldSavesFor(path);
    gNotices.push_back(FormatTranslated(
        "$$PROFILE_UNREADABLE$$Your profile %s cannot be read (%s). It stays as it is; nothing is saved in this game.",
        std::filesystem::path(path).filename().string().c_str(), reason.c_str()));
}

// A text for the player: its translation, or its English fallback when the language file lacks it.
std::string PlayerText(const char* text)
{
    const char* translated = Localize(text);
    return translated == text ? TranslationFallback(text) : std::string(translated);
}

void TellSaveFailure(Platform::EWriteFailure kind)
{
    if (gSaveFailureTold)
        return;
    gSaveFailureTold = true;
    switch (kind) {
    case Platform::EWF_ReadOnly:
        gNotices.push_back(PlayerText("$$CANNOT_SAVE_READ_ONLY$$Your progress cannot be saved: its folder is read-only."));
        break;
    case Platform::EWF_DiskFull:
        gNotices.push_back(PlayerText("$$CANNOT_SAVE_DISK_FULL$$Your progress cannot be saved: the disk is full."));
        break;
    case Platform::EWF_PathTooLong:
        gNotices.push_back(PlayerText("$$CANNOT_SAVE_PATH_TOO_LONG$$Your progress cannot be saved: the path of its "
                                      "folder is too long for the system."));
        break;
    default:
        gNotices.push_back(PlayerText("$$CANNOT_SAVE$$Your progress cannot be saved."));
        break;
    }
}

// The whole text under the lock that every copy of the game sharing the folder takes for its saves.
bool WriteProfileText(const std::string& path, const std::string& text, std::string& error,
                      Platform::EWriteFailure& kind)
{
    Platform::FileLock lock(path);
    return Platform::WriteFileAtomically(path, text, &error, &kind);
}

// A write folder without a profile takes a copy of the profile of the same build's highest earlier data
// revision ("v4701-<revision>" with the same profile text), so that a data update keeps the pilots. The
// earlier folder keeps its file: an older version started again still finds it.
void CopyEarlierProfile(const std::string& writeFolder, const Revision::SRevision& revision)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(gProfilePath, ec) || ec)
        return;
    const std::string prefix = "v" + std::to_string(Revision::kBuildCode) + "-";
    const std::string suffix = revision.mProfile.empty() ? std::string() : "-" + revision.mProfile;
    fs::path best;
    int bestRevision = 0;
    for (fs::directory_iterator it(fs::path(writeFolder).parent_path().parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        int number = 0;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        const auto [next, result] = std::from_chars(first, last, number);
        if (result != std::errc() || std::string(next, last) != suffix || number >= revision.mData)
            continue;
        std::error_code fileError;
        if (!fs::is_regular_file(it->path() / "profile.lua", fileError))
            continue;
        if (best.empty() || number > bestRevision) {
            best = it->path() / "profile.lua";
            bestRevision = number;
        }
    }
    if (best.empty())
        return;
    // Read as the profile itself is, within the same bound.
    std::string text;
    std::string error;
    switch (ReadProfileText(best.string(), text, error)) {
    case EPR_Read:
        break;
    case EPR_Unreadable:
        // A fresh profile saved here would stand in its place for good.
        HoldUnreadable(best.string(), error);
        return;
    case EPR_Missing:
        LogError("Cannot copy the profile of data revision %d from '%s': %s\n", bestRevision, best.string().c_str(),
                 error.c_str());
        return;
    case EPR_Damaged:
        LogError("The profile of data revision %d, '%s', is damaged: %s. It stays as it was, and a fresh profile "
                 "starts\n",
                 bestRevision, best.string().c_str(), error.c_str());
        gNotices.push_back(PlayerText("$$PROFILE_EARLIER_DAMAGED$$The profile of an earlier version is damaged. It "
                                      "stays where it was, and a fresh profile starts."));
        return;
    }
    // False when the copy could not be written: the load then finds no profile.
    const auto copy = [text, bestRevision, best] {
        std::string writeError;
        Platform::EWriteFailure kind = Platform::EWF_None;
        if (!WriteProfileText(gProfilePath, text, writeError, kind)) {
            LogError("Cannot copy the profile of data revision %d from '%s': %s\n", bestRevision, best.string().c_str(),
                     writeError.c_str());
            return false;
        }
        LogInfo("No profile for this data revision yet: copied the one of revision %d from '%s' (which stays as it "
                "was)\n",
                bestRevision, best.string().c_str());
        return true;
    };
    if (gStartWritesHeld)
        gHeldText = text;
    StartWrite(copy);
}

// A damaged profile kept aside for the player under a free name, and the player told; one that cannot be moved
// stays, and no save of the run replaces it.
void KeepDamagedAside()
{
    const std::string aside = KeepAside(gProfilePath);
    if (aside.empty()) {
        HoldSavesFor(gProfilePath);
        gNotices.push_back(PlayerText("$$PROFILE_DAMAGED_NOT_KEPT$$Your profile file is damaged and cannot be "
                                      "kept aside, so nothing is saved in this game."));
    } else {
        gNotices.push_back(FormatTranslated(
            "$$PROFILE_DAMAGED$$Your profile file was damaged. It is kept as %s, and a fresh profile starts.",
            std::filesystem::path(aside).filename().string().c_str()));
    }
}

SUserLevel& LevelEntry(SUser& user, const std::string& level)
{
    return user.Levels.try_emplace(level).first->second;
}

// The profile text within the bound its reader keeps to, so that the next start reads back whatever this one
// writes: the oldest deleted pilots are forgotten first, each with a line in the log, as many as it takes; a
// live pilot, a table or the level information never is. Empty (and nothing forgotten) when those alone pass
// the bound, whether or not there were deleted pilots to forget.
std::string FormatWithinBound()
{
    std::string text = FormatProfile();
    size_t size = text.size();
    size_t forgotten = 0;
    for (; size > kMaxProfileBytes && forgotten < gDeletedUsers.size(); ++forgotten) {
        std::string record;
        AppendUser(record, gDeletedUsers[forgotten]);
        // A record is followed by ",\n" when another one comes after it, by "\n" when it is the last.
        size -= record.size() + (forgotten + 1 < gDeletedUsers.size() ? 2 : 1);
    }
    if (size > kMaxProfileBytes)
        return {};
    if (forgotten == 0)
        return text;
    for (size_t i = 0; i < forgotten; ++i)
        LogInfo("The profile keeps within %zu bytes, which the game reads back: the oldest deleted pilot, \"%s\", is "
                "forgotten\n",
                kMaxProfileBytes, EscapeLuaString(gDeletedUsers[i].Name).c_str());
    gDeletedUsers.erase(gDeletedUsers.begin(), gDeletedUsers.begin() + static_cast<std::ptrdiff_t>(forgotten));
    return FormatProfile();
}

}  // namespace

std::string EscapeLuaString(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 32 || byte == 127) {
            // Three digits, so a digit after the escape cannot join it.
            out += Kit::StrFormat("\\%03u", byte);
        } else {
            out += c;
        }
    }
    return out;
}

void CreateTables()
{
    gUsers.clear();
    gDeletedUsers.clear();
    gHiscores.clear();
    gTimeHiscores.clear();
    gLevelInfo.clear();
}

std::string FormatProfile()
{
    std::string out;
    OpenBlock(out, "Users");
    out += Kit::StrFormat("\tLastActive = %d;\n", LastActive);
    AppendRecords(out, gUsers, AppendUser);
    OpenBlock(out, "DelUsers");
    AppendRecords(out, gDeletedUsers, AppendUser);
    AppendHiscores(out, "Hiscores", gHiscores);
    AppendHiscores(out, "TimeHiscores", gTimeHiscores);
    OpenBlock(out, "LevelInfo");
    AppendRecords(out, gLevelInfo, [](std::string& o, const auto& level) {
        o += "\t{\n\t\tLevel = " + Quoted(level.first) + ";\n";
        o += Kit::StrFormat("\t\tCreepers = %d;\n\t\tTime = %d;\n\t\tMines = %d;\n\t\tStars = %d;\n",
                            level.second.Creepers, level.second.Time, level.second.Mines, level.second.Stars);
        o += "\t}";
    });
    return out;
}

bool Save()
{
    // A run that crashed saves nothing, and says nothing (the log may be what the fault holds): what it holds
    // may be what the fault broke.
    if (Platform::CrashBeingReported())
        return false;
    if (gSavesHeld) {
        LogError("Not saving the profiles: '%s', which did not load, is still in their place\n",
                 gUnloadedProfile.c_str());
        return false;
    }
    if (!gSavesHeldElsewhere.empty()) {
        LogWarn("Not saving the profiles: %s\n", gSavesHeldElsewhere.c_str());
        return false;
    }
    const std::string text = FormatWithinBound();
    // What is written is held to the bound whatever led to it: a text the next start would refuse is never saved.
    if (text.empty() || text.size() > kMaxProfileBytes) {
        LogError("Cannot save the profiles: the live pilots, the tables and the level information alone are larger "
                 "than any profile the game reads back (more than %zu bytes)\n",
                 kMaxProfileBytes);
        TellSaveFailure(Platform::EWF_Other);
        return false;
    }
    if (gStartWritesHeld) {
        // Saved once the program knows it runs, as it then stands; the start reads back what it would write.
        gHeldText = text;
        StartWrite([] {
            static_cast<void>(Save());
            return true;
        });
        return true;
    }
    std::string error;
    Platform::EWriteFailure kind = Platform::EWF_None;
    if (!WriteProfileText(gProfilePath, text, error, kind)) {
        LogError("Cannot save the profiles: %s\n", error.c_str());
        TellSaveFailure(kind);
        return false;
    }
    return true;
}

void StartUp(const std::string& writeFolder, const Revision::SRevision& revision, EStartWrites writes)
{
    ForgetNotices();
    gStartWritesHeld = writes == ESW_Held;
    gProfilePath = writeFolder + "profile.lua";
    Kit::MkDir(Kit::GetFileDir(gProfilePath));
    CopyEarlierProfile(writeFolder, revision);
    static_cast<void>(Load());
}

void MakeStartWrites()
{
    gStartWritesHeld = false;
    gHeldText.reset();
    const std::vector<std::function<bool()>> writes = std::move(gStartWrites);
    gStartWrites.clear();
    for (const std::function<bool()>& write : writes) {
        if (!write()) {
            // The file is not what the start read (an earlier revision's profile could not be copied in): the
            // rest was made on that text, so the load is made again on the file as it is, as the start's would.
            static_cast<void>(Load());
            return;
        }
    }
}

std::string TakeNotice()
{
    if (gNotices.empty())
        return {};
    std::string notice = std::move(gNotices.front());
    gNotices.erase(gNotices.begin());
    return notice;
}

void AddNotice(std::string notice)
{
    gNotices.push_back(std::move(notice));
}

void TellAtExit(std::string notice)
{
    gExitNotices.push_back(std::move(notice));
}

void ForgetNotices()
{
    gNotices.clear();
    gExitNotices.clear();
    gSaveFailureTold = false;
    gSavesHeld = false;
    gUnloadedProfile.clear();
    gSavesHeldElsewhere.clear();
    gStartWritesHeld = false;
    gStartWrites.clear();
    gHeldText.reset();
}

void HoldSaves(std::string reason)
{
    LogWarn("The profiles are not saved in this run: %s\n", reason.c_str());
    gSavesHeldElsewhere = std::move(reason);
}

bool Load()
{
    ConfigLock lock;
    CreateTables();
    LastActive = -1;
    SErrorContext context("loading users' profiles");
    std::error_code ec;
    // A file the system will not say of (in a folder that may not be searched) is there all the same: its read
    // below says why it cannot be read.
    const bool existed =
        gHeldText || std::filesystem::exists(gProfilePath, ec) || (ec && ec != std::errc::filename_too_long);
    // Not there for this program, and not damaged: the save below fails as well and tells the player why.
    if (ec == std::errc::filename_too_long)
        LogError("The profile file '%s' cannot be read: its path is too long for the system\n", gProfilePath.c_str());
    if (!existed) {
        SeedHiscores();
        Save();
    }
    std::string text;
    std::string problem;
    const EProfileRead read = ReadOwnProfile(text, problem);
    if (read == EPR_Unreadable) {
        HoldUnreadable(gProfilePath, problem);
        // The run goes on as a first start would, without saving.
        SeedHiscores();
        return false;
    }
    const LuaConfig::EDataRun run = read == EPR_Read ? RunProfile(text, gProfilePath, problem) : LuaConfig::EDR_Failed;
    if (run != LuaConfig::EDR_Ran) {
        if (LuaConfig::gState && !LuaConfig::Execute("ProfileFile = nil", "clear profile"))
            LogWarn("Cannot clear the profile tables\n");
        if (run == LuaConfig::EDR_Stopped) {
            // The program ends before the player sees anything: the file, unread but maybe sound, stays as it
            // is, and no save of this run replaces it with empty tables.
            LogWarn("The program was asked to end while the profile file '%s' loaded; it stays as it is, unread\n",
                    gProfilePath.c_str());
            HoldSavesFor(gProfilePath);
        } else if (existed) {
            // A save would replace it with empty tables: keep it for the player, tell them, start afresh.
            LogError("The profile file '%s' is damaged: %s\n", gProfilePath.c_str(), problem.c_str());
            StartWrite([] {
                KeepDamagedAside();
                return true;
            });
            CreateTables();
            LastActive = -1;
            SeedHiscores();
            Save();
        }
        return false;
    }
    CreateTables();
    ReadUsers("Users", gUsers);
    ReadUsers("DelUsers", gDeletedUsers);
    ReadHiscores("Hiscores", gHiscores, 0, kMaxScore);
    ReadHiscores("TimeHiscores", gTimeHiscores, -1, kMaxTime);
    ReadLevelInfo();
    if (!LuaConfig::Execute("ProfileFile = nil", "clear profile"))
        LogWarn("Cannot clear the profile tables\n");
    if (LastActive < -1 || LastActive >= GetUserCount())
        LastActive = -1;
    SeedHiscores();
    return true;
}

std::vector<SHiscore> GetScoreHiscores(const std::string& level)
{
    auto it = gHiscores.find(level);
    if (it == gHiscores.end())
        return {};
    // A table read from a hand-edited file may be longer or out of order: the ten best are shown.
    std::vector<SHiscore> table = it->second;
    std::stable_sort(table.begin(), table.end(), ScoreOrder);
    if (table.size() > kTableSize)
        table.resize(kTableSize);
    return table;
}

int GetUserCount()
{
    return static_cast<int>(gUsers.size());
}

SUserRef GetUser(int index)
{
    if (index < 0 || index >= GetUserCount())
        return {};
    return {true, &gUsers[static_cast<size_t>(index)]};
}

SUserRef GetActiveUser()
{
    const SUserRef ref = GetUser(LastActive);
    const SUserRef* vp = &ref;
    CHECK(vp && vp->IsValid);
    return ref;
}

void SetActiveUser(int index)
{
    if (index < GetUserCount())
        LastActive = index;
}

int AddUser(const std::string& name)
{
    SUser user;
    user.Name = name;
    gUsers.push_back(std::move(user));
    return GetUserCount() - 1;
}

namespace {

int FindIn(const std::vector<SUser>& users, const std::string& name)
{
    for (size_t i = 0; i < users.size(); ++i)
        if (users[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

bool ValidIndex(const std::vector<SUser>& users, int index)
{
    return index >= 0 && static_cast<size_t>(index) < users.size();
}

}  // namespace

int FindUser(const std::string& name)
{
    return FindIn(gUsers, name);
}

int FindDeletedUser(const std::string& name)
{
    return FindIn(gDeletedUsers, name);
}

bool DeleteUser(int index)
{
    if (!ValidIndex(gUsers, index))
        return false;
    gDeletedUsers.push_back(gUsers[static_cast<size_t>(index)]);
    gUsers.erase(gUsers.begin() + index);
    if (index <= LastActive)
        --LastActive;  // the active user itself gives way to the one before it (-1 when none)
    return true;
}

int RestoreUser(int index)
{
    if (!ValidIndex(gDeletedUsers, index))
        return -1;
    gUsers.push_back(std::move(gDeletedUsers[static_cast<size_t>(index)]));
    gDeletedUsers.erase(gDeletedUsers.begin() + index);
    return GetUserCount() - 1;
}

bool PurgeDeletedUser(int index)
{
    if (!ValidIndex(gDeletedUsers, index))
        return false;
    gDeletedUsers.erase(gDeletedUsers.begin() + index);
    return true;
}

void EnsureLevelEntry(const std::string& level)
{
    const SUserRef user = GetUser(LastActive);
    if (user.IsValid)
        LevelEntry(*user.User, level);
    Save();
}

void RecordLevelResult(Game::SLevelResult& result, const std::string& level)
{
    gLevelInfo[level] = {result.StarsTotal, result.CreepersTotal, result.MinesTotal, result.GoldTime * 100};
    result.MadeBestTime = false;
    const SUserRef user = GetUser(LastActive);
    if (!user.IsValid) {
        Save();
        return;
    }
    const int sequence = ++gSequence;

    std::vector<SHiscore>& scores = gHiscores[level];
    scores.push_back({user.User->Name, result.Score, sequence});
    std::stable_sort(scores.begin(), scores.end(), ScoreOrder);
    for (size_t i = scores.size(); i-- > 0;) {
        if (scores[i].Sequence == sequence) {
            result.HiscorePlace = i < kTableSize ? static_cast<int>(i) + 1 : 0;
            break;
        }
    }
    if (scores.size() > kTableSize)
        scores.resize(kTableSize);

    std::vector<SHiscore>& times = gTimeHiscores[level];
    result.MadeBestTime = std::all_of(times.begin(), times.end(),
                                      [&](const SHiscore& entry) { return result.Time <= entry.Score; });
    if (result.MadeBestTime)
        LogLine("Made best time!\n");
    times.push_back({user.User->Name, result.Time, sequence});
    std::stable_sort(times.begin(), times.end(), TimeOrder);
    if (times.size() > kTableSize)
        times.resize(kTableSize);

    SUserLevel& entry = LevelEntry(*user.User, level);
    result.BestTime = entry.Time;
    entry.Score = std::max(entry.Score, result.Score);
    entry.Stars = std::max(entry.Stars, result.StarsCollected);
    entry.Creepers = std::max(entry.Creepers, result.CreepersKilled);
    entry.Mines = std::max(entry.Mines, result.MinesKilled);
    if (entry.Time < 0 || entry.Time > result.Time)
        entry.Time = result.Time;
    if (result.Medal != 0 && (entry.Medal == 0 || entry.Medal > result.Medal))
        entry.Medal = result.Medal;

    user.User->LastCompleted = level;
    user.User->LastSelected = level;
    Save();
}

void SeedHiscores()
{
    ConfigLock lock;
    // A generator of its own: the same tables on every first start, and no game generator moves.
    GameRandom::SGenerator random;
    random.Seed(1);
    for (const SLevelListEntry& l : gLevelList) {
        const std::string path = "levels/" + l.Name + ".lev";
        // A level without settings runs on the defaults; it has nothing to seed from.
        if (!IO::OpenFile(path.c_str()))
            continue;
        // Settings that cannot be read or run are the installation's fault: the level's table waits for a start
        // that reads them, and the player is told when they choose the level, whose load fails on them.
        std::string problem;
        if (!LoadToLUA(path.c_str(), "LevFile", false, &problem)) {
            LogError("No high scores are seeded for the level %s: %s\n", l.Name.c_str(), problem.c_str());
            continue;
        }
        if (gHiscores.count(l.Name))
            continue;
        int score = 0;
        {
            LuaConfig config;
            config.Open("LevFile");
            score = static_cast<int>(config.GetInt("Score", -1) * 0.8);
            config.Close();
        }
        if (score <= 0)
            continue;
        std::vector<SHiscore>& list = gHiscores[l.Name];
        for (int i = 0; i < kSeededEntries; ++i) {
            const char* name = kDefaultNames[random.Next() % 13];
            const int r = random.Next() % 20 + 1;
            list.push_back({name, r < score ? score : r, ++gSequence});
            // In 64 bits: a level file's score may be as large as an int holds.
            score = static_cast<int>(static_cast<int64_t>(score) * 4 / 5);
        }
    }
    if (!LuaConfig::Execute("LevFile = nil", "clear level settings"))
        LogWarn("Cannot clear the level settings table\n");
    for (auto& level : gHiscores)
        std::stable_sort(level.second.begin(), level.second.end(), ScoreOrder);
}

void Shutdown()
{
    Save();
    // The game's own boxes are gone with its loop: what is left to tell (a first failed save at exit, what a
    // demo's playback could not show) comes in the system's box, oldest first.
    gNotices.insert(gNotices.begin(), std::make_move_iterator(gExitNotices.begin()),
                    std::make_move_iterator(gExitNotices.end()));
    gExitNotices.clear();
    for (std::string notice = TakeNotice(); !notice.empty(); notice = TakeNotice())
        static_cast<void>(Platform::MessageBox(notice, "Zorvandel", Platform::MB_OK | Platform::MB_ICONWARNING));
    CreateTables();
}

}  // namespace PlayerProfile
