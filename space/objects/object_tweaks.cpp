// Registration of the level objects' tweakable values.
#include "space/objects/object_tweaks.h"

#include "space/foundation/tweak_value.h"
#include "space/objects/health_pack.h"
#include "space/objects/player_core.h"
#include "space/objects/player_links.h"
#include "space/objects/player_magnet.h"
#include "space/objects/player_physics.h"
#include "space/objects/player_start.h"
#include "space/objects/star.h"
#include "space/objects/tail.h"
#include "space/objects/trail.h"
#include "space/objects/terrain.h"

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
} // namespace

void RegisterObjectTweaks()
{
    RegisterFloat("StarDustAdhesionTime", &gStarDustAdhesionTime, "StarDust");
    RegisterFloat("StarDustStandbyTime", &gStarDustStandbyTime, "StarDust");
    RegisterFloat("PlayerStartAngleAcceleration", &gPlayerStartAngleAcceleration, "PlayerStart");
    RegisterFloat("PlayerStartParticle2Dist", &gPlayerStartParticle2Dist, "PlayerStart");
    RegisterFloat("PlayerStartVelocity", &gPlayerStartVelocity, "PlayerStart");
    RegisterFloat("PlayerStartVelocityTime", &gPlayerStartVelocityTime, "PlayerStart");
    RegisterFloat("PlayerStartReturnTime", &gPlayerStartReturnTime, "PlayerStart");
    RegisterFloat("PlayerStartReturnAmp", &gPlayerStartReturnAmp, "PlayerStart");
    RegisterFloat("PlayerStartDisableStickPoinsTime", &gPlayerStartDisableStickPoinsTime, "PlayerStart");
    RegisterFloat("ComboTime", &gComboTime, "Bonus");
    RegisterFloat("EnemyComboTime", &gEnemyComboTime, "Player");
    RegisterFloat("PlayerCollisionR", &gPlayerCollisionR, "Player");
    RegisterFloat("DamageBlur", &gDamageBlur, "Player");
    RegisterTweak("DamageBlurColor", Tweak::CreateTweakValue(&gDamageBlurColor), TweakRegistry())->Group = "";
    RegisterFloat("TailInterval", &gTailInterval, "");
    RegisterTweak("DisableTrail", Tweak::CreateTweakValue(&gDisableTrail), TweakRegistry())->Group = "LOD";
    RegisterFloat("TrailMinSpawnRate", &gTrailMinSpawnRate, "Player");
    RegisterFloat("TrailSpawnRateAt1000", &gTrailSpawnRateAt1000, "Player");
    RegisterFloat("MinTrailSpawnSpeed", &gMinTrailSpawnSpeed, "Player");
    RegisterFlightTweaks();
    RegisterFloat("RampInterval", &gRampInterval, "General");
    RegisterTweak("RampGlowColor", Tweak::CreateTweakValue(&gRampGlowColor), TweakRegistry())->Group = "";
    RegisterTweak("SimpleRampGlowColor", Tweak::CreateTweakValue(&gSimpleRampGlowColor), TweakRegistry())->Group = "";
    RegisterFloat("KillerWallInterval", &gKillerWallInterval, "");
    RegisterLinkTweaks();
    RegisterMagnetTweaks();
    RegisterHealthTweaks();
}
