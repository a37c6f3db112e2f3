// The finish line: its model, its reset and the win on the drone's touch.
#include "space/objects/goal.h"

#include "space/flow/game_context.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/player_interface.h"
#include "space/world/fake_3d_item.h"

#include <string>

namespace {
// The level ends when the drone arrives in the goal's centre, not by this countdown (ticks).
constexpr int kEndCountdown = 999999;
// The drone's spiral into a point.
constexpr int kSpiralMode = 2;

void SetGoalLineMasks(unsigned set, unsigned clear)
{
    for (Physics::SLineSource& line : Physics::Lines)
        if (line.Material == CGoal::kMaterial)
            line.CategoryMask = (line.CategoryMask | set) & ~clear;
}
} // namespace

CGoal::CGoal() : Scene::CEntity(false) {}

CGoal* CGoal::Create(LevelLoader::SLoadContext& context)
{
    const Vector2 pos = LevelObjects::ReadPlacement(context.Config);
    auto* goal = new CGoal();
    Scene::AddEntity(BBox(-1, -1, 1, 1), pos, goal);
    LuaConfig model;
    std::string problem;
    if (!LoadToLUA("levels/goal.ld", "GoalModel", false, &problem)) {
        // Without its model the goal cannot be reached: the level's load fails, naming the file. Whatever an
        // earlier load left in GoalModel belongs to no goal of this level.
        if (context.FileProblem.empty())
            context.FileProblem = problem;
        return goal;
    }
    if (model.Open("GoalModel"))
        goal->LoadModel(model);
    model.Close();
    return goal;
}

void CGoal::LoadModel(LuaConfig& model)
{
    const Vector2 pos = GetPos();
    Physics::LoadSourceData(model, pos, this);
    if (model.Open("Spheres")) {
        const int count = model.GetLength();
        for (int i = 1; i <= count; ++i) {
            if (model.OpenIndex(i) && model.GetString("Name", "").rfind("z_band", 0) == 0)
                Fake3D::LoadBand(model, pos, false);
            model.Close();
        }
    }
    model.Close();
}

void CGoal::Reset()
{
    SetGoalLineMasks(0xFFFFFFFFu, 0);
}

void CGoal::OnContact(const Physics::SContacts& contacts)
{
    if (GameState != EGS_Playing || !gPlayerEntity || contacts.Contacts[0].Other != gPlayerEntity)
        return;
    Game::FinishGame(EGER_Complete, 1);
    Game::EndLevel(kEndCountdown, true);
    if (gPlayer)
        gPlayer->SetMovementMode(kSpiralMode, GetPos());
    // The drone flies through the goal's lines on its way in.
    SetGoalLineMasks(0, 1u);
}
