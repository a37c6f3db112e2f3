// Interim: replaced when the in-game dialogs land. Plain layout dialogs whose buttons end them with the
// control names the board's commands expect.
#include "space/flow/dialog_interim.h"

#include <algorithm>

#include "framework/app/kit_app_base.h"
#include "space/ui/simple_layout.h"
#include "space/ui/ui_layout.h"

namespace InterimDialogs {

namespace {

// Pixels: the dialog's width, a button's size and the rows of the stack.
constexpr int kWidth = 360;
// A button is narrower than the 360-pixel panel. Rows are kRowStep apart, so 40-pixel buttons
// leave a 10-pixel gap between them, and the first row starts below the title band.
constexpr int kButtonWidth = 240;
constexpr int kButtonHeight = 40;
constexpr int kTitleHeight = 60;
constexpr int kRowStep = 50;

// A dark panel, the title at its top and the buttons stacked under it, each labelled with its name.
std::string LayoutText(const std::string& title, const std::vector<std::string>& controls)
{
    // The panel grows with the button count plus a 10-pixel bottom margin: two controls give 60 +
    // 2 * 50 + 10 = 170 pixels.
    const int height = kTitleHeight + static_cast<int>(controls.size()) * kRowStep + 10;
    std::string text = "<panel width=\"" + std::to_string(kWidth) + "\" height=\"" + std::to_string(height) +
                       "\" fill=\"true\" fillcolor=\"e0101828\">\n"
                       "  <text id=\"title\" p8=\"$:8 0;16\" width=\"" +
                       std::to_string(kWidth - 20) + "\" height=\"30\" align=\"8\" color=\"ffffffff\">" + title +
                       "</text>\n";
    // Each button's id and label are its control name, and endmodal makes a press end the dialog.
    // The i-th button sits at y = 60 + i * 50, so the third one is at 160.
    for (size_t i = 0; i < controls.size(); ++i) {
        text += "  <button id=\"" + controls[i] + "\" p8=\"$:8 0;" +
                std::to_string(kTitleHeight + static_cast<int>(i) * kRowStep) + "\" width=\"" +
                std::to_string(kButtonWidth) + "\" height=\"" + std::to_string(kButtonHeight) + "\" label=\"" +
                controls[i] + "\" endmodal=\"true\"/>\n";
    }
    return text + "</panel>\n";
}

CInterimDialog* Open(Kit::KitAppBase& app, int id, const std::string& title, const std::vector<std::string>& controls,
                     const Game::SLevelResult& result, void* userData, DialogResultCallback callback)
{
    // The user data and result callback are set before AddDialog, so the dialog already carries
    // them when the application takes it.
    auto* dialog = new CInterimDialog(id, title, controls, result);
    dialog->mUserData = userData;
    dialog->mResultCallback = callback;
    app.AddDialog(dialog);
    return dialog;
}

}  // namespace

CInterimDialog::CInterimDialog(int dialogId, const std::string& title, const std::vector<std::string>& controls,
                               const Game::SLevelResult& result)
    : CCustomDialog(dialogId), mTitle(title), mResult(result)
{
    // The layout is loaded with this dialog as its owner, and OnLayoutLoaded runs only once
    // mLayout holds it.
    mCentered = true;
    mLayout = UI::LoadLayout(LayoutText(title, controls).c_str(), &UI::gKitLayoutHelper, this);
    OnLayoutLoaded();
}

CInterimDialog* OpenLevelFailed(Kit::KitAppBase& app, const Game::SLevelResult& result, void* userData,
                                DialogResultCallback callback)
{
    // The failed dialog offers a restart or a return to the menu. It shares kLevelEndId with the
    // medal, record and level-end dialogs.
    return Open(app, kLevelEndId, "Level failed", {"restart_level", "main_menu"}, result, userData, callback);
}

CInterimDialog* OpenMedal(Kit::KitAppBase& app, const Game::SLevelResult& result, void* userData,
                          DialogResultCallback callback)
{
    // The title shows the medal number itself; for example, result.Medal 2 gives "Medal 2". The
    // single ok button ends the dialog.
    return Open(app, kLevelEndId, "Medal " + std::to_string(result.Medal), {"ok"}, result, userData, callback);
}

CInterimDialog* OpenCongratulations(Kit::KitAppBase& app, const Game::SLevelResult& result, void* userData,
                                    DialogResultCallback callback)
{
    return Open(app, kLevelEndId, "New record", {"ok"}, result, userData, callback);
}

CInterimDialog* OpenGameComplete(Kit::KitAppBase& app, const Game::SLevelResult& result, void* userData,
                                 DialogResultCallback callback)
{
    // Only the game-complete dialog uses kGameCompleteId.
    return Open(app, kGameCompleteId, "Game complete", {"ok"}, result, userData, callback);
}

CInterimDialog* OpenLevelEnd(Kit::KitAppBase& app, const Game::SLevelResult& result, void* userData,
                             DialogResultCallback callback)
{
    // The three exits run from the top in this order: next level, restart, main menu.
    return Open(app, kLevelEndId, "Level complete", {"next_level", "restart_level", "main_menu"}, result, userData,
                callback);
}

}  // namespace InterimDialogs
