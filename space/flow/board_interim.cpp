// Interim: replaced when the level rules land. Smallest bodies of the level rules, level list, profiles,
// level script and menus that start-up and the board call.
#include "space/flow/board_interim.h"

#include "framework/app/kit_app_base.h"
#include "space/flow/dialog_inputs.h"
#include "space/foundation/file_io.h"

namespace Game {

float GetDifficultyFactor()
{
    return 0.6f + 0.4f * static_cast<float>(gContext.Difficulty) / 9.0f;
}

bool LoadNextLevel(const std::string& name)
{
    if (name.empty())
        return false;
    return IO::OpenFile(("levels/" + name + ".ld").c_str()) != nullptr;
}

void StartLevel(bool) {}
void UnloadLevel() {}
void Tick() {}

}  // namespace Game

namespace LevelList {
void Load(const char*) {}
void SetSingleLevel(const std::string&) {}
}  // namespace LevelList

namespace PlayerProfile {
void Load(const std::string&) {}
void Shutdown() {}
}  // namespace PlayerProfile

namespace LevelScript {
void RegisterApi() {}
void CloseState() {}
void CallEvent(const char*) {}
}  // namespace LevelScript

namespace Menus {

namespace {
// A framework dialog that names the menu it stands for.
void OpenNamed(Kit::KitAppBase& app, int id, const char* name)
{
    app.DoDialog(id, false, name, "", "", 0);
}
}  // namespace

void OpenMainMenu(Kit::KitAppBase& app) { OpenNamed(app, kMainMenuId, "Main menu"); }
void OpenLevelSelect(Kit::KitAppBase& app) { OpenNamed(app, kLevelSelectId, "Level select"); }
void OpenOptions(Kit::KitAppBase& app) { OpenNamed(app, kOptionsId, "Options"); }

}  // namespace Menus
