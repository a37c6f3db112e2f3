// The tests' hand on a board's own state: the step's ramps and pause, the view, the HUD and what the draw shows,
// set directly where a test puts the board into a state that play reaches only slowly.
#pragma once

#include <memory>
#include <utility>

#include "space/flow/board.h"
#include "space/flow/hud.h"

class CBoardProbe {
public:
    explicit CBoardProbe(CBoard& board) : mBoard(board) {}

    void SetSlowAmount(int amount) { mBoard.mSlowAmount = amount; }
    void SetResumeRamp(int ramp) { mBoard.mResumeRamp = ramp; }
    void SetPauseCount(int count) { mBoard.mPauseCount = count; }
    void SetLoadRequest(bool request) { mBoard.mLoadRequest = request; }
    void SetInterpolate(bool interpolate) { mBoard.mInterpolate = interpolate; }
    void SetHudParts(int mask) { mBoard.mUIMask = mask; }
    void SetView(const Vector2& view) { mBoard.mViewPos = view; }
    const Vector2& View() const { return mBoard.mViewPos; }
    void SetLookOffset(const Vector2& look) { mBoard.mLookOffset = look; }
    void SetMenuCameraOffset(const Vector2& offset) { mBoard.mMenuCameraOffset = offset; }
    void SetBackground(Animation::IInfo* background) { mBoard.mBackground = background; }
    void SetHUD(std::unique_ptr<CHUD> hud) { mBoard.mHUD = std::move(hud); }
    void SetControlMode(int mode) { mBoard.mControlMode = mode; }
    // A tick ran since the level started.
    bool Ticked() const { return mBoard.mTicked; }
    EMenuRequest MenuRequest() const { return mBoard.mMenuRequest; }
    const int* MousePos() const { return mBoard.mMousePos; }

private:
    CBoard& mBoard;
};
