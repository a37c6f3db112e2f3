// The game's dialog ids, and for each layout a dialog (or the HUD) loads what its code asks of that layout.
#pragma once

#include <span>
#include <string_view>

// The application keeps at most one dialog per id: opening a dialog closes an open one of the same id
// without its result callback, so the dialogs that share an id replace each other.
enum EDialogId : int {
    EDI_NoDialog = -1,      // a layout drawn outside any dialog (the HUD's)
    EDI_Options = 9,        // in game and from the main menu
    EDI_LevelEnd = 10,      // the level-end chain (score, failed, medal, record) and the tutorial's end box
    EDI_ScriptMessage = 11, // the level script's message window
    EDI_MessageBox = 13,    // every message box
    EDI_LevelSelect = 14,
    EDI_MainMenu = 17,
    EDI_Credits = 19,
    EDI_QuestionMark = 20,
    EDI_GameComplete = 21,
    EDI_Help = 22,
};

namespace Dialogs {
// Reached only when a dialog's code asks its description for a name the description does not list: a call
// made while compiling, so the build stops there.
const char* NameMissingFromTheDescription();
}  // namespace Dialogs

// One layout file and what the code that loads it relies on. The layout check (tools/layoutdump) fails a layout
// that lacks any name listed here, and the data check checks each list's kind; the code finds its panels and
// controls through Name, which takes only a listed name.
struct SDialogDescription {
    EDialogId Id = EDI_NoDialog;
    const char* Layout = "";
    // Panels and controls the code finds, shows, hides or moves by name (beyond the lists below).
    std::span<const char* const> Finds = {};
    // Panels the code writes texts into: each a "text" element.
    std::span<const char* const> TextPanels = {};
    // Buttons whose names the result callback acts on: each ends the dialog (endmodal="true").
    std::span<const char* const> EndButtons = {};
    // Sliders the code reads: each wide enough for its thumb to travel.
    std::span<const char* const> Sliders = {};
    // The button a joystick press clicks ("joystick" set on it); empty: none.
    const char* JoystickButton = "";
    // A help screen: every button names a command of the board's dialog-result handler.
    bool HelpScreen = false;

    // The listed name equal to `name`; a name the description does not list stops the build.
    consteval const char* Name(std::string_view name) const
    {
        for (std::span<const char* const> list : {Finds, TextPanels, EndButtons, Sliders})
            for (const char* listed : list)
                if (name == listed)
                    return listed;
        return Dialogs::NameMissingFromTheDescription();
    }

    // Every name the code finds in the layout, once per list it is in.
    template <class TVisit>
    void ForEachName(TVisit&& visit) const
    {
        for (std::span<const char* const> list : {Finds, TextPanels, EndButtons, Sliders})
            for (const char* name : list)
                visit(name);
    }
};

