// The drone's pickups and link pictures: power-up and health-pack icons that pulse in their rings, the
// link chain's marks by size, and the magnet's glowing aura.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"

namespace DataGen {

// Whether the sprite kind is one of these ("pickup", "link_mark", "magnet_aura").
bool IsPickupSpriteKind(const std::string& kind);
// Draws frame `frame` of `frames`; "pickup" takes a Style of time, invisibility, berserk, magnet,
// health_big or health_small, "magnet_aura" one of active or standby. False for an unknown style.
bool DrawPickupFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames, SRgb color);

}  // namespace DataGen
