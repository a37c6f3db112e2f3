// The campaign coverage check over the level list of the current data folder.
#include "campaign_coverage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "space/flow/level_script.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/localize.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"

namespace GameDataTest {

namespace {

// A path counts as present when IO::OpenFile gives it a stream; nothing is read from it.
bool Exists(const std::string& path)
{
    Stream::StreamPtr stream(IO::OpenFile(path.c_str()));
    return stream != nullptr;
}

std::string ReadText(const std::string& path)
{
    TextBuffer text(IO::ReadWholeFile(path.c_str()));
    // A missing or unreadable file gives an empty string, so Script reports an empty script file
    // the same way as a missing one.
    return text ? std::string(text.Get()) : std::string();
}

bool IsNameChar(char c)
{
    // The cast keeps std::isalnum defined for bytes above 127 when char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The first prefix of the rows that the element's name starts with, or null.
const std::string* KindOf(const std::string& element, const std::vector<std::string>& kinds)
{
    // The first matching row wins, so a prefix listed earlier takes an element that a longer
    // prefix also fits: with rows "star" then "star_big", the element "star_big_1" counts as
    // "star".
    for (const std::string& kind : kinds)
        if (element.rfind(kind, 0) == 0)
            return &kind;
    return nullptr;
}

// The names of the elements of LevelData's table `list` (Spheres or Lines), with their question-mark ids.
struct SElement {
    std::string Name;
    std::string Id;
};

// Reads whatever LevelData was loaded last, so Level must load the level's .ld first; a missing
// list gives no elements, a missing Name gives "" and a missing ID gives "InvalidId".
std::vector<SElement> Elements(const char* list)
{
    std::vector<SElement> elements;
    LuaConfig cfg;
    if (cfg.Open("LevelData") && cfg.Open(list))
        for (int i = 1; i <= cfg.GetLength(); ++i) {
            // Each OpenIndex is paired with Close, so cfg is back at the list table before the
            // next index is opened.
            cfg.OpenIndex(i);
            elements.push_back({cfg.GetString("Name", ""), cfg.GetString("ID", "InvalidId")});
            cfg.Close();
        }
    return elements;
}

// Whether a shown text has its translation: "$$ID$$fallback" looks ID up; a plain text shows as it is.
bool Translated(const std::string& text)
{
    // Only the leading id is looked at: "$$LEVEL_A$$Moon" counts as translated when
    // Localize("$$LEVEL_A$$") gives back something other than the id itself.
    static const std::regex kId(R"re(^\$\$([A-Za-z0-9_]+)\$\$)re");
    std::smatch match;
    if (!std::regex_search(text, match, kId))
        return !text.empty();
    const std::string id = "$$" + match[1].str() + "$$";
    return Localize(id.c_str()) != id;
}

// Gathers, across every level and script it visits, the kinds, goals, events and calls in use,
// plus the problems found; the order of use is Level for each list level, then SideLevels, then
// Finish.
class SCoverage {
public:
    explicit SCoverage(const SCampaignNeeds& needs) : mNeeds(needs) {}

    // A level of the list, or a side level that a script changes to.
    void Level(const std::string& name, bool onList)
    {
        // A level named twice, or reached again as a side level, is checked only at its first
        // visit.
        if (!mLevels.insert(name).second)
            return;
        const std::string base = "levels/" + name;
        // LoadToLUA overwrites the globals Level and LevelData each time, so everything read below
        // belongs to this level.
        if (!LoadToLUA((base + ".lev").c_str(), "Level", false) || !LoadToLUA((base + ".ld").c_str(), "LevelData", false)) {
            Problem("level " + name + ": " + base + ".lev or .ld does not load");
            return;
        }
        LuaConfig cfg;
        cfg.Open("Level");
        // A level without Goal counts as "stars", and one without Script uses
        // levels/default_script.lua.
        mGoals.insert(cfg.GetString("Goal", "stars"));
        const std::string script = cfg.GetString("Script", "default_script");
        const int gold = cfg.GetInt("Score", 0);
        const int silver = cfg.GetInt("Score2", 0);
        const int bronze = cfg.GetInt("Score3", 0);
        cfg.Close();
        // Only list levels need medals: 300, 200, 100 passes, while 300, 300, 100 fails, and so
        // does any score left out, since it reads as 0.
        if (onList && !(gold > silver && silver > bronze && bronze > 0))
            Problem("level " + name + ": medal scores " + std::to_string(gold) + ", " + std::to_string(silver) + ", " +
                    std::to_string(bronze) + " are not gold > silver > bronze > 0");
        Script("levels/" + script + ".lua");

        for (const SElement& element : Elements("Spheres")) {
            if (const std::string* kind = KindOf(element.Name, mNeeds.SphereKinds))
                mKinds.insert(*kind);
            if (element.Name.rfind("question_mark_", 0) == 0)
                QuestionMark(name, element);
        }
        for (const SElement& element : Elements("Lines"))
            if (const std::string* kind = KindOf(element.Name, mNeeds.LineKinds))
                mKinds.insert(*kind);

        // The thumbnail is needed only for list levels, but the localised name below is needed for
        // side levels too.
        if (onList && !Exists(base + ".tga"))
            Problem("level " + name + ": no thumbnail " + base + ".tga");
        // For example "moon_2" needs the id LEVEL_MOON_2.
        std::string id = "LEVEL_" + name;
        for (char& c : id)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!Translated("$$" + id + "$$"))
            Problem("level " + name + ": no localised name " + id);
    }

    // The levels the scripts read so far change to that are not checked yet, as side levels (after the whole
    // list, so that a list level is checked as one).
    void SideLevels()
    {
        // Level can queue further names through Script, so the loop runs until nothing is left;
        // names already checked return at once, which ends any cycle of levels changing to each
        // other.
        while (!mChangesTo.empty()) {
            const std::string side = mChangesTo.back();
            mChangesTo.pop_back();
            Level(side, false);
        }
    }

    std::vector<std::string> Finish()
    {
        // Each needed item not in its set gives one problem; sphere and line kinds share mKinds.
        auto missing = [&](const std::vector<std::string>& needed, const std::set<std::string>& used,
                           const std::string& what, const std::string& where) {
            for (const std::string& item : needed)
                if (!used.count(item))
                    Problem(what + " " + item + ": " + where);
        };
        missing(mNeeds.SphereKinds, mKinds, "object kind", "in no campaign level");
        missing(mNeeds.LineKinds, mKinds, "object kind", "in no campaign level");
        missing(mNeeds.Goals, mGoals, "goal", "no campaign level has it");
        missing(mNeeds.Events, mEvents, "script event", "no campaign level's script defines it");
        missing(mNeeds.Functions, mCalls, "script function", "no campaign level's script calls it");
        return mProblems;
    }

    void Problem(const std::string& text) { mProblems.push_back(text); }

private:
    // The level's script and the files it executes (each once).
    void Script(const std::string& path)
    {
        // Scripts that Execute each other are read once, which ends the recursion.
        if (!mScripts.insert(path).second)
            return;
        const std::string text = ReadText(path);
        if (text.empty()) {
            Problem("level script " + path + ": missing");
            return;
        }
        const SScriptUse use = ReadScriptUse(text);
        mCalls.insert(use.Calls.begin(), use.Calls.end());
        mEvents.insert(use.Defines.begin(), use.Defines.end());
        // Names are only queued here; SideLevels checks them once the whole list is done.
        mChangesTo.insert(mChangesTo.end(), use.Levels.begin(), use.Levels.end());
        // An executed path is used exactly as written, with no "levels/" or ".lua" added.
        for (const std::string& file : use.Executes)
            Script(file);
    }

    void QuestionMark(const std::string& level, const SElement& element)
    {
        LuaConfig cfg;
        std::string text;
        // The text must sit in a table under the element's id; otherwise text stays empty and
        // counts as untranslated.
        if (LoadToLUA("question_marks.lua", "QuestionMarks", false) && cfg.Open("QuestionMarks") &&
            cfg.OpenString(element.Id) && cfg.IsTable())
            text = cfg.GetString("Text", "");
        if (!Translated(text))
            Problem("level " + level + ": question mark " + element.Name + " opens '" + element.Id +
                    "', which has no text");
    }

    // A reference: the needs must outlive this object, as they do in CheckCampaignCoverage.
    const SCampaignNeeds& mNeeds;
    std::set<std::string> mKinds;
    std::set<std::string> mGoals;
    std::set<std::string> mEvents;
    std::set<std::string> mCalls;
    std::set<std::string> mScripts;
    std::set<std::string> mLevels;
    std::vector<std::string> mChangesTo; // levels named by the scripts read so far
    std::vector<std::string> mProblems;
};

} // namespace

// A single pass over Lua source, with no full parse: comments, strings and long brackets are
// skipped, a global name followed by "(" is a call or, after "function", a definition, and a
// string literal that opens the argument list of Execute or ChangeLevel is recorded as a file or
// level name.
SScriptUse ReadScriptUse(const std::string& text)
{
    SScriptUse use;
    std::string previousWord;
    std::string pendingCall; // a name followed by "(" whose first argument may be a literal
    const size_t n = text.size();
    size_t i = 0;
    // The end of a long bracket "[[" or "[==[" opened at `at`, past its closing bracket; npos when none opens.
    auto longBracketEnd = [&](size_t at) -> size_t {
        if (at >= n || text[at] != '[')
            return std::string::npos;
        size_t j = at + 1;
        while (j < n && text[j] == '=')
            ++j;
        if (j >= n || text[j] != '[')
            return std::string::npos;
        std::string close(j - at + 1, '=');
        close.front() = ']';
        close.back() = ']';
        const size_t end = text.find(close, j + 1);
        return end == std::string::npos ? n : end + close.size();
    };
    while (i < n) {
        const char c = text[i];
        // "--" starts a block comment when a long bracket follows; otherwise it runs to the
        // newline, or to the end when there is none.
        if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            const size_t block = longBracketEnd(i + 2);
            i = block != std::string::npos ? block : std::min(n, text.find('\n', i) == std::string::npos ? n : text.find('\n', i));
            continue;
        }
        if (c == '"' || c == '\'') {
            std::string literal;
            size_t j = i + 1;
            // A string ends at its matching quote or at a newline; after a backslash the next
            // character is kept as it stands, so \" gives " and \n gives n.
            for (; j < n && text[j] != c && text[j] != '\n'; ++j) {
                if (text[j] == '\\' && j + 1 < n)
                    ++j;
                literal += text[j];
            }
            i = std::min(n, j + 1);
            // pendingCall is still set only when the literal is the first token after "(":
            // ChangeLevel( "moon" ) records moon, while ChangeLevel(name) records nothing.
            if (pendingCall == "Execute")
                use.Executes.push_back(literal);
            else if (pendingCall == "ChangeLevel")
                use.Levels.push_back(literal);
            pendingCall.clear();
            previousWord.clear();
            continue;
        }
        // A long string outside a comment, such as [[text]], is skipped whole.
        if (const size_t end = longBracketEnd(i); end != std::string::npos) {
            i = end;
            pendingCall.clear();
            previousWord.clear();
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < n && IsNameChar(text[j]))
                ++j;
            const std::string word = text.substr(i, j - i);
            size_t k = j;
            while (k < n && std::isspace(static_cast<unsigned char>(text[k])))
                ++k;
            // A method or field (a.b, a:b) is no global.
            const bool member = i > 0 && (text[i - 1] == '.' || text[i - 1] == ':');
            pendingCall.clear();
            // Whitespace before "(" is allowed, so "print (x)" still counts as a call.
            if (k < n && text[k] == '(' && !member) {
                if (previousWord == "function")
                    use.Defines.push_back(word);
                else {
                    use.Calls.push_back(word);
                    pendingCall = word;
                }
                // Moves past "(", so the next token is the call's first argument.
                i = k + 1;
                previousWord.clear();
                continue;
            }
            // A word is remembered so that "function name(" can be told from a call.
            previousWord = word;
            i = j;
            continue;
        }
        // Any other character ends the pending call and the remembered word; whitespace keeps
        // both.
        if (!std::isspace(static_cast<unsigned char>(c))) {
            pendingCall.clear();
            previousWord.clear();
        }
        ++i;
    }
    return use;
}

