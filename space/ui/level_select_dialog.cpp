// The level select: level rows with their locks and medals, score table, speed slider and level start.
#include "space/ui/level_select_dialog.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/widgets/list_widget.h"
#include "space/flow/game_shell.h"
#include "space/flow/game_context.h"
#include "space/flow/level_list.h"
#include "space/flow/level_load.h"
#include "space/flow/player_profile.h"
#include "space/foundation/file_io.h"
#include "space/foundation/math_helpers.h"
#include "space/foundation/tweak_value.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_slider.h"
#include "space/ui/simple_layout.h"
#include "space/ui/speed_choice.h"
#include "space/world/animation.h"
#include "space/world/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Runs the level-select screen, with its tweak values, its unlock state and the dialog's methods.
// When the list control is created, mLevelRows is built from gLevelList and the active profile.
// Resize then restores the stored selection and scroll position, and later selection changes go
// through SelectRow and RefreshSelection, which move the scroll target and refresh the score
// table, start button and map picture. Update eases mScrollPos toward mScrollTarget each update,
// so scrolling is animated. EndDialog writes the selection, scroll target and speed back to the
// profile and saves it before the dialog finishes, and Draw layers the backdrop, list box,
// controls, locked-row backings, selection bar, medals and map picture.
float gLevelSelectSPosSpeed = 50.0f;
bool gLevelSelectAllowMapImage = false;
std::string gLevelSelectEmptyBest = "-";
int gLevelSelectAdditiveHeight = 5;
int gLevelSelectMedalOffset = 0;
int gLevelSelectBorderOffset = 0;
std::string gLevelSelectListBoxImage = "dialog_no_title";
std::string gLevelSelectBackGroundImage;

bool gAllLevelsUnlocked = false;
std::array<unsigned char, 6> gUnlockCodeBuffer = {};

namespace {

// The typed code and the marker file that unlock every level.
constexpr char kUnlockCode[] = "KTWZUD";
constexpr char kUnlockFile[] = "ktwzud";

// Key codes KeyDown compares against; letter keys are matched separately as 'A' to 'Z', and none
// of these codes falls in that range.
constexpr int kKeyEnter = 13;
constexpr int kSelectKeyEscape = 27;
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;

// Rows of the score table the layout offers.
constexpr int kScoreRows = 10;
// The longest name the score table shows whole, in bytes. The game writes names of at most 15 typed letters
// and a "_n"; a profile edited by hand may hold one of megabytes, and measuring every cut of it would take
// hours. A longer name is always cut, and only within its first this many bytes, so that fitting a name costs
// a few hundred measures of at most this many bytes whatever its length.
constexpr size_t kLongestShownNameBytes = 256;

// Text, selected text and highlight colour of unlocked rows.
const Kit::Color kSelectWhite(255, 255, 255, 255);
// Text colour of locked rows, drawn over kLockedBacking so it stays readable.
const Kit::Color kBlack(0, 0, 0, 255);
// The backing of a locked row, light enough that its black name reads at better than 6:1 (relative
// luminance 0.25), and the gap left between two such backings and before the medal column (pixels).
const Kit::Color kLockedBacking(120, 140, 165, 255);
constexpr int kLockedBackingGap = 2;
// The selection bar's rim and glow lie within this many pixels of its edge.
constexpr int kSelectionRim = 4;
// Practically invisible: the dialog draws its own selection bar.
const Kit::Color kSelectNearlyClear(255, 255, 255, 1);
// Score-table colour of entries whose name equals the active profile's name. Any other profile
// with the same name gets it too, because only the name is compared.
constexpr uint32_t kOwnScoreColor = 0xFFFFFFFFu;
constexpr uint32_t kOtherScoreColor = 0xD0A0A0A0u;

}  // namespace

