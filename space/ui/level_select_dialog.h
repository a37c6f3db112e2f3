// The level select: every level of the campaign for the active profile, which of them may be started, the
// medal won in each, the selected level's score table and personal best, and the speed to play at.
#pragma once

#include "space/ui/front_end_dialog.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Animation {
class IInfo;
}
namespace Kit {
class Graphics;
class Image;
class ListWidget;
}  // namespace Kit
namespace PlayerProfile {
struct SUser;
}
class CSlider;

// The level select's tweaks.
extern float gLevelSelectSPosSpeed;        // the list scrolls at most this / 100 rows per update
extern bool gLevelSelectAllowMapImage;     // map pictures are loaded and drawn
extern std::string gLevelSelectEmptyBest;  // personal best without a record
extern int gLevelSelectAdditiveHeight;     // pixels added to the list's row height
extern int gLevelSelectMedalOffset;        // medals' shift to the right of the list, pixels
extern int gLevelSelectBorderOffset;       // selection bar's extra width to the right, pixels
extern std::string gLevelSelectListBoxImage;
extern std::string gLevelSelectBackGroundImage;  // accepted and shown in the tweak window; unused
void RegisterLevelSelectTweaks();

// While set every level may be started: set by the marker file, toggled by the typed code; never stored.
extern bool gAllLevelsUnlocked;
// The last six letter keys typed in any level select, oldest first.
extern std::array<unsigned char, 6> gUnlockCodeBuffer;

class CLevelSelectDialog : public CMainDialog {
public:
    using CMainDialog::MouseDown;
    using CMainDialog::Resize;

    // Steps of the speed slider: step s plays at difficulty s - 1, step 0 is never kept.
    static constexpr int kSpeedSteps = 11;
    // Where the map picture's centre goes, dialog pixels.
    static constexpr int kMapCentreX = 672;
    static constexpr int kMapCentreY = 128;

    struct SLevelRow {
        std::string Name;
        bool Unlocked = false;
    };

    CLevelSelectDialog();
    ~CLevelSelectDialog() override;

    void Update() override;
    void Draw(Kit::Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    void KeyDown(int keyCode) override;
    void MouseWheel(int delta) override;
    void OnSlider(const std::string& name, double value) override;
    void OnListClicked(const std::string& name, int row, int clickCount) override;
    void OnListHighlight(Kit::ListWidget* list, int oldRow, int newRow) override;
    void OnControlCreated(const std::string& name, Kit::Widget* control) override;
    void OnButton(const std::string& name, bool endModal) override;
    void OnLayoutLoaded() override;
    void EndDialog(const std::string& name) override;
    // Without its layout the screen closes at once and the main menu, closed for it, comes back.
    void CloseForBrokenLayout() override;

    void RefreshSelection();
    bool SelectRow(int row);
    void SetMapImage(const std::string& levelName);
    void ShowHighScores(Kit::ListWidget* list);
    // Sets the text of the panel "<prefix>_<index>"; false when there is no such panel.
    bool SetIndexedPanelText(const char* prefix, int index, const std::string& text);
    void StartLevel();

    // The medal picture of a row, -1 for none.
    int MedalFrame(int row) const;
    // The light backing behind a locked row's dark name, `inset` pixels further in on the left.
    void DrawLockedBacking(Kit::Graphics& g, const Kit::ListWidget* list, int row, int inset) const;
    // The active profile, null when there is none.
    static PlayerProfile::SUser* ActiveProfile();
    // A best time in hundredths as mm:ss.hh; the empty-best text for a time not recorded.
    static std::string FormatBestTime(int hundredths);
    // The name cut with "..." until it fits the width (measured in the font), keeping at least two letters; a
    // name of hundreds of bytes is cut within its first few hundred, whatever its width.
    static std::string FitName(const std::string& name, int font, int width);

    Kit::ListWidget* LevelList();
    CSlider* SpeedSlider();

    std::vector<SLevelRow> mLevelRows;
    std::unique_ptr<Kit::Image> mListBoxImage;
    std::unique_ptr<Kit::Image> mSelectionImage;
    Animation::IInfo* mMedalAnimation = nullptr;
    std::unique_ptr<Kit::Image> mMapImage;
    std::string mMapImageName;
    float mScrollPos = 0.0f;
    float mScrollTarget = 0.0f;
    int mSliderVoice = -1;
    int mSliderStep = -1;

private:
    bool IsStartable(int row) const;
    // Rows in view: (list height - 8) / row height.
    float RowsInView(Kit::ListWidget* list) const;
    bool mRowHeightAdded = false;
};
