// The scripted pilot: steers the drone through a running game with the pointer and its button, as window
// input (so a demo records it), from what a player sees: the drone, stick points, stars, pickups, the goal.
//
// Its door work is a detour (FindDoorWork): keys it can reach first (in sight of the drone or of a stick point it
// can get to without a door, so a key seen on and off through a doorway stays the target), then the closed doors a
// carried key was made for (a door takes the multi-coloured key when its own is missing, so the pilot never offers
// it one), then the buttons of closed doors. The puzzle goal (FindPuzzleTargets) is the free pieces, then the frame;
// a puzzle level finishes when the last piece is delivered and ends when the picture is whole, so campaign runs read
// the level end where it is evaluated (GameDataTest::LevelEnded). A question mark's message holds the game: the
// pilot clicks it away once it takes clicks, and it takes the first button of every script message after a second of
// reading, so a level's way on is its messages' first button.
//
// The creepers goal is flown by power: unpowered the pilot fetches a berserk power-up (stars, for rage, when none is
// left), powered it rams the enemies still on the goal list. The boss takes a hit only while it charges, it charges
// only at lit stars near its home, a berserk drone lights no star, and a charge it completes puts its star out: so
// the unpowered pilot first lights half of those stars, then fetches the power, and powered it keeps to the star the
// boss hunts and rams the boss once it charges.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "space/flow/game_context.h"
#include "space/foundation/math_helpers.h"

class CBoard;
class CGameApp;

namespace Scene {
class CEntity;
}

namespace KitTest {

// A place the pilot flies through: reached when the drone's centre passes within Reach world units.
struct SPilotTarget {
    Vector2 Pos;
    float Reach = 24.0f;
    const Scene::CEntity* Entity = nullptr; // what the target belongs to, to keep to one target
};

class ScriptedPilot {
public:
    // Adds the targets of one kind of object that are still to be reached (in any order).
    using TargetFinder = std::function<void(std::vector<SPilotTarget>&)>;

    ScriptedPilot();

    // The targets that complete a level of this goal; the stars and the finish line are known from the start.
    // Objects that other goals need (puzzle pieces, enemies) plug in here.
    void SetGoalTargets(Game::ELevelGoal goal, TargetFinder finder) { mGoalFinders[goal] = std::move(finder); }
    // Targets to visit first whenever there are any (keys, buttons, a health pack when hurt).
    void AddDetour(TargetFinder finder) { mDetours.push_back(std::move(finder)); }

    // One framework update: looks at the level and pushes the pointer and button as window input. Does
    // nothing while no level is live; lets go of the button once the level finishes.
    void Step(CGameApp& app);
    // The same decision handed to the board directly (its pointer and fire button), for runs that tick the
    // board themselves without framework updates; such a run is not recorded in a demo.
    void StepBoard(CBoard& board);

    // The level has finished (any reason) since the pilot started flying it.
    bool Finished() const { return mFinished; }
    // Game ticks the pilot has flown this level.
    int TicksFlown() const { return mTicksFlown; }
    // Ticks the pilot has spent at the launcher.
    int LaunchTicks() const { return mLaunchTicks; }

    // The finders for the goals built into the game: lit-able stars and the finish line.
    static void FindStars(std::vector<SPilotTarget>& targets);
    static void FindFinishLine(std::vector<SPilotTarget>& targets);
    // Door work as a detour: keys the drone can reach first (in sight of it or of a stick point it can get to
    // without a door; a room's keys are gathered before any is used), then the closed doors that a carried key
    // fits, then the unpressed buttons of closed doors.
    static void FindDoorWork(std::vector<SPilotTarget>& targets);
    // The puzzle goal: the free pieces, then, once all are carried, the frame that takes them.
    static void FindPuzzleTargets(std::vector<SPilotTarget>& targets);
    // The creepers goal: an unpowered drone fetches a berserk power-up first (or, with none left, stars for
    // rage); a powered one rams the enemies still standing. The boss only takes a hit while it charges, and
    // it charges at lit stars near its home, so until then the powered drone lights those.
    static void FindCreepers(std::vector<SPilotTarget>& targets);

private:
    struct SControl {
        SControl(const Vector2& aim = Vector2(), bool button = false, bool keepPointer = false)
            : Aim(aim), Button(button), KeepPointer(keepPointer)
        {
        }
        Vector2 Aim;
        bool Button = false;
        bool KeepPointer = false; // the button alone, where the pointer is
    };
    // This update's control: none while no level is live or when a tick has had its decision.
    std::optional<SControl> Next(CBoard* board);
    SControl Decide();
    SControl Launch(const SPilotTarget& target);
    const SPilotTarget* ChooseTarget(const std::vector<SPilotTarget>& targets);
    // The stick point to swing round toward the point, or null: in link range of the drone, in sight, and
    // the one whose orbit passes closest to the point.
    const Scene::CEntity* ChooseStickPoint(const Vector2& toward) const;
    // Whether flying straight on passes within reach of the point before a wall.
    bool OnCourse(const Vector2& point, float reach) const;
    // The control's pointer in board pixels.
    void PointerFor(const SControl& control, int& x, int& y) const;
    void Push(CGameApp& app, const SControl& control);
    // The left button at the pointer.
    void PushButton(CGameApp& app, bool down) const;

    std::map<Game::ELevelGoal, TargetFinder> mGoalFinders;
    std::vector<TargetFinder> mDetours;

    const Scene::CEntity* mTarget = nullptr;
    Vector2 mTargetPos;
    int mTargetSince = 0;       // tick the current target was chosen
    std::map<const Scene::CEntity*, int> mGivenUp; // targets skipped until that tick
    bool mReleasedOnCourse = false;
    float mLastTargetDistance = 0.0f;
    int mLaunchTicks = 0;
    int mLinkedTicks = 0;
    int mTicksFlown = 0;
    int mLastTick = -1;
    bool mFinished = false;

    // What the window was last told.
    int mPointer[2] = {-1, -1};
    bool mButtonDown = false;
    // Framework updates a question mark's or a level script's message has been open.
    int mMessageUpdates = 0;
    // Framework updates the pilot reads a level script's message before it takes the first button (again
    // for a message that takes the place of the last within one update).
    static constexpr int kScriptMessageReadUpdates = 60;
};

}  // namespace KitTest
