// Registration of the level objects' tweakable values.
#include "space/objects/object_tweaks.h"

#include <algorithm>
#include <vector>

#include "space/objects/entity_factory.h"
#include "space/objects/hint.h"
#include "space/objects/player_core.h"
#include "space/objects/player_links.h"
#include "space/objects/player_looks.h"
#include "space/objects/player_magnet.h"
#include "space/objects/player_physics.h"
#include "space/objects/player_power_modes.h"
#include "space/objects/stoonger.h"
#include "space/objects/tail.h"
#include "space/objects/terrain.h"
#include "space/objects/trail.h"

void RegisterObjectTweaks()
{
    // The kinds the factory makes, from their rows; a registration that rows share runs once.
    std::vector<void (*)()> done;
    for (const auto rows : {LevelLoader::GetSphereRows(), LevelLoader::GetLineRows()})
        for (const LevelLoader::SFactoryRow& row : rows)
            if (row.RegisterTweaks && std::find(done.begin(), done.end(), row.RegisterTweaks) == done.end()) {
                done.push_back(row.RegisterTweaks);
                row.RegisterTweaks();
            }
    // The drone's parts, the walls, the rockets a station launches and the hint lines: no row makes them.
    RegisterPlayerCoreTweaks();
    RegisterTailTweaks();
    RegisterTrailTweaks();
    RegisterFlightTweaks();
    RegisterTerrainTweaks();
    RegisterPowerModeTweaks();
    RegisterPlayerLookTweaks();
    RegisterLinkTweaks();
    RegisterMagnetTweaks();
    RegisterStoongerTweaks();
    RegisterHintTweaks();
}