// Each tweak global is registered under its own name in the shared registry. Only the scroll speed
// and the background image get the "MainMenu2" group set here.
void RegisterLevelSelectTweaks()
{
    TweakMap& registry = TweakRegistry();
    RegisterTweak("LevelSelectSPosSpeed", Tweak::CreateTweakValue(&gLevelSelectSPosSpeed), registry)->Group =
        "MainMenu2";
    RegisterTweak("LevelSelectAllowMapImage", Tweak::CreateTweakValue(&gLevelSelectAllowMapImage), registry);
    RegisterTweak("LevelSelectEmptyBest", Tweak::CreateTweakValue(&gLevelSelectEmptyBest), registry);
    RegisterTweak("LevelSelectAdditiveHeight", Tweak::CreateTweakValue(&gLevelSelectAdditiveHeight), registry);
    RegisterTweak("LevelSelectMedalOffset", Tweak::CreateTweakValue(&gLevelSelectMedalOffset), registry);
    RegisterTweak("LevelSelectBorderOffset", Tweak::CreateTweakValue(&gLevelSelectBorderOffset), registry);
    RegisterTweak("LevelSelectListBoxImage", Tweak::CreateTweakValue(&gLevelSelectListBoxImage), registry);
    RegisterTweak("LevelSelectBackGroundImage", Tweak::CreateTweakValue(&gLevelSelectBackGroundImage), registry)
        ->Group = "MainMenu2";
}

// The images and the centred flag are set before the layout is loaded. The medal animation is
// looked up afterwards, and when it is null Draw shows no medals.
CLevelSelectDialog::CLevelSelectDialog() : CMainDialog(EDI_LevelSelect)
{
    mListBoxImage.reset(FrontEnd::LoadOwnedImage(gLevelSelectListBoxImage));
    mSelectionImage.reset(FrontEnd::LoadOwnedImage("main_menu2_sel"));
    mCentered = true;
    LoadLayout(Dialogs::kLevelSelect.Layout);
    mMedalAnimation = Animation::GetAniDef("medals_small");
}

// With the map tweak on, this drops the picture through SetMapImage. With the tweak off the call
// returns at once, and the unique_ptr member still releases any picture.
CLevelSelectDialog::~CLevelSelectDialog()
{
    SetMapImage("");
}

PlayerProfile::SUser* CLevelSelectDialog::ActiveProfile()
{
    const PlayerProfile::SUserRef ref = PlayerProfile::GetUser(PlayerProfile::LastActive);
    return ref.IsValid ? ref.User : nullptr;
}

Kit::ListWidget* CLevelSelectDialog::LevelList()
{
    // Null when the layout has no such control or it is not a list; every caller checks for that.
    return dynamic_cast<Kit::ListWidget*>(FindControl(Dialogs::kLevelSelect.Name("levels_list")));
}

CSlider* CLevelSelectDialog::SpeedSlider()
{
    return dynamic_cast<CSlider*>(FindControl(Dialogs::kLevelSelect.Name("diff")));
}

// A row outside mLevelRows is never startable, even while every level is unlocked.
bool CLevelSelectDialog::IsStartable(int row) const
{
    return row >= 0 && row < static_cast<int>(mLevelRows.size()) && (mLevelRows[row].Unlocked || gAllLevelsUnlocked);
}

// The 8 pixels are the 4-pixel margins at the list's top and bottom where it draws no rows. For
// example, a height of 408 with 40-pixel rows gives 10.0 rows. A row height of 0 gives 0, which
// callers treat as "no list to scroll".
float CLevelSelectDialog::RowsInView(Kit::ListWidget* list) const
{
    const int rowHeight = FrontEnd::RowHeight(list);
    return rowHeight > 0 ? static_cast<float>(list->mHeight - 8) / static_cast<float>(rowHeight) : 0.0f;
}

void CLevelSelectDialog::OnLayoutLoaded()
{
    // The marker file only sets the flag; its contents are never read. Whether it is there is an outside
    // input, so a demo replays what the recording saw.
    if (gAllLevelsUnlocked)
        return;
    // Only whether the file opens matters.
    bool present = IO::OpenFile(kUnlockFile) != nullptr;
    Game::Shell().KeepForDemo(present);
    if (present)
        gAllLevelsUnlocked = true;
}