SCampaignNeeds GameCampaignNeeds(const std::string& sourceRoot)
{
    SCampaignNeeds needs;
    // One needed kind for each factory row's prefix.
    for (const LevelLoader::SFactoryRow& row : LevelLoader::GetSphereRows())
        needs.SphereKinds.push_back(row.Prefix);
    for (const LevelLoader::SFactoryRow& row : LevelLoader::GetLineRows())
        needs.LineKinds.push_back(row.Prefix);
    needs.Goals = {"stars", "puzzle", "creepers", "finish"};

    // The events: every name the sources raise (RaiseScriptEvent, RaiseScriptEventInt), found by plain search,
    // as a regular expression over every line is slow.
    std::set<std::string> events;
    // Without an error code, the directory iterator throws if sourceRoot/space cannot be read.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(sourceRoot) / "space")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp")
            continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char* call : {"Event(\"On", "EventInt(\"On"}) {
            // "Event(\"On" has 9 characters, so skip is 7, which lands on the "O"; a name only
            // counts when a closing quote follows it at once, so names built at run time are
            // dropped.
            const size_t skip = std::strlen(call) - 2; // to the name's first letter, "On"
            for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                size_t end = at + skip;
                while (end < text.size() && IsNameChar(text[end]))
                    ++end;
                if (end < text.size() && text[end] == '"')
                    events.insert(text.substr(at + skip, end - at - skip));
            }
        }
    }
    needs.Events.assign(events.begin(), events.end());

    // The functions: the globals the registration puts into a state that has nothing else.
    std::unique_ptr<lua_State, void (*)(lua_State*)> state(luaL_newstate(), lua_close);
    LevelScript::RegisterFunctions(state.get());
    std::set<std::string> functions;
    // lua_next leaves the key for the next step, so only the value is popped; the key is read only
    // when it is a string, so lua_tostring does not change it.
    for (lua_pushnil(state.get()); lua_next(state.get(), LUA_GLOBALSINDEX) != 0; lua_pop(state.get(), 1))
        if (lua_type(state.get(), -2) == LUA_TSTRING && lua_isfunction(state.get(), -1))
            functions.insert(lua_tostring(state.get(), -2));
    needs.Functions.assign(functions.begin(), functions.end());
    return needs;
}

