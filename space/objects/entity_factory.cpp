// The level entity factory: element names to classes by prefix, the name table and the named references.
#include "space/objects/entity_factory.h"

#include <cstring>
#include <map>

#include "space/foundation/base/log.h"
#include "space/foundation/lua_config.h"
#include "space/objects/bonus.h"
#include "space/objects/bonus_line.h"
#include "space/objects/breakable.h"
#include "space/objects/bumper.h"
#include "space/objects/creeper.h"
#include "space/objects/cube.h"
#include "space/objects/door.h"
#include "space/objects/goal.h"
#include "space/objects/health_pack.h"
#include "space/objects/mine.h"
#include "space/objects/player_start.h"
#include "space/objects/push_field.h"
#include "space/objects/sentient_creeper.h"
#include "space/objects/space_button.h"
#include "space/objects/puzzle.h"
#include "space/objects/question_mark.h"
#include "space/objects/speed_strip.h"
#include "space/objects/star.h"
#include "space/objects/static_obj.h"
#include "space/objects/stick_point.h"
#include "space/objects/stoonger_station.h"
#include "space/objects/vibe_master.h"
#include "space/world/fake_3d_item.h"

namespace LevelLoader {

namespace {

// The goal makes and loads its own entity, which is not recorded by name.
Scene::CEntity* CreateGoal(SLoadContext& context)
{
    CGoal::Create(context);
    return nullptr;
}

// A decor band: its items join the band trees built at the end of the load.
Scene::CEntity* LoadBand(SLoadContext& context)
{
    Fake3D::LoadBand(context.Config, Vector2(0.0f, 0.0f), true);
    return nullptr;
}

Scene::CEntity* CreateStickPoint(SLoadContext&)
{
    return CStickPoint::Create();
}
Scene::CEntity* CreateStar(SLoadContext&)
{
    return CStar::Create();
}
Scene::CEntity* CreateStaticObj(SLoadContext&)
{
    return CStaticObj::Create();
}
Scene::CEntity* CreatePlayerStart(SLoadContext&)
{
    return CPlayerStart::Create();
}
Scene::CEntity* CreateCreeper(SLoadContext&)
{
    return CCreeper::Create();
}
Scene::CEntity* CreateSentientCreeper(SLoadContext&)
{
    return CSentientCreeper::Create();
}
Scene::CEntity* CreateMine(SLoadContext&)
{
    return CMine::Create();
}
Scene::CEntity* CreateBreakable(SLoadContext&)
{
    return CBreakable::Create();
}
Scene::CEntity* CreateCube(SLoadContext&)
{
    return CCube::Create();
}
Scene::CEntity* CreateCubeBreakable(SLoadContext&)
{
    return CCubeBreakable::Create();
}
Scene::CEntity* CreateBumper(SLoadContext&)
{
    return CBumper::Create();
}
Scene::CEntity* CreateSmallBumper(SLoadContext&)
{
    return CBumper::CreateSmall();
}
Scene::CEntity* CreatePushField(SLoadContext&)
{
    return CPushField::Create();
}
Scene::CEntity* CreateSpeedup(SLoadContext&)
{
    return CSpeedup::Create();
}
Scene::CEntity* CreateTimeBonus(SLoadContext&)
{
    return CBonus::CreateTimeBonus();
}
Scene::CEntity* CreateInvisibilityBonus(SLoadContext&)
{
    return CBonus::CreateInvisibilityBonus();
}
Scene::CEntity* CreateBerserkBonus(SLoadContext&)
{
    return CBonus::CreateBerserkBonus();
}
Scene::CEntity* CreateMagnetBonus(SLoadContext&)
{
    return CBonus::CreateMagnetBonus();
}
Scene::CEntity* CreateDoor(SLoadContext&)
{
    return CDoor::Create();
}
Scene::CEntity* CreateDoorKey(SLoadContext&)
{
    return CDoorKey::Create();
}
Scene::CEntity* CreateSpaceButton(SLoadContext&)
{
    return CSpaceButton::Create();
}
Scene::CEntity* CreateBigHealth(SLoadContext&)
{
    return CHealth::Create(true);
}
Scene::CEntity* CreateSmallHealth(SLoadContext&)
{
    return CHealth::Create(false);
}
Scene::CEntity* CreateStoongerStation(SLoadContext&)
{
    return CStoongerStation::Create();
}
Scene::CEntity* CreateVibeMaster(SLoadContext&)
{
    return VibeMaster::CVibeMaster::Create();
}
Scene::CEntity* CreatePuzzle(SLoadContext& context)
{
    return CPuzzle::CreatePieceOrHost(context.Config);
}
Scene::CEntity* CreateBonusLine(SLoadContext&)
{
    return CQBonusMan::Create();
}
Scene::CEntity* CreateQuestionMark(SLoadContext&)
{
    return CQuestionMark::Create();
}

// Tested in order, the first match wins: "bonus_time" before "bonus_", "bumper_small_" before "bumper_".
const SFactoryRow kSphereRows[] = {
    {"sp_", CreateStickPoint},
    {"bonus_time", CreateTimeBonus},
    {"bonus_", CreateStar},
    {"creeper_", CreateCreeper},
    {"breakable_", CreateBreakable},
    {"puzzle_", CreatePuzzle},
    {"push_field_", CreatePushField},
    {"button_", CreateSpaceButton},
    {"key_", CreateDoorKey},
    {"static_", CreateStaticObj},
    {"start_", CreatePlayerStart},
    {"mine_", CreateMine},
    {"big_health_", CreateBigHealth},
    {"small_health_", CreateSmallHealth},
    {"s_creep_", CreateSentientCreeper},
    {"magnet_", CreateMagnetBonus},
    {"berserk_", CreateBerserkBonus},
    {"aligned_box_", CreateCube},
    {"invisibility_", CreateInvisibilityBonus},
    {"vibe_master_", CreateVibeMaster},
    {"cube_breakable_", CreateCubeBreakable},
    {"z_band_", LoadBand},
    {"bumper_small_", CreateSmallBumper},
    {"bumper_", CreateBumper},
    {"trajectory_", CreateBonusLine},
    {"question_mark_", CreateQuestionMark},
    {"goal_", CreateGoal},
};

const SFactoryRow kLineRows[] = {
    {"door_", CreateDoor},
    {"speedup_", CreateSpeedup},
    {"stoonger_", CreateStoongerStation},
};

using NameTable = std::map<std::string, Scene::CEntity*>;

void CreateTable(LuaConfig& config, const char* table, std::span<const SFactoryRow> rows, SLoadContext& context,
                 NameTable& names)
{
    config.Open(table);
    const int count = config.GetLength();
    for (int i = 1; i <= count; ++i) {
        config.OpenIndex(i);
        const std::string name = config.GetString("Name", "");
        const SFactoryRow* row = nullptr;
        for (const SFactoryRow& candidate : rows) {
            if (name.compare(0, std::strlen(candidate.Prefix), candidate.Prefix) == 0) {
                row = &candidate;
                break;
            }
        }
        if (!row) {
            LogWarn("Unknown entity '%s'\n", name.c_str());
        } else if (Scene::CEntity* entity = row->Create(context)) {
            if (!names.emplace(name, entity).second)
                LogWarn("Duplicate entity name '%s'\n", name.c_str());
            entity->Load(context);
        }
        config.Close();
    }
    config.Close();
}

} // namespace

std::span<const SFactoryRow> GetSphereRows()
{
    return kSphereRows;
}

std::span<const SFactoryRow> GetLineRows()
{
    return kLineRows;
}

void CreateEntities(LuaConfig& config)
{
    CreateEntitiesFrom(config, kSphereRows, kLineRows);
}

void CreateEntitiesFrom(LuaConfig& config, std::span<const SFactoryRow> sphereRows, std::span<const SFactoryRow> lineRows)
{
    Scene::NamedWaiters waiters;
    NameTable names;
    SLoadContext context{config, waiters};

    CreateTable(config, "Spheres", sphereRows, context, names);
    CreateTable(config, "Lines", lineRows, context, names);

    for (const auto& [name, entity] : names)
        Scene::NotifyNamed(waiters, name, entity);
    if (!waiters.empty()) {
        LogWarn("Unresolved references left:\n");
        for (const auto& waiter : waiters)
            LogLine("\t%s\n", waiter.first.c_str());
    }
    Fake3D::BuildTrees();
}

} // namespace LevelLoader