void CLevelSelectDialog::OnControlCreated(const std::string& name, Kit::Widget* control)
{
    // Locked rows get near-invisible list colours so the dialog's own selection bar and backing
    // show instead.
    if (name == "levels_list") {
        auto* list = dynamic_cast<Kit::ListWidget*>(control);
        if (!list)
            return;
        list->SetColor(Kit::ListWidget::COLOR_BKG, kSelectNearlyClear);
        list->SetColor(Kit::ListWidget::COLOR_TEXT, kSelectWhite);
        list->SetColor(Kit::ListWidget::COLOR_SELECT_TEXT, kSelectWhite);
        list->SetColor(Kit::ListWidget::COLOR_HILITE, kSelectWhite);
        list->SetColor(Kit::ListWidget::COLOR_SELECT, kSelectNearlyClear);
        list->mHasTransparencies = true;
        list->mDrawOutline = false;
        // Without an active profile the list is that of a new player: only the first level is open.
        const PlayerProfile::SUser* profile = ActiveProfile();
        if (!profile)
            REPORT_FAILED_CHECK("valid_prof->IsValid");
        // A level is unlocked when it or the level before it has a record, and the first row is
        // always open because this starts true. For example, with records for levels 1 and 2, rows
        // 1 to 3 are open and row 4 is locked. Without a profile no row has a record, so only row
        // 1 opens.
        bool previousHasRecord = true;
        mLevelRows.clear();
        for (const SLevelListEntry& entry : gLevelList) {
            const bool hasRecord = profile && profile->Levels.count(entry.Name) != 0;
            mLevelRows.push_back({entry.Name, hasRecord || previousHasRecord});
            previousHasRecord = hasRecord;
        }
        for (size_t i = 0; i < mLevelRows.size(); ++i) {
            // Rows are numbered from 1. gLevelList[i] lines up with mLevelRows[i] because the rows
            // were just built from it.
            list->AddLine(std::to_string(i + 1) + ". " + gLevelList[i].Title, false);
            if (!mLevelRows[i].Unlocked)
                list->SetLineColor(static_cast<int>(i), kBlack);
        }
        // Row 0 stays selected until Resize restores the stored selection.
        if (!mLevelRows.empty())
            list->mSelectIdx = 0;
    } else if (name == "diff") {
        auto* slider = dynamic_cast<CSlider*>(control);
        if (!slider)
            return;
        // Difficulty d maps to step d + 1, clamped to steps 1 to 10. A stored -5 gives step 1 and
        // a stored 20 gives step 10. Without a profile, mSliderStep stays -1 and the slider keeps
        // its own step.
        slider->mSteps = kSpeedSteps;
        if (const PlayerProfile::SUser* profile = ActiveProfile()) {
            mSliderStep = std::clamp(profile->Difficulty + 1, 1, kSpeedSteps - 1);
            slider->SetStep(mSliderStep);
        }
    }
}

void CLevelSelectDialog::Resize(int x, int y, int width, int height)
{
    CMainDialog::Resize(x, y, width, height);
    Kit::ListWidget* list = LevelList();
    if (!list)
        return;
    // The application sizes a dialog twice when it adds it: the rows grow only once.
    if (!mRowHeightAdded) {
        list->mItemHeight = FrontEnd::RowHeight(list) + gLevelSelectAdditiveHeight;
        mRowHeightAdded = true;
    }
    const int lines = list->GetLineCount();
    const int rowHeight = FrontEnd::RowHeight(list);
    const float inView = RowsInView(list);
    const PlayerProfile::SUser* profile = ActiveProfile();
    // The stored selection is found by level name. An unknown name falls back to row 0, and the
    // result is clamped to the lines present.
    int selected = 0;
    if (profile) {
        for (size_t i = 0; i < mLevelRows.size(); ++i) {
            if (mLevelRows[i].Name == profile->LastSelected) {
                selected = static_cast<int>(i);
                break;
            }
        }
    }
    selected = std::clamp(selected, 0, std::max(lines - 1, 0));
    float scroll = 0.0f;
    // ScrollPos holds hundredths of a row. It is first clamped to 0 to (lines - inView), then
    // pulled so the selected row is in view. Example: 20 lines, 8 in view, stored 1500, selected
    // row 3: 15 is clamped to 12, max(12, -4) stays 12, and min(12, 3) gives 3, so row 3 sits at
    // the top.
    if (profile && rowHeight > 0) {
        scroll = static_cast<float>(profile->ScrollPos) / 100.0f;
        scroll = std::max(std::min(scroll, static_cast<float>(lines) - inView), 0.0f);
        // A stored position that would hide the selected row is corrected to show it.
        scroll = std::max(scroll, static_cast<float>(selected) - inView + 1.0f);
        scroll = std::min(scroll, static_cast<float>(selected));
    }
    // Both are set so that opening the screen does not animate a scroll.
    mScrollPos = mScrollTarget = scroll;
    if (lines > 0)
        list->mSelectIdx = selected;
    RefreshSelection();
    list->ScrollPosition(0, scroll);
    ShowHighScores(list);
}

