// The homing rockets' and rocket stations' pictures: the rocket and its eye by angle, the station's turret by
// firing direction and its armour ring, the sparking wires of a wreck and the blast.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"

namespace DataGen {

// Whether the sprite kind is one of the rockets' or stations'.
bool IsRocketSpriteKind(const std::string& kind);
// Draws frame `frame` of `frames` of such a kind; false for an unknown kind.
bool DrawRocketFrame(Canvas& c, const std::string& kind, int frame, int frames, SRgb color);

}  // namespace DataGen
