// The globals that point at the current drone.
#include "space/objects/player_interface.h"

IPlayer* gPlayer = nullptr;
Scene::CEntity* gPlayerEntity = nullptr;
