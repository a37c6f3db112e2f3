// Registration of the level objects' tweakable values.
#pragma once

// Registers "StarDustAdhesionTime" and "StarDustStandbyTime" (group "StarDust"), the player start's seven
// values (group "PlayerStart"), the drone core's combo windows, body radius and damage blur, the tail's
// spacing, the trail's switch and spawn rates, the drone's flight values (groups "Player" and none) and the
// wall pieces' spacing and glow colours, the push fields' and speed strips' values (groups "PushField" and
// "Speedup"), with their current values as defaults; then the rock's, the bumpers' (group "Bumper"), the
// breakable cubes' (group "CubeBreakable"), the enemies', the doors' (group "Door"), the rockets' and the rocket
// stations' (groups "Stoonger" and "StoongerStation") and the boss's (group "VibeMaster") values, the bonus
// lines' "QBonusTime" and the hint lines' colours and "HintAniSpeed". The program calls it once at start-up,
// before the defaults are saved and the tweak files load.
void RegisterObjectTweaks();