namespace Dialogs {
namespace Names {
// The lists of the descriptions below, one set per layout.
inline constexpr const char* kOptionsFinds[] = {
    "fullscreen",   "3d_accel",     "custom_cursor",     "mouse_look",        "dralk",
    "game_buttons", "main_buttons", "game_menu_caption", "main_menu_caption", "speed_caption"};
inline constexpr const char* kOptionsTexts[] = {"goal_hint"};
inline constexpr const char* kOptionsEnds[] = {"continue_level", "restart_level", "ask_for_main_menu", "help", "ok"};
inline constexpr const char* kOptionsSliders[] = {"volume_slider", "sfx_slider", "speed_slider"};

inline constexpr const char* kLevelCompleteFinds[] = {
    "score_panel", "top_score_panel",  "time_panel",    "target_time_panel", "time_bonus_panel",
    "stars_panel", "star_combo_panel", "enemies_panel", "enemy_combo_panel", "main_menu"};
inline constexpr const char* kLevelCompleteTexts[] = {"name_lbl",   "score", "top_score",  "time",    "target_time",
                                                      "time_bonus", "stars", "star_combo", "enemies", "enemy_combo"};
inline constexpr const char* kLevelCompleteEnds[] = {"next_level", "restart_level"};
inline constexpr const char* kLevelFailedFinds[] = {"fill"};
inline constexpr const char* kText[] = {"text"};
inline constexpr const char* kTutorialCompleteEnds[] = {"next_level", "restart_level", "main_menu"};

inline constexpr const char* kAnnouncementFinds[] = {"bg"};
inline constexpr const char* kAnnouncementTexts[] = {"header", "line1", "line2"};
inline constexpr const char* kMedalFinds[] = {"bg", "medal_anchor"};
inline constexpr const char* kMedalTexts[] = {"header", "line1"};
inline constexpr const char* kOk[] = {"ok"};

inline constexpr const char* kMessage[] = {"message"};
inline constexpr const char* kOkCancel[] = {"ok", "cancel"};
inline constexpr const char* kOkReplaceCancel[] = {"ok", "replace", "cancel"};

// The high-score table's rows run from 0 to 9: the first and the last stand for all.
inline constexpr const char* kLevelSelectFinds[] = {
    "levels_list", "start",  "main_menu", "list_up", "list_down",     "highscores", "hs-line0", "hs-line9",
    "name_0",      "name_9", "score_0",   "score_9", "personal_best", "best_score", "best_time"};
inline constexpr const char* kLevelSelectSliders[] = {"diff"};
inline constexpr const char* kMainMenuFinds[] = {"profiles", "edit",   "play", "remove", "options",
                                                 "credits",  "buynow", "quit", "text",   "inv_char"};
inline constexpr const char* kCancel[] = {"cancel"};
inline constexpr const char* kQuestionMarkFinds[] = {"window", "continue_text", "image"};
inline constexpr const char* kHelpEnds[] = {"resume_game", "ingame_menu"};

inline constexpr const char* kScoreFinds[] = {"score_group"};
inline constexpr const char* kScoreTexts[] = {
    "score",   "timer", "status_text", "star_combo", "star_comment",  "kill_comment", "rocket_kill",
    "warning", "bonus", "goal_hint",   "level_name", "tutorial_hint", "progress_hint"};
}  // namespace Names

inline constexpr SDialogDescription kOptions{.Id = EDI_Options,
                                             .Layout = "options.xml",
                                             .Finds = Names::kOptionsFinds,
                                             .TextPanels = Names::kOptionsTexts,
                                             .EndButtons = Names::kOptionsEnds,
                                             .Sliders = Names::kOptionsSliders,
                                             .JoystickButton = "continue_level"};

inline constexpr SDialogDescription kLevelComplete{.Id = EDI_LevelEnd,
                                                   .Layout = "level_complete.xml",
                                                   .Finds = Names::kLevelCompleteFinds,
                                                   .TextPanels = Names::kLevelCompleteTexts,
                                                   .EndButtons = Names::kLevelCompleteEnds,
                                                   .JoystickButton = "next_level"};
inline constexpr SDialogDescription kLevelFailed{
    .Id = EDI_LevelEnd, .Layout = "level_failed.xml", .Finds = Names::kLevelFailedFinds, .TextPanels = Names::kText};
inline constexpr SDialogDescription kTutorialComplete{
    .Id = EDI_LevelEnd, .Layout = "tutorial_level_complete.xml", .EndButtons = Names::kTutorialCompleteEnds};
inline constexpr SDialogDescription kMedal{.Id = EDI_LevelEnd,
                                           .Layout = "medal.xml",
                                           .Finds = Names::kMedalFinds,
                                           .TextPanels = Names::kMedalTexts,
                                           .EndButtons = Names::kOk,
                                           .JoystickButton = "ok"};
inline constexpr SDialogDescription kCongratulations{.Id = EDI_LevelEnd,
                                                     .Layout = "congratulations.xml",
                                                     .Finds = Names::kAnnouncementFinds,
                                                     .TextPanels = Names::kAnnouncementTexts,
                                                     .EndButtons = Names::kOk,
                                                     .JoystickButton = "ok"};
inline constexpr SDialogDescription kGameComplete{.Id = EDI_GameComplete,
                                                  .Layout = "game_complete.xml",
                                                  .Finds = Names::kAnnouncementFinds,
                                                  .TextPanels = Names::kAnnouncementTexts,
                                                  .EndButtons = Names::kOk,
                                                  .JoystickButton = "ok"};

// The message boxes: a plain box, a yes/no question and the deleted-profile question.
inline constexpr SDialogDescription kMessageBox{
    .Id = EDI_MessageBox, .Layout = "messagebox.xml", .Finds = Names::kMessage, .EndButtons = Names::kOk};
inline constexpr SDialogDescription kQuestionBox{
    .Id = EDI_MessageBox, .Layout = "messagebox2.xml", .Finds = Names::kMessage, .EndButtons = Names::kOkCancel};
inline constexpr SDialogDescription kDeletedProfileBox{
    .Id = EDI_MessageBox, .Layout = "mm2_msgbox.xml", .EndButtons = Names::kOkReplaceCancel};

inline constexpr SDialogDescription kLevelSelect{.Id = EDI_LevelSelect,
                                                 .Layout = "level_select.xml",
                                                 .Finds = Names::kLevelSelectFinds,
                                                 .Sliders = Names::kLevelSelectSliders};
inline constexpr SDialogDescription kMainMenu{
    .Id = EDI_MainMenu, .Layout = "main_menu2.xml", .Finds = Names::kMainMenuFinds};
inline constexpr SDialogDescription kCredits{.Id = EDI_Credits, .Layout = "credits.xml", .EndButtons = Names::kCancel};
inline constexpr SDialogDescription kQuestionMark{.Id = EDI_QuestionMark,
                                                  .Layout = "question_mark.xml",
                                                  .Finds = Names::kQuestionMarkFinds,
                                                  .TextPanels = Names::kText};
// Help with a joystick, and with the mouse.
inline constexpr SDialogDescription kJoystickHelp{.Id = EDI_Help,
                                                  .Layout = "help.xml",
                                                  .EndButtons = Names::kHelpEnds,
                                                  .JoystickButton = "resume_game",
                                                  .HelpScreen = true};
inline constexpr SDialogDescription kMouseHelp{
    .Id = EDI_Help, .Layout = "mouse_help.xml", .EndButtons = Names::kHelpEnds, .HelpScreen = true};

// The HUD's two layouts: the score and messages, and the select-and-fire hint.
inline constexpr SDialogDescription kScore{
    .Layout = "score.xml", .Finds = Names::kScoreFinds, .TextPanels = Names::kScoreTexts};
inline constexpr SDialogDescription kSelAndFire{.Layout = "sel_and_fire.xml", .TextPanels = Names::kText};

// A set of descriptions that a check holds the data to: kAll, or a test's own.
using List = std::span<const SDialogDescription* const>;

// Every description, for the checks that read them all.
inline constexpr const SDialogDescription* kAll[] = {
    &kOptions,      &kLevelComplete, &kLevelFailed,  &kTutorialComplete,  &kMedal,       &kCongratulations,
    &kGameComplete, &kMessageBox,    &kQuestionBox,  &kDeletedProfileBox, &kLevelSelect, &kMainMenu,
    &kCredits,      &kQuestionMark,  &kJoystickHelp, &kMouseHelp,         &kScore,       &kSelAndFire};

}  // namespace Dialogs