std::vector<std::string> CheckCampaignCoverage(const SCampaignNeeds& needs)
{
    // A state opened here is closed again, so that a program started later in the process opens its own.
    const bool ownState = !LuaConfig::gState;
    if (ownState)
        LuaConfig::Init();
    SCoverage coverage(needs);
    // The English strings must be loaded before any Translated lookup in the levels below.
    if (!Exists("language/english.txt"))
        coverage.Problem("file language/english.txt: missing");
    else
        LoadStrings("language/english.txt");
    std::vector<std::string> levels;
    if (!LoadToLUA("level_list.lua", "LevelList", false)) {
        coverage.Problem("file level_list.lua: does not load");
    } else {
        LuaConfig cfg;
        if (cfg.Open("LevelList"))
            for (int i = 1; i <= cfg.GetLength(); ++i) {
                // An entry is either a plain string or a table with a Name; an entry that is
                // neither is skipped.
                std::string name = cfg.GetStringAt(i, "");
                if (name.empty()) {
                    cfg.OpenIndex(i);
                    name = cfg.GetString("Name", "");
                    cfg.Close();
                }
                if (!name.empty())
                    levels.push_back(name);
            }
    }
    // The run still goes on to Finish, so every need is then also reported as unused.
    if (levels.empty())
        coverage.Problem("level_list.lua: no levels");
    for (const std::string& level : levels)
        coverage.Level(level, true);
    // After the whole list, so that a list level a script also changes to gets its list-level
    // checks.
    coverage.SideLevels();
    std::vector<std::string> problems = coverage.Finish();
    if (ownState)
        LuaConfig::Shutdown();
    return problems;
}

}  // namespace GameDataTest
