// Registration of the level objects' tweakable values.
#include "space/objects/object_tweaks.h"

#include "space/foundation/tweak_value.h"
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

namespace {
void RegisterFloat(const char* key, float* variable, const char* group)
{
    RegisterTweak(key, Tweak::CreateTweakValue(variable), TweakRegistry())->Group = group;
}

// A value the tweak window keeps within [min, max].
void RegisterFloatWithin(const char* key, float* variable, const char* group, float min, float max)
{
    auto* value = RegisterTweak(key, Tweak::CreateTweakValue(variable), TweakRegistry());
    value->Group = group;
    value->Min = min;
    value->HasMin = true;
    value->Max = max;
    value->HasMax = true;
}

// The drone's flight.
void RegisterFlightTweaks()
{
    RegisterFloatWithin("MaxStarSpeedup", &gMaxStarSpeedup, "Player", 0.0f, 10.0f);
    RegisterFloat("AttachSpeedupTime", &gAttachSpeedupTime, "Player");
    RegisterFloatWithin("AttachSpeedupMult0", &gAttachSpeedupMult0, "Player", 0.0f, 10.0f);
    RegisterFloatWithin("AttachSpeedupMult1000", &gAttachSpeedupMult1000, "Player", 0.0f, 10.0f);
    RegisterFloatWithin("StickPointAccel", &gStickPointAccel, "Player", 0.0f, 20.0f);
    RegisterFloat("OrbitRadiusAt0", &gOrbitRadiusAt0, "Player");
    RegisterFloat("OrbitRadiusAt2000", &gOrbitRadiusAt2000, "Player");
    RegisterFloat("BasicMaximumSpeed", &gBasicMaximumSpeed, "Player");
    RegisterFloat("SlideSpeedupTime", &gSlideSpeedupTime, "Player");
    RegisterFloat("SlideSpeedup", &gSlideSpeedup, "Player");
    RegisterFloat("SlideAngle", &gSlideAngle, "Player");
    RegisterFloat("OrbitCorrectionPower", &gOrbitCorrectionPower, "Player");
    RegisterFloat("Restitution0", &gRestitution0, "Player");
    RegisterFloat("Frequency0", &gFrequency0, "Player");
    RegisterFloat("Roughness0", &gRoughness0, "Player");
    RegisterFloat("Restitution1", &gRestitution1, "Player");
    RegisterFloat("StarSlowdown", &gStarSlowdown, "Player");
    RegisterFloat("StarSpeedupPower", &gStarSpeedupPower, "Player");
    RegisterTweak("DeadlyWallDamage", Tweak::CreateTweakValue(&gDeadlyWallDamage), TweakRegistry())->Group = "Player";
    RegisterFloat("RotationDamping", &gRotationDamping, "");
    RegisterFloat("MinRotationSpeed", &gMinRotationSpeed, "");
    RegisterFloat("MinRotationSpeedRage", &gMinRotationSpeedRage, "");
    RegisterFloat("LinkBreakDistance", &gLinkBreakDistance, "");
    RegisterFloat("StarSpeedupRemap", &gStarSpeedupRemap, "");
    RegisterFloat("MouseGravity", &gMouseGravity, "");
}
void RegisterUint(const char* key, unsigned* variable, const char* group)
{
    RegisterTweak(key, Tweak::CreateTweakValue(variable), TweakRegistry())->Group = group;
}

// Shield, rage, berserk and invisibility.
void RegisterPowerModeTweaks()
{
    RegisterUint("ShieldColor", &gShieldColor, "Player");
    RegisterFloat("RageThreshold", &gRageThreshold, "Player");
    RegisterFloat("RageDuration", &gRageDuration, "Player");
    RegisterFloat("MaxRage", &gMaxRage, "Player");
    // The enraged ticks divide by it: 0 or less is refused.
    auto* decrease = RegisterTweak("RageDecrease", Tweak::CreateTweakValue(&gRageDecrease), TweakRegistry());
    decrease->Group = "Player";
    decrease->Min = 0.001f;
    decrease->HasMin = true;
    RegisterFloat("RageStarDelta", &gRageStarDelta, "Player");
    RegisterFloat("EnrageSpeedMult", &gEnrageSpeedMult, "Player");
    RegisterFloat("EnrageMultDuration", &gEnrageMultDuration, "Player");
    RegisterUint("RageColor", &gRageColor, "Player");
    RegisterUint("RageSpeedupGlowColor", &gRageSpeedupGlowColor, "Player");
    RegisterFloat("SpeedupGlowMin", &gSpeedupGlowMin, "Player");
    RegisterFloat("SpeedupGlowMax", &gSpeedupGlowMax, "Player");
    RegisterUint("SpeedupGlowColor", &gSpeedupGlowColor, "Player");
    RegisterUint("TrailColor1", &gTrailColor[0], "");
    RegisterUint("TrailColor2", &gTrailColor[1], "");
    RegisterUint("TrailColor3", &gTrailColor[2], "");
    RegisterUint("TrailColor4", &gTrailColor[3], "");
    RegisterUint("TrailRageColor1", &gTrailRageColor[0], "");
    RegisterUint("TrailRageColor2", &gTrailRageColor[1], "");
    RegisterFloat("BerserkTime", &gBerserkTime, "");
    RegisterFloat("BerserkSpeedup", &gBerserkSpeedup, "");
    RegisterFloat("BerserkInstantSpeedup", &gBerserkInstantSpeedup, "");
    RegisterFloat("BerserkInstantSpeedupTime", &gBerserkInstantSpeedupTime, "");
    RegisterFloat("BerserkAttackRadius", &gBerserkAttackRadius, "");
    RegisterFloat("BerserkAttackFov", &gBerserkAttackFov, "");
    RegisterTweak("BerserkFadeOutTimeX100", Tweak::CreateTweakValue(&gBerserkFadeOutTimeX100), TweakRegistry())->Group = "";
    RegisterFloat("BerserkAngleVelocityMax", &gBerserkAngleVelocityMax, "");
    RegisterTweak("BerserkAlways", Tweak::CreateTweakValue(&gBerserkAlways), TweakRegistry())->Group = "";
    RegisterFloat("InvisibilityTime", &gInvisibilityTime, "");
    RegisterFloat("InvisibilityBlink", &gInvisibilityBlink, "");
    RegisterFloat("InvisibilityBlinkFreq", &gInvisibilityBlinkFreq, "");
}

// Camera follow point and rage dots.
void RegisterLookTweaks()
{
    RegisterFloat("CameraLookAhead", &gCameraLookAhead, "Camera");
    RegisterFloat("TimePlayerToStickPoint", &gTimePlayerToStickPoint, "Camera");
    RegisterFloat("TimeStickPointToPlayer", &gTimeStickPointToPlayer, "Camera");
    RegisterFloat("StickPointToPlayerDistPart", &gStickPointToPlayerDistPart, "Camera");
    RegisterFloat("CamRehupTime", &gCamRehupTime, "Camera");
    RegisterFloat("MinSpeed", &gCameraMinSpeed, "Camera");
    RegisterFloat("MaxSpeed", &gCameraMaxSpeed, "Camera");
    RegisterTweak("DisableRageDot", Tweak::CreateTweakValue(&gDisableRageDot), TweakRegistry())->Group = "LOD";
    RegisterFloatWithin("RageDotSpeed", &gRageDotSpeed, "RageDot", 0.0f, 25.0f);
    RegisterFloatWithin("RageDotRBig", &gRageDotRBig, "RageDot", 0.0f, 100.0f);
    RegisterFloatWithin("RageDotRSmall", &gRageDotRSmall, "RageDot", 0.0f, 100.0f);
    RegisterFloat("RageDotMinSpawnRate", &gRageDotMinSpawnRate, "RageDot");
    RegisterFloat("RageDotSpawnRateAt1000", &gRageDotSpawnRateAt1000, "RageDot");
    RegisterFloat("RageDotMinSpawnSpeed", &gRageDotMinSpawnSpeed, "RageDot");
    RegisterFloat("RageDotDisappearTime", &gRageDotDisappearTime, "RageDot");
    RegisterFloat("RageDotAppearTime", &gRageDotAppearTime, "RageDot");
    RegisterFloat("RageDotK", &gRageDotK, "RageDot");
    RegisterFloat("SpawnMulSpeed", &gSpawnMulSpeed, "RageDot");
}

// Push fields and speed strips.
void RegisterPushTweaks()
{
    RegisterPushFieldTweaks();
    RegisterFloat("SpeedupSpeed", &gSpeedupSpeed, "Speedup");
    RegisterFloat("SpeedupTime", &gSpeedupTime, "Speedup");
    RegisterFloat("SpeedupSize", &gSpeedupSize, "Speedup");
    RegisterTweak("DebugSpeedup", Tweak::CreateTweakValue(&gDebugSpeedup), TweakRegistry())->Group = "Speedup";
}

} // namespace

