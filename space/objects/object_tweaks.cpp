// Registration of the level objects' tweakable values.
#include "space/objects/object_tweaks.h"

#include "space/foundation/tweak_value.h"
#include "space/objects/player_core.h"
#include "space/objects/player_start.h"
#include "space/objects/star.h"
#include "space/objects/terrain.h"

namespace {
void RegisterFloat(const char* key, float* variable, const char* group)
{
    RegisterTweak(key, Tweak::CreateTweakValue(variable), TweakRegistry())->Group = group;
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
    RegisterFloat("RampInterval", &gRampInterval, "General");
    RegisterTweak("RampGlowColor", Tweak::CreateTweakValue(&gRampGlowColor), TweakRegistry())->Group = "";
    RegisterTweak("SimpleRampGlowColor", Tweak::CreateTweakValue(&gSimpleRampGlowColor), TweakRegistry())->Group = "";
    RegisterFloat("KillerWallInterval", &gKillerWallInterval, "");
}
