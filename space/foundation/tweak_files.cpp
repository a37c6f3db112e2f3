// Tweak files: loading tweaks.lua, user_tweaks.lua and level_shot_tweaks.lua into the registered values.
#include "space/foundation/tweak_files.h"

#include "space/foundation/base/error_report.h"
#include "space/foundation/file_io.h"
#include "space/foundation/localize.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/tweak_value.h"

namespace Tweak {
std::atomic<bool> gLevelShotMode{false};
bool (*gDisplayIs3D)() = nullptr;
}  // namespace Tweak

bool gForceHighLOD = false;

void RegisterFoundationTweaks()
{
    // RegisterTweak returns the value passed in even when the key was already taken, so setting
    // Group here needs no check; "Language" gets no group and lands under the empty group name.
    RegisterTweak("ForceHighLOD", Tweak::CreateTweakValue(&gForceHighLOD), TweakRegistry())->Group = "LOD";
    RegisterTweak("Language", Tweak::CreateTweakValue(&gLanguage), TweakRegistry());
}

void LoadTweaks()
{
    ConfigLock lock;
    // Restoring first means a key deleted from user_tweaks.lua falls back to its compiled default
    // instead of keeping the value from the previous load.
    RestoreTweakDefaults();
    LoadTweakFile("tweaks.lua");
    LoadTweakFile("user_tweaks.lua");
    if (Tweak::gLevelShotMode.load())
        LoadTweakFile("level_shot_tweaks.lua");
}

void LoadTweakFile(const char* path)
{
    ConfigLock lock;
    SErrorContext context("loading tweaks from '%s'", path);
    {
        // The file is opened only to test that it exists, and the braces close it again before the
        // Lua loader opens it.
        Stream::StreamPtr probe(IO::OpenFile(path));
        if (!probe)
            return;
    }
    if (!LoadToLUA(path, "", false))
        return;
    LuaConfig config;
    LoadTweaksFromLua(config);
}

void LoadTweaksFromLua(LuaConfig& config)
{
    ConfigLock lock;
    config.Open("Tweaks");
    for (auto& [key, value] : TweakRegistry()) {
        config.OpenString(key);
        // Values that are not tweak values are skipped, but their key is still opened and closed
        // so that the cursor stays balanced.
        if (auto* tweak = dynamic_cast<Tweak::ITweakValue*>(value))
            tweak->ReadFromLua(config);
        config.Close();
    }
    config.Close();
}

bool IsHighLOD()
{
    ConfigLock lock;
    return (Tweak::gDisplayIs3D && Tweak::gDisplayIs3D()) || gForceHighLOD;
}
