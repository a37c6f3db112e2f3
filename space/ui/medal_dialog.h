// The announcements between a completed level and its score screen: the medal won, a place in the high-score
// table or a time record, and the end of the game. Each fades in and waits for its "ok".
#pragma once

#include "space/ui/dialog_descriptions.h"
#include "space/ui/level_result_dialog.h"

#include <memory>
#include <string>

namespace Animation {
class IInfo;
}
namespace Kit {
class DDImage;
}

// Updates (10 ms each) the announcements take to fade in.
constexpr int kAnnouncementFadeUpdates = 50;

// The fade's alpha after n updates: 1 at the start, 255 once the fade is over.
int AnnouncementAlpha(int fadeCounter);

class CMedalDialog : public CLevelResultDialog {
public:
    explicit CMedalDialog(const Game::SLevelResult& result);
    ~CMedalDialog() override;

    void Update() override;
    void Draw(Kit::Graphics* g) override;

    // The medal's animation and sound name by kind; null for no medal.
    static const char* MedalName(int kind);
    // The animation frame drawn now: one per 10 updates of medal time, looping.
    int MedalFrame() const;

    int mFadeCounter = 0;
    int mMedalTime = 0;  // updates since the fade ended
    const Animation::IInfo* mMedalAnimation = nullptr;
    std::unique_ptr<Kit::DDImage> mShadow;  // may be null
    int mMedalX = 0;  // where shadow and medal are drawn, dialog pixels
    int mMedalY = 0;
    bool mMedalSetUp = false;

private:
    void FadeStep();
    void SetUpMedal();
};

// The congratulations and game-complete dialogs: the same fade of "bg", "header", both lines and "ok".
class CAnnouncementDialog : public CLevelResultDialog {
public:
    CAnnouncementDialog(const SDialogDescription& dialog, const Game::SLevelResult& result);

    void Update() override;

    int mFadeCounter = 0;

protected:
    void FadeStep();
};

class CCongratulationsDialog : public CAnnouncementDialog {
public:

    explicit CCongratulationsDialog(const Game::SLevelResult& result);

    // The high-score place as an ordinal: "1st" .. "5th", else the number and "th" (translated).
    static std::string Ordinal(int place);
};

class CGameCompleteDialog : public CAnnouncementDialog {
public:

    explicit CGameCompleteDialog(const Game::SLevelResult& result);
};