void CLevelSelectDialog::Update()
{
    CMainDialog::Update();
    // Moves at most speed / 100 rows per update, so the default of 50 gives half a row per update.
    mScrollPos = Approach(mScrollPos, mScrollTarget, gLevelSelectSPosSpeed * 0.01f);
    if (Kit::ListWidget* list = LevelList())
        list->ScrollPosition(0, mScrollPos);
}

// Returns false with no list, a zero row height or no lines. Otherwise it clamps the row and moves
// the scroll target only when the row is out of view. Example: position 5, 8 rows in view, row 14:
// 5 + 8 <= 14, so the target is 7 and rows 7 to 14 show. RefreshSelection is left to the caller.
bool CLevelSelectDialog::SelectRow(int row)
{
    Kit::ListWidget* list = LevelList();
    if (!list)
        return false;
    const int lines = list->GetLineCount();
    if (FrontEnd::RowHeight(list) <= 0 || lines < 1)
        return false;
    row = std::clamp(row, 0, lines - 1);
    const double position = list->mPosition;
    const float inView = RowsInView(list);
    if (row < position)
        mScrollTarget = static_cast<float>(row);
    else if (position + inView <= row)
        mScrollTarget = static_cast<float>(row) - inView + 1.0f;
    // A list that fits whole always scrolls back to the top.
    if (lines <= inView)
        mScrollTarget = 0.0f;
    list->mSelectIdx = row;
    ShowHighScores(list);
    return true;
}

// Colours the selected text black for a locked row. It hides both score panels for levels with
// custom gameplay and shows the start panel only when the row can be started. The map picture is
// named after the level unless the level has NoMap. With no valid row, the panels are hidden and
// the map is cleared.
void CLevelSelectDialog::RefreshSelection()
{
    Kit::ListWidget* list = LevelList();
    const int selected = list ? list->mSelectIdx : -1;
    const bool hasRow = selected >= 0 && selected < static_cast<int>(mLevelRows.size()) &&
                        selected < static_cast<int>(gLevelList.size());
    if (hasRow)
        list->SetColor(Kit::ListWidget::COLOR_SELECT_TEXT, mLevelRows[selected].Unlocked ? kSelectWhite : kBlack);
    if (mLayout) {
        const bool scores = hasRow && !gLevelList[selected].CustomGameplay;
        for (const char* id : {"highscores", "personal_best"}) {
            if (UI::IPanel* panel = mLayout->FindPanel(id))
                panel->SetVisible(scores);
        }
        if (UI::IPanel* start = mLayout->FindPanel(Dialogs::kLevelSelect.Name("start")); start && hasRow)
            start->SetVisible(IsStartable(selected));
    }
    SetMapImage(hasRow && !gLevelList[selected].NoMap ? mLevelRows[selected].Name : std::string());
    UpdateLayout();
}

// With the tweak off nothing is ever loaded, so Draw shows no map. Asking for the name already
// shown skips the reload, and the empty name leaves no picture.
void CLevelSelectDialog::SetMapImage(const std::string& levelName)
{
    if (!gLevelSelectAllowMapImage || levelName == mMapImageName)
        return;
    mMapImage.reset();
    if (!levelName.empty())
        mMapImage.reset(FrontEnd::LoadOwnedImage("levels/" + levelName));
    mMapImageName = levelName;
}

bool CLevelSelectDialog::SetIndexedPanelText(const char* prefix, int index, const std::string& text)
{
    // snprintf cuts the id to 63 bytes.
    char id[64];
    std::snprintf(id, sizeof id, "%s_%d", prefix, index);
    UI::IPanel* panel = mLayout ? mLayout->FindPanel(id) : nullptr;
    if (!panel)
        return false;
    panel->SetText(text);
    return true;
}

