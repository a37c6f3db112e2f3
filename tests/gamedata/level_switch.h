// Loads a named level in the running program once the menu level is live and tells when it went live; the
// main menu, which holds the board paused over the menu level, is taken away whenever it shows. And the
// board's mouse aimed at a world point.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "space/flow/board.h"
#include "space/ui/dialog_descriptions.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/world/camera.h"
#include "space/world/scene.h"

namespace GameDataTest {

// The scene's entities of a kind, in scene order.
template <class T>
std::vector<T*> EntitiesOf()
{
    std::vector<T*> out;
    for (Scene::CEntity* entity : Scene::Ents)
        if (auto* object = dynamic_cast<T*>(entity))
            out.push_back(object);
    return out;
}

// Points the board's mouse at a world point (one pixel per unit around the view).
inline void AimAt(CBoard& board, const Vector2& world)
{
    const Vector2 view = gCamera.ViewPos;
    board.SetMousePos(static_cast<int>(std::lround(world.x - view.x + 400.0f)),
                      static_cast<int>(std::lround(300.0f - (world.y - view.y))));
}

class CLevelSwitch {
public:
    explicit CLevelSwitch(std::string level, int afterUpdates = 30) : mLevel(std::move(level)), mAfter(afterUpdates) {}

    // Called once per update; true from the update on which the level is live.
    bool Step(CGameApp& app)
    {
        CBoard* board = app.GetBoard();
        if (app.GetDialog(EDI_MainMenu))
            app.KillDialog(EDI_MainMenu);
        if (mAsked < 0) {
            if (board->GetLoadState() == ELS_Live && app.Clock().UpdateCount() >= mAfter) {
                mAsked = app.Clock().UpdateCount();
                board->SetPendingLevel(mLevel);
                board->DoNextLevel(true);
            }
            return false;
        }
        if (mLiveAt < 0 && app.Clock().UpdateCount() > mAsked && board->GetLoadState() == ELS_Live &&
            Game::gContext.LevelName == mLevel)
            mLiveAt = app.Clock().UpdateCount();
        return mLiveAt >= 0;
    }
    // The update on which the level went live, -1 before.
    int LiveAt() const { return mLiveAt; }

private:
    std::string mLevel;
    int mAfter;
    int mAsked = -1;
    int mLiveAt = -1;
};

} // namespace GameDataTest
