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
#include "space/objects/push_field_draw.h"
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
#include "space/objects/stoonger.h"
#include "space/objects/stoonger_station.h"
#include "space/objects/vibe_master.h"
#include "space/objects/vibe_master_tweaks.h"
#include "space/world/fake_3d_item.h"

namespace LevelLoader {

namespace {

// The goal makes and loads its own entity, which is not recorded by name.
Scene::CEntity* CreateGoal(SLoadContext& context)
{
    // CGoal::Create gets the whole context and is left to read its own row; returning null makes
    // CreateTable skip both the name table and the Load call, so the goal must not be loaded a
    // second time.
    CGoal::Create(context);
    return nullptr;
}

// A decor band: its items join the band trees built at the end of the load.
Scene::CEntity* LoadBand(SLoadContext& context)
{
    // Like the goal, the band reads the current row straight from context.Config; the null return
    // keeps it out of the name table, so no other element can refer to a band by name.
    Fake3D::LoadBand(context.Config, Vector2(0.0f, 0.0f), true);
    return nullptr;
}

// The plain creators ignore the context and return a new, still unloaded entity; CreateTable
// records it under its row's name and only then calls Load, with the config still on that row.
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
// The bool picks the big pack for "big_health_" rows and the small one for "small_health_" rows;
// both rows share the same tweaks and names.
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
// Unlike the plain creators, this one reads context.Config to choose the class, which works only
// because CreateTable has already opened the element's own row.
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

// The names each kind's code asks for, on the kind's first row; later rows of the kind share them.
const char* const kStickPointAnimations[] = {StickPointNames::kInactive, StickPointNames::kActive,
                                             StickPointNames::kPossible};
const char* const kStickPointParticles2[] = {StickPointNames::kHighlightSystem};
// The designated initializers must follow the member order of SKindNames (Pictures, Animations,
// Sounds, Particles, Particles2, as the vibe master's table shows in full); any member left out
// keeps its default.
const SKindNames kStickPointNames{.Animations = kStickPointAnimations, .Particles2 = kStickPointParticles2};

// The time bonus's look and sound share the name.
const char* const kTimeBonusLook[] = {BonusNames::kTime};
// The same one-name array serves as both the animation list and the sound list, so the name must
// exist as both an animation and a sound.
const SKindNames kTimeBonusNames{.Animations = kTimeBonusLook, .Sounds = kTimeBonusLook};
const char* const kInvisibilityAnimations[] = {BonusNames::kInvisibility};
const SKindNames kInvisibilityNames{.Animations = kInvisibilityAnimations};
const char* const kBerserkAnimations[] = {BonusNames::kBerserk, BonusNames::kBerserkShield};
const SKindNames kBerserkNames{.Animations = kBerserkAnimations};
const char* const kMagnetAnimations[] = {BonusNames::kMagnetStandby, BonusNames::kMagnetActive};
const SKindNames kMagnetNames{.Animations = kMagnetAnimations};

const char* const kStarAnimations[] = {StarNames::kLook, StarNames::kLitLook};
const char* const kStarSounds[] = {StarNames::kDustSound, StarNames::kMagnetBeginSound, StarNames::kMagnetEndSound};
const char* const kStarParticles2[] = {StarNames::kBurstSystem1, StarNames::kDustSystem, StarNames::kBurstSystem2};
const SKindNames kStarNames{.Animations = kStarAnimations, .Sounds = kStarSounds, .Particles2 = kStarParticles2};

// A creeper's knock plays one of "creeper_coll1" to "3", its death the systems "creeper_death1" and "2".
const char* const kCreeperAnimations[] = {CreeperNames::kLook, CreeperNames::kDebris};
// The knock sounds are written as literals here because the kind's header gives no constants for
// them; renaming one means changing this list too.
const char* const kCreeperSounds[] = {CreeperNames::kDeathSound, CreeperNames::kKillSound, "creeper_coll1",
                                      "creeper_coll2", "creeper_coll3"};
const char* const kCreeperParticles2[] = {"creeper_death1", "creeper_death2"};
const SKindNames kCreeperNames{
    .Animations = kCreeperAnimations, .Sounds = kCreeperSounds, .Particles2 = kCreeperParticles2};

// A knock plays one of "icy_coll1" to "4".
const char* const kBreakableAnimations[] = {BreakableNames::kLook, BreakableNames::kDebris};
const char* const kBreakableSounds[] = {"icy_coll1", "icy_coll2", "icy_coll3", "icy_coll4"};
const char* const kBreakableParticles[] = {BreakableNames::kBurstSystem1, BreakableNames::kBurstSystem2};
const SKindNames kBreakableNames{
    .Animations = kBreakableAnimations, .Sounds = kBreakableSounds, .Particles = kBreakableParticles};

const char* const kPuzzleAnimations[] = {PuzzleNames::kGlow};
const char* const kPuzzleSounds[] = {PuzzleNames::kPickupSound, PuzzleNames::kDockingSound, PuzzleNames::kDockSound,
                                     PuzzleNames::kCompleteSound};
const char* const kPuzzleParticles[] = {PuzzleNames::kSystem, PuzzleNames::kCompleteSystem1,
                                        PuzzleNames::kCompleteSystem2, PuzzleNames::kCompleteSystem3};
const SKindNames kPuzzleNames{.Animations = kPuzzleAnimations, .Sounds = kPuzzleSounds, .Particles = kPuzzleParticles};

// The sparks of push fields and speed strips.
const char* const kSparkPictures[] = {PushFieldNames::kSpark};
// kSparkPictures is shared with kSpeedupNames, so a change here also changes what the speed
// strip's row asks for.
const SKindNames kPushFieldNames{.Pictures = kSparkPictures};

const char* const kSpaceButtonAnimations[] = {SpaceButtonNames::kRing, SpaceButtonNames::kClosed,
                                              SpaceButtonNames::kOpen};
const SKindNames kSpaceButtonNames{.Animations = kSpaceButtonAnimations};

// The key's looks, and a door's: its bounce plays "bounce0" or "bounce1".
const char* const kDoorAnimations[] = {DoorNames::kKeyAny,     DoorNames::kKeyRed,          DoorNames::kKeyGreen,
                                       DoorNames::kKeyBlue,    DoorNames::kTopClosedColour, DoorNames::kTopOpenColour,
                                       DoorNames::kTopClosed,  DoorNames::kTopOpen,         DoorNames::kBottomGlow,
                                       DoorNames::kBottomDark, DoorNames::kLightning};
// Besides the door's own sounds, the list carries the bounce sounds "bounce0" and "bounce1", which
// no DoorNames constant covers.
const char* const kDoorSounds[] = {DoorNames::kDisconnectSound,
                                   DoorNames::kPressSound,
                                   DoorNames::kKeyStartSound,
                                   DoorNames::kKeyTakenSound,
                                   DoorNames::kKeyFinishSound,
                                   "bounce0",
                                   "bounce1"};
// Both the "key_" sphere row and the "door_" line row point at this one table and at
// RegisterDoorTweaks, so keys and doors ask for the same set of names.
const SKindNames kDoorNames{.Animations = kDoorAnimations, .Sounds = kDoorSounds};

const char* const kPlayerStartAnimations[] = {PlayerStartNames::kLook};
const char* const kPlayerStartSounds[] = {PlayerStartNames::kStartSound};
const char* const kPlayerStartParticles2[] = {PlayerStartNames::kDroneSystem};
const SKindNames kPlayerStartNames{
    .Animations = kPlayerStartAnimations, .Sounds = kPlayerStartSounds, .Particles2 = kPlayerStartParticles2};

// The standby look and sound share the name; the death bursts "mine_death1" and "2".
const char* const kMineAnimations[] = {MineNames::kStandby, MineNames::kDebris, RocketNames::kBlast};
// MineNames::kStandby appears in both this list and the animation list, so it must exist as both a
// sound and an animation.
const char* const kMineSounds[] = {MineNames::kStandby, MineNames::kReadySound, MineNames::kDeathSound};
const char* const kMineParticles2[] = {MineNames::kBurstSystem1, MineNames::kBurstSystem2};
const SKindNames kMineNames{.Animations = kMineAnimations, .Sounds = kMineSounds, .Particles2 = kMineParticles2};

// A health pack's look and sound share the name.
const char* const kHealthLooks[] = {HealthNames::kBig, HealthNames::kSmall};
const SKindNames kHealthNames{.Animations = kHealthLooks, .Sounds = kHealthLooks};

const char* const kCubeAnimations[] = {CubeNames::kLook, CubeNames::kBreakableLook, CubeNames::kDebris};
const char* const kCubeSounds[] = {CubeNames::kSound, CubeNames::kDestroySound};
const char* const kCubeParticles[] = {CubeNames::kBurstSystem1, CubeNames::kBurstSystem2};
const SKindNames kCubeNames{.Animations = kCubeAnimations, .Sounds = kCubeSounds, .Particles = kCubeParticles};

const char* const kVibeMasterPictures[] = {VibeMasterNames::kBlastImage};
const char* const kVibeMasterAnimations[] = {
    VibeMasterNames::kClosed, VibeMasterNames::kBrain,  VibeMasterNames::kUpper, VibeMasterNames::kLower,
    VibeMasterNames::kDepth,  VibeMasterNames::kDebris, RocketNames::kBlast};
const char* const kVibeMasterSounds[] = {VibeMasterNames::kChargeSound, VibeMasterNames::kJumpSound,
                                         VibeMasterNames::kHitSound,    VibeMasterNames::kAttackSound,
                                         VibeMasterNames::kDamageSound, VibeMasterNames::kDeathSound};
const char* const kVibeMasterParticles[] = {VibeMasterNames::kDeathSystem1, VibeMasterNames::kDeathSystem2};
const char* const kVibeMasterParticles2[] = {VibeMasterNames::kGlowSystem, VibeMasterNames::kAttackSystem,
                                             VibeMasterNames::kDestructSystem};
const SKindNames kVibeMasterNames{.Pictures = kVibeMasterPictures,
                                  .Animations = kVibeMasterAnimations,
                                  .Sounds = kVibeMasterSounds,
                                  .Particles = kVibeMasterParticles,
                                  .Particles2 = kVibeMasterParticles2};

// A bumper's look and sound share the name.
const char* const kBumperLooks[] = {BonusLineNames::kBounceSound, BumperNames::kSmall};
const SKindNames kBumperNames{.Animations = kBumperLooks, .Sounds = kBumperLooks};

const char* const kBonusLineAnimations[] = {BonusLineNames::kLook};
const char* const kBonusLineSounds[] = {BonusLineNames::kBounceSound};
const SKindNames kBonusLineNames{.Animations = kBonusLineAnimations, .Sounds = kBonusLineSounds};

const char* const kQuestionMarkAnimations[] = {QuestionMarkNames::kLook};
const SKindNames kQuestionMarkNames{.Animations = kQuestionMarkAnimations};

// The goal's model is a level file, which the data check reads with the levels.
const char* const kSpeedupLooks[] = {SpeedupNames::kArrow};
// The speed strip reuses the push fields' spark picture, and its arrow name is used as both look
// and sound.
const SKindNames kSpeedupNames{.Pictures = kSparkPictures, .Animations = kSpeedupLooks, .Sounds = kSpeedupLooks};

// The station and the rockets it launches.
const char* const kStationAnimations[] = {StationNames::kHead, StationNames::kShell, RocketNames::kBody,
                                          RocketNames::kEye,   RocketNames::kBlast,  StationNames::kDebris,
                                          StationNames::kWires};
const char* const kStationSounds[] = {StationNames::kBounceSound, StationNames::kDestroySound,
                                      RocketNames::kLaunchSound,  RocketNames::kLockSound,
                                      RocketNames::kBeepSound,    RocketNames::kBlast};
// The station asks for the mine's two burst systems as well as its own smoke and the rockets'
// trail.
const char* const kStationParticles2[] = {StationNames::kSmokeSystem, MineNames::kBurstSystem1,
                                          MineNames::kBurstSystem2, RocketNames::kTrailSystem};
const SKindNames kStationNames{
    .Animations = kStationAnimations, .Sounds = kStationSounds, .Particles2 = kStationParticles2};

// Tested in order, the first match wins: "bonus_time" before "bonus_", "bumper_small_" before "bumper_".
const SFactoryRow kSphereRows[] = {
    {"sp_", CreateStickPoint, nullptr, &kStickPointNames},
    {"bonus_time", CreateTimeBonus, nullptr, &kTimeBonusNames},
    {"bonus_", CreateStar, RegisterStarTweaks, &kStarNames},
    {"creeper_", CreateCreeper, RegisterCreeperTweaks, &kCreeperNames},
    {"breakable_", CreateBreakable, RegisterBreakableTweaks, &kBreakableNames},
    {"puzzle_", CreatePuzzle, nullptr, &kPuzzleNames},
    {"push_field_", CreatePushField, RegisterPushFieldTweaks, &kPushFieldNames},
    {"button_", CreateSpaceButton, nullptr, &kSpaceButtonNames},
    {"key_", CreateDoorKey, RegisterDoorTweaks, &kDoorNames},
    {"static_", CreateStaticObj},
    {"start_", CreatePlayerStart, RegisterPlayerStartTweaks, &kPlayerStartNames},
    {"mine_", CreateMine, RegisterMineTweaks, &kMineNames},
    {"big_health_", CreateBigHealth, RegisterHealthTweaks, &kHealthNames},
    {"small_health_", CreateSmallHealth, RegisterHealthTweaks, &kHealthNames},
    {"s_creep_", CreateSentientCreeper, RegisterCreeperTweaks, &kCreeperNames},
    {"magnet_", CreateMagnetBonus, nullptr, &kMagnetNames},
    {"berserk_", CreateBerserkBonus, nullptr, &kBerserkNames},
    {"aligned_box_", CreateCube, nullptr, &kCubeNames},
    {"invisibility_", CreateInvisibilityBonus, nullptr, &kInvisibilityNames},
    {"vibe_master_", CreateVibeMaster, RegisterVibeMasterTweaks, &kVibeMasterNames},
    {"cube_breakable_", CreateCubeBreakable, RegisterCubeBreakableTweaks, &kCubeNames},
    {"z_band_", LoadBand},
    {"bumper_small_", CreateSmallBumper, RegisterBumperTweaks, &kBumperNames},
    {"bumper_", CreateBumper, RegisterBumperTweaks, &kBumperNames},
    {"trajectory_", CreateBonusLine, RegisterBonusLineTweaks, &kBonusLineNames},
    {"question_mark_", CreateQuestionMark, nullptr, &kQuestionMarkNames},
    {"goal_", CreateGoal},
};

// Rows of the "Lines" table are matched only against these three prefixes, so a "door_" element
// listed under "Spheres" would be reported as unknown, and the same goes the other way round.
const SFactoryRow kLineRows[] = {
    {"door_", CreateDoor, RegisterDoorTweaks, &kDoorNames},
    {"speedup_", CreateSpeedup, RegisterSpeedupTweaks, &kSpeedupNames},
    {"stoonger_", CreateStoongerStation, RegisterStoongerStationTweaks, &kStationNames},
};

using NameTable = std::map<std::string, Scene::CEntity*>;

// Walks one array of the config and, for each element, picks the first row whose prefix starts the
// element's "Name". Every element found is created, recorded by name and loaded before the next
// element is read.
void CreateTable(LuaConfig& config, const char* table, std::span<const SFactoryRow> rows, SLoadContext& context,
                 NameTable& names)
{
    // Each Open and OpenIndex is balanced by a Close further down, so the config is left at the
    // level it was on when the call began, ready for the next table.
    config.Open(table);
    const int count = config.GetLength();
    // The elements are read by index from 1 to count, in the order of the level file; a table with
    // length 0 creates nothing.
    for (int i = 1; i <= count; ++i) {
        config.OpenIndex(i);
        const std::string name = config.GetString("Name", "");
        const SFactoryRow* row = nullptr;
        for (const SFactoryRow& candidate : rows) {
            // compare(0, len, prefix) compares the first len characters of the name, or all of it
            // when the name is shorter. For example, "bumper_small_2" also matches "bumper_",
            // which is why row order matters. An element without a "Name" reads as "", matches no
            // row and is reported as unknown.
            if (name.compare(0, std::strlen(candidate.Prefix), candidate.Prefix) == 0) {
                row = &candidate;
                break;
            }
        }
        if (!row) {
            LogWarn("Unknown entity '%s'\n", name.c_str());
        } else if (Scene::CEntity* entity = row->Create(context)) {
            // On a duplicate, emplace keeps the first entity under that name. The later one is
            // still loaded and stays in the level, but references by that name reach only the
            // first.
            if (!names.emplace(name, entity).second)
                LogWarn("Duplicate entity name '%s'\n", name.c_str());
            // Load runs after the entity is recorded and while the element's row is still open.
            // Named references made during Load go into context's waiters and are settled only
            // after both tables have been read.
            entity->Load(context);
        }
        // This Close runs for unknown rows too, keeping the OpenIndex/Close pairs balanced.
        config.Close();
    }
    config.Close();
}

} // namespace

// The spans view the static row arrays, so they stay valid for the whole run.
std::span<const SFactoryRow> GetSphereRows()
{
    return kSphereRows;
}

std::span<const SFactoryRow> GetLineRows()
{
    return kLineRows;
}

// Loads with the built-in rows; CreateEntitiesFrom takes the row sets as parameters, so another
// caller can pass its own.
bool CreateEntities(LuaConfig& config, std::string* problem)
{
    return CreateEntitiesFrom(config, kSphereRows, kLineRows, problem);
}

bool CreateEntitiesFrom(LuaConfig& config, std::span<const SFactoryRow> sphereRows,
                        std::span<const SFactoryRow> lineRows, std::string* problem)
{
    // waiters and names live only for this one load, so names from an earlier level never settle
    // references in this one.
    Scene::NamedWaiters waiters;
    NameTable names;
    SLoadContext context{config, waiters};

    // Spheres are loaded before Lines, but both fill one name table, so a name used in both tables
    // is also reported as a duplicate.
    CreateTable(config, "Spheres", sphereRows, context, names);
    CreateTable(config, "Lines", lineRows, context, names);

    // Resolution waits until every element has been created, so an element may refer to one that
    // appears later in the file or in the other table. std::map visits the names in sorted order,
    // not in load order.
    for (const auto& [name, entity] : names)
        Scene::NotifyNamed(waiters, name, entity);
    // Waiters left after every name has been offered are only logged; they do not fail the load.
    if (!waiters.empty()) {
        LogWarn("Unresolved references left:\n");
        for (const auto& waiter : waiters)
            LogLine("\t%s\n", waiter.first.c_str());
    }
    // Built also when the load fails: the decor bands gathered so far go into the scene, which the failed load
    // empties, and none is left over for the next level.
    Fake3D::BuildTrees();
    // Success depends only on context.FileProblem. Unknown elements, duplicate names and
    // unresolved references all log warnings but still return true.
    if (context.FileProblem.empty())
        return true;
    // problem may be null; then the caller gets only the false result and the text is dropped.
    if (problem)
        *problem = context.FileProblem;
    return false;
}

} // namespace LevelLoader
