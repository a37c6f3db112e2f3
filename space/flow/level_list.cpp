// The level list: level_list.lua into gLevelList.
#include "space/flow/level_list.h"

#include "space/foundation/base/error_report.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/localize.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/tweak_value.h"

// Reads the level list file, under the configuration lock, into gLevelList. Each entry is either a
// plain name or a table with Name and the two flags. The title is looked up from the name as
// written, and only then is the name lower-cased. A non-empty StartupLevel is put first,
// unchanged, and the whole list is replaced in one move.
std::vector<SLevelListEntry> gLevelList;

namespace LevelList {

std::string gStartupLevel;

void RegisterTweaks()
{
    RegisterTweak("StartupLevel", Tweak::CreateTweakValue(&gStartupLevel), TweakRegistry());
}

bool Load(const char* path)
{
    ConfigLock lock;
    if (!LoadToLUA(path, "LevelList", false))
        return false;
    std::vector<SLevelListEntry> list;
    {
        LuaConfig config;
        config.Open("LevelList");
        const int count = config.GetLength();
        list.resize(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) {
            SLevelListEntry& l = list[static_cast<size_t>(i - 1)];
            config.OpenIndex(i);
            if (const char* text = config.ToText(nullptr)) {
                l.Name = text;
            } else if (config.IsTable()) {
                l.Name = config.GetString("Name", "");
                CHECK(l.Name.size());
                l.CustomGameplay = config.GetBool("CustomGameplay", false);
                l.NoMap = config.GetBool("NoMap", false);
            } else {
                // The entry stays with an empty name and, through TitleOf, an empty title.
                ReportError("Empty level name in the level list, entry %d", i);
            }
            config.Close();
            // The title comes before lower-casing, so the fallback keeps the case the file used.
            l.Title = TitleOf(l.Name, l.Name);
            l.Name = Kit::Lower(l.Name);
        }
        config.Close();
    }
    if (!gStartupLevel.empty())
        list.insert(list.begin(), SLevelListEntry{gStartupLevel, gStartupLevel, false, false});
    gLevelList = std::move(list);
    return !gLevelList.empty();
}

void SetSingleLevel(const std::string& name)
{
    gLevelList.assign(1, SLevelListEntry{name, "", false, false});
}

std::string TitleOf(const std::string& name, const std::string& fallback)
{
    // No level has an empty name (a list entry without one is reported when the list is read).
    if (name.empty())
        return fallback;
    // For example, "Nebula" becomes the key "$$LEVEL_NEBULA$$".
    const std::string key = Kit::Upper("$$LEVEL_" + name + "$$");
    // Localize hands a missing identifier's text back unchanged.
    const char* text = Localize(key.c_str());
    // The pointer comparison catches the unchanged text that Localize hands back for a missing
    // key.
    if (text == key.c_str() || *text == 0)
        return fallback;
    return text;
}

int GetCount()
{
    return static_cast<int>(gLevelList.size());
}

}  // namespace LevelList
