// Registration of the level objects' tweakable values.
#include "space/objects/object_tweaks.h"

#include "space/objects/bonus_line.h"
#include "space/objects/breakable.h"
#include "space/objects/bumper.h"
#include "space/objects/creeper.h"
#include "space/objects/cube.h"
#include "space/objects/door.h"
#include "space/objects/health_pack.h"
#include "space/objects/hint.h"
#include "space/objects/mine.h"
#include "space/objects/player_core.h"
#include "space/objects/player_links.h"
#include "space/objects/player_looks.h"
#include "space/objects/player_magnet.h"
#include "space/objects/player_physics.h"
#include "space/objects/player_power_modes.h"
#include "space/objects/player_start.h"
#include "space/objects/push_field.h"
#include "space/objects/speed_strip.h"
#include "space/objects/star.h"
#include "space/objects/stoonger.h"
#include "space/objects/stoonger_station.h"
#include "space/objects/tail.h"
#include "space/objects/terrain.h"
#include "space/objects/trail.h"
#include "space/objects/vibe_master.h"

void RegisterObjectTweaks()
{
    RegisterStarTweaks();
    RegisterPlayerStartTweaks();
    RegisterPlayerCoreTweaks();
    RegisterTailTweaks();
    RegisterTrailTweaks();
    RegisterFlightTweaks();
    RegisterTerrainTweaks();
    RegisterPowerModeTweaks();
    RegisterPlayerLookTweaks();
    RegisterBreakableTweaks();
    RegisterBumperTweaks();
    RegisterCubeBreakableTweaks();
    RegisterPushFieldTweaks();
    RegisterSpeedupTweaks();
    RegisterLinkTweaks();
    RegisterMagnetTweaks();
    RegisterHealthTweaks();
    RegisterDoorTweaks();
    RegisterCreeperTweaks();
    RegisterMineTweaks();
    RegisterStoongerTweaks();
    RegisterStoongerStationTweaks();
    RegisterVibeMasterTweaks();
    RegisterBonusLineTweaks();
    RegisterHintTweaks();
}