void RegisterObjectTweaks()
{
    RegisterStarTweaks();
    RegisterPlayerStartTweaks();
    RegisterFloat("ComboTime", &gComboTime, "Bonus");
    RegisterFloat("EnemyComboTime", &gEnemyComboTime, "Player");
    RegisterFloat("PlayerCollisionR", &gPlayerCollisionR, "Player");
    RegisterFloat("DamageBlur", &gDamageBlur, "Player");
    RegisterTweak("DamageBlurColor", Tweak::CreateTweakValue(&gDamageBlurColor), TweakRegistry())->Group = "";
    RegisterTailTweaks();
    RegisterTweak("DisableTrail", Tweak::CreateTweakValue(&gDisableTrail), TweakRegistry())->Group = "LOD";
    RegisterFloat("TrailMinSpawnRate", &gTrailMinSpawnRate, "Player");
    RegisterFloat("TrailSpawnRateAt1000", &gTrailSpawnRateAt1000, "Player");
    RegisterFloat("MinTrailSpawnSpeed", &gMinTrailSpawnSpeed, "Player");
    RegisterFlightTweaks();
    RegisterTerrainTweaks();
    RegisterPowerModeTweaks();
    RegisterLookTweaks();
    RegisterBreakableTweaks();
    RegisterBumperTweaks();
    RegisterCubeBreakableTweaks();
    RegisterPushTweaks();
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
