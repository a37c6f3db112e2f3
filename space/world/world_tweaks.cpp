// Registration of the world's tweakable values.
#include "space/world/world_tweaks.h"

#include "space/foundation/tweak_value.h"
#include "space/world/camera.h"
#include "space/world/fake_3d_item.h"
#include "space/world/particle.h"
#include "space/world/particle2.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/starfield.h"

// Each RegisterTweak call gets a tweak value built from the address of the global flag, and the
// entry it returns has its Group set in the same statement, so every flag lands in "Debug" or
// "LOD" as it is registered.
void RegisterWorldTweaks()
{
    RegisterTweak("DebugScene", Tweak::CreateTweakValue(&Scene::gDebugScene), TweakRegistry())->Group = "Debug";
    RegisterTweak("DisableStarfield", Tweak::CreateTweakValue(&Starfield::gDisableStarfield), TweakRegistry())->Group =
        "LOD";
    RegisterTweak("DisableParticles", Tweak::CreateTweakValue(&Particle::gDisableParticles), TweakRegistry())->Group =
        "LOD";
    RegisterTweak("DisableParticles2", Tweak::CreateTweakValue(&Particle2::gDisableParticles2), TweakRegistry())->Group =
        "LOD";
    RegisterTweak("DebugPhysics", Tweak::CreateTweakValue(&Physics::gDebugPhysics), TweakRegistry())->Group = "Debug";
    // The camera and the decor bands register their own tweaks through their own functions, after
    // the world's flags.
    Camera::RegisterTweaks();
    Fake3D::RegisterTweaks();
}
