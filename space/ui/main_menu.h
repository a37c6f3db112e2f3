// The main menu: the list of player profiles with the new-player row, the name entry, removal and
// restoring of profiles, and the ways on to the level select, options, credits and the end of the program.
#pragma once

#include "space/ui/front_end_dialog.h"

#include <memory>
#include <string>

namespace Kit {
class EditWidget;
class Image;
class ListWidget;
}  // namespace Kit

// The menu's tweaks (group "MainMenu2").
extern int gMainMenu2MaxProfiles;  // the new-player row shows while there are fewer profiles than this
extern int gSelectionSpeed;        // pixels per update the selection bar slides
extern int gButOffsetChangeSpeed;  // pixels per update "remove" and "play" slide
// The purchase page "buynow" opens before the program ends: a page about the game that ships loose in the
// data folder (this path within it), handed to the desktop's browser by its full path.
extern std::string gBuyNowPage;
void RegisterMainMenuTweaks();

class CMainMenu2 : public CMainDialog {
public:
    using CMainDialog::MouseDown;
    using CMainDialog::Resize;

    // Distance "remove" and "play" slide off screen, pixels.
    static constexpr int kOffScreen = 500;
    // Updates the refused-character notice stays.
    static constexpr int kRefusedUpdates = 50;
    // Longest name the edit box takes.
    static constexpr int kMaxNameChars = 15;
    // The build number of the version text.
    static constexpr int kBuildNumber = 4701;

    CMainMenu2();
    ~CMainMenu2() override;

    void Update() override;
    void Draw(Kit::Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void OnListClicked(const std::string& name, int row, int clickCount) override;
    void OnButton(const std::string& name, bool endModal) override;
    bool AllowEditKey(const std::string& name, int keyCode) override;
    void OnEditCharRejected(const std::string& name) override;
    void OnLayoutLoaded() override;
    void OnScreenSaverEnd() override;
    // Without the main menu there is no way on: the program ends, with exit code 1.
    void CloseForBrokenLayout() override;

    bool CloseEditBox();
    void StartEditBox();
    void RefreshProfiles();
    void OpenLevelSelect();
    bool ApplyEditBox();
    static void OnDeletedNameResult(void* userData, const std::string& name, CCustomDialog* dialog);
    static void OnRemoveResult(void* userData, const std::string& name, CCustomDialog* dialog);

    // The version text: the build number and the data revision ("na" without one).
    static std::string VersionText(int revision);

    Kit::ListWidget* ProfileList();
    Kit::EditWidget* EditBox();

    std::unique_ptr<Kit::Image> mSelectionImage;
    std::unique_ptr<Kit::Image> mListFrameImage;
    std::unique_ptr<Kit::Image> mLogoImage;
    int mBarOffset = 0;
    int mSelectedRow = 0;
    int mRemoveBaseX = 0;
    int mPlayBaseX = 0;
    int mRemoveOffset = 0;
    int mPlayOffset = 0;
    int mRemoveTarget = 0;
    int mPlayTarget = 0;
    bool mPlayRequested = false;
    int mRefusedCountdown = 0;
    std::string mNewPlayerText;
    std::string mVersionText;
};
