// Registration of the level objects' tweakable values.
#pragma once

// Registers "StarDustAdhesionTime" and "StarDustStandbyTime" (group "StarDust"), the player start's seven
// values (group "PlayerStart"), the drone core's combo windows, body radius and damage blur, and the wall
// pieces' spacing and glow colours, with their current values as defaults. The program calls it once at
// start-up, before the defaults are saved and the tweak files load.
void RegisterObjectTweaks();
