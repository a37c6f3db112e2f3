// Interim: replaced when the level-end dialogs land. The level-end dialogs the board opens, each a plain
// layout dialog with a title and one button per control name it can end with.
#pragma once

#include <string>
#include <vector>

#include "space/flow/game_context.h"
#include "space/foundation/math_helpers.h"
#include "space/ui/custom_widget.h"

namespace Kit {
class KitAppBase;
}

namespace InterimDialogs {

// Dialog numbers, one open dialog per number.
constexpr int kLevelEndId = 10;  // level end, level failed, medal and congratulations
constexpr int kGameCompleteId = 21;

// A dialog that shows its title and ends with the control name of the button pressed; it keeps the level
// result it was opened with, which the level-end chain hands on.
class CInterimDialog : public CCustomDialog {
public:
    CInterimDialog(int dialogId, const std::string& title, const std::vector<std::string>& controls,
                   const Game::SLevelResult& result);

    std::string mTitle;
    Game::SLevelResult mResult;
};

// Each opens its dialog through the application with the user data and result callback; the dialog is
// returned (owned by the application).
CInterimDialog* OpenLevelFailed(Kit::KitAppBase& app, const Game::SLevelResult& result, void* userData,
                                DialogResultCallback callback);
CInterimDialog* OpenMedal(Kit::KitAppBase& app, const Game::SLevelResult& result, void* userData,
                          DialogResultCallback callback);
CInterimDialog* OpenCongratulations(Kit::KitAppBase& app, const Game::SLevelResult& result, void* userData,
                                    DialogResultCallback callback);
CInterimDialog* OpenGameComplete(Kit::KitAppBase& app, const Game::SLevelResult& result, void* userData,
                                 DialogResultCallback callback);
CInterimDialog* OpenLevelEnd(Kit::KitAppBase& app, const Game::SLevelResult& result, void* userData,
                             DialogResultCallback callback);

}  // namespace InterimDialogs
