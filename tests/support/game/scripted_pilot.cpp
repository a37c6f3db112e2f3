// The scripted pilot: chooses a target, swings round stick points toward it and lets go when straight flight
// passes it, pushing the pointer and button as window input.
#include "support/game/scripted_pilot.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/objects/door.h"
#include "space/objects/goal.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/player_interface.h"
#include "space/objects/puzzle.h"
#include "space/objects/space_button.h"
#include "space/objects/tail.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_button.h"
#include "space/ui/question_mark_dialog.h"
#include "space/ui/simple_dialog.h"
#include "space/objects/vibe_master.h"
#include "space/world/camera.h"
#include "space/world/obj_tree.h"
#include "space/world/scene.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"
#include "support/window_inject.h"

namespace KitTest {

namespace {

// The drone links to stick points up to 600 units away (the link breaks beyond); keep a little clear of that
// edge (a wide orbit in a room of its own reaches the next room's point only near it).
constexpr float kLinkRange = 570.0f;
// The orbit a linked drone settles on, world units from the stick point.
constexpr float kOrbitRadius = 200.0f;
// Ticks a target may take before the pilot tries another one for a while.
constexpr int kPatienceTicks = 2500;
constexpr int kGiveUpTicks = 1500;

// Trigger lines only tell the level script that the drone crossed them; a player does not see them and flies
// straight through.
bool IsTriggerLine(int material)
{
    return material >= 1000 && material <= 2000;
}

// The fraction of the segment from a to b before the first collision line that stops the drone, 1 when clear.
float ClearFraction(const Vector2& a, const Vector2& b)
{
    if (!Physics::gSegmentRoot)
        return 1.0f;
    const float length = (b - a).Length();
    // Past a trigger line the cast goes on from half a unit beyond it.
    const float step = length > 0.0f ? 0.5f / length : 1.0f;
    float from = 0.0f;
    while (from < 1.0f) {
        Physics::SRayQuery query;
        query.Origin = a + (b - a) * from;
        query.Direction = b - query.Origin;
        if (!Physics::RayCast(query, Physics::gSegmentRoot.get()))
            return 1.0f;
        const float at = from + (1.0f - from) * query.BestFraction;
        if (!IsTriggerLine(query.HitMaterial))
            return at;
        from = at + step;
    }
    return 1.0f;
}

// How close, world units, the drone's centre may pass a door post (the post's body and the drone's own
// radius; a drone at 84 units from a post's centre was seen to hit it).
constexpr float kPostClearance = 90.0f;

// Whether the segment from a to b passes a door post too closely: the posts at a doorway's ends stand
// whether the door is open or not, and they are bodies, not collision lines, so a ray cast does not see them.
bool PassesDoorPost(const Vector2& a, const Vector2& b)
{
    const Vector2 ab = b - a;
    const float lengthSq = ab.Dot(ab);
    for (Scene::CEntity* entity : Scene::Ents) {
        auto* door = dynamic_cast<CDoor*>(entity);
        if (!door)
            continue;
        for (const Vector2& post : {door->GetRestA(), door->GetRestB()}) {
            const float t = lengthSq > 0.0f ? std::clamp((post - a).Dot(ab) / lengthSq, 0.0f, 1.0f) : 0.0f;
            if ((post - (a + ab * t)).Length() < kPostClearance)
                return true;
        }
    }
    return false;
}

bool InSight(const Vector2& a, const Vector2& b)
{
    return ClearFraction(a, b) >= 1.0f && !PassesDoorPost(a, b);
}

} // namespace

ScriptedPilot::ScriptedPilot()
{
    mGoalFinders[Game::EGoal_Stars] = FindStars;
    mGoalFinders[Game::EGoal_Finish] = FindFinishLine;
    mGoalFinders[Game::EGoal_Puzzle] = FindPuzzleTargets;
    mDetours.push_back(FindDoorWork);
    mGoalFinders[Game::EGoal_Creepers] = FindCreepers;
}

void ScriptedPilot::FindStars(std::vector<SPilotTarget>& targets)
{
    for (Scene::CEntity* entity : Scene::Ents) {
        auto* bonus = dynamic_cast<IBonus*>(entity);
        if (bonus && bonus->GetKind() == 0 && !bonus->IsTaken() && !(entity->GetTypeFlags() & ETF_Inactive))
            targets.push_back({entity->GetPos(), 24.0f, entity});
    }
}

void ScriptedPilot::FindFinishLine(std::vector<SPilotTarget>& targets)
{
    // The goal's ring of lines is 100 units round its centre.
    for (Scene::CEntity* entity : Scene::Ents)
        if (dynamic_cast<CGoal*>(entity))
            targets.push_back({entity->GetPos(), 80.0f, entity});
}

namespace {

// Where the drone can get without opening anything: its own place and the stick points it can see, and those
// that these see in turn (closed doors block the view, open ones do not).
std::vector<Vector2> ReachablePlaces()
{
    std::vector<Vector2> places = {gPlayerEntity->GetPos()};
    std::vector<Vector2> points;
    for (Scene::CEntity* entity : Scene::Ents)
        if ((entity->GetTypeFlags() & ETF_StickPoint) && !(entity->GetTypeFlags() & ETF_Inactive))
            points.push_back(entity->GetPos());
    for (size_t i = 0; i < places.size(); ++i)
        for (auto point = points.begin(); point != points.end();) {
            if (InSight(places[i], *point)) {
                places.push_back(*point);
                point = points.erase(point);
            } else {
                ++point;
            }
        }
    return places;
}

} // namespace

void ScriptedPilot::FindDoorWork(std::vector<SPilotTarget>& targets)
{
    const size_t first = targets.size();
    // Keys the drone can reach, whether or not it sees them from where it is this tick: a key that comes and
    // goes from sight through a doorway would otherwise take turns with the door as the target.
    std::vector<Vector2> places;
    for (Scene::CEntity* entity : Scene::Ents) {
        auto* key = dynamic_cast<CDoorKey*>(entity);
        if (!key || key->GetState() != 0 || (entity->GetTypeFlags() & ETF_Inactive))
            continue;
        if (places.empty())
            places = ReachablePlaces();
        const Vector2 pos = entity->GetPos();
        if (std::any_of(places.begin(), places.end(), [&](const Vector2& place) { return InSight(place, pos); }))
            targets.push_back({pos, 40.0f, entity});
    }
    if (targets.size() > first)
        return;
    // A door takes the key of its own index first and the multi-coloured one (0) only when that is missing, so
    // the pilot brings a key only to the door it was made for.
    std::vector<int> carried;
    if (CTail* tail = gPlayer->GetTail())
        for (int i = 0; i < tail->GetCount(); ++i)
            if (auto* key = dynamic_cast<CDoorKey*>(tail->Get(i)))
                carried.push_back(key->GetColor());
    for (Scene::CEntity* entity : Scene::Ents) {
        if (auto* door = dynamic_cast<CDoor*>(entity)) {
            if (door->IsClosed() && std::find(carried.begin(), carried.end(), door->GetIndex()) != carried.end())
                targets.push_back({(door->GetRestA() + door->GetRestB()) * 0.5f, 60.0f, entity});
        } else if (auto* button = dynamic_cast<CSpaceButton*>(entity)) {
            if (!button->IsPressed() && button->GetDoor() && button->GetDoor()->IsClosed())
                targets.push_back({entity->GetPos(), 30.0f, entity});
        }
    }
}

void ScriptedPilot::FindPuzzleTargets(std::vector<SPilotTarget>& targets)
{
    const size_t first = targets.size();
    bool carried = false;
    for (Scene::CEntity* entity : Scene::Ents) {
        auto* piece = dynamic_cast<CPuzzle*>(entity);
        if (!piece || !piece->IsValid() || (entity->GetTypeFlags() & ETF_Inactive))
            continue;
        if (piece->GetState() == CPuzzle::sFree)
            targets.push_back({entity->GetPos(), 30.0f, entity});
        carried = carried || piece->GetState() == CPuzzle::sCarried;
    }
    // The frame once every piece is gathered: it takes all that the drone carries in one visit.
    if (targets.size() > first || !carried)
        return;
    for (Scene::CEntity* entity : Scene::Ents)
        if (dynamic_cast<CPuzzleHost*>(entity))
            targets.push_back({entity->GetPos(), 60.0f, entity});
}

void ScriptedPilot::FindCreepers(std::vector<SPilotTarget>& targets)
{
    // Berserk is bonus kind 3; a pickup the boss still hides is inactive.
    constexpr int kBerserk = 3;
    auto berserks = [&] {
        for (Scene::CEntity* entity : Scene::Ents) {
            auto* bonus = dynamic_cast<IBonus*>(entity);
            if (bonus && bonus->GetKind() == kBerserk && !bonus->IsTaken() && !(entity->GetTypeFlags() & ETF_Inactive))
                targets.push_back({entity->GetPos(), 24.0f, entity});
        }
    };
    VibeMaster::CVibeMaster* boss = nullptr;
    for (Scene::CEntity* enemy : Game::gContext.GoalTargets)
        if (auto* found = dynamic_cast<VibeMaster::CVibeMaster*>(enemy); found && found->GetState() < VibeMaster::CVibeMaster::ES_Dying)
            boss = found;
    const bool powered = gPlayer->GetPowerMode() != 0;
    if (!boss) {
        if (!powered) {
            berserks();
            if (targets.empty())
                FindStars(targets);
            return;
        }
        for (Scene::CEntity* enemy : Game::gContext.GoalTargets)
            targets.push_back({enemy->GetPos(), 40.0f, enemy});
        return;
    }
    // The boss charges only at lit stars near its home, a berserk drone lights none, and a charge it completes
    // puts its star out: unpowered, the pilot lights those stars first and then fetches the power; powered, it
    // rams the charging boss and otherwise keeps to the lit stars, where the next charge will be.
    std::vector<SPilotTarget> lit;
    std::vector<SPilotTarget> dark;
    for (Scene::CEntity* star : boss->GetStars())
        if (auto* bonus = dynamic_cast<IBonus*>(star))
            (bonus->IsTaken() ? lit : dark).push_back({star->GetPos(), 24.0f, star});
    if (!powered) {
        if (lit.size() * 2 >= boss->GetStars().size() || dark.empty())
            berserks();
        if (targets.empty())
            targets = dark.empty() ? lit : dark;
        return;
    }
    if (boss->GetState() == VibeMaster::CVibeMaster::ES_Charging) {
        targets.push_back({boss->GetPos(), 60.0f, boss});
        return;
    }
    if (boss->GetState() == VibeMaster::CVibeMaster::ES_Hunting && !lit.empty()) {
        // The star it hunts: the charge starts within 150 units of it.
        auto hunted = std::min_element(lit.begin(), lit.end(), [&](const SPilotTarget& a, const SPilotTarget& b) {
            return (a.Pos - boss->GetTarget()).Length() < (b.Pos - boss->GetTarget()).Length();
        });
        targets.push_back(*hunted);
        return;
    }
    targets = lit.empty() ? dark : lit;
}

void ScriptedPilot::Step(CGameApp& app)
{
    // A question mark's message holds the game until a click, which it takes once it shows its prompt.
    if (app.GetDialog(EDI_QuestionMark)) {
        if (mButtonDown) {
            PushButton(app, false);
            mButtonDown = false;
        }
        if (++mMessageUpdates == CQuestionMarkDialog::kClosableAt + 30) {
            PushButton(app, true);
            PushButton(app, false);
            mMessageUpdates = 0;
        }
        return;
    }
    // A level script's message waits for one of its buttons (the game runs on meanwhile): the pilot reads it
    // for a while and takes the first, the way on.
    if (auto* message = dynamic_cast<CSimpleDialog*>(app.GetDialog(EDI_ScriptMessage))) {
        if (mButtonDown) {
            PushButton(app, false);
            mButtonDown = false;
        }
        if (++mMessageUpdates >= kScriptMessageReadUpdates && !message->mButtons.empty()) {
            const Kit::Point clicked = GameHarness::ClickMiddleOf(app, *message->mButtons.front());
            mPointer[0] = clicked.mX;
            mPointer[1] = clicked.mY;
            mMessageUpdates = 0;
        }
        return;
    }
    mMessageUpdates = 0;
    if (const std::optional<SControl> control = Next(app.GetBoard()))
        Push(app, *control);
}

void ScriptedPilot::StepBoard(CBoard& board)
{
    const std::optional<SControl> control = Next(&board);
    if (!control)
        return;
    int x = 0;
    int y = 0;
    PointerFor(*control, x, y);
    if (x != mPointer[0] || y != mPointer[1]) {
        board.SetMousePos(x, y);
        mPointer[0] = x;
        mPointer[1] = y;
    }
    if (control->Button != mButtonDown) {
        if (control->Button)
            board.SetFireHeld();
        else
            board.ClearFireHeld();
        mButtonDown = control->Button;
    }
}

std::optional<ScriptedPilot::SControl> ScriptedPilot::Next(CBoard* board)
{
    if (!board || board->GetLoadState() != ELS_Live || !gPlayer || !gPlayerEntity ||
        Game::gContext.LevelName == "main_menu")
        return std::nullopt;
    if (GameState == EGS_Finishing) {
        mFinished = true;
        // Let go where the pointer is.
        if (mButtonDown)
            return SControl{Vector2(), false, true};
        return std::nullopt;
    }
    // One decision per game tick; the framework may update without a tick.
    if (gTickCount == mLastTick)
        return std::nullopt;
    mLastTick = gTickCount;
    if (GameState == EGS_Playing)
        ++mTicksFlown;
    return Decide();
}

const SPilotTarget* ScriptedPilot::ChooseTarget(const std::vector<SPilotTarget>& targets)
{
    const Vector2 drone = gPlayerEntity->GetPos();
    const int now = gTickCount;
    const SPilotTarget* kept = nullptr;
    for (const SPilotTarget& target : targets)
        if (target.Entity == mTarget)
            kept = &target;
    if (kept && now - mTargetSince > kPatienceTicks && targets.size() > 1) {
        mGivenUp[mTarget] = now + kGiveUpTicks;
        kept = nullptr;
    }
    if (kept)
        return kept;
    // The nearest target, preferring those in sight and those not given up on lately.
    const SPilotTarget* best = nullptr;
    float bestCost = 0.0f;
    for (const SPilotTarget& target : targets) {
        float cost = (target.Pos - drone).Length();
        if (!InSight(drone, target.Pos))
            cost += 400.0f;
        auto given = mGivenUp.find(target.Entity);
        if (given != mGivenUp.end() && given->second > now)
            cost += 5000.0f;
        if (!best || cost < bestCost) {
            best = &target;
            bestCost = cost;
        }
    }
    if (best) {
        mTarget = best->Entity;
        mTargetSince = now;
        mReleasedOnCourse = false;
    }
    return best;
}

const Scene::CEntity* ScriptedPilot::ChooseStickPoint(const Vector2& toward) const
{
    const Vector2 drone = gPlayerEntity->GetPos();
    const Scene::CEntity* best = nullptr;
    float bestCost = 0.0f;
    for (Scene::CEntity* entity : Scene::Ents) {
        const unsigned flags = entity->GetTypeFlags();
        if (!(flags & ETF_StickPoint) || (flags & ETF_Inactive))
            continue;
        const Vector2 point = entity->GetPos();
        if ((point - drone).Length() > kLinkRange || !InSight(drone, point))
            continue;
        // How far the orbit round this point passes from the target, and a little for the way there.
        const float cost = std::fabs((toward - point).Length() - kOrbitRadius) + 0.15f * (point - drone).Length();
        if (!best || cost < bestCost) {
            best = entity;
            bestCost = cost;
        }
    }
    return best;
}

bool ScriptedPilot::OnCourse(const Vector2& point, float reach) const
{
    const Vector2 drone = gPlayerEntity->GetPos();
    Vector2 velocity = gPlayer->GetVelocity();
    const float speed = velocity.Length();
    if (speed < 1.0f)
        return false;
    const Vector2 direction = velocity / speed;
    const Vector2 to = point - drone;
    const float along = to.Dot(direction);
    if (along <= 0.0f)
        return false;
    const Vector2 closest = drone + direction * along;
    if ((point - closest).Length() > reach)
        return false;
    // Clear up to just short of the target: a goal's own ring of lines lies round it.
    return InSight(drone, drone + direction * std::max(0.0f, along - reach * 1.5f - 20.0f));
}

ScriptedPilot::SControl ScriptedPilot::Launch(const SPilotTarget& target)
{
    // Turn the launcher toward the target for a moment, then press and let go.
    ++mLaunchTicks;
    const Vector2 drone = gPlayerEntity->GetPos();
    Vector2 aim = target.Pos;
    if (!InSight(drone, aim))
        if (const Scene::CEntity* point = ChooseStickPoint(target.Pos))
            aim = point->GetPos();
    if (Game::gContext.PlayerStarts.empty())
        return {aim, mLaunchTicks > 20 && mLaunchTicks < 40};
    return {aim, mLaunchTicks > 60 && mLaunchTicks < 70};
}

ScriptedPilot::SControl ScriptedPilot::Decide()
{
    std::vector<SPilotTarget> targets;
    for (const TargetFinder& detour : mDetours)
        detour(targets);
    if (targets.empty()) {
        auto finder = mGoalFinders.find(Game::gContext.Goal);
        if (finder != mGoalFinders.end() && finder->second)
            finder->second(targets);
    }
    const Vector2 drone = gPlayerEntity->GetPos();
    const SPilotTarget* target = ChooseTarget(targets);
    if (!target)
        return {drone + gPlayer->GetVelocity(), false};
    if (GameState == EGS_WaitingForInput)
        return Launch(*target);

    Scene::CEntity* linked = gPlayer->GetLinkedStickPoint();
    mLinkedTicks = linked ? mLinkedTicks + 1 : 0;
    const float distance = (target->Pos - drone).Length();
    const bool onCourse = OnCourse(target->Pos, target->Reach * 0.8f);

    if (mReleasedOnCourse) {
        // Flying free toward the target: keep going until it is passed or the course is lost (a bounce).
        if (onCourse || (distance < mLastTargetDistance && OnCourse(target->Pos, target->Reach * 2.0f))) {
            mLastTargetDistance = distance;
            return {target->Pos, false};
        }
        mReleasedOnCourse = false;
    }
    mLastTargetDistance = distance;
    // Up to six seconds of swinging to reach a target on the orbit.
    const bool onOrbit =
        linked && std::fabs((target->Pos - linked->GetPos()).Length() - kOrbitRadius) < 45.0f && mLinkedTicks < 600;
    if (onCourse && !onOrbit && (!linked || mLinkedTicks > 5)) {
        mReleasedOnCourse = true;
        return {target->Pos, false};
    }
    const Scene::CEntity* point = ChooseStickPoint(target->Pos);
    if (linked) {
        // The target lies on this orbit (swing on to it), or no other stick point suits it better.
        if (onOrbit || !point || point == linked)
            return {linked->GetPos(), true};
        // Another stick point suits the target better: let go when heading its way, and link to it next tick.
        if (OnCourse(point->GetPos(), 150.0f) || mLinkedTicks > 400)
            return {point->GetPos(), false};
        return {linked->GetPos(), true};
    }
    if (point)
        return {point->GetPos(), true};
    return {target->Pos, false};
}

void ScriptedPilot::PointerFor(const SControl& control, int& x, int& y) const
{
    if (control.KeepPointer) {
        x = mPointer[0];
        y = mPointer[1];
        return;
    }
    // The board aims at the view's centre plus the pointer's offset, one pixel per world unit, y up.
    const Vector2 view = gCamera.ViewPos;
    x = std::clamp(static_cast<int>(std::lround(control.Aim.x - view.x + 400.0f)), 0, 799);
    y = std::clamp(static_cast<int>(std::lround(300.0f - (control.Aim.y - view.y))), 0, 599);
}

void ScriptedPilot::PushButton(CGameApp& app, bool down) const
{
    // The pointer is kept in the game's 800x600 picture; the window may show that picture scaled (full
    // screen), and mouse events carry window pixels.
    const Platform::IntPoint real = Platform::Inject::ClientToReal(app.GetMainWindow(), {mPointer[0], mPointer[1]});
    Platform::Inject::PushMouseButton(app.GetMainWindow(), 1, down, real.x, real.y);
}

void ScriptedPilot::Push(CGameApp& app, const SControl& control)
{
    int x = 0;
    int y = 0;
    PointerFor(control, x, y);
    if (x != mPointer[0] || y != mPointer[1]) {
        mPointer[0] = x;
        mPointer[1] = y;
        const Platform::IntPoint real = Platform::Inject::ClientToReal(app.GetMainWindow(), {x, y});
        Platform::Inject::PushMouseMove(app.GetMainWindow(), real.x, real.y);
    }
    if (control.Button != mButtonDown) {
        PushButton(app, control.Button);
        mButtonDown = control.Button;
    }
}

}  // namespace KitTest
