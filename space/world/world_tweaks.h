// Registration of the world's tweakable values.
#pragma once

// Registers the world's tweaks with their current values as defaults: "DebugScene" and "DebugPhysics"
// (group "Debug"), "DisableStarfield", "DisableParticles" and "DisableParticles2" (group "LOD"), the camera's and
// the decor bands'. The program calls it once at start-up, before the defaults are saved
// and the tweak files load; a second call keeps the first registration.
void RegisterWorldTweaks();
