// Registration of the world's tweakable values.
#pragma once

// Registers "DebugScene" (group "Debug"), "DisableStarfield" and "DisableParticles" (group "LOD") with
// their current values as defaults. The program calls it once at start-up, before the defaults are saved
// and the tweak files load; a second call keeps the first registration.
void RegisterWorldTweaks();
