// The information window of a question mark: the entry of "question_marks.lua" for its text id (a message
// and a picture or animation), grown out of the question mark's place on the screen; any key, mouse button
// or the joystick's fire button ends it once the prompt shows.
//
// "question_marks.lua" is read once per configuration state (LuaConfig::StateNumber() tells a new state from the one
// it was read into), so a test that writes its own calls QuestionMarks::ForgetTextsForTesting()
// (tests/support/game/run_state_resets.h) first and clears the Lua global QuestionMarks. When it cannot be read or
// run, every window of that state names the file in a message box and closes at its first update.
#pragma once

#include "space/ui/custom_widget.h"

#include <memory>
#include <string>

namespace Animation {
class IInfo;
}
namespace Kit {
class Image;
}

class CQuestionMarkDialog : public CCustomDialogTemplate<CDummy> {
public:
    using CCustomDialogTemplate<CDummy>::MouseDown;

    // Updates (10 ms each): the window grows until 30, the prompt shows and input ends it from 60.
    static constexpr int kGrowUpdates = 30;
    static constexpr int kClosableAt = 60;
    // Updates each frame of a back-and-forth animation stays.
    static constexpr int kFrameUpdates = 10;

    // The text id and the question mark's point on the 800 x 600 screen.
    CQuestionMarkDialog(const std::string& id, int originX, int originY);
    ~CQuestionMarkDialog() override;

    void Update() override;
    void Draw(Kit::Graphics* g) override;
    // Without its layout the window goes at once, and the level goes on as after a click.
    void CloseForBrokenLayout() override { EndDialog("continue_level"); }
    void KeyDown(int keyCode) override;
    void MouseDown(int x, int y, int button, int clickCount) override;

    // The animation frame shown at update c: the entry's frame, or forward and back for -1.
    int FrameAt(int c) const;

    std::string mId;
    std::unique_ptr<Kit::Image> mPicture;     // null with an animation or a picture that did not load
    std::unique_ptr<Kit::Image> mBackground;  // the growing window's nine-part box
    int mUpdateCounter = 0;
    int mOriginX;
    int mOriginY;
    int mCentreX = 0;
    int mCentreY = 0;
    const Animation::IInfo* mAnimation = nullptr;  // not owned
    int mFrame = -1;
};