// Minutes have no upper bound and at least two digits. Example: 754321 gives 125 minutes, 4321 /
// 100 % 60 = 43 seconds and 21 hundredths, so "125:43.21". A negative time shows the empty-best
// text.
std::string CLevelSelectDialog::FormatBestTime(int hundredths)
{
    if (hundredths < 0)
        return gLevelSelectEmptyBest;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

// Names of at most 4 bytes are returned as they are. Otherwise the cut length runs down from size
// - 3 (or 253 for long names) until the cut plus "..." fits and does not end in a blank. Keeping 2
// bytes is accepted whatever its width. Example: a 9-byte name first tries 6 bytes plus "...".
std::string CLevelSelectDialog::FitName(const std::string& name, int font, int width)
{
    UI::ILayoutHelper& helper = UI::gKitLayoutHelper;
    const bool shownWhole = name.size() <= kLongestShownNameBytes;
    if (name.size() <= 4 || (shownWhole && helper.GetTextWidth(font, name) <= width))
        return name;
    // Cut before a blank would leave "Bob ..." looking like two words: such cuts are passed over.
    for (size_t kept = std::min(name.size(), kLongestShownNameBytes) - 3; kept >= 2; --kept) {
        std::string text = name.substr(0, kept) + "...";
        if (kept == 2 || (helper.GetTextWidth(font, text) <= width && name[kept - 1] != ' '))
            return text;
    }
    return name;
}

// First blanks every "name_i" and "score_i" panel, counting the existing ones from 0 up to the
// first gap. The shown rows are the fewer of that count and the table's entries. Personal bests
// start as the empty-best text and are filled only from the active profile's record of the
// selected level.
void CLevelSelectDialog::ShowHighScores(Kit::ListWidget* list)
{
    int columnRows = 0;
    for (const char* prefix : {"name", "score"}) {
        int i = 0;
        while (SetIndexedPanelText(prefix, i, ""))
            ++i;
        columnRows = std::max(columnRows, i);
    }
    UI::IPanel* bestScore = mLayout ? mLayout->FindPanel(Dialogs::kLevelSelect.Name("best_score")) : nullptr;
    UI::IPanel* bestTime = mLayout ? mLayout->FindPanel(Dialogs::kLevelSelect.Name("best_time")) : nullptr;
    for (UI::IPanel* panel : {bestScore, bestTime}) {
        if (panel)
            panel->SetText(gLevelSelectEmptyBest);
    }
    if (!mLayout || !list) {
        UpdateLayout();
        return;
    }
    const int selected = list->mSelectIdx;
    const bool hasRow = selected >= 0 && selected < static_cast<int>(mLevelRows.size());
    const std::string level = hasRow ? mLevelRows[selected].Name : std::string();
    const std::vector<PlayerProfile::SHiscore> table = hasRow ? PlayerProfile::GetScoreHiscores(level)
                                                              : std::vector<PlayerProfile::SHiscore>();
    const int shown = std::min(static_cast<int>(table.size()), columnRows);
    const PlayerProfile::SUser* profile = ActiveProfile();
    const int font = UI::gKitLayoutHelper.GetFontIndex("header");
    // The width of "name_0" limits every name. Without that panel the width is 0, and names longer
    // than 4 bytes shrink to 2 bytes plus "...".
    UI::IPanel* firstName = mLayout->FindPanel(Dialogs::kLevelSelect.Name("name_0"));
    const int nameWidth = firstName ? firstName->GetSize().width : 0;
    for (int i = 0; i < kScoreRows; ++i) {
        // Each of the kScoreRows "hs-line" panels shows only for rows that hold an entry.
        if (UI::IPanel* line = mLayout->FindPanel("hs-line" + std::to_string(i)))
            line->SetVisible(i < shown);
        if (i >= shown)
            continue;
        const PlayerProfile::SHiscore& entry = table[i];
        SetIndexedPanelText("name", i, FitName(entry.Name, font, nameWidth));
        SetIndexedPanelText("score", i, FormatThousands(entry.Score));
        const uint32_t color = profile && entry.Name == profile->Name ? kOwnScoreColor : kOtherScoreColor;
        for (const char* prefix : {"name_", "score_"}) {
            if (UI::IPanel* panel = mLayout->FindPanel(prefix + std::to_string(i)))
                panel->SetColor(color);
        }
    }
    if (profile && hasRow) {
        auto record = profile->Levels.find(level);
        if (record != profile->Levels.end()) {
            if (bestScore)
                bestScore->SetText(FormatThousands(record->second.Score));
            if (bestTime)
                bestTime->SetText(FormatBestTime(record->second.Time));
        }
    }
    UpdateLayout();
}

void CLevelSelectDialog::KeyDown(int keyCode)
{
    // A key that ends or prevents the screen saver does nothing else.
    const bool wasIdle = mIdleTicks >= MainMenuIdleLimit();
    ResetIdle();
    if (wasIdle)
        return;
    if (keyCode == kSelectKeyEscape) {
        EndDialog("");
        Game::Shell().OpenMainMenu();
        return;
    }
    Kit::ListWidget* list = LevelList();
    if (!list)
        return;
    const int rowHeight = FrontEnd::RowHeight(list);
    // A page is ceil(rows in view) - 1. For example, 8.4 rows in view give a page of 8 rows.
    const int page = rowHeight > 0 ? static_cast<int>(std::ceil(RowsInView(list))) - 1 : 0;
    // Each letter shifts into the six-letter ring, oldest out. A match toggles the unlock, plays a
    // sound and refreshes the start button. The letter then reaches the switch's default and
    // returns.
    if (keyCode >= 'A' && keyCode <= 'Z') {
        std::rotate(gUnlockCodeBuffer.begin(), gUnlockCodeBuffer.begin() + 1, gUnlockCodeBuffer.end());
        gUnlockCodeBuffer.back() = static_cast<unsigned char>(keyCode);
        if (std::equal(gUnlockCodeBuffer.begin(), gUnlockCodeBuffer.end(), kUnlockCode)) {
            gAllLevelsUnlocked = !gAllLevelsUnlocked;
            Sound::Play("creeper_coll1", 0, false);
            RefreshSelection();
        }
    }
    const int selected = list->mSelectIdx;
    int target = 0;
    switch (keyCode) {
    // Enter on a row that can't be started does nothing.
    case kKeyEnter:
        if (IsStartable(selected))
            OnButton("start", true);
        return;
    case kKeyPageUp: target = selected - page; break;
    case kKeyPageDown: target = selected + page; break;
    case kKeyEnd: target = list->GetLineCount() - 1; break;
    case kKeyHome: target = 0; break;
    case kKeyUp: target = selected - 1; break;
    case kKeyDown: target = selected + 1; break;
    default: return;
    }
    SelectRow(target);
    RefreshSelection();
}

// The wheel delta is taken in rows, and a positive delta scrolls up. The target is clamped to the
// scrollable range, nothing moves when the list fits, and the selection is left as it is.
void CLevelSelectDialog::MouseWheel(int delta)
{
    ResetIdle();
    Kit::ListWidget* list = LevelList();
    if (!list || FrontEnd::RowHeight(list) <= 0)
        return;
    const float maximum = static_cast<float>(list->GetLineCount()) - RowsInView(list);
    if (maximum > 0.0f)
        mScrollTarget = std::clamp(mScrollTarget - static_cast<float>(delta), 0.0f, maximum);
}

// The slider's reported value is not used; the step is read through SpeedChoice.
void CLevelSelectDialog::OnSlider(const std::string& name, double /*value*/)
{
    auto* slider = dynamic_cast<CSlider*>(FindControl(name));
    if (!slider)
        return;
    // The slowest speed offered is step 1: the thumb never rests on step 0.
    const int speed = SpeedChoice::Read(*slider);
    if (speed + 1 == mSliderStep)
        return;
    mSliderStep = speed + 1;
    // A new sound starts only when the last one has finished, so dragging does not stack voices.
    if (!Sound::IsPlaying(mSliderVoice))
        mSliderVoice = Sound::Play("slider_moving", 0, false);
    // Kept at once, not only when the screen ends: the program may end while it is open.
    SpeedChoice::KeepForActivePilot(speed);
}

// A single click selects. A second click on a startable row sets gCurrentLevel to that row and
// starts it.
void CLevelSelectDialog::OnListClicked(const std::string& name, int row, int clickCount)
{
    auto* list = dynamic_cast<Kit::ListWidget*>(FindControl(name));
    if (!list)
        return;
    list->mSelectIdx = row;
    if (clickCount > 1 && IsStartable(row)) {
        gCurrentLevel = row;
        StartLevel();
    }
    ShowHighScores(list);
    RefreshSelection();
}

// The highlight colour follows the lock state so a locked row's black text stays on its light
// backing.
void CLevelSelectDialog::OnListHighlight(Kit::ListWidget* list, int /*oldRow*/, int newRow)
{
    if (newRow < 0 || newRow >= static_cast<int>(mLevelRows.size()))
        return;
    list->SetColor(Kit::ListWidget::COLOR_HILITE, mLevelRows[newRow].Unlocked ? kSelectWhite : kBlack);
}

void CLevelSelectDialog::OnButton(const std::string& name, bool /*endModal*/)
{
    Kit::ListWidget* list = LevelList();
    if (name == "start") {
        if (list && list->GetLineCount() >= 1 && list->mSelectIdx >= 0) {
            gCurrentLevel = list->mSelectIdx;
            StartLevel();
        }
    } else if (name == "main_menu") {
        EndDialog("");
        Game::Shell().OpenMainMenu();
    } else if (name == "list_up" || name == "list_down") {
        // The arrows act only when there are more rows than fit.
        if (list && static_cast<float>(list->GetLineCount()) - RowsInView(list) > 0.0f) {
            SelectRow(list->mSelectIdx + (name == "list_up" ? -1 : 1));
            RefreshSelection();
        }
    }
}

// The step is at least 1, so the difficulty is at least 0, and without a slider it is 0. EndDialog
// saves the profile before the shell is asked for the level.
void CLevelSelectDialog::StartLevel()
{
    CSlider* slider = SpeedSlider();
    const int step = std::max(slider ? slider->GetStep() : 0, 1);
    Game::gContext.Difficulty = step - 1;
    EndDialog("");
    Game::Shell().RequestNextLevel();
}

void CLevelSelectDialog::CloseForBrokenLayout()
{
    EndDialog("");
    Game::Shell().OpenMainMenu();
}

// Saves only when there is a list, a profile and a selected row. ScrollPos is stored from the
// scroll target, not the animated position, in hundredths of a row, which Resize reads back. The
// difficulty is the slider step - 1.
void CLevelSelectDialog::EndDialog(const std::string& name)
{
    Kit::ListWidget* list = LevelList();
    PlayerProfile::SUser* profile = ActiveProfile();
    if (list && profile && list->mSelectIdx >= 0 && list->mSelectIdx < static_cast<int>(mLevelRows.size())) {
        profile->LastSelected = mLevelRows[list->mSelectIdx].Name;
        profile->ScrollPos = static_cast<int>(mScrollTarget * 100.0f);
        if (CSlider* slider = SpeedSlider())
            profile->Difficulty = slider->GetStep() - 1;
        // The speed and the place in the list are kept as the dialog closes, whatever comes after.
        PlayerProfile::Save();
    }
    FinishDialog(name);
}

// The row top uses the same 4-pixel offset as the list's rows. Example: row height 40, position
// 2.5, row 4, list top 100 gives 1.5 * 40 + 104 = 164. With a gap of 2 the backing fills 165 to
// 203.
void CLevelSelectDialog::DrawLockedBacking(Kit::Graphics& g, const Kit::ListWidget* list, int row, int inset) const
{
    const int rowHeight = FrontEnd::RowHeight(list);
    const int top = static_cast<int>((row - list->mPosition) * rowHeight + list->mY + 4);
    // From the selection bar's left edge to short of the medal column, with a gap between rows.
    const int left = list->mX - FrontEnd::kSelectionBarLeft + inset;
    const int medalWidth = mMedalAnimation ? mMedalAnimation->GetSize().Width : 0;
    const int right = list->mX + list->mWidth + gLevelSelectMedalOffset + 4 - medalWidth - kLockedBackingGap;
    g.mColor = kLockedBacking;
    g.FillRect(left, top + kLockedBackingGap / 2, right - left, rowHeight - kLockedBackingGap);
}

// A row without a record shows no medal when unlocked and the animation's last frame when locked.
// Medal 0 uses the second-to-last frame. Medal 1 uses frames 3 to 5, medal 2 frames 6 to 8, and
// any other value frames 0 to 2, chosen by row % 3. Example: row 7 with medal 1 gives frame 4.
int CLevelSelectDialog::MedalFrame(int row) const
{
    const PlayerProfile::SUser* profile = ActiveProfile();
    if (!profile || row < 0 || row >= static_cast<int>(mLevelRows.size()))
        return -1;
    const int frames = mMedalAnimation ? mMedalAnimation->GetNumFrames() : 0;
    auto record = profile->Levels.find(mLevelRows[row].Name);
    if (record == profile->Levels.end())
        return mLevelRows[row].Unlocked ? -1 : frames - 1;
    // The three pictures of each medal alternate down the list.
    switch (record->second.Medal) {
    case 0: return frames - 2;
    case 1: return 3 + row % 3;
    case 2: return 6 + row % 3;
    default: return row % 3;
    }
}

// Draws nothing while blacked out. The list box extends 50 pixels past the list on every side. The
// clip is widened left for the selection bar and right by the larger of the border and medal
// offsets.
void CLevelSelectDialog::Draw(Kit::Graphics* g)
{
    if (IsBlackedOut())
        return;
    DrawBackdrop(g);
    Kit::ListWidget* list = LevelList();
    if (list && mListBoxImage) {
        g->DrawImageBox(Kit::Rect(list->mX - 50, list->mY - 50, list->mWidth + 100, list->mHeight + 100),
                        mListBoxImage.get());
    }
    CMainDialog::Draw(g);
    if (list) {
        Kit::Graphics clipped(*g);
        const int extra = std::max(gLevelSelectBorderOffset, gLevelSelectMedalOffset);
        clipped.ClipRect(list->mX - FrontEnd::kSelectionBarLeft, list->mY,
                         list->mWidth + FrontEnd::kSelectionBarLeft + 10 + extra, list->mHeight);
        const int rowHeight = FrontEnd::RowHeight(list);
        const double position = list->mPosition;
        // Only rows from the first partly shown one to one past a full view get backings. With no
        // rows, last is -1 and the loop does nothing.
        const int first = std::max(static_cast<int>(position), 0);
        const int last = std::min(first + static_cast<int>(list->mHeight / std::max(rowHeight, 1)) + 1,
                                  static_cast<int>(mLevelRows.size()) - 1);
        // The backings stop where the list stops drawing rows, 4 pixels inside its top and bottom.
        Kit::Graphics rows(clipped);
        rows.ClipRect(list->mX - FrontEnd::kSelectionBarLeft, list->mY + 4, clipped.mClipRect.mWidth,
                      list->mHeight - 8);
        for (int i = first; i <= last; ++i)
            if (!mLevelRows[static_cast<size_t>(i)].Unlocked)
                DrawLockedBacking(rows, list, i, 0);
        if (mSelectionImage) {
            const int selected = list->mSelectIdx;
            // The bar box starts 3 pixels above the selected row's top.
            const int y = static_cast<int>((selected - position) * rowHeight + list->mY + 4) - 3;
            clipped.DrawImageBox(FrontEnd::SelectionBar(list, y, gLevelSelectBorderOffset), mSelectionImage.get());
            // The bar's glass would darken a locked row's backing: inside its rim the backing is drawn again.
            if (selected >= 0 && selected < static_cast<int>(mLevelRows.size()) &&
                !mLevelRows[static_cast<size_t>(selected)].Unlocked)
                DrawLockedBacking(rows, list, selected, kSelectionRim);
        }
        if (mMedalAnimation && ActiveProfile()) {
            const Animation::SSize size = mMedalAnimation->GetSize();
            // Every row's medal is drawn, and the clip hides rows out of view.
            for (int i = 0; i < static_cast<int>(mLevelRows.size()); ++i) {
                const int frame = MedalFrame(i);
                if (frame < 0)
                    continue;
                const int x = list->mX + list->mWidth + gLevelSelectMedalOffset + 4 - size.Width;
                // Centres the medal vertically on its row, with the same 4-pixel offset as the
                // rows.
                const int y = static_cast<int>((i - position + 0.5) * rowHeight + list->mY - size.Height / 2 + 4.0);
                Animation::DrawFrame(clipped, mMedalAnimation, x, y, frame);
            }
        }
    }
    // The map picture is centred on (kMapCentreX, kMapCentreY), outside the list's clip.
    if (mMapImage)
        g->DrawImage(mMapImage.get(), kMapCentreX - mMapImage->GetWidth() / 2,
                     kMapCentreY - mMapImage->GetHeight() / 2);
}
